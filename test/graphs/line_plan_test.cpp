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

// The turns around a planned command, one row for each of its rules, on
// round figures: a 100 ms period, a poll turn of 200 ms and a command turn
// of 100 ms. What the device's 7 samples span is 700 - 2 x 5 = 690 ms; the
// margin on L ms of the line is L / 4 + 60. So the next poll may start
//   580 ms after the last one (690 - 200 / 4 - 60) with no command between,
//   555 ms (690 - 300 / 4 - 60) when a command went since that poll,
//   455 ms (555 - 100) less the command when it is to go first.
CommandTurns roundTurns() { return CommandTurns{100, 200, 100}; }

TEST(CommandTurns, LatestPollCountsTheCommandBetweenAndFirst)
{
    struct Case {
        bool commandFirst;
        bool commandSincePoll;
        double latestMs;
    };
    const Case cases[] = {
        {false, false, 580}, // a poll alone
        {false, true, 555},  // the command already went: its time in the margin
        {true, false, 455},  // it goes first: in the margin, and its own time off
        {true, true, 455},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.commandFirst << c.commandSincePoll);
        EXPECT_DOUBLE_EQ(roundTurns().latestPollMs(c.commandFirst, c.commandSincePoll), c.latestMs);
    }
}

TEST(CommandTurns, EachRuleDecidesItsTurn)
{
    struct Case {
        const char *rule;
        CommandTurns turns;
        double remainingMs;
        double sincePollMs;
        bool commandSincePoll;
        LineTurn turn;
    };
    const CommandTurns t = roundTurns();
    const Case cases[] = {
        // Due, or overdue: it goes now, whatever the line did.
        {"due", t, 0, 0, false, LineTurn::Command},
        {"overdue", t, -250, 600, true, LineTurn::Command},
        // 450 ms to go: two polls end before it (2 x 200) and 50 ms are
        // over, more than a tick. Just after a poll (0 + 5 <= 580) the
        // line pauses.
        {"pause after a poll", t, 450, 0, false, LineTurn::Hold},
        // 576 ms after the poll, a pause of a tick ends at 581 > 580: the
        // next poll goes now.
        {"no pause past the poll gap", t, 450, 576, false, LineTurn::Poll},
        // 560 ms after the poll: 565 <= 580 with no command since it, but
        // a command went since it (latest 555): a pause would make the next
        // poll late.
        {"pause with no command since the poll", t, 450, 560, false, LineTurn::Hold},
        {"command since the poll", t, 450, 560, true, LineTurn::Poll},
        // 403 ms to go: two polls and 3 ms over, within a tick: no pause
        // for so little, the polls go.
        {"over by less than a tick", t, 403, 0, false, LineTurn::Poll},
        // 150 ms to go: no poll ends before it, so the command goes first
        // and the next poll may start 455 ms after the last one. At 400,
        // 405 <= 455: the line pauses.
        {"pause before the command", t, 150, 400, false, LineTurn::Hold},
        // At 460, 465 > 455 (it would pause with the command counted only
        // in the margin, 480, or only off the gap, 555): no pause, and the
        // command's time is 150 ms away, nearer after one more poll of 200
        // (50 ms past it) than now: a poll.
        {"command first: nearer after a poll", t, 150, 460, false, LineTurn::Poll},
        // 80 ms to go at 500 (505 > 455): nearer now (80) than after a
        // poll (120): the command.
        {"command first: nearer now", t, 80, 500, false, LineTurn::Command},
        // A poll turn of nothing counts as 1 ms: 50 polls end before the
        // command, nothing is over: a poll.
        {"no poll turn", CommandTurns{100, 0, 100}, 50, 0, false, LineTurn::Poll},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(int(c.turns.plannedTurn(c.remainingMs, c.sincePollMs, c.commandSincePoll)), int(c.turn));
    }
}

TEST(CommandTurns, PollAtOnceAfterACommandWhenATickAndALoadPauseWouldMakeItLate)
{
    struct Case {
        double sincePollMs;
        bool atOnce;
    };
    // After the command the next poll may start 555 ms after the last one;
    // waiting for a tick (5) and a busy PC's pause (60) from 491 ends at
    // 556, late; from 490 at 555, in time.
    const Case cases[] = {{491, true}, {490, false}, {0, false}, {600, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sincePollMs);
        EXPECT_EQ(roundTurns().pollAtOnceAfterCommand(c.sincePollMs), c.atOnce);
    }
}

} // namespace
