#include "chart/cls_data_graph.h"
#include "chart/ui/plot_surface.h"
#include "common/ui/vb_color.h"
#include "common/vb.h"
#include "test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kBlue = RGB(0, 0, 255);
constexpr uint32_t kWhite = RGB(255, 255, 255);

uint32_t pixel(const QImage &img, int x, int y) { return toVbColor(img.pixelColor(x, y)); }

// A hidden report-sized surface over X 0..600 and Y 10000 (top) to 0
// (bottom): about 28.6 units a pixel upward.
struct Surface {
    PlotSurface s;
    Surface(int w = 600, int h = 350)
    {
        s.resize(w, h);
        s.BackColor(kWhite);
        s.ScaleLeft(0);
        s.ScaleWidth(w);
        s.ScaleTop(10000);
        s.ScaleHeight(-10000);
        s.Cls();
    }
};

// Draws segs with a pen w pixels wide over two surfaces scaled one unit a
// pixel: as one batch into a, line by line (Qt's own stroke) into b.
// Returns how many rows of the two pictures differ.
int rowsDifferingBatchFromLineByLine(Surface &a, Surface &b, const std::vector<PlotSegment> &segs, int w)
{
    for (Surface *t : {&a, &b}) {
        t->s.ScaleLeft(0);
        t->s.ScaleTop(0);
        t->s.ScaleWidth(t->s.pixelWidth());
        t->s.ScaleHeight(t->s.pixelHeight());
        t->s.DrawWidth(w);
        t->s.DrawStyle(0);
    }
    a.s.Lines(segs.data(), segs.size(), kRed);
    for (const PlotSegment &g : segs)
        b.s.Line(g.x1, g.y1, g.x2, g.y2, kRed);
    const QImage ia = a.s.image(), ib = b.s.image();
    int differ = 0;
    for (int y = 0; y < ia.height(); ++y)
        differ += std::memcmp(ia.constScanLine(y), ib.constScanLine(y), size_t(ia.bytesPerLine())) != 0;
    return differ;
}

struct Recorder : PlotEventSink {
    struct Ev {
        char kind;
        int button, shift;
        double x, y;
    };
    std::vector<Ev> events;
    void PlotMouseDown(int b, int sh, double x, double y) override { events.push_back({'D', b, sh, x, y}); }
    void PlotMouseMove(int b, int sh, double x, double y) override { events.push_back({'M', b, sh, x, y}); }
    void PlotMouseUp(int b, int sh, double x, double y) override { events.push_back({'U', b, sh, x, y}); }
    void PlotDblClick() override { events.push_back({'C', 0, 0, 0, 0}); }
    void PlotMouseLost() override { events.push_back({'L', 0, 0, 0, 0}); }
    void PlotKeyDown(int key, int sh) override { events.push_back({'K', key, sh, 0, 0}); }
};

void mouse(QWidget &w, QEvent::Type type, QPointF pos, Qt::MouseButton b, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, pos, w.mapToGlobal(pos), b, held, mods);
    QApplication::sendEvent(&w, &e);
}

} // namespace

TEST(PlotSurface, HiddenSurfaceDrawsInItsUserScale)
{
    Surface t;
    EXPECT_FALSE(t.s.isVisible());
    EXPECT_EQ(t.s.pixelWidth(), 600);
    EXPECT_EQ(t.s.pixelHeight(), 350);
    // Y up: 0 is the bottom row, 10000 the top.
    t.s.DrawWidth(1);
    t.s.Line(100, 0, 100, 10000, kRed);
    t.s.PSet(300, 5000, kBlue);
    t.s.ForeColor(kBlue);
    t.s.LineTo(500, 10000); // on from the point, in the ForeColor
    const QImage img = t.s.image();
    ASSERT_EQ(img.size(), QSize(600, 350));
    EXPECT_EQ(pixel(img, 100, 175), kRed);
    EXPECT_EQ(pixel(img, 100, 349), kRed);
    EXPECT_EQ(pixel(img, 101, 175), kWhite);
    EXPECT_EQ(pixel(img, 300, 175), kBlue);
    // Half way to (500, top).
    EXPECT_TRUE(pixel(img, 400, 87) == kBlue || pixel(img, 400, 88) == kBlue);
    EXPECT_EQ(t.s.CurrentX(), 500);
    EXPECT_EQ(t.s.CurrentY(), 10000);
    // Cls clears to the back colour and homes the current point.
    t.s.Cls();
    EXPECT_EQ(pixel(t.s.image(), 100, 175), kWhite);
    EXPECT_EQ(t.s.CurrentX(), 0);
    EXPECT_EQ(t.s.CurrentY(), 10000);
    // A zero scale is refused and kept.
    try {
        t.s.ScaleHeight(0);
        FAIL();
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, 380);
    }
    EXPECT_EQ(t.s.ScaleHeight(), -10000);
}

TEST(PlotSurface, InvertingPenRestoresThePicture)
{
    Surface t;
    t.s.DrawWidth(2);
    t.s.Line(0, 2000, 600, 8000, kRed);
    t.s.DrawWidth(1);
    const QImage before = t.s.image();
    t.s.DrawMode(10);
    auto band = [&] {
        t.s.Line(50, 9000, 400, 9000);
        t.s.LineTo(400, 1000);
        t.s.LineTo(50, 1000);
        t.s.LineTo(50, 9000);
        t.s.Line(60, 8000, 390, 1500); // a diagonal across the red line
    };
    band();
    EXPECT_NE(t.s.image(), before);
    band();
    EXPECT_EQ(t.s.image(), before);
    t.s.DrawMode(13);
}

TEST(PlotSurface, PensStylesAndBoxes)
{
    Surface t;
    // Dotted width 1 leaves gaps; a wider pen draws solid whatever the style.
    t.s.DrawStyle(2);
    t.s.DrawWidth(1);
    t.s.Line(0, 5000, 600, 5000, kRed);
    t.s.DrawWidth(3);
    t.s.Line(0, 2000, 600, 2000, kBlue);
    const QImage img = t.s.image();
    int red = 0, blue = 0;
    for (int x = 10; x < 590; ++x) {
        red += pixel(img, x, 175) == kRed;
        blue += pixel(img, x, t.s.pixelRow(2000)) == kBlue;
    }
    EXPECT_GT(red, 100);
    EXPECT_LT(red, 480);
    EXPECT_EQ(blue, 580);
    // A filled box.
    t.s.DrawStyle(0);
    t.s.Box(100, 9000, 200, 8000, kBlue, true);
    EXPECT_EQ(pixel(t.s.image(), 150, t.s.pixelRow(8500)), kBlue);
    // Lines far outside the picture are cut, not lost.
    t.s.DrawWidth(1);
    t.s.Line(-1e12, 500, 1e12, 500, kRed);
    EXPECT_EQ(pixel(t.s.image(), 300, t.s.pixelRow(500)), kRed);
}

TEST(PlotSurface, PrintAnchorsTextTopLeftAndContinues)
{
    Surface t;
    const double h = t.s.TextHeight(QStringLiteral("Trip"));
    EXPECT_LT(h, 0); // upward axis
    EXPECT_DOUBLE_EQ(h, t.s.TextHeight(QStringLiteral("0")));
    const double w = t.s.TextWidth(QStringLiteral("100.00%"));
    EXPECT_GT(w, 10);
    t.s.ForeColor(kRed);
    t.s.FontTransparent(false);
    t.s.BackColor(kBlue);
    t.s.CurrentX(100);
    t.s.CurrentY(9000);
    t.s.Print(QStringLiteral("100.00%"), true);
    EXPECT_NEAR(t.s.CurrentX(), 100 + w, 1e-9);
    EXPECT_EQ(t.s.CurrentY(), 9000);
    t.s.Print(QStringLiteral("X"));
    EXPECT_EQ(t.s.CurrentX(), 0);
    EXPECT_NEAR(t.s.CurrentY(), 9000 + h, 1e-9);
    // The text cell starts at the current point and holds red text on the
    // blue background; nothing lies above or left of it.
    const QImage img = t.s.image();
    const int top = t.s.pixelRow(9000), left = t.s.pixelColumn(100);
    const int lineHeight = int(t.s.toPixelY(h) - t.s.toPixelY(0));
    int redPixels = 0;
    for (int y = top; y < top + lineHeight; ++y)
        for (int x = left; x < left + int(w); ++x)
            redPixels += img.pixelColor(x, y).red() > 150 && img.pixelColor(x, y).blue() < 100;
    EXPECT_GT(redPixels, 10);
    EXPECT_EQ(pixel(img, left + 1, top + 1), kBlue);
    EXPECT_EQ(pixel(img, left - 2, top + 2), kWhite);
    EXPECT_EQ(pixel(img, left + 2, top - 2), kWhite);
}

TEST(PlotSurface, ResizeKeepsScaleAndDrawing)
{
    Surface t(300, 200);
    t.s.Line(0, 5000, 300, 5000, kRed);
    t.s.resize(600, 400);
    EXPECT_EQ(t.s.ScaleWidth(), 300);
    EXPECT_EQ(t.s.ScaleHeight(), -10000);
    const QImage img = t.s.image();
    EXPECT_EQ(img.size(), QSize(600, 400));
    EXPECT_EQ(pixel(img, 150, 100), kRed);   // kept where it was
    EXPECT_EQ(pixel(img, 450, 300), kWhite); // new part
}

TEST(PlotSurface, MouseAndKeysArriveInUserUnits)
{
    QWidget form;
    form.resize(700, 500);
    auto *s = new PlotSurface(&form);
    s->setGeometry(50, 40, 600, 350);
    s->ScaleLeft(1000);
    s->ScaleWidth(6000);
    s->ScaleTop(10000);
    s->ScaleHeight(-10000);
    Recorder rec;
    s->setEventSink(&rec);
    form.show();
    EXPECT_EQ(s->Left(), 50);
    EXPECT_EQ(s->Top(), 40);

    mouse(*s, QEvent::MouseButtonPress, {300, 175}, Qt::LeftButton, Qt::LeftButton);
    mouse(*s, QEvent::MouseMove, {600, 0}, Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier);
    mouse(*s, QEvent::MouseButtonRelease, {0, 350}, Qt::LeftButton, Qt::NoButton);
    mouse(*s, QEvent::MouseButtonPress, {60, 35}, Qt::MiddleButton, Qt::MiddleButton,
          Qt::ControlModifier | Qt::AltModifier);
    mouse(*s, QEvent::MouseButtonRelease, {60, 35}, Qt::MiddleButton, Qt::NoButton);
    mouse(*s, QEvent::MouseButtonDblClick, {60, 35}, Qt::LeftButton, Qt::LeftButton);
    mouse(*s, QEvent::MouseButtonRelease, {60, 35}, Qt::LeftButton, Qt::NoButton);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(s, &key);

    const std::string kinds = [&] {
        std::string k;
        for (const auto &e : rec.events)
            k += e.kind;
        return k;
    }();
    ASSERT_EQ(kinds, "DMUDUCUK");
    const auto &e = rec.events;
    EXPECT_EQ(e[0].button, 1);
    EXPECT_DOUBLE_EQ(e[0].x, 4000);
    EXPECT_DOUBLE_EQ(e[0].y, 5000);
    EXPECT_EQ(e[1].button, 3);
    EXPECT_EQ(e[1].shift, 1);
    EXPECT_DOUBLE_EQ(e[1].x, 7000);
    EXPECT_DOUBLE_EQ(e[1].y, 10000);
    EXPECT_DOUBLE_EQ(e[2].x, 1000);
    EXPECT_DOUBLE_EQ(e[2].y, 0);
    EXPECT_EQ(e[3].button, 4);
    EXPECT_EQ(e[3].shift, 6);
    EXPECT_DOUBLE_EQ(e[3].x, 1600);
    EXPECT_DOUBLE_EQ(e[3].y, 9000);
    EXPECT_EQ(e[7].button, 39);
    EXPECT_EQ(e[7].shift, 1);

    // Hidden while a button is held: the mouse is lost, once.
    rec.events.clear();
    mouse(*s, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    s->hide();
    s->show();
    s->hide();
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[1].kind, 'L');
    s->setEventSink(nullptr);
}

TEST(PlotSurface, PictureGoesToClipboardAndFileAsBitmap)
{
    Surface t(120, 80);
    t.s.Box(0, 10000, 60, 0, kRed, true);
    t.s.copyToClipboard();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("image/bmp")));
    EXPECT_TRUE(mime->data(QStringLiteral("image/bmp")).startsWith("BM"));
    const QImage clip = QApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), QSize(120, 80));
    EXPECT_EQ(pixel(clip, 10, 10), kRed);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plot.bmp"));
    ASSERT_TRUE(t.s.SavePicture(path).ok);
    QImage back;
    ASSERT_TRUE(back.load(path, "BMP"));
    EXPECT_EQ(pixel(back, 10, 10), kRed);
    EXPECT_EQ(pixel(back, 100, 10), kWhite);
    EXPECT_FALSE(t.s.SavePicture(dir.filePath(QStringLiteral("missing/plot.bmp"))).ok);
}

TEST(PlotSurface, ColumnSpansGiveTheSamePixelsAsSingleSegments)
{
    // 5000 samples over 600 pixels, two curves with pen width 2: drawn by the curve set (one span per shared column) and drawn
    // pair by pair here; the pictures must be the same.
    const int n = 5000;
    std::vector<std::array<int32_t, 3>> samples;
    uint32_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % 2000);
    };
    for (int i = 0; i < n; ++i)
        samples.push_back({4000 + i * 11, 1000 + rnd() + (i % 700) * 2, 6000 + rnd() / 4});

    Surface a, b;
    for (Surface *t : {&a, &b}) {
        t->s.ScaleLeft(0);
        t->s.ScaleWidth(60000);
    }
    clsDataGraph set;
    set.MaxPunti(n + 1);
    set.NumCurve(2);
    set.TimeType(TimeFromStart);
    for (int k = 1; k <= 2; ++k) {
        set.SetCurveScale(k, 1);
        set.SetCurveEnabled(k, true);
    }
    set.SetCurveAdvancedColor(1, kRed, kRed);
    set.SetCurveAdvancedColor(2, kBlue, kBlue);
    set.SetPicture(&a.s);
    for (const auto &v : samples)
        set.AddPoint(std::vector<int32_t>{v[0], v[1], v[2]});
    set.StopGraf();
    set.RefreshView();
    EXPECT_LE(set.LastPassPairs(), 2 * 600 + 1); // into a column, and the column itself

    const double visibleFrom = b.s.ScaleLeft() + b.s.TextWidth(QStringLiteral("10.0%"));
    for (int i = 1; i < n; ++i) {
        if (!(samples[size_t(i)][0] > visibleFrom))
            continue;
        for (int k = 1; k <= 2; ++k) {
            b.s.DrawWidth(2);
            b.s.DrawStyle(0);
            b.s.Line(samples[size_t(i - 1)][0], samples[size_t(i - 1)][size_t(k)], samples[size_t(i)][0],
                     samples[size_t(i)][size_t(k)], k == 1 ? kRed : kBlue);
        }
    }
    const QImage ia = a.s.image(), ib = b.s.image();
    int differ = 0;
    for (int y = 0; y < ia.height(); ++y)
        for (int x = 0; x < ia.width(); ++x)
            differ += ia.pixel(x, y) != ib.pixel(x, y);
    EXPECT_EQ(differ, 0);
    a.s.image().save(picturePath(QStringLiteral("plot_surface_columns.png")));
}

TEST(PlotSurface, LinesInOneGoGiveTheSamePixelsAsLineByLine)
{
    // Vertical, horizontal and slanting lines of pens 1 to 3 pixels wide,
    // both directions, one pixel long and longer, near and across the
    // edges: drawn as one batch and line by line, the pictures agree.
    std::vector<PlotSegment> segs;
    for (int i = 0; i < 40; ++i) {
        const double x = 7 + 13 * i;
        segs.push_back({x, 10.0 + i, x, 10.0 + 3 * i}); // down
        segs.push_back({x + 3, 200.0 - i, x + 3, 190.0 - 2 * i}); // up
        segs.push_back({x + 5, 120, x + 5, 120});            // one point
        segs.push_back({x, 250.0 + i, x + 9, 240.0 - i}); // slanting
        segs.push_back({x + 1, 280, x + 8, 280});             // horizontal
    }
    segs.push_back({0, -20, 0, 30});    // on the left edge, from outside
    segs.push_back({599, 300, 599, 420}); // on the right edge, out at the bottom
    for (int w = 1; w <= 3; ++w) {
        Surface a, b;
        EXPECT_EQ(rowsDifferingBatchFromLineByLine(a, b, segs, w), 0) << "pen " << w;
        EXPECT_EQ(a.s.CurrentX(), segs.back().x2);
        EXPECT_EQ(a.s.CurrentY(), segs.back().y2);
    }
}

// A step of a wide pen into the next pixel column (the lines between the
// columns of a long curve) is filled from the pixels Qt sets for that line:
// for every rise from -420 to 420 pixels, both directions and pens 2 and 3
// pixels wide (the curves draw with 2), at many places in the picture,
// drawn as a batch and line by line (Qt's own stroke), the pictures agree.
TEST(PlotSurface, StepsIntoTheNextColumnSetTheSamePixelsAsTheStroke)
{
    for (int w = 2; w <= 3; ++w) {
        for (int dx : {-1, 1}) {
            for (int first = -420; first <= 420; first += 190) {
                std::vector<PlotSegment> segs;
                for (int k = 0; k < 190 && first + k <= 420; ++k) {
                    const int dy = first + k;
                    const double x = 12 + 8 * k;
                    const double y = 440 + (k * 37) % 23 - dy / 2.0;
                    segs.push_back({x, std::round(y), x + dx, std::round(y) + dy});
                }
                Surface a(1600, 900), b(1600, 900);
                EXPECT_EQ(rowsDifferingBatchFromLineByLine(a, b, segs, w), 0)
                    << "pen " << w << " dx " << dx << " rises from " << first;
            }
        }
    }
}
