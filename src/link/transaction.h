// The command transaction: the one road by which the tool sends a device
// command and waits for its answer. SendCommand is for user and program
// commands; EseguiTransazione is the retry loop beneath it, which the
// periodic refresh list also calls directly.
//
// A transaction identifies the device first when its long address is not
// known yet, exchanges the frame through the packet object gPacket, shows
// the outcome of every try in the main window's diagnostic fields, retries
// transport failures, reports every failure in one message format, closes
// and reopens the port and re-identifies the device after a time-out, and
// gives up on a genuine device error.
//
// The main window's fields are reached through transactionHooks(), which
// the GUI installs; every hook may be empty (an empty reader gives the
// default stated beside it).
#pragma once

#include "platform/port_library.h"

#include <QString>
#include <cstdint>
#include <functional>

struct TransactionHooks {
    // frmMain.txtComando: command of the running transaction.
    std::function<void(const QString &)> setComando;
    // frmMain.txtResponseCode, txtDeviceStatus, txtErrorCode: outcome of the
    // last try (two hexadecimal digits each; the error code is emptied at
    // the start of every try).
    std::function<void(const QString &)> setResponseCode;
    std::function<void(const QString &)> setDeviceStatus;
    std::function<void(const QString &)> setErrorCode;
    // frmMain.txtPollingAddress (empty: gPolAdr as decimal text).
    std::function<QString()> pollingAddress;
    // frmMain.txtLongAddress (empty: "").
    std::function<QString()> longAddress;
    // frmMain.CmbHARTMode: number of items, text of the selected item and
    // selection of item 0 (the list's own handler stores the choice). The
    // position of the selected item is linkHooks().hartModeIndex.
    std::function<int()> hartModeCount;
    std::function<QString()> hartModeText;
    std::function<void()> selectDefaultHartMode;
    // Hides frmMain.TStartupMode and LbStartupMode (the device refused the
    // start-up mode, device code 49).
    std::function<void()> hideStartupMode;
    // The busy mouse pointer (arrow with hourglass) on or off.
    std::function<void(bool)> setBusyCursor;
    // A user command (command, parameter code) got a good answer: the
    // polling reads next what it changed.
    std::function<void(int16_t, int32_t)> commandAnswered;
};

TransactionHooks &transactionHooks();

// Sends one command with up to retries tries; True when a try got a good
// answer (decoded by the answer decoder). Pre-empts a refresh exchange
// first. Never raises: failures are reported and give False.
bool SendCommand(int16_t cmd, int32_t param, const QString &data, int16_t retries);

// The retry loop. refresh is 1 for an exchange of the periodic refresh
// list (which gives up as soon as gRefreshInCorso has been cleared), 0 for
// one started by SendCommand. Callers other than SendCommand identify the
// device themselves when the long address is not known.
bool EseguiTransazione(int16_t cmd, int32_t param, const QString &data, int16_t retries, int16_t refresh);

// How the port came out of a multi-exchange command.
enum class PortLoss : int8_t {
    None,     // it kept working
    Reopened, // it failed and was opened again at once (the device may have restarted)
    Closed,   // it failed and could not be opened again
};

// The loss a multi-exchange command met, as values; its words come from
// text().
struct MultiExchangeOutcome {
    PortLoss loss = PortLoss::None;
    // Why the port could not be opened again (Closed), as the port library
    // found it at that moment.
    PortOpenFailure why = PortOpenFailure::None;
    int port = 0; // the port number then
    bool portLost() const { return loss != PortLoss::None; }
    // "Communication Lost: ..." naming which of the two went, the PC's port
    // or the line behind it; empty when the port was not lost.
    QString text() const;
};

// A command of several exchanges (the download, the upload, the curve send,
// the digital outputs) holds one of these for its length. A port that fails
// while one runs (its device went away) ends the command: reopened at once
// it may lead to a device that restarted and lost what was sent, and left
// closed it would give one box per remaining exchange. The transaction
// reopens the port without a word, gives up its tries and notes the loss
// in the command, and every later SendCommand fails at once without
// sending. The command stops at portLost() and its caller says the
// outcome(): in its own result, or with SayPortLoss. Commands may nest
// (the download reads the digital outputs): the outermost one holds the
// loss, and only its caller says it.
class MultiExchangeCommand {
public:
    MultiExchangeCommand();
    ~MultiExchangeCommand();
    MultiExchangeCommand(const MultiExchangeCommand &) = delete;
    MultiExchangeCommand &operator=(const MultiExchangeCommand &) = delete;

    // This command holds the loss (no command encloses it).
    bool outermost() const { return outer_ == nullptr; }
    // The port failed during the command (or the one enclosing it).
    bool portLost() const { return outcome().portLost(); }
    MultiExchangeOutcome outcome() const;

    // The outermost command running, if any (the transaction notes a loss
    // in it, and SendCommand refuses to send once it holds one).
    static MultiExchangeCommand *running();
    // The transaction notes a port failure (the port closed for good
    // outweighs one that opened again).
    void notePortLoss();

private:
    MultiExchangeCommand *outer_ = nullptr;
    MultiExchangeOutcome outcome_;
};

// Says a port lost during a multi-exchange command in an error box, for a
// command that has no result of its own to say it in. Nothing when the
// port was not lost.
void SayPortLoss(const MultiExchangeOutcome &outcome);

// Closes the port and opens it again (ApriPorta).
void RiapriPorta();

// Closes the port of the device link: the port library's close, the port
// handle -1 (the packet object is told), so that every later exchange is
// refused until the port is opened again.
void ChiudiPorta();

// The download trace "LogDownload.txt" in the working directory, written
// only while gLogDownload is set (development builds).
void ApriLogDownload();
void ChiudiLogDownload();
void ScriviLogDownload(const QString &text);
bool LogDownloadOpen();
