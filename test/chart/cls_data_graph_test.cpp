#include "chart/cls_data_graph.h"
#include "chart/cls_graph.h"
#include "chart/curve_set_fixture.h"
#include "chart/recording_canvas.h"
#include "common/util.h"
#include "common/vb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <sys/resource.h>

namespace {

int vbErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const VbError &e) {
        return e.number;
    }
    return 0;
}

std::vector<int32_t> readAll(clsDataGraph &s, int curve = 0, bool all = false)
{
    std::vector<int32_t> out, v;
    uint8_t c = 0;
    for (bool ok = all ? s.GetAllCurveNextPoint(true, v, c) : s.GetNextPoint(true, v, c); ok;
         ok = all ? s.GetAllCurveNextPoint(false, v, c) : s.GetNextPoint(false, v, c))
        out.push_back(v[size_t(curve)]);
    return out;
}

} // namespace

TEST(CurveSetStorage, RingOfTenAfterTwelveSamplesYieldsNineInTimeOrder)
{
    clsDataGraph s;
    configure(s, 10, 1);
    s.TimeType(TimeFromStart);
    for (int i = 0; i < 12; ++i)
        s.AddPoint(std::vector<int32_t>{i * 100, 1000 + i});
    EXPECT_EQ(s.NumPunti(), 10);
    EXPECT_EQ(s.ActualPointIndex(), 2);
    EXPECT_TRUE(s.Wrapped());
    // Slots 3..9, 0, 1: samples 3 to 11; slot 2 (the oldest) is skipped.
    const std::vector<int32_t> want{1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011};
    EXPECT_EQ(readAll(s, 1), want);
    EXPECT_EQ(readAll(s, 1, true), want);
    std::vector<int32_t> v;
    ASSERT_TRUE(s.GetPoint(2, v));
    EXPECT_EQ(v[1], 1002);
    EXPECT_FALSE(s.GetPoint(11, v));
    EXPECT_EQ(vbErrorOf([&] { s.GetPoint(-1, v); }), vb::ErrSubscript);
    // Backwards from the newest sample to the same oldest one.
    std::vector<int32_t> back;
    uint8_t c = 0;
    for (bool ok = s.GetPreviousPoint(true, v, c); ok; ok = s.GetPreviousPoint(false, v, c))
        back.push_back(v[1]);
    EXPECT_EQ(back, std::vector<int32_t>(want.rbegin(), want.rend()));
}

TEST(CurveSetStorage, TimeTypesTurnSampleTimesIntoX)
{
    struct Case {
        const char *name;
        int32_t timeType;
        int32_t deltaTFisso;
        double startTime;
        std::vector<int32_t> times;
        std::vector<int32_t> xs;
    };
    const Case cases[] = {
        {"continuous restart", TimeContinuous, 100, 0, {0, 1000, 2000, 0, 1000}, {0, 1000, 2000, 2100, 3100}},
        {"incremental", TimeIncremental, 0, 0, {10, 10, 10}, {10, 20, 30}},
        {"from start, no start", TimeFromStart, 0, 0, {5, 700, 300}, {5, 700, 300}},
        {"from start", TimeFromStart, 0, 500, {500, 1500}, {0, 1000}},
        {"unknown type acts as continuous", 7, 0, 0, {0, 50, 20}, {0, 50, 70}},
    };
    for (const Case &c : cases) {
        clsDataGraph s;
        configure(s, 20, 1);
        s.TimeType(c.timeType);
        s.DeltaTFisso(c.deltaTFisso);
        s.SetStartTime(c.startTime);
        for (int32_t t : c.times)
            s.AddPoint(std::vector<int32_t>{t, 0});
        EXPECT_EQ(readAll(s, 0), c.xs) << c.name;
    }
}

TEST(CurveSetStorage, OverflowAndBadArraysLeaveTheSetUnchanged)
{
    clsDataGraph s;
    configure(s, 20, 2);
    s.TimeType(TimeIncremental);
    s.AddPoint(std::vector<int32_t>{2147483520, 1, 2});
    EXPECT_EQ(vbErrorOf([&] { s.AddPoint(std::vector<int32_t>{1000, 1, 2}); }), vb::ErrOverflow);
    EXPECT_EQ(vbErrorOf([&] { s.AddPoint(std::vector<int32_t>{1, 1}); }), vb::ErrSubscript); // curve 2 missing
    EXPECT_EQ(s.NumPunti(), 1);
    EXPECT_EQ(s.ActualPointIndex(), 1);
    EXPECT_EQ(s.XMax(), 2147483520);

    // Samples before any array was dimensioned, bad indexes and sizes.
    clsDataGraph fresh;
    EXPECT_EQ(vbErrorOf([&] { fresh.AddPoint(std::vector<int32_t>{0, 1}); }), vb::ErrSubscript);
    EXPECT_EQ(vbErrorOf([&] { fresh.SetCurveScale(11, 1); }), vb::ErrSubscript);
    EXPECT_EQ(vbErrorOf([&] { fresh.SetLiVert(-1, 0); }), vb::ErrSubscript);
    EXPECT_EQ(vbErrorOf([&] { fresh.NumCurve(11); }), vb::ErrSubscript);
    EXPECT_EQ(vbErrorOf([&] { fresh.MaxPunti(0); }), vb::ErrSubscript);
    EXPECT_EQ(vbErrorOf([&] { fresh.SetCurveOffset(1, 40000); }), vb::ErrOverflow);
    EXPECT_EQ(fresh.MaxPunti(), 10);
}

// A caller that must not fail (the live trend) asks whether the chart can
// place a time before it adds the sample: the answer is what AddPoint then
// does, at the end of the 32-bit time range in every time type.
TEST(CurveSetStorage, TimeFitsSaysBeforehandWhetherASampleTimeCanBePlaced)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kTop = 2147483520; // the largest single-precision X below 2^31
    struct Case {
        const char *name;
        int32_t timeType;
        int32_t deltaTFisso;
        double startTime;
        int32_t first; // the time already placed
        int32_t next;
        bool fits;
    };
    const Case cases[] = {
        {"incremental, up to the top", TimeIncremental, 0, 0, kTop - 1000, 1000, true},
        {"incremental, sum past 2^31", TimeIncremental, 0, 0, kTop, 1000, false},
        {"incremental, X rounding to 2^31", TimeIncremental, 0, 0, kTop, 100, false},
        {"continuous restart continues to the top", TimeContinuous, 0, 0, kTop - 1000, 1000, true},
        {"continuous restart past 2^31", TimeContinuous, 0, 0, kTop - 1000, 5000, false},
        {"continuous restart, its step past 2^31", TimeContinuous, kMax, 0, 1000, 0, false},
        {"from start, below the top", TimeFromStart, 0, 1000, 0, kMax, true},
        {"from start, rounding to 2^31", TimeFromStart, 0, 0, 0, kMax, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsDataGraph s;
        configure(s, 20, 1);
        s.TimeType(c.timeType);
        s.DeltaTFisso(c.deltaTFisso);
        s.SetStartTime(c.startTime);
        s.AddPoint(std::vector<int32_t>{c.first, 0});
        EXPECT_EQ(s.TimeFits(c.next), c.fits);
        EXPECT_EQ(vbErrorOf([&] { s.AddPoint(std::vector<int32_t>{c.next, 0}); }), c.fits ? 0 : int(vb::ErrOverflow));
        EXPECT_EQ(s.NumPunti(), c.fits ? 2 : 1);
    }
}

TEST(CurveSetStorage, IteratorsReadDataCurvesAndStopOnAnEmptySet)
{
    clsDataGraph s;
    configure(s, 10, 3);
    std::vector<int32_t> v;
    uint8_t c = 9;
    EXPECT_FALSE(s.GetNextPoint(true, v, c));
    EXPECT_FALSE(s.GetAllCurveNextPoint(true, v, c));
    EXPECT_FALSE(s.GetNextPoint(false, v, c));

    // Curve 2 is a difference: the data curves pack without it.
    s.SetCurveType(2, CurveDifference, 1, 3);
    s.SetActualColor(1);
    s.AddPoint(std::vector<int32_t>{0, 11, 999, 33});
    s.SetActualColor(2); // ignored
    s.AddPoint(std::vector<int32_t>{100, 12, 999, 34});
    ASSERT_TRUE(s.GetNextPoint(true, v, c));
    EXPECT_EQ(v[1], 11);
    EXPECT_EQ(v[2], 33);
    EXPECT_EQ(c, 1);
    ASSERT_TRUE(s.GetAllCurveNextPoint(true, v, c));
    EXPECT_EQ(v[3], 33);
    EXPECT_EQ(v[2], 0);
    ASSERT_TRUE(s.GetNextPoint(false, v, c));
    EXPECT_EQ(v[2], 34);
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(s.GetNextPoint(false, v, c));
    EXPECT_FALSE(s.GetNextPoint(false, v, c));
}

TEST(CurveSetStorage, SaveStackKeepsTenLevels)
{
    clsDataGraph s;
    configure(s, 30, 1);
    for (int i = 0; i < 20; ++i)
        s.AddPoint(std::vector<int32_t>{i * 10, i});
    std::vector<int32_t> v;
    uint8_t c = 0;
    s.ResetIndexPoint(); // empty stack: nothing
    s.GetNextPoint(true, v, c);
    for (int level = 0; level < 11; ++level) { // the eleventh push is ignored
        s.SaveIndexPoint();
        s.GetNextPoint(false, v, c);
    }
    for (int level = 9; level >= 0; --level) {
        s.ResetIndexPoint();
        ASSERT_TRUE(s.GetNextPoint(false, v, c));
        EXPECT_EQ(v[1], level + 1);
    }
    // A pass that ended is restored as running.
    s.GetNextPoint(true, v, c);
    s.SaveIndexPoint();
    while (s.GetNextPoint(false, v, c)) {
    }
    s.ResetIndexPoint();
    ASSERT_TRUE(s.GetNextPoint(false, v, c));
    EXPECT_EQ(v[1], 1);
}

TEST(CurveSetStorage, MinMaxSizeMarkersAndOffsets)
{
    clsDataGraph s;
    configure(s, 10, 2);
    s.SetCurveScale(2, 100);
    s.AddPoint(std::vector<int32_t>{0, 500, 200});
    s.AddPoint(std::vector<int32_t>{1000, -2500, 10});
    s.RicalcolaMinMax();
    EXPECT_EQ(s.Ymax(), 12000); // 200 x 100 limited
    EXPECT_EQ(s.Ymin(), -2000); // -2500 limited
    EXPECT_EQ(s.GetXMin(), 0.0f);
    EXPECT_EQ(s.GetXMax(), 1000.0f);
    // Computed once until a new sample.
    s.SetCurveScale(2, 1);
    s.RicalcolaMinMax();
    EXPECT_EQ(s.Ymax(), 12000);
    s.AddPoint(std::vector<int32_t>{2000, 0, 0});
    s.RicalcolaMinMax();
    EXPECT_EQ(s.Ymax(), 500);

    clsDataGraph empty;
    configure(empty, 10, 1);
    empty.RicalcolaMinMax();
    EXPECT_EQ(empty.Ymax(), -10000);
    EXPECT_EQ(empty.Ymin(), 10000);

    // The same size keeps the samples, another empties the set.
    s.MaxPunti(10);
    EXPECT_EQ(s.NumPunti(), 3);
    s.MaxPunti(20);
    EXPECT_EQ(s.NumPunti(), 0);
    EXPECT_EQ(s.ActualPointIndex(), 0);

    s.SetLiVert(0, 1500);
    EXPECT_TRUE(s.Marker(0).Visible);
    s.SetLiVert(0, 1500);
    EXPECT_FALSE(s.Marker(0).Visible);

    s.TimeOffset(100);
    s.AddTimeOffset(50);
    EXPECT_EQ(s.TimeOffset(), 150);
    s.SetBaseCurve(2);
    s.AddTimeOffset(50);
    EXPECT_EQ(s.TimeOffset(), 150);
}

TEST(CurveSetDrawing, JoinsBreaksAndClamps)
{
    Plot plot;
    clsDataGraph s;
    configure(s, 50, 2);
    s.SetCurveAdvancedColor(1, kRed, kBlue);
    s.SetCurveAdvancedColor(2, kGreen, kGreen);
    s.SetCurveType(2, CurveDifference, 1, 1);
    s.SetCurveOffset(2, 20000);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    s.StopGraf();
    // 10000 to 10400 joined; 11000 is 600 later (BreakTime 500): a point;
    // 10900 goes back in time: a point.
    const int32_t xs[] = {10000, 10400, 11000, 10900};
    const int32_t ys[] = {20000, -5000, 5000, 6000};
    for (int i = 0; i < 4; ++i)
        s.AddPoint(std::vector<int32_t>{xs[i], ys[i]});
    s.DisegnaCurve();
    const auto lines = plot.canvas.linesOf(kRed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].y1, 13000);
    EXPECT_EQ(lines[0].y2, -1000);
    EXPECT_EQ(lines[0].width, 2);
    const auto points = plot.canvas.pointsOf(kRed);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x1, 11000);
    EXPECT_EQ(points[0].y1, 5000);
    EXPECT_EQ(points[1].x1, 10900);
    // The difference curve is not clamped.
    const auto diff = plot.canvas.linesOf(kGreen);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0].y1, 20000);
    // Nothing new: nothing drawn.
    plot.canvas.clearOps();
    s.DisegnaCurve();
    EXPECT_TRUE(plot.canvas.ops.empty());
    // Colour set 1 draws with the second colour.
    s.SetActualColor(1);
    s.AddPoint(std::vector<int32_t>{11000, 100});
    s.DisegnaCurve();
    EXPECT_EQ(plot.canvas.linesOf(kBlue).size(), 1u);
}

TEST(CurveSetDrawing, SamplesInTheLabelColumnAreSkipped)
{
    Plot plot;
    clsDataGraph s;
    configure(s, 50, 1);
    s.SetCurveAdvancedColor(1, kRed, kRed);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    // TextWidth("10.0%") is 5 x 600 = 3000 units from the left edge.
    for (int32_t x : {1000, 2000, 3000, 3400, 3800})
        s.AddPoint(std::vector<int32_t>{x, 0});
    s.DisegnaCurve();
    const auto lines = plot.canvas.linesOf(kRed);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x1, 3000);
    EXPECT_EQ(lines[0].x2, 3400);
    EXPECT_EQ(s.StartIdx(), 4);
}

TEST(CurveSetDrawing, LiveBacklogIsSplitInPassesOfHundredPairs)
{
    Plot plot;
    clsDataGraph s;
    configure(s, 1000, 2);
    s.SetCurveAdvancedColor(1, kRed, kRed);
    s.SetCurveAdvancedColor(2, kBlue, kBlue);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    s.SetLiVert(0, 50000);
    // 251 samples 200 units (2 pixels) apart: 250 pairs.
    for (int i = 0; i <= 250; ++i)
        s.AddPoint(std::vector<int32_t>{5000 + 200 * i, i, -i});
    ASSERT_TRUE(s.Started());

    std::vector<size_t> red, blue;
    auto pass = [&] {
        plot.canvas.clearOps();
        s.DisegnaCurve();
        red.push_back(plot.canvas.linesOf(kRed).size());
        blue.push_back(plot.canvas.linesOf(kBlue).size());
    };
    pass();
    EXPECT_TRUE(s.TimerPending());
    EXPECT_TRUE(s.NewData());
    EXPECT_TRUE(plot.canvas.linesOf(0).empty()); // no marker on a split pass
    plot.canvas.clearOps();
    s.m_Timer_Timer();
    red.push_back(plot.canvas.linesOf(kRed).size());
    blue.push_back(plot.canvas.linesOf(kBlue).size());
    EXPECT_TRUE(s.TimerPending());
    EXPECT_TRUE(plot.canvas.linesOf(0).empty());
    plot.canvas.clearOps();
    s.m_Timer_Timer();
    red.push_back(plot.canvas.linesOf(kRed).size());
    blue.push_back(plot.canvas.linesOf(kBlue).size());
    // The pair that ends a pass is drawn whole by the next one.
    EXPECT_EQ(red, (std::vector<size_t>{101, 101, 50}));
    EXPECT_EQ(blue, (std::vector<size_t>{100, 100, 50}));
    EXPECT_FALSE(s.TimerPending());
    EXPECT_FALSE(s.NewData());
    // The complete pass draws the marker.
    EXPECT_EQ(plot.canvas.linesOf(0).size(), 1u);

    // After StopGraf the whole set is drawn in one pass.
    s.StopGraf();
    plot.canvas.clearOps();
    s.RefreshView();
    EXPECT_EQ(plot.canvas.linesOf(kRed).size(), 250u);
    EXPECT_FALSE(s.TimerPending());
}

TEST(CurveSetDrawing, SplitPassesContinueOnTheTimer)
{
    Plot plot;
    clsDataGraph s;
    configure(s, 1000, 1);
    s.SetCurveAdvancedColor(1, kRed, kRed);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    for (int i = 0; i <= 250; ++i)
        s.AddPoint(std::vector<int32_t>{5000 + 200 * i, i});
    s.DisegnaCurve();
    QElapsedTimer guard;
    guard.start();
    while (s.NewData() && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_FALSE(s.NewData());
    // 101 + 101 + 50 segments in all.
    EXPECT_EQ(plot.canvas.linesOf(kRed).size(), 252u);
}

TEST(CurveSetDrawing, StatusBitsSitOnTheirRows)
{
    struct Case {
        bool compare;
        int32_t value;
        int mask;
        double lowLevel;  // row 0 trace of bits 0..3
        double highLevel; // row 0 trace of bits 4..7, 0 when none
    };
    // Half a text line is 100 units; the comparison set sits 130 higher.
    const Case cases[] = {
        {false, 1, 1, 8100, 0},
        {true, 1, 1, 8230, 0},
        {false, 0, 1, 8000, 0},
        {false, 17, 255, 8100, 8100},
        {true, 16, 255, 8130, 8230},
    };
    for (const Case &c : cases) {
        Plot plot;
        clsDataGraph s;
        configure(s, 10, 1);
        s.SetCurveType(1, CurveStatusBits, 0, 0);
        s.SetCurveVisibleMask(c.mask);
        s.UseTripOffset = c.compare;
        s.ColorTrSW = kBlue;
        s.TimeType(TimeFromStart);
        s.SetPicture(&plot.canvas);
        s.AddPoint(std::vector<int32_t>{10000, c.value});
        s.AddPoint(std::vector<int32_t>{10400, c.value});
        s.DisegnaCurve();
        const auto low = plot.canvas.linesOf(RGB(100, 100, 255));
        // Step and run per visible row 0..3.
        ASSERT_GE(low.size(), 2u);
        EXPECT_EQ(low[1].y1, c.lowLevel) << c.value;
        EXPECT_EQ(low[1].y2, c.lowLevel);
        EXPECT_EQ(low[1].x1, 10000);
        EXPECT_EQ(low[1].x2, 10400);
        EXPECT_EQ(low[1].width, 1);
        const auto high = plot.canvas.linesOf(kBlue);
        if (c.highLevel == 0) {
            EXPECT_TRUE(high.empty());
        } else {
            ASSERT_GE(high.size(), 2u);
            EXPECT_EQ(high[1].y1, c.highLevel) << c.value;
        }
    }
}

TEST(CurveSetDrawing, ChangeMarksDeadBandTripRowsAndMarkers)
{
    Plot plot;
    clsDataGraph s;
    configure(s, 10, 2);
    s.SetCurveType(1, CurveChangeMarks, 0, 0);
    s.SetCurveAdvancedColor(2, kRed, kRed);
    s.SetCurveDeadBand(2, 300);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    s.StopGraf();
    s.AddPoint(std::vector<int32_t>{10000, 0, 5000});
    s.AddPoint(std::vector<int32_t>{10400, 0, 5000});
    s.AddPoint(std::vector<int32_t>{10800, 1, 6000});
    s.SetLiVert(3, 20000);
    s.DisegnaCurve();
    const auto black = plot.canvas.linesOf(0);
    ASSERT_EQ(black.size(), 2u);
    EXPECT_EQ(black[0].x1, 10400); // the last sample before the change
    EXPECT_EQ(black[0].y1, 0);
    EXPECT_EQ(black[0].y2, 10000);
    EXPECT_EQ(black[0].style, 2);
    EXPECT_EQ(black[1].x1, 20000); // the marker, solid
    EXPECT_EQ(black[1].style, 0);
    const auto band = plot.canvas.linesOf(RGB(0, 255, 0));
    ASSERT_EQ(band.size(), 4u);
    EXPECT_EQ(band[2].y1, 5300);
    EXPECT_EQ(band[2].y2, 6300);
    EXPECT_EQ(band[3].y1, 4700);
    EXPECT_EQ(band[2].style, 2);
    EXPECT_EQ(band[2].width, 1);

    plot.canvas.clearOps();
    s.SetCurveVisibleMask(5);
    s.DisegnaLineeTrips();
    const auto rows = plot.canvas.linesOf(RGB(100, 100, 200));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].y1, 8000);
    EXPECT_EQ(rows[1].y1, 9000);
    EXPECT_EQ(rows[1].x1, 0);
    EXPECT_EQ(rows[1].x2, 100000);
    EXPECT_EQ(rows[1].style, 2);
}

TEST(CurveSetDrawing, PairsSharingAPixelColumnDrawOneSpan)
{
    Plot plot;
    clsDataGraph s;
    configure(s, 100, 1);
    s.SetCurveAdvancedColor(1, kRed, kRed);
    s.SetCurveDeadBand(1, 100);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    s.StopGraf();
    // Column of X 9950..10049 (pixel 100): nine samples 10 apart, then one
    // in the next pixel column.
    const int32_t ys[] = {3000, 3500, 2000, 4000, 3900, 2500, 3100, 3300, 3200};
    s.AddPoint(std::vector<int32_t>{9900, 1000}); // pixel 99
    for (int i = 0; i < 9; ++i)
        s.AddPoint(std::vector<int32_t>{9960 + 10 * i, ys[i]});
    s.AddPoint(std::vector<int32_t>{10100, 5000}); // pixel 101
    s.DisegnaCurve();
    const auto lines = plot.canvas.linesOf(kRed);
    ASSERT_EQ(lines.size(), 3u);
    // In, the span of the column, out.
    EXPECT_EQ(lines[0].x1, 9900);
    EXPECT_EQ(lines[0].y2, 3000);
    EXPECT_EQ(lines[1].x1, 9960);
    EXPECT_EQ(lines[1].x2, 9960);
    EXPECT_EQ(lines[1].y1, 2000);
    EXPECT_EQ(lines[1].y2, 4000);
    EXPECT_EQ(lines[2].x1, 10040);
    EXPECT_EQ(lines[2].y1, 3200);
    EXPECT_EQ(lines[2].y2, 5000);
    EXPECT_EQ(s.LastPassPairs(), 2); // the column and the pair that leaves it count as one
    const auto band = plot.canvas.linesOf(RGB(0, 255, 0));
    ASSERT_EQ(band.size(), 6u);
    EXPECT_EQ(band[2].y1, 2100);
    EXPECT_EQ(band[2].y2, 4100);

    // A break inside the column ends it: the rest is drawn pair by pair.
    clsDataGraph g;
    configure(g, 100, 1);
    g.SetCurveAdvancedColor(1, kRed, kRed);
    g.TimeType(TimeFromStart);
    g.BreakTime(5);
    Plot plot2;
    g.SetPicture(&plot2.canvas);
    g.StopGraf();
    for (int i = 0; i < 5; ++i)
        g.AddPoint(std::vector<int32_t>{9960 + 10 * i, 100 * i});
    g.DisegnaCurve();
    EXPECT_TRUE(plot2.canvas.linesOf(kRed).empty());
    EXPECT_EQ(plot2.canvas.pointsOf(kRed).size(), 4u);
}

TEST(CurveSetDrawing, APassCountsOnePairPerPixelColumn)
{
    // 10000 samples 10 units apart over 100 units a pixel: ten to a column,
    // X 3000..102990 on columns 30..1030. Dense (every column a run) and
    // sparse (one sample in every other column) recordings, stopped and
    // live: a pass counts at most one pair per column, so a live redraw
    // takes a pass per hundred columns.
    struct Case {
        int32_t step;
        int32_t count;
    } cases[] = {{10, 10000}, {200, 500}};
    for (const Case &c : cases) {
        const int columns = (3000 + c.step * (c.count - 1) + 50) / 100 - 30 + 1;
        Plot plot;
        clsDataGraph s;
        configure(s, c.count + 1, 2);
        s.SetCurveAdvancedColor(1, kRed, kRed);
        s.SetCurveAdvancedColor(2, kBlue, kBlue);
        s.TimeType(TimeFromStart);
        s.SetPicture(&plot.canvas);
        for (int32_t i = 0; i < c.count; ++i)
            s.AddPoint(std::vector<int32_t>{3000 + c.step * i, 1000 + (i * 37) % 500, 6000 - (i * 53) % 700});
        s.StopGraf();
        s.RefreshView();
        const int pairs = std::min(columns, c.count - 1);
        EXPECT_LE(s.LastPassPairs(), pairs) << c.step;
        EXPECT_GE(s.LastPassPairs(), pairs - 1) << c.step;
        const size_t stoppedLines = plot.canvas.linesOf(kRed).size();

        // The same samples arriving live.
        clsDataGraph live;
        configure(live, c.count + 1, 2);
        live.SetCurveAdvancedColor(1, kRed, kRed);
        live.SetCurveAdvancedColor(2, kBlue, kBlue);
        live.TimeType(TimeFromStart);
        Plot plot2;
        live.SetPicture(&plot2.canvas);
        for (int32_t i = 0; i < c.count; ++i)
            live.AddPoint(std::vector<int32_t>{3000 + c.step * i, 1000 + (i * 37) % 500, 6000 - (i * 53) % 700});
        live.RefreshView();
        int passes = 1;
        while (live.TimerPending() && passes < 1000) {
            live.m_Timer_Timer();
            ++passes;
        }
        EXPECT_LE(passes, pairs / 100 + 1) << c.step;
        // Each pass but the last ends on a pair that the next draws again.
        EXPECT_LE(plot2.canvas.linesOf(kRed).size(), stoppedLines + size_t(2 * passes)) << c.step;
        EXPECT_GE(plot2.canvas.linesOf(kRed).size(), stoppedLines) << c.step;
    }
}

TEST(CurveSetDrawing, ReadingAndDrawingKeepTheirOwnCursors)
{
    Plot plot;
    clsDataGraph s;
    configure(s, 100, 1);
    s.SetCurveAdvancedColor(1, kRed, kRed);
    s.TimeType(TimeFromStart);
    s.BreakTime(100000);
    s.SetPicture(&plot.canvas);
    for (int i = 0; i < 10; ++i)
        s.AddPoint(std::vector<int32_t>{5000 + 100 * i, i});
    s.DisegnaCurve();
    // A read loop with a drawing pass in the middle runs to its end.
    std::vector<int32_t> v;
    uint8_t c = 0;
    int n = 0;
    for (bool ok = s.GetNextPoint(true, v, c); ok; ok = s.GetNextPoint(false, v, c)) {
        ++n;
        if (n <= 9)
            s.AddPoint(std::vector<int32_t>{7000 + 100 * n, 0});
        s.DisegnaCurve();
        if (n > 200)
            break;
    }
    EXPECT_EQ(n, 10 + 9); // it also reads what arrived meanwhile
    // The read did not restart drawing: the next pass draws only the new pair.
    plot.canvas.clearOps();
    s.AddPoint(std::vector<int32_t>{9000, 0});
    s.DisegnaCurve();
    EXPECT_EQ(plot.canvas.linesOf(kRed).size(), 1u);
    // A full redraw starts from the oldest sample.
    plot.canvas.clearOps();
    s.RefreshView();
    EXPECT_EQ(plot.canvas.linesOf(kRed).size(), size_t(s.NumPunti() - 1));
}

TEST(CurveSetDrawing, BusyPointerOnlyForLargeRingsAndAlwaysPaired)
{
    Plot plot;
    clsDataGraph s;
    configure(s, 5000, 1);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    s.StopGraf();
    for (int i = 0; i < 3001; ++i)
        s.AddPoint(std::vector<int32_t>{5000 + i, 0});
    s.DisegnaCurve();
    EXPECT_EQ(plot.canvas.busyBegins, 1);
    EXPECT_EQ(plot.canvas.busyDepth, 0);
    // A base curve that was never dimensioned raises error 9.
    s.SetBaseCurve(5);
    s.Refresh(true);
    EXPECT_EQ(vbErrorOf([&] { s.DisegnaCurve(); }), vb::ErrSubscript);
    EXPECT_EQ(plot.canvas.busyDepth, 0);
    // No picture: nothing happens and the flags stay.
    clsDataGraph none;
    configure(none, 10, 1);
    none.AddPoint(std::vector<int32_t>{0, 0});
    none.DisegnaCurve();
    EXPECT_TRUE(none.NewData());
}

TEST(CurveSetDrawing, ConfiguringWithAPictureBoundDrawsNothing)
{
    // The windows bind the picture first, then size the set: the emptying
    // of MaxPunti redraws a set that has no arrays yet.
    Plot plot;
    clsDataGraph s;
    s.SetPicture(&plot.canvas);
    s.SetLiVert(1, 20000);
    s.MaxPunti(500);
    s.NumCurve(3);
    s.Clear();
    EXPECT_TRUE(plot.canvas.linesOf(RGB(255, 0, 0)).empty());
    EXPECT_EQ(plot.canvas.linesOf(0).size(), 2u); // only the marker, once per pass
}

namespace {
struct CaptionLabel : GraphLabel {
    QString caption;
    bool visible = true;
    void SetCaption(const QString &text) override { caption = text; }
    QString Caption() const override { return caption; }
    void SetVisible(bool v) override { visible = v; }
    bool Visible() const override { return visible; }
};
} // namespace

TEST(CurveSetDrawing, LiveViewScrollsAtMostEveryHalfSecond)
{
    uint32_t now = 1000;
    setTickSourceForTest([&] { return now; });
    Plot plot;
    plot.canvas.ScaleLeft(0);
    plot.canvas.ScaleWidth(9000);
    clsDataGraph s;
    configure(s, 100, 1);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    s.Scorrimento(true);
    s.AddPoint(std::vector<int32_t>{5000, 0}); // the first sample starts the clock
    s.Refresh(false);
    now += 500;
    s.AddPoint(std::vector<int32_t>{12000, 0}); // 500 ms: not yet
    EXPECT_EQ(plot.canvas.ScaleLeft(), 0);
    now += 1;
    s.AddPoint(std::vector<int32_t>{13000, 0}); // the newest X at two thirds
    EXPECT_DOUBLE_EQ(plot.canvas.ScaleLeft(), 13000 - 9000 + 3000);
    EXPECT_TRUE(s.Refresh());
    s.Refresh(false);
    now += 100;
    s.AddPoint(std::vector<int32_t>{30000, 0});
    EXPECT_DOUBLE_EQ(plot.canvas.ScaleLeft(), 7000);
    // In view: no move.
    now += 600;
    s.AddPoint(std::vector<int32_t>{15000, 0});
    EXPECT_DOUBLE_EQ(plot.canvas.ScaleLeft(), 30000 - 9000 + 3000);
    now += 600;
    s.AddPoint(std::vector<int32_t>{16000, 0});
    EXPECT_DOUBLE_EQ(plot.canvas.ScaleLeft(), 24000);
    EXPECT_TRUE(s.Refresh());
    setTickSourceForTest({});

    // The diagnostic label shows pairs, last sample drawn and write index.
    CaptionLabel label;
    s.SetDebugLabel(&label);
    s.DisegnaCurve();
    EXPECT_EQ(label.caption, QStringLiteral("1   5  6")); // only X 30000 lies right of the labels
}

// Pages of memory this process has touched for the first time so far.
long pagesTouched()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// "#npgraph=1000000" gives every chart a ring of a million samples; the
// start-up makes several charts, each dimensioned more than once. Making
// a ring must not clear 44 MB while the windows wait: its memory is
// touched only as samples arrive, and it still reads zero.
TEST(CurveSetStorage, AMillionSampleRingIsMadeWithoutTouchingItsMemory)
{
    clsDataGraph s;
    const long before = pagesTouched();
    s.MaxPunti(1000000);
    s.NumCurve(10);
    s.MaxPunti(999999);
    s.NumCurve(10);
    const long touched = pagesTouched() - before;
    // One ring of ten curves is 11 x 4 MB, about 11,000 pages.
    EXPECT_LT(touched, 200);
    EXPECT_EQ(s.MaxPunti(), 999999);
    s.TimeType(TimeFromStart);
    for (int i = 0; i < 3; ++i)
        s.AddPoint(std::vector<int32_t>{i * 100, 1, 2, 3, 4, 5, 6, 7, 8, 20 + i, 0});
    EXPECT_EQ(readAll(s, 9, true), (std::vector<int32_t>{20, 21, 22}));
}

TEST(CurveSetStorage, StartNowIsADateSerialInSeconds)
{
    clsDataGraph s;
    s.SetStartNow();
    const QDateTime now = QDateTime::currentDateTime();
    // Wall-clock seconds since 1 January 2000, 00:00.
    const double expected =
        double(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).secsTo(QDateTime(now.date(), now.time(), Qt::UTC)));
    EXPECT_NEAR(s.GetStartTime(), expected, 2.0);
}
