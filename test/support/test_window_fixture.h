// A test window run on the calibration fixture's simulated positioner with
// the test clock: the C locale (the windows' number texts), the tick source
// on the fixture's clock, and after each test the recording stopped and
// both given back.
#pragma once

#include "common/ui/forms.h"
#include "common/util.h"
#include "device/ui/calib_fixture.h"
#include "graphs/ui/frm_graf_mng.h"
#include "support/poll_thread_stepper.h"
#include "support/test_log.h"
#include "valvetests/ui/test_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TestWindowFixture : public CalibFixture {
protected:
    void SetUp() override
    {
        CalibFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        setTickSourceForTest([this] { return uint32_t(int64_t(now)); });
    }
    // Runs the clock in 5 ms steps: the acquisition's exchange timer at
    // each, the window's sequencer every 250 ms while its timer runs; until
    // done() or the limit. Whether done() held.
    bool runClock(TestWindow &w, const std::function<bool()> &done, double maxMs)
    {
        FrmGrafMng &m = acquisitionOnTestClock();
        const double end = now + maxMs;
        while (now < end) {
            if (done())
                return true;
            now += 5;
            if (m.m_bGrafRunning)
                m.TimerProc_Timer();
            if (int64_t(now) % 250 == 0 && w.Timer1->isActive())
                w.Timer1_Timer();
        }
        return done();
    }
    // Runs the program's timers on the test clock as Qt runs them: the
    // acquisition's one-shot exchange timer armed again once its turn is
    // done, the window's repeating sequencer on its cadence (a tick that
    // fired late starts it again from there); the exchanges take what time
    // the line gives them. With the line lent to the poll thread
    // (lendLineToPollThread), the thread's turns come at their times, and
    // the window's thread takes the thread's answers through the wake the
    // program uses, as soon as it is free: at once, or once it has been
    // held windowHeldAfterCommandMs after a command's answer; nothing of
    // that thread runs meanwhile. Until done() or the limit; whether done()
    // held.
    bool runTimers(TestWindow &w, const std::function<bool()> &done, double maxMs)
    {
        FrmGrafMng &m = acquisitionOnTestClock();
        const double end = now + maxMs;
        const int tick = w.Timer1->interval();
        double nextTick = now + tick, nextPoll = -1;
        double heldUntil = now;      // the window's thread is busy until then
        bool answersWaiting = false; // the thread queued answers since they were taken
        constexpr double kNever = 1e300;
        while (!done() && now < end) {
            const GraphPollThread *thread = pollThread && m.PollThread().Running() ? &m.PollThread() : nullptr;
            const std::optional<double> turnAt = thread ? pollThread->nextTurnAt(*thread) : std::nullopt;
            if (thread) {
                nextPoll = -1;
                if (!turnAt)
                    answersWaiting = true; // it ended: the window's thread hears of it with its answers
            } else if (m.m_bGrafRunning && nextPoll < 0) {
                nextPoll = now + m.TimerProc->interval();
            }
            const double takeAt = answersWaiting ? std::max(now, heldUntil) : kNever;
            const double threadAt = turnAt ? *turnAt : kNever;
            const double pollAt = !thread && m.m_bGrafRunning ? std::max(nextPoll, heldUntil) : kNever;
            const double tickAt = std::max(nextTick, heldUntil);
            const double first = std::min({takeAt, threadAt, pollAt, tickAt});
            if (takeAt <= first) {
                now = std::max(now, takeAt);
                answersWaiting = false;
                noteFirstTries(m, [] {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
                });
            } else if (threadAt <= first) {
                const size_t commands = testCommandsHeard();
                pollThread->step(*thread);
                answersWaiting = true;
                if (testCommandsHeard() != commands)
                    heldUntil = std::max(heldUntil, now + windowHeldAfterCommandMs);
            } else if (pollAt <= first) {
                now = std::max(now, pollAt);
                const size_t commands = testCommandsHeard();
                noteFirstTries(m, [&m] { m.TimerProc_Timer(); });
                if (testCommandsHeard() != commands)
                    heldUntil = std::max(heldUntil, now + windowHeldAfterCommandMs);
                nextPoll = m.m_bGrafRunning ? now + m.TimerProc->interval() : -1;
            } else {
                now = std::max(now, tickAt);
                nextTick += tick;
                if (nextTick < now)
                    nextTick = now + tick;
                if (w.Timer1->isActive())
                    w.Timer1_Timer();
            }
        }
        return done();
    }
    // The line lent to the poll thread while a recording's polls are alone
    // on it, as with a serial port, the thread run on the test clock.
    void lendLineToPollThread()
    {
        port->lendable = true;
        pollThread = std::make_unique<PollThreadStepper>(now);
    }
    // Test commands the device has heard so far.
    size_t testCommandsHeard() const
    {
        return size_t(std::count_if(device->requests.begin(), device->requests.end(),
                                    [](const sim::SimRequest &r) { return r.command == 152; }));
    }
    // What the window's thread does in turn: how late each planned
    // command's first try went on the recording's clock (negative:
    // early), as its account moved.
    void noteFirstTries(const FrmGrafMng &m, const std::function<void()> &turn)
    {
        const double before = m.CommandLatenessMs();
        turn();
        const double after = m.CommandLatenessMs();
        if (after != before)
            firstTryLateMs.push_back(after - before);
    }
    std::unique_ptr<PollThreadStepper> pollThread;
    // The window's thread held that long after each command's answer
    // (busy elsewhere: painting, an analysis, a PC that wakes it late).
    double windowHeldAfterCommandMs = 0;
    std::vector<double> firstTryLateMs;
    // The in-process line paced as a HART modem (1200 baud, the device
    // answering 30 ms after a request) or a direct RS232 link (57600 baud),
    // every exchange spending its time on the line on the test clock; the
    // link mode, its port waits and the acquisition's rate as on that line,
    // and the acquisition's supervision on the test clock.
    void paceLine(bool modem)
    {
        gModCom = modem ? 1 : 0;
        port->setup(port->openedPort(), modem ? PortLinkMode::HartModem : PortLinkMode::Rs232);
        port->pace = modem ? sim::WirePace{1200, 30} : sim::WirePace{57600, 0};
        port->spend = [this](int ms) { now += std::max(ms, 0); };
        acquisitionOnTestClock().Init();
    }
    // The acquisition's link supervision on the test clock.
    FrmGrafMng &acquisitionOnTestClock()
    {
        FrmGrafMng &m = form<FrmGrafMng>();
        m.m_Acq.m_Clock = [this] { return int64_t(now); };
        return m;
    }
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>()) {
            form<FrmGrafMng>().StopGrafico();
            form<FrmGrafMng>().m_Acq.m_Clock = nullptr;
        }
        pollThread.reset();
        setTickSourceForTest({});
        QLocale::setDefault(QLocale::system());
        CalibFixture::TearDown();
    }
};
