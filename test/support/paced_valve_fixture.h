// The three valve tests run on the simulated positioner over a paced line,
// the recordings on the poll thread as users' recordings are:
// a QZ in service with its valve at 50 % (dead time 150 ms, a lag of
// 400 ms), every message box answered Yes, the test windows' sequencers
// stopped after each test.
#pragma once

#include "common/msg_box_mng.h"
#include "mainwin/run_state.h"
#include "support/step_table.h"
#include "support/test_window_fixture.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QLineEdit>

#include <initializer_list>
#include <memory>
#include <utility>

class PacedValveFixture : public TestWindowFixture {
protected:
    void TearDown() override
    {
        for (TestWindow *w : {static_cast<TestWindow *>(&form<FrmStepResponse>()),
                              static_cast<TestWindow *>(&form<FrmTestFreq>()),
                              static_cast<TestWindow *>(&form<FrmValveSignature>())})
            w->Timer1->stop();
        TestWindowFixture::TearDown();
    }
    // The main window on the device (a QZ unless said), the line paced as
    // the HART modem or RS232 and lent to the poll thread as a serial port is: the
    // recordings' polls and commands go out from that thread, on the test
    // clock.
    void openOn(bool modem, sim::Family family = sim::Family::QZ)
    {
        now = 1000;
        boxes = std::make_unique<ScriptedMsgBox>();
        boxes->setDefaultAnswer(vbYes);
        start(family, 3);
        gTestAbilitati = true;
        device->valve.deadTimeMs = 150;
        device->valve.tauMs = 400;
        paceLine(modem);
        lendLineToPollThread();
    }
    // Starts the step test on its table (rows of target, ramp and wait).
    FrmStepResponse &startStep(const QList<QStringList> &rows)
    {
        FrmStepResponse &w = form<FrmStepResponse>();
        ApriTest(1);
        step_table::fill(w, rows);
        w.CmdStart->click();
        return w;
    }
    // Starts a wave or signature test: the window shown, its inputs filled,
    // Start.
    static TestWindow &startWith(TestWindow &w, std::initializer_list<std::pair<QLineEdit *, const char *>> inputs)
    {
        w.show();
        for (const auto &[box, text] : inputs)
            box->setText(QString::fromLatin1(text));
        w.CmdStart->click();
        return w;
    }
    std::unique_ptr<ScriptedMsgBox> boxes;
};
