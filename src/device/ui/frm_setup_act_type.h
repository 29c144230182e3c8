// Set-up wizard, page 4: actuator type (parameter 81), with a help panel
// that tells how to set up the positioner for the chosen type.
#pragma once

#include "common/ui/control_array.h"
#include "device/ui/wizard_page.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

class FrmSetupActType : public WizardPage {
    Q_OBJECT
public:
    explicit FrmSetupActType(QWidget *parent = nullptr);

    QFrame *ShapeActTypeCfg = nullptr;          // background panel, coloured by configuration state
    ControlArray<QRadioButton> OptCfg_Param_81; // actuator type options 1..3
    ControlArray<QLabel> LCfg_Param_81;         // their captions 1..3
    QFrame *PictureHelp = nullptr;              // help panel
    ControlArray<QLabel> LabelHelp;             // its lines 0..3
    QLabel *ImageSingleHelp = nullptr;
    QLabel *ImageDoubleHelp = nullptr;
    QLabel *LabelInfo = nullptr;

    bool DatiModificati = false; // the user changed the page's value

    void Form_Activate() override;
    void ShowActTypeHelp(int type);
    void OptCfg_Param_81_Click(int index);
    void CmdNext_Click();
    void CmdPrev_Click();

private:
    QButtonGroup *group_ = nullptr;
};
