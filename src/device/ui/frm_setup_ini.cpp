/*
 * Starts the wizard by choosing the signal-fail action and preparing data for the pages that
 * follow. Activation reads the current values from the device, an edit in the list sets
 * DatiModificati, and Next writes parameter 48 if needed before opening the position sensor page.
 * While gStatoConfigurazione is 0, Next also loads the parameters that later pages display.
 */
#include "device/ui/frm_setup_ini.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"

#include <QLineEdit>
#include <QVBoxLayout>

FrmSetupIni::FrmSetupIni(QWidget *parent) : WizardPage(parent)
{
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QVBoxLayout(this);
    for (const char *line : {"Welcome to the set-up wizard.",
                             "This step by step sequence will help you to set up your positioner.",
                             "It should take less than a few minutes to complete."})
        layout->addWidget(new QLabel(QString::fromLatin1(line), this));
    layout->addSpacing(8);
    LCfg_Param_48 = namedWidget<QLabel>(this, QStringLiteral("LCfg_Param_48"),
                                        QStringLiteral("signal fail valve open or close ?"));
    CmbCfg_Param_48 = namedWidget<QComboBox>(this, QStringLiteral("CmbCfg_Param_48"));
    // An editable list can show text that is not one of its items, here the prompt to select. The
    // read-only line edit keeps the user from typing into it.
    CmbCfg_Param_48->setEditable(true);
    CmbCfg_Param_48->lineEdit()->setReadOnly(true);
    CmbCfg_Param_48->setEditText(QStringLiteral("'Please Select'"));
    layout->addWidget(LCfg_Param_48);
    layout->addWidget(CmbCfg_Param_48);
    layout->addWidget(new QLabel(QStringLiteral("Note : This is NOT a software option. signal fail action is "), this));
    layout->addWidget(new QLabel(QStringLiteral("            actuator-tubing-valve related. See inst. manual."), this));
    LabelInfo = namedWidget<QLabel>(this, QStringLiteral("LabelInfo"),
                                    QStringLiteral("Click next to confirm selection and to continue."));
    layout->addStretch();
    layout->addWidget(LabelInfo);
    addNavigation(layout, true);
    connect(CmbCfg_Param_48, &QComboBox::currentIndexChanged, this,
            deviceHandler("CmbCfg_Param_48_Click", [this] { CmbCfg_Param_48_Click(); }));
    connect(CmdNext, &QPushButton::clicked, this, deviceHandler("CmdNext_Click", [this] { CmdNext_Click(); }));
    connect(CmdPrev, &QPushButton::clicked, this, deviceHandler("CmdPrev_Click", [this] { CmdPrev_Click(); }));
    // The first page has no page before it: "Cancel" ends the wizard.
    CmdPrev->setVisible(false);
}

void FrmSetupIni::Form_Activate()
{
    // Parameter 18 is read whatever the configuration state. Its success is the condition for
    // reading parameter 48, so a dead link costs one failed command instead of two.
    if (SendCommand(133, GetParCode(18), QString(), 5) && gStatoConfigurazione == 0)
        SendCommand(133, GetParCode(48), QString(), 5);
    focusNext();
}

void FrmSetupIni::CmbCfg_Param_48_Click()
{
    // The index also changes when code fills or sets the list; gBloccoEventi keeps such changes
    // from being taken for a choice by the user.
    if (gBloccoEventi)
        return;
    DatiModificati = true;
    // The refresh is needed just while Next is disabled, so later choices skip it.
    if (!CmdNext->isEnabled())
        RefreshInterface();
}

void FrmSetupIni::CmdNext_Click()
{
    // A failed write ends the handler before the reads below, and the page stays open with the
    // choice still marked as changed.
    if (DatiModificati && !WriteWizardValue(48, GetCmbCfgParamValue(48)))
        return;
    // A failed read does not hold the user back: the loop ends and the next page opens all the
    // same.
    if (gStatoConfigurazione == 0) {
        // Pages 4, 3 and 5 show the device's values; the reads stop at the
        // first failure.
        for (int16_t i : {81, 84, 85})
            if (!SendCommand(133, GetParCode(i), QString(), 5))
                break;
    }
    OpenWizardPage(form<FrmSetupPosSens>(), this);
}
