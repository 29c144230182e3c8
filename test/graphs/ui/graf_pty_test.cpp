// The live graph's block acquisition through the real serial port path:
// nmqz-sim on a pseudo-terminal, the exchange timer run by the event loop
// for 10 s, then a stop. No sample may be lost, but to a stall of the
// machine itself (then the run is made again).
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/graph_poll_thread.h"
#include "graphs/ui/frm_cfg_rec.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/startup.h"
#include "params/sw_version.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_process.h"
#include "support/chained_wait.h"
#include "test_support.h"

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

namespace {

// What a read-out of the acquisition panel shows once the panel is looked
// at: the panel writes its fields only while it is shown.
QString readOut(QLineEdit *field)
{
    form<FrmGrafMng>().WriteReadOuts();
    return field->text();
}

constexpr int kPort = 45;

// Why nmqz-sim's answer log (--answer-log) says that the bytes rx are not
// its answer to the request frame; empty when they are.
std::string misread(const QString &log, const uint8_t *frame, int len, const uint8_t *rx, int count)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return "no answer log";
    return sim::answerMismatch(sim::readAnswerLog(QString::fromLatin1(f.readAll())), frame, len, rx, count)
        .toStdString();
}

// Both families with the newest live-graph command of each.
struct Family {
    const char *family, *version, *graph;
    int command;
};
constexpr Family kFamilies[] = {{"QZ", "QZN_2.4.000 H", "200", 200}, {"QZM", "QZM_2.2.011 H", "202", 202}};

// The chart holds more than atLeast samples one period apart or a whole
// number of periods apart; returns the places where samples are missing
// (steps of more than one period), or -1 after a step that is not.
int chartGaps(int atLeast, double period = 15.6)
{
    clsGraph &g = form<FrmGraf>().Grafico;
    EXPECT_GT(g.NumPunti(), atLeast);
    std::vector<int32_t> v;
    uint8_t colour = 0;
    int32_t previous = -1;
    int gaps = 0;
    for (bool first = true; g.GetAllCurveNextPoint(first, v, colour, 0); first = false) {
        if (previous >= 0) {
            const double periods = (v[0] - previous) / period;
            if (periods < 0.9 || std::fabs(periods - std::floor(periods + 0.5)) > 0.1) {
                ADD_FAILURE() << "a step of " << v[0] - previous << " ms after the sample at " << previous << " ms";
                return -1;
            }
            if (periods > 1.5)
                ++gaps;
        }
        previous = v[0];
    }
    return gaps;
}

// Runs the window thread's event loop for ms, asleep while there is nothing
// to do: a test that spun here would take a processor from the polls it
// watches on a machine that runs the tests side by side.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A bystander thread beside a run on the real clock: it sleeps 2 ms at a
// time and counts the wake-ups that came more than 40 ms late. A shared
// machine (two processors running the tests side by side, a virtual
// machine whose host takes its processor away) can hold every thread for
// longer than the device keeps its samples; the bystander shows when it did.
class MachineStalls {
public:
    MachineStalls() : thread_([this] { run(); }) {}
    ~MachineStalls()
    {
        stop_.store(true);
        thread_.join();
    }
    MachineStalls(const MachineStalls &) = delete;
    MachineStalls &operator=(const MachineStalls &) = delete;
    int count() const { return count_.load(); }
    double longestMs() const { return double(longestUs_.load()) / 1000.0; }

private:
    void run()
    {
        using namespace std::chrono;
        constexpr auto kSleep = milliseconds(2);
        while (!stop_.load()) {
            const auto before = steady_clock::now();
            std::this_thread::sleep_for(kSleep);
            const long long late = duration_cast<microseconds>(steady_clock::now() - before - kSleep).count();
            if (late > longestUs_.load())
                longestUs_.store(late);
            if (late > 40000)
                count_.fetch_add(1);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::atomic<long long> longestUs_{0};
    std::thread thread_;
};

class GrafPtyTest : public NmqzTest {
protected:
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        NmqzTest::TearDown();
    }
    // The live trend over the serial port to the simulator on kPort, as
    // after the identification of a device of that version: the
    // acquisition set up and the device's long address known. False when
    // the port does not open.
    bool openTrend(const QString &version)
    {
        gModCom = 0;
        gPortCom = kPort;
        gTipoGrafico = 2;
        gPacket = std::make_unique<clsPacket>();
        ApriPorta();
        if (gPortHandle != 0)
            return false;
        QString text = version;
        ConvertStringSWVersion(text, gDeviceSWVersion);
        gDeviceSWVersion.SubKind = 0;
        installGrafMng();
        FrmGrafMng &m = form<FrmGrafMng>();
        m.Init();
        m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
        m.m_Acq.m_bLongAddrOk = true;
        return true;
    }
    // nmqz-sim of that family on kPort (with the extra arguments), and the
    // trend opened on it and started at rate 1. False when either fails.
    bool startAtRateOne(const Family &c, QStringList args = {})
    {
        args << QStringLiteral("--family") << QString::fromLatin1(c.family) << QStringLiteral("--version")
             << QString::fromLatin1(c.version) << QStringLiteral("--graph") << QString::fromLatin1(c.graph);
        if (startSimOnPort(sim, args, kPort).isEmpty()) {
            ADD_FAILURE() << qPrintable(sim.errorString());
            return false;
        }
        if (!openTrend(QString::fromLatin1(c.version)))
            return false;
        FrmGrafMng &m = form<FrmGrafMng>();
        m.TRate->setText(QStringLiteral("1"));
        m.StartGrafico(true);
        return true;
    }
    // The port closed, the simulator ended and the windows unloaded.
    void closeTrend()
    {
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        unloadAllForms();
    }
    // A trend run that lost samples is run again (three runs at most) only
    // when the machine itself stalled: a place in the chart where samples
    // are missing needs a stall of the bystander of its own. A loss the
    // machine does not account for, or one that comes back run after run,
    // fails. True, with the trend closed for the next run, to run again.
    bool runAgain(int run, int gaps, const MachineStalls &stalls)
    {
        if (gaps <= 0 || run >= 3 || gaps > stalls.count())
            return false;
        std::printf("[ run %d: samples missing at %d points of the chart while the machine held a bystander "
                    "thread up to %.0f ms (%d times over 40 ms); run again ]\n",
                    run, gaps, stalls.longestMs(), stalls.count());
        closeTrend();
        return true;
    }
    QProcess sim;
};

TEST_F(GrafPtyTest, TenSecondsThroughNmqzSimWithoutLoss)
{
    for (const Family &c : kFamilies) {
        SCOPED_TRACE(c.family);
        for (int run = 1;; ++run) {
            // Rate 1: the device keeps 7 x 15.6 ms of samples; the poll
            // that follows an answer must leave within that.
            const MachineStalls stalls;
            ASSERT_TRUE(startAtRateOne(c));
            FrmGrafMng &m = form<FrmGrafMng>();
            runEventsFor(10000);
            m.StopGrafico();
            // Samples every 15.6 ms without a gap, most of the 10 s long.
            const int gaps = chartGaps(400);
            if (runAgain(run, gaps, stalls))
                continue;
            EXPECT_EQ(gaps, 0);
            EXPECT_EQ(m.m_Acq.m_ExpectedCmd, c.command);
            EXPECT_EQ(readOut(m.TPersi), QStringLiteral("0"));
            EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
            EXPECT_EQ(form<FrmGraf>().LbPi->text(), QStringLiteral("6.00"));
            closeTrend();
            break;
        }
    }
}

// The trend at rate 1 while the window's thread is held 150 ms at a time,
// every 300 ms (a window system slow to take a painted image, a busy PC
// that wakes the thread late): the device keeps 109 ms of samples, so a
// poll that waits for that thread loses some at every hold. None may be
// lost. Half-way a frame of another window goes out on the same port: it
// gets its own answer, and the trend goes on without a loss.
TEST_F(GrafPtyTest, HeldWindowThreadLosesNoSampleAtRateOne)
{
    const auto runHeld = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            runEventsFor(150);
            QThread::msleep(150);
        }
    };
    for (const Family &c : kFamilies) {
        SCOPED_TRACE(c.family);
        for (int run = 1;; ++run) {
            const MachineStalls stalls;
            const QString log = tempPath(QStringLiteral("answers.log"));
            ASSERT_TRUE(startAtRateOne(
                c, {QStringLiteral("--baud"), QStringLiteral("57600"), QStringLiteral("--answer-log"), log}));
            FrmGrafMng &m = form<FrmGrafMng>();
            runHeld(3000);

            // Another window's exchange takes the port back and has its answer.
            std::array<uint8_t, 18> frame{};
            const int len = GraphAcquisition::BuildPollFrame(frame, m.m_Acq.m_LongAddr, uint8_t(c.command), 0, 1);
            std::array<uint8_t, 201> rx{};
            int32_t count = 0;
            EXPECT_EQ(SendReceiveCom(frame, len, rx, count, 200), PortOk);
            EXPECT_EQ(misread(log, frame.data(), len, rx.data(), count), "");
            EXPECT_FALSE(portLent());

            runHeld(3000);
            EXPECT_TRUE(portLent()) << "the polls went back to their own thread";
            m.StopGrafico();
            EXPECT_FALSE(portLent());

            const int gaps = chartGaps(300);
            if (runAgain(run, gaps, stalls))
                continue;
            EXPECT_EQ(gaps, 0);
            EXPECT_EQ(m.m_Acq.m_ExpectedCmd, c.command);
            EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
            EXPECT_EQ(m.m_Acq.m_LinkLosses, 0);
            closeTrend();
            break;
        }
    }
}

// The poll thread's ring when the window's thread takes nothing for a
// while: once the ring is full the thread sends no poll, drops no answer
// and polls on as soon as there is room; the window's thread is woken once
// for answers that wait, and each answer is the one of its own poll.
TEST_F(GrafPtyTest, FullRingHoldsThePollsAndDropsNoAnswer)
{
    const Family &c = kFamilies[0];
    const QString log = tempPath(QStringLiteral("answers.log"));
    ASSERT_FALSE(startSimOnPort(sim,
                                {QStringLiteral("--baud"), QStringLiteral("57600"), QStringLiteral("--family"),
                                 QString::fromLatin1(c.family), QStringLiteral("--version"),
                                 QString::fromLatin1(c.version), QStringLiteral("--graph"),
                                 QString::fromLatin1(c.graph), QStringLiteral("--answer-log"), log},
                                kPort)
                     .isEmpty());
    ASSERT_TRUE(openTrend(QString::fromLatin1(c.version)));
    GraphPollThread poller(4);
    GraphPollThread::Poll poll;
    poll.longAddr = form<FrmGrafMng>().m_Acq.m_LongAddr;
    poll.cmd = int16_t(c.command);
    int wakes = 0;
    ASSERT_TRUE(poller.Start(poll, 5, [&wakes] { ++wakes; }, [&poller] { poller.Stop(); }));
    const auto takeAll = [&poller](std::vector<PolledAnswer> &into) {
        while (std::optional<PolledAnswer> a = poller.Take())
            into.push_back(*a);
    };
    const auto expectOwnAnswers = [&log](const std::vector<PolledAnswer> &answers) {
        for (size_t i = 0; i < answers.size(); ++i) {
            const PolledAnswer &a = answers[i];
            EXPECT_EQ(a.result, PortOk) << i;
            EXPECT_EQ(misread(log, a.frame.data(), a.frameLen, a.rx.data(), a.count), "") << i;
            if (i > 0) {
                EXPECT_GE(int32_t(a.sentTick - answers[i - 1].endTick), 0) << "one poll after the other";
            }
        }
    };

    // 1.5 s: time for some fifty polls, the ring holds four (a loaded
    // machine that runs the tests side by side still fills it).
    QThread::msleep(1500);
    EXPECT_EQ(wakes, 0) << "woken only through the window thread's own loop";
    QApplication::processEvents();
    EXPECT_EQ(wakes, 1);
    std::vector<PolledAnswer> held;
    takeAll(held);
    ASSERT_EQ(held.size(), 4u) << "a full ring: no poll went out, no answer dropped";
    expectOwnAnswers(held);

    // Room again: the polls go on, and their answers follow.
    QElapsedTimer t;
    t.start();
    std::vector<PolledAnswer> later;
    while (later.size() < 8 && t.elapsed() < 3000) {
        runEventsFor(5);
        takeAll(later);
    }
    EXPECT_GE(later.size(), 8u);
    EXPECT_GE(wakes, 2);
    expectOwnAnswers(later);
    EXPECT_GE(int32_t(later.front().sentTick - held.back().endTick), 0);
    poller.Stop();
    EXPECT_FALSE(portLent());
}

// Records the time between the end of one exchange and the start of the
// next: the time the tool takes to send its next poll.
class ExchangeGaps : public ChainedWait {
public:
    void exchangeStarted() override
    {
        if (ended_ >= 0)
            gaps.push_back(double(clock_.nsecsElapsed() - ended_) / 1e6);
        ChainedWait::exchangeStarted();
    }
    void exchangeEnded() override
    {
        ChainedWait::exchangeEnded();
        ended_ = clock_.nsecsElapsed();
    }
    std::vector<double> gaps;
    QString summary() const
    {
        if (gaps.empty())
            return QStringLiteral("no gaps");
        std::vector<double> g = gaps;
        std::sort(g.begin(), g.end());
        const auto over = [&g](double ms) { return int(g.end() - std::upper_bound(g.begin(), g.end(), ms)); };
        return QStringLiteral("%1 gaps: median %2 ms, 99th percentile %3 ms, max %4 ms, over 20 ms %5, over 50 ms %6")
            .arg(g.size())
            .arg(g[g.size() / 2], 0, 'f', 2)
            .arg(g[g.size() * 99 / 100], 0, 'f', 2)
            .arg(g.back(), 0, 'f', 2)
            .arg(over(20))
            .arg(over(50));
    }

private:
    QElapsedTimer clock_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    qint64 ended_ = -1;
};

// The live trend at rate 1 on QZ (200) and QZM (202) through nmqz-sim for
// NMQZ_RATE1_SECONDS (60 by default), its answers paced at NMQZ_RATE1_BAUD
// when set, outside the default suite: prints the samples lost and the time
// from each answer to the next poll.
TEST_F(GrafPtyTest, DISABLED_RateOneOnBothFamiliesWithoutLoss)
{
    const int seconds =
        qEnvironmentVariableIsSet("NMQZ_RATE1_SECONDS") ? qEnvironmentVariableIntValue("NMQZ_RATE1_SECONDS") : 60;
    const QString baud = qEnvironmentVariable("NMQZ_RATE1_BAUD"); // the simulator's line speed, if paced
    struct Case {
        const char *family, *version, *graph;
    };
    for (const Case &c : {Case{"QZ", "QZN_2.4.000 H", "200"}, Case{"QZM", "QZM_2.2.011 H", "202"}}) {
        SCOPED_TRACE(c.family);
        QStringList args{QStringLiteral("--family"), QString::fromLatin1(c.family), QStringLiteral("--version"),
                         QString::fromLatin1(c.version), QStringLiteral("--graph"), QString::fromLatin1(c.graph)};
        if (!baud.isEmpty())
            args << QStringLiteral("--baud") << baud;
        ASSERT_FALSE(startSimOnPort(sim, args, kPort).isEmpty());
        ASSERT_TRUE(openTrend(QString::fromLatin1(c.version)));
        FrmGrafMng &m = form<FrmGrafMng>();
        form<FrmGraf>().show();
        m.TRate->setText(QStringLiteral("1"));
        ExchangeGaps gaps;
        m.StartGrafico(true);
        runEventsFor(seconds * 1000);
        m.StopGrafico();
        std::printf("[ %s rate 1, %d s: samples %d, lost %d (events %d); %s ]\n", c.family, seconds,
                    form<FrmGraf>().Grafico.NumPunti(), m.m_Acq.m_LostTotal, m.m_Acq.m_LostEvents,
                    qPrintable(gaps.summary()));
        EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        unloadAllForms();
    }
}

// nmqz-sim killed during the live trend and started again on the same
// --link path 3 s later (the shortest outage that shows the message; the
// soak benchmark has the 10 s ones). The window says "Communication Lost"
// and the event log has a line; during the outage the port is tried about
// once a second; once the program is back the trend goes on into the same
// chart: one gap, times a whole number of periods apart and rising, no
// sample twice. About 9 s a family.
TEST_F(GrafPtyTest, ResumesAfterTheSimulatorIsKilledAndStartedAgain)
{
    struct Case {
        const char *family, *version, *graph;
    };
    const auto runFor = [](qint64 ms, const std::function<bool()> &done = {}) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !(done && done()))
            runEventsFor(10);
        return t.elapsed();
    };
    for (const Case &c : {Case{"QZ", "QZN_2.4.000 H", "200"}, Case{"QZM", "QZM_2.2.011 H", "202"}}) {
        SCOPED_TRACE(c.family);
        for (int run = 1;; ++run) {
            const MachineStalls stalls;
            const QString linkPath = tempPath(QStringLiteral("sim-link-") + QString::fromLatin1(c.family));
            const QStringList args{QStringLiteral("--family"),  QString::fromLatin1(c.family),
                                   QStringLiteral("--version"), QString::fromLatin1(c.version),
                                   QStringLiteral("--graph"),   QString::fromLatin1(c.graph),
                                   QStringLiteral("--link"),    linkPath};
            ASSERT_FALSE(startSimOnPort(sim, args, kPort).isEmpty()) << qPrintable(sim.errorString());
            appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPort), linkPath);
            QStringList events;
            reportHooks().eventLog = [&](const QString &text, int, const QString &) { events << text; };
            ASSERT_TRUE(openTrend(QString::fromLatin1(c.version)));
            FrmGrafMng &m = form<FrmGrafMng>();
            FrmGraf &g = form<FrmGraf>();
            const QString title = g.windowTitle();
            m.TRate->setText(QStringLiteral("2"));
            m.StartGrafico(true);
            runFor(2000);
            const int before = g.Grafico.NumPunti();
            ASSERT_GT(before, 20);

            sim.kill();
            ASSERT_TRUE(sim.waitForFinished(5000));
            // Killed, the program leaves its link behind; its terminal's
            // number may go to another test's program at once, so the link
            // goes too.
            QFile::remove(linkPath);
            const int64_t polls = m.m_Acq.m_Polls;
            const int64_t setups = m.m_Acq.m_PortSetups;
            runFor(3000);
            EXPECT_TRUE(m.m_Acq.m_bLinkLost);
            EXPECT_EQ(g.windowTitle(), title + QStringLiteral(" - Communication Lost"));
            // Once, or twice when an answer the program sent just before it
            // was killed is read late on a loaded machine.
            EXPECT_GE(events.count(QStringLiteral("Live graph: Communication Lost")), 1)
                << qPrintable(events.join('|'));
            EXPECT_LE(events.count(QStringLiteral("Live graph: Communication Lost")), 2)
                << qPrintable(events.join('|'));
            EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Stop"));
            // Port calls over the 3 s: the exchanges that found the loss,
            // then at most a try a second (it was about 170 polls a second).
            EXPECT_LE(m.m_Acq.m_Polls - polls, 8);
            EXPECT_LE(m.m_Acq.m_PortSetups - setups, 4);
            // At most the one block of that late answer.
            EXPECT_LE(g.Grafico.NumPunti(), before + 7);

            ASSERT_FALSE(startSimOnPort(sim, args, kPort).isEmpty());
            appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPort), linkPath);
            const qint64 resumeMs = runFor(8000, [&] { return g.Grafico.NumPunti() > before + 10; });
            std::printf("[ %s resumed %lld ms after the restart ]\n", c.family, static_cast<long long>(resumeMs));
            EXPECT_FALSE(m.m_Acq.m_bLinkLost);
            EXPECT_EQ(g.windowTitle(), title);
            EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Stop"));
            EXPECT_GT(g.Grafico.NumPunti(), before + 10);
            runFor(1000);
            m.StopGrafico();
            reportHooks().eventLog = nullptr;

            // One gap, the outage's: times a whole number of periods apart.
            const int gaps = chartGaps(before + 10, 31.2);
            if (runAgain(run, gaps - 1, stalls))
                continue;
            EXPECT_EQ(gaps, 1);
            EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
            EXPECT_GT(m.m_Acq.m_GapSamples, 3000 / 31.2 - 5);
            closeTrend();
            break;
        }
    }
}

// Resident memory of this process, kB (0 when unknown).
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Soak, outside the default suite (run with --gtest_also_run_disabled_tests;
// NMQZ_SOAK_MINUTES sets the length, 30 by default): the live trend at
// rate 1 on QZM through nmqz-sim and a CSV recording once a second, with
// three outages of 10 s (the program killed and started again on the same
// --link path). Prints samples kept, lost and missed in the outages, rows
// written, resume times and memory before and after.
TEST_F(GrafPtyTest, DISABLED_SoakWithThreeOutages)
{
    const int minutes =
        qEnvironmentVariableIsSet("NMQZ_SOAK_MINUTES") ? qEnvironmentVariableIntValue("NMQZ_SOAK_MINUTES") : 30;
    const qint64 totalMs = qint64(minutes) * 60000;
    const QString linkPath = tempPath(QStringLiteral("soak-link"));
    const QStringList args{QStringLiteral("--family"),      QStringLiteral("QZM"),    QStringLiteral("--version"),
                           QStringLiteral("QZM_2.2.011 H"), QStringLiteral("--link"), linkPath};
    ASSERT_FALSE(startSimOnPort(sim, args, kPort).isEmpty());
    appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPort), linkPath);
    ASSERT_TRUE(openTrend(QStringLiteral("QZM_2.2.011 H")));
    FrmGrafMng &m = form<FrmGrafMng>();
    FrmGraf &g = form<FrmGraf>();
    m.TRate->setText(QStringLiteral("1"));

    FrmCfgRec &rec = form<FrmCfgRec>();
    const QString csv = tempPath(QStringLiteral("soak.csv"));
    rec.TFileRec->setText(csv);
    rec.TFreqRec->setText(QStringLiteral("1000"));
    ASSERT_TRUE(rec.StartRec());

    const long memBefore = residentKb();
    m.StartGrafico(true);
    g.Grafico.MaxPunti(200000); // the whole soak on the chart
    QElapsedTimer t;
    t.start();
    auto runUntil = [&](qint64 at, const std::function<bool()> &done = {}) {
        while (t.elapsed() < at && !(done && done()))
            runEventsFor(10);
    };
    std::vector<qint64> resumeMs;
    for (int k = 1; k <= 3; ++k) {
        runUntil(totalMs * k / 4);
        sim.kill();
        sim.waitForFinished(5000);
        QFile::remove(linkPath);
        const int rows = rec.NumRecords();
        runUntil(t.elapsed() + 10000);
        const bool lost = m.m_Acq.m_bLinkLost;
        const int rowsInOutage = rec.NumRecords() - rows;
        QElapsedTimer r; // from the program's start
        r.start();
        ASSERT_FALSE(startSimOnPort(sim, args, kPort).isEmpty());
        appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPort), linkPath);
        runUntil(t.elapsed() + 30000, [&] { return !m.m_Acq.m_bLinkLost; });
        resumeMs.push_back(r.elapsed());
        EXPECT_TRUE(lost) << k;
        std::printf("[ outage %d: lost shown %d, rows during outage %d, resumed after %lld ms ]\n", k, int(lost),
                    rowsInOutage, static_cast<long long>(r.elapsed()));
    }
    runUntil(totalMs);
    m.StopGrafico();
    rec.StopRec();
    const long memAfter = residentKb();
    std::printf("[ soak %d min: samples kept %d, lost %d, missed in outages %d, link losses %d, rows %d, "
                "memory %ld kB before, %ld kB after ]\n",
                minutes, g.Grafico.NumPunti(), m.m_Acq.m_LostTotal, m.m_Acq.m_GapSamples, m.m_Acq.m_LinkLosses,
                rec.NumRecords(), memBefore, memAfter);
    EXPECT_EQ(m.m_Acq.m_LinkLosses, 3);
    ClosePort();
    gPacket.reset();
    sim.kill();
    sim.waitForFinished(2000);
    unloadAllForms();
}

} // namespace

#endif
