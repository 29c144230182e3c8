// The polls of a valve test's recording on the paced HART modem, from a
// device that answers at once to one that takes 200 ms, on the test clock:
// whatever goes on the line between two polls (a step command, the wave's
// command, a set-point write) and whatever pause brings a command to its
// time, each poll reaches the device within what its records span after
// the one before, less the plan's margin, and each planned command's first
// try goes within half a poll turn of its time. Judged by when the
// simulated device saw the polls. The recordings run as users' do, on the
// poll thread; also on the window's timer, which takes the turns when the
// thread cannot run; and on a busy PC: the thread woken late from its
// pauses, the window's thread held after a command's answer.
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "params/sw_version.h"
#include "sim/sim_graph.h"
#include "support/paced_valve_fixture.h"
#include "support/step_table.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

enum class ValveTest { Step, Wave, Signature };

enum class Path { Thread, Timer };

// A QZM's answer to 202 with numbered samples: the newest record's number;
// none for another answer.
std::optional<uint16_t> newestNumbered202(const sim::SimSentAnswer &a)
{
    if (a.command != 202 || a.bytes.empty())
        return std::nullopt;
    size_t k = 0;
    while (k < a.bytes.size() && a.bytes[k] == 0xFF)
        ++k;
    // Delimiter, long address, command, byte count, response code, status.
    const size_t data = k + 1 + 5 + 1 + 1 + 2;
    if (data + 4 > a.bytes.size() || a.bytes[k + 6] != 202 || a.bytes[data - 2] != 0)
        return std::nullopt;
    const int n = a.bytes[data + 1];
    constexpr size_t kRecord = 12; // actual, requested, number, tick, spool, pwm, sum
    const size_t newest = data + 4 + size_t(std::max(n - 1, 0)) * kRecord;
    if (n <= 0 || newest + kRecord > a.bytes.size())
        return std::nullopt;
    return uint16_t(a.bytes[newest + 4] << 8 | a.bytes[newest + 5]);
}

struct GapCase {
    ValveTest test;
    int turnaroundMs;
    Path path = Path::Thread;
    double threadWakesLateMs = 0;   // each pause of the poll thread ends that much late
    double windowHeldMs = 0;        // the window's thread held that long after a command's answer
    bool graphCommandUnknown = false; // the device's graph command not known yet (its first trend)
};

class PacedPollGap : public PacedValveFixture, public ::testing::WithParamInterface<GapCase> {
protected:
    TestWindow &startTest(ValveTest t)
    {
        switch (t) {
        case ValveTest::Step:
            // Steps close enough that each step command is planned as soon
            // as the one before is acknowledged.
            return startStep({{"50", "", "3"}, {"30", "0", "4"}, {"70", "0", "4"}, {"40", "0", "4"}, {"60", "0", "4"}});
        case ValveTest::Wave: {
            FrmTestFreq &w = form<FrmTestFreq>();
            return startWith(w, {{w.TFreq, "0.5"}, {w.TNrCicli, "8"}, {w.TStartTime, "0"}});
        }
        case ValveTest::Signature: {
            FrmValveSignature &w = form<FrmValveSignature>();
            return startWith(w, {{w.TIStart, "40"}, {w.TIEnd, "60"}, {w.TVelLimit, "4.0"}});
        }
        }
        throw std::logic_error("test");
    }
    // Notes when the device is asked for its samples while a recording
    // runs (a recording's first poll starts a new series), and when it
    // hears a test command.
    void notePolls()
    {
        sim::SimDevice::Handler command = device->handler(152);
        device->setHandler(152, [this, command](sim::SimDevice &d, const sim::SimRequest &r) {
            commands.push_back(d.nowMs());
            return command(d, r);
        });
        for (const uint8_t cmd : {uint8_t(151), uint8_t(200), uint8_t(202)}) {
            sim::SimDevice::Handler inner = device->handler(cmd);
            if (!inner)
                continue;
            device->setHandler(cmd, [this, inner](sim::SimDevice &d, const sim::SimRequest &r) {
                const FrmGrafMng &m = form<FrmGrafMng>();
                if (m.m_bGrafRunning) {
                    if (m.m_Acq.m_LastCounter == 0 || series.empty())
                        series.emplace_back();
                    series.back().push_back(d.nowMs());
                }
                return inner(d, r);
            });
        }
    }
    std::vector<std::vector<double>> series;
    std::vector<double> commands;
};

TEST_P(PacedPollGap, EveryPollWithinTheSpanLessTheMargin)
{
    const GapCase c = GetParam();
    openOn(true, c.graphCommandUnknown ? sim::Family::QZM : sim::Family::QZ);
    port->pace.turnaroundMs = c.turnaroundMs;
    if (c.path == Path::Timer)
        port->lendable = false;
    pollThread->wakeLateMs = c.threadWakesLateMs;
    windowHeldAfterCommandMs = c.windowHeldMs;
    notePolls();
    if (c.graphCommandUnknown) {
        // The first trend on a QZM: whether it speaks the graph command
        // 202 is learnt from the recording's start poll. (A QZ is known
        // not to from its identification.)
        ASSERT_EQ(gDeviceSWVersion.SubKind, 0) << "the row does not start with the graph command unknown";
        device->graph->numberedSamples = true;
    }
    TestWindow &w = startTest(c.test);
    ASSERT_EQ(w.TestStatus(), Running) << qPrintable(logMessages(*w.ListEvents).join('|'));
    ASSERT_TRUE(runTimers(
        w, [&w] { return w.TestStatus() != Running; }, 300000));
    ASSERT_EQ(w.TestStatus(), Ended) << qPrintable(logMessages(*w.ListEvents).join('|'));

    const double period = form<FrmGrafMng>().m_TimeInterval;
    if (c.graphCommandUnknown) {
        EXPECT_EQ(gDeviceSWVersion.SubKind, 1) << "the device's answer to 202 was not learnt";
        // The first block after the rate change holds samples taken at
        // the period before: none of it is charted at the new one, and the
        // recording's time zero is the device's. Each answer's newest
        // sample was taken at most a period before the device heard its
        // poll (the test clock here): with the chart's time of that
        // sample, each answer bounds the device's clock at the chart's
        // time zero from both sides, and all of them must agree. The
        // recording's own zero is the tick its poll went on the line less
        // the sample's time: the latest bound, less the poll's way.
        std::map<uint16_t, double> chartMs;
        std::vector<int32_t> v;
        uint8_t colour = 0;
        clsGraph &g = form<FrmGraf>().Grafico;
        for (bool first = true; g.GetAllCurveNextPoint(first, v, colour, 0); first = false)
            chartMs[uint16_t(v[4])] = v[0];
        double lo = -1e300, hi = 1e300;
        int answers = 0;
        for (const sim::SimSentAnswer &a : device->answersSent) {
            const std::optional<uint16_t> newest = newestNumbered202(a);
            if (!newest || !chartMs.count(*newest))
                continue;
            ++answers;
            const double charted = chartMs[*newest];
            lo = std::max(lo, a.heardMs - period - charted);
            hi = std::min(hi, a.heardMs - charted);
        }
        ASSERT_GT(answers, 10);
        EXPECT_LE(lo, hi) << "samples charted at times the device did not take them";
        const double recordingZero = now - form<FrmGrafMng>().TempoRegistrazione();
        const double pollWayMs = port->pace.bytesMs(18);
        EXPECT_LE(std::fabs(recordingZero + pollWayMs - hi), period)
            << "the recording's time zero against the device's";
    }
    // What the device's 7 records span, less the margin on what goes on
    // the line between the two polls' arrivals: a quarter of a poll's time
    // on this line (18 bytes asked, 90 answered, and the device's turn) and
    // 60 ms for a busy PC. With a command between them, the span less the
    // exchange timer's two ticks, and the margin on the command too (21
    // bytes and a 16-byte acknowledgement, and its turn). What a busy PC
    // made the thread wait beyond its pauses uses that much of the margin.
    const double pollMs = port->pace.bytesMs(18 + 90) + c.turnaroundMs;
    const double commandMs = port->pace.bytesMs(21 + 16) + c.turnaroundMs;
    const double bound = 7 * period - (0.25 * pollMs + 60) + c.threadWakesLateMs;
    const double boundWithCommand =
        7 * period - 2 * LinePlan::kTimerMs - (0.25 * (pollMs + commandMs) + 60) + c.threadWakesLateMs;
    double longest = 0, longestWithCommand = 0;
    size_t polls = 0;
    for (const auto &s : series) {
        polls += s.size();
        for (size_t k = 1; k < s.size(); ++k) {
            const bool between = std::any_of(commands.begin(), commands.end(),
                                             [&](double t) { return t > s[k - 1] && t < s[k]; });
            (between ? longestWithCommand : longest) = std::max(between ? longestWithCommand : longest, s[k] - s[k - 1]);
        }
    }
    EXPECT_GT(polls, 10u);
    EXPECT_LT(longest, bound) << "period " << period << " ms";
    EXPECT_LT(longestWithCommand, boundWithCommand) << "period " << period << " ms";
    std::printf("[ turnaround %d ms: period %.1f ms, longest poll to poll %.1f ms of %.1f, with a command %.1f of "
                "%.1f ]\n",
                c.turnaroundMs, period, longest, bound, longestWithCommand, boundWithCommand);

    // Each planned command goes now or after one more poll, whichever is
    // nearer its time: within half a poll turn (and the exchange timer's
    // tick after it), later by what the thread overslept.
    if (c.test == ValveTest::Step)
        ASSERT_FALSE(firstTryLateMs.empty()) << "the step commands are planned";
    const double halfTurn = (pollMs + LinePlan::kTimerMs) / 2 + LinePlan::kTimerMs + c.threadWakesLateMs;
    for (size_t k = 0; k < firstTryLateMs.size(); ++k)
        EXPECT_LE(std::fabs(firstTryLateMs[k]), halfTurn) << "command " << k;
    // With the recording's zero the device's (above), each goes within a
    // sample period of its time.
    if (c.graphCommandUnknown) {
        for (size_t k = 0; k < firstTryLateMs.size(); ++k)
            EXPECT_LE(std::fabs(firstTryLateMs[k]), period) << "command " << k;
    }
}

std::vector<GapCase> gapCases()
{
    std::vector<GapCase> out;
    for (const ValveTest t : {ValveTest::Step, ValveTest::Wave, ValveTest::Signature}) {
        for (const int turn : {0, 30, 80, 200})
            out.push_back(GapCase{.test = t, .turnaroundMs = turn});
        // The window's timer, as when the thread cannot run.
        out.push_back(GapCase{.test = t, .turnaroundMs = 30, .path = Path::Timer});
        // A busy PC: the window's thread held after each command's answer
        // for the load pause the plan allows, on either path; the thread
        // woken that late from each of its pauses.
        out.push_back(GapCase{.test = t, .turnaroundMs = 30, .windowHeldMs = 60});
        out.push_back(GapCase{.test = t, .turnaroundMs = 30, .path = Path::Timer, .windowHeldMs = 60});
        out.push_back(GapCase{.test = t, .turnaroundMs = 30, .threadWakesLateMs = 60});
    }
    // The first trend on a device: the step test's recording starts with
    // its graph command unknown.
    out.push_back(GapCase{.test = ValveTest::Step, .turnaroundMs = 30, .graphCommandUnknown = true});
    return out;
}

std::string gapName(const ::testing::TestParamInfo<GapCase> &info)
{
    const char *names[] = {"Step", "Wave", "Signature"};
    const GapCase &c = info.param;
    std::string name = std::string(names[int(c.test)]) + std::to_string(c.turnaroundMs) + "ms";
    if (c.path == Path::Timer)
        name += "OnTheTimer";
    if (c.threadWakesLateMs > 0)
        name += "ThreadWakesLate";
    if (c.windowHeldMs > 0)
        name += "WindowHeldAfterCommand";
    if (c.graphCommandUnknown)
        name += "GraphCommandUnknown";
    return name;
}

INSTANTIATE_TEST_SUITE_P(Turnarounds, PacedPollGap, ::testing::ValuesIn(gapCases()), gapName);

} // namespace
