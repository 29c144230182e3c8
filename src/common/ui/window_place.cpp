#include "common/ui/window_place.h"

#include "common/run_state_reset.h"
#include "platform/ui/window_owner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// The frame around a shown window as the window system reports it (null
// while it reports none).
QMargins reportedMargins(const QWidget &w)
{
    const QRect frame = w.frameGeometry();
    const QRect client = w.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// Whether reported margins are the frame's: while a window manager frames
// a window it reports the frame's size some time before it has put the
// window inside the frame (the frame's top-left still on the window's);
// a window placed by such margins would have its title bar above where it
// was asked to go.
bool marginsOfAFrame(const QMargins &m) { return m.left() > 0 || m.top() > 0; }

// Whether the window system has framed the window: it is shown and its
// frame is known (a frameless window has none to wait for).
bool frameKnown(const QWidget &w)
{
    if (!w.isVisible())
        return false;
    if (w.windowFlags().testFlag(Qt::FramelessWindowHint))
        return true;
    return marginsOfAFrame(reportedMargins(w));
}

// Places a window again by its frame once the window system has framed it
// (the frame is known only some time after the window is first shown);
// gives up after a second, or when the window is hidden again.
class PlaceWhenFramed : public QObject {
public:
    // frameTopLeft: where the frame goes; without one the frame stays
    // where it is and is only kept on the screen.
    PlaceWhenFramed(QWidget &w, std::optional<QPoint> frameTopLeft) : QObject(&w), w_(w), at_(frameTopLeft)
    {
        // One pending placement per window: the latest wins.
        for (QObject *child : w.children())
            if (auto *other = dynamic_cast<PlaceWhenFramed *>(child); other && other != this)
                other->finish();
        timer_.setInterval(15);
        connect(&timer_, &QTimer::timeout, this, &PlaceWhenFramed::check);
        timer_.start();
        // Where the window system frames a window as it is shown, at once.
        checkSoon();
        w.installEventFilter(this);
    }

    // Whether it still waits to place the window (a finished one may live
    // on until its deferred deletion).
    bool pending() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == &w_ && e->type() == QEvent::Show)
            checkSoon();
        return false;
    }

private:
    void checkSoon()
    {
        QTimer::singleShot(0, this, [this] {
            if (timer_.isActive())
                check();
        });
    }

    void finish()
    {
        timer_.stop();
        deleteLater();
    }

    void check()
    {
        if (++ticks_ > 70) {
            finish();
            return;
        }
        if (!frameKnown(w_))
            return;
        timer_.stop();
        placeWindow(w_, at_ ? *at_ : w_.frameGeometry().topLeft());
        finish();
    }

    QWidget &w_;
    std::optional<QPoint> at_;
    QTimer timer_;
    int ticks_ = 0;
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
    // The frame of the last window framed: the best guess for the next.
    static QMargins lastFramed;
    if (w.windowFlags().testFlag(Qt::FramelessWindowHint))
        return w.isVisible() ? reportedMargins(w) : QMargins();
    if (frameKnown(w))
        return lastFramed = reportedMargins(w);
    if (lastFramed.isNull())
        for (const QWidget *other : QApplication::topLevelWidgets())
            if (other != &w && !other->windowFlags().testFlag(Qt::FramelessWindowHint) && frameKnown(*other)) {
                windowFrameMargins(*other);
                break;
            }
    if (!lastFramed.isNull())
        return lastFramed;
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
    // The client area goes inside the frame: a position the window system
    // takes as it is, framed or not (a frame position asked for before the
    // frame exists may end up as the client's).
    w.setGeometry(QRect(at + QPoint(m.left(), m.top()), w.size()));
    if (!frameKnown(w))
        new PlaceWhenFramed(w, frameTopLeft);
}

namespace {

QPointer<QWidget> &owner()
{
    static QPointer<QWidget> o;
    return o;
}

bool ownable(const QWidget &w)
{
    const QWidget *main = owner();
    if (!main || &w == main || !w.isWindow() || w.parentWidget())
        return false;
    const Qt::WindowType type = w.windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// The program's own windows (not Qt's standard dialogs and message boxes)
// open where they were last, for the whole run: by class and object name,
// so a window that is made anew opens where the last one was.
bool remembersPlace(const QWidget &w)
{
    const char *cls = w.metaObject()->className();
    return cls[0] != 'Q';
}

QString placeKey(const QWidget &w)
{
    return QString::fromLatin1(w.metaObject()->className()) + u'/' + w.objectName();
}

QHash<QString, QPoint> &lastPlaces()
{
    static QHash<QString, QPoint> places;
    return places;
}

const RunStateReset resetLastPlaces([] { lastPlaces().clear(); });

// Where the frame of a window is: as framed, or estimated.
QPoint frameTopLeftOf(const QWidget &w)
{
    if (frameKnown(w))
        return w.frameGeometry().topLeft();
    const QMargins m = windowFrameMargins(w);
    return w.geometry().topLeft() - QPoint(m.left(), m.top());
}

// The client position a window had when it was hidden: a window the
// program moves while hidden is placed by the program. The client's, not
// the frame's: once the window manager has taken its frame away the frame
// position reads as the client's, and the window would seem moved.
const char *const kHiddenAt = "nmqzHiddenAt";

const char *const kBox = "nmqzBox";

bool isBox(const QWidget &w) { return w.property(kBox).toBool(); }

// The window a modal window was opened from (the one active when it
// opened): a box it owned goes back there when it closes.
QHash<const QWidget *, QPointer<QWidget>> &openers()
{
    static QHash<const QWidget *, QPointer<QWidget>> o;
    return o;
}

const RunStateReset resetOpeners([] { openers().clear(); });

// Whether a window can own a box: a shown program window that is not a box.
bool canOwnBox(const QWidget *w, const QWidget &box)
{
    return w && w != &box && w->isVisible() && w->isWindow() && !isBox(*w) && w->windowHandle();
}

// The boxes on screen (a box owned by a window that closes, or blocked by
// a modal window that opens, moves to another owner).
QList<QWidget *> boxesShown()
{
    QList<QWidget *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && isBox(*w))
            boxes << w;
    return boxes;
}

// Set while a box on screen is shown again for its new owner.
bool gReowningBox = false;

// Makes owner the box's owner and brings the box up above it. The window
// system reads the owner of a window when the window is shown; a box that
// is already on screen (onScreen) gets its new owner in place where the
// window system allows it (X11). Elsewhere a box that waits for no answer
// is shown again for its new owner, and a box that waits for an answer only
// comes up (hiding it would end its wait).
//
// The raise follows the owner: on X11 both go to the window manager in
// that order on one connection. A window manager that still stacks the
// owner above the box is answered by the window system's own events: the
// box is raised again at each activation of a modal window that owns it
// and at each exposure of the active window that owns it
// (WindowOwnership), never on a timer.
void giveBoxTo(QWidget &box, QWidget *owner, bool onScreen)
{
    QWindow *handle = box.windowHandle();
    if (!handle || !owner || !owner->windowHandle())
        return;
    QWindow *ownerHandle = owner->windowHandle();
    const bool shown = onScreen && box.isVisible();
    if (handle->transientParent() != ownerHandle) {
        // In place rather than hidden and shown again, where it can be:
        // showing the box again could reach a window manager that is still
        // releasing the hidden window, which then leaves it withdrawn, off
        // the screen, while the program takes it as shown.
        if (shown && setOwnerOfShownWindow(*handle, *ownerHandle)) {
            // owned in place
        } else if (shown && box.windowModality() == Qt::NonModal && !gReowningBox) {
            gReowningBox = true;
            box.hide();
            handle->setTransientParent(ownerHandle);
            box.show();
            // Shown again, as a new window, it would go below the window
            // that has the focus (the window manager keeps a new window
            // that does not take the focus from covering the one in use):
            // it comes up as it first did, the window the user answers.
            box.activateWindow();
            gReowningBox = false;
        } else {
            handle->setTransientParent(ownerHandle);
        }
    }
    if (shown)
        box.raise();
}

// The program's windows the user last worked in, the latest first (boxes
// are not among them): the window the user works in is known also while
// the focus is on a box or, for a moment, on no window of the program.
QList<QPointer<QWidget>> &recentWindows()
{
    static QList<QPointer<QWidget>> recent;
    return recent;
}

const RunStateReset resetRecentWindows([] { recentWindows().clear(); });

void noteActivated(QWidget &w)
{
    QList<QPointer<QWidget>> &recent = recentWindows();
    recent.removeIf([&w](const QPointer<QWidget> &p) { return !p || p == &w; });
    recent.prepend(&w);
}

// The window that owns a box on screen; null when none of the program's
// windows does.
QWidget *boxOwner(const QWidget &box)
{
    const QWindow *parent = box.windowHandle() ? box.windowHandle()->transientParent() : nullptr;
    if (!parent)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == parent)
            return w;
    return nullptr;
}

// The window the user last worked in that is still on screen and can own
// the box, never the window `except`; else the main window.
QWidget *lastWorkedIn(const QWidget &box, const QWidget *except)
{
    for (const QPointer<QWidget> &w : recentWindows())
        if (w != except && canOwnBox(w.data(), box))
            return w.data();
    return owner();
}

// The window the user works in, for a box (or a modal window) that opens
// now, never the window `except`: the modal window on screen, else the
// active window, else the window that owns the active box (a message the
// user reads over a window), else the window the user last worked in that
// is still on screen, else the main window. The download that the polling
// starts when the device answers again may open while the focus is on a
// box or on no window at all.
QWidget *userWindowFor(const QWidget &box, const QWidget *except = nullptr)
{
    const auto fits = [&](QWidget *w) { return w != except && canOwnBox(w, box); };
    if (QWidget *modal = QApplication::activeModalWidget(); fits(modal))
        return modal;
    QWidget *active = QApplication::activeWindow();
    if (fits(active))
        return active;
    if (active && isBox(*active))
        if (QWidget *under = boxOwner(*active); fits(under))
            return under;
    return lastWorkedIn(box, except);
}

// Watches every window of the program: a window about to be shown gets the
// main window as its owner and its place; a window that moves while shown
// leaves its place for the next time it opens. A box gets the window the
// user works in as its owner instead, so it stays above that window.
class WindowOwnership : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if (type == QEvent::WindowActivate && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w->isWindow() && !isBox(*w)) {
                noteActivated(*w);
                if (w->windowModality() != Qt::NonModal)
                    modalActivated(*w);
            }
            return false;
        }
        if (type == QEvent::Expose && o->isWindowType()) {
            ownerExposed(*static_cast<QWindow *>(o));
            return false;
        }
        if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move) || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow())
            return false;
        if (!e->spontaneous() && !isBox(*w)) {
            if (type == QEvent::Show && w->windowModality() != Qt::NonModal)
                modalOpened(*w);
            else if (type == QEvent::Hide)
                ownerClosed(*w);
        }
        if (!ownable(*w))
            return false;
        if (type == QEvent::Move) {
            if (w->isVisible() && remembersPlace(*w))
                lastPlaces().insert(placeKey(*w), frameTopLeftOf(*w));
        } else if (type == QEvent::Hide) {
            w->setProperty(kHiddenAt, w->geometry().topLeft());
        } else if (!e->spontaneous()) {
            opened(*w);
        }
        return false;
    }

private:
    // A modal window blocks every window it does not own: a box on screen
    // becomes its own, so it stays above it and can still be answered.
    static void modalOpened(QWidget &modal)
    {
        // The window the user works in: also when the focus is on a box
        // over it, or on no window (a download started by the polling).
        QWidget *from = userWindowFor(modal, &modal);
        openers().insert(&modal, from);
        // The boxes move to it once it is active (modalActivated): the
        // window system keeps a box above its owner only when the owner was
        // on screen first.
    }

    // The window system shows more of the window the user works in: a
    // window manager that took a box's raise before its new owner has put
    // the owner back above the box. The boxes the window owns come up
    // again, in answer to that and not on a timer. Only for the active
    // window: the exposure of another one comes from the user's work
    // elsewhere, which a box must not cover.
    static void ownerExposed(QWindow &window)
    {
        if (!window.isExposed() || &window != QGuiApplication::focusWindow())
            return;
        for (QWidget *box : boxesShown())
            if (box->windowHandle()->transientParent() == &window)
                box->raise();
    }

    static void modalActivated(QWidget &modal)
    {
        if (!modal.windowHandle())
            return;
        for (QWidget *box : boxesShown())
            giveBoxTo(*box, &modal, true);
    }

    // A box whose owner closes goes to the window that owner was opened
    // from, else to the main window.
    static void ownerClosed(QWidget &closing)
    {
        QPointer<QWidget> from = openers().take(&closing);
        QWindow *handle = closing.windowHandle();
        if (!handle)
            return;
        for (QWidget *box : boxesShown()) {
            if (box->windowHandle()->transientParent() != handle)
                continue;
            QWidget *next =
                canOwnBox(from, *box) && from != &closing ? from.data() : lastWorkedIn(*box, &closing);
            // A main window not shown yet (the start-up's download) takes
            // the box as it is; it brings the box up when it shows.
            giveBoxTo(*box, next, next && next->isVisible());
        }
    }

    static void opened(QWidget &w)
    {
        if (!isBox(w))
            own(w);
        else if (owner() && owner()->winId() && !gReowningBox)
            giveBoxTo(w, userWindowFor(w), false);
        // A placement by the program that waits for the frame stands.
        for (QObject *child : w.children())
            if (auto *p = dynamic_cast<PlaceWhenFramed *>(child); p && p->pending())
                return;
        const QVariant hiddenAt = w.property(kHiddenAt);
        const bool movedWhileHidden = hiddenAt.isValid() && hiddenAt.toPoint() != w.geometry().topLeft();
        if (remembersPlace(w) && !movedWhileHidden) {
            const auto last = lastPlaces().constFind(placeKey(w));
            if (last != lastPlaces().constEnd()) {
                placeWindow(w, *last);
                return;
            }
        }
        QWidget *main = owner();
        if (!hiddenAt.isValid() && !w.testAttribute(Qt::WA_Moved) && main->isVisible()) {
            // The first time, centred on the main window.
            const QSize frame = w.size().grownBy(windowFrameMargins(w));
            placeWindow(w, main->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
            return;
        }
        // Where the program put it, whole on the screen once framed.
        new PlaceWhenFramed(w, std::nullopt);
    }

    // The window system keeps a window above its owner only for a window
    // of the dialog kind; the window keeps its title bar buttons.
    static void own(QWidget &w)
    {
        QWindow *handle = w.windowHandle();
        QWidget *main = owner();
        if (!handle || !main->winId() || !main->windowHandle())
            return;
        if (!handle->transientParent())
            handle->setTransientParent(main->windowHandle());
        if (w.windowType() == Qt::Window) {
            Qt::WindowFlags flags = handle->flags() & ~Qt::WindowType_Mask;
            if (!flags.testFlag(Qt::CustomizeWindowHint))
                flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowCloseButtonHint;
            handle->setFlags(flags | Qt::Dialog);
        }
    }
};

} // namespace

void setOwnerWindow(QWidget *w)
{
    static WindowOwnership *filter = nullptr;
    owner() = w;
    if (w && !filter && qApp) {
        filter = new WindowOwnership;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

QWidget *ownerWindow() { return owner(); }

void markAsBox(QWidget &w) { w.setProperty(kBox, true); }

int titleBarWidthFor(const QWidget &w)
{
    QFont font = w.font();
    font.setBold(true);
    const int button = std::max(w.style()->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, &w), 22);
    return QFontMetrics(font).horizontalAdvance(w.windowTitle()) + 4 * (button + 6) + 24;
}
