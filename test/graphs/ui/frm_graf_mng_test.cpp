// The acquisition manager with the live trend window against the in-process
// simulated positioner on a stepped clock: start and stop, block feeding,
// rate adaptation, the valve-test command slot, the manual move between
// polls, the busy flag and the panel.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/serial_wrapper.h"
#include "link/ui/frm_debug_frame.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/startup.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "platform/nm_conv.h"
#include "sim/sim_graph.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

// What a read-out of the acquisition panel shows once the panel is looked
// at: the panel writes its fields only while it is shown.
QString managerReadOut(QLineEdit *field)
{
    form<FrmGrafMng>().WriteReadOuts();
    return field->text();
}

using Bytes = std::vector<uint8_t>;

class GrafMngTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        gTipoGrafico = 2;
        installGrafMng();
    }
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>()) {
            form<FrmGrafMng>().StopGrafico();
            form<FrmGrafMng>().m_Acq.m_Clock = nullptr;
        }
        link.reset();
        NmqzTest::TearDown();
    }
    // A simulated device of the family and firmware on an open port; the
    // tool knows its version and long address.
    FrmGrafMng &connect(sim::Family family, const char *version)
    {
        link.reset();
        link = std::make_unique<sim::SimLink>(family, QString::fromLatin1(version));
        link->device->setClock([this] { return now; });
        QString text = QString::fromLatin1(version);
        ConvertStringSWVersion(text, gDeviceSWVersion);
        gDeviceSWVersion.SubKind = 0;
        FrmGrafMng &m = form<FrmGrafMng>();
        m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
        m.m_Acq.m_bLongAddrOk = true;
        m.m_Acq.m_Clock = [this] { return int64_t(now); };
        return m;
    }
    // The exchange timer's ticks, one every stepMs of device time.
    void tick(double stepMs, double durationMs)
    {
        FrmGrafMng &m = form<FrmGrafMng>();
        const double end = now + durationMs;
        while (now < end) {
            now += stepMs;
            m.TimerProc_Timer();
        }
    }
    size_t requests() const { return link->device->requests.size(); }
    std::vector<std::vector<int32_t>> chartSamples()
    {
        std::vector<std::vector<int32_t>> out;
        std::vector<int32_t> v;
        uint8_t colour = 0;
        clsGraph &g = form<FrmGraf>().Grafico;
        for (bool first = true; g.GetAllCurveNextPoint(first, v, colour, 0); first = false)
            out.push_back(v);
        return out;
    }
    // A valve-test command frame (152) for the simulated device.
    static void setTestFrame(Bytes data)
    {
        Bytes f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x26, 0x51, 0x12, 0x34, 0x56, 152, uint8_t(data.size())};
        f.insert(f.end(), data.begin(), data.end());
        uint8_t x = 0;
        for (size_t i = 5; i < f.size(); ++i)
            x ^= f[i];
        f.push_back(x);
        std::copy(f.begin(), f.end(), gTestFrame.begin());
        gTestFrameLen = uint8_t(f.size());
    }
    double now = 1000;
    std::unique_ptr<sim::SimLink> link;
};

TEST_F(GrafMngTest, StartPollsOnceArmsTimersAndStopEndsEveryRequest)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    FrmGraf &g = form<FrmGraf>();
    m.TRate->setText(QStringLiteral("2"));
    m.StartGrafico(true);
    EXPECT_TRUE(m.m_bGrafRunning);
    EXPECT_TRUE(m.TimerProc->isActive());
    EXPECT_TRUE(m.TmrGraphTest->isActive());
    EXPECT_EQ(m.TimerProc->interval(), 5);
    EXPECT_EQ(m.TmrGraphTest->interval(), 3000);
    EXPECT_EQ(link->commands(), (std::vector<int>{202})) << "one poll; the device refuses 202";
    EXPECT_EQ(g.Grafico.NumPunti(), 0);
    EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Stop"));
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Stop"));
    EXPECT_DOUBLE_EQ(m.m_TimeInterval, 31.2);
    // The window's dates are day serials (whole days and the time of day as
    // a fraction), as the graph file writes them.
    EXPECT_NEAR(g.m_StartDateTime, daySerialOf(QDateTime::currentDateTime()), 0.01);
    EXPECT_EQ(g.m_EndDateTime, 0);
    EXPECT_EQ(g.Grafico.CurveSet(0)->BreakTime(), 125);

    tick(20, 200);
    EXPECT_EQ(link->commands().back(), 200);
    EXPECT_GT(g.Grafico.NumPunti(), 0);

    // The live window's "Gr.Panel" shows the panel; its close box only
    // hides it and the acquisition goes on.
    m.ShowBeside(g);
    EXPECT_TRUE(m.isVisible());
    m.close();
    EXPECT_FALSE(m.isVisible());
    EXPECT_TRUE(m.m_bGrafRunning);
    EXPECT_TRUE(m.TimerProc->isActive());

    m.StopGrafico();
    EXPECT_FALSE(m.m_bGrafRunning);
    EXPECT_FALSE(m.TimerProc->isActive());
    EXPECT_FALSE(m.TmrGraphTest->isActive());
    EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Start"));
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Start"));
    const double end = g.m_EndDateTime;
    EXPECT_NEAR(end, daySerialOf(QDateTime::currentDateTime()), 0.01);
    // After the stop no request reaches the device, however long the
    // event loop runs.
    const size_t before = requests();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60)
        QApplication::processEvents();
    EXPECT_EQ(requests(), before);
    m.ContinuaGrafico();
    EXPECT_EQ(requests(), before);
    // A second stop leaves the end time and still resets the buttons.
    g.m_EndDateTime = 1;
    m.CmdStart->setText(QStringLiteral("x"));
    m.StopGrafico();
    EXPECT_EQ(g.m_EndDateTime, 1);
    EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Start"));

    // A new start 10 s later: the samples of the pause are no loss.
    now += 10000;
    m.StartGrafico();
    EXPECT_EQ(managerReadOut(m.TPersi), QStringLiteral("0"));
    EXPECT_EQ(m.m_Acq.m_LostEvents, 0);
    EXPECT_EQ(m.m_Acq.m_LastCounter, 0);
}

// The exchange timer's own tick, run by the event loop: it polls and stays
// armed while running; a stop from inside a poll keeps it off.
TEST_F(GrafMngTest, ExchangeTimerRunsFromTheEventLoopUntilStopped)
{
    FrmGrafMng &m = connect(sim::Family::QZM, "QZM_2.2.011 H");
    link->device->setClock([] { return double(QDateTime::currentMSecsSinceEpoch() % 100000000); });
    m.StartGrafico();
    QElapsedTimer t;
    t.start();
    // Until three samples came: a busy machine may take its time.
    while (t.elapsed() < 30000 && form<FrmGraf>().Grafico.NumPunti() < 3)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(form<FrmGraf>().Grafico.NumPunti(), 3);
    // Stopped from inside a poll (a valve-test window's timer while the
    // exchange runs): no repeated poll, and the timer does not come back.
    link->device->setHandler(202, [&m](sim::SimDevice &, const sim::SimRequest &) {
        m.StopGrafico();
        return sim::SimAnswer{0, {0, 0}, false}; // no new sample
    });
    const size_t before = requests();
    m.TimerProc_Timer();
    EXPECT_EQ(requests(), before + 1);
    EXPECT_FALSE(m.m_bGrafRunning);
    EXPECT_FALSE(m.TimerProc->isActive());
}

// 20 s at rates 1 and 2, QZ speaking 200 and QZM 202: no sample lost, the
// chart's times step by rate x 15.6 ms and its values are the device's.
TEST_F(GrafMngTest, TwentySecondsAtRatesOneAndTwoWithoutLoss)
{
    struct Case {
        sim::Family family;
        const char *version;
        int rate;
        int command;
    };
    for (const Case &c :
         {Case{sim::Family::QZ, "QZN_2.4.000 H", 1, 200}, Case{sim::Family::QZ, "QZN_2.4.000 H", 2, 200},
          Case{sim::Family::QZM, "QZM_2.2.011 H", 1, 202}, Case{sim::Family::QZM, "QZM_2.2.011 H", 2, 202}}) {
        SCOPED_TRACE(std::string(c.version) + " rate " + std::to_string(c.rate));
        FrmGrafMng &m = connect(c.family, c.version);
        link->device->setRequestedPosition(62.5);
        m.TRate->setText(QString::number(c.rate));
        m.StartGrafico(true);
        tick(25, 20000);
        m.StopGrafico();
        EXPECT_EQ(link->commands().back(), c.command);
        EXPECT_EQ(managerReadOut(m.TPersi), QStringLiteral("0"));
        EXPECT_EQ(managerReadOut(m.TPersiMax), QStringLiteral("0"));
        // QZ refused 202 once, an error answer for the parser.
        EXPECT_EQ(managerReadOut(m.Terr), c.command == 200 ? QStringLiteral("1") : QStringLiteral("0"));
        const auto samples = chartSamples();
        const double period = c.rate * 15.6;
        ASSERT_GE(samples.size(), size_t(20000 / period) - 10);
        for (size_t k = 1; k < samples.size(); ++k)
            ASSERT_NEAR(samples[k][0] - samples[0][0], double(k) * period, 1.0) << k;
        EXPECT_EQ(samples.back()[2], 6250);
        EXPECT_EQ(samples.back()[3], 6000);
        EXPECT_EQ(form<FrmGraf>().LbReqPosition->text(), QStringLiteral("62.50"));
        EXPECT_EQ(managerReadOut(m.TCRCOk).toInt(), int(requests()));
    }
}

// Polled too slowly for the device's 7-record blocks: samples are counted
// lost and, once more than 10 blocks lost more than 10 each, the rate goes
// up by one at the next 3 s tick, never above the cap.
// A chart holds about 24.8 days of ms: a trend that would run past that
// in one chart stops and says so, keeping what the chart holds, and a new
// start goes on in a new chart (no block may fail on it from then on
// without a word).
TEST_F(GrafMngTest, AChartWhoseTimeRunsOutStopsTheTrendAndSaysSo)
{
    ScriptedMsgBox boxes;
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    FrmGraf &g = form<FrmGraf>();
    m.TRate->setText(QStringLiteral("1"));
    m.StartGrafico();
    tick(20, 500);
    m.StopGrafico();
    // The chart's newest X a second before the end of its time range: the
    // resumed trend's samples continue after it.
    constexpr int32_t kTop = 2147483520;
    g.AddPoint(std::vector<int32_t>{kTop - 1000, 5000, 5000, 0, 0, 0});
    const size_t held = chartSamples().size();
    m.RiprendiGrafico();
    tick(20, 3000);
    EXPECT_FALSE(m.m_bGrafRunning);
    EXPECT_FALSE(m.TimerProc->isActive());
    EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Start"));
    EXPECT_EQ(m.Terr->text(), QStringLiteral("0")) << "no block failed";
    const QString said = QStringLiteral("Live graph stopped: a chart holds at most 24 days of samples. "
                                        "Save the graph if needed; Start begins a new one");
    EXPECT_EQ(link->events.count(said), 1) << qPrintable(link->events.join('|'));
    EXPECT_TRUE(boxes.anyContains(said));
    const auto kept = chartSamples();
    ASSERT_GE(kept.size(), held);
    ASSERT_LT(kept.size(), held + 70) << "the samples within the range, not more";
    for (size_t k = 1; k < kept.size(); ++k)
        EXPECT_GE(kept[k][0], kept[k - 1][0]) << k; // X near 2^31 steps by 128 ms

    m.StartGrafico();
    tick(20, 1000);
    EXPECT_TRUE(m.m_bGrafRunning);
    EXPECT_GT(chartSamples().size(), 50u);
    EXPECT_LT(chartSamples().back()[0], 5000);
    EXPECT_EQ(link->events.count(said), 1);
}

TEST_F(GrafMngTest, LostSamplesRaiseTheRateAtTheNextTick)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    gTGraph232 = 2;
    m.TRate->setText(QStringLiteral("1"));
    m.StartGrafico();
    tick(400, 400 * 11); // 25 samples a poll: 10 blocks lose about 18 each
    EXPECT_GE(managerReadOut(m.TPersiLast).toInt(), 17);
    EXPECT_EQ(m.m_Acq.m_LostEvents, 10);
    const int64_t lost = m.m_Acq.m_LostTotal;
    link->events.clear();
    m.TmrGraphTest_Timer();
    EXPECT_EQ(m.TRate->text(), QStringLiteral("1")) << "10 events are not enough";
    // The losses are said at the tick, all of them in one line, with when.
    ASSERT_EQ(link->events.size(), 1) << qPrintable(link->events.join('|'));
    EXPECT_TRUE(link->events[0].startsWith(QStringLiteral("Live graph: %1 samples lost from ").arg(lost)))
        << qPrintable(link->events[0]);
    m.TmrGraphTest_Timer();
    EXPECT_EQ(link->events.size(), 1) << "said once";
    EXPECT_TRUE(m.TmrGraphTest->isActive());
    tick(400, 400);
    EXPECT_EQ(m.m_Acq.m_LostEvents, 11);
    now += 50;
    const size_t before = requests();
    m.TmrGraphTest_Timer();
    EXPECT_EQ(m.TRate->text(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(m.m_TimeInterval, 31.2);
    EXPECT_EQ(m.m_Acq.m_LostEvents, 0);
    EXPECT_EQ(managerReadOut(m.TPersi), QStringLiteral("0")) << "counters cleared by the resume";
    EXPECT_EQ(requests(), before + 1) << "the resume polls once with the new rate";
    EXPECT_EQ(link->device->graph->rate(), 2);
    EXPECT_TRUE(m.TmrGraphTest->isActive());
    EXPECT_TRUE(m.TimerProc->isActive());

    // The cap: 3 x gTGraph232 on RS232, 2 x gTGraphHart on the HART modem,
    // kept within 1..255.
    struct Cap {
        int16_t modCom, t232, tHart;
        int cap;
    };
    for (const Cap &c : {Cap{0, 2, 11, 6}, Cap{1, 2, 11, 22}, Cap{0, 100, 11, 255}, Cap{1, 2, 0, 1}}) {
        gModCom = c.modCom;
        gTGraph232 = c.t232;
        gTGraphHart = c.tHart;
        EXPECT_EQ(FrmGrafMng::RateCap(), c.cap);
    }
    // Started above the cap, the first raise drops to it.
    gModCom = 0;
    gTGraph232 = 2;
    m.StopGrafico();
    m.TRate->setText(QStringLiteral("50"));
    m.StartGrafico();
    m.m_Acq.m_LostEvents = 11;
    m.TmrGraphTest_Timer();
    EXPECT_EQ(m.TRate->text(), QStringLiteral("6"));
    EXPECT_EQ(m.m_Acq.m_Rate, 6);
}

// On the HART modem a poll takes about a second: at a rate whose block of
// samples passes sooner most samples would be lost at every block. The
// start (and the resume) takes the lowest rate whose block spans a poll on
// the line and says so in the event log; RS232, and rates the modem
// carries, start as asked without a word.
TEST_F(GrafMngTest, ARateTheLineCannotCarryIsRaisedAndSaid)
{
    struct Case {
        int16_t modCom;
        const char *asked;
        bool raised;
    };
    for (const Case &c : {Case{0, "1", false}, Case{1, "1", true}, Case{1, "5", true}, Case{1, "20", false}}) {
        SCOPED_TRACE(std::string(c.modCom ? "modem" : "RS232") + " rate " + c.asked);
        FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
        gModCom = c.modCom;
        const int asked = QString::fromLatin1(c.asked).toInt();
        for (const bool resume : {false, true}) {
            SCOPED_TRACE(resume ? "resume" : "start");
            link->events.clear();
            m.TRate->setText(QString::fromLatin1(c.asked));
            // The poll of the command the device is polled with now.
            const double poll = m.PollLineMs();
            if (resume)
                m.RiprendiGrafico();
            else
                m.StartGrafico();
            const int rate = m.m_Acq.m_Rate;
            EXPECT_EQ(m.TRate->text(), QString::number(rate));
            if (!resume)
                EXPECT_DOUBLE_EQ(m.m_TimeInterval, rate * LinePlan::kTickMs);
            const QStringList said = link->events.filter(QStringLiteral(" instead of "));
            if (c.raised) {
                EXPECT_GT(rate, asked);
                EXPECT_GE(LinePlan::spanMs(rate * LinePlan::kTickMs), poll) << "the block spans a poll";
                EXPECT_LT(LinePlan::spanMs((rate - 1) * LinePlan::kTickMs), poll) << "the lowest such rate";
                ASSERT_EQ(said.size(), 1) << qPrintable(link->events.join('|'));
                EXPECT_TRUE(said[0].startsWith(QStringLiteral("Live graph: rate ") + QString::number(rate) +
                                               QStringLiteral(" instead of ") + QString::number(asked)))
                    << qPrintable(said[0]);
            } else {
                EXPECT_EQ(rate, asked);
                EXPECT_TRUE(said.isEmpty()) << qPrintable(said.join('|'));
            }
            m.StopGrafico();
        }
    }
    gModCom = 0;
}

TEST_F(GrafMngTest, RateBoxTextsAtStartAndInTimeInterval)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    struct Case {
        const char *text;
        const char *shown;
        double interval;
    };
    for (const Case &c : {Case{"0", "1", 15.6}, Case{"150", "1", 15.6}, Case{"abc", "1", 15.6}, Case{"2", "2", 31.2},
                          Case{"100", "100", 1560}, Case{"1E400", "1", 15.6},
                          Case{"2.5", "2", 31.2}}) {
        SCOPED_TRACE(c.text);
        m.TRate->setText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(m.TimeInterval(), c.interval);
        m.StartGrafico();
        EXPECT_EQ(m.TRate->text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(m.m_TimeInterval, c.interval);
        m.StopGrafico();
    }
    // The port wrapper's time boxes become whole numbers; one that holds no
    // 16-bit number is reported and the start goes on.
    m.T1->setText(QStringLiteral("200.4"));
    m.StartGrafico();
    EXPECT_EQ(m.T1->text(), QStringLiteral("200"));
    m.StopGrafico();
    {
        ScriptedMsgBox boxes;
        m.T2->setText(QStringLiteral("99999"));
        m.StartGrafico();
        EXPECT_TRUE(m.m_bGrafRunning);
        EXPECT_TRUE(boxes.anyContains(QStringLiteral("Error 6 in Sub StartGrafico"))) << boxes.calls().size();
        m.StopGrafico();
        m.T2->setText(QStringLiteral("50"));
    }

    m.TimeIntervalMpl(100);
    EXPECT_EQ(m.TRate->text(), QStringLiteral("2"));
    m.TimeIntervalMpl(99);
    EXPECT_EQ(m.TRate->text(), QStringLiteral("99"));
    m.TimeIntervalMpl(0);
    EXPECT_EQ(m.TRate->text(), QStringLiteral("99"));
    m.TRate->setText(QStringLiteral("2"));
    form<FrmGraf>().Grafico.MaxPunti(30000);
    EXPECT_DOUBLE_EQ(m.GraphMaxTime(), 936);
    m.ShowMaxTime();
    EXPECT_EQ(m.LbGraphDuration->text(), QStringLiteral("Duration: 936 sec"));
    EXPECT_DOUBLE_EQ(pendingWindowHooks().graphMaxTime(), 936);
}

// The test-command slot: sent at once when stopped, only by ContinuaGrafico
// when running; acknowledged only by a bare 152 answer with code 0 or 8.
TEST_F(GrafMngTest, TestCommandSlot)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    auto &sent = link->device->graph->testCommands;
    EXPECT_TRUE(m.TestCommandOk());
    setTestFrame({2, 0, 3});
    m.SetTestCommandReq();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(m.TestCommandOk());

    m.StartGrafico();
    setTestFrame({2, 0, 5});
    m.SetTestCommandReq();
    EXPECT_EQ(sent.size(), 1u) << "waits for ContinuaGrafico";
    EXPECT_FALSE(m.TestCommandOk());
    tick(20, 100);
    EXPECT_EQ(sent.size(), 1u) << "the exchange timer never sends it";
    const size_t polls = link->device->graph->polls;
    m.ContinuaGrafico();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back(), (Bytes{2, 0, 5}));
    EXPECT_EQ(size_t(link->device->graph->polls), polls) << "a test command instead of a poll";
    EXPECT_TRUE(m.TestCommandOk());
    m.ContinuaGrafico();
    EXPECT_EQ(sent.size(), 2u) << "sent once";

    // Response code 16: refused, and never sent again; the refusal is kept
    // with its code until the next command.
    link->device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 152, 1});
    m.SetTestCommandReq();
    m.ContinuaGrafico();
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_TRUE(m.TestCommandOk());
    EXPECT_EQ(m.TestCommandRefusal(), 16);
    m.ContinuaGrafico();
    EXPECT_EQ(sent.size(), 3u) << "a refused command is not sent again";
    // Busy: tried again at the next turn.
    link->device->injectFault(sim::SimFault{sim::SimFault::Busy, 0, 152, 1});
    m.SetTestCommandReq();
    EXPECT_EQ(m.TestCommandRefusal(), 0);
    m.ContinuaGrafico();
    EXPECT_FALSE(m.TestCommandOk());
    m.ContinuaGrafico();
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_TRUE(m.TestCommandOk());

    // While a manager exchange or the move runs, nothing starts; the
    // command stays pending.
    m.SetTestCommandReq();
    m.m_Acq.m_bBusy = true;
    const size_t before = requests();
    m.ContinuaGrafico();
    m.TimerProc_Timer();
    EXPECT_EQ(requests(), before);
    EXPECT_FALSE(m.TestCommandOk());
    m.m_Acq.m_bBusy = false;
    m.ContinuaGrafico();
    EXPECT_TRUE(m.TestCommandOk());
}

// "Move" during an acquisition runs after the next reply, never inside a
// poll; while stopped it runs at once.
TEST_F(GrafMngTest, ManualMoveRunsBetweenPolls)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    optionListHooks().getCmbCfgParamValue = [](int16_t i) -> int16_t { return i == 18 ? 4 : -1; };
    FrmGraf &g = form<FrmGraf>();
    g.TPosGraf->setText(QStringLiteral("50.5"));
    m.RichiediMovimento();
    EXPECT_EQ(link->commands().back(), 130);
    EXPECT_EQ(link->device->longValue(sim::kSetPointCode), 5050);
    link->device->requests.clear();

    m.StartGrafico();
    tick(20, 60);
    g.TPosGraf->setText(QStringLiteral("40"));
    m.RichiediMovimento();
    EXPECT_TRUE(m.m_Acq.m_bMoveReq);
    EXPECT_EQ(link->commands().back(), 200) << "nothing sent yet";
    const size_t before = requests();
    tick(40, 40);
    ASSERT_EQ(requests(), before + 2);
    EXPECT_EQ(link->commands()[before], 200);
    EXPECT_EQ(link->commands()[before + 1], 130);
    EXPECT_FALSE(m.m_Acq.m_bMoveReq);
    EXPECT_EQ(link->device->longValue(sim::kSetPointCode), 4000);
}

// A resume polls once, keeps the chart and times its first block with the
// period of the samples before it; the exchange timer stays off.
TEST_F(GrafMngTest, ResumeKeepsTheChartAndTimesTheFirstBlockWithTheOldPeriod)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    m.TRate->setText(QStringLiteral("1"));
    m.StartGrafico();
    tick(50, 1000);
    m.StopGrafico();
    const auto before = chartSamples();
    ASSERT_FALSE(before.empty());
    now += 60;
    m.TRate->setText(QStringLiteral("3"));
    m.RiprendiGrafico();
    EXPECT_TRUE(m.m_bGrafRunning);
    EXPECT_FALSE(m.TimerProc->isActive());
    EXPECT_TRUE(m.TmrGraphTest->isActive());
    EXPECT_DOUBLE_EQ(m.m_TimeInterval, 3 * 15.6);
    const auto after = chartSamples();
    ASSERT_GT(after.size(), before.size());
    // The device took 3 or 4 samples at 15.6 ms after the last one shown.
    for (size_t k = before.size(); k < after.size(); ++k)
        EXPECT_NEAR(after[k][0] - after[k - 1][0], 15.6, 1.0) << k;
    now += 40;
    m.ContinuaGrafico();
    EXPECT_GT(m.m_Acq.m_LastCounter, 0);
}

// A rate raise after losses resumes from the counter of the last block:
// every sample reaches the chart once, the times keep rising and, from the
// resume on, step by the new period.
TEST_F(GrafMngTest, RateRaiseResumesWithoutRepeatingSamples)
{
    FrmGrafMng &m = connect(sim::Family::QZM, "QZM_2.2.011 H");
    gTGraph232 = 2;
    m.TRate->setText(QStringLiteral("2"));
    m.StartGrafico();
    tick(20, 1000);
    tick(600, 600 * 12); // 19 samples a poll, 7 records: loss events
    ASSERT_GT(m.m_Acq.m_LostEvents, 10);
    tick(20, 100);
    const size_t before = chartSamples().size();
    const long takenBefore = link->device->graph->samplesTaken();
    m.TmrGraphTest_Timer();
    ASSERT_EQ(m.TRate->text(), QStringLiteral("3"));
    tick(20, 3000);
    const auto samples = chartSamples();
    ASSERT_GT(samples.size(), before + 50);
    for (size_t k = 1; k < samples.size(); ++k)
        ASSERT_GT(samples[k][0], samples[k - 1][0]) << k;
    for (size_t k = before; k < samples.size(); ++k)
        ASSERT_NEAR(samples[k][0] - samples[k - 1][0], 3 * 15.6, 1.0) << k;
    // The samples after the resume are the device's new ones, each once.
    EXPECT_EQ(long(samples.size() - before), link->device->graph->samplesTaken() - takenBefore);
    EXPECT_EQ(managerReadOut(m.TPersi), QStringLiteral("0"));
}

// The link lost during the live trend: a port that failed (the device
// gone) and a device that stays silent on an open port. Within 2 s the
// window's caption says "Communication Lost" and the event log has a line;
// while lost the port is tried once a second; once the device answers the
// trend goes on by itself into the same chart, the outage a gap, the
// times from the device's counter, no sample twice.
TEST_F(GrafMngTest, LinkLostIsShownThrottledAndResumedIntoTheSameChart)
{
    for (const bool portGone : {true, false}) {
        SCOPED_TRACE(portGone ? "port gone" : "no answer");
        FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
        FrmGraf &g = form<FrmGraf>();
        const QString title = g.windowTitle();
        m.TRate->setText(QStringLiteral("1"));
        m.StartGrafico();
        tick(20, 2000);
        const size_t before = chartSamples().size();
        ASSERT_GT(before, 100u);

        if (portGone)
            link->port->gone = true;
        else
            link->device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
        const int setups = link->port->setups;
        const int exchanges = link->port->exchanges;
        tick(20, 1980);
        EXPECT_TRUE(m.m_Acq.m_bLinkLost);
        EXPECT_EQ(g.windowTitle(), title + QStringLiteral(" - Communication Lost"));
        EXPECT_FALSE(g.LbActPosition->isEnabled()) << "the read-outs show that they are old";
        EXPECT_EQ(link->events.count(QStringLiteral("Live graph: Communication Lost")), 1)
            << qPrintable(link->events.join('|'));
        EXPECT_EQ(m.CmdStart->text(), QStringLiteral("Stop"));
        tick(20, 8000);
        // 10 s away: at most one try a second (a set-up of the failed port,
        // or one poll of the silent device), besides the ones that found
        // the loss.
        if (portGone) {
            EXPECT_LE(link->port->setups - setups, 10);
            EXPECT_GE(link->port->setups - setups, 7);
            EXPECT_LE(link->port->exchanges - exchanges, 2);
        } else {
            EXPECT_EQ(link->port->setups, setups);
            EXPECT_LE(link->port->exchanges - exchanges, 1500 / 20 + 10);
        }
        EXPECT_EQ(link->events.count(QStringLiteral("Live graph: Communication Lost")), 1);
        EXPECT_EQ(chartSamples().size(), before);

        link->port->gone = false;
        link->device->clearFaults();
        tick(20, 1100);
        EXPECT_FALSE(m.m_Acq.m_bLinkLost);
        EXPECT_EQ(g.windowTitle(), title);
        EXPECT_TRUE(g.LbActPosition->isEnabled());
        EXPECT_EQ(link->events.count(QStringLiteral("Live graph: communication restored")), 1);
        tick(20, 3000);
        const auto samples = chartSamples();
        ASSERT_GT(samples.size(), before + 150);
        // Times step by the period everywhere, the gap by a whole number
        // of periods: the device's counter, not the time of the answer.
        size_t gaps = 0;
        for (size_t k = 1; k < samples.size(); ++k) {
            const double step = samples[k][0] - samples[k - 1][0];
            ASSERT_GT(step, 0) << k;
            const double periods = step / 15.6;
            ASSERT_NEAR(periods, std::floor(periods + 0.5), 0.1) << k;
            if (step > 20)
                ++gaps;
        }
        EXPECT_EQ(gaps, 1u);
        EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
        EXPECT_GT(m.m_Acq.m_GapSamples, 500);
        EXPECT_EQ(managerReadOut(m.TPersi), QStringLiteral("0"));
        m.StopGrafico();
        link->events.clear();
    }
}

// The adapter pulled while the trend runs: the trend's lines name the
// port's cause once it is known (once, for all the reopenings that meet
// it), in the words of the main window's Port Error lines, and the
// samples missed in the outage are put down to the port, not to a device
// that did not answer. A device silent on a port that works is still.
TEST_F(GrafMngTest, TrendLinesNameThePortThatFailed)
{
    const QString gone = QStringLiteral("port COM1 is gone from the PC (its adapter or cable was removed)");
    const struct {
        const char *name;
        bool portGone;
        QStringList causes; // the lines that say why, beside the loss itself
        QString missedCause;
    } cases[] = {
        {"adapter pulled", true, {QStringLiteral("Live graph: Communication Lost: ") + gone},
         QStringLiteral("(the port failed: ") + gone + QStringLiteral(")")},
        {"device silent", false, {}, QStringLiteral("(the device did not answer)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
        m.TRate->setText(QStringLiteral("1"));
        m.StartGrafico();
        tick(20, 2000);
        link->events.clear();
        link->eventStyles.clear();
        if (c.portGone)
            link->port->gone = true;
        else
            link->device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
        tick(20, 6000);
        ASSERT_TRUE(m.m_Acq.m_bLinkLost);
        link->port->gone = false;
        link->device->clearFaults();
        for (int k = 0; k < 200 && m.m_Acq.m_bLinkLost; ++k)
            tick(20, 20);
        ASSERT_FALSE(m.m_Acq.m_bLinkLost);
        tick(20, 500);
        m.StopGrafico();
        SCOPED_TRACE(qPrintable(link->events.join('|')));
        QStringList causes;
        QStringList missed;
        for (qsizetype i = 0; i < link->events.size(); ++i) {
            const QString &e = link->events[i];
            if (e.startsWith(QStringLiteral("Live graph: Communication Lost: "))) {
                causes << e;
                EXPECT_EQ(link->eventStyles[size_t(i)], int(vbCritical)) << "filed as an error";
            }
            if (e.contains(QStringLiteral(" samples missed ")))
                missed << e;
        }
        EXPECT_EQ(causes, c.causes);
        EXPECT_EQ(link->events.count(QStringLiteral("Live graph: Communication Lost")), 1);
        ASSERT_EQ(missed.size(), 1);
        EXPECT_TRUE(missed[0].endsWith(c.missedCause)) << missed[0].toStdString();
    }
}

// Starting the live trend logs "Communication Lost" only when the device
// gives no answer: not while its first answers refuse the poll with a
// response code (busy, not ready yet) for longer than the silence limit,
// nor after an earlier trend lost its port that has been opened again
// since (by the main window's polling). A silent device is still logged
// once, and its return once.
TEST_F(GrafMngTest, TrendStartLogsALossOnlyWhenTheDeviceGivesNoAnswer)
{
    using F = sim::SimFault;
    const struct {
        const char *name;
        std::optional<F> firstAnswers; // for the first 2.5 s of the trend
        bool portLostBefore;
        int losses;
    } cases[] = {
        {"answers at once", std::nullopt, false, 0},
        {"busy first", F{F::Busy, 0, -1, -1}, false, 0},
        {"refused first", F{F::ResponseCode, 16, -1, -1}, false, 0},
        {"port lost by an earlier trend", std::nullopt, true, 0},
        {"silent first", F{F::NoAnswer, 0, -1, -1}, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
        m.TRate->setText(QStringLiteral("1"));
        if (c.portLostBefore) {
            m.StartGrafico();
            tick(20, 500);
            link->port->gone = true;
            tick(20, 2000);
            ASSERT_TRUE(m.m_Acq.m_bLinkLost);
            m.StopGrafico();
            link->port->gone = false;
            ASSERT_TRUE(ReopenPortQuietly());
        }
        link->events.clear();
        if (c.firstAnswers)
            link->device->injectFault(*c.firstAnswers);
        m.StartGrafico();
        tick(20, 2500);
        link->device->clearFaults();
        const size_t before = chartSamples().size();
        tick(20, 3000);
        EXPECT_FALSE(m.m_Acq.m_bLinkLost);
        EXPECT_GT(chartSamples().size(), before + 50);
        EXPECT_EQ(link->events.count(QStringLiteral("Live graph: Communication Lost")), c.losses)
            << qPrintable(link->events.join('|'));
        EXPECT_EQ(link->events.count(QStringLiteral("Live graph: communication restored")), c.losses);
        m.StopGrafico();
    }
}

// Three outages of about 10 s in one live trend: the line silent while the
// device keeps its state, the line silent and the device restarted (a fresh
// device, its counter from its own start), the port gone and the device
// restarted. Each gap in the chart is as long as the silence within one
// block, the times stay on the period's grid, and the chart ends where the
// run does.
TEST_F(GrafMngTest, GapsAfterASilentOrRestartedDeviceLastAsLongAsTheSilence)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    m.TRate->setText(QStringLiteral("2"));
    m.StartGrafico();
    const double started = now;
    tick(20, 2000);
    enum Outage { Silent, SilentRestarted, PortGoneRestarted };
    std::vector<std::pair<double, double>> gaps; // chart time of the last sample before, silence
    for (const Outage outage : {Silent, SilentRestarted, PortGoneRestarted}) {
        SCOPED_TRACE(int(outage));
        ASSERT_FALSE(m.m_Acq.m_bLinkLost);
        const auto before = chartSamples();
        ASSERT_FALSE(before.empty());
        if (outage == PortGoneRestarted)
            link->port->gone = true;
        else
            link->device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
        const double lastAnswer = now;
        tick(20, 10300);
        ASSERT_TRUE(m.m_Acq.m_bLinkLost);
        if (outage == Silent) {
            link->device->clearFaults();
        } else {
            // A fresh device on the same port, started 1.5 s ago.
            link.reset();
            link = std::make_unique<sim::SimLink>(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
            link->device->setClock([this, t0 = now - 1500] { return now - t0; });
        }
        // Silent until the first answer, tried once a second.
        for (int k = 0; k < 100 && m.m_Acq.m_bLinkLost; ++k)
            tick(20, 20);
        ASSERT_FALSE(m.m_Acq.m_bLinkLost);
        gaps.emplace_back(before.back()[0], now - lastAnswer);
        tick(20, 3000);
    }
    m.StopGrafico();

    const auto samples = chartSamples();
    const double period = 31.2, block = 7 * period;
    size_t found = 0;
    for (size_t k = 1; k < samples.size(); ++k) {
        const double step = samples[k][0] - samples[k - 1][0];
        ASSERT_GT(step, 0) << k;
        ASSERT_NEAR(step / period, std::floor(step / period + 0.5), 0.1) << k;
        if (step < 1000)
            continue;
        ASSERT_LT(found, gaps.size());
        EXPECT_EQ(samples[k - 1][0], gaps[found].first) << "outage " << found;
        EXPECT_NEAR(step, gaps[found].second, block) << "outage " << found;
        ++found;
    }
    EXPECT_EQ(found, gaps.size());
    EXPECT_NEAR(samples.back()[0] - samples.front()[0], now - started, 2 * block) << "the chart ends with the run";
    EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
    EXPECT_EQ(m.m_Acq.m_LinkLosses, 3);
}

// The panel's read-outs after hand-made blocks of the device: a counter
// that wrapped, and a block that came too late.
TEST_F(GrafMngTest, PanelShowsCounterNewSamplesAndLosses)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    gDeviceSWVersion.SubKind = 2;
    m.StartGrafico();
    uint8_t counter = 0;
    int records = 0;
    link->device->setHandler(200, [&](sim::SimDevice &, const sim::SimRequest &) {
        Bytes d{counter, uint8_t(records), 0x17, 0x70};
        for (int k = 0; k < records; ++k) {
            Bytes r{0x13, 0x88, 0x13, 0x88, 0x07, 0xD0, 0x01, 0xF4, 0x00};
            unsigned sum = 0;
            for (uint8_t b : r)
                sum += b;
            r.push_back(uint8_t(sum));
            d.insert(d.end(), r.begin(), r.end());
        }
        return sim::SimAnswer{0, d, false};
    });
    struct Case {
        int32_t last;
        uint8_t counter;
        int records;
        const char *text1, *lostLast;
    };
    for (const Case &c : {Case{300, 45, 3, "301 1", "0"}, Case{100, 120, 4, "120 4", "16"}}) {
        SCOPED_TRACE(c.text1);
        m.m_Acq.m_LastCounter = c.last;
        counter = c.counter;
        records = c.records;
        const int points = form<FrmGraf>().Grafico.NumPunti();
        m.ContinuaGrafico();
        EXPECT_EQ(managerReadOut(m.Text1), QString::fromLatin1(c.text1));
        EXPECT_EQ(managerReadOut(m.TPersiLast), QString::fromLatin1(c.lostLast));
        EXPECT_EQ(form<FrmGraf>().Grafico.NumPunti() - points, c.text1[4] - '0');
    }
    EXPECT_EQ(managerReadOut(m.TPersi), QStringLiteral("16"));
    EXPECT_EQ(managerReadOut(m.TPersiMax), QStringLiteral("16"));
    EXPECT_EQ(managerReadOut(m.TNp(3)), QStringLiteral("1"));
    EXPECT_EQ(managerReadOut(m.TNp(4)), QStringLiteral("1"));
    EXPECT_EQ(m.m_Acq.m_LostEvents, 1);
}

TEST_F(GrafMngTest, PanelInitCloseAndCounters)
{
    FrmGrafMng &m = connect(sim::Family::QZ, "QZN_2.4.000 H");
    gModCom = 1;
    gTGraphHart = 11;
    m.m_Acq.m_bLongAddrOk = true;
    pendingWindowHooks().grafMngInit();
    EXPECT_FALSE(m.m_Acq.m_bLongAddrOk);
    EXPECT_EQ(m.TRate->text(), QStringLiteral("11"));
    EXPECT_EQ(m.TTmOutSet->text(), QStringLiteral("100"));
    EXPECT_FALSE(m.CmdDbgFrame->isHidden());
    gModCom = 0;

    // The parser counts into the panel; "Crc Fail" spoils one compare.
    m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
    m.m_Acq.m_bLongAddrOk = true;
    gDeviceSWVersion.SubKind = 2;
    m.TRate->setText(QStringLiteral("2"));
    m.StartGrafico();
    tick(20, 100);
    // Hidden, the panel's fields cost nothing at each exchange: they are
    // written when the panel is looked at.
    ASSERT_FALSE(m.isVisible());
    EXPECT_EQ(m.TCRCOk->text(), QStringLiteral("0"));
    EXPECT_GT(m.m_CrcOkCount, 3);
    const int ok = managerReadOut(m.TCRCOk).toInt();
    EXPECT_GT(ok, 3);
    m.CmdCrcSimulate->click();
    tick(20, 20);
    EXPECT_EQ(managerReadOut(m.TCrcErr), QStringLiteral("1"));
    EXPECT_EQ(managerReadOut(m.Terr), QStringLiteral("1"));
    EXPECT_FALSE(m.m_bSimulateCrcFail);
    int npTotal = 0;
    for (int i = 0; i <= 7; ++i)
        npTotal += managerReadOut(m.TNp(i)).toInt();
    EXPECT_GT(npTotal, 3);
    EXPECT_FALSE(managerReadOut(m.Text1).isEmpty());
    EXPECT_TRUE(pendingWindowHooks().grafRunning());

    // A new start clears the counters but TNp(6) and TNp(7).
    const QString np7 = managerReadOut(m.TNp(7));
    m.StopGrafico();
    m.StartGrafico();
    EXPECT_GE(managerReadOut(m.TNp(7)).toInt(), np7.toInt());
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(managerReadOut(m.TNp(i)), QStringLiteral("0")) << i;

    // While the frame debugger captures it shows the poll as the sent frame.
    FrmDebugFrame &dbg = form<FrmDebugFrame>();
    dbg.CkCapture->setChecked(true);
    tick(40, 40);
    EXPECT_EQ(dbg.rowCount(true), 18);
    EXPECT_TRUE(dbg.paneText(true).contains(QStringLiteral("\n11\t200\t"))) << qPrintable(dbg.paneText(true));
    dbg.CkCapture->setChecked(false);

    // EnableInterface reaches the Start button and the live window.
    m.EnableInterface(false);
    EXPECT_FALSE(m.CmdStart->isEnabled());
    m.EnableInterface(true);
    EXPECT_TRUE(m.CmdStart->isEnabled());

    // "Start" on the panel stops; the close box only hides.
    m.CmdStart->click();
    EXPECT_FALSE(m.m_bGrafRunning);
    EXPECT_FALSE(pendingWindowHooks().grafRunning());
    m.show();
    QApplication::processEvents();
    m.grab().save(picturePath(QStringLiteral("graf_mng_panel.png")));
    m.close();
    EXPECT_FALSE(m.isVisible());
    EXPECT_TRUE(formLoaded<FrmGrafMng>());

    // Shown with a graph kind below 2, the panel hides itself.
    gTipoGrafico = 1;
    m.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(m.isVisible());
    gTipoGrafico = 2;

    // With no port open, Start only empties the chart.
    gPortHandle = -1;
    m.StartStopGraf();
    EXPECT_FALSE(m.m_bGrafRunning);
}

} // namespace
