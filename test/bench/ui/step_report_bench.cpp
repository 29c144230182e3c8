// The step response report of a 100-step test: the analysed recording
// (30000 samples), the header, the step table, the whole recording and 100
// pictures zoomed on the steps, the results table, written to a file.
// Target: within 10 s.
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "valvetests/step_recording.h"
#include "valvetests/ui/step_analysis_run.h"
#include "valvetests/ui/step_report.h"
#include "valvetests/ui/uc_grid.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_StepReport100Steps(benchmark::State &state)
{
    constexpr int kRows = 101;
    StepTable steps{};
    std::vector<steprec::Plateau> plateaus;
    for (int i = 0; i < kRows; ++i) {
        const float target = float(20 + (i * 37) % 61);
        steps[size_t(i)].Target = target;
        steps[size_t(i)].WaitTime = 6;
        plateaus.push_back({int32_t(target * 100), 5940});
    }
    FrmGraf &g = form<FrmGraf>();
    steprec::fillChart(g.Grafico, steprec::makeSamples(plateaus, steprec::ValveModel{150, 400}, 20));
    StepResults results{};
    int32_t n = kRows;
    ucGrid grid;
    StepAnalysisWindow w{steps, n, results, grid, 50, {}, {}};
    if (EseguiAnalisiStep(w) != StepAnalysisOutcome::Done) {
        state.SkipWithError("analysis failed");
        return;
    }
    QTemporaryDir dir;
    const StepReportSource src{steps, n, grid, QStringLiteral("benchmark")};
    for (auto _ : state) {
        if (!SaveTestReportStep(dir.filePath(QStringLiteral("report.rtf")), src))
            state.SkipWithError("report not written");
    }
}
BENCHMARK(BM_StepReport100Steps)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
