/*
 * Asks for confirmation of one of three device actions and carries it out on Yes. The opener sets
 * NumAlertAct, and if needed Opener and the placement, before showing the window, because
 * showEvent builds the text from them and takes the device state. CmdYes_Click compares the device
 * with that state before it acts; after a change, the same window is either shown again, which
 * runs showEvent once more, or unloaded. Every other way out also unloads it, so each new question
 * starts with a fresh window.
 */
#include "device/ui/frm_alert_act.h"

#include "common/ui/frm_ok.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_pressurize_ab.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

FrmAlertAct::FrmAlertAct(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alert"));
    // Shown without waiting for its answer, but nothing else of the program
    // takes input while it asks: the valve moves once it is confirmed.
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QHBoxLayout(this);
    auto *picture = named(new QLabel(this), QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardPixmap(QStyle::SP_MessageBoxWarning));
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    LbActivity = namedWidget<QLabel>(this, QStringLiteral("LbActivity"));
    LbWarning = namedWidget<QLabel>(this, QStringLiteral("LbWarning"));
    // Created before the other labels are added, though the helper would put it at the top in any
    // case.
    LbAskedAgain = addAskedAgainLabel(*this, column);
    column->addWidget(LbActivity);
    column->addWidget(new QLabel(QStringLiteral("Are you sure ?"), this));
    column->addWidget(LbWarning);
    auto *buttons = new QHBoxLayout;
    CmdYes = namedWidget<QPushButton>(this, QStringLiteral("CmdYes"), QStringLiteral("Yes"));
    CmdNo = namedWidget<QPushButton>(this, QStringLiteral("CmdNo"), QStringLiteral("No"));
    buttons->addWidget(CmdYes);
    buttons->addWidget(CmdNo);
    column->addLayout(buttons);
    layout->addLayout(column);
    connect(CmdYes, &QPushButton::clicked, this, deviceHandler("CmdYes_Click", [this] { CmdYes_Click(); }));
    connect(CmdNo, &QPushButton::clicked, this, deviceHandler("CmdNo_Click", [this] { CmdNo_Click(); }));
}

void FrmAlertAct::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    switch (NumAlertAct) {
    case 1: LbActivity->setText(QStringLiteral("Save current settings as default :")); break;
    case 2: LbActivity->setText(QStringLiteral("Position sensor adjustment :")); break;
    case 3: LbActivity->setText(QStringLiteral("Restore all to factory settings :")); break;
    default: break;
    }
    LbWarning->setText(NumAlertAct == 2 ? QStringLiteral("Valve will move !") : QString());
    // Runs again when askConfirmationAgain shows the window, so the next Yes is compared with the
    // device as it was at the repeated question.
    asked_ = TakeAskedDeviceState();
    // The button with the focus is the one Enter presses in a dialog, so Enter answers No unless
    // the user moves to Yes.
    CmdNo->setFocus();
}

void FrmAlertAct::CmdYes_Click()
{
    // Answered: the confirmation goes first, so that the windows the action
    // opens are not blocked by it.
    hide();
    auto done = [](const QString &text) {
        frmOK &ok = form<frmOK>();
        ok.LblStato->setText(text);
        ok.show();
        ok.raise();
    };
    const AskedStateCheck check = CheckAskedDeviceState(asked_);
    if (!check.stillAsAsked()) {
        // True means that this same window is on screen again and waiting, so it must not be
        // unloaded; the return also keeps the action below from running.
        if (!askConfirmationAgain(*this, LbAskedAgain, check, Opener))
            unloadFormLater<FrmAlertAct>();
        return;
    }
    switch (NumAlertAct) {
    case 1:
        // The success window appears only when the register write was confirmed. After a failed
        // write this window just closes.
        if (WriteCommandRegister(12304))
            done(QStringLiteral("Save completed successfully"));
        break;
    case 2: {
        // The adjustment drives the valve by pressure: not beside a self-tune.
        if (RifiutaDuranteSelfTune(QStringLiteral("Pressurization")))
            break;
        FrmPressurizeAB &p = form<FrmPressurizeAB>();
        // Placed before it is shown, so it does not jump. PlaceFrom is a plain pointer: the widget
        // it names must still exist when Yes is clicked.
        placeBeside(p, PlaceFrom ? *PlaceFrom : static_cast<QWidget &>(form<frmMain>()), PlaceX, PlaceY);
        p.show();
        p.raise();
        break;
    }
    case 3:
        if (WriteCommandRegister(12336))
            done(QStringLiteral("Restore completed successfully"));
        break;
    default:
        break;
    }
    // Destruction is put off to the event loop because this code still runs inside a click handler
    // of the window being unloaded.
    unloadFormLater<FrmAlertAct>();
}

// Esc and the close box also end here, through reject().
void FrmAlertAct::CmdNo_Click() { unloadFormLater<FrmAlertAct>(); }
