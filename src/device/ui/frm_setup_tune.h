// Set-up wizard, page 7: self tune.
#pragma once

#include "common/ui/control_array.h"

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

class FrmSetupTune : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetupTune(QWidget *parent = nullptr);

    ControlArray<QRadioButton> OptSetupTune; // 0 full, 1 only stroke, 2 only control parameters
    QProgressBar *ProgBarSetupTune = nullptr; // self-tune progress, 0..1000
    QPlainTextEdit *TxtSetupTuneError = nullptr; // failure text of the last run
    QLabel *PictureExc = nullptr;                // failure picture, hidden until a run fails
    QPushButton *CmdStart = nullptr;
    QPushButton *CmdPrev = nullptr;
    QPushButton *CmdCancel = nullptr;
    QPushButton *CmdAbort = nullptr;

    // Shows and enables the fast-calibration choice for the device family
    // and the selected kind of run.
    void SetFastCalibrationEnabling();

private:
    QButtonGroup *group_ = nullptr;
};
