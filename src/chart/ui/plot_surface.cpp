#include "chart/ui/plot_surface.h"

#include "common/text_file.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/vb_color.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QVarLengthArray>
#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Images are measured and drawn at 96 dpi, as the screen of the original.
constexpr int kDotsPerMeter96 = 3780;

QColor qcolor(uint32_t bgr) { return vbColor(bgr); }

int vbButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int vbButtons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

// Clips the segment to the rectangle (Liang-Barsky); false when nothing of
// it lies inside.
bool clipSegment(double &x1, double &y1, double &x2, double &y2, double xmin, double ymin, double xmax, double ymax)
{
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
    }
    const double ox = x1, oy = y1;
    if (t1 < 1) {
        x2 = ox + t1 * dx;
        y2 = oy + t1 * dy;
    }
    if (t0 > 0) {
        x1 = ox + t0 * dx;
        y1 = oy + t0 * dy;
    }
    return true;
}

int roundPixel(double p) { return int(std::floor(p + 0.5)); }

// The pixels Qt sets for a solid line of the pen from (0, 0) to (dx, dy),
// as column spans relative to the start. Taken once per pen width and step
// from Qt's own drawing on a scratch picture: aliased lines with whole-pixel
// ends set the same pixels wherever they lie, so the spans can be filled
// instead of stroking the line again (the steps between the pixel columns
// of a long noisy curve are thousands of such lines a redraw). Pictures are
// drawn on the user-interface thread only, so the cache needs no lock.
const std::vector<QRect> &lineShape(const QPen &pen, int dx, int dy)
{
    static std::unordered_map<uint64_t, std::vector<QRect>> cache;
    const int w = pen.width();
    const uint64_t key = (uint64_t(uint32_t(w)) << 48) ^ (uint64_t(uint32_t(dx + 1024) & 0xFFFF) << 32) ^ uint32_t(dy);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    if (cache.size() > 20000)
        cache.clear();
    const int m = w + 2;
    QImage img(std::abs(dx) + 2 * m + 1, std::abs(dy) + 2 * m + 1, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QPoint o(dx < 0 ? m - dx : m, dy < 0 ? m - dy : m);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen q(pen);
        q.setColor(Qt::black);
        p.setPen(q);
        p.drawLine(o, o + QPoint(dx, dy));
    }
    std::vector<QRect> rects;
    for (int x = 0; x < img.width(); ++x) {
        int from = -1;
        for (int y = 0; y <= img.height(); ++y) {
            const bool set = y < img.height() && (img.pixel(x, y) & 0xFFFFFF) == 0;
            if (set && from < 0)
                from = y;
            else if (!set && from >= 0) {
                rects.emplace_back(x - o.x(), from - o.y(), 1, y - from);
                from = -1;
            }
        }
    }
    return cache.emplace(key, std::move(rects)).first->second;
}

} // namespace

int vbKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    default: return 0;
    }
}

int vbShiftState(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

PlotSurface::PlotSurface(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    fontChanged();
}

PlotSurface::~PlotSurface()
{
    endPainting();
    while (busy_ > 0)
        EndBusy();
}

// ---------------------------------------------------------------- image

void PlotSurface::ensureImage()
{
    const QSize want(std::max(1, width()), std::max(1, height()));
    if (image_.size() == want)
        return;
    endPainting();
    QImage next(want, QImage::Format_RGB32);
    next.setDotsPerMeterX(kDotsPerMeter96);
    next.setDotsPerMeterY(kDotsPerMeter96);
    next.fill(qcolor(BackColor()));
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
}

QPainter &PlotSurface::painter()
{
    ensureImage();
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
        painter_->setFont(qfont_);
        penColor_ = 0xFFFFFFFFu;
        penWidth_ = penStyle_ = penMode_ = -1;
    }
    return *painter_;
}

void PlotSurface::endPainting()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

void PlotSurface::changed()
{
    if (!updatePending_) {
        updatePending_ = true;
        update();
    }
}

void PlotSurface::changed(const QRect &rect)
{
    // A few samples added to a live chart touch a few columns: only those
    // are painted again, not the whole picture after every block.
    if (updatePending_)
        return;
    const int pad = DrawWidth() + 2;
    update(rect.normalized().adjusted(-pad, -pad, pad, pad));
}

void PlotSurface::applyPen(uint32_t color)
{
    QPainter &p = painter();
    const int w = DrawWidth();
    const int style = DrawStyle();
    int mode = DrawMode();
    if (mode != 10 && mode != 7 && mode != 6)
        mode = 13;
    if (color != penColor_ || w != penWidth_ || style != penStyle_) {
        QPen &pen = pen_;
        pen.setColor(qcolor(color));
        pen.setWidth(w);
        // Broken styles need a pen of one pixel; wider pens draw solid.
        Qt::PenStyle ps = Qt::SolidLine;
        if (w == 1) {
            switch (style) {
            case 1: ps = Qt::DashLine; break;
            case 2: ps = Qt::DotLine; break;
            case 3: ps = Qt::DashDotLine; break;
            case 4: ps = Qt::DashDotDotLine; break;
            default: break;
            }
        }
        if (style == 5)
            ps = Qt::NoPen;
        pen.setStyle(ps);
        // Square ends: joined segments meet without gaps, and the stroke
        // needs no curves (round ends cost a curve per segment).
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        penColor_ = color;
        penWidth_ = w;
        penStyle_ = style;
    }
    if (mode != penMode_) {
        switch (mode) {
        case 10: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
        case 7: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        case 6: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
        default: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
        }
        penMode_ = mode;
    }
}

QImage PlotSurface::image()
{
    ensureImage();
    endPainting();
    return image_.copy();
}

QByteArray PlotSurface::bmpData()
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image().save(&buf, "BMP");
    return bytes;
}

void PlotSurface::copyToClipboard()
{
    auto *mime = new QMimeData;
    const QImage img = image();
    mime->setImageData(img);
    mime->setData(QStringLiteral("image/bmp"), bmpData());
    QGuiApplication::clipboard()->setMimeData(mime);
}

TextFileResult PlotSurface::SavePicture(const QString &path)
{
    // Through the checked writer: a full disk keeps the old picture whole.
    return writeBinaryFile(path, bmpData());
}

void PlotSurface::BeginBusy()
{
    ++busy_;
    setBusyCursor(true, Qt::WaitCursor);
}

void PlotSurface::EndBusy()
{
    if (busy_ <= 0)
        return;
    --busy_;
    setBusyCursor(false);
}

// ---------------------------------------------------------------- drawing

void PlotSurface::drawCls()
{
    ensureImage();
    endPainting();
    image_.fill(qcolor(BackColor()));
    changed();
}

void PlotSurface::drawLine(double x1, double y1, double x2, double y2, uint32_t color)
{
    applyPen(color);
    double px1 = toPixelX(x1), py1 = toPixelY(y1), px2 = toPixelX(x2), py2 = toPixelY(y2);
    if (!std::isfinite(px1) || !std::isfinite(py1) || !std::isfinite(px2) || !std::isfinite(py2))
        return;
    // Far-away ends are cut at a margin outside the picture, so that the
    // pixel coordinates stay small.
    const double m = 16 + DrawWidth();
    if (!clipSegment(px1, py1, px2, py2, -m, -m, width() + m, height() + m))
        return;
    const QPoint a(roundPixel(px1), roundPixel(py1)), b(roundPixel(px2), roundPixel(py2));
    painter_->drawLine(a, b);
    changed(QRect(a, b));
}

// Solid lines in copy mode cover the same pixels drawn together or one by
// one, so a batch goes to the painter in one call (one pen, one stroke);
// broken styles and the inverting modes draw line by line.
void PlotSurface::drawLines(const PlotSegment *segs, size_t n, uint32_t color)
{
    const int mode = DrawMode();
    const bool copyMode = mode != 10 && mode != 7 && mode != 6;
    if (!copyMode || (DrawStyle() != 0 && DrawWidth() == 1) || DrawStyle() == 5) {
        PlotCanvas::drawLines(segs, n, color);
        return;
    }
    applyPen(color);
    const int w = DrawWidth();
    const double m = 16 + w;
    // A vertical line of a solid square-capped pen covers a rectangle: the
    // pixels whose centres lie past its left and top edges and up to its
    // right and bottom edges, w / 2 beyond the ends. Filled as such it
    // costs no stroke (a column span of a long curve is one).
    const int before = w / 2, after = (w - 1) / 2;
    const QColor fill = qcolor(color);
    QVarLengthArray<QLine, 512> lines;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    // toPixelX and toPixelY with the scale taken once (the same arithmetic,
    // so the same pixels).
    const double sl = ScaleLeft(), st = ScaleTop(), sw = ScaleWidth(), sh = ScaleHeight();
    const double pw = double(pixelWidth()), ph = double(pixelHeight());
    const double xmax = width() + m, ymax = height() + m;
    for (size_t i = 0; i < n; ++i) {
        double px1 = (segs[i].x1 - sl) * pw / sw, py1 = (segs[i].y1 - st) * ph / sh;
        double px2 = (segs[i].x2 - sl) * pw / sw, py2 = (segs[i].y2 - st) * ph / sh;
        if (!std::isfinite(px1) || !std::isfinite(py1) || !std::isfinite(px2) || !std::isfinite(py2))
            continue;
        // A segment inside the clip rectangle is left as it is by the clip.
        const bool inside = px1 >= -m && px1 <= xmax && px2 >= -m && px2 <= xmax && py1 >= -m && py1 <= ymax &&
                            py2 >= -m && py2 <= ymax;
        if (!inside && !clipSegment(px1, py1, px2, py2, -m, -m, xmax, ymax))
            continue;
        const QLine l(QPoint(roundPixel(px1), roundPixel(py1)), QPoint(roundPixel(px2), roundPixel(py2)));
        left = std::min({left, l.x1(), l.x2()});
        right = std::max({right, l.x1(), l.x2()});
        top = std::min({top, l.y1(), l.y2()});
        bottom = std::max({bottom, l.y1(), l.y2()});
        if (l.x1() == l.x2()) {
            const int top = std::min(l.y1(), l.y2()), bottom = std::max(l.y1(), l.y2());
            painter_->fillRect(QRect(QPoint(l.x1() - before, top - before), QPoint(l.x1() + after, bottom + after)),
                               fill);
        } else if (inside && w > 1 && std::abs(l.x2() - l.x1()) == 1) {
            // A step into the next pixel column: the pixels Qt would set.
            for (const QRect &r : lineShape(pen_, l.x2() - l.x1(), l.y2() - l.y1()))
                painter_->fillRect(r.translated(l.x1(), l.y1()), fill);
        } else {
            lines.append(l);
        }
    }
    if (!lines.isEmpty())
        painter_->drawLines(lines.constData(), int(lines.size()));
    if (left <= right)
        changed(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void PlotSurface::drawBox(double x1, double y1, double x2, double y2, uint32_t color, bool fill)
{
    applyPen(color);
    const double m = 16 + DrawWidth();
    auto lim = [&](double v, double size) { return std::clamp(v, -m, size + m); };
    const double px1 = toPixelX(x1), px2 = toPixelX(x2), py1 = toPixelY(y1), py2 = toPixelY(y2);
    if (!std::isfinite(px1) || !std::isfinite(py1) || !std::isfinite(px2) || !std::isfinite(py2))
        return;
    const int l = roundPixel(lim(std::min(px1, px2), width()));
    const int r = roundPixel(lim(std::max(px1, px2), width()));
    const int t = roundPixel(lim(std::min(py1, py2), height()));
    const int b = roundPixel(lim(std::max(py1, py2), height()));
    if (fill)
        painter_->fillRect(QRect(QPoint(l, t), QPoint(r, b)), qcolor(color));
    else
        painter_->drawRect(QRect(QPoint(l, t), QPoint(r, b)).adjusted(0, 0, -1, -1));
    changed(QRect(QPoint(l, t), QPoint(r, b)));
}

void PlotSurface::drawCircle(double x, double y, double radius, uint32_t color)
{
    const double px = toPixelX(x), py = toPixelY(y);
    const double pr = std::fabs(toPixelX(x + radius) - px);
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pr) || pr > 1e5 || px < -pr - 64 || py < -pr - 64 ||
        px > width() + pr + 64 || py > height() + pr + 64)
        return;
    applyPen(color);
    // Round in pixels whatever the two axes' scales; drawn with smoothing
    // off like the lines, so an inverting pen still restores the picture.
    painter_->setBrush(Qt::NoBrush);
    painter_->drawEllipse(QPointF(px, py), pr, pr);
    changed(QRectF(px - pr, py - pr, 2 * pr, 2 * pr).toAlignedRect());
}

void PlotSurface::drawPoint(double x, double y, uint32_t color)
{
    const double px = toPixelX(x), py = toPixelY(y);
    if (!std::isfinite(px) || !std::isfinite(py) || px < -64 || py < -64 || px > width() + 64 || py > height() + 64)
        return;
    applyPen(color);
    // A point is as wide as the pen and always drawn whole.
    QPen pen = painter_->pen();
    if (pen.style() != Qt::SolidLine && DrawStyle() != 5) {
        pen.setStyle(Qt::SolidLine);
        painter_->setPen(pen);
        penStyle_ = -1;
    }
    const QPoint at(roundPixel(px), roundPixel(py));
    painter_->drawPoint(at);
    changed(QRect(at, at));
}

void PlotSurface::drawText(double x, double y, const QString &text)
{
    const double px = toPixelX(x), py = toPixelY(y);
    // Text that starts far outside the picture cannot reach into it.
    if (!(std::fabs(px) < 1e7) || !(std::fabs(py) < 1e7))
        return;
    QPainter &p = painter();
    const QPointF at(roundPixel(px), roundPixel(py));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    penMode_ = -1;
    const QFontMetricsF fm(qfont_, &image_);
    if (!FontTransparent())
        p.fillRect(QRectF(at, QSizeF(fm.horizontalAdvance(text), fm.height())), qcolor(BackColor()));
    p.setPen(qcolor(ForeColor()));
    penColor_ = 0xFFFFFFFFu;
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    changed(QRectF(at, QSizeF(fm.horizontalAdvance(text), fm.height())).toAlignedRect());
}

double PlotSurface::textPixelWidth(const QString &text) const
{
    return QFontMetricsF(qfont_, &image_).horizontalAdvance(text);
}

double PlotSurface::textPixelHeight() const { return QFontMetricsF(qfont_, &image_).height(); }

void PlotSurface::fontChanged()
{
    const PlotFont &f = Font();
    QFont q(f.Name);
    q.setStyleHint(QFont::SansSerif);
    q.setPixelSize(std::max(1, int(std::lround(f.Size * 96.0 / 72.0))));
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    qfont_ = q;
    if (painter_)
        painter_->setFont(qfont_);
    if (image_.isNull()) {
        // Metrics need a 96-dpi device before the first drawing.
        image_ = QImage(1, 1, QImage::Format_RGB32);
        image_.setDotsPerMeterX(kDotsPerMeter96);
        image_.setDotsPerMeterY(kDotsPerMeter96);
        image_.fill(qcolor(BackColor()));
    }
}

// ---------------------------------------------------------------- events

void PlotSurface::paintEvent(QPaintEvent *event)
{
    updatePending_ = false;
    ensureImage();
    endPainting();
    QPainter p(this);
    p.drawImage(event->rect(), image_, event->rect());
}

void PlotSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ensureImage();
}

void PlotSurface::deliver(int kind, int button, int shift, const QPointF &pos)
{
    const double x = fromPixelX(pos.x());
    const double y = fromPixelY(pos.y());
    PlotEventSink *sink = eventSink();
    switch (kind) {
    case 0:
        emit mouseDown(button, shift, x, y);
        if (sink)
            sink->PlotMouseDown(button, shift, x, y);
        break;
    case 1:
        emit mouseMove(button, shift, x, y);
        if (sink)
            sink->PlotMouseMove(button, shift, x, y);
        break;
    default:
        emit mouseUp(button, shift, x, y);
        if (sink)
            sink->PlotMouseUp(button, shift, x, y);
        break;
    }
}

void PlotSurface::mousePressEvent(QMouseEvent *event)
{
    const int b = vbButton(event->button());
    if (b == 0)
        return;
    heldButtons_ |= b;
    deliver(0, b, vbShiftState(event->modifiers()), event->position());
}

void PlotSurface::mouseMoveEvent(QMouseEvent *event)
{
    deliver(1, vbButtons(event->buttons()), vbShiftState(event->modifiers()), event->position());
}

void PlotSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const int b = vbButton(event->button());
    if (b == 0)
        return;
    heldButtons_ &= ~b;
    deliver(2, b, vbShiftState(event->modifiers()), event->position());
}

void PlotSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is the double click itself; its
    // release follows as a normal button-up.
    if (vbButton(event->button()) != 0)
        heldButtons_ |= vbButton(event->button());
    emit dblClick();
    if (PlotEventSink *sink = eventSink())
        sink->PlotDblClick();
}

void PlotSurface::keyPressEvent(QKeyEvent *event)
{
    const int code = vbKeyCode(event->key());
    if (code == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int shift = vbShiftState(event->modifiers());
    emit keyDown(code, shift);
    if (PlotEventSink *sink = eventSink())
        sink->PlotKeyDown(code, shift);
}

void PlotSurface::loseMouse()
{
    if (heldButtons_ == 0)
        return;
    heldButtons_ = 0;
    emit mouseLost();
    if (PlotEventSink *sink = eventSink())
        sink->PlotMouseLost();
}

void PlotSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    loseMouse();
}

void PlotSurface::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    loseMouse();
}

void PlotSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is watched for a modal box that blocks it while a button
    // is held.
    QWidget *w = window();
    if (w != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = w;
        if (w)
            w->installEventFilter(this);
    }
}

bool PlotSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedWindow_ &&
        (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate))
        loseMouse();
    return QWidget::eventFilter(watched, event);
}
