#include "link/ui/exchange_wait.h"

#include "common/run_state_reset.h"
#include "platform/port_library.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QShortcut>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Events that would run the program's own handlers. While the windows are
// kept alive they are taken aside (a copy kept, the original swallowed)
// and posted again, in the order they came, when the outermost wait ends.
// Mouse and keyboard input never gets here: the wait leaves it queued in
// the window system. A window closed from its title bar, focus and
// activation changes (a field's edit-finished handler), hovering and
// timer ticks would, and are held here.
bool isHeld(QEvent::Type t, QEvent::Type actingKey)
{
    if (t == actingKey)
        return true;
    switch (t) {
    case QEvent::Close:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::Timer:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Between two keep-alive calls of a long job.
constexpr int kJobPumpMs = 15;
// An exchange keeps the windows alive once it has waited this long, or
// at once when the windows have gone this long unserviced.
constexpr int kFirstPumpAfterMs = 60;
constexpr int kUnservicedPumpMs = 30;
// An exchange shorter than this does not switch the cursor.
constexpr int kBusyCursorAfterMs = 100;

class ExchangeWait final : public QObject, public PortWaitHandler {
public:
    void exchangeStarted() override { begin(); }
    void exchangeEnded() override { end(); }
    // An answer that comes within a few milliseconds (the direct link) is
    // read at once: the windows are kept alive only once the wait lasts,
    // or at once when they have already gone that long unserviced (an
    // exchange in a row of them, or after a long piece of work).
    void keepAlive() override
    {
        if (!clock_.isValid())
            return;
        if (clock_.elapsed() >= kFirstPumpAfterMs || (serviced_.isValid() && serviced_.elapsed() >= kUnservicedPumpMs))
            pump();
    }

    void begin()
    {
        if (!onGuiThread())
            return;
        watchEventLoop();
        if (depth_++ == 0) {
            clock_.start();
            sincePump_.start();
            pumpsAtBegin_ = pumps_;
        }
    }

    void end()
    {
        if (!onGuiThread() || depth_ == 0)
            return;
        if (--depth_ > 0)
            return;
        if (cursorSet_) {
            QGuiApplication::restoreOverrideCursor();
            cursorSet_ = false;
        }
        // What the user did meanwhile runs now, after the wait, in order.
        std::vector<Held> held;
        held.swap(held_);
        for (Held &h : held)
            if (h.receiver)
                QCoreApplication::postEvent(h.receiver, h.event.release());
        // The input a keep-alive left with the window system waits in the
        // platform's queue, which the event loop (glib's, on X11) reads
        // only when something wakes it: without a wake, a key pressed during
        // the exchange would wait there for the next event from the window
        // system, the next key for one.
        if (pumps_ != pumpsAtBegin_)
            if (auto *dispatcher = QAbstractEventDispatcher::instance())
                dispatcher->wakeUp();
    }

    void jobKeepAlive()
    {
        if (depth_ == 0 || !onGuiThread() || sincePump_.elapsed() < kJobPumpMs)
            return;
        pump();
    }

    bool keepsAlive = true;
    std::function<void()> beforePump;

    void pump()
    {
        if (!keepsAlive || depth_ == 0 || pumping_ || !onGuiThread())
            return;
        if (!cursorSet_ && clock_.elapsed() >= kBusyCursorAfterMs && qobject_cast<QGuiApplication *>(qApp)) {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            cursorSet_ = true;
        }
        if (beforePump) {
            auto show = std::move(beforePump);
            beforePump = nullptr;
            show();
        }
        pumping_ = true;
        qApp->installEventFilter(this);
        // Paints, layouts and the window system's own requests (expose,
        // resize, the window manager's ping) run; user input stays queued
        // in the window system, timers and socket notifiers do not fire.
        // While a key must act at once, the input is taken too, and held
        // by the filter.
        QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
        if (!anyActingKeyArmed())
            flags |= QEventLoop::ExcludeUserInputEvents;
        QCoreApplication::processEvents(flags);
        qApp->removeEventFilter(this);
        pumping_ = false;
        ++pumps_;
        sincePump_.restart();
    }

    int pumps() const { return pumps_; }

    struct ActingKey {
        QPointer<QShortcut> shortcut;
        std::function<bool()> armed;
        std::function<bool()> now;
    };
    // Activates an acting key's shortcut once the wait is over.
    class ActivateLater : public QEvent {
    public:
        explicit ActivateLater(QObject *shortcut) : QEvent(type()), shortcut_(shortcut) {}
        static QEvent::Type type()
        {
            static const auto t = QEvent::Type(QEvent::registerEventType());
            return t;
        }
        QEvent *clone() const override { return new ActivateLater(*this); }
        QPointer<QObject> shortcut_;
    };

    bool event(QEvent *e) override
    {
        if (e->type() != ActivateLater::type())
            return QObject::event(e);
        if (auto *s = qobject_cast<QShortcut *>(static_cast<ActivateLater *>(e)->shortcut_.data()); s && s->isEnabled())
            emit s->activated();
        return true;
    }
    void addActingKey(ActingKey k)
    {
        std::erase_if(acting_, [](const ActingKey &a) { return !a.shortcut; });
        acting_.push_back(std::move(k));
    }

protected:
    // Notes each time the event loop runs (it wakes to handle events, or
    // is about to sleep with none left): the windows were serviced then.
    void watchEventLoop()
    {
        if (watching_)
            return;
        auto *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher)
            return;
        watching_ = true;
        serviced_.start();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { serviced_.restart(); });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { serviced_.restart(); });
    }

    bool anyActingKeyArmed() const
    {
        return std::any_of(acting_.begin(), acting_.end(),
                           [](const ActingKey &a) { return a.shortcut && a.shortcut->isEnabled() && a.armed(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!pumping_ || !isHeld(event->type(), ActivateLater::type()))
            return false;
        if (event->type() == QEvent::Shortcut) {
            std::function<bool()> now;
            for (const ActingKey &a : acting_)
                if (a.shortcut == watched && a.armed())
                    now = a.now;
            // The key acts now; its shortcut is activated after the wait
            // through an event of this wait's own, which no later wait takes
            // for a key pressed again.
            if (now) {
                if (now())
                    held_.push_back({QPointer<QObject>(this), std::make_unique<ActivateLater>(watched)});
                return true;
            }
        }
        held_.push_back({QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
        event->ignore(); // a close request leaves the window open for now
        return true;
    }

private:
    static bool onGuiThread()
    {
        const auto *app = QCoreApplication::instance();
        return app && QThread::currentThread() == app->thread();
    }

    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> held_;
    QElapsedTimer clock_;
    QElapsedTimer sincePump_;
    QElapsedTimer serviced_;
    bool watching_ = false;
    int depth_ = 0;
    bool pumping_ = false;
    bool cursorSet_ = false;
    int pumps_ = 0;
    int pumpsAtBegin_ = 0;
    std::vector<ActingKey> acting_;
};

ExchangeWait &theWait()
{
    static ExchangeWait *w = new ExchangeWait; // lives for the whole run
    return *w;
}

} // namespace

void installExchangeWait() { setPortWaitHandler(&theWait()); }

void uninstallExchangeWait()
{
    if (portWaitHandler() == &theWait())
        setPortWaitHandler(nullptr);
}

BusyScope::BusyScope() { theWait().begin(); }

BusyScope::~BusyScope() { theWait().end(); }

void keepWindowsAlive() { theWait().jobKeepAlive(); }

void beforeWindowsServiced(std::function<void()> show) { theWait().beforePump = std::move(show); }

void cancelBeforeWindowsServiced() { theWait().beforePump = nullptr; }

void runKeepingWindowsAlive(const std::function<void()> &work)
{
    BusyScope busy;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) {
        QThread::msleep(5);
        keepWindowsAlive();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

void actDuringExchanges(QShortcut *shortcut, std::function<bool()> armed, std::function<bool()> now)
{
    theWait().addActingKey({shortcut, std::move(armed), std::move(now)});
}

void setExchangeWaitKeepsAlive(bool on) { theWait().keepsAlive = on; }

int exchangeWaitPumpCount() { return theWait().pumps(); }
