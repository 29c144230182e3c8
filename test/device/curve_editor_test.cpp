/*
 * Tests the curve editor from its point rules through to the drawn plot. Points are held as X and
 * Y texts indexed from 1, with a flag for each point the user has set; the helpers below build
 * such curves from plain numbers. The editing functions rewrite those texts in place,
 * effectiveCurve derives the path left after the close and open levels are applied, and the table
 * functions turn points into bytes and back. Number texts follow the default locale, so tests that
 * compare them fix it first with LocaleScope.
 */
#include "chart/recording_canvas.h"
#include "common/vb.h"
#include "device/curve_editor.h"
#include "device/curve_plot.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace curve;

namespace {

// Sets the default locale for the length of a test.
struct LocaleScope {
    // Initialised before the constructor body runs, so it holds the default from before the
    // change. The destructor restores it even when a failed ASSERT leaves the test early.
    QLocale saved;
    explicit LocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

// Fills Y from point 1 and leaves the points not listed at 0. Index 0 is unused, and the list must
// not hold more than kPoints values, or the writes run past the array.
CurvePoints withY(std::initializer_list<float> ys)
{
    std::array<float, kPoints + 1> y{};
    int i = 1;
    for (float v : ys)
        y[size_t(i++)] = v;
    return linearPoints(y);
}

// Y = X: the linear curve.
CurvePoints diagonal()
{
    std::array<float, kPoints + 1> y{};
    // Y equals X at each point, for example 100 * 4 / 15 = 26.67 at point 5, so expected crossings
    // can be read off directly: level 10 is met at X = 10.
    for (int i = 1; i <= kPoints; ++i)
        y[size_t(i)] = float(100.0 * (i - 1) / 15.0);
    return linearPoints(y);
}

} // namespace

TEST(CurveEditorTest, NeighbourRuleTable)
{
    // A point must stay 0.5 away from both neighbours. With 50 and 50.6 the bounds are 50.5 and
    // 50.1, which cross, and the lower one is used. For type 15 the limits come from the point's
    // own X instead: 26.67 plus or minus 10.
    struct Case {
        int16_t type, ip;
        float y4, y6, y;
        float expected;
    } cases[] = {
        {3, 5, 50, 50.6f, 50.3f, 50.5f}, // neighbours under 1 apart: the lower bound wins
        {3, 5, 40, 60, 50, 50},          // inside: unchanged
        {3, 5, 40, 60, 39.8f, 40.5f},    // too close to the lower neighbour
        {3, 5, 40, 60, 59.8f, 59.5f},    // too close to the upper neighbour
        {15, 5, 0, 100, 60, 36.67f},     // feedback linearization: within 10 of X(5) = 26.67
        {15, 5, 0, 100, 10, 16.67f},
    };
    for (const Case &c : cases) {
        CurvePoints p = diagonal();
        p.ty[4] = QString::number(double(c.y4));
        p.ty[6] = QString::number(double(c.y6));
        EXPECT_NEAR(neighbourRule(p, c.type, c.ip, c.y), c.expected, 1e-4) << c.type << " " << c.y;
    }
    CurvePoints p = diagonal();
    // End points have a neighbour on one side only. On this diagonal the limit is that of a point
    // one step of 6.67 outside: -6.67 + 0.5 here, and 106.67 - 0.5 at point 16.
    EXPECT_NEAR(neighbourRule(p, 3, 1, -20), -6.17f, 1e-4);
    EXPECT_NEAR(neighbourRule(p, 3, 16, 200), 106.17f, 1e-4);
    // Fields read "," as well as ".".
    p.ty[4] = QStringLiteral("50,0");
    p.ty[6] = QStringLiteral("50,6");
    EXPECT_NEAR(neighbourRule(p, 3, 5, 50.3f), 50.5f, 1e-4);
}

TEST(CurveEditorTest, StraightLineTable)
{
    LocaleScope c(QLocale::c());
    // Points 4 to 10 on a line from Y(4) = 10 to Y(10) = 70 at evenly spaced X.
    CurvePoints p = withY({0, 0, 0, 10, 0, 0, 0, 0, 0, 70, 0, 0, 0, 0, 0, 100});
    p.set.fill(true);
    int16_t s = 4, e = 10;
    // Both ends are passed by reference and come back as -1, which means no line is pending. Y
    // rises 60 over six steps, so each point in between gains 10. Those points lose their set flag
    // because their values are now computed, while the two ends keep theirs.
    straightLine(p, s, e);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(e, -1);
    for (int i = 5; i <= 9; ++i) {
        EXPECT_EQ(p.ty[size_t(i)], Format(10 + 10.0 * (i - 4), QStringLiteral("0.00"))) << i;
        EXPECT_FALSE(p.set[size_t(i)]);
    }
    EXPECT_TRUE(p.set[4]);
    EXPECT_TRUE(p.set[10]);

    // Backwards: nothing recomputed, both reset.
    CurvePoints q = withY({0, 0, 0, 10, 0, 0, 0, 0, 0, 70});
    const CurvePoints before = q;
    s = 10;
    e = 4;
    straightLine(q, s, e);
    EXPECT_EQ(q.ty, before.ty);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(e, -1);
    // The same point twice stays armed.
    s = 3;
    e = 3;
    straightLine(q, s, e);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 3);
    // Out of range ends are brought in.
    s = 0;
    e = 17;
    straightLine(q, s, e);
    EXPECT_EQ(s, -1);
    // Point 10 was built with Y = 70, so reading 0.00 proves that the line was really recomputed
    // over the whole range.
    EXPECT_EQ(q.ty[10], QStringLiteral("0.00")); // on the line from point 1 to point 16, both 0
    // Equal X at the ends (a loaded table): nothing changes, no inf or NaN.
    CurvePoints r = withY({0, 0, 10, 20, 30, 40});
    // The X distance between the ends is the divisor of the slope, and this makes it zero. The
    // pending line is still reset, although no text changes.
    r.tx[5] = r.tx[2];
    const CurvePoints rb = r;
    s = 2;
    e = 5;
    straightLine(r, s, e);
    EXPECT_EQ(r.ty, rb.ty);
    EXPECT_EQ(s, -1);
}

TEST(CurveEditorTest, AutoPointsInterpolateBetweenSetPoints)
{
    LocaleScope c(QLocale::c());
    CurvePoints p = withY({0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100});
    // With only point 5 set, points 1 and 16 still serve as anchors without a flag. That gives two
    // segments, 1 to 5 and 5 to 16.
    p.set.fill(false);
    p.set[5] = true;
    recomputeAutoPoints(p);
    // 1..5 from 0 to 50 at X 0..26.67; 5..16 from 50 to 100.
    EXPECT_EQ(p.ty[3], QStringLiteral("24.99")); // 50 x 13.33 / 26.67
    EXPECT_EQ(p.ty[5], QStringLiteral("50.00"));
    EXPECT_EQ(p.ty[16], QStringLiteral("100.00"));
    // The stored text has two decimals, so it can be off by up to 0.005 from the exact value; the
    // tolerance is just above that.
    EXPECT_NEAR(p.y(10), 50 + (p.x(10) - p.x(5)) * 50 / (100 - p.x(5)), 0.006);
    // Texts with "," read the same as ".".
    CurvePoints q = withY({0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100});
    q.ty[5] = QStringLiteral("50,00");
    q.tx[5] = QStringLiteral("26,67");
    q.set.fill(false);
    q.set[5] = true;
    recomputeAutoPoints(q);
    EXPECT_EQ(q.ty[3], QStringLiteral("24.99"));
    // dx = 0 changes nothing.
    CurvePoints r = withY({0, 0, 0, 0, 50});
    r.tx[5] = r.tx[1];
    const CurvePoints rb = r;
    interpolateSegment(r, 1, 5);
    EXPECT_EQ(r.ty, rb.ty);
}

// Applies close and open levels to a curve and checks the resulting path. A limit holds Y at the
// level beyond the crossing. A cut off drops to 0 or rises to 100 there, so it adds two points at
// the same X instead of one. The 16 points of the diagonal thus become 17 with a close limit and
// 18 with a close cut off.
TEST(CurveEditorTest, EffectiveCurveTable)
{
    using Pts = std::vector<std::pair<float, float>>;
    const CurvePoints lin = diagonal();
    // Taking X from the curve itself gives the expected values the same rounding as the points.
    // The other curves differ only in Y, so these X values hold for them too.
    auto x = [&](int i) { return lin.x(i); };
    // Above-100 point: left out, walk goes on.
    CurvePoints high = diagonal();
    high.ty[15] = QStringLiteral("105");
    // First point at or above the close level already above the open level.
    CurvePoints jump = withY({0, 0, 95, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    // No point below the close level at all (the mended walk).
    CurvePoints above = withY({15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 95, 100});
    // Between points 2 and 3, Y jumps from 0 to 95 and meets both levels in one segment. Linear
    // interpolation puts the crossings 10/95 and 90/95 of the way along, at about 7.37 and 12.98.
    const float xj1 = float(x(2) + (10.0 - 0) / 95 * (x(3) - x(2)));
    const float xj2 = float(x(2) + (90.0 - 0) / 95 * (x(3) - x(2)));

    struct Case {
        const char *name;
        const CurvePoints *p;
        // In order: the close and open modes, whether each field holds a number, then the two
        // levels. Mode 1 is a limit and 2 a cut off; 0, and 3 for open, apply no level.
        LevelInput in;
        Pts head; // the first points
        Pts tail; // the last points
        // The exact number of points, so extra or missing ones between head and tail are noticed
        // too.
        size_t count;
    } cases[] = {
        {"no level", &lin, {0, 3, true, true, 10, 90}, {}, {}, 0},
        {"close limit",
         &lin,
         {1, 0, true, false, 10, 100},
         {{0, 10}, {x(2), 10}, {10, 10}, {x(3), x(3)}},
         {{100, 100}},
         17},
        {"close cut off",
         &lin,
         {2, 0, true, false, 10, 100},
         {{0, 0}, {x(2), 0}, {10, 0}, {10, 10}, {x(3), x(3)}},
         {{100, 100}},
         18},
        {"close field no number", &lin, {2, 0, false, false, 10, 100}, {}, {}, 0},
        {"point above 100 left out", &high, {1, 0, true, false, 10, 100}, {{0, 10}}, {{x(14), x(14)}, {100, 100}}, 16},
        {"both: cut off close, limit open",
         &lin,
         {2, 1, true, true, 10, 90},
         {{0, 0}, {x(2), 0}, {10, 0}, {10, 10}, {x(3), x(3)}, {x(4), x(4)}},
         {{x(14), x(14)}, {90, 90}, {x(15), 90}, {100, 90}},
         19},
        {"open cut off rises to 100",
         &lin,
         {0, 2, false, true, 0, 90},
         {{0, 0}},
         {{90, 90}, {90, 100}, {x(15), 100}, {100, 100}},
         18},
        {"jump above both levels",
         &jump,
         {1, 1, true, true, 10, 90},
         {{0, 10}, {x(2), 10}, {xj1, 10}, {xj2, 90}, {x(3), 90}, {x(4), 90}},
         {{100, 90}},
         18},
        {"no point below close",
         &above,
         {1, 1, true, true, 10, 90},
         {{0, 15}, {x(2), 20}},
         {{x(14), 80}, {x(14) + (90 - 80) / 15.0f * (x(15) - x(14)), 90}, {x(15), 90}, {100, 90}},
         17},
    };
    for (const Case &c : cases) {
        const EffectiveCurve e = effectiveCurve(*c.p, c.in);
        // An ASSERT, because the loops below index into the points and would read outside a list
        // that is too short.
        ASSERT_EQ(e.points.size(), c.count) << c.name;
        EXPECT_FALSE(e.failed) << c.name;
        for (size_t k = 0; k < c.head.size(); ++k) {
            EXPECT_NEAR(e.points[k].first, c.head[k].first, 1e-3) << c.name << " head " << k;
            EXPECT_NEAR(e.points[k].second, c.head[k].second, 1e-3) << c.name << " head " << k;
        }
        for (size_t k = 0; k < c.tail.size(); ++k) {
            // Counts back from the end: with 17 points and a tail of 4, k = 0 is point index 13.
            const auto &got = e.points[e.points.size() - c.tail.size() + k];
            EXPECT_NEAR(got.first, c.tail[k].first, 1e-3) << c.name << " tail " << k;
            EXPECT_NEAR(got.second, c.tail[k].second, 1e-3) << c.name << " tail " << k;
        }
        // X never runs backwards.
        for (size_t k = 1; k < e.points.size(); ++k)
            EXPECT_GE(e.points[k].first, e.points[k - 1].first - 1e-4) << c.name << " " << k;
    }
}

TEST(CurveEditorTest, EffectiveCurveEqualXAtCrossingFailsQuietly)
{
    CurvePoints p = withY({0, 0, 50, 60, 70, 80, 90, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    // Y goes from 0 to 50 between points 2 and 3, so level 10 is crossed exactly where the X
    // distance is zero. The result is flagged as failed, and the points it does hold must stay
    // finite.
    p.tx[3] = p.tx[2];
    const EffectiveCurve e = effectiveCurve(p, {1, 0, true, false, 10, 100});
    EXPECT_TRUE(e.failed);
    for (const auto &[x, y] : e.points)
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    // Never more than 22 points: a zig-zag across the close level.
    CurvePoints z = withY({0, 50, 0, 50, 0, 50, 0, 50, 0, 50, 0, 50, 0, 50, 0, 50});
    // All 15 gaps cross level 10. Even one added point per crossing would make 31 with the 16
    // curve points, so the cap must take effect.
    EXPECT_EQ(effectiveCurve(z, {2, 0, true, false, 10, 100}).points.size(), size_t(kMaxEffectivePoints));
}

TEST(CurveEditorTest, GridStepAndGaugeRow)
{
    // Each pair of neighbouring entries brackets a threshold: a width of exactly 50, 20 or 10
    // still gets the coarser step, and anything just below gets the finer one.
    const std::pair<double, double> steps[] = {{113, 1},  {112, 1},    {50, 1},   {49.9, 0.5},
                                               {20, 0.5}, {19.9, 0.2}, {10, 0.2}, {9.9, 0.1}};
    for (auto [w, s] : steps)
        EXPECT_EQ(gridStep(w), s) << w;

    LocaleScope c(QLocale::c());
    // The row divides the range into 15 equal steps: 80 / 15 = 5.33, so the second text is 15.33.
    // Wider ranges get fewer decimals: two up to 0 to 100, one at 150 and 1000, none at 1500. A
    // range of 0.5 gives no row, and a reversed range counts down.
    auto row = gaugeRow(10, 90);
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row[0], "10.00");
    EXPECT_EQ(row[1], "15.33");
    EXPECT_EQ(row[2], "20.67");
    EXPECT_EQ(row[14], "84.67");
    EXPECT_EQ(row[15], "90.00");
    row = gaugeRow(0, 150);
    EXPECT_EQ(row[0], "0.0");
    EXPECT_EQ(row[1], "10.0");
    EXPECT_EQ(row[15], "150.0");
    EXPECT_EQ(gaugeRow(0, 100)[15], "100.00");
    EXPECT_EQ(gaugeRow(0, 1000)[15], "1000.0");
    EXPECT_EQ(gaugeRow(0, 1500)[1], "100");
    EXPECT_TRUE(gaugeRow(5, 5.5).empty());
    row = gaugeRow(90, 10);
    EXPECT_EQ(row[0], "90.00");
    EXPECT_EQ(row[15], "10.00");
}

TEST(CurveEditorTest, CurveTableBytesAndCrossLocaleLoad)
{
    QByteArray dotBytes, commaBytes;
    {
        // Must come before the points are built, since Format writes their texts with the
        // separator in force at that moment. The block ends the scope before the next locale is
        // set.
        LocaleScope c(QLocale::c());
        CurvePoints p = linearPoints();
        p.ty[2] = Format(3.57, QStringLiteral("0.00"));
        dotBytes = curveTableBytes(p);
    }
    {
        LocaleScope c(QLocale(QLocale::German, QLocale::Germany));
        CurvePoints p = linearPoints();
        p.ty[2] = Format(3.57, QStringLiteral("0.00"));
        commaBytes = curveTableBytes(p);
    }
    QByteArray expectDot;
    for (int i = 1; i <= 16; ++i) {
        // QByteArray::number always writes a dot, so the expected bytes don't depend on the
        // default locale. X is padded to 14 columns, the width of a print zone: "6.67" is followed
        // by 10 blanks.
        const QByteArray x = QByteArray::number(100.0 * (i - 1) / 15.0, 'f', 2);
        const QByteArray y = i == 2 ? QByteArray("3.57") : QByteArray("0.00");
        expectDot += x + QByteArray(14 - x.size(), ' ') + y + "\r\n";
    }
    EXPECT_EQ(dotBytes, expectDot);
    EXPECT_TRUE(dotBytes.startsWith("0.00          0.00\r\n6.67          3.57\r\n"));
    QByteArray expectComma = expectDot;
    expectComma.replace('.', ',');
    EXPECT_EQ(commaBytes, expectComma);

    // Each loads on the other: texts in the loading locale's general form.
    {
        LocaleScope c(QLocale::c());
        const FileRead r = parseCurveTable(commaBytes, QStringLiteral("t.tbl"));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.lines.size(), 16u);
        EXPECT_EQ(r.lines[1].x, "6.67");
        EXPECT_EQ(r.lines[1].y, "3.57");
        // Loading parses the number and writes it again, so the two decimals of "100.00" are not
        // kept.
        EXPECT_EQ(r.lines[15].x, "100");
        EXPECT_EQ(r.lines[0].y, "0");
    }
    {
        LocaleScope c(QLocale(QLocale::German, QLocale::Germany));
        const FileRead r = parseCurveTable(dotBytes, QStringLiteral("t.tbl"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.lines[1].x, "6,67");
        EXPECT_EQ(r.lines[1].y, "3,57");
    }
    // A long X text moves the second field to the next print zone.
    CurvePoints p = linearPoints();
    // Exactly 14 characters fill the first zone. Without the jump to the next zone, no blank would
    // separate X from Y, and the line would read back as one number.
    p.tx[1] = QStringLiteral("12345678901234");
    EXPECT_TRUE(curveTableBytes(p).startsWith("12345678901234" + QByteArray(14, ' ') + "0"));
}

TEST(CurveEditorTest, CurveTableFileShapes)
{
    LocaleScope c(QLocale::c());
    auto lines = [](int n, const QByteArray &extra = {}) {
        QByteArray b;
        for (int i = 1; i <= n; ++i)
            b += QByteArray::number(i) + " " + QByteArray::number(i * 2) + extra + "\r\n";
        return b;
    };
    FileRead r = parseCurveTable(lines(20), QStringLiteral("a.tbl"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines.size(), 16u);
    EXPECT_EQ(r.lines[15].y, "32");
    r = parseCurveTable(lines(10), QStringLiteral("a.tbl"));
    EXPECT_EQ(r.lines.size(), 10u);
    // A line of 12 words fails the whole file, naming file and line.
    QByteArray twelve = lines(3) + "1 2 3 4 5 6 7 8 9 10 11 12\r\n" + lines(2);
    r = parseCurveTable(twelve, QStringLiteral("a.tbl"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.errorNumber, 9);
    EXPECT_TRUE(r.error.contains("a.tbl")) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains("line 4")) << r.error.toStdString();
    // 11 words are fine; a word that is no number is not.
    EXPECT_TRUE(parseCurveTable("1 2 3 4 5 6 7 8 9 10 11\r\n", QStringLiteral("a.tbl")).ok);
    r = parseCurveTable(lines(2) + "1 abc\r\n", QStringLiteral("a.tbl"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("line 3"));
    // A line starting with a blank: x reads 0, its first number is y.
    r = parseCurveTable(" 45.5\r\n", QStringLiteral("a.tbl"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines[0].x, "0");
    EXPECT_EQ(r.lines[0].y, "45.5");

    QByteArray theory;
    // The theoretical curve keeps 101 of these 150 lines. Integer division makes line i read i / 2
    // with ",5" appended, so the entry at index 100 is 100 and 50.5, which also shows that a
    // decimal comma is read.
    for (int i = 0; i < 150; ++i)
        theory += QByteArray::number(i) + "   " + QByteArray::number(i / 2) + ",5\r\n";
    r = parseTheoreticalCurve(theory, QStringLiteral("t.txt"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.theoretical.size(), 101u);
    EXPECT_FLOAT_EQ(r.theoretical[100].first, 100);
    EXPECT_FLOAT_EQ(r.theoretical[100].second, 50.5f);
}

TEST(CurveEditorTest, ValuesBeyondASingleAndHugeLinesAreRefusedWithTheirLine)
{
    // A single ends near 3.4e38, so 1e39 parses as a double but can't be stored. The 50 million
    // digits check that a very long number or line ends in an ordinary error with its line number,
    // from both parsers.
    const QByteArray huge(50'000'000, '5');
    const struct Case {
        const char *what;
        QByteArray bytes;
        int line;
    } cases[] = {
        {"y beyond a single", "0 0\r\n50 1e39\r\n100 100\r\n", 2},
        {"x beyond a single", "0 0\r\n10 10\r\n-1e40 5\r\n", 3},
        {"one 50 MB number", "0 0\r\n" + huge + "\r\n", 2},
        {"one 50 MB line without an end", huge, 1},
    };
    for (const Case &c : cases) {
        for (const bool theoretical : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (theoretical ? " (theoretical curve)" : " (curve table)"));
            const FileRead r = theoretical ? parseTheoreticalCurve(c.bytes, QStringLiteral("t.tbl"))
                                           : parseCurveTable(c.bytes, QStringLiteral("t.tbl"));
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.lines.empty() && r.theoretical.empty());
            EXPECT_TRUE(r.error.contains("t.tbl")) << r.error.toStdString();
            EXPECT_TRUE(r.error.contains(QStringLiteral("line %1").arg(c.line))) << r.error.toStdString();
        }
    }
    // The largest single still loads.
    EXPECT_TRUE(parseCurveTable("50 3.4e38\r\n", QStringLiteral("t.tbl")).ok);
}

TEST(CurvePlotTest, DrawsGridCurveLevelsAndLabels)
{
    LocaleScope c(QLocale::c());
    RecordingCanvas canvas(1000, 700);
    SetPlotScale(canvas);
    CurvePoints p = diagonal();
    // One set point, so exactly one circle should be drawn with the thick outline.
    p.set[4] = true;
    PlotInput in;
    in.points = &p;
    in.type = 3;
    in.unit = QStringLiteral("mA");
    in.xLeft = 4;
    in.xRight = 20;
    // Close is a cut off at 10 and open a limit at 90, which accounts for the "CutOff" and "Limit"
    // labels and the two dotted lines checked below.
    in.levels = {2, 1, true, true, 10, 90};
    in.theoretical = {{0, 0}, {50, 60}, {100, 100}};
    DisegnaTabella(canvas, in);
    EXPECT_EQ(canvas.ops.front().kind, PlotOp::Cls);
    EXPECT_EQ(canvas.linesOf(kGridColour).size(), 22u);
    // Three theoretical points are joined by two line segments.
    EXPECT_EQ(canvas.linesOf(kTheoryColour).size(), 2u);
    const auto texts = canvas.texts();
    for (const char *t : {"0.0%", "100.0%", "4.0mA", "20.0mA", "CutOff", "Limit"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromLatin1(t)), texts.end()) << t;
    int circles = 0, thick = 0, blueCircles = 0;
    for (const PlotOp &op : canvas.opsOf(PlotOp::Circle)) {
        EXPECT_DOUBLE_EQ(op.x2, kCircleRadius);
        // Level circles share the operation kind and radius with the point circles; only the
        // colour tells them apart.
        if (op.color == kLevelColour)
            ++blueCircles;
        else {
            ++circles;
            thick += op.width == 2;
        }
    }
    EXPECT_EQ(circles, 16);
    EXPECT_EQ(thick, 1);
    EXPECT_EQ(blueCircles, 12); // points 3..14 lie between the levels
    // Dotted level lines.
    int dotted = 0;
    for (const PlotOp &op : canvas.linesOf(kLevelColour))
        dotted += op.style == 2;
    EXPECT_EQ(dotted, 2);

    // Type 15: band lines, no levels.
    canvas.clearOps();
    in.type = 15;
    DisegnaTabella(canvas, in);
    int band = 0;
    for (const PlotOp &op : canvas.opsOf(PlotOp::Line))
        band += op.style == 2;
    EXPECT_EQ(band, 2);
    EXPECT_TRUE(canvas.linesOf(kLevelColour).empty());
    // Fewer than two theoretical points: no red line.
    canvas.clearOps();
    in.theoretical = {{0, 0}};
    DisegnaTabella(canvas, in);
    EXPECT_TRUE(canvas.linesOf(kTheoryColour).empty());
}
