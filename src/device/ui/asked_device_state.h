// A question whose answer writes to the device is answered some time after
// it was asked. Meanwhile the positioner may have stopped answering,
// restarted (it comes back In Service, having forgotten what it was
// doing), been put in another service mode, or another positioner may
// answer on the link. Every such question takes the state it is asked in
// when it opens; just before the write it leads to, the device's service
// mode is read anew and compared. The write goes out only when the device
// is still the one and in the state the question was asked about;
// otherwise nothing is sent, the user is told why and asked again (a
// device that does not answer at all is only told about). It is asked
// again only while the control that opened it would still be offered in
// the state just read: a self tune asked Out Of Service is not offered
// again to a positioner that came back In Service; the user is told that
// the action is not available and the question closes.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QDialog;
class QLabel;
class QLayout;
class QWidget;

// What a question was asked about, taken when it opens.
struct AskedDeviceState {
    bool online = false;        // a device link was in use
    uint8_t serviceMode = 255;  // the service mode as last read (255 not read)
    uint32_t silences = 0;      // gLinkSilences then
    uint32_t coldStarts = 0;    // gColdStartsSeen then
    QString longAddress;        // the device's long address then (empty: not known)
};

// What changed since, the first of these that holds.
enum class AskedStateChange : int16_t {
    None,        // still as asked: the write may go out
    NoAnswer,    // the device does not answer the read just before the write
    Restarted,   // an answer since reported a cold start
    OtherDevice, // another long address answers
    Silent,      // a poll since got no answer: the device was out of reach
    ServiceMode, // the device is in another service mode
};

struct AskedStateCheck {
    AskedStateChange change = AskedStateChange::None;
    uint8_t askedMode = 255; // the service mode when asked
    uint8_t nowMode = 255;   // the service mode just read
    bool stillAsAsked() const { return change == AskedStateChange::None; }
};

// The control a question was opened from, handed in by the opener.
struct AskedOpener {
    // Whether the control would still be offered in the device's state
    // just read; empty when the question needs no particular state.
    std::function<bool()> offered;
    // What it starts, as the subject of a sentence ("The Self Tune").
    QString action;
};

// The opener as a control of the windows SetStatoInterfaccia looks after:
// offered when, the interface refreshed from the service mode just read,
// the control is enabled.
AskedOpener AskedOpenerControl(QWidget *control, const QString &action);

AskedDeviceState TakeAskedDeviceState();

// Reads the service mode (command 133, 5 tries) and compares. Without a
// device link nothing is read and nothing compared: the write itself
// reports that it cannot go out.
AskedStateCheck CheckAskedDeviceState(const AskedDeviceState &asked);

// The words for a check that failed: that nothing was sent, and why.
QString AskedStateChangeText(const AskedStateCheck &check);

// After a check that failed with the device answering: whether the
// opener's control is no longer offered. The words then say what changed
// and that the action is not available in this state; empty otherwise.
QString AskedNotOfferedText(const AskedStateCheck &check, const AskedOpener &opener);

// A Yes/No question whose Yes leads to a device write. Asked again, with
// what changed in front of it, for as long as the user answers Yes and the
// device is not as it was when the question was put. True when the write
// may go out now; False when the user answered No, the device does not
// answer or the opener is no longer offered (said in a box).
bool AskBeforeDeviceWrite(const QString &question, int16_t style, const QString &title, const AskedOpener &opener = {});

// The line of a confirmation window that says why it asks again: hidden
// until then, added at the top of the window's text column.
QLabel *addAskedAgainLabel(QDialog &window, QLayout *column);

// A confirmation window's answer found the device changed: the event log
// and the window's asked-again line say why, and the window is shown again
// (True), taking the state anew; a device that does not answer, or an
// opener no longer offered, is said in a box and the window is not shown
// again (False).
bool askConfirmationAgain(QDialog &window, QLabel *askedAgain, const AskedStateCheck &check, const AskedOpener &opener);
