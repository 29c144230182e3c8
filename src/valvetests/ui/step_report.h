// The step response test report: an RTF document with the recorded test's
// header and notes, the step table, the whole recording, each step's
// results with a picture zoomed on it (two steps a page) and the table of
// all results, composed in FrmRtf with the live trend chart drawing the
// pictures; and the flow that asks for the name and writes the device's
// diagnostic report beside it as "<name>_cfg.rtf".
#pragma once

#include "valvetests/step_records.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class FrmRtf;
class GridStore;

// What the report shows of the step response window.
struct StepReportSource {
    const StepTable &steps;
    int32_t numSteps = 0;
    const GridStore &ucGrid2; // the results grid the tables copy
    QString notes;            // the test notes (TTestDescription)
    // Row by row, why a step has no figures (empty: it has them); said
    // under the step's results.
    QStringList noFigures = {};
};

// The report's name: ".rtf" appended unless the name (5 characters or more)
// already ends with it in any letter case.
QString NomeFileReportStep(const QString &name);
// The diagnostic report's name beside it: the report's name less its last
// four characters, then "_cfg.rtf".
QString NomeFileReportCfg(const QString &reportName);

// Inserts the whole document into r (the chart must draw into
// r.Picture1). Faults reach the caller.
void ComponiReportStep(FrmRtf &r, const StepReportSource &src);
// Composes the report and saves it under NomeFile; a failure is shown with
// its reason. True when the file was written.
bool SaveTestReportStep(const QString &NomeFile, const StepReportSource &src);

// The report flow once a name was chosen (a blank name does nothing): the
// live chart goes to its time view, ".rtf" is added by the name rule, the
// report is written, then the device's diagnostic report beside it (asking
// before an existing one is replaced). Busy pointer while it runs, the
// default pointer however it ends. True when the report was written.
bool ScriviReportStep(const QString &chosenName, const StepReportSource &src);
