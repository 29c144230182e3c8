// Set-up wizard, page 3: actuator volume (parameter 84).
#pragma once

#include "device/ui/wizard_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>

class FrmSetupActSize : public WizardPage {
    Q_OBJECT
public:
    explicit FrmSetupActSize(QWidget *parent = nullptr);

    QFrame *ShapeActSizeCfg = nullptr;   // background panel, coloured by configuration state
    QSlider *SliCfg_Param_84 = nullptr;  // actuator size 1..10; its tool tip is the size class
    QCheckBox *CckCfg_Param_84 = nullptr; // "Don't know": states 0, 1, 2 (grayed)
    QLabel *LabelInfo = nullptr;

    bool DatiModificati = false; // the user changed the page's value

    void Form_Activate() override;
    // The user moved the slider.
    void SliCfg_Param_84_Scroll();
    void CckCfg_Param_84_Click();
    void CmdNext_Click();
    void CmdPrev_Click();
};
