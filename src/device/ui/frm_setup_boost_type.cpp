/*
 * Asks the booster question and decides which page follows it. The radio buttons feed
 * OptCfg_Param_85_Click, which marks the page as changed and switches the help panel;
 * CmdNext_Click later writes the choice to the device. FormDaSaltare of the supply pressure page
 * then picks the route: shown, that page opens next; skipped, this page takes over its job by
 * measuring the pressure, storing it as nominal and going straight to the tune page. The nominal
 * value itself lives behind SetNSupplyPress and GetNSupplyPress, shared with the pressure page.
 */
#include "device/ui/frm_setup_boost_type.h"

#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "common/vb.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "device/ui/frm_setup_tune.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "params/par_table.h"
#include "params/text_helpers.h"
#include "params/ui/dev_var_display.h"
#include "params/ui/setup_accessors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

FrmSetupBoostType::FrmSetupBoostType(QWidget *parent) : WizardPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Booster Type"), this));
    LCfg_Param_85_Gen = namedWidget<QLabel>(this, QStringLiteral("LCfg_Param_85_Gen"),
                                            QStringLiteral("Does the actuator have boosters or quick exhaust fitted ?"));
    layout->addWidget(LCfg_Param_85_Gen);
    auto *row = new QHBoxLayout;
    ShapeBoostTypeCfg = namedShape(this, QStringLiteral("ShapeBoostTypeCfg"));
    auto *panel = new QGridLayout(ShapeBoostTypeCfg);
    group_ = new QButtonGroup(this);
    for (int i = 0; i <= 1; ++i) {
        auto *opt = namedElement(OptCfg_Param_85, ShapeBoostTypeCfg, QStringLiteral("OptCfg_Param_85"), i);
        auto *lbl = namedElement(LCfg_Param_85, ShapeBoostTypeCfg, QStringLiteral("LCfg_Param_85"), i);
        group_->addButton(opt, i);
        panel->addWidget(opt, i, 0);
        panel->addWidget(lbl, i, 1);
        // Changing the selection in the group makes toggled fire for the button going off as well
        // as the one going on, so the handler runs for the latter alone. deviceHandler returns a
        // callable, which has to be invoked on the spot here because of that test.
        connect(opt, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                deviceHandler("OptCfg_Param_85_Click", [this, i] { OptCfg_Param_85_Click(i); })();
        });
    }
    row->addWidget(ShapeBoostTypeCfg);
    PictureHelp = namedWidget<QFrame>(this, QStringLiteral("PictureHelp"));
    PictureHelp->setFrameShape(QFrame::Box);
    auto *help = new QVBoxLayout(PictureHelp);
    help->addWidget(namedElement(LabelHelp, PictureHelp, QStringLiteral("LabelHelp"), 0,
                                 QStringLiteral("- Keep the activation")));
    help->addWidget(namedElement(LabelHelp, PictureHelp, QStringLiteral("LabelHelp"), 1,
                                 QStringLiteral("  bypass open ")));
    row->addWidget(PictureHelp);
    layout->addLayout(row);
    LabelInfo = namedWidget<QLabel>(this, QStringLiteral("LabelInfo"),
                                    QStringLiteral("Click next to confirm selection and to continue."));
    layout->addStretch();
    layout->addWidget(LabelInfo);
    addNavigation(layout, true);
    connect(CmdNext, &QPushButton::clicked, this, deviceHandler("CmdNext_Click", [this] { CmdNext_Click(); }));
    connect(CmdPrev, &QPushButton::clicked, this, deviceHandler("CmdPrev_Click", [this] { CmdPrev_Click(); }));
    // -1 stands for no known value, so the panel starts hidden until activation or a click
    // supplies one.
    ShowBoostHelp(-1);
}

void FrmSetupBoostType::ShowBoostHelp(int value)
{
    // Of the two options on this page, 1 shows the panel and 0 hides it; the unknown value -1
    // hides it too.
    const bool show = value >= 1 && value <= 3;
    LabelHelp(0)->setVisible(show);
    LabelHelp(1)->setVisible(show);
    PictureHelp->setVisible(show);
}

void FrmSetupBoostType::Form_Activate()
{
    // The device is asked just when no option is selected yet, so a choice already on the page is
    // not overwritten on return. If the read leaves the value at -1, the help stays hidden.
    if (GetOptCfgParValue(85) == -1 && gStatoConfigurazione == 0)
        SendCommand(133, GetParCode(85), QString(), 5);
    ShowBoostHelp(GetOptCfgParValue(85));
    focusNext();
}

void FrmSetupBoostType::OptCfg_Param_85_Click(int index)
{
    // toggled also fires when code sets the button; while gBloccoEventi is set, a change does not
    // count as an edit by the user.
    if (gBloccoEventi)
        return;
    DatiModificati = true;
    ShowBoostHelp(index);
    if (!CmdNext->isEnabled())
        RefreshInterface();
}

void FrmSetupBoostType::CmdNext_Click()
{
    // An unchanged page writes nothing. A failed write keeps the page open with DatiModificati
    // still set, so the next click tries again.
    if (DatiModificati && !WriteWizardValue(85, GetOptCfgParValue(85)))
        return;
    if (!form<FrmSetupNSupplyPress>().FormDaSaltare) {
        OpenWizardPage(form<FrmSetupNSupplyPress>(), this);
        return;
    }
    // Page 6 skipped: the measured supply pressure is the nominal one.
    bool ok = true;
    // Without a port ok stays true, and the wizard moves on with no measurement and no message.
    if (gPortCom >= 1) {
        ok = SendCommand(33, 3, QString(), 5);
        if (ok) {
            const QString text = GetElabVar(1);
            // A measurement without a number is no measurement.
            ok = IsNumeric(text, true);
            if (ok) {
                SetNSupplyPress(ValPunto(text));
                // Parameter 82 is sent in tenths of a bar: 4.5 bar goes out as 45. The value is
                // stored locally first because this line reads it back through GetNSupplyPress.
                ok = SendCommand(132, GetParCode(82), QString::number(CInt(GetNSupplyPress() * 10)), 5);
            }
        }
    }
    // One prompt covers a failed read, a reading that is not a number and a failed write. Answer 7
    // stays on this page; another answer goes on to the tune page regardless.
    if (!ok && MsgBoxSkipRetry(QStringLiteral("Warning: Check Communication and Pressure Line"),
                               QStringLiteral("Set-up Wizard")) == 7)
        return;
    OpenWizardPage(form<FrmSetupTune>(), this);
}

void FrmSetupBoostType::CmdPrev_Click() { OpenWizardPage(form<FrmSetupActType>(), this); }
