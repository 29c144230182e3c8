// Set-up wizard, page 2: position sensor check. Carries its own ADC
// position bar with limit markers and the position slider, which the
// run-state helpers (SetLimitPosADC, SetSliderPosADC) address like those of
// the main window.
#pragma once

#include "common/ui/control_array.h"
#include "device/ui/wizard_page.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

class FrmSetupPosSens : public WizardPage {
    Q_OBJECT
public:
    explicit FrmSetupPosSens(QWidget *parent = nullptr);

    ControlArray<QLineEdit> TCurrPosADCLimits; // 0 lower, 1 upper sensor limit
    QLineEdit *TCurrPosADCReading = nullptr;   // actual sensor reading
    QSlider *SliderPosADC = nullptr;           // ADC position, 0..4095
    QFrame *PicturePosADC = nullptr;           // bar the markers lie on
    ControlArray<QFrame> PictureLimitPosADC;      // 0 lower, 1 upper limit marker
    ControlArray<QFrame> PictureValidLimitPosADC; // 0 lower, 1 upper valid-range marker
    QPushButton *CmdPosSensorAdjust = nullptr;
    QLabel *LabelInfo = nullptr;

    // Reads the sensor limits and reading the main window lacks.
    void Form_Activate() override;
    // Asks (action 2, "Valve will move !") and then opens the manual
    // pressurization window beside this page.
    void CmdPosSensorAdjust_Click();
    void CmdNext_Click();
    void CmdPrev_Click();
};
