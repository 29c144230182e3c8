#include "platform/port_library.h"

#include "common/app_paths.h"
#include "common/run_state_reset.h"
#include "common/util.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSerialPort>
#include <QCoreApplication>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace {

using LinkTiming = PortWaits;
constexpr LinkTiming kHartTiming{1000, 100, 3000};
constexpr LinkTiming kRs232Timing{300, 30, 600};
constexpr int kHartBaud = 1200;
constexpr int kRs232Baud = 57600;

// Read and written on the application's thread only (onAppThread first):
// a borrowing thread's exchanges never look at it.
PortWaitHandler *gWaitHandler = nullptr;
// Exchanges under way on this thread (the port's owner's, or a borrower's).
thread_local int gExchangeDepth = 0;
OwedAnswerWaits gOwedWaits;
// The stop request a thread's exchanges look at in every slice of their
// waits (setPortStopRequest).
thread_local const std::atomic<bool> *gStopRequest = nullptr;
// When this thread's last request went on the line (portRequestTick).
thread_local uint32_t gRequestTick = 0;

bool stopRequested() { return gStopRequest && gStopRequest->load(); }

// The most bytes that can still follow bytes[0..len) to make its frame
// whole (defined with the frame scan below).
int frameBytesAtMost(const uint8_t *bytes, int len);

// The thread the port is lent to, and what takes it back from there (run
// on the thread that wants the port; only that side touches it).
std::atomic<QThread *> gBorrower{nullptr};
std::function<void()> gReclaim;

// The keep-alive and the wait handler run the windows: the application's
// thread only.
bool onAppThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Sleeps us microseconds in slices of at most kPortKeepAliveMs, calling
// portKeepAlive between them.
void waitMicros(qint64 us)
{
    if (us <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = us - clock.nsecsElapsed() / 1000;
        if (left <= 0)
            return;
        QThread::usleep(static_cast<unsigned long>(std::min<qint64>(left, kPortKeepAliveMs * 1000)));
        if (clock.nsecsElapsed() / 1000 < us)
            portKeepAlive();
    }
}
constexpr int kMaxPorts = 101;

const QString kPortsGroup = QStringLiteral("Ports");

// "COM"n keys of the settings section "Ports" with their paths.
QMap<int, QString> configuredPorts()
{
    QMap<int, QString> map;
    auto s = appSettings();
    s->beginGroup(kPortsGroup);
    static const QRegularExpression key(QStringLiteral("^COM([0-9]{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &k : s->childKeys()) {
        const auto m = key.match(k);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        const QString path = s->value(k).toString().trimmed();
        if (n >= 1 && n <= 255 && !path.isEmpty())
            map.insert(n, path);
    }
    return map;
}

QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

// Numbers every enumerated port that has none yet and returns the numbers
// whose device exists, in increasing order.
std::vector<int> refreshPortNumbers()
{
    QMap<int, QString> map = configuredPorts();
    QStringList known;
    for (const QString &p : map)
        known << canonical(p);
    std::unique_ptr<AppSettings> s;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        if (known.contains(canonical(path)))
            continue;
        int n = 1;
        while (n <= 255 && map.contains(n))
            ++n;
        if (n > 255)
            break;
        map.insert(n, path);
        known << canonical(path);
        if (!s) {
            s = appSettings();
            s->beginGroup(kPortsGroup);
        }
        s->setValue(QStringLiteral("COM") + QString::number(n), path);
        s->setValue(QStringLiteral("Found/COM") + QString::number(n), path);
    }
    std::vector<int> present;
    for (auto it = map.cbegin(); it != map.cend() && int(present.size()) < kMaxPorts; ++it)
        if (QFileInfo::exists(it.value()))
            present.push_back(it.key());
    return present;
}

class SerialPortBackend : public PortBackend {
public:
    ~SerialPortBackend() override { close(); }

    PortOpenFailure openFailure() const override { return openFailure_; }

    int32_t portList(uint8_t *ports, int16_t *count) override
    {
        const std::vector<int> present = refreshPortNumbers();
        for (size_t i = 0; i < present.size(); ++i)
            ports[i] = uint8_t(present[i]);
        *count = int16_t(present.size());
        return PortOk;
    }

    int32_t setup(int32_t portNumber, PortLinkMode mode) override
    {
        close();
        QString path = portDevicePath(portNumber);
        if (path.isEmpty()) {
            refreshPortNumbers();
            path = portDevicePath(portNumber);
        }
        openFailure_ = PortOpenFailure::None;
        if (path.isEmpty())
            return PortUnknown;
        if (!QFileInfo::exists(path)) {
            openFailure_ = PortOpenFailure::Missing;
            return PortOpenFailed;
        }
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(path);
        if (!port->open(QIODevice::ReadWrite)) {
            openFailure_ = whyNotOpened(*port, path);
            return PortOpenFailed;
        }
        pty_ = isPseudoTerminal(path);
        mode_ = mode;
        const bool hart = mode == PortLinkMode::HartModem;
        bool ok = port->setBaudRate(hart ? kHartBaud : kRs232Baud);
        ok = port->setDataBits(QSerialPort::Data8) && ok;
        ok = port->setParity(QSerialPort::OddParity) && ok;
        ok = port->setStopBits(QSerialPort::OneStop) && ok;
        ok = port->setFlowControl(QSerialPort::NoFlowControl) && ok;
        // The modem listens while RTS is low; the direct link keeps both
        // modem-control lines raised.
        ok = port->setDataTerminalReady(true) && ok;
        ok = port->setRequestToSend(!hart) && ok;
        if (!ok && !pty_) {
            port->close();
            return PortSettingsFailed;
        }
        port->clearError();
        port_ = std::move(port);
        return PortOk;
    }

    int32_t sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t capacity) override
    {
        *rxCount = 0;
        if (!port_ || !port_->isOpen())
            return PortNotOpen;
        const bool hart = mode_ == PortLinkMode::HartModem;
        const LinkTiming timing = hart ? kHartTiming : kRs232Timing;

        std::vector<uint8_t> got;
        if (txLen > 0) {
            // An answer that timed out may still be on its way: the line is
            // given the rest of its time before a new request goes out. A
            // stop request meanwhile ends the exchange before it starts.
            if (!waitOutOwedAnswer(timing) || stopRequested())
                return PortStopped;
            portRequestGoesOut();
            // Stale bytes of an earlier answer would be taken for this one.
            leftover_.clear();
            port_->waitForReadyRead(0);
            port_->readAll();
            port_->clear(QSerialPort::AllDirections);
        } else {
            // Receive only (a device that streams frames by itself): the
            // bytes after the last frame delivered start the next one.
            got.swap(leftover_);
        }
        port_->clearError();

        if (hart)
            port_->setRequestToSend(true);
        const bool sent = writeAll(tx, txLen, timing.overallMs);
        if (portFailed())
            return lose();
        if (hart) {
            waitUntilSent(txLen);
            port_->setRequestToSend(false);
        }
        if (!sent)
            return PortWriteFailed;

        QElapsedTimer clock;
        clock.start();
        const qint64 sentAt = lineClock().elapsed();
        qint64 lastByteAt = 0;
        // When the first byte of this request's answer was read (-1: none
        // yet, or a receive that started with bytes kept from before).
        qint64 firstByteAt = -1;
        // What came after a real pause in the middle of the frame: not this
        // exchange's, the start of what the next one waits out.
        std::vector<uint8_t> lateTail;
        bool napped = false;
        if (const int n = frameCompleteLength(got.data(), int(got.size())); n > 0)
            return deliver(got, n, rx, rxCount, capacity);
        for (;;) {
            const qint64 now = clock.elapsed();
            qint64 wait = got.empty() ? timing.firstByteMs - now : lastByteAt + timing.gapMs - now;
            wait = std::min<qint64>(wait, timing.overallMs - now);
            // A stop request ends the wait for an answer that has not
            // started; one under way is taken whole, or until the line
            // falls silent for the gap.
            const bool stopping = got.empty() && stopRequested();
            if (wait <= 0 || stopping) {
                // The program may have been away longer than the wait (a
                // keep-alive call that paints, a nap, a thread woken late)
                // while the answer came in: what the port holds is looked
                // at. Bytes that came meanwhile are the line speaking, so
                // the gap counts again from now: only a line that stayed
                // silent for the wait, or the overall bound, ends the
                // exchange.
                if (port_->bytesAvailable() == 0)
                    port_->waitForReadyRead(0);
                const QByteArray rest = port_->readAll();
                if (got.empty() && !rest.isEmpty() && txLen > 0)
                    firstByteAt = clock.elapsed();
                got.insert(got.end(), rest.begin(), rest.end());
                if (const int n = frameCompleteLength(got.data(), int(got.size())); n > 0)
                    return deliver(got, n, rx, rxCount, capacity);
                if (int(got.size()) > capacity)
                    return deliver(got, int(got.size()), rx, rxCount, capacity);
                if (!rest.isEmpty() && clock.elapsed() < timing.overallMs) {
                    lastByteAt = clock.elapsed();
                    continue;
                }
                // Nothing came for the gap, as far as this program can
                // see. A frame under way may still be held back on this PC
                // (a loaded system, a converter, a simulator that runs
                // late) while the line carried it in time: what is
                // delivered later shows which.
                if (rest.isEmpty() && !stopping && firstByteAt >= 0 &&
                    heldBackCame(got, lateTail, firstByteAt, clock, timing, capacity)) {
                    lastByteAt = clock.elapsed();
                    if (const int n = frameCompleteLength(got.data(), int(got.size())); n > 0)
                        return deliver(got, n, rx, rxCount, capacity);
                    if (int(got.size()) > capacity)
                        return deliver(got, int(got.size()), rx, rxCount, capacity);
                    continue;
                }
                if (portFailed()) {
                    deliver(got, -1, rx, rxCount, capacity);
                    return lose();
                }
                break;
            }
            // What came during a sleep through the rest of the frame is
            // taken without waiting: the line is waited for only when
            // nothing has come.
            if (napped && port_->bytesAvailable() == 0)
                port_->waitForReadyRead(0);
            napped = false;
            const int slice = int(std::min<qint64>(wait, kPortKeepAliveMs));
            if (port_->bytesAvailable() == 0 && !port_->waitForReadyRead(slice)) {
                if (portFailed()) {
                    // The device went away: what arrived goes out with
                    // the port's failure.
                    deliver(got, -1, rx, rxCount, capacity);
                    return lose();
                }
                portKeepAlive();
                continue; // the loop re-checks the waits
            }
            const QByteArray chunk = port_->readAll();
            if (chunk.isEmpty())
                continue;
            lastByteAt = clock.elapsed();
            if (got.empty() && txLen > 0)
                firstByteAt = lastByteAt;
            got.insert(got.end(), chunk.begin(), chunk.end());
            if (const int n = frameCompleteLength(got.data(), int(got.size())); n > 0)
                return deliver(got, n, rx, rxCount, capacity);
            if (int(got.size()) > capacity)
                return deliver(got, int(got.size()), rx, rxCount, capacity);
            // The rest of the frame takes a known time on the line: it is
            // slept through in one go rather than woken for a byte or two
            // at a time (on the direct link a byte takes a fifth of a
            // millisecond, so the sleep is timed in microseconds), and
            // within half the gap allowed between bytes, so a device that
            // stops mid-frame is still caught in time. The sleep keeps the
            // program alive, as the bytes of a slow line come closer
            // together than one wait slice.
            const qint64 restUs = wireUs(frameBytesMissing(got.data(), int(got.size())));
            const qint64 napUs =
                std::min({restUs, qint64(timing.gapMs) * 500, (timing.overallMs - clock.elapsed()) * 1000});
            if (napUs > 0) {
                waitMicros(napUs);
                napped = true;
            } else {
                portKeepAlive();
            }
        }
        if (txLen > 0) {
            owedUntil_ = sentAt + timing.overallMs;
            owedHead_ = got;
            owedHead_.insert(owedHead_.end(), lateTail.begin(), lateTail.end());
        }
        return deliver(got, -1, rx, rxCount, capacity);
    }

    bool canMove() const override { return port_ && port_->isOpen(); }
    bool moveTo(QThread *thread) override
    {
        if (!canMove())
            return false;
        port_->moveToThread(thread);
        return true;
    }

    int32_t close() override
    {
        leftover_.clear();
        if (port_) {
            if (port_->isOpen())
                port_->close();
            port_.reset();
        }
        return PortOk;
    }

    int32_t inputWaiting(int32_t *bytes, int32_t *frames) override
    {
        *bytes = 0;
        *frames = 0;
        if (!port_ || !port_->isOpen())
            return PortNotOpen;
        // A zero wait reads what the system holds for the port, no more.
        if (port_->bytesAvailable() == 0)
            port_->waitForReadyRead(0);
        if (portFailed())
            return lose();
        const QByteArray more = port_->readAll();
        leftover_.insert(leftover_.end(), more.begin(), more.end());
        *bytes = int32_t(leftover_.size());
        *frames = completeFrames(leftover_.data(), int(leftover_.size()));
        return PortOk;
    }

private:
    // A port the user may read and write that still cannot be opened is
    // held by another program: the serial port library refuses a port that
    // another program has locked or opened for itself alone.
    static PortOpenFailure whyNotOpened(const QSerialPort &port, const QString &path)
    {
        switch (port.error()) {
        case QSerialPort::DeviceNotFoundError: return PortOpenFailure::Missing;
        case QSerialPort::PermissionError: {
            const QFileInfo info(path);
            return info.isReadable() && info.isWritable() ? PortOpenFailure::InUse : PortOpenFailure::NoPermission;
        }
        default: return PortOpenFailure::None;
        }
    }
    PortOpenFailure openFailure_ = PortOpenFailure::None;
    // Whether the port failed to send or receive (a modem-control request
    // that a pseudo-terminal refuses is no failure of the line).
    bool portFailed() const
    {
        const auto e = port_->error();
        return e == QSerialPort::ResourceError || e == QSerialPort::WriteError || e == QSerialPort::ReadError;
    }

    // Closes a port that failed: an open port whose line hung up would
    // keep signalling the event loop.
    int32_t lose()
    {
        close();
        return PortLost;
    }

    // Hands the first frameLen received bytes to the caller and keeps the
    // rest for a following receive-only call. frameLen -1: no complete
    // frame, everything received goes out with the time-out result.
    int32_t deliver(std::vector<uint8_t> &got, int frameLen, uint8_t *rx, int32_t *rxCount, int32_t capacity)
    {
        const int n = frameLen < 0 ? int(got.size()) : frameLen;
        const int copied = std::min(n, int(capacity));
        if (copied > 0)
            std::memcpy(rx, got.data(), size_t(copied));
        *rxCount = copied;
        if (frameLen >= 0)
            leftover_.assign(got.begin() + n, got.end());
        if (n > capacity)
            return PortOverflow;
        return frameLen < 0 ? PortTimeout : PortOk;
    }

    // Waits up to ms for bytes and reads what came: an empty text when
    // nothing came (the program kept alive meanwhile), nothing when the
    // port failed.
    std::optional<QByteArray> readSlice(int ms)
    {
        if (port_->bytesAvailable() == 0 && !port_->waitForReadyRead(ms)) {
            if (portFailed())
                return std::nullopt;
            portKeepAlive();
            return QByteArray();
        }
        return port_->readAll();
    }

    // After the line looked quiet for the gap in the middle of a frame
    // (first byte read at firstByteAt on clock): waits for the rest that
    // this PC may have held back, as long as bytes delivered now could
    // still have been on the line in time. True, with them appended to
    // got, when bytes came and the line carried them without a pause of
    // the gap: a line at its baud rate cannot bring more bytes than fit in
    // the time since the first, so bytes that arrive together were on it
    // while none were delivered. The bytes of one delivery are taken
    // together (those that follow within half a byte's time on the line).
    // False when nothing came in that time, or what came followed a real
    // pause (a device that stopped mid-frame, its rest at the line's pace):
    // the exchange then ends as before, and what came is in late, the
    // start of what the next exchange waits out.
    bool heldBackCame(std::vector<uint8_t> &got, std::vector<uint8_t> &late, qint64 firstByteAt,
                      const QElapsedTimer &clock, const LinkTiming &timing, int32_t capacity)
    {
        const int atMost = std::min(frameBytesAtMost(got.data(), int(got.size())), int(capacity) + 1 - int(got.size()));
        const qint64 until =
            std::min<qint64>(firstByteAt + timing.gapMs + wireMs(int(got.size()) - 1 + std::max(atMost, 0)),
                             timing.overallMs);
        for (;;) {
            const qint64 now = clock.elapsed();
            if (now >= until || stopRequested())
                return false;
            const std::optional<QByteArray> chunk = readSlice(int(std::min<qint64>(until - now, kPortKeepAliveMs)));
            if (!chunk)
                return false;
            if (chunk->isEmpty())
                continue;
            late.insert(late.end(), chunk->begin(), chunk->end());
            // The line was quiet at most this long before the bytes it
            // brought last.
            const int count = int(got.size() + late.size());
            const qint64 quietUs = (clock.nsecsElapsed() / 1000 - firstByteAt * 1000) - wireUs(count - 1);
            if (quietUs < qint64(timing.gapMs) * 1000) {
                got.insert(got.end(), late.begin(), late.end());
                late.clear();
                return true;
            }
            std::vector<uint8_t> all(got);
            all.insert(all.end(), late.begin(), late.end());
            const int followMs = int(std::max<qint64>(1, wireUs(1) / 2000));
            if (frameCompleteLength(all.data(), count) > 0 || count > capacity ||
                (port_->bytesAvailable() == 0 && !port_->waitForReadyRead(followMs)))
                return false;
        }
    }

    bool writeAll(const uint8_t *tx, int32_t txLen, int timeoutMs)
    {
        if (txLen == 0)
            return true;
        if (port_->write(reinterpret_cast<const char *>(tx), txLen) != txLen)
            return false;
        QElapsedTimer clock;
        clock.start();
        while (port_->bytesToWrite() > 0) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return false;
            if (!port_->waitForBytesWritten(int(std::min<qint64>(left, kPortKeepAliveMs)))) {
                if (portFailed())
                    return false;
                portKeepAlive();
            }
        }
        return true;
    }

    // Time the given number of bytes take on the line, 11 bits a byte.
    qint64 wireUs(int bytes) const
    {
        const int baud = mode_ == PortLinkMode::HartModem ? kHartBaud : kRs232Baud;
        return qint64(bytes) * 11 * 1000000 / baud;
    }
    qint64 wireMs(int bytes) const { return wireUs(bytes) / 1000; }

    // Waits until the last request byte has left the line, so that RTS is
    // dropped neither too early (cutting the checksum) nor too late
    // (missing the start of the answer).
    void waitUntilSent(int32_t txLen)
    {
        if (pty_)
            return;
        // Most of the request's time on the line is waited with the
        // program kept alive; its end in one piece.
        const int requestMs = int(wireMs(txLen));
        portWaitFor(requestMs - kPortRtsGuardMs);
#ifdef Q_OS_UNIX
        if (port_->handle() >= 0 && ::tcdrain(port_->handle()) == 0)
            return;
#endif
        // 11 bits a byte at 1200 baud.
        QThread::msleep(static_cast<unsigned long>(std::min(requestMs, kPortRtsGuardMs) + 1));
    }

    // The line's own clock: the time an owed answer may still come is kept
    // across closing and opening the port, which does not stop the device.
    static const QElapsedTimer &lineClock()
    {
        static const QElapsedTimer clock = [] {
            QElapsedTimer c;
            c.start();
            return c;
        }();
        return clock;
    }

    // Whether the bytes are whole frames, one after the other, and nothing
    // more.
    static bool wholeFramesOnly(const std::vector<uint8_t> &bytes)
    {
        const int len = int(bytes.size());
        int at = 0;
        while (at < len) {
            const int n = frameCompleteLength(bytes.data() + at, len - at);
            if (n <= 0)
                return false;
            at += n;
        }
        return len > 0;
    }

    // After a request whose answer did not come whole, whatever the device
    // still sends for it is read and dropped until the overall wait of that
    // exchange has passed, or sooner once whole frames have come and the
    // line has stayed quiet for the gap time after them. The part of the
    // answer that came in time starts what is read: the rest completes it,
    // and the wait ends with it instead of at the bound. A stop request
    // ends the wait with the answer still owed (false).
    bool waitOutOwedAnswer(const LinkTiming &timing)
    {
        const qint64 until = owedUntil_;
        owedUntil_ = 0;
        std::vector<uint8_t> late;
        late.swap(owedHead_);
        if (!port_ || lineClock().elapsed() >= until)
            return true;
        qint64 lastByteAt = -1;
        for (;;) {
            const qint64 now = lineClock().elapsed();
            if (now >= until) {
                ++gOwedWaits.boundPassed;
                return true;
            }
            if (wholeFramesOnly(late) && now - lastByteAt >= timing.gapMs) {
                ++gOwedWaits.completed;
                return true;
            }
            if (stopRequested()) {
                owedUntil_ = until;
                owedHead_.swap(late);
                return false;
            }
            const std::optional<QByteArray> chunk = readSlice(int(std::min<qint64>(until - now, kPortKeepAliveMs)));
            if (!chunk)
                return true;
            if (chunk->isEmpty())
                continue;
            late.insert(late.end(), chunk->begin(), chunk->end());
            lastByteAt = lineClock().elapsed();
        }
    }

    std::unique_ptr<QSerialPort> port_;
    std::vector<uint8_t> leftover_;
    qint64 owedUntil_ = 0; // line clock time until which an answer may still come
    std::vector<uint8_t> owedHead_; // the part of that answer that came in time
    PortLinkMode mode_ = PortLinkMode::Rs232;
    bool pty_ = false;
};

std::unique_ptr<PortBackend> &backendSlot()
{
    static std::unique_ptr<PortBackend> slot;
    return slot;
}

const RunStateReset resetPortLibrary([] {
    setPortBackend(nullptr);
    gWaitHandler = nullptr;
});

// Marks an exchange under way for its length and tells the wait handler.
class ExchangeScope {
public:
    ExchangeScope()
    {
        ++gExchangeDepth;
        if (onAppThread() && gWaitHandler)
            gWaitHandler->exchangeStarted();
    }
    ~ExchangeScope()
    {
        if (onAppThread() && gWaitHandler)
            gWaitHandler->exchangeEnded();
        --gExchangeDepth;
    }
    ExchangeScope(const ExchangeScope &) = delete;
    ExchangeScope &operator=(const ExchangeScope &) = delete;
};

// The port is lent to another thread than the calling one.
bool lentElsewhere()
{
    QThread *borrower = gBorrower.load();
    return borrower && QThread::currentThread() != borrower;
}

} // namespace

void takePortBack()
{
    // Inside an exchange of this thread, or its wait for the borrower
    // (portWaitUntil), the port stays where it is: the wait under way
    // takes it back when it ends.
    if (!lentElsewhere() || gExchangeDepth > 0)
        return;
    std::function<void()> reclaim;
    reclaim.swap(gReclaim);
    if (reclaim)
        reclaim();
    if (gBorrower.load())
        qWarning("port library: the port lent to another thread was not given back");
}

bool lendPort(QThread *borrower, std::function<void()> reclaim)
{
    // Not from inside an exchange of this thread: the port is in use.
    if (gExchangeDepth > 0)
        return false;
    takePortBack();
    if (!borrower || !backendSlot() || !backendSlot()->moveTo(borrower))
        return false;
    gReclaim = std::move(reclaim);
    gBorrower = borrower;
    return true;
}

void givePortBack()
{
    if (QThread::currentThread() != gBorrower.load())
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && backendSlot())
        backendSlot()->moveTo(app->thread());
    gBorrower = nullptr;
}

bool portLent() { return gBorrower.load() != nullptr; }

bool portLendable()
{
    if (gExchangeDepth > 0)
        return false;
    takePortBack();
    return backendSlot() && backendSlot()->canMove();
}

void setPortBackend(std::unique_ptr<PortBackend> backend)
{
    takePortBack();
    auto &slot = backendSlot();
    if (slot)
        slot->close();
    slot = std::move(backend);
}

PortBackend &portBackend()
{
    auto &slot = backendSlot();
    if (!slot)
        slot = std::make_unique<SerialPortBackend>();
    return *slot;
}

PortWaits portWaits(PortLinkMode mode)
{
    return mode == PortLinkMode::HartModem ? kHartTiming : kRs232Timing;
}

void setPortWaitHandler(PortWaitHandler *handler) { gWaitHandler = handler; }

PortWaitHandler *portWaitHandler() { return gWaitHandler; }

void portKeepAlive()
{
    if (onAppThread() && gWaitHandler)
        gWaitHandler->keepAlive();
}

void portWaitFor(int ms) { waitMicros(qint64(ms) * 1000); }

void portWaitUntil(const std::function<bool()> &slice)
{
    const ExchangeScope scope;
    while (!slice())
        portKeepAlive();
}

bool portExchangeInProgress() { return gExchangeDepth > 0; }

void setPortStopRequest(const std::atomic<bool> *stop) { gStopRequest = stop; }

OwedAnswerWaits owedAnswerWaits() { return gOwedWaits; }

uint32_t portRequestTick() { return gRequestTick; }

void portRequestGoesOut() { gRequestTick = GetTickCount(); }

QString portDevicePath(int32_t portNumber)
{
    if (portNumber < 1 || portNumber > 255)
        return QString();
    return configuredPorts().value(portNumber);
}

bool isPortMappedByUser(int32_t portNumber)
{
    const QString path = portDevicePath(portNumber);
    if (path.isEmpty())
        return false;
    const QString key = QStringLiteral("COM") + QString::number(portNumber);
    return appSettings()->value(kPortsGroup + QStringLiteral("/Found/") + key).toString().trimmed() != path;
}

bool isPseudoTerminal(const QString &path)
{
#ifdef Q_OS_LINUX
    const QString c = canonical(path);
    static const QRegularExpression bsd(QStringLiteral("^/dev/tty[p-za-e][0-9a-f]$"));
    return c.startsWith(QStringLiteral("/dev/pts/")) || bsd.match(c).hasMatch();
#else
    Q_UNUSED(path);
    return false;
#endif
}

namespace {

// Where the frame at the start of bytes[0..len) stands: its whole length
// once complete, else at least how many bytes are still to come.
struct FrameScan {
    int complete = 0;
    int missing = 0;
    bool countKnown = false; // the byte count is in: missing is exact
};

FrameScan scanFrame(const uint8_t *bytes, int len)
{
    // Delimiter, one address byte, command, byte count and checksum: the
    // least that follows the preambles.
    constexpr int kShortestAfterPreambles = 5;
    int preambles = 0;
    for (int i = 0; i < len; ++i) {
        const uint8_t b = bytes[i];
        if (b == 0xFF) {
            ++preambles;
            continue;
        }
        if (preambles < 2)
            continue; // noise before the preambles
        const int addrLen = (b & 0x80) ? 5 : 1;
        const int countAt = i + 1 + addrLen + 1;
        if (countAt >= len)
            return {0, countAt + 2 - len};
        const int byteCount = bytes[countAt];
        if (byteCount > 200)
            return {countAt + 1, 0}; // complete enough to be refused by the parser
        const int total = countAt + 1 + byteCount + 1;
        return len >= total ? FrameScan{total, 0, true} : FrameScan{0, total - len, true};
    }
    return {0, std::max(2 - preambles, 0) + kShortestAfterPreambles};
}

int frameBytesAtMost(const uint8_t *bytes, int len)
{
    const FrameScan scan = scanFrame(bytes, len);
    if (scan.complete > 0)
        return 0;
    // Once the byte count is in, the rest is known; before it, the
    // longest frame the parser takes may still follow: a five-byte
    // address and 200 data bytes.
    return scan.countKnown ? scan.missing : scan.missing + 4 + 200;
}

} // namespace

int frameCompleteLength(const uint8_t *bytes, int len) { return scanFrame(bytes, len).complete; }

int frameBytesMissing(const uint8_t *bytes, int len) { return scanFrame(bytes, len).missing; }

int completeFrames(const uint8_t *bytes, int len)
{
    int frames = 0;
    for (int at = 0; at < len;) {
        const int n = frameCompleteLength(bytes + at, len - at);
        if (n <= 0)
            break;
        ++frames;
        at += n;
    }
    return frames;
}

int32_t EPortList(uint8_t *ports, int16_t *count)
{
    if (!ports || !count)
        return PortBadArgument;
    *count = 0;
    uint8_t buf[kMaxPorts] = {};
    int16_t n = 0;
    const int32_t r = portBackend().portList(buf, &n);
    n = std::clamp<int16_t>(n, 0, kMaxPorts);
    std::memcpy(ports, buf, size_t(n));
    *count = n;
    return r;
}

PortOpenFailure EPortOpenFailure() { return portBackend().openFailure(); }

int32_t ESetupPort(int32_t portNumber)
{
    if (portNumber < 1 || portNumber > 255)
        return PortBadArgument;
    takePortBack();
    if (lentElsewhere())
        return PortTimeout;
    return portBackend().setup(portNumber, PortLinkMode::Rs232);
}

int32_t ESetupPortHart(int32_t portNumber)
{
    if (portNumber < 1 || portNumber > 255)
        return PortBadArgument;
    takePortBack();
    if (lentElsewhere())
        return PortTimeout;
    return portBackend().setup(portNumber, PortLinkMode::HartModem);
}

int32_t ESendReceiveCom(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t limit)
{
    if (!rxCount)
        return PortBadArgument;
    *rxCount = 0;
    gRequestTick = GetTickCount();
    if (!tx || !rx || txLen < 0 || txLen > 255 || limit < 0 || limit > 200)
        return PortBadArgument;
    // A second exchange must never reach the port while one waits (nor
    // the port be taken back from inside the wait for its borrower).
    if (gExchangeDepth > 0)
        return PortTimeout;
    takePortBack();
    ExchangeScope scope;
    int32_t count = 0;
    const int32_t r = portBackend().sendReceive(tx, txLen, rx, &count, limit + 1);
    *rxCount = std::clamp<int32_t>(count, 0, limit + 1);
    return r;
}

int32_t EInputWaiting(int32_t *bytes, int32_t *frames)
{
    if (bytes)
        *bytes = 0;
    if (frames)
        *frames = 0;
    if (!bytes || !frames)
        return PortBadArgument;
    if (gExchangeDepth > 0)
        return PortTimeout;
    takePortBack();
    auto &slot = backendSlot();
    if (!slot)
        return PortNotOpen;
    return slot->inputWaiting(bytes, frames);
}

int32_t EClosePort()
{
    takePortBack();
    if (lentElsewhere())
        return PortTimeout;
    auto &slot = backendSlot();
    return slot ? slot->close() : PortOk;
}
