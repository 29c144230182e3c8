// A test window run on the calibration fixture's simulated positioner with
// the test clock: the C locale (the windows' number texts), the tick source
// on the fixture's clock, and after each test the recording stopped and
// both given back.
#pragma once

#include "common/ui/forms.h"
#include "common/util.h"
#include "device/ui/calib_fixture.h"
#include "graphs/ui/frm_graf_mng.h"
#include "support/test_log.h"
#include "valvetests/ui/test_window.h"

#include <QListWidget>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <functional>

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
    // the line gives them. Until done() or the limit; whether done() held.
    bool runTimers(TestWindow &w, const std::function<bool()> &done, double maxMs)
    {
        FrmGrafMng &m = acquisitionOnTestClock();
        const double end = now + maxMs;
        const int tick = w.Timer1->interval();
        double nextTick = now + tick, nextPoll = -1;
        while (!done() && now < end) {
            if (m.m_bGrafRunning && nextPoll < 0)
                nextPoll = now + m.TimerProc->interval();
            const bool poll = m.m_bGrafRunning && nextPoll <= nextTick;
            now = std::max(now, poll ? nextPoll : nextTick);
            if (poll) {
                m.TimerProc_Timer();
                nextPoll = m.m_bGrafRunning ? now + m.TimerProc->interval() : -1;
            } else {
                nextTick += tick;
                if (nextTick < now)
                    nextTick = now + tick;
                if (w.Timer1->isActive())
                    w.Timer1_Timer();
            }
        }
        return done();
    }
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
        setTickSourceForTest({});
        QLocale::setDefault(QLocale::system());
        CalibFixture::TearDown();
    }
};
