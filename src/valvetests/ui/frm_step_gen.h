// "Automatic Step Generation": fills the step response test's step table
// with evenly spaced steps from a start point to an end point, each with the
// same ramp and wait time, optionally followed by the same steps back.
//
// The step window owns the table and shows this dialog modally; "Generate"
// calls the window's StepGenerate (set as StepGenerateHook), which builds
// the table with the free function StepGenerate below. The dialog is hidden
// after "Generate", so it keeps its values; closed from its close box (or
// Escape) it starts again from its initial values, as a fresh dialog.
//
// The step window's file section goes through stepSectionOf and
// applyStepSection: the generator's field texts and "Up and Down" box, and
// the rows of the step grid.
#pragma once

#include "valvetests/step_section.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <functional>

class clsPar;
class ucGrid;

// What StepGenerate did.
enum class StepGenResult {
    Generated, // the table was rebuilt
    Declined,  // the user kept the previous table
    Refused,   // the table would exceed 101 rows: nothing changed
};

class FrmStepGen : public QDialog {
    Q_OBJECT
public:
    explicit FrmStepGen(QWidget *parent = nullptr);

    QLabel *LbStartPos = nullptr;
    QLineEdit *TStartPos = nullptr; // "Start Point", 0 .. 100 %
    QLabel *LbNSteps = nullptr;
    QLineEdit *TNSteps = nullptr; // "Number of Steps", 1 .. 100
    QLabel *LbEndPos = nullptr;
    QLineEdit *TEndPos = nullptr; // "End Point", 0 .. 100 %
    QLabel *LbTRamp = nullptr;
    QLineEdit *TTRamp = nullptr; // "Step Ramp Time [sec]", 0 .. the ramp limit
    QLabel *LbCollTime = nullptr;
    QLineEdit *TCollTime = nullptr;         // "Wait Time [sec]", 0 .. 100
    QCheckBox *CkAndeRit = nullptr;         // "Up and Down"
    QPushButton *CmdStepGenerate = nullptr; // "Generate"

    // The bindings of the five fields.
    clsPar *m_pStartPos = nullptr;
    clsPar *m_pStepNr = nullptr;
    clsPar *m_pEndPos = nullptr;
    clsPar *m_pRampTime = nullptr;
    clsPar *m_pCollTime = nullptr;

    // The step window's StepGenerate, run by "Generate". The dialog hides
    // afterwards unless the table was refused (so the count can be fixed).
    std::function<StepGenResult()> StepGenerateHook;

    // Sets the five bindings to their names, limits, formats and initial
    // values and writes them into the fields (ScriviCampi).
    void InizializzaCampi();
    void ScriviCampi();
    // The ramp limit for the bound step count, start and end points.
    double MaxRampaGeneratore() const;
    // Marks the ramp field red and disables "Generate" while the ramp is
    // above the limit.
    void VerificaRampa();
    // Reads the five fields into their values; False (after the field's
    // message) when one is not a number or out of its limits.
    bool LeggiCampi();
    void CmdStepGenerate_Click();

    // The generator's part of a loaded step section: the texts of the keys
    // the file held and the "Up and Down" box. A loaded text that is a
    // number within its field's limits also becomes the bound value, so
    // "Generate" uses what the dialog shows; the ramp check runs again.
    void CaricaCampi(const StepSection &s);

public slots:
    void reject() override;

private:
    void m_pRampTime_ReqToEdit();
};

// The values a generation used: the step count N, the ramp, wait, start
// and end points and "Up and Down", and the rows of the table.
struct StepGenValues {
    int32_t N = 0;
    float ramp = 0;
    float wait = 0;
    float start = 0;
    float end = 0;
    bool upDown = false;
    int32_t rows = 0;
};

// The step window's set-up of its step grid: InizializzaTabellaSteps (the
// headers and one empty data row) and FormattaTabellaSteps (the row labels
// and formats).
struct StepTableSetup {
    std::function<void()> InizializzaTabellaSteps;
    std::function<void()> FormattaTabellaSteps;
};

// Builds the step table in grid from the dialog's bound (checked) values.
// A table of more than 101 rows is refused with "Too many steps (at most
// 100)" and the grid stays as it was; a grid of more than one row asks
// "Overwrite Previous Test Configuration?" first (No keeps it). values,
// when given, receives what the generation used (also when it did not
// generate).
StepGenResult StepGenerate(const FrmStepGen &gen, ucGrid &grid, const StepTableSetup &setup,
                           StepGenValues *values = nullptr);

// The step section of the shown test: the generator's field texts and box,
// and rows 1 .. stepCount of the step grid (at most its rows and 101).
StepSection stepSectionOf(const FrmStepGen &gen, const ucGrid &grid, int32_t stepCount);
// Puts a loaded step section into the dialog (CaricaCampi) and its rows
// into grid, which the step window has just set up with one empty row:
// each row read is written (adding rows as needed) right-aligned with the
// format "0.00".
void applyStepSection(const StepSection &s, FrmStepGen &gen, ucGrid &grid);
