// The live graph's block acquisition through the real serial port path:
// nmqz-sim on a pseudo-terminal, its samples numbered, the trend run by the
// event loop and its poll thread. What holds on a machine however busy:
// every sample the device took from the first charted one to the last is
// in the chart once, in order, at the time the device took it, or counted
// lost and said so; the polls go on while the window's thread is held.
// Whether no sample is lost is asserted on the test clock
// (graf_paced_trend_test.cpp) and measured beside a load by a benchmark
// (test/bench/ui/live_trend_load_bench.cpp).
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
#include "support/sample_account.h"
#include "test_support.h"
#include "valvetests/ui/test_commands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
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

// Runs the window thread's event loop for ms, asleep while there is nothing
// to do: a test that spun here would take a processor from the polls it
// watches on a machine that runs the tests side by side.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds or capMs have passed: a limit only
// a program that does not go on at all reaches, however busy the machine.
// Whether done() held.
bool runEventsUntil(const std::function<bool()> &done, int capMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > capMs)
            return false;
        runEventsFor(10);
    }
    return true;
}

class GrafPtyTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        reportHooks().eventLog = [this](const QString &text, int, const QString &) { events << text; };
    }
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        reportHooks().eventLog = nullptr;
        NmqzTest::TearDown();
    }
    // nmqz-sim with those arguments on kPort, its live-graph samples
    // numbered and its answered polls told. False when it does not start.
    bool startSim(QStringList args)
    {
        args << QStringLiteral("--numbered-samples") << QStringLiteral("--tell-polls");
        simOutput.clear();
        devicePolls = heardPolls = 0;
        if (startSimOnPort(sim, args, kPort).isEmpty()) {
            ADD_FAILURE() << qPrintable(sim.errorString());
            return false;
        }
        return true;
    }
    // The live trend at rate 12 on the paced modem (seven records an answer
    // cover 1.3 s: an answer dropped loses samples), the simulator started
    // with those more arguments, run until the device told that many polls
    // answered. Null when the simulator or the trend did not start.
    FrmGrafMng *runModemTrendAtRate12(const Family &family, const QStringList &more, int polls)
    {
        if (!startSim(QStringList{QStringLiteral("--baud"), QStringLiteral("1200"), QStringLiteral("--turnaround"),
                                  QStringLiteral("30")} +
                      more + familyArgs(family)))
            return nullptr;
        if (!openTrend(QString::fromLatin1(family.version), true)) {
            ADD_FAILURE() << "the trend did not open";
            return nullptr;
        }
        gDeviceSWVersion.SubKind = 2;
        FrmGrafMng &m = form<FrmGrafMng>();
        m.TRate->setText(QStringLiteral("12"));
        m.StartGrafico(true);
        rateAsked = m.m_Acq.m_Rate;
        EXPECT_TRUE(runEventsUntil([this, polls] { return readDevicePolls() >= polls; }));
        return &m;
    }
    static QStringList familyArgs(const Family &c)
    {
        return {QStringLiteral("--family"),     QString::fromLatin1(c.family), QStringLiteral("--version"),
                QString::fromLatin1(c.version), QStringLiteral("--graph"),     QString::fromLatin1(c.graph)};
    }
    // The live trend over the serial port to the simulator on kPort, as
    // after the identification of a device of that version: the
    // acquisition set up and the device's long address known. False when
    // the port does not open.
    bool openTrend(const QString &version, bool modem = false)
    {
        gModCom = modem ? 1 : 0;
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
    bool startAtRateOne(const Family &c, const QStringList &args = {})
    {
        if (!startSim(args + familyArgs(c)) || !openTrend(QString::fromLatin1(c.version)))
            return false;
        FrmGrafMng &m = form<FrmGrafMng>();
        m.TRate->setText(QStringLiteral("1"));
        m.StartGrafico(true);
        return true;
    }
    // The port closed, the simulator ended, the windows unloaded and the
    // event log's lines forgotten.
    void closeTrend()
    {
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        unloadAllForms();
        events.clear();
    }
    // Reads what the simulator told of the live-graph polls: the last one
    // it heard whole and the last one it answered; waits up to waitMs for
    // news (without running any event).
    void readSimOutput(int waitMs)
    {
        sim.waitForReadyRead(waitMs);
        simOutput += sim.readAllStandardOutput();
        for (int eol = simOutput.indexOf('\n'); eol >= 0; eol = simOutput.indexOf('\n')) {
            const QByteArray line = simOutput.left(eol).trimmed();
            simOutput.remove(0, eol + 1);
            if (line.startsWith("graph poll "))
                devicePolls = line.mid(11).toInt();
            else if (line.startsWith("heard poll "))
                heardPolls = line.mid(11).toInt();
        }
    }
    // The live-graph polls the device has answered so far, as it tells
    // them; waits up to waitMs for news (without running any event).
    int readDevicePolls(int waitMs = 0)
    {
        readSimOutput(waitMs);
        return devicePolls;
    }
    // Waits (without running any event) until the device tells it has a
    // live-graph poll whole beyond those told so far, before it answers it
    // (at most capMs); its number, 0 when none came.
    int waitForHeardPoll(int capMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        readSimOutput(0); // what it told before is not news
        const int seen = heardPolls;
        while (t.elapsed() < capMs) {
            readSimOutput(5);
            if (heardPolls > seen)
                return heardPolls;
        }
        return 0;
    }
    // Holds the window's thread (no event runs) until the device has
    // answered `more` live-graph polls beyond those it has told so far, at
    // most capMs. Whether it did.
    bool holdUntilDeviceAnswers(int more, int capMs = 20000)
    {
        const int target = readDevicePolls() + more;
        QElapsedTimer t;
        t.start();
        while (readDevicePolls(20) < target)
            if (t.elapsed() > capMs)
                return false;
        return true;
    }
    // The device's numbered samples against the chart, the acquisition's
    // counters and the event log: every sample from the first charted one
    // to the last is charted once, in order, at the time the device took
    // it, or counted lost and said (a loss while the link was lost counted
    // apart); `breaks` places where the device started its numbering again.
    void expectEverySampleAccountedFor(const char *family, int breaks = 0)
    {
        FrmGrafMng &m = form<FrmGrafMng>();
        const ChartAccount a = accountChart(form<FrmGraf>().Grafico, m.m_TimeInterval);
        const SaidLosses said = saidLosses(events);
        const QStringList wrong =
            unaccounted(a, said, m.m_Acq.m_LostTotal, m.m_Acq.m_GapSamples, m.m_Acq.m_Rate == rateAsked);
        EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(QStringLiteral("; ")));
        EXPECT_EQ(a.breaks, breaks);
        EXPECT_EQ(readOut(m.TPersi), QString::number(m.m_Acq.m_LostTotal));
        std::printf("[ %s: %zu samples charted (the first %d timed at the new rate though taken before it), %ld "
                    "missing at %zu places, said lost %ld, missed while the link was lost %d, rate %d at the end ]\n",
                    family, a.samples.size(), a.mistimedAtStart, a.missing + a.breakMissing,
                    a.places.size() + size_t(a.breaks), said.count, m.m_Acq.m_GapSamples, int(m.m_Acq.m_Rate));
    }
    // When the device heard its first request of that command (the answer
    // log), on the recording's clock: the charted samples carry the
    // device's tick when each was taken, and the chart's time of each.
    std::optional<double> firstHeardOnRecordingClock(const QString &log, int command)
    {
        const FrmGrafMng &m = form<FrmGrafMng>();
        const ChartAccount chart = accountChart(form<FrmGraf>().Grafico, m.m_TimeInterval);
        QFile f(log);
        if (chart.samples.empty() || !f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const ChartAccount::Sample &s = chart.samples.back();
        const double deviceMsAtChartZero = double(s.tick) * 15.6 - s.timeMs;
        for (const sim::SimSentAnswer &a : sim::readAnswerLog(QString::fromLatin1(f.readAll())))
            if (a.command == command && a.heardMs >= 0)
                return a.heardMs - deviceMsAtChartZero;
        return std::nullopt;
    }
    SimProcess sim;
    QByteArray simOutput; // what the simulator printed, not yet read as lines
    int devicePolls = 0;  // the live-graph polls it told it answered
    int heardPolls = 0;   // and heard
    QStringList events;   // the event log's lines
    int rateAsked = 1;    // the rate the trend started at
};

// Rate 1 on both families: every sample the device took from the first
// charted one to the last is in the chart once, in order, at its time, or
// counted lost and said; the device's newest graph command is learnt, the
// values are the device's.
TEST_F(GrafPtyTest, EverySampleTheDeviceTookIsChartedOrCountedLost)
{
    for (const Family &c : kFamilies) {
        SCOPED_TRACE(c.family);
        ASSERT_TRUE(startAtRateOne(c));
        FrmGrafMng &m = form<FrmGrafMng>();
        // Some 5 s of samples.
        EXPECT_TRUE(runEventsUntil([] { return form<FrmGraf>().Grafico.NumPunti() >= 320; }));
        m.StopGrafico();
        EXPECT_EQ(m.m_Acq.m_ExpectedCmd, c.command);
        EXPECT_EQ(form<FrmGraf>().LbPi->text(), QStringLiteral("6.00"));
        expectEverySampleAccountedFor(c.family);
        closeTrend();
    }
}

// The window's thread held again and again (a window system slow to take a
// painted image, a busy PC that wakes the thread late) on the direct link
// at its speed: the polls go on from their own thread meanwhile. Each hold
// lasts until the device has answered six of them (some 150 ms, longer than
// the 109 ms of samples the device keeps at rate 1); a poll that waited for
// the window's thread would keep a hold waiting until its limit. Half-way a
// frame of another window goes out on the same port: it gets its own
// answer, and the polls go back to their thread. Every sample is accounted
// for.
TEST_F(GrafPtyTest, PollsGoOnWhileTheWindowThreadIsHeld)
{
    for (const Family &c : kFamilies) {
        SCOPED_TRACE(c.family);
        const QString log = tempPath(QStringLiteral("answers.log"));
        ASSERT_TRUE(startAtRateOne(
            c, {QStringLiteral("--baud"), QStringLiteral("57600"), QStringLiteral("--answer-log"), log}));
        FrmGrafMng &m = form<FrmGrafMng>();
        const auto holds = [this](int n) {
            for (int k = 0; k < n; ++k) {
                runEventsFor(150);
                // The timer's turn lends the port to the poll thread.
                if (!runEventsUntil(portLent)) {
                    ADD_FAILURE() << "hold " << k << ": the polls did not go back to their own thread";
                    return false;
                }
                if (!holdUntilDeviceAnswers(6)) {
                    ADD_FAILURE() << "hold " << k << ": the device answered no poll while the window's thread was "
                                  << "held (" << devicePolls << " polls in all)";
                    return false;
                }
            }
            return true;
        };
        ASSERT_TRUE(holds(10));

        // Another window's exchange takes the port back and has its answer:
        // the one the device logged for this request.
        std::array<uint8_t, 18> frame{};
        const int len = GraphAcquisition::BuildPollFrame(frame, m.m_Acq.m_LongAddr, uint8_t(c.command), 0, 1);
        std::array<uint8_t, 201> rx{};
        int32_t count = 0;
        EXPECT_EQ(SendReceiveCom(frame, len, rx, count, 200), PortOk);
        EXPECT_EQ(misread(log, frame.data(), len, rx.data(), count), "");
        EXPECT_FALSE(portLent());

        ASSERT_TRUE(holds(10));
        m.StopGrafico();
        EXPECT_FALSE(portLent());
        EXPECT_EQ(m.m_Acq.m_ExpectedCmd, c.command);
        EXPECT_EQ(m.m_Acq.m_LinkLosses, 0);
        expectEverySampleAccountedFor(c.family);
        closeTrend();
    }
}

// Another window's exchange during the trend on the paced modem, asked just
// as the device has a poll whole and waits its turnaround (300 ms) before
// answering: the trend's poll is finished first, and its answer taken and
// decoded, not left owed to the other exchange, which would wait it out and
// drop it. Judged on the simulator's answer log: the poll after that one
// carries the counter the device answered to it (else the counter before,
// and the samples between are lost), and the other exchange has its own
// answer.
TEST_F(GrafPtyTest, AnotherExchangeDuringAPollLeavesThePollItsAnswer)
{
    const Family &family = kFamilies[0];
    const QString log = tempPath(QStringLiteral("answers.log"));
    ASSERT_TRUE(startSim(QStringList{QStringLiteral("--baud"), QStringLiteral("1200"), QStringLiteral("--turnaround"),
                                     QStringLiteral("300"), QStringLiteral("--answer-log"), log} +
                         familyArgs(family)));
    ASSERT_TRUE(openTrend(QString::fromLatin1(family.version), true));
    gDeviceSWVersion.SubKind = 2;
    FrmGrafMng &m = form<FrmGrafMng>();
    m.TRate->setText(QStringLiteral("20"));
    m.StartGrafico(true);
    ASSERT_TRUE(runEventsUntil(portLent)) << "the polls did not go to their own thread";
    const int heard = waitForHeardPoll();
    ASSERT_GT(heard, 0) << "the device heard no poll";
    ASSERT_TRUE(portLent());
    std::array<uint8_t, 18> frame{};
    const int len = GraphAcquisition::BuildPollFrame(frame, m.m_Acq.m_LongAddr, uint8_t(family.command), 0, 1);
    std::array<uint8_t, 201> rx{};
    int32_t count = 0;
    EXPECT_EQ(SendReceiveCom(frame, len, rx, count, 200), PortOk);
    EXPECT_EQ(misread(log, frame.data(), len, rx.data(), count), "");
    ASSERT_TRUE(runEventsUntil(portLent)) << "the polls did not go back to their own thread";
    EXPECT_TRUE(holdUntilDeviceAnswers(2));
    m.StopGrafico();

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<sim::SimSentAnswer> polls;
    for (sim::SimSentAnswer &a : sim::readAnswerLog(QString::fromLatin1(f.readAll())))
        if (a.command == family.command)
            polls.push_back(std::move(a));
    // The heard poll is the device's heard-th; the other window's frame is
    // the one after it.
    ASSERT_GT(polls.size(), size_t(heard + 1));
    const sim::SimSentAnswer &answered = polls[size_t(heard - 1)];
    const sim::SimSentAnswer &next = polls[size_t(heard + 1)];
    const auto answeredCounter = [](const std::vector<uint8_t> &bytes) {
        size_t d = 0;
        while (d < bytes.size() && bytes[d] == 0xFF)
            ++d;
        const size_t at = d + 1 + 5 + 1 + 1 + 2; // delimiter, address, command, byte count, code, status
        return at < bytes.size() ? int(bytes[at]) : -1;
    };
    ASSERT_EQ(next.requestData.size(), size_t(2));
    EXPECT_EQ(int(next.requestData[0]), answeredCounter(answered.bytes))
        << "the answer to the poll under way was not taken";
    EXPECT_EQ(m.m_Acq.m_LinkLosses, 0);
}

// On the paced HART modem, every live-graph answer is on the line in time,
// but this PC delivers it late: its bytes from one on are held back past
// the line's gap, then those due by then come at once (a loaded system, a
// converter, a simulator that runs late). The line was never quiet for the
// gap, so each answer is this poll's, taken whole: judged by the device's
// answer log and its numbered samples, every answer it sent but the one a
// stop may cut is decoded, no sample is missing or lost, and no loss or
// silence is said.
TEST_F(GrafPtyTest, AnswerTheLineCarriedInTimeIsTakenWholeWhenThePcDeliversItLate)
{
    const Family &family = kFamilies[0];
    const struct {
        const char *name;
        const char *held; // nmqz-sim's held=MS/BYTES
    } cases[] = {
        {"held after the preambles", "held=150/6"},
        {"held after the byte count, longer", "held=400/16"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = tempPath(QStringLiteral("answers.log"));
        const QStringList more{QStringLiteral("--answer-log"), log, QStringLiteral("--fault"),
                               QString::fromLatin1(c.held) + QStringLiteral(":200")};
        FrmGrafMng *trend = runModemTrendAtRate12(family, more, 8);
        ASSERT_NE(trend, nullptr);
        FrmGrafMng &m = *trend;
        m.StopGrafico();

        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        long answers = 0;
        for (const sim::SimSentAnswer &a : sim::readAnswerLog(QString::fromLatin1(f.readAll())))
            answers += a.command == family.command && !a.bytes.empty() ? 1 : 0; // sent, not only heard
        // The last answer may be under way at the stop. On a machine loaded
        // beyond the test's own hold, one answer may come later still than
        // the line can explain, and is then dropped; its samples come with
        // the next answer, and they are judged below by their numbers.
        EXPECT_GE(m.m_CrcOkCount, answers - 2) << "answers the device sent were dropped";
        EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
        EXPECT_EQ(m.m_Acq.m_LinkLosses, 0);
        EXPECT_EQ(accountChart(form<FrmGraf>().Grafico, m.m_TimeInterval).missing, 0);
        expectEverySampleAccountedFor(family.family);
        EXPECT_TRUE(events.filter(QStringLiteral("lost")).isEmpty()) << qPrintable(events.join(QLatin1Char('\n')));
        closeTrend();
    }
}

// The same, but one answer (the fourth) is held back longer than the line
// could have carried it in time: its exchange ends without it, and the
// next one reads it whole and drops it before its own request. The samples
// lost with it are said as this program's, not as the device's or the
// line's.
TEST_F(GrafPtyTest, SamplesThisProgramDroppedAreSaidAsItsOwn)
{
    const Family &family = kFamilies[0];
    // The first three answers as they are (response code 0 with the
    // block), then one held back for 1.5 s after its byte count.
    FrmGrafMng *trend = runModemTrendAtRate12(family,
                                              {QStringLiteral("--fault"), QStringLiteral("code=0:200:3"),
                                               QStringLiteral("--fault"), QStringLiteral("held=1500/16:200:1")},
                                              7);
    ASSERT_NE(trend, nullptr);
    FrmGrafMng &m = *trend;
    m.TmrGraphTest_Timer(); // says the losses
    m.StopGrafico();
    EXPECT_GT(m.m_Acq.m_LostTotal, 0);
    const QStringList said = events.filter(QStringLiteral("samples lost"));
    ASSERT_EQ(said.size(), 1) << qPrintable(events.join(QLatin1Char('\n')));
    EXPECT_TRUE(said[0].endsWith(QStringLiteral("(an answer came whole after its wait and this program dropped it)")))
        << qPrintable(said[0]);
    EXPECT_TRUE(events.filter(QStringLiteral("the device")).isEmpty()) << qPrintable(events.join(QLatin1Char('\n')));
    expectEverySampleAccountedFor(family.family);
}

// A valve test's command planned on the recording's clock, on the paced
// HART modem: the window's thread hands it over and is then held (no event
// runs) from before the command's time until the device has answered it as
// often as the case makes it (a busy device asked again, a lost answer
// tried again after a poll, a refusal sent once) and has answered three
// more polls. The command and its tries go out from the poll thread meanwhile:
// were they timed by the window's thread, the device would answer none
// while it is held, and the hold would run to its limit. Afterwards the
// window's thread takes what came: acknowledged, or refused with the
// device's code; every sample accounted for. The command's first try
// reaches the device within a sample period of its planned time, judged by
// the device: when it heard the request (its answer log) against the
// device's own ticks of the charted samples.
TEST_F(GrafPtyTest, TestCommandsGoOutFromThePollThreadWhileTheWindowThreadIsHeld)
{
    const Family &family = kFamilies[0];
    const struct {
        const char *name;
        QStringList fault;
        int answers; // the device's answers to the command
        uint8_t refusal;
    } cases[] = {
        {"answered", {}, 1, 0},
        {"busy twice", {QStringLiteral("--fault"), QStringLiteral("busy:152:2")}, 3, 0},
        {"its answer lost once", {QStringLiteral("--fault"), QStringLiteral("no-answer:152:1")}, 1, 0},
        {"refused", {QStringLiteral("--fault"), QStringLiteral("refuse=5:152")}, 1, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = tempPath(QStringLiteral("answers.log"));
        ASSERT_TRUE(startSim(QStringList{QStringLiteral("--baud"), QStringLiteral("1200"),
                                         QStringLiteral("--turnaround"), QStringLiteral("30"),
                                         QStringLiteral("--answer-log"), log} +
                             c.fault + familyArgs(family)));
        ASSERT_TRUE(openTrend(QString::fromLatin1(family.version), true));
        // The device's graph command known, as after a trend before: the
        // start's own poll gives the recording's first block.
        gDeviceSWVersion.SubKind = 2;
        FrmGrafMng &m = form<FrmGrafMng>();
        const uint8_t step[] = {0x17, 0x70, 0, 0}; // to 60 % at once
        ASSERT_TRUE(ComponiComandoTest(3, step));
        m.TRate->setText(QStringLiteral("1"));
        m.AnnounceExchanges(FrmGrafMng::TestCommandBytes(gTestFrameLen));
        m.StartGrafico(true);
        rateAsked = m.m_Acq.m_Rate;
        ASSERT_TRUE(runEventsUntil([&m] { return m.TempoRegistrazione() >= 0 && portLent(); }))
            << "the recording's polls did not go to their own thread";

        const auto commandAnswers = [&log] {
            QFile f(log);
            if (!f.open(QIODevice::ReadOnly))
                return 0;
            int n = 0;
            for (const sim::SimSentAnswer &a : sim::readAnswerLog(QString::fromLatin1(f.readAll())))
                n += a.command == 152 && !a.bytes.empty() ? 1 : 0;
            return n;
        };
        // Handed over as a valve test hands its commands over: the lead
        // the line needs to be brought to the command's time by pauses
        // after the polls before it.
        const double at = m.TempoRegistrazione() + m.CommandLeadMs(int(LinePlan::kTimerMs)) + 1000;
        m.PianificaComandoTest(at);
        m.SetTestCommandReq();
        m.ContinuaGrafico(); // as a test hands its command over
        // Held: a limit only a program that does not go on at all reaches.
        QElapsedTimer held;
        held.start();
        while (commandAnswers() < c.answers && held.elapsed() < 20000)
            QThread::msleep(20);
        EXPECT_EQ(commandAnswers(), c.answers) << "the command did not go out while the window's thread was held";
        EXPECT_TRUE(holdUntilDeviceAnswers(3)) << "the polls stopped after the command";
        EXPECT_EQ(commandAnswers(), c.answers) << "the device's answers to the command are not the case's";

        EXPECT_TRUE(runEventsUntil([&m] { return m.TestCommandOk(); })) << "its answer was not taken";
        EXPECT_EQ(m.TestCommandRefusal(), c.refusal);
        EXPECT_FALSE(m.TestCommandTriesSpent());
        m.StopGrafico();
        EXPECT_EQ(m.m_Acq.m_LinkLosses, 0);
        expectEverySampleAccountedFor(family.family);

        // When the command reached the device, on the recording's clock:
        // the device's clock when it heard the request (its answer log),
        // less how far the charted samples' times lie from the device's
        // own ticks. Its first try goes now or after one more poll,
        // whichever is nearer its time: it reaches the device within half
        // a poll turn and the exchange timer's tick of it, whatever the
        // line lost before or after it.
        const std::optional<double> heard = firstHeardOnRecordingClock(log, 152);
        ASSERT_TRUE(heard) << "the device logged no test command";
        const double halfTurn = m.Plan().pollTurnMs(FrmGrafMng::PollBytes()) / 2 + LinePlan::kTimerMs;
        std::printf("[ %s: the command reached the device %.0f ms after its planned time (period %.1f ms, half a "
                    "poll turn %.0f ms; by the program's account %.0f ms) ]\n",
                    c.name, *heard - at, m.m_TimeInterval, halfTurn, m.CommandLatenessMs());
        EXPECT_LE(std::fabs(*heard - at), halfTurn) << "the command's first try, against its plan";
        closeTrend();
    }
}

// A test command replaced by a newer one after the thread sent it and
// before the window's thread took its answer (held meanwhile): that answer
// is the old command's. The newer one, planned a minute on, is neither
// acknowledged nor counted tried by it, and the device has heard only the
// old one (the answer log).
TEST_F(GrafPtyTest, AReplacedCommandsAnswerIsNotTheNewOnes)
{
    const Family &family = kFamilies[0];
    const QString log = tempPath(QStringLiteral("answers.log"));
    ASSERT_TRUE(startAtRateOne(family, {QStringLiteral("--baud"), QStringLiteral("57600"),
                                        QStringLiteral("--answer-log"), log}));
    FrmGrafMng &m = form<FrmGrafMng>();
    ASSERT_TRUE(runEventsUntil([&m] { return m.TempoRegistrazione() >= 0 && portLent(); }))
        << "the recording's polls did not go to their own thread";
    const auto commandsHeard = [&log] {
        QFile f(log);
        std::vector<std::vector<uint8_t>> out;
        if (f.open(QIODevice::ReadOnly))
            for (const sim::SimSentAnswer &a : sim::readAnswerLog(QString::fromLatin1(f.readAll())))
                if (a.command == 152)
                    out.push_back(a.requestData);
        return out;
    };

    const uint8_t first[] = {0x17, 0x70, 0, 0}; // to 60 % at once
    ASSERT_TRUE(ComponiComandoTest(3, first));
    m.SetTestCommandReq();
    m.ContinuaGrafico();
    // Held until the device has answered it.
    QElapsedTimer held;
    held.start();
    while (commandsHeard().empty() && held.elapsed() < 20000)
        QThread::msleep(5);
    ASSERT_EQ(commandsHeard().size(), size_t(1)) << "the first command did not go out";

    const uint8_t second[] = {0x0F, 0xA0, 0, 0}; // to 40 % at once
    ASSERT_TRUE(ComponiComandoTest(3, second));
    m.PianificaComandoTest(m.TempoRegistrazione() + 60000);
    m.SetTestCommandReq();
    m.ContinuaGrafico();
    EXPECT_TRUE(holdUntilDeviceAnswers(3));
    const int polls = readDevicePolls();
    EXPECT_TRUE(runEventsUntil([&] { return readDevicePolls() >= polls + 5; }));

    EXPECT_FALSE(m.TestCommandOk()) << "the first command's answer was taken for the second";
    EXPECT_EQ(commandsHeard().size(), size_t(1)) << "the second command went before its time";
    m.StopGrafico();
    EXPECT_EQ(m.m_Acq.m_LinkLosses, 0);
}

// The poll thread's ring when the window's thread takes nothing for a
// while: once the ring is full the thread sends no poll, drops no answer
// and polls on as soon as there is room; the window's thread is woken once
// for answers that wait, and each answer is the one of its own poll.
TEST_F(GrafPtyTest, FullRingHoldsThePollsAndDropsNoAnswer)
{
    const Family &c = kFamilies[0];
    const QString log = tempPath(QStringLiteral("answers.log"));
    ASSERT_TRUE(startSim(QStringList{QStringLiteral("--baud"), QStringLiteral("57600"), QStringLiteral("--answer-log"), log} +
                         familyArgs(c)));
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

    // The window's thread takes nothing until the device has answered the
    // four polls the ring holds, and a while longer: no fifth poll goes out.
    ASSERT_TRUE(holdUntilDeviceAnswers(4));
    QThread::msleep(200);
    EXPECT_EQ(readDevicePolls(), 4) << "no poll while the ring is full";
    EXPECT_EQ(wakes, 0) << "woken only through the window thread's own loop";
    QApplication::processEvents();
    EXPECT_EQ(wakes, 1);
    std::vector<PolledAnswer> held;
    takeAll(held);
    ASSERT_EQ(held.size(), 4u) << "a full ring: no poll went out, no answer dropped";
    expectOwnAnswers(held);

    // Room again: the polls go on, and their answers follow.
    std::vector<PolledAnswer> later;
    EXPECT_TRUE(runEventsUntil([&] {
        takeAll(later);
        return later.size() >= 8;
    }));
    EXPECT_GE(wakes, 2);
    expectOwnAnswers(later);
    ASSERT_FALSE(later.empty());
    EXPECT_GE(int32_t(later.front().sentTick - held.back().endTick), 0);
    poller.Stop();
    EXPECT_FALSE(portLent());
}

// nmqz-sim killed during the live trend and started again on the same
// --link path at least 3 s later (the shortest outage that shows the
// message; the soak benchmark has the 10 s ones). The window says
// "Communication Lost" and the event log has a line; during the outage the
// port is tried about once a second; once the program is back the trend
// goes on into the same chart. The restarted device numbers its samples
// from its own start: the outage is the one place where the chart's time
// leaves the device's, as long as the samples the program counted missed
// while the link was lost; every other sample is accounted for.
TEST_F(GrafPtyTest, ResumesAfterTheSimulatorIsKilledAndStartedAgain)
{
    for (const Family &c : kFamilies) {
        SCOPED_TRACE(c.family);
        const QString linkPath = tempPath(QStringLiteral("sim-link-") + QString::fromLatin1(c.family));
        const QStringList args = familyArgs(c) + QStringList{QStringLiteral("--link"), linkPath};
        ASSERT_TRUE(startSim(args));
        appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPort), linkPath);
        ASSERT_TRUE(openTrend(QString::fromLatin1(c.version)));
        FrmGrafMng &m = form<FrmGrafMng>();
        FrmGraf &g = form<FrmGraf>();
        const QString title = g.windowTitle();
        rateAsked = 2;
        m.TRate->setText(QStringLiteral("2"));
        m.StartGrafico(true);
        ASSERT_TRUE(runEventsUntil([&g] { return g.Grafico.NumPunti() > 60; }));
        const int before = g.Grafico.NumPunti();

        sim.kill();
        ASSERT_TRUE(sim.waitForFinished(5000));
        // Killed, the program leaves its link behind; its terminal's number
        // may go to another test's program at once, so the link goes too.
        QFile::remove(linkPath);
        QElapsedTimer away;
        away.start();
        const int64_t polls = m.m_Acq.m_Polls;
        const int64_t setups = m.m_Acq.m_PortSetups;
        EXPECT_TRUE(runEventsUntil([&m] { return m.m_Acq.m_bLinkLost; }));
        runEventsFor(int(std::max<qint64>(0, 3000 - away.elapsed())));
        EXPECT_TRUE(m.m_Acq.m_bLinkLost);
        EXPECT_EQ(g.windowTitle(), title + QStringLiteral(" - Communication Lost"));
        // Once, or twice when an answer the program sent just before it
        // was killed is read late on a loaded machine.
        EXPECT_GE(events.count(QStringLiteral("Live graph: Communication Lost")), 1) << qPrintable(events.join('|'));
        EXPECT_LE(events.count(QStringLiteral("Live graph: Communication Lost")), 2) << qPrintable(events.join('|'));
        EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Stop"));
        // Port calls while away: the exchanges that found the loss, then at
        // most a try a second (it was about 170 polls a second).
        const qint64 awaySeconds = away.elapsed() / 1000;
        EXPECT_LE(m.m_Acq.m_Polls - polls, 5 + awaySeconds);
        EXPECT_LE(m.m_Acq.m_PortSetups - setups, 1 + awaySeconds);
        // At most the one block of that late answer.
        EXPECT_LE(g.Grafico.NumPunti(), before + 7);

        ASSERT_TRUE(startSim(args));
        appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPort), linkPath);
        QElapsedTimer back;
        back.start();
        EXPECT_TRUE(runEventsUntil([&] { return g.Grafico.NumPunti() > before + 10; }));
        std::printf("[ %s resumed %lld ms after the restart ]\n", c.family, static_cast<long long>(back.elapsed()));
        EXPECT_FALSE(m.m_Acq.m_bLinkLost);
        EXPECT_EQ(g.windowTitle(), title);
        EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Stop"));
        runEventsFor(1000);
        m.StopGrafico();

        expectEverySampleAccountedFor(c.family, 1);
        EXPECT_GT(m.m_Acq.m_GapSamples, 3000 / 31.2 - 5);
        closeTrend();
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
