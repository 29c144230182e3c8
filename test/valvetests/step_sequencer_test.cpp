// The step response run's window-free rules: the longest ramp a step can
// carry, the values of one step command, reading the step table from the
// grid's texts, what the command cannot carry, and the start target after
// the position limits.
#include "valvetests/step_sequencer.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

TEST(StepSequencer, MaxStepRampaIsTheRampValueLimitOverTheStep)
{
    struct Case {
        double step, limit;
    };
    for (const Case c : {Case{0.005, 0}, Case{0.01, 0.03}, Case{10, 32.77}, Case{50, 163.84}, Case{100, 327.67},
                         Case{250, 327.67}, Case{-5, 0}})
        EXPECT_DOUBLE_EQ(MaxStepRampa(c.step), c.limit) << c.step;
}

TEST(StepSequencer, StepCommandValuesAndBytes)
{
    struct Case {
        float target, previous, ramp;
        int16_t t, r;
        bool capped;
    };
    for (const Case c : {
             Case{50, 0, 5, 5000, 1000, false},      // 5 s over 50 %: 10 s per 100 %
             Case{50, 0, 0, 5000, 0, false},         // an immediate step
             Case{10, 0, 32.77f, 1000, 32767, true}, // 32770 does not fit
             Case{0.125f, 0, 0, 12, 0, false},       // ties to even
             Case{0.375f, 0, 0, 38, 0, false},
             Case{30, 30, 4, 3000, 0, false},    // no travel: immediate, never a division by zero
             Case{20, 80, 6, 2000, 1000, false}, // downwards
             Case{-1, 0, 1, -100, 10000, false},
         }) {
        const StepCommandValues v = CalcolaComandoStep(c.target, c.previous, c.ramp);
        EXPECT_EQ(v.target, c.t) << c.target;
        EXPECT_EQ(v.ramp, c.r) << c.target << " " << c.ramp;
        EXPECT_EQ(v.rampCapped, c.capped) << c.target;
    }
    const auto b = PayloadComandoStep(CalcolaComandoStep(50, 0, 5));
    EXPECT_EQ(b, (std::array<uint8_t, 4>{0x13, 0x88, 0x03, 0xE8}));
    const auto n = PayloadComandoStep(CalcolaComandoStep(-1, 0, 1));
    EXPECT_EQ(n, (std::array<uint8_t, 4>{0xFF, 0x9C, 0x27, 0x10}));
}

// A grid of texts: rows of {target, ramp, wait}.
LetturaSteps leggi(const QList<QStringList> &rows, StepTable &t)
{
    return LeggiSteps(
        int32_t(rows.size()), [&rows](int32_t r, int32_t c) { return rows.value(r - 1).value(c - 1); }, t);
}

TEST(StepSequencer, ReadingTheTableGivesCountDurationAndTheFirstBadCell)
{
    StepTable t{};
    // Only the start point: 5 s and its wait; its ramp cell is never read.
    LetturaSteps r = leggi({{"10", "--", "4"}}, t);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.duration, 9);
    EXPECT_FLOAT_EQ(t[0].RampTime, 0);
    EXPECT_FLOAT_EQ(t[0].StepTime, 4);

    // Rounded at each addition: 6.5 -> 6, 7.5 -> 8, 10.5 -> 10.
    r = leggi({{"0", "--", "1.5"}, {"10", "0", "1.5"}, {"20", "0", "2.5"}}, t);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.duration, 10);

    // Both separators; ramp and wait add up into the step time.
    r = leggi({{"0", "--", "1"}, {"12,5", "2.25", "3,5"}}, t);
    ASSERT_TRUE(r.ok);
    EXPECT_FLOAT_EQ(t[1].Target, 12.5f);
    EXPECT_FLOAT_EQ(t[1].StepTime, 5.75f);

    struct Bad {
        QList<QStringList> rows;
        const char *message;
    };
    const QStringList ok{"50", "1", "1"};
    for (const Bad &b : {
             Bad{{}, "Test parameters not defined"}, Bad{{{"x", "--", "1"}}, "Start Point Not Correct"},
             Bad{{{"0", "--", "1"}, ok, {"", "", ""}}, "Value of Step 2 Not Correct"}, // an empty new row
             Bad{{{"0", "--", "1"}, {"50", "abc", "1"}}, "Value of Ramp Time 1 Not correct"},
             Bad{{{"0", "--", ""}}, "Value of Wait Time 0 Not correct"},
             Bad{{{"0", "--", "1"}, {"1e40", "1", "1"}}, "Value of Step 1 Not Correct"},      // beyond single precision
             Bad{{{"0", "--", "1"}, {"50", "1", "3e9"}}, "Value of Wait Time 1 Not correct"}, // duration beyond 32 bits
         }) {
        const LetturaSteps e = leggi(b.rows, t);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.message, QString::fromLatin1(b.message));
    }
    // At most 101 rows, as the records.
    QList<QStringList> many(101, ok);
    EXPECT_TRUE(leggi(many, t).ok);
    many << ok;
    const LetturaSteps tooMany = leggi(many, t);
    EXPECT_FALSE(tooMany.ok);
    EXPECT_EQ(tooMany.message, QStringLiteral("Too many steps (at most 100)"));
}

TEST(StepSequencer, WhatTheStepCommandCannotCarryIsNamed)
{
    StepTable t{};
    t[0] = {10, 0, 0, 2, 2};
    t[1] = {50, 0, 1, 1, 2};
    t[2] = {327.67f, 0, 0, 1, 1};
    EXPECT_EQ(VerificaStepsInviabili(t, 3), QString());
    struct Case {
        int row;
        DatiStep s;
        const char *message;
    };
    for (const Case &c : {
             Case{2, {327.68f, 0, 0, 1, 1}, "Value of Step 2 Not Correct"},
             Case{2, {-327.69f, 0, 0, 1, 1}, "Value of Step 2 Not Correct"},
             Case{0, {400, 0, 0, 1, 1}, "Start Point Not Correct"},
             Case{1, {50, 0, -1, 1, 0}, "Value of Ramp Time 1 Not correct"},
             Case{1, {50, 0, 1, -0.5f, 0.5f}, "Value of Wait Time 1 Not correct"},
             Case{0, {10, 0, 0, -2, -2}, "Value of Wait Time 0 Not correct"},
         }) {
        StepTable u = t;
        u[size_t(c.row)] = c.s;
        EXPECT_EQ(VerificaStepsInviabili(u, 3), QString::fromLatin1(c.message)) << c.row;
    }
    // Rows past the count are not looked at.
    StepTable u = t;
    u[3] = {1000, 0, -1, -1, -2};
    EXPECT_EQ(VerificaStepsInviabili(u, 3), QString());
}

TEST(StepSequencer, StartTargetIsClampedThenLimited)
{
    struct Case {
        float start;
        const char *lower, *upper;
        int lowerMode, upperMode;
        float expected;
    };
    for (const Case c : {
             Case{120, "0", "100", 0, 0, 100},                             // clamped to 0..100
             Case{-5, "0", "100", 0, 0, 0}, Case{90, "0", "80", 0, 1, 80}, // Limit: the limit
             Case{90, "0", "80", 0, 2, 100},                               // Cut Off: the end
             Case{90, "0", "80", 0, 3, 90},                                // Soft CutOff: unchanged here
             Case{70, "0", "80", 0, 1, 70}, Case{10, "20", "100", 1, 0, 20}, Case{10, "20", "100", 2, 0, 0},
             Case{10, "20,5", "100", 1, 0, 20.5f},                            // both limit fields read "," as "."
             Case{90, "0", "80.5", 0, 1, 80.5f}, Case{90, "0", "x", 0, 1, 0}, // no number: 0
             Case{50, "", "", -1, -1, 50},                                    // nothing selected
         }) {
        const LimitiPosizione l{QString::fromLatin1(c.lower), QString::fromLatin1(c.upper), c.lowerMode, c.upperMode};
        EXPECT_FLOAT_EQ(PosizioneIniziale(c.start, l), c.expected) << c.start << " " << c.lower << " " << c.upper;
    }
}

} // namespace
