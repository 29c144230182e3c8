#include "common/msg_box_mng.h"
#include "common/ui/c_logo.h"
#include "common/ui/vb_color.h"
#include "common/vb.h"
#include "test_support.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace {

class CLogoTest : public NmqzTest {};

// The colour of a gradient component at a distance along a band.
int expected(int start, int end, int distance, int length)
{
    return int(roundHalfEven(start + double(distance) * (end - start) / length));
}

QRgb logoPixel(const QWidget &w, int x, int y) { return cLogo::surfaceImage(&w).pixel(x, y); }

std::unique_ptr<QWidget> surface(int w, int h)
{
    auto s = std::make_unique<QWidget>();
    s->resize(w, h);
    return s;
}

} // namespace

TEST_F(CLogoTest, HorizontalStripsFollowTheBandWidth)
{
    // Strip width is w / 255 (at least 1): 1 pixel up to 509, 2 pixels at 600.
    for (int width : {200, 600}) {
        auto s = surface(width, 30);
        cLogo logo;
        logo.DrawingObject(s.get());
        logo.SetDirHor();
        logo.Caption(QString());
        logo.Draw();
        const QColor end = vbColor(logo.endRgb());
        const int strip = std::max(1, width / 255);
        for (int x = 0; x < width; ++x) {
            const int a = x - x % strip;
            const QColor c(logoPixel(*s, x, 2));
            ASSERT_EQ(c.red(), expected(0, end.red(), a, width)) << width << " x=" << x;
            ASSERT_EQ(c.blue(), expected(0, end.blue(), a, width)) << width << " x=" << x;
            // The strip covers the whole height.
            ASSERT_EQ(QColor(logoPixel(*s, x, 29 - 20)).green(), expected(0, end.green(), a, width));
        }
        EXPECT_EQ(QColor(logoPixel(*s, 0, 0)), QColor(Qt::black));
    }
}

TEST_F(CLogoTest, VerticalBandRunsUpwardsWithTwoStartStrips)
{
    auto s = surface(40, 300);
    cLogo logo;
    logo.DrawingObject(s.get()); // vertical is the default direction
    logo.StartColor(RGB(0, 0, 0));
    logo.EndColor(RGB(200, 100, 250));
    logo.Caption(QStringLiteral("x"));
    logo.Draw();
    // Row h-1-i holds the colour at distance max(0, i-1): the two lowest
    // rows have the start colour, the top row the colour one strip short.
    for (int i = 0; i < 300; ++i) {
        const QColor c(logoPixel(*s, 39, 299 - i));
        const int d = std::max(0, i - 1);
        ASSERT_EQ(c.red(), expected(0, 200, d, 300)) << i;
        ASSERT_EQ(c.green(), expected(0, 100, d, 300)) << i;
        ASSERT_EQ(c.blue(), expected(0, 250, d, 300)) << i;
    }
    // A tall band uses strips of h / 255 pixels.
    s->resize(40, 600);
    logo.Draw();
    EXPECT_EQ(QColor(logoPixel(*s, 39, 599)), QColor(logoPixel(*s, 39, 596))) << "two start strips of 2 pixels";
    EXPECT_EQ(QColor(logoPixel(*s, 39, 595)), QColor(logoPixel(*s, 39, 594)));
    EXPECT_NE(QColor(logoPixel(*s, 39, 595)), QColor(logoPixel(*s, 39, 593)));
}

TEST_F(CLogoTest, CaptionIsWrittenFromTheLeftEdgeSixteenPixelsAboveTheBottom)
{
    auto hor = surface(300, 40);
    auto ver = surface(30, 300);
    for (QWidget *w : {hor.get(), ver.get()}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        w->setPalette(pal);
    }
    cLogo h, v;
    h.DrawingObject(hor.get());
    h.SetDirHor();
    h.Caption(QStringLiteral("MMMM"));
    h.StartColor(RGB(0, 0, 0));
    h.EndColor(RGB(0, 0, 0));
    h.Draw();
    v.DrawingObject(ver.get());
    v.SetDirVer();
    v.Caption(QStringLiteral("MMMM"));
    v.EndColor(RGB(0, 0, 0));
    v.Draw();

    auto whiteBox = [](const QWidget &w) {
        const QImage img = cLogo::surfaceImage(&w);
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) > 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect hb = whiteBox(*hor);
    ASSERT_TRUE(hb.isValid());
    EXPECT_LE(hb.left(), 3);
    EXPECT_GE(hb.top(), 40 - 16);       // text top at y = h - 16
    EXPECT_GT(hb.width(), hb.height()); // reads along the band

    const QRect vb = whiteBox(*ver);
    ASSERT_TRUE(vb.isValid());
    EXPECT_LE(vb.bottom(), 300 - 16);   // runs upwards from 16 pixels above the bottom
    EXPECT_GE(vb.bottom(), 300 - 16 - 4);
    EXPECT_LE(vb.left(), 4);            // along the left edge
    EXPECT_GT(vb.height(), vb.width()); // turned by 90 degrees
}

TEST_F(CLogoTest, ColourSettersRepaintOnlyOnAChange)
{
    auto s = surface(100, 20);
    cLogo logo;
    logo.SetDirHor();
    logo.StartColor(RGB(255, 0, 0)); // no surface yet: nothing painted, nothing reported
    logo.DrawingObject(s.get());
    EXPECT_TRUE(cLogo::surfaceImage(s.get()).isNull()) << "setting the surface does not paint";
    logo.StartColor(RGB(255, 0, 0));
    EXPECT_TRUE(cLogo::surfaceImage(s.get()).isNull()) << "the same colour again does not paint";
    logo.StartColor(RGB(0, 0, 255));
    ASSERT_FALSE(cLogo::surfaceImage(s.get()).isNull()) << "a new colour paints at once";
    EXPECT_EQ(QColor(logoPixel(*s, 0, 0)), QColor(0, 0, 255));
    logo.EndColor(RGB(0, 255, 0));
    EXPECT_EQ(QColor(logoPixel(*s, 99, 0)).green(), expected(0, 255, 99, 100));
}

TEST_F(CLogoTest, ColoursAreTranslatedOnceWhenSet)
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    cLogo logo;
    EXPECT_EQ(logo.EndColor(), 0x8000000Fu);
    EXPECT_EQ(logo.endRgb(), toVbColor(face)) << "starts at the button face of creation time";
    EXPECT_EQ(logo.StartColor(), 0u);
    EXPECT_EQ(logo.startRgb(), 0u);

    const struct { uint32_t in, out; } cases[] = {
        {0x00123456, 0x00123456},          // plain RGB
        {0x02123456, 0x00123456},          // palette-relative RGB
        {0x01000003, 0},                   // palette index without a palette
        {0x80000063, 0},                   // no such system colour
        {0x40000000, 0},                   // no colour at all
        {0x8000000F, toVbColor(face)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cLogo::translateColor(c.in), c.out) << std::hex << c.in;

    const QPalette saved = QApplication::palette();
    logo.EndColor(0x80000005); // window background
    const uint32_t resolved = logo.endRgb();
    QPalette changed = saved;
    changed.setColor(QPalette::Base, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    EXPECT_EQ(logo.endRgb(), resolved) << "a later change of the system colours does not alter the band";
    EXPECT_EQ(cLogo::translateColor(0x80000005), RGB(1, 2, 3));
    QApplication::setPalette(saved);
}

TEST_F(CLogoTest, ScaleModeAndDirection)
{
    cLogo logo;
    EXPECT_EQ(logo.direction(), 2);
    logo.SetDirHor();
    EXPECT_EQ(logo.direction(), 1);
    logo.SetDirVer();
    EXPECT_EQ(logo.direction(), 2);

    logo.FormScaleMode(1);
    const QScreen *screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(logo.horizontalFactor(), CInt(1440.0 / screen->logicalDotsPerInchX()));
    EXPECT_EQ(logo.verticalFactor(), CInt(1440.0 / screen->logicalDotsPerInchY()));
    for (int16_t mode : {0, 3, 2, 7}) {
        logo.FormScaleMode(1);
        logo.FormScaleMode(mode);
        EXPECT_EQ(logo.horizontalFactor(), 1) << mode;
        EXPECT_EQ(logo.verticalFactor(), 1) << mode;
    }

    // In twips mode the band still covers the whole surface.
    auto s = surface(120, 20);
    logo.FormScaleMode(1);
    logo.DrawingObject(s.get());
    logo.SetDirHor();
    logo.EndColor(RGB(240, 240, 240));
    logo.Draw();
    EXPECT_EQ(QColor(logoPixel(*s, 119, 0)).red(), expected(0, 240, 119, 120));
}

TEST_F(CLogoTest, EmptyBandsAndMissingSurface)
{
    ScriptedMsgBox box;
    // A band without width paints no strip and reports nothing.
    auto flat = surface(0, 30);
    cLogo h;
    h.DrawingObject(flat.get());
    h.SetDirHor();
    h.Caption(QStringLiteral(" Time (s)"));
    h.Draw();
    auto low = surface(30, 0);
    cLogo v;
    v.DrawingObject(low.get());
    v.Draw();
    EXPECT_TRUE(box.calls().empty());

    // Drawing without a surface (never set, or destroyed) is reported under
    // the painting routine's name.
    cLogo none;
    none.Draw();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.calls()[0].text.startsWith(QStringLiteral("Error 91 in Sub DrawVert"))) << box.calls()[0].text.toStdString();
    {
        auto gone = surface(50, 20);
        h.DrawingObject(gone.get());
    }
    h.Draw();
    ASSERT_EQ(box.calls().size(), 2u);
    EXPECT_TRUE(box.calls()[1].text.startsWith(QStringLiteral("Error 91 in Sub DrawHor")));
}

TEST_F(CLogoTest, PictureOfAxisCaptions)
{
    // An axis frame as the graph windows use it: a vertical title strip on
    // the left and a horizontal one below the plot.
    QWidget window;
    window.resize(640, 360);
    auto *grid = new QVBoxLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *left = new QWidget;
    left->setFixedWidth(24);
    auto *plot = new QWidget;
    plot->setAutoFillBackground(true);
    QPalette plotPal = plot->palette();
    plotPal.setColor(QPalette::Window, Qt::white);
    plot->setPalette(plotPal);
    row->addWidget(left);
    row->addWidget(plot, 1);
    grid->addLayout(row, 1);
    auto *bottom = new QWidget;
    bottom->setFixedHeight(24);
    grid->addWidget(bottom);
    for (QWidget *w : {left, bottom}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        w->setPalette(pal);
    }
    window.show();
    QApplication::processEvents();

    cLogo vert, hor;
    vert.DrawingObject(left);
    vert.SetDirVer();
    vert.Caption(QStringLiteral("  Position (%)"));
    vert.Draw();
    hor.DrawingObject(bottom);
    hor.SetDirHor();
    hor.Caption(QStringLiteral(" Time (s)"));
    hor.Draw();

    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(picturePath(QStringLiteral("c_logo.png"))));
    // What the window shows is the painted band.
    EXPECT_EQ(QColor(shot.pixel(bottom->x() + bottom->width() - 1, bottom->y() + 1)),
              QColor(cLogo::surfaceImage(bottom).pixel(bottom->width() - 1, 1)));
}
