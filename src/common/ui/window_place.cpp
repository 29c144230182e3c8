#include "common/ui/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Places a window again by its frame right after it is first shown, when
// the window system has framed it; then goes.
class PlaceWhenShown : public QObject {
public:
    PlaceWhenShown(QWidget &w, QPoint frameTopLeft) : QObject(&w), w_(w), at_(frameTopLeft)
    {
        // One pending placement per window: the latest wins.
        for (QObject *child : w.children())
            if (auto *other = dynamic_cast<PlaceWhenShown *>(child); other && other != this) {
                w.removeEventFilter(other);
                other->deleteLater();
            }
        w.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == &w_ && e->type() == QEvent::Show) {
            w_.removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (w_.isVisible())
                    placeWindow(w_, at_);
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget &w_;
    QPoint at_;
};

} // namespace

QPoint frameTopLeftInArea(QPoint wanted, QSize frameSize, const QRect &area)
{
    auto fit = [](int at, int size, int lo, int extent) {
        const int hi = lo + extent - size; // the last start that keeps the end inside
        return hi < lo ? lo : std::clamp(at, lo, hi);
    };
    return {fit(wanted.x(), frameSize.width(), area.left(), area.width()),
            fit(wanted.y(), frameSize.height(), area.top(), area.height())};
}

QMargins windowFrameMargins(const QWidget &w)
{
    if (w.isVisible()) {
        const QRect frame = w.frameGeometry();
        const QRect client = w.geometry();
        const QMargins m(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
        if (!m.isNull() || w.windowFlags().testFlag(Qt::FramelessWindowHint))
            return m;
    }
    if (w.windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const int title = w.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &w);
    return {0, std::max(title, 24), 0, 0};
}

namespace {
QRect &testArea()
{
    static QRect area;
    return area;
}
} // namespace

void setAvailableAreaForTest(const QRect &area) { testArea() = area; }

QRect availableAreaAt(QPoint point)
{
    if (!testArea().isEmpty())
        return testArea();
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placeWindow(QWidget &w, QPoint frameTopLeft)
{
    const QRect area = availableAreaAt(frameTopLeft);
    if (area.isEmpty()) {
        w.move(frameTopLeft);
        return;
    }
    const QMargins m = windowFrameMargins(w);
    const int maxWidth = area.width() - m.left() - m.right();
    const int maxHeight = area.height() - m.top() - m.bottom();
    if (w.width() > maxWidth || w.height() > maxHeight)
        w.resize(std::min(w.width(), maxWidth), std::min(w.height(), maxHeight));
    const QSize frame = w.size().grownBy(m);
    const QPoint at = frameTopLeftInArea(frameTopLeft, frame, area);
    if (w.isVisible()) {
        // A framed window moves by its frame.
        w.move(at);
        return;
    }
    // Not framed yet: the client area goes inside the frame to come, as
    // far as it can be told now, and the window is placed again by its
    // real frame once it is shown.
    w.setGeometry(QRect(at + QPoint(m.left(), m.top()), w.size()));
    new PlaceWhenShown(w, frameTopLeft);
}
