// The analysis of a step response test opened from a file: the input is
// the lines of a graph data file. As the step window does after loading,
// the step section gives the step table, the samples go into curve set 0 of
// a chart, the file's limits, characterization and dead band go to the
// analysis, and the results are shown in the results grid and the report's
// tables, and the chart zooms onto a step.
//
// What holds: nothing raises out of the analysis, the tables or the zoom
// (a fault of the analysis is reported by it and ends it), and the tables
// are whole RTF documents.
#include "fuzz_support.h"

#include "common/cp1252.h"
#include "chart/cls_data_graph.h"
#include "chart/cls_graph.h"
#include "chart/recording_canvas.h"
#include "common/vb.h"
#include "graphs/graph_data_file.h"
#include "params/text_helpers.h"
#include "valvetests/grid_store.h"
#include "valvetests/step_analysis.h"
#include "valvetests/step_results.h"
#include "valvetests/step_section.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The table's texts as the step grid shows them after loading ("--" and
// any text without a number are 0).
float cellValue(const QString &text) { return float(ValPunto(text)); }

bool balanced(const QString &rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == u'\\') {
            ++i;
            continue;
        }
        if (rtf[i] == u'{')
            ++depth;
        else if (rtf[i] == u'}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Decoded as the graph file reader decodes a file.
    const QString text = fromCp1252(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    StepSection section;
    GraphFileData d;
    GraphFileLoadError err;
    if (!parseStepSection(lines, section) || !parseGraphFile(lines, 0, d, err) || d.idFormat != 1) {
        fuzz::endInput();
        return 0;
    }
    StepTable steps{};
    int32_t numSteps = int32_t(std::min<size_t>(section.rows.size(), kMaxStepRows));
    for (int32_t i = 0; i < numSteps; ++i) {
        const StepSectionRow &r = section.rows[size_t(i)];
        DatiStep &s = steps[size_t(i)];
        s.Target = cellValue(r.target);
        s.RampTime = i == 0 ? 0 : cellValue(r.ramp);
        s.WaitTime = cellValue(r.wait);
    }

    // The chart is drawn on a small canvas (the window's plot), which
    // outlives it.
    RecordingCanvas canvas{200, 100};
    clsGraph g;
    const int32_t n = int32_t(d.sampleCount());
    g.MaxPunti(std::max(n + 2, 10));
    g.SetNumCurve(d.layoutB() ? 9 : 7, 0);
    graphSamplesToCurveSet(d, *g.CurveSet(0));
    g.StopGraf();
    g.SetPicture(&canvas);

    StepResults results{};
    StepAnalysis a{g, steps, numSteps, results};
    a.Limits.m_LimInf = float(d.limInf);
    a.Limits.m_LimSup = float(d.limSup);
    a.Limits.m_optionInf = int16_t(std::clamp<int32_t>(d.optionInf, INT16_MIN, INT16_MAX));
    a.Limits.m_optionSup = int16_t(std::clamp<int32_t>(d.optionSup, INT16_MIN, INT16_MAX));
    a.Limits.m_TransferCurve = int16_t(std::clamp<int32_t>(d.transferCurve, INT16_MIN, INT16_MAX));
    a.m_BandaMorta = float(d.deadBand);
    try {
        const StepAnalysisOutcome outcome = a.EseguiAnalisi();
        FUZZ_CHECK(numSteps >= 0 && numSteps <= kMaxStepRows);
        GridStore grid;
        if (outcome == StepAnalysisOutcome::Done) {
            MostraRisultati(grid, results, numSteps);
            FUZZ_CHECK(balanced(TabellaRisultati(grid, numSteps)));
            for (int32_t k = 1; k < numSteps; ++k)
                FUZZ_CHECK(balanced(TabellaSingoloRisultato(grid, k)));
        } else {
            TagliaRisultati(grid);
        }
        FUZZ_CHECK(balanced(TabellaSteps(steps, numSteps)));
        // The user picks a step of the results (rows 1 to N - 1), which
        // are there only after a whole analysis.
        g.ZoomAll(30000);
        if (outcome == StepAnalysisOutcome::Done && numSteps > 1)
            for (const int32_t k : {1, numSteps - 1})
                ZoomSuStep(g, steps, numSteps, k, k % 2 == 0);
    } catch (const VbError &e) {
        std::fprintf(stderr, "raised error %d: %s\n", int(e.number), qPrintable(e.description));
        FUZZ_CHECK(!"the analysis raised");
    }
    fuzz::endInput();
    return 0;
}
