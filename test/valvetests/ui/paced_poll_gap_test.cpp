// The polls of a valve test's recording on the paced HART modem, from a
// device that answers at once to one that takes 200 ms, on the test clock:
// whatever goes on the line between two polls (a step command, the wave's
// command, a set-point write) and whatever pause brings a command to its
// time, each poll reaches the device within what its records span after
// the one before, less the plan's margin. Judged by when the simulated
// device saw the polls.
#include "graphs/ui/frm_graf_mng.h"
#include "support/paced_valve_fixture.h"
#include "support/step_table.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

enum class ValveTest { Step, Wave, Signature };

struct GapCase {
    ValveTest test;
    int turnaroundMs;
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
    // runs; a recording's first poll starts a new series.
    void notePolls()
    {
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
};

TEST_P(PacedPollGap, EveryPollWithinTheSpanLessTheMargin)
{
    const GapCase c = GetParam();
    openOn(true);
    port->pace.turnaroundMs = c.turnaroundMs;
    notePolls();
    TestWindow &w = startTest(c.test);
    ASSERT_EQ(w.TestStatus(), Running) << qPrintable(logMessages(*w.ListEvents).join('|'));
    ASSERT_TRUE(runTimers(
        w, [&w] { return w.TestStatus() != Running; }, 300000));
    ASSERT_EQ(w.TestStatus(), Ended) << qPrintable(logMessages(*w.ListEvents).join('|'));

    const double period = form<FrmGrafMng>().m_TimeInterval;
    // What the device's 7 records span, less a quarter of a poll's time on
    // this line (18 bytes asked, 90 answered, and the device's turn) and
    // 60 ms for a busy PC.
    const double pollMs = port->pace.bytesMs(18 + 90) + c.turnaroundMs;
    const double bound = 7 * period - (0.25 * pollMs + 60);
    double longest = 0;
    size_t polls = 0;
    for (const auto &s : series) {
        polls += s.size();
        for (size_t k = 1; k < s.size(); ++k)
            longest = std::max(longest, s[k] - s[k - 1]);
    }
    EXPECT_GT(polls, 10u);
    EXPECT_LT(longest, bound) << "period " << period << " ms";
    std::printf("[ turnaround %d ms: period %.1f ms, longest poll to poll %.1f ms of %.1f ]\n", c.turnaroundMs, period,
                longest, bound);
}

std::vector<GapCase> gapCases()
{
    std::vector<GapCase> out;
    for (const ValveTest t : {ValveTest::Step, ValveTest::Wave, ValveTest::Signature})
        for (const int turn : {0, 30, 80, 200})
            out.push_back(GapCase{t, turn});
    return out;
}

std::string gapName(const ::testing::TestParamInfo<GapCase> &info)
{
    const char *names[] = {"Step", "Wave", "Signature"};
    return std::string(names[int(info.param.test)]) + std::to_string(info.param.turnaroundMs) + "ms";
}

INSTANTIATE_TEST_SUITE_P(Turnarounds, PacedPollGap, ::testing::ValuesIn(gapCases()), gapName);

} // namespace
