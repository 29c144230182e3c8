// The position graph's own drawing (grid, labels, curves, views, read-outs)
// and its rubber-band zoom, on a recording canvas.
#include "chart/mouse_state.h"
#include "chart/recording_canvas.h"
#include "graphs/pos_graph.h"
#include "graphs/zoom.h"
#include "mainwin/run_state.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Picks the grid out of the recorded lines. The fixture gives curves their own numbers as colours,
// so a grid line is not mistaken for a curve.
constexpr uint32_t kGrey = 0xDCDCDC;

// The tests put samples into the global buffer, let the graph draw, and read the recorded lines
// back by colour. Coordinates are milliseconds across and 0 to 10000 for the full scale upward, so
// the data square is 10000 by 10000 and ZoomAll shows 500 more on each side.
class PosGraphTest : public NmqzTest {
protected:
    RecordingCanvas canvas{1000, 500};
    PosGraph graph{canvas};

    void SetUp() override
    {
        NmqzTest::SetUp();
        canvas.setCharWidth(6);
        canvas.setLineHeight(13);
        graph.curveDrawn = [this](int c) { return c == only || only == 0; };
        graph.curveColor = [](int c) { return uint32_t(c); }; // curve number as its colour
        graph.ZoomAll();
        canvas.clearOps();
    }
    // The height is negative because the top edge has the larger value: top 10000 with height
    // -2000 shows 10000 down to 8000.
    void setView(double l, double w, double t, double h)
    {
        canvas.ScaleLeft(l);
        canvas.ScaleWidth(w);
        canvas.ScaleTop(t);
        canvas.ScaleHeight(h);
    }
    // Samples of one channel with times 0, 100, 200, ...
    void fill(int channel, const std::vector<int32_t> &values, std::vector<int32_t> times = {})
    {
        for (size_t i = 0; i < values.size(); ++i) {
            // Times, when given, must be at least as many as the values, since both are read by
            // the same index.
            gPuntiFix[0][i] = times.empty() ? int32_t(i * 100) : times[i];
            gPuntiFix[size_t(channel)][i] = values[i];
        }
        gNumPuntiFix = int32_t(values.size());
    }
    std::vector<PlotOp> verticalGridLines() const
    {
        std::vector<PlotOp> v;
        for (const PlotOp &op : canvas.linesOf(kGrey))
            if (op.x1 == op.x2)
                v.push_back(op);
        return v;
    }
    int only = 0; // the one curve drawn (0: all)
};

TEST_F(PosGraphTest, GridStepFollowsTheViewWidth)
{
    const struct {
        double width;
        double step;
        // Both ends count: a step of 0.5 s gives 10 / 0.5 + 1 = 21. Zero leaves the count
        // unchecked.
        int lines; // vertical grid lines over 0..10 s
    } cases[] = {{11000, 1, 11}, {4000, 0.5, 21}, {1500, 0.2, 51}, {800, 0.1, 0}, {200, 0.1, 0}, {199, 0.01, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(PosGraph::gridStep(c.width), c.step);
        setView(0, c.width, 10500, -11000);
        canvas.clearOps();
        graph.DisegnaGriglia();
        const auto v = verticalGridLines();
        if (c.lines) {
            EXPECT_EQ(int(v.size()), c.lines);
        }
        ASSERT_GE(v.size(), 2u);
        EXPECT_NEAR(v[1].x1 - v[0].x1, c.step * 1000, 1e-3);
        // The grid covers the data square only.
        EXPECT_EQ(v[0].y1, 0);
        EXPECT_EQ(v[0].y2, 10000);
    }
}

TEST_F(PosGraphTest, AxisLabelsInBarAndPsi)
{
    graph.DisegnaGriglia();
    // Compares whole texts, blanks included, and reads the canvas afresh at each call, so after
    // clearOps it sees the second drawing alone.
    auto has = [&](const QString &t) {
        for (const QString &s : canvas.texts())
            if (s == t)
                return true;
        return false;
    };
    EXPECT_TRUE(has(QStringLiteral(" 5.00")));
    EXPECT_TRUE(has(QStringLiteral("50.0%")));
    EXPECT_TRUE(has(QStringLiteral("5.0bar")));
    EXPECT_TRUE(has(QStringLiteral("10.0bar")));
    graph.units = PosGraphUnits::of(1);
    canvas.clearOps();
    graph.DisegnaGriglia();
    // The PSI scale counts 15 to the bar: 5 bar becomes 75 and 10 bar becomes 150.
    EXPECT_TRUE(has(QStringLiteral("75PSI")));
    EXPECT_TRUE(has(QStringLiteral("150PSI")));
}

TEST_F(PosGraphTest, DpBeyondTheScaleIsClampedAndDottedOnlyBeyondOneEdge)
{
    only = 5;
    // Zero is drawn at 5000, the middle. Values of 6000 either way fall outside the square and are
    // held 100 beyond its edge, at -100 or 10100.
    fill(5, {-6000, -6000, 6000, 6000, 0});
    graph.DisegnaCurva(1);
    const auto segs = canvas.linesOf(5);
    ASSERT_EQ(segs.size(), 4u);
    // A segment is thin and dotted (width 1, style 2) when both its ends are held at the same
    // edge. One that crosses the scale or comes back into it is solid with width 2.
    const struct {
        double y1, y2;
        int width, style;
    } want[] = {{-100, -100, 1, 2}, {-100, 10100, 2, 0}, {10100, 10100, 1, 2}, {10100, 5000, 2, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segs[i].y1, want[i].y1);
        EXPECT_EQ(segs[i].y2, want[i].y2);
        EXPECT_EQ(segs[i].width, want[i].width);
        EXPECT_EQ(segs[i].style, want[i].style);
    }
    // The last segment was drawn with width 2, so the drawing itself has to put the width back.
    EXPECT_EQ(canvas.DrawWidth(), 1);
}

TEST_F(PosGraphTest, ATimeDropDrawsOnlyTheNewCapture)
{
    only = 1;
    // Time falls from 200 to 50 at index 3, so the samples before it belong to the earlier capture
    // and just 50 to 150 is drawn.
    fill(1, {10, 20, 30, 40, 50}, {0, 100, 200, 50, 150});
    graph.DisegnaCurva(1);
    const auto segs = canvas.linesOf(1);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].x1, 50);
    EXPECT_EQ(segs[0].x2, 150);
    // The index is that of the last segment's first sample, here 3 for the segment from 3 to 4.
    EXPECT_EQ(graph.LastIndexSonda, 3);
}

TEST_F(PosGraphTest, IncrementalPassesContinueFromTheLastSegment)
{
    only = 1;
    fill(1, {0, 1, 2}); // grid and two segments
    graph.DisegnaCurva(1);
    EXPECT_FALSE(canvas.linesOf(kGrey).empty());
    EXPECT_EQ(canvas.linesOf(1).size(), 2u);
    EXPECT_EQ(graph.LastIndexSonda, 1);
    fill(1, {0, 1, 2, 3, 4});
    canvas.clearOps();
    graph.DisegnaCurva(1);
    EXPECT_TRUE(canvas.linesOf(kGrey).empty()); // no grid again
    const auto segs = canvas.linesOf(1);
    // The pass restarts at index 1, giving 1-2, 2-3 and 3-4, which is 100 to 400 in time.
    ASSERT_EQ(segs.size(), 3u); // the last one again, then the new ones
    EXPECT_EQ(segs[0].x1, 100);
    EXPECT_EQ(segs[2].x2, 400);

    // Fewer than two samples: the grid only, and the plot stays "empty".
    graph.LastIndexSonda = 0;
    gNumPuntiFix = 1;
    canvas.clearOps();
    graph.DisegnaCurva(1);
    EXPECT_FALSE(canvas.linesOf(kGrey).empty());
    EXPECT_TRUE(canvas.linesOf(1).empty());
    // Zero is what makes the next pass draw the grid, so it must not advance before there is a
    // segment.
    EXPECT_EQ(graph.LastIndexSonda, 0);

    // A step below 1 is taken as 1, also for the caller.
    int16_t step = 0;
    gNumPuntiFix = 5;
    graph.DisegnaCurva(step);
    EXPECT_EQ(step, 1);
}

TEST_F(PosGraphTest, CurvesFollowTheirBoxesColoursAndPressureFactor)
{
    gBandaMorta = 50;
    graph.units = PosGraphUnits::of(1);
    for (int i = 0; i < 2; ++i) {
        gPuntiFix[0][size_t(i)] = i * 100;
        gPuntiFix[2][size_t(i)] = 4000;
        gPuntiFix[3][size_t(i)] = 6000;
    }
    gNumPuntiFix = 2;
    only = 2;
    graph.DisegnaCurva(1);
    ASSERT_EQ(canvas.linesOf(2).size(), 1u);
    EXPECT_EQ(canvas.linesOf(2)[0].width, 2);
    // Curve 2 brings the dead band with it: two green dotted lines at 4000 + 50 and 4000 - 50.
    const auto band = canvas.linesOf(0x00FF00);
    ASSERT_EQ(band.size(), 2u);
    EXPECT_EQ(band[0].y1, 4050);
    EXPECT_EQ(band[1].y1, 3950);
    EXPECT_EQ(band[0].style, 2);
    EXPECT_EQ(band[0].width, 1);
    EXPECT_TRUE(canvas.linesOf(3).empty());

    only = 3;
    graph.LastIndexSonda = 0;
    canvas.clearOps();
    graph.DisegnaCurva(1);
    ASSERT_EQ(canvas.linesOf(3).size(), 1u);
    // The units chosen above scale this pressure curve down, 6000 to about 5801.5, while the band
    // at 4050 and 3950 shows curve 2 unscaled.
    EXPECT_NEAR(canvas.linesOf(3)[0].y1, 6000 * 0.966918292648554, 1e-6);
}

TEST_F(PosGraphTest, ReadOutsInBarAndPsi)
{
    EXPECT_EQ(graph.cursorX(1500), QStringLiteral("X1.500s"));
    EXPECT_EQ(graph.cursorPercent(7500), QStringLiteral("Y75.00%"));
    EXPECT_EQ(graph.cursorPressure(5000), QStringLiteral("Y5.00bar"));
    EXPECT_EQ(PosGraph::deltaTime(1000, 3500), QStringLiteral("2.500sec"));
    EXPECT_EQ(PosGraph::deltaPercent(3500, 1000), QStringLiteral("25.00%"));
    EXPECT_EQ(graph.deltaPressure(3500, 1000), QStringLiteral("2.50bar"));
    graph.units = PosGraphUnits::of(1);
    EXPECT_EQ(graph.cursorPressure(5000), QStringLiteral("Y75.0PSI"));
    EXPECT_EQ(graph.deltaPressure(3500, 1000), QStringLiteral("37.5PSI"));
}

TEST_F(PosGraphTest, ZoomButtonsKeepTheCentreAndArrowsStayInBounds)
{
    graph.ZoomIn();
    EXPECT_NEAR(canvas.ScaleWidth(), 11000 / 1.2, 1e-9);
    EXPECT_NEAR(canvas.ScaleLeft() + canvas.ScaleWidth() / 2, 5000, 1e-9);
    EXPECT_NEAR(canvas.ScaleTop() + canvas.ScaleHeight() / 2, 5000, 1e-9);
    graph.ZoomOut();
    EXPECT_NEAR(canvas.ScaleWidth(), 11000, 1e-9);

    setView(0, 2000, 10000, -2000);
    for (int i = 0; i < 50; ++i)
        graph.ArrowKey(37);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -200); // a tenth of the width before 0
    for (int i = 0; i < 5000; ++i)
        graph.ArrowKey(39);
    // The right edge stops at 11000, not at a tenth of the width past 10000 (10200) as the top
    // does.
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft() + canvas.ScaleWidth(), 11000);
    for (int i = 0; i < 500; ++i)
        graph.ArrowKey(38);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 10200);
    for (int i = 0; i < 500; ++i)
        graph.ArrowKey(40);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop() + canvas.ScaleHeight(), -200);
    const double l = canvas.ScaleLeft();
    EXPECT_FALSE(graph.ArrowKey(65));
    EXPECT_EQ(canvas.ScaleLeft(), l);
}

// ---- rubber-band zoom

class ZoomTest : public PosGraphTest {
protected:
    void SetUp() override
    {
        PosGraphTest::SetUp();
        // The zoom functions take no canvas; they work on this shared target, so it is set before
        // a test presses a button.
        zoomTarget().canvas = &canvas;
        zoomTarget().disegnaGriglia = [this] { ++grids; };
    }
    void press(int button, double x, double y)
    {
        gMouseX = float(x);
        gMouseY = float(y);
        if (button == 1)
            ZoomStartFinestra();
        else if (button == 2)
            ZoomStartDist();
        else
            ZoomStartPan();
    }
    void move(double x, double y)
    {
        gMouseX = float(x);
        gMouseY = float(y);
        ZoomProcessaMouse();
    }
    // As the window's release handler: the release point is also the
    // pointer's last position.
    void release(double x, double y)
    {
        gMouseX = float(x);
        gMouseY = float(y);
        gMouseUp = true;
        gMouseUpX = float(x);
        gMouseUpY = float(y);
        // The same function serves moves and releases; the flag and the release point set above
        // tell it to finish the drag.
        ZoomProcessaMouse();
    }
    void expectView(double l, double w, double t, double h)
    {
        EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), l);
        EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), w);
        EXPECT_DOUBLE_EQ(canvas.ScaleTop(), t);
        EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), h);
    }
    int grids = 0;
};

TEST_F(ZoomTest, RubberBandBecomesTheView)
{
    press(1, 1000, 8000);
    move(2000, 5000);
    EXPECT_TRUE(ZoomShowsRectangle());
    EXPECT_EQ(ZoomXPrec, 2000);
    // The view takes the press point as its corner: width 3000 - 1000, height 2000 - 8000.
    release(3000, 2000);
    expectView(1000, 2000, 8000, -6000);
    EXPECT_EQ(ZoomStato, 0);
    EXPECT_FALSE(ZoomShowsRectangle()); // nothing left shown after the release

    // A small rectangle is widened to 500 x 50.
    graph.ZoomAll();
    press(1, 1000, 8000);
    // The band is 200 by 10; the press corner stays at 1000, 8000 and the view grows right and
    // down from it.
    release(1200, 7990);
    expectView(1000, 500, 8000, -50);
    // At the smallest in both directions further zooms are ignored.
    press(1, 1100, 7990);
    release(1300, 7900);
    expectView(1000, 500, 8000, -50);
    // Narrow in one direction only: still zooms.
    setView(1000, 500, 8000, -2000);
    press(1, 1100, 7900);
    // The band is 200 wide and 900 high: the width is raised to 500, the height is kept.
    release(1300, 7000);
    expectView(1100, 500, 7900, -900);
}

TEST_F(ZoomTest, DragsUpOrLeftOrWithoutMovementChangeNothing)
{
    // Up, left, both, and no movement at all; a band that zooms runs right and down.
    const struct {
        double x1, y1;
    } releases[] = {{3000, 9000}, {500, 2000}, {500, 9000}, {1000, 8000}};
    for (const auto &r : releases) {
        SCOPED_TRACE(r.x1);
        graph.ZoomAll();
        press(1, 1000, 8000);
        move(r.x1, r.y1);
        release(r.x1, r.y1);
        expectView(-500, 11000, 10500, -11000);
    }
}

TEST_F(ZoomTest, DistanceLineAndPan)
{
    press(2, 1000, 2000);
    move(3500, 4500);
    EXPECT_TRUE(ZoomShowsLine());
    EXPECT_FALSE(ZoomShowsRectangle());
    release(3500, 4500);
    EXPECT_FALSE(ZoomShowsLine());
    expectView(-500, 11000, 10500, -11000); // a distance line never zooms

    press(4, 5000, 5000);
    move(5100, 4800); // the pointer moved (100, -200)
    // Panning subtracts the movement: -500 - 100 = -600 and 10500 + 200 = 10700.
    expectView(-600, 11000, 10700, -11000);
    EXPECT_EQ(grids, 1);
    // The pointer now maps to the origin again: no further shift.
    release(5000, 5000);
    expectView(-600, 11000, 10700, -11000);
    EXPECT_EQ(ZoomStato, 0);
    move(8000, 8000); // idle: moves do nothing
    expectView(-600, 11000, 10700, -11000);
}

} // namespace
