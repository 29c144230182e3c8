/*
 * Lets the user give the actuator volume as a slider position from 1 to 10 or tick "Don't know",
 * and sends the answer as parameter 84. Both controls only set DatiModificati and, while Next is
 * disabled, call RefreshInterface; nothing is written until Next is clicked. Next then writes a
 * changed value and moves on to the actuator type page, while Prev returns to the position sensor
 * page.
 */
#include "device/ui/frm_setup_act_size.h"

#include "common/ui/named_widget.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "params/par_table.h"
#include "params/ui/setup_accessors.h"

#include <QGridLayout>
#include <QVBoxLayout>

FrmSetupActSize::FrmSetupActSize(QWidget *parent) : WizardPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Actuator Volume"), this));
    ShapeActSizeCfg = namedShape(this, QStringLiteral("ShapeActSizeCfg"));
    auto *panel = new QGridLayout(ShapeActSizeCfg);
    panel->addWidget(namedWidget<QLabel>(ShapeActSizeCfg, QStringLiteral("LbSmall"), QStringLiteral("SMALL")), 0, 0,
                     Qt::AlignLeft);
    panel->addWidget(namedWidget<QLabel>(ShapeActSizeCfg, QStringLiteral("LbMedium"), QStringLiteral("MEDIUM")), 0, 1,
                     Qt::AlignCenter);
    panel->addWidget(namedWidget<QLabel>(ShapeActSizeCfg, QStringLiteral("LbLarge"), QStringLiteral("LARGE")), 0, 2,
                     Qt::AlignRight);
    SliCfg_Param_84 = namedWidget<QSlider>(ShapeActSizeCfg, QStringLiteral("SliCfg_Param_84"), Qt::Horizontal);
    SliCfg_Param_84->setRange(1, 10);
    SliCfg_Param_84->setTickInterval(1);
    SliCfg_Param_84->setTickPosition(QSlider::TicksBelow);
    SliCfg_Param_84->setValue(5);
    panel->addWidget(SliCfg_Param_84, 1, 0, 1, 3);
    panel->addWidget(namedWidget<QLabel>(ShapeActSizeCfg, QStringLiteral("LbSmallPlus"), QStringLiteral("less than 2 lt")),
                     2, 0, Qt::AlignLeft);
    panel->addWidget(new QLabel(QStringLiteral("MEDIUM size is about 10 lt"), ShapeActSizeCfg), 2, 1, Qt::AlignCenter);
    panel->addWidget(namedWidget<QLabel>(ShapeActSizeCfg, QStringLiteral("lbLargePlus"), QStringLiteral("more than 100 lt")),
                     2, 2, Qt::AlignRight);
    CckCfg_Param_84 = namedWidget<QCheckBox>(ShapeActSizeCfg, QStringLiteral("CckCfg_Param_84"),
                                             QStringLiteral("Don't know"));
    CckCfg_Param_84->setTristate(true);
    panel->addWidget(CckCfg_Param_84, 3, 0, 1, 3);
    layout->addWidget(ShapeActSizeCfg);
    LabelInfo = namedWidget<QLabel>(this, QStringLiteral("LabelInfo"),
                                    QStringLiteral("Click next to confirm selection and to continue."));
    layout->addStretch();
    layout->addWidget(LabelInfo);
    addNavigation(layout, true);
    // One handler serves both signals, so pressing and releasing the handle without moving it also
    // counts as a choice, for example to accept the initial 5. Setting the value from code while
    // the handle is not held raises neither signal and does not mark the page as changed.
    auto scroll = deviceHandler("SliCfg_Param_84_Scroll", [this] { SliCfg_Param_84_Scroll(); });
    connect(SliCfg_Param_84, &QSlider::sliderMoved, this, scroll);
    connect(SliCfg_Param_84, &QSlider::sliderReleased, this, scroll);
    connect(CckCfg_Param_84, &QCheckBox::stateChanged, this,
            deviceHandler("CckCfg_Param_84_Click", [this] { CckCfg_Param_84_Click(); }));
    connect(CmdNext, &QPushButton::clicked, this, deviceHandler("CmdNext_Click", [this] { CmdNext_Click(); }));
    connect(CmdPrev, &QPushButton::clicked, this, deviceHandler("CmdPrev_Click", [this] { CmdPrev_Click(); }));
}

void FrmSetupActSize::Form_Activate()
{
    // Command 133 goes out only if the page has no valid size and gStatoConfigurazione is 0;
    // otherwise activation costs no exchange here.
    if (!IsActSizeValid() && gStatoConfigurazione == 0)
        SendCommand(133, GetParCode(84), QString(), 5);
    focusNext();
}

void FrmSetupActSize::SliCfg_Param_84_Scroll()
{
    DatiModificati = true;
    SetActSizeCaption(int16_t(SliCfg_Param_84->value()));
    // A moved slider is a definite answer, so the check state goes back to 0. If that raises
    // stateChanged, the box's handler finds DatiModificati already true.
    SetActSizeCheck(0);
    // A drag can raise sliderMoved many times; the refresh is skipped once Next is enabled.
    if (!CmdNext->isEnabled())
        RefreshInterface();
}

void FrmSetupActSize::CckCfg_Param_84_Click()
{
    // stateChanged also fires when code sets the box. While gBloccoEventi is set, such a change
    // must not count as the user's edit.
    if (gBloccoEventi)
        return;
    DatiModificati = true;
    if (!CmdNext->isEnabled())
        RefreshInterface();
}

void FrmSetupActSize::CmdNext_Click()
{
    // An unchanged page skips the write through the short circuit. When the write returns false
    // the page stays open, and the next click tries again.
    if (DatiModificati && !WriteWizardValue(84, GetActSize()))
        return;
    OpenWizardPage(form<FrmSetupActType>(), this);
}

void FrmSetupActSize::CmdPrev_Click() { OpenWizardPage(form<FrmSetupPosSens>(), this); }
