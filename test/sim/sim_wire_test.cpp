// The simulated positioner at the line's speed: in process behind the port
// library and as the nmqz-sim program. A paced exchange waits in slices
// with the keep-alive between them, and no second exchange reaches the
// port or the shared packet while one waits.
#include "common/app_paths.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "platform/port_library.h"
#include "sim/sim_port_backend.h"
#include "sim/sim_process.h"
#include "sim/sim_wire.h"
#include "support/hart_frames.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

// Command 0 in a short frame to polling address 0, with the two trailing
// zero bytes the tool sends.
std::vector<uint8_t> identityRequest()
{
    return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, uint8_t(0x02 ^ 0x80), 0x00, 0x00};
}

// Counts the keep-alive calls and runs a test's action inside them.
struct RecordingWait : PortWaitHandler {
    int started = 0, ended = 0, alive = 0;
    std::function<void()> during;
    void reset() { started = ended = alive = 0; }
    void exchangeStarted() override { ++started; }
    void exchangeEnded() override { ++ended; }
    void keepAlive() override
    {
        ++alive;
        if (during) {
            auto f = std::move(during);
            during = nullptr;
            f();
        }
    }
};

struct PacedSimTest : NmqzTest {
    sim::SimPortBackend *backend = nullptr;
    std::shared_ptr<sim::SimDevice> device = std::make_shared<sim::SimDevice>();
    RecordingWait wait;
    void SetUp() override
    {
        NmqzTest::SetUp();
        auto b = std::make_unique<sim::SimPortBackend>(device);
        backend = b.get();
        setPortBackend(std::move(b));
        setPortWaitHandler(&wait);
    }
    void TearDown() override
    {
        setPortWaitHandler(nullptr);
        gPacket.reset();
        setPortBackend(nullptr);
        NmqzTest::TearDown();
    }
};

} // namespace

// Unpaced, an answer is there at once and nothing waits; paced at the
// modem's speed the same answer comes after a wait spent in keep-alive
// slices, and a silent device is waited for as long as the library would.
TEST_F(PacedSimTest, PacedExchangeWaitsInKeepAliveSlices)
{
    const auto req = identityRequest();
    uint8_t rx[201] = {};
    int32_t count = 0;
    for (int mode : {0, 1}) {
        ASSERT_EQ(mode ? ESetupPortHart(1) : ESetupPort(1), PortOk);
        wait.reset();
        ASSERT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortOk);
        const int unpacedAlive = wait.alive;
        const int unpacedCount = count;

        backend->pace = {1200, 20};
        wait.reset();
        ASSERT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortOk) << mode;
        EXPECT_EQ(count, unpacedCount) << "the same answer, paced";
        EXPECT_EQ(unpacedAlive, 0) << "an unpaced answer waits for nothing";
        EXPECT_GT(wait.alive, 1) << "a paced exchange keeps the program alive while it waits";
        EXPECT_EQ(wait.started, 1);
        EXPECT_EQ(wait.ended, 1);
        backend->pace = {};
    }

    // Silent: the whole first-byte wait is spent in slices as well.
    backend->pace = {1200, 0};
    sim::SimFault silent;
    silent.kind = sim::SimFault::NoAnswer;
    silent.count = 1;
    device->injectFault(silent);
    wait.reset();
    EXPECT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortTimeout);
    EXPECT_EQ(count, 0);
    EXPECT_GT(wait.alive, 1);
}

// Whatever runs while an exchange waits cannot start another one: the
// port library refuses a nested exchange without reaching the device, and
// a transaction asked for meanwhile fails without touching the shared
// packet, whose own exchange then completes as if nothing had happened.
TEST_F(PacedSimTest, NoSecondExchangeWhileOneWaits)
{
    gModCom = 1;
    gPortCom = 1;
    gCmdInCorso = true;
    gPacket = std::make_unique<clsPacket>();
    ApriPorta();
    ASSERT_EQ(gPortHandle, 0);
    backend->pace = {1200, 20};

    int nestedResult = -1, nestedCount = -1, exchangesInside = -1;
    bool nestedTransaction = true;
    wait.during = [&] {
        exchangesInside = backend->exchanges;
        const auto req = identityRequest();
        uint8_t rx[201] = {};
        int32_t count = 7;
        nestedResult = ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200);
        nestedCount = count;
        nestedTransaction = EseguiTransazione(0, 0, QString(), 3, 0);
        EXPECT_EQ(backend->exchanges, exchangesInside) << "a nested exchange reached the device";
    };
    EXPECT_TRUE(EseguiTransazione(0, 0, QString(), 3, 0));
    EXPECT_EQ(nestedResult, PortTimeout);
    EXPECT_EQ(nestedCount, 0);
    EXPECT_FALSE(nestedTransaction);
    EXPECT_EQ(gPacket->GetError(), 0) << "the outer exchange's answer was spoilt";
    EXPECT_EQ(gPacket->GetCommand(), 0);
    EXPECT_FALSE(portExchangeInProgress());
}

// The in-process line waits for an answer still owed as the serial port
// does (port_library.h): an answer cut in two, its rest arriving after the
// exchange gave up on it, is waited out before the next request goes out,
// and that wait ends once the rest is whole and the line has been quiet for
// the gap time, not at the first exchange's overall bound (600 ms on the
// direct link, 3000 ms on the modem). The tests that time commands on this
// line rely on it. Timed on the test clock, from the first request's start
// to the end of the next exchange.
TEST_F(PacedSimTest, OwedAnswerThatComesWholeEndsTheWaitBeforeTheNextRequest)
{
    const struct {
        const char *name;
        int (*setup)(int32_t);
        int baud, splitMs;
        double endsByMs;
    } modes[] = {
        // 12 request bytes and 10 answer bytes at 0.19 ms, the first
        // exchange ends 30 ms later; the rest comes 120 ms late and ends at
        // 127 ms; 30 ms of quiet, then the next request and its answer, 7 ms.
        {"direct link", ESetupPort, 57600, 120, 165},
        // At 9.2 ms a byte: the first piece ends at 202 ms, the exchange
        // 100 ms later; the rest ends at 730 ms; 100 ms of quiet, then 330
        // ms for the next request and its answer.
        {"HART modem", ESetupPortHart, 1200, 400, 1165},
    };
    const auto req = identityRequest();
    double lineMs = 0;
    backend->spend = [&lineMs](int ms) { lineMs += ms; };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.name);
        ASSERT_EQ(m.setup(1), PortOk);
        backend->pace = {m.baud, 0};
        sim::SimFault split;
        split.kind = sim::SimFault::Split;
        split.delayMs = m.splitMs;
        split.splitAt = 10;
        device->injectFault(split);
        const double start = lineMs;
        uint8_t rx[201] = {};
        int32_t count = 0;
        EXPECT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortTimeout);
        EXPECT_EQ(count, 10) << "the first piece";
        EXPECT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortOk);
        EXPECT_EQ(count, 24) << "the next request's own answer, nothing of the first ahead of it";
        EXPECT_LE(lineMs - start, m.endsByMs);
        EClosePort();
    }
}

// Exchanges on the real clock first (a window started unpaced), then the
// line paced with its time spent on a test's clock: the line's time goes on
// where the real clock left it, so the real time the first exchanges took
// (here longer than the direct link's first-byte wait) holds back no answer,
// and the first paced exchange takes its bytes' time on the line, no more.
TEST_F(PacedSimTest, ThePacedLineGoesOnWhereTheRealClockLeftIt)
{
    const auto req = identityRequest();
    ASSERT_EQ(ESetupPort(1), PortOk);
    uint8_t rx[201] = {};
    int32_t count = 0;
    QThread::msleep(400);
    ASSERT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortOk);
    double lineMs = 0;
    backend->spend = [&lineMs](int ms) { lineMs += ms; };
    backend->pace = {57600, 0};
    ASSERT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortOk);
    EXPECT_EQ(count, 24);
    EXPECT_EQ(lineMs, std::ceil(backend->pace.bytesMs(int(req.size())) + backend->pace.bytesMs(24)));
    EClosePort();
}

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

// nmqz-sim --baud: described by --help, a bad value refused, and a HART
// modem exchange through the serial port library against it gets the
// device's answer after a wait spent in keep-alive slices.
TEST_F(PacedSimTest, SimulatorProgramPacesItsAnswers)
{
    QProcess help;
    help.start(QStringLiteral(NMQZ_SIM_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    const QString text = QString::fromLocal8Bit(help.readAllStandardError());
    for (const char *option : {"--baud N", "--turnaround MS", "11 bits a byte"})
        EXPECT_TRUE(text.contains(QLatin1String(option))) << option;

    const struct {
        const char *option, *value, *why;
    } refusals[] = {
        {"--baud", "100", "baud must be 300 to 115200"},
        {"--baud", "fast", "baud must be 300 to 115200"},
        {"--turnaround", "-5", "turnaround must be 0 to 10000 ms"},
    };
    for (const auto &r : refusals) {
        QProcess refused;
        refused.start(QStringLiteral(NMQZ_SIM_PROGRAM), {QLatin1String(r.option), QLatin1String(r.value)});
        ASSERT_TRUE(refused.waitForFinished(10000));
        EXPECT_EQ(refused.exitCode(), 2) << r.option << " " << r.value;
        EXPECT_TRUE(QString::fromLocal8Bit(refused.readAllStandardError()).contains(QLatin1String(r.why)))
            << r.option << " " << r.value;
    }

    setPortBackend(nullptr); // the serial port
    QProcess sim;
    const QString path =
        startSimOnPort(sim, {QStringLiteral("--baud"), QStringLiteral("1200"), QStringLiteral("--turnaround"),
                             QStringLiteral("30")},
                       42);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(sim.errorString());
    ASSERT_EQ(ESetupPortHart(42), PortOk);
    const auto req = identityRequest();
    uint8_t rx[201] = {};
    int32_t count = 0;
    wait.reset();
    EXPECT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortOk);
    EXPECT_GT(count, 20) << "the identity answer";
    EXPECT_GT(wait.alive, 1) << "the paced answer was waited for in slices";
    EClosePort();
    sim.terminate();
    sim.waitForFinished(10000);
}

// At 1200 baud the answer's bytes come about 9 ms apart, closer than one
// wait slice, so a wait that kept the program alive only when a slice ran
// out left it frozen for the whole of a long answer. The longest stretch
// without a keep-alive call stays well under the answer's own time on the
// line.
TEST_F(PacedSimTest, ALongAnswerComingByteByByteKeepsTheProgramAlive)
{
    struct TimedWait : PortWaitHandler {
        QElapsedTimer clock;
        std::vector<qint64> calls;
        void exchangeStarted() override { calls.push_back(clock.elapsed()); }
        void exchangeEnded() override { calls.push_back(clock.elapsed()); }
        void keepAlive() override { calls.push_back(clock.elapsed()); }
    } timed;
    setPortWaitHandler(&timed);
    setPortBackend(nullptr); // the serial port
    QProcess sim;
    const QString path = startSimOnPort(sim, {QStringLiteral("--baud"), QStringLiteral("1200")}, 42);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(sim.errorString());
    ASSERT_EQ(ESetupPortHart(42), PortOk);
    const auto req = identityRequest();
    uint8_t rx[201] = {};
    int32_t count = 0;
    timed.clock.start();
    ASSERT_EQ(ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200), PortOk);
    ASSERT_GT(count, 20) << "the identity answer";
    const double answerWireMs = count * 11 * 1000.0 / 1200;
    qint64 longest = 0;
    for (size_t i = 1; i < timed.calls.size(); ++i)
        longest = std::max(longest, timed.calls[i] - timed.calls[i - 1]);
    EXPECT_LT(double(longest), answerWireMs / 2)
        << "no keep-alive for " << longest << " ms of a " << answerWireMs << " ms answer";
    EClosePort();
    sim.terminate();
    sim.waitForFinished(10000);
}

// On the direct line a long answer comes a byte or two at a time, 0.19 ms
// apart. A wait that woke for every piece spent the live trend's CPU on
// its own wake-ups; once the frame's length is known the rest of it is
// waited for as the time it takes on the line, so an answer costs a few
// wake-ups of the thread, not one per byte.
TEST_F(PacedSimTest, ALongAnswerOnTheDirectLineIsWaitedForInAFewWakeUps)
{
    setPortBackend(nullptr); // the serial port
    QProcess sim;
    const QString path = startSimOnPort(sim, {QStringLiteral("--baud"), QStringLiteral("57600")}, 42);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(sim.errorString());
    ASSERT_EQ(ESetupPort(42), PortOk);
    // A block poll from counter 0 at rate 1: the device answers with the
    // samples it holds, the longest answer of the live trend.
    const auto req = hart_frames::request(200, {0, 1}, true);
    uint8_t rx[201] = {};
    int32_t count = 0;
    long wakeUps = 0;
    int answers = 0;
    for (int i = 0; i < 5; ++i) {
        QThread::msleep(150); // the device's buffer fills up
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const int32_t r = ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200);
        getrusage(RUSAGE_THREAD, &after);
        ASSERT_EQ(r, PortOk) << i;
        ASSERT_GT(count, 60) << "a block of samples";
        wakeUps += after.ru_nvcsw - before.ru_nvcsw;
        ++answers;
    }
    // 18 request bytes and 90 answer bytes take about 21 ms on the line;
    // woken for every piece, the thread woke 80 to 90 times.
    EXPECT_LE(double(wakeUps) / answers, 20.0) << "thread wake-ups per exchange";
    EClosePort();
    sim.terminate();
    sim.waitForFinished(10000);
}

#endif
