// Set-up wizard, page 1: welcome and the action on signal failure
// (parameter 48).
#pragma once

#include "device/ui/wizard_page.h"

#include <QComboBox>
#include <QLabel>

class FrmSetupIni : public WizardPage {
    Q_OBJECT
public:
    explicit FrmSetupIni(QWidget *parent = nullptr);

    QLabel *LCfg_Param_48 = nullptr;      // caption of the signal-fail action
    QComboBox *CmbCfg_Param_48 = nullptr; // fail position list (0 Close, 1 Open)
    QLabel *LabelInfo = nullptr;

    bool DatiModificati = false; // the user changed the page's value

    void Form_Activate() override;
    void CmbCfg_Param_48_Click();
    void CmdNext_Click();
    void CmdPrev_Click() { hide(); }
};
