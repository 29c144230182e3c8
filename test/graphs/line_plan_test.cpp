// The acquisition's plan with numbers: what a poll and a command take on
// the HART modem and on RS232, the rate that holds them with the margin,
// the pause allowed before a planned command, and the shortest step wait
// with figures, from a quiet line to a slow device.
#include "graphs/line_plan.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A poll of command 200 on a QZ (18 bytes) and its full answer (90 bytes).
constexpr int kPollBytes = 108;
// A step command (21 bytes) and its bare acknowledgement (16 bytes).
constexpr int kCommandBytes = 37;

LinePlan plan(bool modem, double turnMs) { return LinePlan(LineTurns{modem, turnMs, -1}); }

TEST(LinePlan, WireTimeIsElevenBitsAByteAtTheLinesBaud)
{
    EXPECT_NEAR(plan(true, 0).wireMs(120), 1100.0, 1e-9);  // 120 x 11 / 1200 s
    EXPECT_NEAR(plan(false, 0).wireMs(576), 110.0, 1e-9); // 576 x 11 / 57600 s
    EXPECT_DOUBLE_EQ(plan(true, 30).exchangeMs(120), 1130.0);
    // Nothing measured yet: the unmeasured turn.
    EXPECT_DOUBLE_EQ(plan(true, -1).exchangeMs(120), 1150.0);
}

// The rate a step run records at, from a quiet line (no turn) to a slow
// device (200 ms a turn): the span of the device's 7 samples at that rate
// holds a poll, a command and the margin; the rate below does not.
TEST(LinePlan, RateHoldsAPollACommandAndTheMargin)
{
    struct Case {
        bool modem;
        double turnMs;
        int rate;
    };
    const Case cases[] = {
        // Modem: 990.0 + 339.2 ms of wire.
        {true, 0, 16},   // 1329.2 ms: x 1.25 + 60 = 1721.5; 7 x 16 x 15.6 - 10 = 1737.2
        {true, 30, 17},  // 1389.2 ms: 1796.5; 1846.4 at rate 17
        {true, 200, 21}, // 1729.2 ms: 2221.5; 2283.2 at rate 21
        // RS232: 20.6 + 7.1 ms of wire.
        {false, 0, 1},   // 27.7 ms: 94.6; 99.2 at rate 1
        {false, 5, 2},   // 37.7 ms: 107.1
        {false, 200, 6}, // 427.7 ms: 594.6; 645.2 at rate 6
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.modem ? "modem" : "RS232") + ", turn " + std::to_string(c.turnMs));
        const LinePlan p = plan(c.modem, c.turnMs);
        const double poll = p.exchangeMs(kPollBytes);
        const double command = p.exchangeMs(kCommandBytes);
        EXPECT_EQ(p.rateFor(poll, command, 1, 255), c.rate);
        // The margin is kept: a quarter of the line's time and a pause of a
        // busy PC are free at the rate chosen, not at the one below.
        const double line = poll + command;
        EXPECT_GE(LinePlan::spanMs(c.rate * LinePlan::kTickMs), line * 1.25 + 60);
        if (c.rate > 1) {
            EXPECT_LT(LinePlan::spanMs((c.rate - 1) * LinePlan::kTickMs), line * 1.25 + 60);
        }
    }
    // The rate box's own rate is kept when it holds them; none within the
    // cap gives 0.
    const LinePlan modem = plan(true, 30);
    EXPECT_EQ(modem.rateFor(modem.exchangeMs(kPollBytes), modem.exchangeMs(kCommandBytes), 20, 255), 20);
    EXPECT_EQ(modem.rateFor(modem.exchangeMs(kPollBytes), modem.exchangeMs(kCommandBytes), 1, 16), 0);
}

// A measured poll turn longer than the estimate is what the plan counts.
TEST(LinePlan, MeasuredPollTurnReplacesTheEstimate)
{
    EXPECT_DOUBLE_EQ(LinePlan(LineTurns{true, 30, -1}).pollTurnMs(kPollBytes), 990.0 + 30 + 5);
    EXPECT_DOUBLE_EQ(LinePlan(LineTurns{true, 30, 1400}).pollTurnMs(kPollBytes), 1405.0);
    // A measured turn shorter than the bytes' wire time is not believed.
    EXPECT_DOUBLE_EQ(LinePlan(LineTurns{true, 30, 500}).pollTurnMs(kPollBytes), 990.0 + 5);
}

// The pause allowed after a poll: what the span leaves beyond the poll, the
// command and the margin; none when they do not fit.
TEST(LinePlan, HoldLeavesTheMarginFree)
{
    const LinePlan p = plan(true, 30);
    const double period = 17 * LinePlan::kTickMs; // span 1846.4 ms
    const double poll = p.exchangeMs(kPollBytes);  // 1020.0
    EXPECT_NEAR(p.holdMs(period, poll, 0), 1846.4 - (1020.0 * 1.25 + 60), 1e-3);
    EXPECT_NEAR(p.holdMs(period, poll, p.exchangeMs(kCommandBytes)), 1846.4 - (1389.1667 * 1.25 + 60), 1e-3);
    EXPECT_EQ(p.holdMs(11 * LinePlan::kTickMs, poll, p.exchangeMs(kCommandBytes)), 0.0);
}

// The wait named before a run keeps room for what a plateau loses: the
// sample the step arrives in and the two the settle measure does not count
// (23 periods, or the last second and 4 periods), and the step command's
// own time on the line. On the modem at rate 18 a 6.0 s wait gave plateaus
// of 18 counted samples: the wait named is well above it.
TEST(LinePlan, ShortestStepWaitKeepsRoomForTheUncountedSamplesAndTheCommand)
{
    const LinePlan modem = plan(true, 30);
    const double command = modem.exchangeMs(kCommandBytes) + LinePlan::kTimerMs; // 374.2
    struct Case {
        double periodMs;
        double commandMs;
        double waitMs;
    };
    const Case cases[] = {
        {18 * LinePlan::kTickMs, command, 6900.0}, // 6458.4 + 374.2
        {17 * LinePlan::kTickMs, command, 6500.0}, // 6099.6 + 374.2
        {18 * LinePlan::kTickMs, 0, 6500.0},       // 6458.4
        // RS232: the last second with 4 periods before it, and the command.
        {2 * LinePlan::kTickMs, plan(false, 1).exchangeMs(kCommandBytes) + LinePlan::kTimerMs, 1200.0}, // 1124.8 + 13.1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.periodMs);
        SCOPED_TRACE(c.commandMs);
        EXPECT_DOUBLE_EQ(LinePlan::shortestStepWaitMs(c.periodMs, c.commandMs), c.waitMs);
        // A wait of the 20 samples and one period, as named before, is short.
        EXPECT_GT(c.waitMs, 21 * c.periodMs);
    }
}

// The wait named before a step run holds for every run on that line: it
// is taken at the longest period the plan may take (the rate cap) and the
// slowest turn at which a poll and the step command still fit there, so no
// turn the line measures later, at whatever rate the plan then takes, needs
// a longer one, and the figure does not move with the turn measured now.
TEST(LinePlan, TheStepWaitNamedHoldsForEveryTurnThePlanTakes)
{
    struct Case {
        bool modem;
        int cap; // the rate cap: 2 x 11 on the modem, 3 x 2 on RS232
        double waitMs;
    };
    const Case cases[] = {
        // 23 periods of 343.2 ms, and 339.2 + 268.4 + 5 ms for the command.
        {true, 22, 8600.0},
        // 23 periods of 93.6 ms, and 7.1 + 220.2 + 5 ms.
        {false, 6, 2400.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modem ? "modem" : "RS232");
        const double longest = c.cap * LinePlan::kTickMs;
        for (double measured : {-1.0, 0.0, 30.0, 200.0}) {
            const LinePlan now = plan(c.modem, measured);
            EXPECT_DOUBLE_EQ(LinePlan::shortestStepWaitMs(
                                 longest, now.longestCommandMs(longest, kPollBytes, kCommandBytes)),
                             c.waitMs)
                << "named with a turn of " << measured << " ms measured";
        }
        // The slowest turn still fits at the cap; a slower one does not.
        const double slowest = plan(c.modem, 0).largestTurnMs(longest, kPollBytes, kCommandBytes);
        for (const auto &[turn, rate] : {std::pair{slowest, c.cap}, std::pair{slowest + 1, 0}}) {
            const LinePlan p = plan(c.modem, turn);
            EXPECT_EQ(p.rateFor(p.exchangeMs(kPollBytes), p.exchangeMs(kCommandBytes), 1, c.cap), rate) << turn;
        }
        for (double turn = 0; turn <= slowest; turn += 1) {
            const LinePlan p = plan(c.modem, turn);
            const int rate = p.rateFor(p.exchangeMs(kPollBytes), p.exchangeMs(kCommandBytes), 1, c.cap);
            ASSERT_GT(rate, 0) << turn;
            EXPECT_LE(LinePlan::shortestStepWaitMs(rate * LinePlan::kTickMs,
                                                   p.exchangeMs(kCommandBytes) + LinePlan::kTimerMs),
                      c.waitMs)
                << "a turn of " << turn << " ms, rate " << rate;
        }
    }
}

} // namespace
