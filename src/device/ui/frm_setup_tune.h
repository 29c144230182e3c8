// Set-up wizard, page 7: self tune. The run itself is followed by the main
// window's refresh cycle (StartSetupTune, EndSetupTune and the refresh
// list's additional reads).
#pragma once

#include "common/ui/control_array.h"
#include "device/ui/wizard_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>

class FrmSetupTune : public WizardPage {
    Q_OBJECT
public:
    explicit FrmSetupTune(QWidget *parent = nullptr);

    QLabel *LabelTipoCalib = nullptr;         // the kind of the run started last
    ControlArray<QRadioButton> OptSetupTune; // 0 full, 1 only stroke, 2 only control parameters
    QCheckBox *CkFastCal = nullptr;           // "Fast Calibration" (QZM)
    QProgressBar *ProgBarSetupTune = nullptr; // self-tune progress, 0..1000
    QPlainTextEdit *TxtSetupTuneError = nullptr; // failure text of the last run
    QLabel *PictureExc = nullptr;                // failure picture, hidden until a run fails
    QPushButton *CmdStart = nullptr;
    QPushButton *CmdAbort = nullptr;

    // Shows and enables the fast-calibration choice for the device family
    // and the selected kind of run.
    void SetFastCalibrationEnabling();
    // The kind name of the selected option ("Self Tune " ...), empty when
    // none is selected.
    QString KindName() const;

    void Form_Activate() override;
    // Asks through FrmAlertCal for the selected kind of self tune.
    void CmdStart_Click();
    // Writes 0 to the command register. An abort the device did not
    // confirm leaves the run followed until the device reports its end, and
    // the page says that the abort was not confirmed.
    void CmdAbort_Click();
    void CmdPrev_Click();
    // While a run is followed on a device that does not answer, Cancel
    // asks whether to stop following it; otherwise as on every page.
    void CmdCancel_Click() override;

    // The device of the followed run stopped answering: the page says what
    // is not known and Cancel becomes the way out. When the device answers
    // again and still tunes, the run is followed as before.
    void SetupTuneLinkLost(const QString &text);
    void SetupTuneLinkBack();
    bool LinkLost = false;

private:
    QButtonGroup *group_ = nullptr;
};

// Fills the refresh list's hooks through which a followed self tune tells
// this page that its device stopped answering or answers again.
void InstallSetupTuneFollow();
