// Stopping the live trend's poll thread while its exchange waits on a
// silent device (seconds on the HART modem): the exchange ends within a
// slice of its wait; the window's thread waits for it as for one of its
// own, so the windows keep painting, and nothing they run meanwhile reaches
// the port the thread still holds.
#include "common/util.h"
#include "graphs/graph_poll_thread.h"
#include "link/serial_wrapper.h"
#include "link/ui/exchange_wait.h"
#include "platform/port_library.h"
#include "sim/sim_process.h"
#include "support/chained_wait.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace {

// A port that can be lent to a thread, behind which the device is silent
// until the test lets the exchange under way end: the exchange then gives
// a time-out, as the modem's does after its wait.
class SilentLine : public PortBackend {
public:
    int32_t portList(uint8_t *ports, int16_t *count) override
    {
        ports[0] = 1;
        *count = 1;
        return PortOk;
    }
    int32_t setup(int32_t, PortLinkMode) override
    {
        open_ = true;
        return PortOk;
    }
    int32_t sendReceive(const uint8_t *, int32_t, uint8_t *, int32_t *rxCount, int32_t) override
    {
        const int now = ++atOnce;
        mostAtOnce.store(std::max(mostAtOnce.load(), now));
        ++exchanges;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            waiting_.notify_all();
            ended_.wait(lock, [this] { return released_.load(); });
        }
        --atOnce;
        *rxCount = 0;
        return PortTimeout;
    }
    int32_t close() override
    {
        ++closes;
        open_ = false;
        return PortOk;
    }
    bool canMove() const override { return open_; }
    bool moveTo(QThread *) override { return open_; }

    // Waits (at most timeoutMs) until an exchange has reached the device.
    bool waitForExchange(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return waiting_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return exchanges.load() > 0; });
    }
    // The device answers no more: the exchange under way, and every later
    // one, ends at once with a time-out.
    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        ended_.notify_all();
    }

    std::atomic<int> exchanges{0};
    std::atomic<int> atOnce{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> closes{0};

private:
    bool open_ = false;
    std::mutex mutex_;
    std::condition_variable waiting_, ended_;
    std::atomic<bool> released_{false};
};

// A window that counts the paints made while the window's thread waits in
// an exchange (or in the wait for the poll thread's).
class PaintCounter : public QWidget {
public:
    int paintsInside = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (portExchangeInProgress())
            ++paintsInside;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

// Sees every keep-alive of the window's thread and runs the test's probe
// before handing it on to the program's wait.
struct KeepAliveProbe : ChainedWait {
    int calls = 0;
    std::function<void()> each;
    void keepAlive() override
    {
        ++calls;
        if (each)
            each();
        ChainedWait::keepAlive();
    }
};

class GraphPollStopTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        auto backend = std::make_unique<SilentLine>();
        line = backend.get();
        setPortBackend(std::move(backend));
        ASSERT_EQ(ESetupPortHart(1), PortOk);
        installExchangeWait();
    }
    void TearDown() override
    {
        line->release();
        setPortWaitHandler(nullptr);
        setPortBackend(nullptr);
        QApplication::processEvents();
        NmqzTest::TearDown();
    }
    SilentLine *line = nullptr;
};

} // namespace

// The poll thread's exchange waits on the silent device when the trend
// stops. Stop keeps the windows alive from the first slice of its wait on:
// the device stays silent until a window has painted inside the stop (a
// Stop that blocked the thread would wait for ever; the test lets the
// device go after 5 s and then fails). Everything the keep-alive could run
// that reaches for the port is refused and never meets the device: an
// exchange, a close, a new set-up, and the reclaim's own Stop. The longest
// time the window's thread went without a keep-alive during the stop is
// printed (the real clock: not asserted).
TEST_F(GraphPollStopTest, StopOnASilentDeviceKeepsTheWindowsPaintingAndThePortToTheThread)
{
    PaintCounter window;
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();

    GraphPollThread poller;
    GraphPollThread::Poll poll;
    poll.cmd = 200;
    ASSERT_TRUE(poller.Start(
        poll, 5, [] {}, [&poller] { poller.Stop(); }));
    ASSERT_TRUE(line->waitForExchange(5000)) << "the poll never went out";
    ASSERT_TRUE(portLent());

    std::atomic<bool> stopped{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !stopped.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        line->release();
    });

    KeepAliveProbe probe;
    struct Refused {
        int32_t exchange = -1, onLine = -1, close = -1, setup = -1;
        bool lentThroughout = true;
    } refused;
    QElapsedTimer sinceLast;
    qint64 longestMs = 0;
    bool released = false;
    probe.each = [&] {
        longestMs = std::max(longestMs, sinceLast.restart());
        if (probe.calls == 1) {
            const uint8_t tx[] = {0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82};
            uint8_t rx[201] = {};
            int32_t count = 0;
            refused.exchange = ESendReceiveCom(tx, int32_t(sizeof tx), rx, &count, 200);
            std::array<uint8_t, 201> rxOnLine{};
            refused.onLine = ExchangeOnLine(std::span<const uint8_t>(tx), int32_t(sizeof tx), rxOnLine, count, 200);
            refused.close = EClosePort();
            refused.setup = ESetupPortHart(1);
            poller.Stop(); // as a reclaim run from here would
        }
        if (released)
            return;
        refused.lentThroughout = refused.lentThroughout && portLent();
        if (window.paintsInside > 0) {
            released = true;
            line->release();
        }
    };
    window.update();
    sinceLast.start();
    poller.Stop();
    longestMs = std::max(longestMs, sinceLast.elapsed());
    stopped.store(true);
    watchdog.join();
    std::printf("[ longest pause of the window's thread while the poll thread stopped: %lld ms, %d keep-alive "
                "calls ]\n",
                static_cast<long long>(longestMs), probe.calls);

    EXPECT_GT(probe.calls, 0) << "the window's thread waited for the poll thread without a keep-alive";
    EXPECT_GT(window.paintsInside, 0) << "no window painted while the poll thread stopped";
    EXPECT_FALSE(poller.Running());
    EXPECT_FALSE(portLent());

    // Nothing but the thread's own poll met the device.
    EXPECT_EQ(refused.exchange, PortTimeout);
    EXPECT_EQ(refused.onLine, PortTimeout);
    EXPECT_EQ(refused.close, PortTimeout);
    EXPECT_EQ(refused.setup, PortTimeout);
    EXPECT_TRUE(refused.lentThroughout);
    EXPECT_EQ(line->exchanges.load(), 1);
    EXPECT_EQ(line->mostAtOnce.load(), 1);
    EXPECT_EQ(line->closes.load(), 0);
    const std::optional<PolledAnswer> a = poller.Take();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->result, PortTimeout);
    EXPECT_FALSE(poller.Take().has_value());
}

namespace {

// A port that can be lent to a thread, with a device that never answers,
// and the first byte after the preambles and address of every frame
// written to it (a command's own mark), in order.
class RecordingLine : public PortBackend {
public:
    int32_t portList(uint8_t *ports, int16_t *count) override
    {
        ports[0] = 1;
        *count = 1;
        return PortOk;
    }
    int32_t setup(int32_t, PortLinkMode) override { return PortOk; }
    int32_t sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *, int32_t *rxCount, int32_t) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            frames_.emplace_back(tx, tx + txLen);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        *rxCount = 0;
        return PortTimeout;
    }
    int32_t close() override { return PortOk; }
    bool canMove() const override { return true; }
    bool moveTo(QThread *) override { return true; }
    std::vector<std::vector<uint8_t>> frames()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> frames_;
};

} // namespace

// Commands handed over to a running poll thread, one after the other, each
// once it went out and two polls followed: the thread sends each once (a
// single try), between its polls, and never one it was not handed; a
// command dropped before its turn is not sent.
TEST(GraphPollCommands, EachCommandHandedOverGoesOutOnce)
{
    auto backend = std::make_unique<RecordingLine>();
    RecordingLine *line = backend.get();
    setPortBackend(std::move(backend));
    ASSERT_EQ(ESetupPortHart(1), PortOk);
    GraphPollThread poller;
    GraphPollThread::Poll poll;
    poll.cmd = 200;
    ASSERT_TRUE(poller.Start(poll, 1, [] {}, [&poller] { poller.Stop(); }));
    const auto commandsSent = [line] {
        std::vector<uint8_t> marks;
        for (const std::vector<uint8_t> &f : line->frames())
            if (f.size() > 1 && f[0] == 0xA5)
                marks.push_back(f[1]);
        return marks;
    };
    std::vector<uint8_t> handed;
    for (uint8_t mark = 1; mark <= 20; ++mark) {
        GraphPollThread::Command c;
        c.frame[0] = 0xA5;
        c.frame[1] = mark;
        c.len = 2;
        c.tries = 1;
        poller.HandCommand(c);
        handed.push_back(mark);
        // Until it went out and two polls followed it: a repeat would have
        // gone out by then.
        const auto pollsAfterIt = [line, mark] {
            const std::vector<std::vector<uint8_t>> frames = line->frames();
            int polls = -1;
            for (const std::vector<uint8_t> &f : frames) {
                if (f.size() > 1 && f[0] == 0xA5 && f[1] == mark)
                    polls = 0;
                else if (polls >= 0 && !(f.size() > 1 && f[0] == 0xA5))
                    ++polls;
            }
            return polls;
        };
        QElapsedTimer t;
        t.start();
        while (pollsAfterIt() < 2 && t.elapsed() < 10000)
            QThread::msleep(1);
        ASSERT_GE(pollsAfterIt(), 2) << "command " << int(mark) << ": not two polls after its last send (never sent, or sent again)";
    }
    GraphPollThread::Command dropped;
    dropped.frame[0] = 0xA5;
    dropped.frame[1] = 99;
    dropped.len = 2;
    dropped.planned = true;
    dropped.dueTick = GetTickCount() + 60000; // not due while the test runs
    poller.HandCommand(dropped);
    poller.DropCommand();
    QThread::msleep(20);
    poller.Stop();
    EXPECT_EQ(commandsSent(), handed);
    setPortBackend(nullptr);
    int answers = 0, commandAnswers = 0;
    while (std::optional<PolledAnswer> a = poller.Take()) {
        ++answers;
        commandAnswers += a->command ? 1 : 0;
        if (a->command)
            EXPECT_TRUE(a->final);
    }
    EXPECT_EQ(commandAnswers, int(handed.size()));
    EXPECT_GT(answers, commandAnswers) << "no poll went out between the commands";
}

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

namespace {

constexpr int kStopPort = 46;

class GraphPollStopPtyTest : public NmqzTest {
protected:
    void TearDown() override
    {
        setPortWaitHandler(nullptr);
        EClosePort();
        sim.kill();
        sim.waitForFinished(2000);
        QApplication::processEvents();
        NmqzTest::TearDown();
    }
    // The polls the device has told it heard, waiting (without running any
    // event) until there are at least `atLeast`, at most 20 s: a limit only
    // a program that sends nothing reaches. What it told.
    int devicePolls(int atLeast)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            output += sim.readAllStandardOutput();
            for (int eol = output.indexOf('\n'); eol >= 0; eol = output.indexOf('\n')) {
                const QByteArray line = output.left(eol).trimmed();
                output.remove(0, eol + 1);
                if (line.startsWith("heard poll "))
                    told = line.mid(11).toInt();
            }
            if (told >= atLeast || t.elapsed() > 20000)
                return told;
            sim.waitForReadyRead(20);
        }
    }
    SimProcess sim;
    QByteArray output;
    int told = 0;
    int devicePollsSeen = 0;
};

} // namespace

// The same on the HART modem through the serial port, to nmqz-sim on a
// pseudo-terminal that answers nothing: a silent device's exchange there
// lasts a second for its first byte, and the next one first waits out the
// rest of the earlier one's 3 s bound for its answer. A stop ends either
// wait within a slice of the port library's (the poll thread looks at the
// stop in each), where it took a silent exchange's seconds before: the
// window's thread waits in far fewer slices than the first-byte wait
// holds, counted by its keep-alive calls (one per slice of at most
// kPortKeepAliveMs, so a wait to the end of the exchange would take
// tens of them, or well over a hundred). A poll that went out is
// queued unanswered; one that still waited for the earlier answer never
// went out. Either way the answer stays owed, and the window's thread's
// next exchange waits it out to its bound on the silent device, as after
// any time-out.
TEST_F(GraphPollStopPtyTest, StopEndsASilentModemExchangeWithinASlice)
{
    ASSERT_FALSE(
        startSimOnPort(sim, {QStringLiteral("--fault"), QStringLiteral("no-answer"), QStringLiteral("--tell-polls")}, kStopPort)
            .isEmpty())
        << qPrintable(sim.errorString());
    ASSERT_EQ(ESetupPortHart(kStopPort), PortOk);
    installExchangeWait();
    const PortWaits waits = portWaits(PortLinkMode::HartModem);
    // Far fewer than the silent exchange's first-byte wait holds; room for
    // a busy machine that wakes the poll thread late.
    const int mostSlices = waits.firstByteMs / kPortKeepAliveMs / 3;
    const struct {
        const char *name;
        bool afterATimeOut; // the stop comes while the thread waits for the first poll's owed answer
    } cases[] = {{"waiting for its answer", false}, {"waiting for an earlier answer", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GraphPollThread poller;
        GraphPollThread::Poll poll;
        poll.cmd = 200;
        ASSERT_TRUE(poller.Start(
            poll, 5, [] {}, [&poller] { poller.Stop(); }));
        std::optional<PolledAnswer> first;
        if (c.afterATimeOut) {
            // The first poll's time-out: the second poll waits for its
            // answer until 3 s after it went out.
            QElapsedTimer waited;
            waited.start();
            while (!(first = poller.Take()) && waited.elapsed() < 10000) {
                QEventLoop loop;
                QTimer::singleShot(20, &loop, &QEventLoop::quit);
                loop.exec();
            }
            ASSERT_TRUE(first.has_value()) << "no answer to the first poll";
            EXPECT_EQ(first->result, PortTimeout);
        }
        if (c.afterATimeOut) {
            QThread::msleep(200); // the wait for the earlier answer goes on
        } else {
            // The device has heard the poll (it tells each one it took,
            // answered or not): its answer is owed from here on.
            ASSERT_GT(devicePolls(devicePollsSeen + 1), devicePollsSeen) << "the poll never went out";
        }

        KeepAliveProbe probe;
        poller.Stop();
        const int slices = probe.calls;
        EXPECT_FALSE(portLent());
        devicePollsSeen = devicePolls(0);
        const std::optional<PolledAnswer> stopped = poller.Take();
        if (c.afterATimeOut) {
            EXPECT_FALSE(stopped.has_value()) << "a poll went out after the stop";
        } else {
            ASSERT_TRUE(stopped.has_value()) << "the poll never went out";
            EXPECT_EQ(stopped->result, PortTimeout);
            EXPECT_EQ(stopped->count, 0);
        }
        EXPECT_LE(slices, mostSlices) << "the stop waited for the silent exchange";
        std::printf("[ %s: the stop took %d slices ]\n", c.name, slices);

        const int64_t boundPassed = owedAnswerWaits().boundPassed;
        const uint8_t identify[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0, 0, 0x02 ^ 0x80, 0, 0};
        uint8_t rx[201];
        int32_t count = 0;
        EXPECT_EQ(ESendReceiveCom(identify, 12, rx, &count, 200), PortTimeout);
        EXPECT_EQ(owedAnswerWaits().boundPassed, boundPassed + 1) << "the owed answer was not waited for";
    }
}

#endif
