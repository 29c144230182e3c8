// Set-up wizard, page 5: booster or quick exhaust (parameter 85). Leaving
// it with page 6 skipped measures the supply pressure and writes it as the
// nominal pressure (parameter 82).
#pragma once

#include "common/ui/control_array.h"
#include "device/ui/wizard_page.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

class FrmSetupBoostType : public WizardPage {
    Q_OBJECT
public:
    explicit FrmSetupBoostType(QWidget *parent = nullptr);

    QFrame *ShapeBoostTypeCfg = nullptr;        // background panel, coloured by configuration state
    QLabel *LCfg_Param_85_Gen = nullptr;        // the booster question
    ControlArray<QRadioButton> OptCfg_Param_85; // options 0 (No) and 1 (Yes)
    ControlArray<QLabel> LCfg_Param_85;         // their captions 0 and 1
    QFrame *PictureHelp = nullptr;              // help panel
    ControlArray<QLabel> LabelHelp;             // its lines 0 and 1
    QLabel *LabelInfo = nullptr;

    bool DatiModificati = false; // the user changed the page's value

    void Form_Activate() override;
    void ShowBoostHelp(int value);
    void OptCfg_Param_85_Click(int index);
    void CmdNext_Click();
    void CmdPrev_Click();

private:
    QButtonGroup *group_ = nullptr;
};
