/*
 * Guards a device write that follows a question: the link and device state is noted when the
 * question opens, the service mode is read again after the answer, and any difference becomes text
 * for the user. AskBeforeDeviceWrite runs that whole cycle for a message box. A confirmation
 * window keeps its own AskedDeviceState, calls CheckAskedDeviceState once confirmed and hands a
 * failed check to askConfirmationAgain. The order matters: the state has to be taken before the
 * user can answer and checked directly before the write.
 */
#include "device/ui/asked_device_state.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString longAddressNow() { return callHook(transactionHooks().longAddress); }

QString modeText(uint8_t mode)
{
    // 255 marks a mode that was not read, so it is caught before the option text of parameter 18
    // is looked up.
    if (mode == 255)
        return QStringLiteral("in a service mode not read");
    return GetCfgParOptionText(18, mode) + QStringLiteral(" (service mode ") + QString::number(mode) +
           QStringLiteral(")");
}

// "Nothing was sent: " and what changed, the modes beside it when they differ.
QString changedText(const AskedStateCheck &check)
{
    QString why;
    switch (check.change) {
    case AskedStateChange::None: return QString();
    case AskedStateChange::NoAnswer: return QStringLiteral("Nothing was sent: the positioner does not answer.");
    case AskedStateChange::Restarted:
        why = QStringLiteral("the positioner restarted since the question was asked");
        break;
    case AskedStateChange::OtherDevice:
        why = QStringLiteral("another positioner answers on the link than the one the question was asked about");
        break;
    case AskedStateChange::Silent:
        why = QStringLiteral("the positioner did not answer for a while since the question was asked");
        break;
    case AskedStateChange::ServiceMode:
        why = QStringLiteral("the positioner's service mode changed since the question was asked");
        break;
    }
    QString text = QStringLiteral("Nothing was sent: ") + why + QStringLiteral(".");
    // The modes are added for a restart, another device or a silence too, not just for a service
    // mode change. Asked in mode 0 and now in 3, the text ends with the words for mode 3, then
    // "not" and those for mode 0.
    if (check.nowMode != check.askedMode)
        text += QStringLiteral(" It is now ") + modeText(check.nowMode) + QStringLiteral(", not ") +
                modeText(check.askedMode) + QStringLiteral(".");
    return text;
}

} // namespace

AskedOpener AskedOpenerControl(QWidget *control, const QString &action)
{
    AskedOpener opener;
    opener.action = action;
    // The QPointer turns null if the control is destroyed while the question is open; the control
    // then counts as not offered. Calling this is not a plain query: it refreshes the interface
    // first, because the enabled state is what that refresh leaves behind.
    opener.offered = [control = QPointer<QWidget>(control)] {
        // The last refresh wins: the one from the mode just read, whatever
        // the main window's list shows.
        SetStatoInterfaccia(gServiceMode == 255 ? int16_t(-1) : int16_t(gServiceMode), gPasswordLevel);
        return control && control->isEnabled();
    };
    return opener;
}

AskedDeviceState TakeAskedDeviceState()
{
    AskedDeviceState s;
    s.online = gPortCom >= 1;
    s.serviceMode = gServiceMode;
    s.silences = gLinkSilences;
    s.coldStarts = gColdStartsSeen;
    s.longAddress = longAddressNow();
    return s;
}

AskedStateCheck CheckAskedDeviceState(const AskedDeviceState &asked)
{
    AskedStateCheck c;
    c.askedMode = asked.serviceMode;
    c.nowMode = gServiceMode;
    // Without a link at either moment the change stays None, so stillAsAsked() is true and the
    // caller goes on to its write.
    if (!asked.online || gPortCom < 1)
        return c;
    // The read has to come before the comparisons: the mode, the address and the counters are
    // looked at after this exchange, so they include what it brought in.
    const bool answered = SendCommand(133, GetParCode(18), QString(), 5);
    c.nowMode = gServiceMode;
    const QString address = longAddressNow();
    // The first match wins, so the more telling cause is named. If cold starts went from 2 to 3,
    // silences from 5 to 7 and the mode from 0 to 3, the result is Restarted. An address unknown
    // on either side proves nothing and is passed over.
    if (!answered)
        c.change = AskedStateChange::NoAnswer;
    else if (gColdStartsSeen != asked.coldStarts)
        c.change = AskedStateChange::Restarted;
    else if (!asked.longAddress.isEmpty() && !address.isEmpty() && address != asked.longAddress)
        c.change = AskedStateChange::OtherDevice;
    else if (gLinkSilences != asked.silences)
        c.change = AskedStateChange::Silent;
    else if (c.nowMode != c.askedMode)
        c.change = AskedStateChange::ServiceMode;
    return c;
}

QString AskedStateChangeText(const AskedStateCheck &check)
{
    const QString text = changedText(check);
    if (check.change == AskedStateChange::None || check.change == AskedStateChange::NoAnswer)
        return text;
    return text + gCrLf + QStringLiteral("Answer again for the positioner as it is now.");
}

QString AskedNotOfferedText(const AskedStateCheck &check, const AskedOpener &opener)
{
    // An empty result means that nothing speaks against asking again. offered() is tested last, so
    // the interface is refreshed only after a real change on a device that answers.
    if (check.change == AskedStateChange::None || check.change == AskedStateChange::NoAnswer || !opener.offered ||
        opener.offered())
        return QString();
    // In Service is what takes a calibration, a self tune or an adjustment
    // away; any other reason is not named.
    const QString need =
        check.nowMode == 3 ? QStringLiteral(": it needs the positioner Out Of Service.") : QStringLiteral(".");
    return changedText(check) + gCrLf + opener.action + QStringLiteral(" is not available in this state") + need;
}

bool AskBeforeDeviceWrite(const QString &question, int16_t style, const QString &title, const AskedOpener &opener)
{
    QString why;
    for (;;) {
        // Taken anew in each round. The counters do not return to their old values, so comparing a
        // second Yes with the first round's state would find the same change again and the
        // question could not end with a write.
        const AskedDeviceState asked = TakeAskedDeviceState();
        const QString text = why.isEmpty() ? question : why + gCrLf + gCrLf + question;
        // Any answer other than Yes ends the question, so the style passed in has to offer a Yes
        // button.
        if (MsgBoxMessage(text, style, title) != vbYes)
            return false;
        const AskedStateCheck check = CheckAskedDeviceState(asked);
        if (check.stillAsAsked())
            return true;
        // Checked before the question is repeated, so that the user is not asked about an action
        // whose control is now disabled.
        const QString notOffered = AskedNotOfferedText(check, opener);
        if (!notOffered.isEmpty()) {
            SegnalaErrore(notOffered, vbExclamation, title, false, true, true);
            return false;
        }
        why = AskedStateChangeText(check);
        // The last argument is true just when the question ends here; otherwise the next round
        // shows the reason above the question.
        SegnalaErrore(why, vbExclamation, title, false, true, check.change == AskedStateChange::NoAnswer);
        if (check.change == AskedStateChange::NoAnswer)
            return false;
    }
}

QLabel *addAskedAgainLabel(QDialog &window, QLayout *column)
{
    auto *label = new QLabel(&window);
    label->setObjectName(QStringLiteral("LbAskedAgain"));
    label->setWordWrap(true);
    // Wide enough that the reason reads in a few lines, not a narrow column.
    label->setMinimumWidth(380);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(192, 0, 0));
    label->setPalette(p);
    label->hide();
    // A box layout takes the label above whatever the column already holds, so the call may come
    // before or after the other labels are added. Other layouts can only append it.
    if (auto *box = qobject_cast<QBoxLayout *>(column))
        box->insertWidget(0, label);
    else
        column->addWidget(label);
    return label;
}

bool askConfirmationAgain(QDialog &window, QLabel *askedAgain, const AskedStateCheck &check, const AskedOpener &opener)
{
    const QString notOffered = AskedNotOfferedText(check, opener);
    if (!notOffered.isEmpty()) {
        SegnalaErrore(notOffered, vbExclamation, window.windowTitle(), false, true, true);
        return false;
    }
    const QString why = AskedStateChangeText(check);
    const bool again = check.change != AskedStateChange::NoAnswer;
    SegnalaErrore(why, vbExclamation, window.windowTitle(), false, true, !again);
    if (!again)
        return false;
    askedAgain->setText(why);
    askedAgain->show();
    // The layout is brought up to date first, so that adjustSize counts the label that has just
    // been made visible.
    if (window.layout())
        window.layout()->activate();
    window.adjustSize();
    // The window must have been hidden by the caller: showing it again runs its showEvent, which
    // takes the device state anew. A window still visible would get no such event and would keep
    // the old state.
    window.show();
    window.raise();
    return true;
}
