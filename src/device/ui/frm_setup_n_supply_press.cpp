/*
 * Lets the user set the nominal supply pressure, either by typing it in the entry dialog or by
 * taking over the measured one. Both ways change the value behind SetNSupplyPress and
 * GetNSupplyPress or its field and set DatiModificati; the device sees nothing from this page's
 * own code until Next writes parameter 82. The supply-pressure activity runs between Form_Activate
 * and Form_Deactivate, which must stay paired.
 */
#include "device/ui/frm_setup_n_supply_press.h"

#include "common/ui/named_widget.h"
#include "common/vb.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_tune.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/param_editing.h"
#include "params/par_table.h"
#include "params/text_helpers.h"
#include "params/ui/dev_var_display.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/setup_accessors.h"

#include <QGridLayout>
#include <QVBoxLayout>

FrmSetupNSupplyPress::FrmSetupNSupplyPress(QWidget *parent) : WizardPage(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Select Normal Supply Pressure"), this));
    outer->addWidget(new QLabel(QStringLiteral("What is the normal supply pressure for this istrument ?"), this));
    auto *layout = new QGridLayout;
    outer->addLayout(layout);
    LCfg_Param_82 = namedWidget<QLabel>(this, QStringLiteral("LCfg_Param_82"),
                                        QStringLiteral(" Normal Supply Pressure"));
    TCfg_Param_82 = namedWidget<QLineEdit>(this, QStringLiteral("TCfg_Param_82"));
    TCfg_Param_82->setReadOnly(true); // changed through the entry dialog
    layout->addWidget(LCfg_Param_82, 0, 0);
    layout->addWidget(TCfg_Param_82, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("bar"), this), 0, 2);
    // Element 1 matches the index that GetElabVar(1) is called with further down.
    auto *current = namedElement(TELABVAR, this, QStringLiteral("TELABVAR"), 1);
    current->setReadOnly(true);
    layout->addWidget(namedElement(LELABVARNAME, this, QStringLiteral("LELABVARNAME"), 1,
                                   QStringLiteral(" Current Supply Pressure")),
                      1, 0);
    layout->addWidget(current, 1, 1);
    layout->addWidget(namedElement(LELABVARUI, this, QStringLiteral("LELABVARUI"), 1, QStringLiteral("bar")), 1, 2);
    CmdUseTCurrSupplyPress = namedWidget<QPushButton>(this, QStringLiteral("CmdUseTCurrSupplyPress"),
                                                      QStringLiteral("Use current pressure as normal"));
    CmdUseTCurrSupplyPress->setAutoDefault(false);
    layout->addWidget(CmdUseTCurrSupplyPress, 2, 1);
    LabelInfo = namedWidget<QLabel>(this, QStringLiteral("LabelInfo"),
                                    QStringLiteral("Click next to confirm selection and to continue."));
    outer->addStretch();
    outer->addWidget(LabelInfo);
    addNavigation(outer, true);
    connect(CmdUseTCurrSupplyPress, &QPushButton::clicked, this,
            deviceHandler("CmdUseTCurrSupplyPress_Click", [this] { CmdUseTCurrSupplyPress_Click(); }));
    // The field is read-only, so releasing the mouse on it is what opens the entry dialog.
    onMouseRelease(TCfg_Param_82, deviceHandler("TCfg_Param_82_MouseUp", [this] { TCfg_Param_82_MouseUp(); }));
    connect(CmdNext, &QPushButton::clicked, this, deviceHandler("CmdNext_Click", [this] { CmdNext_Click(); }));
    connect(CmdPrev, &QPushButton::clicked, this, deviceHandler("CmdPrev_Click", [this] { CmdPrev_Click(); }));
}

void FrmSetupNSupplyPress::Form_Activate()
{
    // Asks for a reading at once if the display holds no number yet; a number already there is
    // kept.
    if (!IsNumeric(GetElabVar(1), true))
        SendCommand(33, 3, QString(), 5);
    // The flag test avoids starting an activity that is already running.
    if (!gAttSupplyPress)
        StartActivity(ActSupplyPressure);
    RefreshInterface();
    focusNext();
}

void FrmSetupNSupplyPress::Form_Deactivate()
{
    // Counterpart of the start in Form_Activate; without it the activity would go on after the
    // page is left.
    if (gAttSupplyPress)
        StopActivity(ActSupplyPressure);
}

void FrmSetupNSupplyPress::CmdUseTCurrSupplyPress_Click()
{
    const QString text = GetElabVar(1);
    // Without a numeric reading the nominal pressure and the changed flag both stay as they were.
    if (!IsNumeric(text, true))
        return;
    // Store first, then refresh, so that the refresh works with the new nominal value.
    SetNSupplyPress(ValPunto(text));
    RefreshInterface();
    DatiModificati = true;
}

void FrmSetupNSupplyPress::TCfg_Param_82_MouseUp()
{
    // The mouse handler checks the enabled state itself, so a disabled field never opens the
    // dialog.
    if (!TCfg_Param_82->isEnabled())
        return;
    FrmSendPar &dlg = form<FrmSendPar>();
    dlg.LbErr->hide();
    dlg.LbNomePar->setText(LCfg_Param_82->text());
    // The dialog is set up for 0 to 10 bar with one decimal. FatMolt is the same factor of 10 that
    // CmdNext_Click applies before writing.
    dlg.LimInf = 0;
    dlg.LimSup = 10;
    dlg.FatMolt = 10;
    dlg.FatSlider = dlg.FatMolt;
    dlg.FormatStr = QStringLiteral("0.0");
    // The dialog starts from the text now in the field, and is placed at this page's position.
    dlg.TParGen->setText(TCfg_Param_82->text());
    dlg.HARTsetcmd = -1;
    dlg.HARTparcmd = 82;
    dlg.move(pos());
    showEntryDialog(dlg);
    DatiModificati = true;
}

void FrmSetupNSupplyPress::CmdNext_Click()
{
    // The device takes tenths of a bar, so 6.5 bar is written as 65. An unchanged value is not
    // sent, and a failed write keeps the page open.
    if (DatiModificati && !WriteWizardValue(82, CInt(GetNSupplyPress() * 10)))
        return;
    OpenWizardPage(form<FrmSetupTune>(), this);
}

void FrmSetupNSupplyPress::CmdPrev_Click() { OpenWizardPage(form<FrmSetupBoostType>(), this); }
