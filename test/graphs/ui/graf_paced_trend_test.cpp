// The live trend on the test clock: the in-process simulated positioner, its
// samples numbered, on a line paced as the HART modem (1200 baud, the device
// answering 30 ms after a request) or the direct RS232 link (57600 baud),
// every exchange spending its time on the line on the test clock, the
// trend's timers run as Qt runs them. The simulated line cannot be lent to
// a thread (SimPortBackend cannot move), so the poll thread does not start
// here: every poll goes out from the exchange timer's turn on the window's
// thread, as on any port that cannot be lent. Nothing delays the program:
// no sample is lost. The window's thread held, or each poll's answer late
// on the line: the device overwrites samples before they are polled, and
// the program counts and says exactly those.
#include "common/ui/forms.h"
#include "common/util.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "params/sw_version.h"
#include "platform/port_library.h"
#include "sim/sim_graph.h"
#include "sim/sim_link.h"
#include "support/sample_account.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

namespace {

struct Device {
    sim::Family family;
    const char *name, *version;
};
constexpr Device kQZ{sim::Family::QZ, "QZ", "QZN_2.4.000 H"};
constexpr Device kQZM{sim::Family::QZM, "QZM", "QZM_2.2.011 H"};

class PacedTrend : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        gTipoGrafico = 2;
        installGrafMng();
        setTickSourceForTest([this] { return uint32_t(int64_t(now)); });
    }
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>()) {
            form<FrmGrafMng>().StopGrafico();
            form<FrmGrafMng>().m_Acq.m_Clock = nullptr;
        }
        setTickSourceForTest({});
        link.reset();
        NmqzTest::TearDown();
    }
    // The device on an open port paced as that line, its samples numbered;
    // the tool knows its version and long address, and the trend starts at
    // rate 1.
    FrmGrafMng &start(const Device &d, bool modem)
    {
        link = std::make_unique<sim::SimLink>(d.family, QString::fromLatin1(d.version), modem);
        link->device->setClock([this] { return now; });
        link->device->graph->numberedSamples = true;
        link->port->pace = modem ? sim::WirePace{1200, 30} : sim::WirePace{57600, 0};
        link->port->spend = [this](int ms) { now += std::max(ms, 0); };
        QString text = QString::fromLatin1(d.version);
        ConvertStringSWVersion(text, gDeviceSWVersion);
        gDeviceSWVersion.SubKind = 0;
        FrmGrafMng &m = form<FrmGrafMng>();
        m.Init();
        m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
        m.m_Acq.m_bLongAddrOk = true;
        m.m_Acq.m_Clock = [this] { return int64_t(now); };
        m.TRate->setText(QStringLiteral("1"));
        m.StartGrafico(true);
        return m;
    }
    // Runs the trend's timers for ms of the test clock as Qt runs them: the
    // exchange timer's turn armed again at its interval once a turn is
    // done, the 3 s check of losses and rate on its cadence; each exchange
    // takes the time the line gives it. freeAt(t): when the window's
    // thread, held at t, is free again (t when it is not held); a timer
    // that came due meanwhile runs then.
    void run(double ms, const std::function<double(double)> &freeAt = {})
    {
        FrmGrafMng &m = form<FrmGrafMng>();
        const double end = now + ms;
        double nextTurn = now + m.TimerProc->interval();
        double nextCheck = now + m.TmrGraphTest->interval();
        while (m.m_bGrafRunning) {
            const double due = std::min(nextTurn, nextCheck);
            if (due >= end)
                break;
            now = std::max(now, due);
            if (freeAt)
                now = std::max(now, freeAt(now));
            if (nextCheck <= nextTurn) {
                m.TmrGraphTest_Timer();
                nextCheck = now + m.TmrGraphTest->interval();
            } else {
                m.TimerProc_Timer();
                EXPECT_FALSE(portLent()) << "the polls stay on the window's thread";
                nextTurn = now + m.TimerProc->interval();
            }
        }
        now = std::max(now, end);
    }
    // The chart against the device's numbered samples, the acquisition's
    // counters and the event log; whatever does not add up, in words.
    QStringList unaccountedSamples(ChartAccount &a)
    {
        const FrmGrafMng &m = form<FrmGrafMng>();
        a = accountChart(form<FrmGraf>().Grafico, m.m_TimeInterval);
        return unaccounted(a, saidLosses(link->events), m.m_Acq.m_LostTotal, m.m_Acq.m_GapSamples, true);
    }
    double now = 1000;
    std::unique_ptr<sim::SimLink> link;
};

// ---------------------------------------------- nothing delays the program

struct Undelayed {
    const char *name;
    Device device;
    bool modem;
    int rate; // what the trend runs at: the modem's poll does not fit rate 1's block
};
void PrintTo(const Undelayed &c, std::ostream *os) { *os << c.name; }

class UndelayedTrend : public PacedTrend, public ::testing::WithParamInterface<Undelayed> {};

// 20 s of the trend: the device overwrote no sample before an answer
// carried it, and every sample from the first charted one to the newest the
// last answer carried is in the chart once, in order, at the time the
// device took it; nothing is counted or said lost.
TEST_P(UndelayedTrend, LosesNoSample)
{
    const Undelayed c = GetParam();
    FrmGrafMng &m = start(c.device, c.modem);
    run(20000);
    m.StopGrafico();
    EXPECT_EQ(m.m_Acq.m_Rate, c.rate);
    EXPECT_EQ(link->device->graph->unsent, 0);
    EXPECT_EQ(m.m_Acq.m_LostTotal, 0);
    EXPECT_TRUE(saidLosses(link->events).spans.empty()) << qPrintable(link->events.join('|'));
    ChartAccount a;
    const QStringList wrong = unaccountedSamples(a);
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(QStringLiteral("; ")));
    EXPECT_EQ(a.breaks, 0);
    EXPECT_EQ(a.missing, 0);
    // From its first sample to the newest the device sent: the whole run.
    ASSERT_FALSE(a.samples.empty());
    EXPECT_EQ(a.samples.back().number, link->device->graph->samplesTaken() - 1);
    EXPECT_GT(a.samples.back().timeMs - a.samples.front().timeMs, 20000 - 3000);
}

INSTANTIATE_TEST_SUITE_P(Lines, UndelayedTrend,
                         ::testing::Values(Undelayed{"Rs232QZ", kQZ, false, 1}, Undelayed{"Rs232QZM", kQZM, false, 1},
                                           Undelayed{"ModemQZ", kQZ, true, 11}, Undelayed{"ModemQZM", kQZM, true, 11}),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------ a delay made on purpose

struct Delay {
    const char *name;
    Device device;
    bool heldWindowThread; // else each poll's answer comes late
};
void PrintTo(const Delay &c, std::ostream *os) { *os << c.name; }

class DelayedTrend : public PacedTrend, public ::testing::WithParamInterface<Delay> {};

// On the direct link at rate 1 the device keeps 7 x 15.6 ms = 109 ms of
// samples. For 6 s either the window's thread is held 150 ms every 300 ms
// (the timer's turns wait) or every poll's answer reaches the line 100 ms
// late (a turn lasts some 130 ms). The device overwrites samples before an
// answer carries them; the program counts lost exactly the ones the device
// overwrote, says them in the event log with when, and charts every other
// sample once at its time. No block loses more than 10, so the rate stays.
TEST_P(DelayedTrend, LossIsCountedAndSaid)
{
    const Delay c = GetParam();
    FrmGrafMng &m = start(c.device, false);
    run(1000);
    const double from = now;
    if (c.heldWindowThread) {
        run(6000, [from](double t) {
            const double into = std::fmod(t - from, 300.0);
            return into < 150 ? t - into + 150 : t;
        });
    } else {
        sim::SimFault late;
        late.kind = sim::SimFault::Late;
        late.command = m.m_Acq.m_ExpectedCmd;
        late.count = -1;
        late.delayMs = 100;
        link->device->injectFault(late);
        run(6000);
        link->device->clearFaults();
    }
    run(1000);
    m.StopGrafico();
    const long overwritten = link->device->graph->unsent;
    EXPECT_GT(overwritten, 20) << "the delay cost samples";
    EXPECT_EQ(m.m_Acq.m_Rate, 1);
    EXPECT_EQ(m.m_Acq.m_LostTotal, overwritten);
    EXPECT_EQ(saidLosses(link->events).count, overwritten) << qPrintable(link->events.join('|'));
    EXPECT_EQ(m.m_Acq.m_GapSamples, 0);
    ChartAccount a;
    const QStringList wrong = unaccountedSamples(a);
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(QStringLiteral("; ")));
    EXPECT_EQ(a.breaks, 0);
    EXPECT_EQ(a.missing, overwritten);
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayedTrend,
                         ::testing::Values(Delay{"HeldWindowThreadQZ", kQZ, true},
                                           Delay{"HeldWindowThreadQZM", kQZM, true}, Delay{"LateAnswersQZ", kQZ, false},
                                           Delay{"LateAnswersQZM", kQZM, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
