/*
 * Turns drawing calls in user units into the device operations that a derived surface implements.
 * The public calls resolve the colour, pass the coordinates on unconverted and then move the
 * current point, from which LineTo and Print start. Text is measured in pixels by the surface and
 * converted to user units here.
 */
#include "chart/plot_canvas.h"

#include "common/vb.h"

#include <QStringList>
#include <cmath>

PlotCanvas::~PlotCanvas() = default;

// A stored span of 0 stands for the pixel scale, so the result follows the present pixel size; the
// fallback to 1 keeps the divisors nonzero while the picture has no size.
double PlotCanvas::sw() const { return scaleWidth_ != 0 ? scaleWidth_ : double(pixelWidth() > 0 ? pixelWidth() : 1); }
double PlotCanvas::sh() const { return scaleHeight_ != 0 ? scaleHeight_ : double(pixelHeight() > 0 ? pixelHeight() : 1); }

void PlotCanvas::ScaleWidth(double v)
{
    // Zero is reserved as the mark of the pixel scale, which ScalePixels sets by writing the
    // fields directly.
    if (v == 0 || !std::isfinite(v))
        throw VbError(380, QStringLiteral("Invalid property value"));
    scaleWidth_ = v;
}

void PlotCanvas::ScaleHeight(double v)
{
    if (v == 0 || !std::isfinite(v))
        throw VbError(380, QStringLiteral("Invalid property value"));
    scaleHeight_ = v;
}

void PlotCanvas::ScalePixels()
{
    scaleLeft_ = scaleTop_ = 0;
    scaleWidth_ = scaleHeight_ = 0;
}

double PlotCanvas::toPixelX(double x) const { return (x - scaleLeft_) * double(pixelWidth()) / sw(); }
// With top 100, height -100 and 200 pixels, y = 75 gives (75 - 100) * 200 / -100 = 50: the
// negative span flips the axis.
double PlotCanvas::toPixelY(double y) const { return (y - scaleTop_) * double(pixelHeight()) / sh(); }
double PlotCanvas::fromPixelX(double px) const
{
    const int w = pixelWidth();
    return scaleLeft_ + px * sw() / double(w > 0 ? w : 1);
}
double PlotCanvas::fromPixelY(double py) const
{
    const int h = pixelHeight();
    return scaleTop_ + py * sh() / double(h > 0 ? h : 1);
}

int PlotCanvas::pixelColumn(double x) const { return columnMap()(x); }
int PlotCanvas::pixelRow(double y) const { return roundToPixel(toPixelY(y)); }

void PlotCanvas::Cls()
{
    drawCls();
    currentX_ = scaleLeft_;
    currentY_ = scaleTop_;
}

void PlotCanvas::Line(double x1, double y1, double x2, double y2, uint32_t color)
{
    // kForeColor has to be tested before the mask, which would turn it into plain white.
    drawLine(x1, y1, x2, y2, color == kForeColor ? foreColor_ : (color & 0xFFFFFFu));
    currentX_ = x2;
    currentY_ = y2;
}

void PlotCanvas::LineTo(double x2, double y2, uint32_t color) { Line(currentX_, currentY_, x2, y2, color); }

void PlotCanvas::Lines(const PlotSegment *segs, size_t n, uint32_t color)
{
    // An empty batch leaves the current point alone and must return before segs[n - 1] is read.
    if (n == 0)
        return;
    drawLines(segs, n, color == kForeColor ? foreColor_ : (color & 0xFFFFFFu));
    currentX_ = segs[n - 1].x2;
    currentY_ = segs[n - 1].y2;
}

void PlotCanvas::drawLines(const PlotSegment *segs, size_t n, uint32_t color)
{
    for (size_t i = 0; i < n; ++i)
        drawLine(segs[i].x1, segs[i].y1, segs[i].x2, segs[i].y2, color);
}

void PlotCanvas::Box(double x1, double y1, double x2, double y2, uint32_t color, bool fill)
{
    drawBox(x1, y1, x2, y2, color == kForeColor ? foreColor_ : (color & 0xFFFFFFu), fill);
    currentX_ = x2;
    currentY_ = y2;
}

void PlotCanvas::PSet(double x, double y, uint32_t color)
{
    drawPoint(x, y, color == kForeColor ? foreColor_ : (color & 0xFFFFFFu));
    currentX_ = x;
    currentY_ = y;
}

void PlotCanvas::Circle(double x, double y, double radius, uint32_t color)
{
    drawCircle(x, y, radius, color == kForeColor ? foreColor_ : (color & 0xFFFFFFu));
    currentX_ = x;
    currentY_ = y;
}

// For 2 X units and 0.5 Y units per pixel, a radius of 20 is 10 pixels wide, so ry = 20 * 0.5 / 2
// = 5.
void PlotCanvas::drawCircle(double x, double y, double radius, uint32_t color)
{
    // The radius runs along X; on Y it covers the same number of pixels.
    const double ry = sw() != 0 && sh() != 0 && pixelWidth() > 0 && pixelHeight() > 0
                          ? radius * std::fabs(sh() / pixelHeight()) / std::fabs(sw() / pixelWidth())
                          : radius;
    constexpr int kSegments = 32;
    double px = x + radius, py = y;
    for (int k = 1; k <= kSegments; ++k) {
        const double a = 2 * 3.14159265358979323846 * k / kSegments;
        const double nx = x + radius * std::cos(a), ny = y + ry * std::sin(a);
        drawLine(px, py, nx, ny, color);
        px = nx;
        py = ny;
    }
}

void PlotCanvas::Print(const QString &text, bool continueLine)
{
    // Line breaks start a new line at the left edge, as printing did.
    QString t = text;
    // CR LF pairs go first; otherwise the next replacement would make two line breaks of each.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    // Takes the sign of the Y span, so adding it moves down the picture on an upward axis too.
    const double lineH = textPixelHeight() * sh() / double(pixelHeight() > 0 ? pixelHeight() : 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (!line.isEmpty())
            drawText(currentX_, currentY_, line);
        // Only the last line can stay open for more text; earlier ones return to the left edge.
        const bool last = i == lines.size() - 1;
        if (last && continueLine) {
            currentX_ += TextWidth(line);
        } else {
            currentX_ = scaleLeft_;
            currentY_ += lineH;
        }
    }
}

double PlotCanvas::TextWidth(const QString &text) const
{
    // The widest line of a text with line breaks.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    double widest = 0;
    for (const QString &line : t.split(QLatin1Char('\n')))
        widest = std::max(widest, textPixelWidth(line));
    const int w = pixelWidth();
    // A 30 pixel line on a 600 pixel picture spanning 1200 units measures 60.
    return widest * sw() / double(w > 0 ? w : 1);
}

double PlotCanvas::TextHeight(const QString &text) const
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty text still counts as one line, and a trailing break adds another.
    const double lines = double(t.count(QLatin1Char('\n')) + 1);
    const int h = pixelHeight();
    return lines * textPixelHeight() * sh() / double(h > 0 ? h : 1);
}
