/*
 * Drives the valve by hand from a slider running from -10000 to 10000. The first show puts the
 * device in service mode 2 and writes the neutral value 0, and only then can Send be used; closing
 * writes mode 4. UpdateSendState decides whether Send is enabled and runs after device state
 * changes and around each send. The ActPressurize activity follows window activation, except
 * during closing, when unloading_ leaves it to CmdEsc_Click.
 */
#include "device/ui/frm_pressurize_ab.h"

#include "common/msg_box_mng.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "device/ui/device_ui.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "params/par_table.h"
#include "params/sw_version.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>

FrmPressurizeAB::FrmPressurizeAB(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Position Sensor Adjustement"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QGridLayout(this);
    // Element 1 is on the left, at the negative end of the slider, and element 0 on the right, so
    // element numbers run against the screen order.
    auto *left = namedElement(LPressurize, this, QStringLiteral("LPressurize"), 1, QStringLiteral(" PORT 'B'"));
    auto *right = namedElement(LPressurize, this, QStringLiteral("LPressurize"), 0, QStringLiteral(" PORT 'A'"));
    layout->addWidget(left, 0, 0, 1, 2, Qt::AlignCenter);
    layout->addWidget(right, 0, 2, 1, 2, Qt::AlignCenter);

    SliderPressurizeAB = namedWidget<QSlider>(this, QStringLiteral("SliderPressurizeAB"), Qt::Horizontal);
    SliderPressurizeAB->setMinimumWidth(320);
    SliderPressurizeAB->setTickPosition(QSlider::TicksBelow);
    layout->addWidget(SliderPressurizeAB, 1, 0, 1, 4);
    const char *under[4] = {"QUICK", "SLOW", "SLOW", "QUICK"};
    const Qt::Alignment align[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight};
    for (int i = 0; i < 4; ++i)
        layout->addWidget(new QLabel(QString::fromLatin1(under[i]), this), 2, i, align[i]);

    LbWarning = namedWidget<QLabel>(this, QStringLiteral("LbWarning"), QStringLiteral("Valve will move !"));
    LbWarning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    layout->addWidget(LbWarning, 3, 0, 1, 4, Qt::AlignCenter);

    auto *buttons = new QHBoxLayout;
    CmdInvia = namedWidget<QPushButton>(this, QStringLiteral("CmdInvia"), QStringLiteral("Send"));
    CmdEsc = namedWidget<QPushButton>(this, QStringLiteral("CmdEsc"), QStringLiteral("Close"));
    for (QPushButton *b : {CmdInvia, CmdEsc}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons, 4, 0, 1, 4);
    LbSendState = namedWidget<QLabel>(this, QStringLiteral("LbSendState"));
    LbSendState->setWordWrap(true);
    LbSendState->setStyleSheet(QStringLiteral("color: red;"));
    LbSendState->hide();
    layout->addWidget(LbSendState, 5, 0, 1, 4);
    CmdInvia->setEnabled(false); // until the neutral value is written
    connect(CmdInvia, &QPushButton::clicked, this, deviceHandler("CmdInvia_Click", [this] { CmdInvia_Click(); }));
    connect(CmdEsc, &QPushButton::clicked, this, deviceHandler("CmdEsc_Click", [this] { CmdEsc_Click(); }));

    SliderPressurizeAB->setRange(-10000, 10000);
    SliderPressurizeAB->setTickInterval(1000);
    SliderPressurizeAB->setValue(0);
}

void FrmPressurizeAB::Form_Load()
{
    loaded_ = true;
    StartActivity(ActPressurize);
    SliderPressurizeAB->setRange(-10000, 10000);
    SliderPressurizeAB->setTickInterval(1000);
    SliderPressurizeAB->setValue(0);
    // Send is usable only once the device is in mode 2 and has the neutral
    // value: a slider value must never be sent on top of an unknown drive.
    CmdInvia->setEnabled(false);
    modeSet_ = false;
    // A device already in mode 2 needs no mode write. Either early return leaves modeSet_ false,
    // and so Send disabled for this opening.
    if (mainServiceMode() != 2) {
        if (!SendCommand(132, GetParCode(18), QStringLiteral("2"), 5))
            return;
        // The activity may have ended by the time the mode write returns; then no drive value
        // follows.
        if (!gAttPressurizeAB)
            return;
    }
    modeSet_ = SendCommand(130, GetParCode(47), QString::number(SliderPressurizeAB->value()), 5);
    UpdateSendState();
}

void FrmPressurizeAB::UpdateSendState()
{
    if (!modeSet_)
        return; // Send stays disabled for this opening
    QString reason;
    // Lost communication takes precedence over the mode, because the last known mode says little
    // while the device is silent.
    if (formLoaded<frmMain>() && form<frmMain>().m_CommPersa)
        reason = QStringLiteral("Communication Lost: the positioner does not answer. Send is disabled until it "
                                "answers again in Out Of Service (FIXED DP).");
    else if (gServiceMode != 2)
        reason = QStringLiteral("The positioner is no longer in Out Of Service (FIXED DP) (service mode ") +
                 QString::number(gServiceMode) +
                 QStringLiteral("), so Send is disabled: Close this window and open it again to drive the valve.");
    // An empty reason is what enables Send. If the mode goes from 2 to 4 Send is disabled with a
    // text, and a return to 2 enables it again.
    CmdInvia->setEnabled(reason.isEmpty());
    // Compared before the label is overwritten. Resizing only on a new text keeps repeated state
    // changes from undoing a size the user chose.
    const bool changed = LbSendState->text() != reason;
    LbSendState->setText(reason);
    LbSendState->setVisible(!reason.isEmpty());
    // The window takes the height the reason needs, and gives it back.
    if (changed && isVisible())
        adjustSize();
}

void FrmPressurizeAB::Form_Activate()
{
    // The first show arrives here with the activity already started by Form_Load, and activation
    // events may follow; the test avoids a second start.
    if (!gAttPressurizeAB)
        StartActivity(ActPressurize);
    const bool qzm = gDeviceSWVersion.Family == FamilyQZM;
    LPressurize(0)->setText(qzm ? QStringLiteral("OUT '2'") : QStringLiteral(" PORT 'A'"));
    LPressurize(1)->setText(qzm ? QStringLiteral("OUT '1'") : QStringLiteral(" PORT 'B'"));
}

void FrmPressurizeAB::Form_Deactivate()
{
    if (gAttPressurizeAB)
        StopActivity(ActPressurize);
}

void FrmPressurizeAB::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Connected before Form_Load, so state changes during its exchanges also arrive;
    // UpdateSendState ignores them until modeSet_ is true.
    if (formLoaded<frmMain>() && !followState_)
        followState_ = connect(&form<frmMain>(), &frmMain::DeviceStateChanged, this,
                               deviceHandler("DeviceStateChanged", [this] { UpdateSendState(); }));
    try {
        if (!loaded_)
            Form_Load();
        Form_Activate();
    } catch (...) {
        ErroreInSub(QStringLiteral("Form_Load"));
    }
}

void FrmPressurizeAB::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    // A hidden window stops following the device state; the next show connects again.
    disconnect(followState_);
    followState_ = QMetaObject::Connection();
    if (!unloading_)
        Form_Deactivate();
}

void FrmPressurizeAB::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // While closing, the confirmation box may take the activation. The unloading_ test keeps that
    // from stopping the activity before the user has answered.
    if (e->type() != QEvent::ActivationChange || !isVisible() || unloading_)
        return;
    if (isActiveWindow())
        Form_Activate();
    else
        Form_Deactivate();
}

void FrmPressurizeAB::CmdInvia_Click()
{
    UpdateSendState();
    // The button state is tested here because Enter calls this method directly, without passing
    // through the disabled button.
    if (!CmdInvia->isEnabled() || RifiutaDuranteSelfTune(QStringLiteral("Pressurization")))
        return;
    // The mode is read just before the drive value: a device that
    // restarted in another mode since the last poll gets no drive value.
    if (!SendCommand(133, GetParCode(18), QString(), 5))
        return;
    // The mode just read may differ from 2, so the decision is made again before the valve is
    // driven.
    UpdateSendState();
    if (!CmdInvia->isEnabled())
        return;
    SendCommand(130, GetParCode(47), QString::number(SliderPressurizeAB->value()), 5);
}

bool FrmPressurizeAB::CmdEsc_Click()
{
    // Closing can be requested again while the mode write or the question is in progress; the
    // second request does nothing.
    if (unloading_)
        return true;
    unloading_ = true;
    const bool ok = SendCommand(132, GetParCode(18), QStringLiteral("4"), 5);
    // Without an open port there is no device to confirm, so the window closes without asking.
    // Value 4 asks Yes or No and 6 is Yes; any other answer keeps the window open.
    if (!ok && gPortCom >= 1 &&
        MsgBoxMessage(QStringLiteral("The positioner did not confirm Out Of Service (Manual). Close anyway ?"), 4,
                      windowTitle()) != 6) {
        unloading_ = false;
        if (!gAttPressurizeAB)
            StartActivity(ActPressurize);
        return false;
    }
    if (gAttPressurizeAB)
        StopActivity(ActPressurize);
    // unloading_ stays true from here on, so later hide and activation events leave the activity
    // alone.
    unloadFormLater<FrmPressurizeAB>();
    return true;
}

void FrmPressurizeAB::closeEvent(QCloseEvent *e)
{
    // Qt must not close the window itself: CmdEsc_Click decides, and the user may still choose to
    // stay.
    e->ignore();
    try {
        CmdEsc_Click();
    } catch (...) {
        ErroreInSub(QStringLiteral("Form_Unload"));
    }
}

void FrmPressurizeAB::keyPressEvent(QKeyEvent *e)
{
    // Enter and Esc act when released.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // QDialog would reject on the press of Esc and hide the window without writing mode 4.
    case Qt::Key_Escape:
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void FrmPressurizeAB::keyReleaseEvent(QKeyEvent *e)
{
    try {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            e->accept();
            CmdInvia_Click();
            return;
        case Qt::Key_Escape:
            e->accept();
            CmdEsc_Click();
            return;
        default:
            QDialog::keyReleaseEvent(e);
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("Form_KeyUp"));
    }
}
