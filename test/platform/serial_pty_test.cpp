// Exchanges through the real serial port path: the simulated positioner
// runs as the program nmqz-sim on a pseudo-terminal, mapped to a port
// number in the settings section "Ports".
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "graphs/graph_acq.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_process.h"
#include "support/chained_wait.h"
#include "test_support.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

namespace {

constexpr int kPort = 42;

// What nmqz-sim logged with --answer-log: every answer it sent, with the
// request it answered.
std::vector<sim::SimSentAnswer> loggedAnswers(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return sim::readAnswerLog(QString::fromLatin1(f.readAll()));
}

// The device's answer to its nth request (0 first), as it sent it.
std::vector<uint8_t> answerTo(const std::vector<sim::SimSentAnswer> &sent, int request)
{
    for (const sim::SimSentAnswer &a : sent)
        if (a.request == request)
            return a.bytes;
    return {};
}

template <typename Buffer>
std::vector<uint8_t> received(const Buffer &rx, int32_t count)
{
    return std::vector<uint8_t>(std::begin(rx), std::begin(rx) + count);
}

class SerialPtyTest : public NmqzTest, public ::testing::WithParamInterface<int> {
protected:
    QProcess sim;
    QString longAddress;

    void SetUp() override
    {
        NmqzTest::SetUp();
        // Command 3 is never answered, 12 has a wrong checksum, 13 answers
        // as another command.
        ASSERT_FALSE(startSimOnPort(sim, {QStringLiteral("--family"), QStringLiteral("QZM"), QStringLiteral("--fault"),
                   QStringLiteral("no-answer:3"), QStringLiteral("--fault"), QStringLiteral("checksum:12"),
                   QStringLiteral("--fault"), QStringLiteral("other-command:13")}, kPort).isEmpty()) << qPrintable(sim.errorString());

        gModCom = int16_t(GetParam());
        gPortCom = kPort;
        gPacket = std::make_unique<clsPacket>();
        linkHooks().setLongAddressText = [this](const QString &t) { longAddress = t; };
    }

    void TearDown() override
    {
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        NmqzTest::TearDown();
    }

    int16_t run(int16_t cmd, bool longFrame = false, int32_t param = 0)
    {
        EXPECT_TRUE(gPacket->Prepare(cmd, param, QString()));
        gPacket->Complete(cmd, QStringLiteral("0"), longFrame);
        gPacket->SendRec(cmd, QStringLiteral("0"), longFrame);
        return gPacket->GetError();
    }
};

} // namespace

TEST_P(SerialPtyTest, ExchangesWithTheSimulatedPositioner)
{
    ScriptedMsgBox boxes;
    ApriPorta();
    ASSERT_EQ(gPortHandle, 0) << (boxes.calls().empty() ? "" : qPrintable(boxes.calls()[0].text));

    // Command 0 identifies the device and stores its long address.
    ASSERT_EQ(run(0), 0);
    EXPECT_EQ(gPacket->GetCommand(), 0);
    EXPECT_EQ(gPacket->Rx().Data[3], 0x26); // manufacturer
    EXPECT_EQ(gPacket->Rx().Data[4], 0x51); // device type
    EXPECT_EQ(longAddress, QStringLiteral("2651123456"));

    // A long-frame parameter read: the firmware version text.
    ASSERT_EQ(run(135, true, 165), 0);
    QString version;
    auto data = gPacket->Rx().Data;
    EXPECT_EQ(clsPacket::PackAscii(1, 12, version, 4, data), 16);
    EXPECT_EQ(version.trimmed(), QStringLiteral("MZN_2.4.000 H"));

    // A silent device: the library's time-out result once its first-byte
    // wait is over. That takes at least the wait on the clock, and on a
    // busy machine longer; what the wait may not outgrow is counted in its
    // slices, each exchange's own (a keep-alive call after each), against
    // the slices of a plain wait of the first-byte time on the same machine
    // just before: an exchange that ended at its first-byte wait made about
    // as many, one that went on to its overall bound two to three times as
    // many, whatever a slice lasts on this machine now (the bound lies
    // halfway between).
    const bool modem = GetParam() == 1;
    const PortWaits waits = portWaits(modem ? PortLinkMode::HartModem : PortLinkMode::Rs232);
    struct Slices : ChainedWait {
        void exchangeStarted() override
        {
            ++exchanges;
            inThis = 0;
            ChainedWait::exchangeStarted();
        }
        void keepAlive() override
        {
            ++keepAlives;
            most = std::max(most, ++inThis);
            ChainedWait::keepAlive();
        }
        int exchanges = 0, keepAlives = 0, inThis = 0, most = 0;
    };
    auto slices = std::make_unique<Slices>();
    portWaitFor(waits.firstByteMs);
    const int plainWait = slices->keepAlives;
    slices.reset(); // the handler before it back first
    slices = std::make_unique<Slices>();
    QElapsedTimer t;
    t.start();
    const int16_t silent = run(3, true);
    const qint64 waited = t.elapsed();
    const int exchanges = slices->exchanges, keepAlives = slices->keepAlives, most = slices->most;
    slices.reset();
    if (modem) {
        EXPECT_EQ(silent, 2);
    } else {
        // The direct-link wrapper reports an empty answer as result 1.
        EXPECT_EQ(silent, 10);
        EXPECT_EQ(gPacket->GetErrorCode(), 1);
    }
    EXPECT_GE(waited, modem ? 900 : 250);
    EXPECT_GE(exchanges, 1);
    EXPECT_GE(most, 1) << "the wait called no keep-alive";
    EXPECT_LE(most, plainWait * (waits.firstByteMs + waits.overallMs) / (2 * waits.firstByteMs) + 2)
        << "an exchange waited on toward its overall bound (a plain wait of its first-byte time: " << plainWait
        << " slices)";
    std::printf("[ silent device: %d exchanges, %d wait slices (%d in one, %d in a plain wait of the first-byte "
                "time), %lld ms ]\n",
                exchanges, keepAlives, most, plainWait, static_cast<long long>(waited));

    uint8_t tx[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 3, 0};
    tx[9] = uint8_t(0x02 ^ 0x80 ^ 3 ^ 0);
    uint8_t rx[201];
    int32_t count = -1;
    EXPECT_EQ(ESendReceiveCom(tx, 12, rx, &count, 200), PortTimeout);
    EXPECT_EQ(count, 0);

    // A corrupted checksum and another command give their error values.
    EXPECT_EQ(run(12, true), 7);
    EXPECT_EQ(run(13, true), 5);
    EXPECT_EQ(gPacket->GetCommand(), 14);

    // The device still answers after all this, also after a reopen.
    ClosePort();
    ClosePort();
    ApriPorta();
    ASSERT_EQ(gPortHandle, 0);
    EXPECT_EQ(run(0), 0);
}

// The device goes away (the simulator ends, as an adapter pulled): the
// exchange ends at once with the port's failure, the library closes the
// port, and nothing keeps the event loop busy afterwards (an open port on
// a hung-up line signals it without pause).
TEST_F(NmqzTest, VanishedDeviceClosesThePortAndLeavesTheEventLoopIdle)
{
    QProcess sim;
    ASSERT_FALSE(startSimOnPort(sim, {}, kPort).isEmpty()) << qPrintable(sim.errorString());
    ASSERT_EQ(ESetupPort(kPort), PortOk);
    uint8_t tx[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0, 0, 0x02 ^ 0x80, 0, 0};
    uint8_t rx[201];
    int32_t count = -1;
    int32_t first = PortTimeout;
    for (int i = 0; i < 5 && first != PortOk; ++i) // a busy machine may be slow to answer the first time
        first = ESendReceiveCom(tx, 12, rx, &count, 200);
    ASSERT_EQ(first, PortOk);
    sim.kill();
    sim.waitForFinished(5000);

    EXPECT_EQ(ESendReceiveCom(tx, 12, rx, &count, 200), PortLost);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ESendReceiveCom(tx, 0, rx, &count, 200), PortNotOpen) << "the library closed the port";

    // Wake-ups of the event loop while it has nothing to do: a handful,
    // not one for every turn of a spinning loop.
    int wakeUps = 0;
    const auto counting = QObject::connect(QAbstractEventDispatcher::instance(),
                                           &QAbstractEventDispatcher::aboutToBlock, [&wakeUps] { ++wakeUps; });
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    EXPECT_LT(wakeUps, 100);
}

// An answer that reaches the port in two pieces, the second after the
// exchange gave up on it (a converter, or a busy PC, delivering it late):
// before the next request the line is given the rest of the first one's
// time, so the rest is dropped and the next request gets its own answer,
// exactly as the device sent it, with nothing of the first one ahead of it.
// Both link modes. The wait ends once the owed answer is whole and the line
// quiet, not at the first exchange's overall bound: the whole second
// exchange, the wait included, lasts well under that bound, counted in the
// slices of its wait (a keep-alive call after each) against those of a
// plain wait of the bound's time on the same machine just before, so that
// what a slice lasts on the machine now does not count.
TEST_F(NmqzTest, OwedAnswerThatComesWholeIsDroppedBeforeTheNextRequest)
{
    const struct {
        const char *name;
        int (*setup)(int32_t);
        PortLinkMode mode;
        int splitMs; // after the gap that ends the first exchange, well before its overall bound
    } modes[] = {{"direct link", ESetupPort, PortLinkMode::Rs232, 120},
                 {"HART modem", ESetupPortHart, PortLinkMode::HartModem, 400}};
    const uint8_t identify[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0, 0, 0x02 ^ 0x80, 0, 0};
    const QString log = tempPath(QStringLiteral("answers.log"));
    for (const auto &m : modes) {
        SCOPED_TRACE(m.name);
        QProcess sim;
        ASSERT_FALSE(startSimOnPort(sim,
                                    {QStringLiteral("--fault"), QStringLiteral("split=%1/10:0:1").arg(m.splitMs),
                                     QStringLiteral("--answer-log"), log},
                                    kPort)
                         .isEmpty())
            << qPrintable(sim.errorString());
        ASSERT_EQ(m.setup(kPort), PortOk);
        uint8_t rx[201];
        int32_t count = 0;
        struct Slices : ChainedWait {
            void keepAlive() override
            {
                ++calls;
                ChainedWait::keepAlive();
            }
            int calls = 0;
        };
        int boundSlices = 0;
        {
            Slices plain;
            portWaitFor(portWaits(m.mode).overallMs);
            boundSlices = plain.calls;
        }
        EXPECT_EQ(ESendReceiveCom(identify, 12, rx, &count, 200), PortTimeout);
        EXPECT_EQ(count, 10) << "the first piece";
        Slices slices;
        const int64_t cameWhole = owedAnswerWaits().completed;
        EXPECT_EQ(ESendReceiveCom(identify, 12, rx, &count, 200), PortOk);
        EXPECT_EQ(owedAnswerWaits().completed, cameWhole + 1);
        EXPECT_LT(slices.calls, boundSlices * 2 / 3)
            << "the second exchange waited about as long as the first one's overall bound (" << boundSlices
            << " slices in a plain wait of its time)";
        std::printf("[ %s: the exchange after the cut answer took %d slices, a plain wait of the bound %d ]\n", m.name,
                    slices.calls, boundSlices);
        const std::vector<uint8_t> own = answerTo(loggedAnswers(log), 1);
        EXPECT_EQ(own.size(), 24u);
        EXPECT_EQ(received(rx, count), own);
        EClosePort();
        sim.kill();
        sim.waitForFinished(5000);
    }
}

// A live-trend poll whose answer was cut short is asked again; the rest of
// the cut answer comes whole and is dropped before the second try goes out,
// which gets its own answer. That answer is then no longer owed: the next
// poll, which carries the new counter (a request that looks like the owed
// one but is not the same), is one exchange, not followed by a read that
// waits a whole first-byte time for the owed answer on a quiet line (on
// the direct link that held the trend's next poll for 300 ms and cost it
// about 20 samples). Both link modes.
TEST_F(NmqzTest, PollAfterACutAnswerCameWholeWaitsForNoOtherAnswer)
{
    const struct {
        const char *name;
        int (*setup)(int32_t);
        int splitMs;
    } modes[] = {{"direct link", ESetupPort, 120}, {"HART modem", ESetupPortHart, 400}};
    std::array<uint8_t, 18> first{};
    std::array<uint8_t, 18> next{};
    const std::array<uint8_t, 6> address{0x26, 0x51, 0x12, 0x34, 0x56, 0};
    const int len = GraphAcquisition::BuildPollFrame(first, address, 200, 0, 1);
    GraphAcquisition::BuildPollFrame(next, address, 200, 7, 1);
    const QString log = tempPath(QStringLiteral("answers.log"));
    for (const auto &m : modes) {
        SCOPED_TRACE(m.name);
        resetRunStateForTest();
        QProcess sim;
        ASSERT_FALSE(startSimOnPort(sim,
                                    {QStringLiteral("--fault"), QStringLiteral("split=%1/10:200:1").arg(m.splitMs),
                                     QStringLiteral("--answer-log"), log},
                                    kPort)
                         .isEmpty())
            << qPrintable(sim.errorString());
        ASSERT_EQ(m.setup(kPort), PortOk);
        std::array<uint8_t, 201> rx{};
        int32_t count = 0;
        EXPECT_EQ(SendReceiveCom(first, len, rx, count, 200), PortTimeout);
        ASSERT_EQ(SendReceiveCom(first, len, rx, count, 200), PortOk);
        ASSERT_EQ(received(rx, count), answerTo(loggedAnswers(log), 1))
            << "the second try's own answer, the cut one dropped ahead of it";
        struct Count : ChainedWait {
            void exchangeStarted() override
            {
                ++exchanges;
                ChainedWait::exchangeStarted();
            }
            int exchanges = 0;
        } port;
        ASSERT_EQ(SendReceiveCom(next, len, rx, count, 200), PortOk);
        EXPECT_GE(count, 70) << "a whole block";
        EXPECT_EQ(received(rx, count), answerTo(loggedAnswers(log), 2)) << "the poll's own answer";
        EXPECT_EQ(port.exchanges, 1) << "no read for another answer after the poll's own";
        EClosePort();
        sim.kill();
        sim.waitForFinished(5000);
    }
}

// On the direct link at its real speed (nmqz-sim paced at 57600 baud, a
// byte every 0.19 ms) an exchange sleeps through the part of the answer it
// knows is still on the line instead of waking for every byte or two: the
// waiting thread blocks a few times per answer, for a short answer (the
// identification) and for a live-trend block of seven records alike.
TEST_F(NmqzTest, PacedDirectLinkAnswerTakesAFewWakeUps)
{
    QProcess sim;
    ASSERT_FALSE(startSimOnPort(sim, {QStringLiteral("--baud"), QStringLiteral("57600")}, kPort).isEmpty())
        << qPrintable(sim.errorString());
    ASSERT_EQ(ESetupPort(kPort), PortOk);
    const uint8_t identify[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0, 0, 0x02 ^ 0x80, 0, 0};
    std::array<uint8_t, 18> poll{};
    const int pollLen = GraphAcquisition::BuildPollFrame(poll, {0x26, 0x51, 0x12, 0x34, 0x56, 0}, 200, 0, 1);
    const struct {
        const char *name;
        const uint8_t *tx;
        int len;
        int shortest; // bytes of the answer at least
    } kinds[] = {{"identification", identify, 12, 20}, {"live-trend block", poll.data(), pollLen, 70}};
    auto voluntarySwitches = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return long(u.ru_nvcsw);
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        long wakeUps = 0;
        int answers = 0;
        for (int i = 0; i < 12; ++i) {
            QThread::msleep(150); // the device fills a whole block meanwhile
            uint8_t rx[201];
            int32_t count = 0;
            const long before = voluntarySwitches();
            const int32_t r = ESendReceiveCom(k.tx, k.len, rx, &count, 200);
            const long after = voluntarySwitches();
            if (r != PortOk)
                continue; // a busy machine may be slow to answer once
            EXPECT_GE(count, k.shortest);
            wakeUps += after - before;
            ++answers;
        }
        ASSERT_GE(answers, 10);
        EXPECT_LE(double(wakeUps) / answers, 6.0);
    }
    EClosePort();
}

namespace {

// A wait handler whose keep-alive is slow now and then, as one that paints
// the windows or a machine that wakes the thread late: once 250 ms have
// passed since its last slow call, the next call takes pauseMs.
struct SlowKeepAlive : ChainedWait {
    explicit SlowKeepAlive(int ms) : pauseMs(ms) {}
    void keepAlive() override
    {
        if (pauseMs > 0 && (!sinceSlow.isValid() || sinceSlow.elapsed() >= 250)) {
            QThread::msleep(static_cast<unsigned long>(pauseMs));
            ++slowCalls;
            sinceSlow.start();
        }
        ChainedWait::keepAlive();
    }
    int pauseMs;
    int slowCalls = 0;
    QElapsedTimer sinceSlow;
};

struct PausedLine {
    const char *name;
    int (*setup)(int32_t);
    const char *baud;
    int pauseMs;
    int splitMs; // 0: no cut answers (the program's pause may outlast the device's)
};

class PausedProgramTest : public NmqzTest, public ::testing::WithParamInterface<PausedLine> {};

} // namespace

// The program away from the port in the middle of an answer (a slow
// keep-alive) while the paced device goes on sending: the bytes that came
// meanwhile are the line speaking, so no answer that the device sent whole
// and on time is given up for the program's own pause. Every live-trend
// block read gets the device's own answer. A device that really stops in
// the middle of an answer (the rest of it comes splitMs later) still ends
// the exchange by the gap: the time-out with exactly the bytes sent before
// the cut, never the rest (which would have come well before the overall
// bound); the next request then gets its own answer.
TEST_P(PausedProgramTest, AnswersComeWholeThroughTheProgramsPauses)
{
    const PausedLine &m = GetParam();
    const QString log = tempPath(QStringLiteral("answers.log"));
    constexpr int kCuts = 3, kReads = 20, kCutAt = 10;
    QStringList args{QStringLiteral("--baud"), QString::fromLatin1(m.baud), QStringLiteral("--turnaround"),
                     QStringLiteral("30"), QStringLiteral("--answer-log"), log};
    if (m.splitMs > 0)
        args << QStringLiteral("--fault") << QStringLiteral("split=%1/%2:200:%3").arg(m.splitMs).arg(kCutAt).arg(kCuts);
    QProcess sim;
    ASSERT_FALSE(startSimOnPort(sim, args, kPort).isEmpty()) << qPrintable(sim.errorString());
    ASSERT_EQ(m.setup(kPort), PortOk);
    std::array<uint8_t, 18> poll{};
    const int pollLen = GraphAcquisition::BuildPollFrame(poll, {0x26, 0x51, 0x12, 0x34, 0x56, 0}, 200, 0, 1);
    SlowKeepAlive slow(m.pauseMs);
    int request = 0, failed = 0;
    std::vector<std::vector<uint8_t>> got;
    for (int i = 0; i < (m.splitMs > 0 ? kCuts : 0); ++i, ++request) {
        uint8_t rx[201];
        int32_t count = 0;
        EXPECT_EQ(ESendReceiveCom(poll.data(), pollLen, rx, &count, 200), PortTimeout) << "cut answer " << i;
        got.push_back(received(rx, count));
    }
    for (int i = 0; i < kReads; ++i, ++request) {
        uint8_t rx[201];
        int32_t count = 0;
        if (ESendReceiveCom(poll.data(), pollLen, rx, &count, 200) != PortOk)
            ++failed;
        got.push_back(received(rx, count));
    }
    EClosePort();
    sim.kill();
    sim.waitForFinished(5000);
    EXPECT_EQ(failed, 0) << "block reads given up of " << kReads;
    const std::vector<sim::SimSentAnswer> sent = loggedAnswers(log);
    for (int i = 0; i < int(got.size()); ++i) {
        std::vector<uint8_t> own = answerTo(sent, i);
        if (i < (m.splitMs > 0 ? kCuts : 0)) {
            ASSERT_GT(own.size(), size_t(kCutAt));
            own.resize(kCutAt);
            EXPECT_EQ(got[size_t(i)], own) << "request " << i << ": the bytes before the cut, and nothing of the rest";
        } else {
            EXPECT_GE(own.size(), 20u);
            EXPECT_EQ(got[size_t(i)], own) << "request " << i;
        }
    }
    EXPECT_TRUE(m.pauseMs == 0 || slow.slowCalls > 0) << "the keep-alive was never slow";
}

// The modem at 1200 baud, where a block of seven records takes about
// 0.7 s on the line; the direct link at 57600 baud. The cut answer's rest
// comes before the overall bound of either (3000 ms, 600 ms) and after the
// program's longest pause, except where the pause outlasts what the direct
// link's bound leaves.
INSTANTIATE_TEST_SUITE_P(
    Lines, PausedProgramTest,
    ::testing::Values(PausedLine{"Modem0", ESetupPortHart, "1200", 0, 1500},
                      PausedLine{"Modem60", ESetupPortHart, "1200", 60, 1500},
                      PausedLine{"Modem120", ESetupPortHart, "1200", 120, 1500},
                      PausedLine{"Modem500", ESetupPortHart, "1200", 500, 1500},
                      PausedLine{"Rs232_0", ESetupPort, "57600", 0, 300},
                      PausedLine{"Rs232_60", ESetupPort, "57600", 60, 300},
                      PausedLine{"Rs232_120", ESetupPort, "57600", 120, 300},
                      PausedLine{"Rs232_500", ESetupPort, "57600", 500, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// What has arrived, looked at without waiting: a pseudo-terminal whose
// other end this test writes as a streaming device would. A part of a frame
// is counted but not complete; two whole frames are read one by one by
// receive-only exchanges, each announced beforehand; the check itself
// takes no byte away from the receive.
TEST_F(NmqzTest, InputWaitingReportsWhatArrivedWithoutTakingIt)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPort), slave);
    int32_t bytes = -1, frames = -1;
    EXPECT_EQ(EInputWaiting(&bytes, &frames), PortNotOpen);
    EXPECT_EQ(EInputWaiting(nullptr, &frames), PortBadArgument);
    ASSERT_EQ(ESetupPort(kPort), PortOk);
    struct termios raw {};
    ASSERT_EQ(::tcgetattr(master, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(master, TCSANOW, &raw), 0);

    EXPECT_EQ(EInputWaiting(&bytes, &frames), PortOk);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(frames, 0);

    // Two answers of command 160 with their checksums, noise in front.
    auto frame = [](uint8_t n) {
        std::vector<uint8_t> f{0xFF, 0xFF, 0xFF, 0x06, 0x80, 160, 4, 0, 0, 0, n};
        uint8_t x = 0;
        for (size_t i = 3; i < f.size(); ++i)
            x ^= f[i];
        f.push_back(x);
        return f;
    };
    std::vector<uint8_t> line{0x00, 0x13};
    const auto a = frame(1), b = frame(2);
    line.insert(line.end(), a.begin(), a.end());
    line.insert(line.end(), b.begin(), b.end());
    const int aLen = 2 + int(a.size());
    // Until the bytes come through the terminal.
    auto waitFor = [&](int wantBytes) {
        QElapsedTimer t;
        t.start();
        do
            EXPECT_EQ(EInputWaiting(&bytes, &frames), PortOk);
        while (bytes < wantBytes && t.elapsed() < 5000);
    };
    ASSERT_EQ(::write(master, line.data(), size_t(aLen - 3)), aLen - 3);
    waitFor(aLen - 3);
    EXPECT_EQ(bytes, aLen - 3);
    EXPECT_EQ(frames, 0) << "a part of a frame is not complete";
    ASSERT_EQ(::write(master, line.data() + aLen - 3, line.size() - size_t(aLen - 3)),
              ssize_t(line.size()) - (aLen - 3));
    waitFor(int(line.size()));
    EXPECT_EQ(bytes, int(line.size()));
    EXPECT_EQ(frames, 2);

    uint8_t rx[201];
    int32_t count = 0;
    const uint8_t none[1] = {0};
    ASSERT_EQ(ESendReceiveCom(none, 0, rx, &count, 200), PortOk);
    ASSERT_EQ(count, aLen);
    EXPECT_EQ(rx[count - 2], 1);
    EXPECT_EQ(EInputWaiting(&bytes, &frames), PortOk);
    EXPECT_EQ(bytes, int(b.size()));
    EXPECT_EQ(frames, 1);
    ASSERT_EQ(ESendReceiveCom(none, 0, rx, &count, 200), PortOk);
    ASSERT_EQ(count, int(b.size()));
    EXPECT_EQ(rx[count - 2], 2);
    EXPECT_EQ(EInputWaiting(&bytes, &frames), PortOk);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(frames, 0);

    // The other end goes away: the port failed and is closed.
    ::close(master);
    int32_t r = PortOk;
    QElapsedTimer t;
    t.start();
    while (r == PortOk && t.elapsed() < 5000)
        r = EInputWaiting(&bytes, &frames);
    EXPECT_EQ(r, PortLost);
    EXPECT_EQ(EInputWaiting(&bytes, &frames), PortNotOpen);
    EClosePort();
}

INSTANTIATE_TEST_SUITE_P(LinkModes, SerialPtyTest, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 1 ? std::string("HartModem") : std::string("Rs232"); });

#endif
