// The holes of a recording and the words a run ends with over them.
#include "valvetests/recording_holes.h"

#include <gtest/gtest.h>

namespace {

std::vector<double> every(double period, int n, double from = 0)
{
    std::vector<double> t;
    for (int k = 0; k < n; ++k)
        t.push_back(from + k * period);
    return t;
}

TEST(RecordingHoles, StepsOverOneAndAHalfPeriodsAreHoles)
{
    const double p = 200;
    struct Case {
        const char *name;
        std::vector<double> times;
        int missing;
        size_t holes;
    };
    std::vector<double> late = every(p, 10);
    late.push_back(late.back() + 1.5 * p); // one and a half periods: no hole
    std::vector<double> oneGone = every(p, 10);
    oneGone.push_back(oneGone.back() + 2 * p);
    std::vector<double> two = every(p, 5);
    for (double t : every(p, 5, 4 * p + 3 * p)) // three periods: two missing
        two.push_back(t);
    for (double t : every(p, 5, two.back() + 52 * p)) // 51 missing
        two.push_back(t);
    const Case cases[] = {
        {"whole", every(p, 50), 0, 0},
        {"empty", {}, 0, 0},
        {"one sample", {0}, 0, 0},
        {"a late sample", late, 0, 0},
        {"one missing", oneGone, 1, 1},
        {"two holes", two, 53, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingHoles h = findRecordingHoles(c.times, p);
        EXPECT_EQ(h.missing, c.missing);
        EXPECT_EQ(h.holes.size(), c.holes);
        EXPECT_EQ(h.whole(), c.holes == 0);
    }
}

TEST(RecordingHoles, WordsNameCountWhereAndWhy)
{
    const double p = 218.4;
    std::vector<double> t = every(p, 5); // last sample at 873.6 ms
    for (double x : every(p, 10, t.back() + 52 * p))
        t.push_back(x);
    const std::vector<NotedLoss> noted = {{HoleCause::OverrunAfterNoAnswer, 1092, 11000}};
    const RecordingHoles h = findRecordingHoles(t, p, noted);
    ASSERT_EQ(h.holes.size(), 1u);
    EXPECT_EQ(incompleteRunWords(h), QStringLiteral("Test completed with 51 samples missing (11.4 s from 0.9 s: the "
                                                    "device's buffer ran over while an answer was lost)"));
    // An answer this program dropped is said as its own, not the device's.
    EXPECT_EQ(incompleteRunWords(findRecordingHoles(t, p, {{HoleCause::AnswerDroppedLate, 1092, 11000}})),
              QStringLiteral("Test completed with 51 samples missing (11.4 s from 0.9 s: an answer came whole after "
                             "its wait and this program dropped it)"));
    // Nothing noted there: said as such.
    EXPECT_EQ(incompleteRunWords(findRecordingHoles({0, 200, 600}, 200)),
              QStringLiteral("Test completed with 1 sample missing (0.4 s from 0.2 s: the samples did not arrive)"));
    EXPECT_EQ(incompleteRunWords(findRecordingHoles(every(p, 9), p)), QString());
    // The noted loss that covers most of a hole gives its cause.
    const RecordingHoles two = findRecordingHoles(
        {0, 100, 1100, 1200}, 100,
        {{HoleCause::Overrun, 150, 250}, {HoleCause::DeviceSilent, 300, 1000}});
    EXPECT_EQ(incompleteRunWords(two),
              QStringLiteral("Test completed with 9 samples missing (1.0 s from 0.1 s: the device did not answer)"));
    // More than three holes: three named, the rest counted.
    EXPECT_EQ(incompleteRunWords(findRecordingHoles({0, 300, 600, 900, 1200, 1500}, 100)),
              QStringLiteral("Test completed with 10 samples missing (0.3 s from 0.0 s: the samples did not arrive; "
                             "0.3 s from 0.3 s: the samples did not arrive; 0.3 s from 0.6 s: the samples did not "
                             "arrive; 2 more holes)"));
}

} // namespace
