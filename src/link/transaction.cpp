#include "link/transaction.h"

#include "common/cp1252.h"
#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/util.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/serial_wrapper.h"
#include "platform/port_library.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <memory>

TransactionHooks &transactionHooks()
{
    static TransactionHooks hooks;
    return hooks;
}

// Tests start without any hook installed.
static const RunStateReset reset_transactionHooks([] { transactionHooks() = {}; });

namespace {


QString pollingAddressText()
{
    const auto &h = transactionHooks();
    return callHookOr(QString::number(gPolAdr), h.pollingAddress);
}

QString longAddressText()
{
    const auto &h = transactionHooks();
    return callHook(h.longAddress).trimmed();
}

// The download trace file; open only while the trace switch is on.
std::unique_ptr<QFile> &logDownloadFile()
{
    static std::unique_ptr<QFile> file;
    return file;
}

const RunStateReset resetLog([] { logDownloadFile().reset(); });

// Reports one failed try: to the message log always, to the event log as
// asked (with the style that files it there), never to the log file or a
// message box.
void report(const QString &text, bool toEventLog, int32_t style = 0)
{
    SegnalaErrore(text, style, QString(), false, toEventLog, false);
}

// Port Error lines that repeat. A port gone while the polling runs is met
// at every cycle, each try of each cycle in the same words. The tries of
// the first transaction that meets it are said; then each later
// transaction that fails with the same words is only counted, and the
// count is said once kPortErrorFoldMs have passed since the last line
// ("Port Error: ... again, 15 times in 30 s"), and so on. Another report, or
// an exchange that works, says the count held so far first.
constexpr int32_t kPortErrorFoldMs = 30000;

struct PortErrorFold {
    QString words;          // "Port Error: " and the cause, without the try's number
    bool settled = false;   // the last try of the first transaction was said
    uint32_t saidAt = 0;    // when the last line was said
    uint32_t lastAt = 0;    // when the last transaction counted failed
    int repeats = 0;        // transactions counted, not said yet
};

PortErrorFold &portErrorFold()
{
    static PortErrorFold fold;
    return fold;
}

const RunStateReset resetPortErrorFold([] { portErrorFold() = {}; });

void sayRepeats(PortErrorFold &f, uint32_t until)
{
    const int seconds = int(std::lround(ElapsedMsBetween(f.saidAt, until) / 1000.0));
    report(f.words + QStringLiteral(" again, ") + QString::number(f.repeats) +
               (f.repeats == 1 ? QStringLiteral(" time in ") : QStringLiteral(" times in ")) +
               QString::number(seconds) + QStringLiteral(" s"),
           true, vbCritical);
    f.saidAt = until;
    f.repeats = 0;
}

// Says the repeats counted and not said yet, and forgets the words: the
// next Port Error is said at once.
void endPortErrorFold()
{
    PortErrorFold &f = portErrorFold();
    if (f.repeats > 0)
        sayRepeats(f, f.lastAt);
    f = {};
}

// A try's Port Error line (number, the words), filed as an error; the
// repeats folded as above. last: the transaction's last try.
void reportPortError(const QString &number, const QString &words, bool last)
{
    PortErrorFold &f = portErrorFold();
    const uint32_t now = GetTickCount();
    if (f.words != words)
        endPortErrorFold();
    if (f.words.isEmpty() || !f.settled) {
        report(number + words, last, vbCritical);
        f.words = words;
        f.settled = last;
        f.saidAt = now;
        return;
    }
    if (!last)
        return;
    ++f.repeats;
    f.lastAt = now;
    if (ElapsedMsBetween(f.saidAt, now) >= kPortErrorFoldMs)
        sayRepeats(f, now);
}

// Why a try found the port closed: what its last opening said (a port
// whose adapter was pulled is met at every polling cycle, and each line
// says why), or that it is not open.
QString closedPortCause()
{
    QString said = PortFailureSaid();
    if (said.isEmpty())
        return QStringLiteral("port COM") + QString::number(gPortCom) + QStringLiteral(" is not open");
    said[0] = said[0].toLower();
    return said;
}

// One try of a transaction, for its report.
struct TryReport {
    int16_t cmd;
    int32_t param;
    int tryNo;
    bool refresh;
    bool last; // the last try: its failure goes to the event log as well
};

// Reports a failed try in the one message format: the try's number, what
// went wrong and the command; a device's refusal with its response code
// (x, two hexadecimal digits) and meaning.
void reportTry(const TryReport &t, clsPacket &pk, const QString &x)
{
    const int e = pk.GetError();
    const QString what = (t.refresh ? QStringLiteral("CMD REFR ") : QStringLiteral("CMD ")) + QString::number(t.cmd) +
                         QStringLiteral(" (CMDIN = ") + QString::number(pk.GetCommand()) + QStringLiteral(" IDOUT = ") +
                         QString::number(t.param) + QStringLiteral(")");
    const QString n = QString::number(t.tryNo) + QStringLiteral(") ");
    const int code = pk.GetErrorCode();
    if (e != 11)
        endPortErrorFold();
    switch (e) {
    case 1:
        if (pk.GetResponseCode() == 136) {
            report(n + QStringLiteral("Field Device Response on ") + what + gCrLf + QStringLiteral("Error 0x") + x +
                       QStringLiteral(" = ") + pk.GetResponseCodeMessage(),
                   t.last);
        } else if (t.param == 49) {
            callHook(transactionHooks().hideStartupMode);
        } else {
            report(QStringLiteral("Field Device Response on ") + what + gCrLf + QStringLiteral("Error 0x") + x +
                       QStringLiteral(" = ") + pk.GetResponseCodeMessage(),
                   true);
        }
        break;
    case 2: report(n + QStringLiteral("TIMEOUT for ") + what, t.last); break;
    case 7: report(n + QStringLiteral("INVALID CRC in Rensponse for ") + what, t.last); break;
    case 9:
        if (code == 453)
            report(n + QStringLiteral("INVALID Farlink library version (nmlib.dll) for ") + what, t.last);
        else
            report(n + QStringLiteral("Error ") + QString::number(code) + QStringLiteral(" for ") + what, t.last);
        break;
    case 10:
        if (code == 3)
            report(n + QStringLiteral("Too many data bytes received for ") + what, t.last);
        else
            report(n + QStringLiteral("DLL Error ") + QString::number(code) + QStringLiteral(" for ") + what, t.last);
        break;
    case 11: reportPortError(n, QStringLiteral("Port Error: ") + closedPortCause(), t.last); break;
    default:
        report(n + QStringLiteral("INVALID Response for ") + what + QStringLiteral(" (") + QString::number(e) +
                   QStringLiteral(")"),
               t.last);
        break;
    }
}

// The outermost multi-exchange command running, if any.
MultiExchangeCommand *&outermostCommand()
{
    static MultiExchangeCommand *command = nullptr;
    return command;
}

const RunStateReset resetMultiExchange([] { outermostCommand() = nullptr; });

bool inMultiExchange() { return outermostCommand() != nullptr; }

void notePortLoss()
{
    if (MultiExchangeCommand *m = MultiExchangeCommand::running())
        m->notePortLoss();
}

} // namespace

QString MultiExchangeOutcome::text() const
{
    switch (loss) {
    case PortLoss::None: return QString();
    case PortLoss::Reopened:
        return QStringLiteral("Communication Lost: the port failed and was opened again (the device may have "
                              "restarted)");
    case PortLoss::Closed: break;
    }
    // Says which of the two went: the PC's port (it could not be opened
    // again, and why) or the line to the positioner behind a port that works.
    return QStringLiteral("Communication Lost: ") + PortNotOpenedWords(port, why);
}

MultiExchangeCommand::MultiExchangeCommand() : outer_(outermostCommand())
{
    if (!outer_)
        outermostCommand() = this;
}

MultiExchangeCommand::~MultiExchangeCommand()
{
    if (outermostCommand() == this)
        outermostCommand() = nullptr;
}

MultiExchangeOutcome MultiExchangeCommand::outcome() const { return outer_ ? outer_->outcome() : outcome_; }

MultiExchangeCommand *MultiExchangeCommand::running() { return outermostCommand(); }

void MultiExchangeCommand::notePortLoss()
{
    if (outer_) {
        outer_->notePortLoss();
        return;
    }
    outcome_.port = gPortCom;
    if (gPortHandle < 0) {
        outcome_.loss = PortLoss::Closed;
        outcome_.why = EPortOpenFailure();
    } else if (outcome_.loss == PortLoss::None) {
        outcome_.loss = PortLoss::Reopened;
    }
}

void SayPortLoss(const MultiExchangeOutcome &outcome)
{
    if (!outcome.portLost())
        return;
    try {
        SegnalaErrore(outcome.text(), 16, QString(), false, false, true);
    } catch (...) {
    }
}

void ChiudiPorta()
{
    ClosePort();
    gPortHandle = -1;
    if (gPacket)
        gPacket->SetPortHandle(-1);
}

void RiapriPorta()
{
    ChiudiPorta();
    ApriPorta();
}

namespace {

enum class Recovery { GoOn, EndCommand };

// After a time-out or a failed port: offers the default HART mode after the
// last try of a user command on the modem, reopens the port and, for other
// commands than 0, identifies the device again. Inside a command of many
// exchanges a failed port ends the command: the device may have gone away
// and come back fresh, and what was sent before may be lost.
Recovery recoverLine(const TryReport &t, clsPacket &pk)
{
    auto &h = transactionHooks();
    const bool portFailed = pk.IsPortFailure();
    if (pk.GetError() == 2 && !t.refresh && gModCom == 1 && t.last) {
        const int sel = callHookOr(0, linkHooks().hartModeIndex);
        const int count = callHook(h.hartModeCount);
        if (sel > 0 && count > 0) {
            const QString mode = callHook(h.hartModeText);
            const int answer = MsgBoxApi(QStringLiteral("Current HART Mode = ") + mode + gCrLf +
                                             QStringLiteral("Do you want to reset to default mode ?"),
                                         3 /* Yes, No, Cancel */, gTitolo);
            if (answer == vbYes)
                callHook(h.selectDefaultHartMode);
        }
    }
    if (portFailed) {
        ChiudiPorta();
        ApriPorta(false);
        if (!t.refresh && inMultiExchange()) {
            notePortLoss();
            return Recovery::EndCommand;
        }
    } else {
        ChiudiPorta();
        ApriPorta(!inMultiExchange());
    }
    if (t.cmd != 0 && gPacket && gPortHandle >= 0) {
        clsPacket &id = *gPacket;
        const QString pa = pollingAddressText();
        if (id.Prepare(0, 0, QString())) {
            id.Complete(0, pa, false);
            id.SendRec(0, pa, false);
        }
    }
    return Recovery::GoOn;
}

} // namespace

bool EseguiTransazione(int16_t cmd, int32_t param, const QString &data, int16_t retries, int16_t refresh)
{
    if (gPortCom < 1 || !gPacket)
        return false;
    // The shared packet holds the exchange that waits: a transaction asked
    // for meanwhile fails without touching it.
    if (portExchangeInProgress())
        return false;
    auto &h = transactionHooks();
    // What waits in the event queue runs first: a user command clicked
    // meanwhile goes before a refresh exchange, which then gives way. The
    // command field is set after this pass, so that it is painted once,
    // with the exchange's outcome (or by the exchange wait while a slow
    // answer is awaited), and not once more for every exchange.
    QCoreApplication::processEvents();
    if (gCmdInCorso || gRefreshInCorso)
        callHook(h.setComando, QString::number(cmd));

    const bool isRefresh = refresh == 1;
    bool result = false;
    int t = 0;
    int e = -1;
    int rc = 255; // response code of the last try
    QString x; // the text of txtResponseCode
    for (;;) {
        if (e == 0)
            break;
        if (e == 1 && rc != 136)
            break;
        if (t >= retries)
            break;
        if (!gCmdInCorso && !gRefreshInCorso)
            break;

        ++t;
        callHook(h.setErrorCode, QString());
        clsPacket &pk = *gPacket;
        if (pk.Prepare(cmd, param, data)) {
            const QString pa = pollingAddressText();
            const bool fl = !longAddressText().isEmpty();
            pk.Complete(cmd, pa, fl);
            pk.SendRec(cmd, pa, fl);
        }
        e = pk.GetError();
        rc = pk.GetResponseCode();
        x = HexByte(int16_t(pk.GetResponseCode() & 0xFF));
        callHook(h.setResponseCode, x);
        callHook(h.setDeviceStatus, HexByte(int16_t(pk.GetDeviceStatus() & 0xFF)));
        callHook(h.setErrorCode, HexByte(int16_t(pk.GetErrorCode() & 0xFF)));

        const bool last = t >= retries;
        if (e == 0) {
            endPortErrorFold();
            callHook(linkHooks().setDebugBuf, QString());
            result = true;
        } else {
            reportTry({cmd, param, t, isRefresh, last}, pk, x);
        }

        // A port that failed (its device went away) is recovered like a
        // time-out: closed and opened again, quietly, since the polling
        // meets it at every cycle while the device is gone.
        if ((e == 2 || pk.IsPortFailure()) && recoverLine({cmd, param, t, isRefresh, last}, pk) == Recovery::EndCommand)
            break;
    }
    if (e == 11 && gPortHandle < 0)
        ApriPorta(!isRefresh && !inMultiExchange());
    // Inside a multi-exchange command a port that stays closed ends the
    // command; it says so once.
    if (!isRefresh && inMultiExchange() && gPortHandle < 0)
        notePortLoss();
    return result;
}

bool SendCommand(int16_t cmd, int32_t param, const QString &data, int16_t retries)
{
    auto &h = transactionHooks();
    bool result = false;
    try {
        gRefreshInCorso = false;
        if (LogDownloadOpen())
            ScriviLogDownload(QStringLiteral("command: ") + QString::number(cmd) + QStringLiteral("  parameter: ") +
                              QString::number(param) + QStringLiteral("  data: ") + data);
        // The transaction shows the command it sends; the field is emptied
        // only when none goes out, so it is not painted empty in between.
        const MultiExchangeCommand *multi = MultiExchangeCommand::running();
        if (cmd < 0 || (multi && multi->portLost())) {
            callHook(h.setComando, QString());
            return false;
        }
        gCmdInCorso = true;
        const bool modem = gModCom == 1;
        if (modem)
            callHook(h.setBusyCursor, true);
        struct Done {
            bool modem;
            TransactionHooks &h;
            ~Done()
            {
                if (modem)
                    callHook(h.setBusyCursor, false);
                gCmdInCorso = false;
            }
        } done{modem, h};
        if (longAddressText().isEmpty())
            EseguiTransazione(0, 0, QString(), retries, 0);
        if (gCmdInCorso && !longAddressText().isEmpty())
            result = EseguiTransazione(cmd, param, data, retries, 0);
        if (result)
            callHook(h.commandAnswered, cmd, param);
    } catch (...) {
        ErroreInSub(QStringLiteral("SendCommand"));
        result = false;
    }
    return result;
}

void ApriLogDownload()
{
    auto &f = logDownloadFile();
    f.reset();
    if (!gLogDownload)
        return;
    auto file = std::make_unique<QFile>(QStringLiteral("LogDownload.txt"));
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        f = std::move(file);
}

void ChiudiLogDownload() { logDownloadFile().reset(); }

bool LogDownloadOpen() { return logDownloadFile() != nullptr; }

void ScriviLogDownload(const QString &text)
{
    auto &f = logDownloadFile();
    if (!f)
        return;
    f->write(toCp1252(text + gCrLf));
    f->flush();
}
