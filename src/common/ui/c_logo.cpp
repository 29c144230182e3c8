#include "common/ui/c_logo.h"

#include "common/msg_box_mng.h"
#include "common/vb.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The picture a widget keeps: the painters draw into image, and the widget
// shows it in place of its own painting (the event filter answers the
// widget's paint events). A child of the widget, so it goes with it.
class LogoCanvas : public QObject {
public:
    explicit LogoCanvas(QWidget *surface) : QObject(surface), surface_(surface)
    {
        setObjectName(QStringLiteral("cLogoCanvas"));
        surface->installEventFilter(this);
    }
    QImage image;

    static LogoCanvas *of(const QWidget *surface)
    {
        return surface->findChild<LogoCanvas *>(QStringLiteral("cLogoCanvas"), Qt::FindDirectChildrenOnly);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != surface_ || event->type() != QEvent::Paint || image.isNull())
            return false;
        QPainter p(surface_);
        p.drawImage(QPoint(0, 0), image);
        return true;
    }

private:
    QWidget *surface_;
};

// MulDiv: a * b / c rounded to the nearest integer, halves away from zero.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long num = static_cast<long long>(a) * b;
    const long long den = c;
    const bool negative = (num < 0) != (den < 0);
    const long long q = (std::llabs(num) + std::llabs(den) / 2) / std::llabs(den);
    return static_cast<int>(negative ? -q : q);
}

QColor systemColor(int index)
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Button);                     // scroll bar
    case 1: return pal.color(QPalette::Window);                     // desktop
    case 2: return pal.color(QPalette::Active, QPalette::Highlight); // active caption
    case 3: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case 4: return pal.color(QPalette::Window);                     // menu
    case 5: return pal.color(QPalette::Base);                       // window background
    case 6: return pal.color(QPalette::Shadow);                     // window frame
    case 7: return pal.color(QPalette::WindowText);                 // menu text
    case 8: return pal.color(QPalette::Text);                       // window text
    case 9: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case 10: return pal.color(QPalette::Button);                    // active border
    case 11: return pal.color(QPalette::Button);                    // inactive border
    case 12: return pal.color(QPalette::Mid);                       // application workspace
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);                    // button face
    case 16: return pal.color(QPalette::Dark);                      // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return pal.color(QPalette::Light);                     // button highlight
    case 21: return pal.color(QPalette::Shadow);                    // 3D dark shadow
    case 22: return pal.color(QPalette::Midlight);                  // 3D light
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    default: return QColor(); // not a system colour
    }
}

} // namespace

// One painting in progress: the surface, its image, its size in pixels and
// the colour steps of the gradient.
struct cLogo::Band {
    QWidget *surface = nullptr;
    LogoCanvas *canvas = nullptr;
    std::unique_ptr<QPainter> painter;
    int w = 0;
    int h = 0;
    int r = 0, g = 0, b = 0;      // current colour
    double dr = 0, dg = 0, db = 0; // end - start per component
};

cLogo::cLogo()
{
    const uint32_t face = translateColor(endColor_);
    endR_ = int16_t(face & 255);
    endG_ = int16_t((face >> 8) & 255);
    endB_ = int16_t((face >> 16) & 255);
}

uint32_t cLogo::translateColor(uint32_t color)
{
    switch (color >> 24) {
    case 0x00: return color;
    case 0x02: return color & 0x00FFFFFF; // palette-relative RGB
    case 0x80: {
        const QColor c = systemColor(int(color & 0x00FFFFFF));
        return c.isValid() ? RGB(c.red(), c.green(), c.blue()) : 0;
    }
    default: return 0; // a palette index without a palette, or no colour at all
    }
}

void cLogo::StartColor(uint32_t color)
{
    if (color == startColor_)
        return;
    startColor_ = color;
    const uint32_t rgb = translateColor(color);
    startR_ = int16_t(rgb & 255);
    startG_ = int16_t((rgb >> 8) & 255);
    startB_ = int16_t((rgb >> 16) & 255);
    if (surface_)
        Draw();
}

void cLogo::EndColor(uint32_t color)
{
    if (color == endColor_)
        return;
    endColor_ = color;
    const uint32_t rgb = translateColor(color);
    endR_ = int16_t(rgb & 255);
    endG_ = int16_t((rgb >> 8) & 255);
    endB_ = int16_t((rgb >> 16) & 255);
    if (surface_)
        Draw();
}

void cLogo::FormScaleMode(int16_t mode)
{
    if (mode == 1) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
        const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
        factorX_ = std::max<int16_t>(1, CInt(1440.0 / (dpiX > 0 ? dpiX : 96.0)));
        factorY_ = std::max<int16_t>(1, CInt(1440.0 / (dpiY > 0 ? dpiY : 96.0)));
    } else {
        factorX_ = 1;
        factorY_ = 1;
    }
}

void cLogo::Draw()
{
    if (direction_ == 2)
        DrawVert();
    else if (direction_ == 1)
        DrawHor();
}

QImage cLogo::surfaceImage(const QWidget *surface)
{
    if (!surface)
        return QImage();
    const LogoCanvas *canvas = LogoCanvas::of(surface);
    return canvas ? canvas->image : QImage();
}

// Takes the surface's picture and works out the band's size and colours.
bool cLogo::beginBand(Band &band)
{
    if (!surface_)
        throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    band.surface = surface_.data();
    band.canvas = LogoCanvas::of(band.surface);
    if (!band.canvas)
        band.canvas = new LogoCanvas(band.surface);

    // Qt containers measure in pixels: the outer size in container units is
    // the pixel size times the factor, and dividing it back gives pixels.
    const long long outerW = static_cast<long long>(band.surface->width()) * factorX_;
    const long long outerH = static_cast<long long>(band.surface->height()) * factorY_;
    band.w = static_cast<int>(outerW / factorX_);
    band.h = static_cast<int>(outerH / factorY_);

    const qreal dpr = band.surface->devicePixelRatioF();
    const QSize pixels(std::max(1, int(band.w * dpr + 0.5)), std::max(1, int(band.h * dpr + 0.5)));
    QImage &image = band.canvas->image;
    if (image.size() != pixels || image.devicePixelRatio() != dpr) {
        QImage fresh(pixels, QImage::Format_ARGB32_Premultiplied);
        fresh.setDevicePixelRatio(dpr);
        fresh.fill(band.surface->palette().color(band.surface->backgroundRole()));
        image = fresh;
    }
    band.painter = std::make_unique<QPainter>(&image);

    band.r = startR_;
    band.g = startG_;
    band.b = startB_;
    band.dr = double(endR_) - startR_;
    band.dg = double(endG_) - startG_;
    band.db = double(endB_) - startB_;
    return true;
}

namespace {
int gradientStep(int start, double diff, double distance, double length)
{
    return static_cast<int>(roundHalfEven(start + distance * diff / length));
}
} // namespace

void cLogo::DrawHor()
{
    try {
        Band band;
        beginBand(band);
        const int s = std::max(1, band.w / 255);
        for (int a = 0; a < band.w; a += s) {
            const int r = gradientStep(startR_, band.dr, a, band.w);
            const int g = gradientStep(startG_, band.dg, a, band.w);
            const int b = gradientStep(startB_, band.db, a, band.w);
            band.painter->fillRect(QRect(a, 0, s, band.h), QColor(r & 255, g & 255, b & 255));
        }
        writeCaption(band, 0, 0, band.h - 16);
        finishBand(band);
    } catch (...) {
        ErroreInSub(QStringLiteral("DrawHor"));
    }
}

void cLogo::DrawVert()
{
    try {
        Band band;
        beginBand(band);
        if (band.h >= 1) {
            const int s = std::max(1, band.h / 255);
            int lower = band.h;
            for (int y = band.h; y >= 0; y -= s) {
                const int upper = lower - s;
                band.painter->fillRect(QRect(0, upper, band.w, s),
                                       QColor(band.r & 255, band.g & 255, band.b & 255));
                lower = upper;
                band.r = gradientStep(startR_, band.dr, band.h - y, band.h);
                band.g = gradientStep(startG_, band.dg, band.h - y, band.h);
                band.b = gradientStep(startB_, band.db, band.h - y, band.h);
            }
        }
        writeCaption(band, 900, 0, band.h - 16);
        finishBand(band);
    } catch (...) {
        ErroreInSub(QStringLiteral("DrawVert"));
    }
}

// Writes the caption in the surface's font, size in whole points at the
// screen's vertical resolution; escapement 900 turns it to read upwards.
// (x, y) is the top-left corner of the text before turning.
void cLogo::writeCaption(Band &band, int escapement, int x, int y)
{
    const QFont source = band.surface->font();
    QFont font(source.family());
    double points = source.pointSizeF();
    if (points <= 0 && source.pixelSize() > 0)
        points = source.pixelSize() * 72.0 / std::max(1, band.surface->logicalDpiY());
    const int pixelHeight = mulDiv(static_cast<int>(roundHalfEven(points)), band.surface->logicalDpiY(), 72);
    if (pixelHeight <= 0)
        return; // no font can be made from this: the caption is skipped
    font.setPixelSize(pixelHeight);
    font.setWeight(source.bold() ? QFont::Bold : QFont::Normal);
    font.setItalic(source.italic());
    font.setUnderline(source.underline());
    font.setStrikeOut(source.strikeOut());

    QPainter &p = *band.painter;
    p.save();
    p.setFont(font);
    p.setPen(band.surface->palette().color(band.surface->foregroundRole()));
    p.setBackgroundMode(Qt::TransparentMode);
    const int ascent = QFontMetrics(font).ascent();
    p.translate(x, y);
    if (escapement == 900)
        p.rotate(-90.0);
    p.drawText(QPoint(0, ascent), caption_);
    p.restore();
}

void cLogo::finishBand(Band &band)
{
    band.painter.reset();
    band.surface->update();
}
