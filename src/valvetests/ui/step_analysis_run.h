// The step response window's analysis and zoom, on the live trend window's
// chart and recorded limits: runs the analysis and shows its outcome in the
// results grid, and zooms the live chart onto one step.
#pragma once

#include "valvetests/step_analysis.h"

#include <QStringList>
#include <functional>
#include <vector>

class GridStore;

// What the analysis needs of the step response window.
struct StepAnalysisWindow {
    StepTable &steps;                         // DatiStep
    int32_t &numSteps;                        // N, the step count (start row included)
    StepResults &results;                     // RisultatoStep
    GridStore &ucGrid2;                       // the results grid
    float m_BandaMorta = 0;                   // dead band of the shown test x 100
    std::function<bool()> LeggiStepsOK;       // reads the step grid into the table
    std::function<void(bool)> PulisciAnalisi; // cuts the results grid (and shows the notice)
    // Receives, row by row, the words of a row without figures (empty for
    // a row with them and for the start row); null: not kept.
    QStringList *noFigures = nullptr;
    // The recording time of each step's command, by row (see
    // StepAnalysis::CommandMs); empty: the step table's.
    std::vector<double> commandMs = {};
};

// Runs the analysis on FrmGraf's chart (curve set 0) with FrmGraf's recorded
// limits and characterization, logs to the tests log, and shows the outcome:
// the results grid rebuilt, or cut to its header (with the notice
// "Analysis Not Compatible with Transfer Curve" for a characterization that
// is not linear). The grid never shows an earlier test's results as current.
StepAnalysisOutcome EseguiAnalisiStep(StepAnalysisWindow &w);

// Zooms FrmGraf's chart onto step nStepReq (mirrored when its "Inverted"
// box is ticked) and redraws it.
void ZoomSuStepGrafico(const StepTable &steps, int32_t numSteps, int32_t nStepReq);
