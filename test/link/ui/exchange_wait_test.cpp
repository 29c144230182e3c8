// The window stays alive while an exchange waits on the paced simulated
// positioner: it repaints, but a click, a window close or a timer that
// falls due meanwhile runs only after the exchange has returned, in the
// order made.
#include "link/ui/exchange_wait.h"
#include "platform/port_library.h"
#include "sim/sim_port_backend.h"
#include "test_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> identityRequest()
{
    return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, uint8_t(0x02 ^ 0x80), 0x00, 0x00};
}

// Hands every call to the program's wait and runs a test's action at the
// first keep-alive, while the exchange waits: `during` before the program's
// keep-alive, `after` once it has run.
struct ProbeWait : PortWaitHandler {
    PortWaitHandler *inner = nullptr;
    std::function<void()> during, after;
    void exchangeStarted() override { inner->exchangeStarted(); }
    void exchangeEnded() override { inner->exchangeEnded(); }
    void keepAlive() override
    {
        if (during) {
            auto f = std::move(during);
            during = nullptr;
            f();
        }
        inner->keepAlive();
        if (after) {
            auto f = std::move(after);
            after = nullptr;
            f();
        }
    }
};

// A window that counts its paints, those made inside an exchange apart.
class WaitPaintCounter : public QWidget {
public:
    int paints = 0, paintsInside = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        if (portExchangeInProgress())
            ++paintsInside;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

struct ExchangeWaitTest : NmqzTest {
    sim::SimPortBackend *backend = nullptr;
    ProbeWait probe;
    void SetUp() override
    {
        NmqzTest::SetUp();
        auto b = std::make_unique<sim::SimPortBackend>(std::make_shared<sim::SimDevice>());
        backend = b.get();
        backend->pace = {1200, 20};
        setPortBackend(std::move(b));
        ASSERT_EQ(ESetupPortHart(1), PortOk);
        installExchangeWait();
        probe.inner = portWaitHandler();
        setPortWaitHandler(&probe);
    }
    void TearDown() override
    {
        setPortWaitHandler(nullptr);
        setPortBackend(nullptr);
        QApplication::processEvents();
        NmqzTest::TearDown();
    }
    int32_t exchange()
    {
        const auto req = identityRequest();
        uint8_t rx[201] = {};
        int32_t count = 0;
        return ESendReceiveCom(req.data(), int32_t(req.size()), rx, &count, 200);
    }
};

void click(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

// Two buttons clicked while the exchange waits: neither handler runs inside
// it; both run after it returns, in the order clicked. A close request from
// the title bar made meanwhile closes the window only afterwards too.
TEST_F(ExchangeWaitTest, ClicksAndCloseDuringAnExchangeRunAfterItInOrder)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QPushButton(QStringLiteral("First"));
    auto *second = new QPushButton(QStringLiteral("Second"));
    layout->addWidget(first);
    layout->addWidget(second);
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();

    std::vector<QString> order;
    bool insideAnExchange = false;
    QObject::connect(first, &QPushButton::clicked, [&] {
        order.push_back(QStringLiteral("first"));
        insideAnExchange |= portExchangeInProgress();
    });
    QObject::connect(second, &QPushButton::clicked, [&] {
        order.push_back(QStringLiteral("second"));
        insideAnExchange |= portExchangeInProgress();
    });
    QWidget other;
    other.show();
    QApplication::processEvents();

    probe.during = [&] {
        click(second);
        click(first);
        QCoreApplication::postEvent(other.windowHandle(), new QCloseEvent);
    };
    ASSERT_EQ(exchange(), PortOk);
    EXPECT_TRUE(order.empty()) << "a click's handler ran inside the exchange";
    EXPECT_TRUE(other.isVisible()) << "the window closed inside the exchange";

    QApplication::processEvents();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_FALSE(insideAnExchange);
    EXPECT_FALSE(other.isVisible()) << "the close request was lost";
}

// A timer that falls due while the exchange waits fires after it returns.
TEST_F(ExchangeWaitTest, TimerDueDuringAnExchangeFiresAfterIt)
{
    bool fired = false, firedInside = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        fired = true;
        firedInside = portExchangeInProgress();
    });
    probe.during = [&] { timer.start(1); };
    backend->pace.turnaroundMs = 200; // the timer is due long before the answer
    ASSERT_EQ(exchange(), PortOk);
    EXPECT_FALSE(fired) << "the timer fired inside the exchange";
    for (int i = 0; i < 100 && !fired; ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(fired);
    EXPECT_FALSE(firedInside);
}

// During an exchange of well over a second (a device that answers near the
// end of the modem's first-byte wait) the window repaints what is asked of
// it, and shows the busy cursor; both end with the exchange.
TEST_F(ExchangeWaitTest, WindowRepaintsDuringALongExchange)
{
    WaitPaintCounter window;
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    backend->pace.turnaroundMs = 950;
    bool busyCursor = false;
    int updatesAsked = 0;
    std::function<void()> ask = [&] {
        window.update();
        ++updatesAsked;
        if (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor)
            busyCursor = true;
        probe.during = ask;
    };
    probe.during = ask;
    ASSERT_EQ(exchange(), PortOk);
    EXPECT_GT(window.paintsInside, 1) << "the window did not repaint while the exchange waited";
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A short exchange (the direct link, a fast answer) leaves the windows
// alone when the event loop has just run; but one that comes after a piece
// of work that kept the loop away, or after other exchanges in a row, lets
// them paint at its first wait slice instead of after its own first 60 ms.
// A busy machine can make any exchange long, or wake its wait only once
// the answer is whole: the windows left alone are looked at only when the
// loop was away less than 30 ms in all, the first wait slice's paint only
// when there was a slice.
TEST_F(ExchangeWaitTest, AShortExchangeRepaintsOnlyWindowsLeftUnpaintedForAWhile)
{
    WaitPaintCounter window;
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    backend->pace = {38400, 0}; // about 11 ms on the line

    window.update();
    QApplication::processEvents();
    QElapsedTimer away;
    away.start();
    window.update();
    const int before = window.paints;
    ASSERT_EQ(exchange(), PortOk);
    if (away.elapsed() < 30)
        EXPECT_EQ(window.paintsInside, 0) << "a short exchange right after the event loop ran pumped the windows";
    QApplication::processEvents();
    EXPECT_GT(window.paints, before);

    window.paintsInside = 0;
    backend->pace = {9600, 0}; // about 45 ms: a few wait slices
    window.update();
    QThread::msleep(80); // work that keeps the event loop away
    int paintedByTheFirstSlice = -1;
    probe.after = [&] { paintedByTheFirstSlice = window.paintsInside; };
    ASSERT_EQ(exchange(), PortOk);
    probe.after = nullptr;
    if (paintedByTheFirstSlice >= 0)
        EXPECT_GT(paintedByTheFirstSlice, 0) << "the windows, unpainted for 80 ms, waited past the first wait slice";
}

// A long job keeps the window painting through keepWindowsAlive, and what
// the user did meanwhile runs when the job ends.
TEST_F(ExchangeWaitTest, LongJobKeepsPaintingAndHoldsClicks)
{
    WaitPaintCounter window;
    auto *button = new QPushButton(QStringLiteral("Go"), &window);
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    int clicks = 0;
    bool jobRunning = false, clickedDuringJob = false;
    QObject::connect(button, &QPushButton::clicked, [&] {
        ++clicks;
        clickedDuringJob |= jobRunning;
    });
    const int before = window.paints;
    {
        BusyScope busy;
        jobRunning = true;
        click(button);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) {
            window.update();
            keepWindowsAlive();
        }
        jobRunning = false;
    }
    EXPECT_GT(window.paints, before);
    EXPECT_EQ(clicks, 0);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(clickedDuringJob);
}
