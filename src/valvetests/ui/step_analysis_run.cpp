/*
 * A StepAnalysis is set up with the live trend window's chart and limits and the caller's step
 * table, and its outcome decides what the results grid shows. The analysis has to run first,
 * because the grid is rebuilt from w.results. The zoom works on the same chart, so both depend on
 * what the trend window holds at that moment.
 */
#include "valvetests/ui/step_analysis_run.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "valvetests/grid_store.h"
#include "valvetests/step_results.h"
#include "valvetests/ui/frm_test_log.h"

StepAnalysisOutcome EseguiAnalisiStep(StepAnalysisWindow &w)
{
    FrmGraf &graf = form<FrmGraf>();
    StepAnalysis a(graf.Grafico, w.steps, w.numSteps, w.results);
    a.Limits = {graf.m_LimInf, graf.m_LimSup, graf.m_optionInf, graf.m_optionSup, graf.m_TransferCurve};
    a.m_BandaMorta = w.m_BandaMorta;
    a.LeggiStepsOK = w.LeggiStepsOK;
    a.CommandMs = w.commandMs;
    a.AggiungiEventoTest = [](const QString &s) { AggiungiEventoTest(s); };
    const StepAnalysisOutcome outcome = a.EseguiAnalisi();
    // The list is emptied for every outcome and filled only after Done, so no reasons from an
    // earlier analysis remain. Row 0 is given an empty text, which keeps list index and step
    // number equal.
    if (w.noFigures) {
        w.noFigures->clear();
        for (size_t i = 0; outcome == StepAnalysisOutcome::Done && i < a.Shortfalls.size(); ++i)
            *w.noFigures << (i > 0 && a.Shortfalls[i].kind != StepAnalysis::Shortfall::Nothing
                                 ? StepAnalysis::ShortfallText(int32_t(i), a.Shortfalls[i])
                                 : QString());
    }
    // An exception while the grid is being filled or cut turns even a finished analysis into
    // Fault, with the grid cut again.
    try {
        switch (outcome) {
        case StepAnalysisOutcome::Done: MostraRisultati(w.ucGrid2, w.results, w.numSteps); break;
        case StepAnalysisOutcome::NotLinear:
            if (w.PulisciAnalisi)
                w.PulisciAnalisi(true);
            else
                TagliaRisultati(w.ucGrid2);
            break;
        case StepAnalysisOutcome::NoRow:
        case StepAnalysisOutcome::Fault:
            if (w.PulisciAnalisi)
                w.PulisciAnalisi(false);
            else
                TagliaRisultati(w.ucGrid2);
            break;
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("EseguiAnalisi"));
        TagliaRisultati(w.ucGrid2);
        return StepAnalysisOutcome::Fault;
    }
    return outcome;
}

void ZoomSuStepGrafico(const StepTable &steps, int32_t numSteps, int32_t nStepReq)
{
    FrmGraf &graf = form<FrmGraf>();
    ZoomSuStep(graf.Grafico, steps, numSteps, nStepReq, CheckValue(graf.CkInverted) == 1);
}
