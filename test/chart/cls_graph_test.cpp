// The chart object on a recording canvas with fixed text metrics: grid and
// axis values, zooms and their limits, arrow keys, read-outs, tool tips,
// mouse gestures driven through the canvas's event sink.
#include "chart/cls_graph.h"
#include "chart/mouse_state.h"
#include "chart/recording_canvas.h"
#include "common/msg_box_mng.h"
#include "common/vb.h"
#include "platform/nm_conv.h"
#include "test_support.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

class FakeLabel : public GraphLabel {
public:
    void SetCaption(const QString &t) override { caption = t; }
    QString Caption() const override { return caption; }
    void SetVisible(bool v) override { visible = v; }
    bool Visible() const override { return visible; }
    QString caption;
    bool visible = true;
};

// A text box whose font is 7 pixels a character.
class FakeBox : public GraphTextBox {
public:
    void SetText(const QString &t) override { text = t; }
    QString Text() const override { return text; }
    void SetVisible(bool v) override { visible = v; }
    bool Visible() const override { return visible; }
    double Left() const override { return left; }
    double Top() const override { return top; }
    double Width() const override { return width; }
    double Height() const override { return height; }
    void SetLeft(double v) override { left = v; }
    void SetTop(double v) override { top = v; }
    void SetWidth(double v) override { width = v; }
    double TextWidth(const QString &t) const override { return 7.0 * t.size(); }
    QString text;
    bool visible = false;
    double left = 0, top = 0, width = 50, height = 20;
};

class FakeList : public GraphUnitList {
public:
    void AddItem(const QString &name, int index) override { items.insert(items.begin() + index, name); }
    void Clear() override { items.clear(); }
    int ListIndex() const override { return index; }
    void SetClickHandler(std::function<void()> h) override { handler = std::move(h); }
    void click(int i)
    {
        index = i;
        if (handler)
            handler();
    }
    std::vector<QString> items;
    int index = -1;
    std::function<void()> handler;
};

class FakeCaption : public GraphCaptionPicture {
public:
    void Paint(const QString &caption, int direction, int) override
    {
        last = caption;
        dir = direction;
        ++paints;
    }
    QString last;
    int dir = 0;
    int paints = 0;
};

int copies = 0;
void countCopy() { ++copies; }

int errNo(const std::function<void()> &f)
{
    try {
        f();
    } catch (const VbError &e) {
        return e.number;
    }
    return 0;
}

// Chart bound to a 1000 x 500 pixel canvas whose characters are 8 pixels
// wide ("." 4 and "%" 6), lines 13 pixels high; the left unit is percent.
class ChartTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        canvas.setCharWidth(8);
        canvas.setCharWidth(QChar(u'.'), 4);
        canvas.setCharWidth(QChar(u'%'), 6);
        canvas.setLineHeight(13);
        g.SetPicture(&canvas);
        g.MaxPunti(1000);
        g.SetNumCurve(3);
        g.SetMUName(0, QStringLiteral("Position"));
        g.SetMUScale(0, 0.01);
        g.SetMUForm(0, QStringLiteral("0.00"), QStringLiteral("%"));
        gMouseX = gMouseY = gMouseUpX = gMouseUpY = 0;
        gMouseUp = false;
    }
    void view(double left, double top, double width, double height)
    {
        canvas.ScaleLeft(left);
        canvas.ScaleTop(top);
        canvas.ScaleWidth(width);
        canvas.ScaleHeight(height);
    }
    void add(int32_t t, int32_t v1, int32_t v2 = 0, int32_t v3 = 0, int nSet = 0)
    {
        g.AddPoint({t, v1, v2, v3}, nSet);
    }
    // Texts printed at the left axis position.
    std::vector<QString> leftValues()
    {
        const double xl = canvas.ScaleLeft() + canvas.TextWidth(QStringLiteral(" "));
        std::vector<QString> out;
        for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
            if (std::fabs(op.x1 - xl) < 1e-6)
                out.push_back(op.text);
        return out;
    }
    RecordingCanvas canvas{1000, 500};
    clsGraph g;
};

} // namespace

TEST_F(ChartTest, NewChartDefaults)
{
    clsGraph c;
    EXPECT_EQ(c.DownX(), 2250);
    EXPECT_EQ(c.DownY(), 1250);
    EXPECT_FLOAT_EQ(c.ScaleTime(), 0.001f);
    EXPECT_FLOAT_EQ(c.RefFreq(), 1.5f);
    EXPECT_FLOAT_EQ(c.RefAmp(), 50);
    EXPECT_EQ(c.TripName(0), "Trip 1");
    EXPECT_EQ(c.TripName(3), "Trip 4");
    EXPECT_TRUE(c.CurveSet(1)->UseTripOffset);
    EXPECT_EQ(c.CurveSet(1)->ColorTrSW, 0xFF0000u);
    EXPECT_FALSE(c.CurveSet(0)->UseTripOffset);
    EXPECT_FALSE(c.InterfaceEnabled());
    EXPECT_TRUE(c.GridDirty());
    EXPECT_EQ(c.CurveSet(2), nullptr);
}

TEST_F(ChartTest, BadIndexesRaiseTheRunTimeErrors)
{
    EXPECT_EQ(errNo([&] { g.AddPoint({0, 1, 2, 3}, 2); }), 91);
    EXPECT_EQ(errNo([&] { g.AddPoint({0, 1, 2, 3}, 3); }), 9);
    EXPECT_EQ(errNo([&] { g.SetCurveScale(1, 2.0, -1); }), 9);
    EXPECT_EQ(errNo([&] { g.CurveSet(3); }), 9);
    EXPECT_EQ(errNo([&] { g.SetMUName(11, QStringLiteral("x")); }), 9);
    EXPECT_EQ(errNo([&] { g.SetDxMUForm(-1, QStringLiteral("0"), QString()); }), 9);
    EXPECT_EQ(errNo([&] { g.SetLabelStatus(nullptr, 4); }), 9);
    EXPECT_EQ(errNo([&] { g.SetYScale(40000); }), 6);
    // An index stored without a test fails at the next grid.
    EXPECT_EQ(errNo([&] { g.SetYScale(11); }), 9);
    EXPECT_EQ(errNo([&] { g.CopyCurveSet(2, 0); }), 91);
    // A time span beyond 32 bits overflows in ZoomAll.
    g.CurveSet(0)->TimeType(0);
    add(-2000000000, 1);
    add(2000000000, 1);
    g.SetYScale(0);
    EXPECT_EQ(errNo([&] { g.ZoomAll(); }), 6);
}

TEST_F(ChartTest, XGridStepTable)
{
    struct Case {
        double width;
        float step;
    } cases[] = {{60000, 5}, {15000, 1}, {150, 0.015f}, {100000, 10}, {1e9, 10000}, {1, 0.01f}};
    for (const Case &c : cases) {
        canvas.ScaleWidth(c.width);
        EXPECT_FLOAT_EQ(g.CalcolaPassoX(), c.step) << c.width;
    }
    // The same width again returns the remembered step.
    canvas.ScaleWidth(60000);
    EXPECT_FLOAT_EQ(g.CalcolaPassoX(), 5);
    EXPECT_FLOAT_EQ(g.CalcolaPassoX(), 5);
}

TEST_F(ChartTest, LeftAxisValuesKeepSinglePrecisionSums)
{
    // The values of the rows that reach the view (the view's top edge is
    // given); the steps add up in single precision, so 0.1 and 0.01 steps
    // end below 100 %.
    struct Case {
        double top, height;
        size_t count;
        QString first, last;
    } cases[] = {{10500, -11000, 11, QStringLiteral("0.00%"), QStringLiteral("100.00%")},
                 {10500, -4000, 8, QStringLiteral("65.00%"), QStringLiteral("100.00%")},
                 {10500, -1500, 6, QStringLiteral("90.00%"), QStringLiteral("100.00%")},
                 {10500, -800, 3, QStringLiteral("97.00%"), QStringLiteral("99.00%")},
                 {10105, -150, 5, QStringLiteral("99.50%"), QStringLiteral("99.90%")}};
    for (const Case &c : cases) {
        view(-500, c.top, 30000, c.height);
        g.RefreshView();
        const std::vector<QString> v = leftValues();
        ASSERT_EQ(v.size(), c.count) << c.height;
        EXPECT_EQ(v.front(), c.first) << c.height;
        EXPECT_EQ(v.back(), c.last) << c.height;
        // The 100 % grid line is always drawn.
        bool top = false;
        for (const PlotOp &op : canvas.linesOf(RGB(220, 220, 220)))
            top = top || (op.y1 == 10000 && op.y2 == 10000);
        EXPECT_TRUE(top);
    }
    view(-500, 10500, 30000, -11000);
    g.RefreshView();
    EXPECT_EQ(leftValues()[5], "50.00%");
}

TEST_F(ChartTest, ALowViewDrawsOnlyTheGridRowsThatReachIt)
{
    // Views 150 and 60 units high (0.01 steps: a thousand rows from 0 to
    // 100 %) at the bottom, the middle and the top of the range, with the
    // right axis on: only the rows within two text lines of the view are
    // drawn, every row inside it is.
    g.SetDxMUScale(0, 0.1);
    g.SetDxMUForm(0, QStringLiteral("0"), QStringLiteral("mbar"));
    g.MUDxEnabled(true);
    struct Case {
        double top, height;
    } cases[] = {{100, -150}, {5075, -150}, {10050, -150}, {3030, -60}};
    for (const Case &c : cases) {
        view(-500, c.top, 30000, c.height);
        g.RefreshView();
        const double bottom = c.top + c.height;
        const double line = std::fabs(canvas.TextHeight(QStringLiteral("1")));
        std::vector<double> rows;
        for (const PlotOp &op : canvas.linesOf(RGB(220, 220, 220)))
            if (op.y1 == op.y2)
                rows.push_back(op.y1);
        std::vector<QString> left = leftValues();
        size_t right = 0;
        for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
            right += op.text.endsWith(QStringLiteral("mbar "));
        EXPECT_LE(rows.size(), 25u) << c.top;
        EXPECT_LE(left.size(), 25u) << c.top;
        EXPECT_EQ(right, left.size()) << c.top;
        for (double y : rows) {
            if (y == 10000)
                continue; // the 100 % line is always drawn
            EXPECT_TRUE(y >= bottom - 3 * line && y <= c.top + 3 * line) << c.top << " " << y;
        }
        // Every hundredth of the range inside the view has its line and value.
        for (int k = std::max(0, int(std::ceil(bottom / 10))); k * 10 <= c.top && k <= 999; ++k) {
            const bool drawn =
                std::any_of(rows.begin(), rows.end(), [&](double y) { return std::fabs(y - 10 * k) < 0.5; });
            if (!drawn)
                ADD_FAILURE() << c.top << " row " << 10 * k;
            const QString text = Format(k / 10.0, QStringLiteral("0.00")) + u'%';
            EXPECT_NE(std::find(left.begin(), left.end(), text), left.end()) << text.toStdString();
        }
    }
}

TEST_F(ChartTest, XAxisValueTypes)
{
    view(-500, 10500, 10000, -11000); // step 1 s
    g.RefreshView();
    auto has = [&](const QString &t) {
        const auto texts = canvas.texts();
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    EXPECT_TRUE(has("2.00"));
    EXPECT_FALSE(has("-1.00")); // the value left of the view is never printed

    // X unit entry 1: seconds x 100, "0.00" and "%"
    g.SetXMUScale(1, 100);
    g.SetXMUForm(1, QStringLiteral("0.00"), QStringLiteral("%"));
    g.SetXScale(1);
    EXPECT_TRUE(has("200.00%"));
    g.SetXScale(0);

    // A time origin: time of day of the start plus the seconds.
    double start = 0;
    DT2DTSerial(1, 1, 2024, 10, 20, 0, start);
    g.SetStartTime(start);
    g.RefreshView();
    EXPECT_TRUE(has("10:20:02"));
}

TEST_F(ChartTest, XValuesRowAndSpacing)
{
    // Bottom edge at -600 with a line of 13 px (286 units at 500 px for
    // 11000): the values sit just under the 0 % line.
    view(-500, 10500, 10000, -11100);
    g.RefreshView();
    double rowY = 1e9;
    for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
        if (op.text == "2.00")
            rowY = op.y1;
    EXPECT_EQ(rowY, 0);
    // Bottom edge at -200: in the lowest text line of the view.
    view(-500, 10500, 10000, -10700);
    g.RefreshView();
    const double h = -canvas.TextHeight(QStringLiteral("1"));
    for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
        if (op.text == "2.00")
            rowY = op.y1;
    EXPECT_DOUBLE_EQ(rowY, -200 + h);

    // A step narrower than a value: values never come closer than a "0".
    view(0, 10500, 1000, -11000); // step 0.1 s = 100 units; a value 28 px = 140 units
    canvas.setPixelSize(200, 500);
    g.RefreshView();
    std::vector<PlotOp> xs;
    for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
        if (op.y1 == 0)
            xs.push_back(op);
    ASSERT_GE(xs.size(), 2u);
    const double w = canvas.TextWidth(QStringLiteral("0"));
    EXPECT_NEAR(xs[1].x1 - xs[0].x1, 200, 1e-3); // every other value
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_GT(xs[i].x1 - (xs[i - 1].x1 + canvas.TextWidth(xs[i - 1].text)), w);
}

TEST_F(ChartTest, XGridOfANarrowViewLateInALongRecordingEnds)
{
    // 2e9 ms with a 10 ms window: a single-precision counter could not move.
    view(2e9, 10500, 10, -11000);
    g.RefreshView();
    const auto grid = canvas.linesOf(RGB(220, 220, 220));
    EXPECT_GT(grid.size(), 2u);
    EXPECT_LT(grid.size(), 2100u);
}

TEST_F(ChartTest, RightAxisAndStatusRowNames)
{
    view(-500, 10500, 30000, -11000);
    g.SetDxMUScale(0, 0.1);
    g.SetDxMUForm(0, QStringLiteral("0"), QStringLiteral("mbar"));
    g.RefreshView();
    auto count = [&](const QString &t) {
        const auto texts = canvas.texts();
        return std::count(texts.begin(), texts.end(), t);
    };
    EXPECT_EQ(count("1000mbar "), 0); // the right axis is not in use
    g.MUDxEnabled(true);
    g.RefreshView();
    EXPECT_EQ(count("1000mbar "), 1);
    for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
        if (op.text == "1000mbar ") {
            EXPECT_DOUBLE_EQ(op.x1 + canvas.TextWidth(op.text), canvas.ScaleLeft() + canvas.ScaleWidth());
        }

    FakeBox rows[4];
    rows[2].visible = true;
    for (int i = 0; i < 4; ++i)
        g.SetLabelStatus(&rows[i], i);
    rows[1].visible = true;
    g.SetCurveVisibleMask(1);
    canvas.setPosition(10, 40);
    g.RefreshView();
    EXPECT_TRUE(rows[0].visible);
    EXPECT_FALSE(rows[1].visible);
    EXPECT_TRUE(rows[2].visible); // rows 2 and 3 are left as they were
    EXPECT_FALSE(rows[3].visible);
    // Its bottom edge at 8000 + half a line, in the form's coordinates.
    const double h = -canvas.TextHeight(QStringLiteral("1"));
    const double y = (8000 - h / 2 - 10500) / -11000.0 * 500 + 40;
    EXPECT_NEAR(rows[0].top + rows[0].height, y, 1e-3);
}

TEST_F(ChartTest, LimitLines)
{
    view(-500, 10500, 30000, -11000);
    const uint32_t limit = RGB(80, 80, 80);
    g.SetCurveHor(3, 5000, QStringLiteral("Max"));
    EXPECT_EQ(g.NumLimHor(), 4);
    g.RefreshView();
    EXPECT_TRUE(canvas.linesOf(limit).empty());
    g.SetCurveHorEn(3, true);
    g.RefreshView();
    auto lines = canvas.linesOf(limit);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].y1, 5000);
    EXPECT_EQ(lines[0].style, 2);
    // Label above the line, flush with where the right axis values begin.
    const double right = canvas.ScaleLeft() + canvas.ScaleWidth();
    for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
        if (op.text == "Max") {
            EXPECT_DOUBLE_EQ(op.x1, right - canvas.TextWidth(QStringLiteral("Max10.00 bar")));
            EXPECT_DOUBLE_EQ(op.y1, 5000 - canvas.TextHeight(QStringLiteral("Max")));
            EXPECT_FALSE(op.transparent);
        }
    g.SetCurveLabelUp(3, false);
    EXPECT_FALSE(g.GridDirty());
    g.RefreshView();
    for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
        if (op.text == "Max") {
            EXPECT_DOUBLE_EQ(op.y1, 5000);
        }

    // Out-of-range indexes change nothing; enabling beyond the count draws nothing.
    g.SetCurveHor(10, 1, QStringLiteral("x"));
    g.SetCurveHor(-1, 1, QStringLiteral("x"));
    g.SetCurveHorEn(5, true);
    EXPECT_EQ(g.NumLimHor(), 4);
    g.RefreshView();
    EXPECT_EQ(canvas.linesOf(limit).size(), 1u);

    // Vertical: from 0 % to 100 % whatever the view, label one line below the top.
    g.SetCurveVer(0, 7000, QStringLiteral("Stop"));
    g.SetCurveVerEn(0, true);
    g.RefreshView();
    lines = canvas.linesOf(limit);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].x1, 7000);
    EXPECT_EQ(lines[1].y1, 0);
    EXPECT_EQ(lines[1].y2, 10000);
    for (const PlotOp &op : canvas.opsOf(PlotOp::Print))
        if (op.text == "Stop") {
            EXPECT_EQ(op.x1, 7000);
            EXPECT_DOUBLE_EQ(op.y1, 10500 + canvas.TextHeight(QStringLiteral("Stop10.00 bar")));
        }
}

TEST_F(ChartTest, ZoomAllFitsTheDataWithLabelRoom)
{
    add(1000, 5000);
    add(2000, 6000);
    g.ZoomAll();
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -500);
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 33300);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 10550);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop() + canvas.ScaleHeight(), -600);
    EXPECT_EQ(canvas.ForeColor(), RGB(255, 0, 0));
    EXPECT_FALSE(g.GridDirty());

    // Live 0..40000 and comparison -5000..20000 span -5000..40000.
    g.Clear();
    g.CopyCurveSet(1, 0);
    g.CurveSet(1)->TimeType(0);
    add(0, 1);
    add(40000, 1);
    add(-5000, 1, 0, 0, 1);
    add(20000, 1, 0, 0, 1);
    g.ZoomAll();
    EXPECT_EQ(g.ZoomXMin(), -5000);
    EXPECT_EQ(g.ZoomXMax(), 40000);

    // ZoomStartTime after a fit over 0..100000.
    g.CurveSet(1)->Clear();
    g.Clear();
    add(0, 1);
    add(100000, 1);
    g.ZoomAll();
    g.ZoomStartTime();
    canvas.ScaleWidth(100000);
    const double w = canvas.TextWidth(QStringLiteral("100.0%"));
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -w);

    g.ZoomAllVert();
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 10500);
    EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -11000);
}

TEST_F(ChartTest, ZoomOfAZeroSpanGivesAMinimumWidthAndKeepsTheViewWhole)
{
    // One sample and a minimum width of 0 (a test of no duration): every
    // fitting zoom gives the view a width and shows the sample, no error.
    add(5000, 5000);
    struct Case {
        const char *name;
        std::function<void()> zoom;
    } cases[] = {{"ZoomAll", [&] { g.ZoomAll(0); }},
                 {"ZoomAllHor", [&] { g.ZoomAllHor(0); }},
                 {"ZoomStartTime", [&] { g.ZoomAll(0); g.ZoomStartTime(0); }}};
    for (const Case &c : cases) {
        view(-500, 10500, 30000, -11000);
        EXPECT_EQ(errNo(c.zoom), 0) << c.name;
        EXPECT_GT(canvas.ScaleWidth(), 0) << c.name;
        EXPECT_LT(canvas.ScaleLeft(), 5000) << c.name;
        EXPECT_GT(canvas.ScaleLeft() + canvas.ScaleWidth(), 5000) << c.name;
        EXPECT_GT(canvas.ScaleTop(), 5000) << c.name;
        EXPECT_LT(canvas.ScaleTop() + canvas.ScaleHeight(), 5000) << c.name;
    }
    // The same with no sample at all.
    g.Clear();
    view(-500, 10500, 30000, -11000);
    EXPECT_EQ(errNo([&] { g.ZoomAll(0); }), 0);
    EXPECT_GT(canvas.ScaleWidth(), 0);
}

TEST_F(ChartTest, ZoomLimits)
{
    // ZoomPiu: refused at 40000 x 40, allowed at 60000 x 40.
    view(0, 5040, 40000, -40);
    g.ZoomPiu();
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 40000);
    view(0, 5040, 60000, -40);
    g.ZoomPiu();
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 50000);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), 5000);
    // ZoomMeno on a view 2e9 wide does nothing.
    view(0, 10500, 2e9, -11000);
    g.ZoomMeno();
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 2e9);
    view(0, 10500, 10000, -11000);
    g.ZoomMeno();
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 12000);
    EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -13200);
}

TEST_F(ChartTest, ZoomWindow)
{
    view(0, 10500, 20000, -11000);
    const int cls = canvas.clsCount;
    double bottom = 6000;
    g.ZoomFinestra(1000, 8000, 5000, bottom);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), 1000);
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 4000);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 8000);
    EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -2000);
    EXPECT_EQ(canvas.clsCount, cls + 1); // cleared, not redrawn
    EXPECT_TRUE(g.CurveSet(0)->Refresh());
    EXPECT_TRUE(g.GridDirty());

    // Right to left or bottom to top: ignored.
    bottom = 6000;
    g.ZoomFinestra(5000, 8000, 1000, bottom);
    bottom = 8000;
    g.ZoomFinestra(1000, 6000, 5000, bottom);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), 1000);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 8000);

    // 20 units high: widened to 50, and the bottom edge written back.
    view(0, 10500, 100000, -11000);
    bottom = 7980;
    g.ZoomFinestra(1000, 8000, 41000, bottom);
    EXPECT_DOUBLE_EQ(bottom, 7950);
    EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -50);
    // Now at the zoom-in limit: any window is refused, also a larger one.
    double b2 = 0;
    g.ZoomFinestra(0, 10000, 90000, b2);
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 40000);
    EXPECT_DOUBLE_EQ(b2, 0);
}

TEST_F(ChartTest, ArrowKeysAndTheirLimits)
{
    view(0, 10000, 10000, -10000);
    const double step = canvas.TextWidth(QStringLiteral("00000"));
    g.KeyMng(39);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), step);
    for (int i = 0; i < 20; ++i)
        g.KeyMng(37);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -1000);
    const double up = -3 * canvas.TextHeight(QStringLiteral("0"));
    g.KeyMng(38);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 10000 + up > 11000 ? 11000 : 10000 + up);
    for (int i = 0; i < 50; ++i)
        g.KeyMng(38);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 11000);
    for (int i = 0; i < 100; ++i)
        g.KeyMng(40);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop() + canvas.ScaleHeight(), -1000);
    const double l = canvas.ScaleLeft(), t = canvas.ScaleTop();
    g.KeyMng(65);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), l);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), t);
}

TEST_F(ChartTest, CursorReadOuts)
{
    g.SetMUForm(0, QStringLiteral("0.0"), QStringLiteral("%"));
    struct Case {
        float x;
        QString text;
    } cases[] = {{61234, "61.234s"}, {150000, "150.00s"}, {5000000, "5000.0s"}, {12000000, "12000s"}};
    for (const Case &c : cases) {
        g.AggiornaCoordinate(c.x, 5000);
        EXPECT_EQ(g.TxtX(), c.text);
    }
    EXPECT_EQ(g.TxtY(), "50.0%");

    double start = 0;
    DT2DTSerial(1, 1, 2024, 0, 0, 0, start);
    g.SetStartTime(start);
    g.AggiornaCoordinate(3000, 0);
    EXPECT_EQ(g.TxtDate(), "01/01/2024 00:00:03");
}

TEST_F(ChartTest, MeasurementTexts)
{
    g.EnableInterface();
    view(0, 10500, 30000, -11000);
    g.PlotMouseDown(2, 0, 1000, 0);
    g.AggiornaCoordinate(1250, 1000);
    EXPECT_EQ(g.DeltaXText(0), "0.250s");
    EXPECT_EQ(g.DeltaYText(0), "10.00%");
    EXPECT_EQ(g.DeltaXText(2), "--");
    g.SetDeltaMode(2);
    g.SetDeltaMode(3); // ignored
    EXPECT_EQ(g.DeltaMode(), 2);
    struct Case {
        float dy;
        QString gain;
    } cases[] = {{10000, "0.0db"}, {5000, "-6.0db"}, {0, "0.0db"}};
    for (const Case &c : cases) {
        g.AggiornaCoordinate(1250, c.dy);
        EXPECT_EQ(g.DeltaXText(2), QStringLiteral("135.0\u00B0"));
        EXPECT_EQ(g.DeltaYText(2), c.gain);
    }
    g.SetRefWave(1.5f, 0.05f);
    g.AggiornaCoordinate(1250, 5000);
    EXPECT_EQ(g.DeltaYText(2), "--");
    g.PlotMouseUp(2, 0, 1250, 5000);
}

TEST_F(ChartTest, SpeedReadOut)
{
    // The percent sign of the speed pattern multiplies by 100.
    FakeLabel speed;
    g.SetSpeedLabel(&speed);
    g.EnableInterface();
    view(0, 10500, 30000, -11000);
    struct Case {
        double x, y;
        QString text;
    } cases[] = {{1000, 3000, "******"},
                 {3000, 6000, "5.000%/sec"},
                 {2000, 9000, "40.00%/sec"},
                 {2000, 1000, "-40.000%/sec"}};
    for (const Case &c : cases) {
        g.PlotMouseDown(2, 0, 1000, 5000);
        g.PlotMouseMove(2, 0, c.x, c.y);
        EXPECT_EQ(speed.caption, c.text);
        g.PlotMouseUp(2, 0, c.x, c.y);
    }
}

TEST_F(ChartTest, MeasuringToolTipsFollowWithHysteresis)
{
    FakeBox tx, ty;
    g.SetToolTipX(&tx);
    g.SetToolTipY(&ty);
    g.EnableInterface();
    view(0, 10500, 10000, -11000); // 10 units a pixel across, 22 down
    canvas.setPosition(0, 0);
    g.PlotMouseDown(2, 0, 5000, 5000);
    g.PlotMouseMove(2, 0, 6000, 4000);
    EXPECT_TRUE(tx.visible);
    EXPECT_TRUE(ty.visible);
    const double startX = 500;
    EXPECT_DOUBLE_EQ(ty.left, startX + 2); // right of the start
    EXPECT_EQ(tx.text, g.DeltaXText(0));
    EXPECT_DOUBLE_EQ(tx.width, 7.0 * (tx.text.size() + 2));
    g.PlotMouseMove(2, 0, 4950, 4000);     // 50 units left: stays right
    EXPECT_DOUBLE_EQ(ty.left, startX + 2);
    g.PlotMouseMove(2, 0, 4899, 4000);     // 101 units left: moves left
    EXPECT_DOUBLE_EQ(ty.left, startX - ty.width - 2);
    g.PlotMouseMove(2, 0, 5050, 4000);     // 50 units right: stays left
    EXPECT_DOUBLE_EQ(ty.left, startX - ty.width - 2);
    // A tip is kept inside the picture.
    g.PlotMouseMove(2, 0, 10000, 4000);
    EXPECT_LE(tx.left + tx.width, 1000);
    g.PlotMouseUp(2, 0, 10000, 4000);
    EXPECT_FALSE(tx.visible);
    EXPECT_FALSE(ty.visible);
}

TEST_F(ChartTest, EventReadOutStaysInsideItsList)
{
    FakeLabel err;
    FakeBox tip;
    g.SetErrLabel(&err);
    g.SetToolTip(&tip);
    g.EnableInterface();
    view(0, 10500, 50000, -11000); // tolerance 100
    g.PlotMouseMove(0, 0, 1000, 5000);
    EXPECT_EQ(err.caption, ""); // no names given: nothing happens
    g.SetEventStrings({QStringLiteral("Start"), QStringLiteral("Trip"), QStringLiteral("Stop")});
    g.AddEvent(1000, 0);
    g.AddEvent(2000, 1);
    g.AddEvent(3000, 7); // a code without a name
    g.PlotMouseMove(0, 0, 1050, 5000);
    EXPECT_EQ(err.caption, "Start");
    EXPECT_TRUE(err.visible);
    EXPECT_TRUE(tip.visible);
    g.PlotMouseMove(0, 0, 1950, 5000);
    EXPECT_EQ(err.caption, "Start -> Trip");
    EXPECT_EQ(tip.text, "Start -> Trip");
    g.PlotMouseMove(0, 0, 3000, 5000);
    EXPECT_EQ(err.caption, "Trip -> ");
    g.PlotMouseMove(0, 0, 8000, 5000); // beyond the list
    EXPECT_EQ(err.caption, "");
    EXPECT_FALSE(err.visible);
    EXPECT_FALSE(tip.visible);
}

TEST_F(ChartTest, DrawingWaitsForTheButtonAndTheReleaseRedrawsAll)
{
    g.EnableInterface();
    view(0, 10500, 10000, -11000);
    add(1000, 5000);
    add(2000, 5000);
    g.RefreshView();
    g.PlotMouseDown(1, 0, 1000, 8000);
    EXPECT_TRUE(g.BtnDown());
    g.SetCurveHorEn(0, true);
    const int cls = canvas.clsCount;
    g.DisegnaCurve();
    EXPECT_EQ(canvas.clsCount, cls);
    EXPECT_TRUE(g.GridDirty());
    // Zoom drag from (1000, 8000) to (5000, 6000).
    g.PlotMouseMove(1, 0, 5000, 6000);
    ASSERT_FALSE(canvas.opsOf(PlotOp::Line).empty());
    EXPECT_EQ(canvas.opsOf(PlotOp::Line).back().mode, 10);
    g.PlotMouseUp(1, 0, 5000, 6000);
    EXPECT_FALSE(g.BtnDown());
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), 1000);
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 4000);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 8000);
    EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -2000);
    EXPECT_FALSE(g.GridDirty());
    EXPECT_GT(canvas.clsCount, cls);
    EXPECT_EQ(g.DragState(), 0);
}

TEST_F(ChartTest, LosingTheMouseEndsTheHeldButton)
{
    g.EnableInterface();
    view(0, 10500, 10000, -11000);
    g.PlotMouseDown(2, 0, 1000, 1000);
    g.PlotMouseMove(2, 0, 3000, 3000);
    g.PlotMouseLost();
    EXPECT_FALSE(g.BtnDown());
    EXPECT_EQ(g.DragState(), 0);
    const int cls = canvas.clsCount;
    g.SetCurveHorEn(0, true);
    g.DisegnaCurve();
    EXPECT_EQ(canvas.clsCount, cls + 1);

    // Interaction switched off while the button is held: the release ends
    // the hold all the same, and changes nothing else.
    g.PlotMouseDown(1, 0, 1000, 8000);
    g.DisableInterface();
    g.PlotMouseUp(1, 0, 5000, 6000);
    EXPECT_FALSE(g.BtnDown());
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 10000);
}

TEST_F(ChartTest, RightReleaseWithModifiers)
{
    gChartCopyWindowHook = &countCopy;
    copies = 0;
    g.EnableInterface();
    view(0, 10500, 10000, -11000);
    // Without a modifier: only a measurement.
    g.PlotMouseDown(2, 0, 1000, 5000);
    g.PlotMouseUp(2, 0, 3500, 5000);
    EXPECT_EQ(g.CurveSet(1)->TimeOffset(), 0);
    // Shift: the comparison set moves by the drag.
    g.PlotMouseDown(2, 1, 1000, 5000);
    g.PlotMouseUp(2, 1, 3500, 5000);
    EXPECT_EQ(g.CurveSet(1)->TimeOffset(), 2500);
    EXPECT_EQ(copies, 0);
    // Ctrl: moves it as well and copies the window.
    g.PlotMouseDown(2, 2, 1000, 5000);
    g.PlotMouseUp(2, 2, 3500, 5000);
    EXPECT_EQ(g.CurveSet(1)->TimeOffset(), 5000);
    EXPECT_EQ(copies, 1);
    gChartCopyWindowHook = nullptr;
}

TEST_F(ChartTest, MouseDoesNothingUntilEnabled)
{
    FakeLabel lx, ly;
    g.SetCoordLabel(&lx, &ly);
    view(0, 10500, 10000, -11000);
    g.PlotMouseDown(1, 0, 1000, 8000);
    g.PlotMouseMove(1, 0, 5000, 6000);
    g.PlotMouseUp(1, 0, 5000, 6000);
    g.PlotDblClick();
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), 0);
    EXPECT_FALSE(g.BtnDown());
    EXPECT_EQ(lx.caption, "");
    EXPECT_FALSE(g.CurveSet(0)->Marker(0).Visible);

    g.EnableInterface();
    g.PlotMouseMove(0, 0, 4000, 5000);
    EXPECT_EQ(lx.caption, "4.000s");
    EXPECT_EQ(ly.caption, "50.00%");
    g.PlotDblClick();
    EXPECT_TRUE(g.CurveSet(0)->Marker(0).Visible);
    EXPECT_FLOAT_EQ(g.CurveSet(0)->Marker(0).X, 4000);
    g.PlotDblClick();
    EXPECT_FALSE(g.CurveSet(0)->Marker(0).Visible);
}

TEST_F(ChartTest, PanKeepsTheGrabbedPointUnderTheCursor)
{
    g.EnableInterface();
    view(0, 10500, 10000, -11000);
    g.PlotMouseDown(4, 0, 5000, 5000);
    EXPECT_FALSE(g.BtnDown()); // a pan does not block drawing
    g.PlotMouseMove(4, 0, 6000, 4000);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -1000);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 11500);
    // The same screen point now reads the grabbed point: no further move.
    g.PlotMouseMove(4, 0, 5000, 5000);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -1000);
    g.PlotMouseUp(4, 0, 5000, 5000);
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), -1000);
    EXPECT_EQ(g.DragState(), 0);
}

TEST_F(ChartTest, UnitListsAndCaptions)
{
    FakeList left, right;
    FakeCaption cx, cy, cy2;
    g.SetCoordPicture(&cx, &cy, 1);
    g.SetDxCoordPicture(&cy2, 1);
    EXPECT_EQ(cx.last, " Time (s)");
    EXPECT_EQ(cx.dir, 1);
    g.SetMUCombo(&left);
    g.SetMUName(0, QStringLiteral("Position"));
    g.SetMUName(1, QStringLiteral("Pressure"));
    ASSERT_EQ(left.items.size(), 2u);
    EXPECT_EQ(left.items[1], "Pressure");
    g.SetMUScale(1, 0.1);
    g.SetMUForm(1, QStringLiteral("0"), QStringLiteral("mbar"));
    g.SetSxUm(1);
    EXPECT_EQ(cy.last, "Pressure"); // empty NameExt: the Name
    EXPECT_EQ(cy.dir, 2);
    EXPECT_EQ(g.IdxL(), 1);
    g.SetMUNameExt(3, QStringLiteral("Other"));
    EXPECT_EQ(cy.last, "Other");

    // A list without a selection leaves the unit alone.
    left.click(-1);
    EXPECT_EQ(g.IdxL(), 1);
    left.click(0);
    EXPECT_EQ(g.IdxL(), 0);

    right.items = {QStringLiteral("old")};
    g.SetDxMUCombo(&right);
    EXPECT_TRUE(right.items.empty());
    EXPECT_TRUE(g.MUDxEnabled());
    g.SetDxMUName(0, QStringLiteral("Supply"));
    g.SetDxMUNameExt(0, QStringLiteral("Supply (bar)"));
    g.SetDxMUNameExt(3, QStringLiteral("Three"));
    EXPECT_EQ(cy2.last, "Supply (bar)");
    g.SetDxMUName(1, QStringLiteral("Out"));
    right.click(1);
    EXPECT_EQ(g.IdxR(), 1);
    EXPECT_EQ(cy2.last, "Out");
    const int paints = cx.paints + cy.paints + cy2.paints;
    g.RedrawCoordPicture();
    EXPECT_EQ(cx.paints + cy.paints + cy2.paints, paints + 3);
    g.SetXMUNameExt(1, QStringLiteral("Angle"));
    EXPECT_EQ(cx.last, "Angle");
}

TEST_F(ChartTest, CopyCurveSetAndInterpolation)
{
    g.SetCurveColor(2, RGB(1, 2, 3));
    EXPECT_EQ(g.CurveSet(0)->CurveColor(2), RGB(1, 2, 3));
    EXPECT_EQ(g.CurveSet(0)->CurveColor2(2), RGB(1, 2, 3));
    g.SetCurveScale(1, 2.0);
    g.SetCurveOffset(1, 100);
    g.SetCurveName(1, QStringLiteral("Pos"));
    g.SetCurveDeadBand(1, 50);
    g.CopyCurveSet(1, 0);
    clsDataGraph &c = *g.CurveSet(1);
    EXPECT_EQ(c.NumCurve(), 3);
    EXPECT_EQ(c.CurveColor(2), RGB(1, 2, 3));
    EXPECT_DOUBLE_EQ(c.CurveScale(1), 2.0);
    EXPECT_EQ(c.CurveOffset(1), 100);
    EXPECT_EQ(c.CurveName(1), "");
    EXPECT_DOUBLE_EQ(c.CurveDeadBand(1), 0);
    EXPECT_EQ(g.CurveSet(0)->m_Spes, 2);
    EXPECT_EQ(c.m_Spes, 1);
    g.CopyCurveSet(0, 1);
    EXPECT_EQ(g.CurveSet(0)->m_Spes, 2);
    EXPECT_EQ(c.m_Spes, 1);

    clsGraph h;
    h.MaxPunti(100);
    h.SetNumCurve(1);
    h.CurveSet(0)->TimeType(0);
    h.AddPointWithInterpolation({0, 100}, 0);
    h.AddPointWithInterpolation({1000, 300}, 0);
    EXPECT_EQ(h.NumPunti(), 21);
    std::vector<int32_t> v;
    uint8_t col = 0;
    std::vector<std::vector<int32_t>> got;
    for (bool ok = h.GetNextPoint(true, v, col); ok; ok = h.GetNextPoint(false, v, col))
        got.push_back(std::vector<int32_t>(v.begin(), v.begin() + 2));
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(got[1], (std::vector<int32_t>{50, 110}));
    EXPECT_EQ(got.back(), (std::vector<int32_t>{1000, 300}));
    // The difference times the step is a 32-bit product.
    EXPECT_EQ(errNo([&] { h.AddPointWithInterpolation({2000000000, 300}, 0); }), 6);
}

TEST_F(ChartTest, FrameOneUnitInsideThePicture)
{
    canvas.setPixelSize(600, 350);
    view(-500, 10550, 33300, -11150);
    canvas.clearOps();
    g.Cornice(0);
    const auto lines = canvas.linesOf(0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_DOUBLE_EQ(lines[0].x1, -500);
    EXPECT_DOUBLE_EQ(lines[0].x2, -500 + 600 - 1);
    EXPECT_DOUBLE_EQ(lines[1].y2, 10550 - 350 + 1);
    EXPECT_DOUBLE_EQ(lines[3].x2, -500);
    EXPECT_DOUBLE_EQ(lines[3].y2, 10550);
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 33300);
    EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -11150);
    EXPECT_EQ(canvas.clsCount, 0);
}

TEST_F(ChartTest, AlignRightAndSettersThatRedraw)
{
    add(0, 1);
    add(90000, 1);
    g.ZoomAll();
    canvas.ScaleWidth(20000);
    g.EnableInterface();
    g.PlotMouseDown(1, 0, 10, 10);
    g.AllineaDX(); // a button is held: nothing
    EXPECT_NE(canvas.ScaleLeft(), 70000);
    g.PlotMouseUp(1, 0, 10, 10);
    g.AllineaDX();
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), 70000);
}

TEST_F(ChartTest, AGridRedrawDrawsEverySampleAgain)
{
    const uint32_t red = RGB(200, 0, 0);
    g.SetCurveColor(1, red);
    g.SetCurveScale(1, 1);
    g.SetCurveEnabled(1, true);
    view(0, 10500, 20000, -11000);
    add(1000, 1000); // 200 ms apart: joined, each in its own pixel column
    add(1200, 2000);
    add(1400, 3000);
    g.StopGraf();
    g.RefreshView();
    EXPECT_EQ(canvas.linesOf(red).size(), 2u);
    add(1600, 4000);
    g.DisegnaCurve();
    // A limit line only: the plot is cleared, so every sample is drawn again.
    g.SetCurveHorEn(0, true);
    g.DisegnaCurve();
    EXPECT_EQ(canvas.linesOf(red).size(), 3u);
    for (const PlotOp &op : canvas.linesOf(red))
        EXPECT_EQ(op.width, 2);

    // The comparison set takes the live set's look, with half the pen.
    g.CopyCurveSet(1, 0);
    g.CurveSet(1)->TimeType(0);
    add(3000, 500, 0, 0, 1);
    add(3200, 600, 0, 0, 1);
    g.StopGraf();
    g.RefreshView();
    int thin = 0;
    for (const PlotOp &op : canvas.linesOf(red))
        thin += op.width == 1;
    EXPECT_EQ(thin, 1);
}

TEST_F(ChartTest, SizeAndMaskReachBothSets)
{
    add(0, 1);
    add(10, 1);
    g.MaxPunti(1000); // unchanged size: the samples stay
    EXPECT_EQ(g.NumPunti(), 2);
    g.MaxPunti(5000);
    EXPECT_EQ(g.NumPunti(), 0);
    EXPECT_EQ(g.MaxPunti(), 5000);
    EXPECT_EQ(g.CurveSet(1)->MaxPunti(), 5000);

    g.SetCurveVisibleMask(2, 1);
    EXPECT_EQ(g.CurveSet(1)->CurveVisibleMask(), 2);
    EXPECT_EQ(g.CurveSet(0)->CurveVisibleMask(), 0);
    EXPECT_EQ(g.StatusMask(), 2);
}

TEST_F(ChartTest, ZoomAllHorFitsTheLiveSetOnly)
{
    view(0, 8000, 100, -2000);
    add(1000, 1);
    add(2000, 1);
    g.CurveSet(1)->TimeType(0);
    add(-50000, 1, 0, 0, 1);
    g.ZoomAllHor();
    canvas.ScaleWidth(4000);
    const double w = canvas.TextWidth(QStringLiteral("100.0%"));
    g.ZoomAllHor();
    EXPECT_DOUBLE_EQ(canvas.ScaleLeft(), 1000 - w);
    EXPECT_DOUBLE_EQ(canvas.ScaleWidth(), 4000 + 2 * w);
    EXPECT_DOUBLE_EQ(canvas.ScaleTop(), 8000);
    EXPECT_DOUBLE_EQ(canvas.ScaleHeight(), -2000);
    EXPECT_EQ(g.ZoomXMin(), 0); // the fit of ZoomAll is not changed
}

TEST_F(ChartTest, PointerIsKeptInsideTheViewAndReadOutFailuresAreReported)
{
    ScriptedMsgBox boxes;
    g.EnableInterface();
    view(0, 10500, 10000, -11000);
    g.PlotMouseMove(0, 0, 20000, -5000);
    EXPECT_FLOAT_EQ(gMouseX, 10000);
    EXPECT_FLOAT_EQ(gMouseY, float(-500 + 2 * 11000.0 / 500));
    g.PlotMouseMove(0, 0, -20000, 20000);
    EXPECT_FLOAT_EQ(gMouseX, 0);
    EXPECT_FLOAT_EQ(gMouseY, 10500);
    EXPECT_TRUE(boxes.calls().empty());

    // A left unit index out of the table: the read-out reports, the move goes on.
    EXPECT_EQ(errNo([&] { g.SetYScale(12); }), 9);
    g.PlotMouseMove(0, 0, 5000, 5000);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Error 9 in Sub AggiornaCoordinate")));
    EXPECT_FLOAT_EQ(gMouseX, 5000);
}

TEST_F(ChartTest, StartNowIsTheDateSerialOfThePresent)
{
    const QDateTime before = QDateTime::currentDateTime();
    g.SetStartNow();
    double then = 0;
    const QDate d = before.date();
    const QTime t = before.time();
    DT2DTSerial(int16_t(d.day()), int16_t(d.month()), int16_t(d.year()), int16_t(t.hour()), int16_t(t.minute()),
                int16_t(t.second()), then);
    EXPECT_GE(g.GetStartTime(), then);
    EXPECT_LE(g.GetStartTime(), then + 5);
    // The cursor date adds the seconds of X to it.
    g.AggiornaCoordinate(0, 0);
    int16_t dd, mo, yy, hh, mi, ss;
    DTSerial2DT(dd, mo, yy, hh, mi, ss, g.GetStartTime());
    EXPECT_EQ(g.TxtDate().left(10), QStringLiteral("%1/%2/%3")
                                        .arg(dd, 2, 10, QLatin1Char('0'))
                                        .arg(mo, 2, 10, QLatin1Char('0'))
                                        .arg(yy, 4, 10, QLatin1Char('0')));
}

TEST_F(ChartTest, MeasuringLineAndItsLegs)
{
    g.EnableInterface();
    view(0, 10500, 10000, -11000);
    g.RefreshView();
    g.PlotMouseDown(2, 0, 1000, 1000);
    canvas.clearOps();
    // Less than 10 ms across: the two legs only, with the inverting pen.
    g.PlotMouseMove(2, 0, 1005, 5000);
    auto lines = canvas.opsOf(PlotOp::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].mode, 10);
    EXPECT_DOUBLE_EQ(lines[0].x2, 1000);
    EXPECT_DOUBLE_EQ(lines[0].y2, 5000);
    EXPECT_DOUBLE_EQ(lines[1].x2, 1005);
    canvas.clearOps();
    // On to a point far enough: the old legs again (erasing), then diagonal and legs.
    g.PlotMouseMove(2, 0, 3000, 5000);
    lines = canvas.opsOf(PlotOp::Line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_DOUBLE_EQ(lines[1].x2, 1005);
    EXPECT_DOUBLE_EQ(lines[2].x1, 1000);
    EXPECT_DOUBLE_EQ(lines[2].y1, 1000);
    EXPECT_DOUBLE_EQ(lines[2].x2, 3000);
    EXPECT_DOUBLE_EQ(lines[2].y2, 5000);
    EXPECT_EQ(canvas.DrawMode(), 13);
    g.PlotMouseUp(2, 0, 3000, 5000);
}
