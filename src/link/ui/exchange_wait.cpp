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
#include <QThread>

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
bool isHeld(QEvent::Type t)
{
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
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
        qApp->removeEventFilter(this);
        pumping_ = false;
        ++pumps_;
        sincePump_.restart();
    }

    int pumps() const { return pumps_; }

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

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!pumping_ || !isHeld(event->type()))
            return false;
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

void setExchangeWaitKeepsAlive(bool on) { theWait().keepsAlive = on; }

int exchangeWaitPumpCount() { return theWait().pumps(); }
