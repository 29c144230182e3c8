/*
 * Checks how step response results are presented: as text in a grid, as RTF report tables and as a
 * zoom window on the chart. Results holds a hand-written step table and result set.
 * MostraRisultati turns the results into grid cells, and the RTF tables of results are then built
 * from that grid, so it has to be filled first. The zoom tests use no grid: ZoomChart synthesises
 * a recording with steprec, draws on a recording canvas and reads the visible range back from the
 * canvas scale after ZoomSuStep.
 */
#include "valvetests/step_results.h"

#include "chart/cls_graph.h"
#include "chart/recording_canvas.h"
#include "common/vb.h"
#include "step_recording.h"
#include "test_support.h"
#include "valvetests/grid_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class Grid : public GridStore {};

class StepResultsTest : public NmqzTest {};

// Three steps: 1 fully measured, 2 with a settle measure that found nothing,
// 3 settled without TStep and without a gain.
struct Results {
    StepTable steps{};
    StepResults res{};
    // Counts the start row as well as the three steps, so the results sit at indices 1 to 3 and
    // res[0] keeps its defaults.
    int32_t n = 4;

    Results()
    {
        const float targets[] = {20, 60, 30, 30};
        for (int i = 0; i < 4; ++i) {
            steps[size_t(i)].Target = targets[i];
            steps[size_t(i)].Expected = targets[i];
            steps[size_t(i)].RampTime = 0.5f * float(i);
            steps[size_t(i)].WaitTime = 5 + float(i);
        }
        // Positions and the error are in hundredths of a percent and times in ms: 5999 reached at
        // 1850 appears as "59.99   At   1.85" and error 1 as "0.01". The overshoot is already in
        // percent, and the gain 0.99975 rounds to "1.00".
        RisultatoStep &a = res[1];
        a = {6000, 5999, true, 250, 1.25f, 1700, 650, 950, 1, 1850, 0.99975f};
        // The false flag alone must turn error, reached position and gain into dashes: the stored
        // 0 and 1 are ordinary values that would otherwise be printed.
        RisultatoStep &b = res[2];
        b = {3000, 3000, false, 200, 0, -1, 600, 900, 0, 0, 1};
        // A time of -1 or a NaN gain means not measured and gives a dash, while 0 is a real value:
        // overshoot 0 prints "0.00" and time 0 prints "At   0.00".
        RisultatoStep &c = res[3];
        c = {3000, 3003, true, -1, 0, -1, -1, -1, 3, 0, std::numeric_limits<float>::quiet_NaN()};
    }
};

} // namespace

TEST_F(StepResultsTest, ResultsGridShowsMeasuredValuesAndDashes)
{
    Results r;
    Grid g;
    g.setCols(3);
    g.setRows(7);
    // Leftover size and text from an earlier use, so the checks below show that the fill sets its
    // own dimensions.
    g.setData(5, 3, QStringLiteral("old"));
    MostraRisultati(g, r.res, r.n);
    // Rows and Cols give the highest index, not a count: with header row 0 and label column 0, the
    // values 3 and 9 mean 4 by 10 cells.
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.Cols(), 9);
    EXPECT_FALSE(g.Editable());
    EXPECT_FALSE(g.Sizable());
    const QStringList header{QString(),
                             QStringLiteral(" Req Pos.[%]"),
                             QStringLiteral(" Dead T[sec]"),
                             QStringLiteral(" T63 [sec]"),
                             QStringLiteral(" T86 [sec]"),
                             QStringLiteral(" TStep [sec]"),
                             QStringLiteral(" OverSh. [%]"),
                             QStringLiteral(" Error [%]"),
                             QStringLiteral(" R.Step [%] At [sec]"),
                             QStringLiteral(" Gz")};
    const int widths[] = {60, 70, 70, 60, 60, 65, 70, 60, 100, 40};
    for (int c = 0; c <= 9; ++c) {
        EXPECT_EQ(g.data(0, c), header[c]);
        EXPECT_EQ(g.FldWidth(0, c), widths[c]);
    }
    const QStringList rows[] = {
        {"Step 1", "60.00 ", "0.25 ", "0.65 ", "0.95 ", "1.70 ", "1.25 ", "0.01 ", "59.99   At   1.85 ", "1.00 "},
        // Settle measure found nothing: dead time and marks only.
        {"Step 2", "30.00 ", "0.20 ", "0.60 ", "0.90 ", "-- ", "-- ", "-- ", "-- ", "-- "},
        // Settled, without TStep and without a gain.
        {"Step 3", "30.00 ", "-- ", "-- ", "-- ", "-- ", "0.00 ", "0.03 ", "30.03   At   0.00 ", "-- "},
    };
    for (int i = 1; i <= 3; ++i) {
        for (int c = 0; c <= 9; ++c)
            EXPECT_EQ(g.data(i, c), rows[i - 1][c]) << i << "," << c;
        EXPECT_EQ(g.FldAlign(i, 0), 0);
        EXPECT_EQ(g.FldAlign(i, 5), 1);
    }
    EXPECT_TRUE(g.AutoRedraw());

    // Trimming keeps the header and a single row, whose Step 1 text must be gone.
    TagliaRisultati(g);
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.data(1, 1), QString());
}

TEST_F(StepResultsTest, ReportTablesAreTheExactRtf)
{
    Results r;
    Grid g;
    MostraRisultati(g, r.res, r.n);

    // The count 3 includes the start row, so the fourth row is left out. The start row shows "--"
    // although its RampTime is 0; row 1 has ramp 0.5 * 1 and wait 5 + 1.
    EXPECT_EQ(
        TabellaSteps(r.steps, 3),
        QStringLiteral("{\\rtf1 \\trgaph40\\trleft-30\\cellx0600\\cellx1900\\cellx3600\\cellx5200 "
                       "\\intbl  Step\\cell  End Point [%]\\cell  Ramp Time [sec]\\cell  Wait Time [sec]\\cell \\row "
                       " (Start) \\cell  20.00 \\cell  -- \\cell  5.00 \\cell  \\row "
                       " 1 \\cell  60.00 \\cell  0.50 \\cell  6.00 \\cell  \\row "
                       " 2 \\cell  30.00 \\cell  1.00 \\cell  7.00 \\cell  \\row }"));

    // Here 2 is the grid row, hence Step 2, and the table has no Step column.
    EXPECT_EQ(TabellaSingoloRisultato(g, 2),
              QStringLiteral("{\\rtf1 \\trgaph40\\trleft-30\\cellx1100\\cellx2250\\cellx3150\\cellx4050\\cellx5150"
                             "\\cellx6250\\cellx7150\\cellx8750\\cellx9450 "
                             "\\intbl Req Pos.[%]\\cell Dead T[sec]\\cell "
                             " T63[sec]\\cell  T86[sec]\\cell  TStep[sec]\\cell  OverSh.[%]\\cell  Error[%]\\cell "
                             " R.Step[%] At[sec]\\cell  Gz\\cell \\row "
                             " 30.00  \\cell  0.20  \\cell  0.60  \\cell  0.90  \\cell  --  \\cell  --  \\cell "
                             " --  \\cell  --  \\cell  --  \\cell  \\row }"));

    const QString all = TabellaRisultati(g, r.n);
    EXPECT_TRUE(all.startsWith(QStringLiteral(
        "{\\rtf1 {\\colortbl ;\\red0\\green0\\blue0;}\\trgaph40\\trleft-30\\cellx0550\\cellx1650\\cellx2800"
        "\\cellx3700\\cellx4600\\cellx5700\\cellx6800\\cellx7700\\cellx9300\\cellx10000 "
        "\\intbl  Step\\cell  Req Pos.[%]\\cell  Dead T[sec]\\cell  T63[sec]\\cell  T86[sec]\\cell  TStep[sec]\\cell "
        " OverSh.[%]\\cell  Error[%]\\cell  R.Step[%] At[sec]\\cell  Gz\\cell \\row ")));
    EXPECT_TRUE(all.contains(QStringLiteral(
        " 1 \\cell  60.00  \\cell  0.25  \\cell  0.65  \\cell  0.95  \\cell  1.70  \\cell  1.25  \\cell  0.01  \\cell "
        " 59.99   At   1.85  \\cell  1.00  \\cell  \\row ")));
    EXPECT_TRUE(all.endsWith(QStringLiteral(" \\row }")));
    // One header and three steps; the closing "\row }" contains the searched text too, so the last
    // row is counted.
    EXPECT_EQ(all.count(QStringLiteral("\\row ")), 1 + 3);

    // As a group inside a document.
    EXPECT_EQ(RtfTableGroup(QStringLiteral("{\\rtf1 \\trgaph40 x\\row }")), QStringLiteral("{\\trgaph40 x\\row }"));
}

namespace {

// A chart on a recording canvas with plateaus of 6 s at 50 ms.
struct ZoomChart {
    clsGraph g;
    RecordingCanvas canvas{1000, 500};
    explicit ZoomChart(const std::vector<steprec::Plateau> &p)
    {
        // At 50 ms each 6 s plateau gives 120 samples, so plateaus begin exactly at multiples of
        // 6000 ms.
        steprec::fillChart(g, steprec::makeSamples(p, steprec::ValveModel{}, 50));
        g.SetPicture(&canvas);
        g.ZoomAll(30000);
    }
    double left() const { return canvas.ScaleLeft(); }
    double right() const { return canvas.ScaleLeft() + canvas.ScaleWidth(); }
    // Positions grow upwards, so top is the larger number and ScaleHeight is negative.
    double top() const { return canvas.ScaleTop(); }
    double bottom() const { return canvas.ScaleTop() + canvas.ScaleHeight(); }
};

} // namespace

TEST_F(StepResultsTest, ZoomShowsTheStepsPlateau)
{
    // Rows: start 20, 60, 20, 60, 100; recorded in that order.
    StepTable steps{};
    const float targets[] = {20, 60, 20, 60, 100};
    for (int i = 0; i < 5; ++i) {
        steps[size_t(i)].Target = targets[i];
        steps[size_t(i)].Expected = targets[i];
        steps[size_t(i)].RampTime = 0.5f;
        steps[size_t(i)].WaitTime = 1;
    }
    // Longer times for row 3 alone: its window must widen from 4000 to 7100 ms, which shows that
    // the zoomed row's own times are used.
    steps[3].RampTime = 3;
    steps[3].WaitTime = 4;
    struct Case {
        const char *name;
        int n;
        bool inverted;
        double left, right, top, bottom;
    };
    // The vertical range reaches 500 past the target and 100 past the starting position: 2000 to
    // 6000 gives 6500 and 1900. Inverted, each position p counts as 10000 - p, so the same step
    // runs from 8000 to 4000 and gives 8100 and 3500. Near full scale the margin shrinks: a target
    // of 10000 gives 10200, not 10500.
    const Case cases[] = {
        {"20 to 60", 1, false, 6000 - 1800, 6000 + 2200, 6500, 1900},
        {"60 to 20", 2, false, 12000 - 1800, 12000 + 2200, 6100, 1500},
        {"20 to 60 inverted", 1, true, 6000 - 1800, 6000 + 2200, 8100, 3500},
        {"60 to 20 inverted", 2, true, 12000 - 1800, 12000 + 2200, 8500, 3900},
        // The second plateau at 60 %; ramp 3 s and wait 4 s.
        {"repeated target", 3, false, 18000 - 2700, 18000 + 4400, 6500, 1900},
        {"up to 100", 4, false, 24000 - 1800, 24000 + 2200, 10200, 5900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZoomChart z({{2000, 6000}, {6000, 6000}, {2000, 6000}, {6000, 6000}, {10000, 6000}});
        ZoomSuStep(z.g, steps, 5, c.n, c.inverted);
        EXPECT_NEAR(z.left(), c.left, 1e-6);
        EXPECT_NEAR(z.right(), c.right, 1e-6);
        EXPECT_NEAR(z.top(), c.top, 1e-6);
        EXPECT_NEAR(z.bottom(), c.bottom, 1e-6);
    }
}

TEST_F(StepResultsTest, ZoomOnAStepThatWasNotRecordedShowsTheWholeRecording)
{
    StepTable steps{};
    steps[0].Target = steps[0].Expected = 20;
    // Neither plateau is at 45 %, so no match for this step exists in the recording.
    steps[1].Target = steps[1].Expected = 45;
    ZoomChart z({{2000, 6000}, {6000, 40000}});
    ZoomSuStep(z.g, steps, 2, 1, false);
    // From the first sample to the last one (46 s) at least.
    EXPECT_LE(z.left(), 0);
    EXPECT_GE(z.right(), 45950);
    // Rows 0 and 1 exist, so row 2 must raise the subscript error; catching it by hand allows its
    // number to be checked.
    try {
        ZoomSuStep(z.g, steps, 2, 2, false);
        ADD_FAILURE() << "a row past the table was zoomed";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, vb::ErrSubscript);
    }
}
