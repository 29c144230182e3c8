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
    // slices: a keep-alive call after each, no more than the first-byte
    // wait holds for each exchange.
    const bool modem = GetParam() == 1;
    struct Slices : ChainedWait {
        void exchangeStarted() override
        {
            ++exchanges;
            ChainedWait::exchangeStarted();
        }
        void keepAlive() override
        {
            ++keepAlives;
            ChainedWait::keepAlive();
        }
        int exchanges = 0, keepAlives = 0;
    };
    auto slices = std::make_unique<Slices>();
    QElapsedTimer t;
    t.start();
    const int16_t silent = run(3, true);
    const qint64 waited = t.elapsed();
    const int exchanges = slices->exchanges, keepAlives = slices->keepAlives;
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
    EXPECT_LE(keepAlives, exchanges * ((modem ? 1000 : 300) / kPortKeepAliveMs + 2))
        << exchanges << " exchanges in " << waited << " ms";
    std::printf("[ silent device: %d exchanges, %d wait slices, %lld ms ]\n", exchanges, keepAlives,
                static_cast<long long>(waited));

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
// Both link modes. (That the wait ends once the owed answer is whole, not
// at the exchange's overall bound, is timed on the test clock against the
// in-process line, PacedSimTest in sim_wire_test.cpp; the poll test below
// shows that the port reports it to the link layer.)
TEST_F(NmqzTest, OwedAnswerThatComesWholeIsDroppedBeforeTheNextRequest)
{
    const struct {
        const char *name;
        int (*setup)(int32_t);
        int splitMs; // after the gap that ends the first exchange, well before its overall bound
    } modes[] = {{"direct link", ESetupPort, 120}, {"HART modem", ESetupPortHart, 400}};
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
        EXPECT_EQ(ESendReceiveCom(identify, 12, rx, &count, 200), PortTimeout);
        EXPECT_EQ(count, 10) << "the first piece";
        EXPECT_EQ(ESendReceiveCom(identify, 12, rx, &count, 200), PortOk);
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
