// Set-up wizard, page 6: nominal supply pressure (parameter 82). Its
// fields also hold the current and the nominal supply pressure when the
// page itself is skipped.
#pragma once

#include "common/ui/control_array.h"
#include "device/ui/wizard_page.h"

#include <QLabel>
#include <QLineEdit>

class FrmSetupNSupplyPress : public WizardPage {
    Q_OBJECT
public:
    explicit FrmSetupNSupplyPress(QWidget *parent = nullptr);

    QLabel *LCfg_Param_82 = nullptr;    // caption of the nominal supply pressure
    QLineEdit *TCfg_Param_82 = nullptr; // nominal supply pressure, bar
    ControlArray<QLineEdit> TELABVAR;   // element 1: current supply pressure, bar
    ControlArray<QLabel> LELABVARNAME;  // its caption
    ControlArray<QLabel> LELABVARUI;    // its unit
    QPushButton *CmdUseTCurrSupplyPress = nullptr;
    QLabel *LabelInfo = nullptr;

    bool DatiModificati = false; // the user changed the page's value
    bool FormDaSaltare = false;  // skip this page (the supply pressure is measured instead)

    // Holds the supply-pressure activity (12) while the page is active.
    void Form_Activate() override;
    void Form_Deactivate() override;
    void CmdUseTCurrSupplyPress_Click();
    // Commit gesture on the nominal pressure: the value entry dialog.
    void TCfg_Param_82_MouseUp();
    void CmdNext_Click();
    void CmdPrev_Click();
};
