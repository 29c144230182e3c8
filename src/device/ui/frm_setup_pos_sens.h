// Set-up wizard, page 2: position sensor check. Carries its own ADC
// position bar with limit markers and the position slider, which the
// run-state helpers (SetLimitPosADC, SetSliderPosADC) address like those of
// the main window.
#pragma once

#include "common/ui/control_array.h"

#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

class FrmSetupPosSens : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetupPosSens(QWidget *parent = nullptr);

    ControlArray<QLineEdit> TCurrPosADCLimits; // 0 lower, 1 upper sensor limit
    QLineEdit *TCurrPosADCReading = nullptr;   // actual sensor reading
    QSlider *SliderPosADC = nullptr;           // ADC position, 0..4095
    QFrame *PicturePosADC = nullptr;           // bar the markers lie on
    ControlArray<QFrame> PictureLimitPosADC;      // 0 lower, 1 upper limit marker
    ControlArray<QFrame> PictureValidLimitPosADC; // 0 lower, 1 upper valid-range marker
    QPushButton *CmdNext = nullptr;
    QPushButton *CmdPosSensorAdjust = nullptr;
};
