// A test window run on the calibration fixture's simulated positioner with
// the test clock: the C locale (the windows' number texts), the tick source
// on the fixture's clock, and after each test the recording stopped and
// both given back.
#pragma once

#include "common/ui/forms.h"
#include "common/util.h"
#include "device/ui/calib_fixture.h"
#include "graphs/ui/frm_graf_mng.h"
#include "valvetests/ui/test_window.h"

#include <QLocale>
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
        FrmGrafMng &m = form<FrmGrafMng>();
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
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        setTickSourceForTest({});
        QLocale::setDefault(QLocale::system());
        CalibFixture::TearDown();
    }
};
