// What keeps a valve test from colliding with the rest of the tool: no
// test starts while a self-tune moves the valve, the main window's Exit
// asks what each test window's own exit asks, and the Test menu opens the
// same windows as the three test buttons. Against the in-process simulated
// positioner with a test clock.
#include "common/msg_box_mng.h"
#include "common/ui/close_request.h"
#include "common/ui/forms.h"
#include "common/ui/frm_msg_box.h"
#include "common/ui/report_windows.h"
#include "device/ui/frm_alert_act.h"
#include "device/ui/frm_alert_cal.h"
#include "device/ui/frm_pressurize_ab.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_mng.h"
#include "graphs/ui/frm_graf_v1.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "support/return_key.h"
#include "support/test_window_fixture.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

class TestGuards : public TestWindowFixture {
protected:
    void TearDown() override
    {
        for (TestWindow *w : windows())
            w->Timer1->stop();
        activityHooks().endProgram = nullptr;
        TestWindowFixture::TearDown();
    }
    static std::vector<TestWindow *> windows()
    {
        std::vector<TestWindow *> out;
        if (formLoaded<FrmStepResponse>())
            out.push_back(&form<FrmStepResponse>());
        if (formLoaded<FrmValveSignature>())
            out.push_back(&form<FrmValveSignature>());
        if (formLoaded<FrmTestFreq>())
            out.push_back(&form<FrmTestFreq>());
        return out;
    }
    // Requests that move the valve or change its mode since index from:
    // parameter writes (130, 132) and test commands (152).
    size_t movingRequests(size_t from) const
    {
        size_t n = 0;
        for (size_t i = from; i < device->requests.size(); ++i) {
            const int c = device->requests[i].command;
            n += (c == 130 || c == 132 || c == 152) ? 1 : 0;
        }
        return n;
    }
    // A short wave run (3 Hz, one cycle, no delay) to its end, the device
    // switched to manual mode by the run.
    void waveRunToEnd(FrmTestFreq &w)
    {
        w.TFreq->setText(QStringLiteral("3"));
        w.TNrCicli->setText(QStringLiteral("1"));
        w.TStartTime->setText(QStringLiteral("0"));
        w.CmdStart->click();
        ASSERT_EQ(w.TestStatus(), Running);
        runClock(
            w, [&w] { return w.TestStatus() != Running; }, 100000);
        ASSERT_EQ(w.TestStatus(), Ended);
    }
    // A run of each window to its end (short inputs), the device switched
    // to manual mode by the run.
    void runToEnd(TestWindow &w)
    {
        if (auto *f = dynamic_cast<FrmTestFreq *>(&w)) {
            waveRunToEnd(*f);
            return;
        }
        if (auto *s = dynamic_cast<FrmStepResponse *>(&w)) {
            ucGrid &g = *s->ucGrid1;
            s->InizializzaTabellaSteps();
            g.AddRow();
            s->FormattaTabellaSteps();
            const char *rows[2][3] = {{"50", "", "1"}, {"60", "0", "1"}};
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    g.setData(r + 1, c + 1, QString::fromLatin1(rows[r][c]));
            s->FormattaTabellaSteps();
        } else if (auto *v = dynamic_cast<FrmValveSignature *>(&w)) {
            v->TIStart->setText(QStringLiteral("50"));
            v->TIEnd->setText(QStringLiteral("60"));
            v->TVelLimit->setText(QStringLiteral("1"));
        }
        w.CmdStart->click();
        ASSERT_EQ(w.TestStatus(), Running);
        runClock(
            w, [&w] { return w.TestStatus() != Running; }, 80000);
        ASSERT_EQ(w.TestStatus(), Ended);
    }
};

// The user closes the window with the close box of its title bar.
void closeGuardBox(QWidget &w) { closeAsUser(w); }

TEST_F(TestGuards, NoTestStartsWhileASelfTuneRuns)
{
    now = 1000;
    start(sim::Family::QZ, 3);
    gTestAbilitati = true;
    StartActivity(ActSelfTune);
    ASSERT_TRUE(gAttSetupTune);
    const std::vector<std::function<TestWindow &()>> open{
        []() -> TestWindow & { return form<FrmStepResponse>(); },
        []() -> TestWindow & { return form<FrmValveSignature>(); },
        []() -> TestWindow & { return form<FrmTestFreq>(); },
    };
    for (const auto &get : open) {
        TestWindow &w = get();
        SCOPED_TRACE(w.objectName().toStdString());
        w.show();
        const size_t mark = device->requests.size();
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        w.CmdStart->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Self Tune running: Test not started until it ends"));
        EXPECT_EQ(boxes.calls()[0].style, 48);
        EXPECT_EQ(w.TestStatus(), Notstarted);
        EXPECT_EQ(gTipoTestInCorso, 0);
        EXPECT_EQ(movingRequests(mark), 0u);
        EXPECT_EQ(device->serviceMode(), 3);
        w.hide();
    }
    StopActivity(ActSelfTune);

    // Once the tune is over the test starts as before.
    FrmTestFreq &w = form<FrmTestFreq>();
    w.show();
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    w.CmdStart->click();
    EXPECT_EQ(w.TestStatus(), Running);
    w.CmdReset->click();
}

// Every other command that moves the valve refuses to start while a
// self-tune runs, with the same kind of message, and sends nothing; once
// the tune is over each of them sends again.
TEST_F(TestGuards, NoValveMoveStartsWhileASelfTuneRuns)
{
    now = 1000;
    start(sim::Family::QZ, 4);
    gModCom = 0; // the position graphs move over a direct link only
    struct Case {
        const char *name;
        QString refusal;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"live trend Move", QStringLiteral("Self Tune running: Move not started until it ends"),
         [] {
             form<FrmGraf>().TPosGraf->setText(QStringLiteral("30"));
             form<FrmGrafMng>().RichiediMovimento();
         }},
        {"position graph Move", QStringLiteral("Self Tune running: Move not started until it ends"),
         [] {
             form<FrmGrafV1>().TPosGraf->setText(QStringLiteral("30"));
             form<FrmGrafV1>().CmdMove_Click();
         }},
        {"fixed graph Start and Move", QStringLiteral("Self Tune running: Move not started until it ends"),
         [] {
             form<FrmGrafFix>().TPosGraf->setText(QStringLiteral("30"));
             form<FrmGrafFix>().CmdStartMoveGraf_Click();
             form<FrmGrafMng>().StopGrafico();
         }},
        {"Start Calibration", QStringLiteral("Self Tune running: Calibration not started until it ends"),
         [] {
             FrmAlertCal &a = form<FrmAlertCal>();
             a.NumAlertCal = 2;
             a.DataAlertCal = 0x1030;
             a.CmdCalibration_Click();
         }},
        {"position sensor adjustment", QStringLiteral("Self Tune running: Pressurization not started until it ends"),
         [] {
             FrmAlertAct &a = form<FrmAlertAct>();
             a.NumAlertAct = 2;
             a.CmdYes_Click();
             if (formLoaded<FrmPressurizeAB>() && form<FrmPressurizeAB>().isVisible())
                 form<FrmPressurizeAB>().CmdEsc_Click();
         }},
        {"pressurization Send", QStringLiteral("Self Tune running: Pressurization not started until it ends"),
         [] {
             FrmPressurizeAB &p = form<FrmPressurizeAB>();
             p.CmdInvia->setEnabled(true);
             p.CmdInvia_Click();
         }},
    };
    for (bool tuning : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tuning ? " during the tune" : " after it"));
            if (tuning)
                StartActivity(ActSelfTune);
            ASSERT_EQ(gAttSetupTune, tuning);
            const size_t mark = device->requests.size();
            ScriptedMsgBox boxes;
            boxes.setDefaultAnswer(vbYes);
            c.run();
            if (tuning) {
                ASSERT_EQ(boxes.calls().size(), 1u);
                EXPECT_EQ(boxes.calls()[0].text, c.refusal);
                EXPECT_EQ(boxes.calls()[0].style, vbExclamation);
                EXPECT_EQ(movingRequests(mark), 0u);
                StopActivity(ActSelfTune);
            } else {
                EXPECT_FALSE(boxes.anyContains(QStringLiteral("Self Tune running")));
                EXPECT_GT(movingRequests(mark), 0u);
            }
        }
    }
}

TEST_F(TestGuards, MainWindowExitAsksTheTestWindowsQuestionsFirst)
{
    now = 1000;
    frmMain &m = start(sim::Family::QZ, 3);
    gTestAbilitati = true;
    int ended = 0;
    activityHooks().endProgram = [&ended] { ++ended; };
    FrmTestFreq &w = form<FrmTestFreq>();
    w.show();
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        waveRunToEnd(w);
    }
    ASSERT_EQ(device->serviceMode(), 4);

    // No to the results question: the program keeps running.
    {
        ScriptedMsgBox boxes;
        boxes.answer(vbNo);
        m.MnuExit->trigger();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
        EXPECT_FALSE(gAttUscita);
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(w.TestStatus(), Ended);
        EXPECT_TRUE(w.isVisible());
    }
    // Yes, then Yes to the service question: the device goes back in
    // service and the exit goes on.
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    m.MnuExit->trigger();
    ASSERT_GE(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(device->serviceMode(), 3);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(gAttUscita);
    StopActivity(ActExit);
}

// "This will delete actual test results, continue?" has No as its default
// button on every route that asks it over ended results, so Return alone in
// the program's own message box keeps the results.
TEST_F(TestGuards, DeleteResultsQuestionHasNoAsDefault)
{
    now = 1000;
    start(sim::Family::QZ, 3);
    gTestAbilitati = true;
    FrmTestFreq &w = form<FrmTestFreq>();
    w.show();
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        waveRunToEnd(w);
    }
    ASSERT_EQ(w.TestStatus(), Ended);
    for (QPushButton *route : {w.CmdStart, w.CmdLoad, w.CmdEdit, w.CmdEsc}) {
        SCOPED_TRACE(route->objectName().toStdString());
        ScriptedMsgBox boxes;
        boxes.answer(vbNo);
        w.show();
        route->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
        EXPECT_EQ(boxes.calls()[0].style, vbYesNo | vbDefaultButton2);
        EXPECT_EQ(w.TestStatus(), Ended);
    }

    // The real box: Return alone answers No and the results stay.
    installReportWindows();
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        FrmMsgBox &b = form<FrmMsgBox>();
        asked = b.isVisible() &&
                b.TxtMessage->toPlainText() == QStringLiteral(" This will delete actual test results, continue?");
        pressReturnIn(b);
    });
    QTimer::singleShot(2000, [] { form<FrmMsgBox>().hide(); });
    w.show();
    w.CmdStart->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(form<FrmMsgBox>().response, vbNo) << "answered by Return, not closed";
    EXPECT_EQ(w.TestStatus(), Ended);
    reportHooks() = {};
}

TEST_F(TestGuards, TestMenuOpensTheTestWindows)
{
    now = 1000;
    frmMain &m = start(sim::Family::QZ, 3);
    struct Case {
        QAction *entry;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {m.MnuTestSR, [] { return formLoaded<FrmStepResponse>() && form<FrmStepResponse>().isVisible(); }},
        {m.MnuTestVS, [] { return formLoaded<FrmValveSignature>() && form<FrmValveSignature>().isVisible(); }},
        {m.MnuTestFreq, [] { return formLoaded<FrmTestFreq>() && form<FrmTestFreq>().isVisible(); }},
    };
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry->objectName().toStdString());
        ASSERT_FALSE(c.shown());
        c.entry->trigger();
        EXPECT_TRUE(c.shown());
    }
    // Each opened the one window: the others were closed on the way.
    EXPECT_FALSE(form<FrmStepResponse>().isVisible());
    EXPECT_FALSE(form<FrmValveSignature>().isVisible());
}

// An ended run's results go only after "This will delete actual test
// results, continue?" whichever route closes the program: File > Exit or
// the main window's close box, for each of the three test windows.
TEST_F(TestGuards, ProgramExitAndCloseBoxAskBeforeDroppingAnEndedRun)
{
    now = 1000;
    frmMain &m = start(sim::Family::QZ, 3);
    gTestAbilitati = true;
    int ended = 0;
    activityHooks().endProgram = [&ended] { ++ended; };
    const std::pair<const char *, std::function<TestWindow &()>> tests[] = {
        {"step", []() -> TestWindow & { return form<FrmStepResponse>(); }},
        {"signature", []() -> TestWindow & { return form<FrmValveSignature>(); }},
        {"wave", []() -> TestWindow & { return form<FrmTestFreq>(); }},
    };
    const std::pair<const char *, std::function<void()>> routes[] = {
        {"File > Exit", [&m] { m.MnuExit->trigger(); }},
        {"close box", [&m] { closeGuardBox(m); }},
    };
    for (const auto &[name, window] : tests) {
        for (const auto &[route, close] : routes) {
            SCOPED_TRACE(std::string(name) + ", " + route);
            TestWindow &w = window();
            w.show();
            {
                ScriptedMsgBox boxes;
                boxes.setDefaultAnswer(vbYes);
                runToEnd(w);
            }
            ScriptedMsgBox boxes;
            boxes.setDefaultAnswer(vbNo);
            close();
            ASSERT_FALSE(boxes.calls().empty());
            EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
            EXPECT_EQ(w.TestStatus(), Ended) << "the results are kept";
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(gAttUscita);
            EXPECT_EQ(ended, 0);
            // Put away for the next case.
            boxes.setDefaultAnswer(vbYes);
            w.CmdEsc->click();
            EXPECT_EQ(w.TestStatus(), Notstarted);
            w.hide();
        }
    }
}

// "Put System In Service?" comes only from the window whose own test set
// manual mode, never while a self-tune runs (nothing is written to the
// tuning device), and not once the device is found in service; opening a
// test window asks only the shown ones to close.
TEST_F(TestGuards, ServiceQuestionOnlyFromItsOwnTestAndNeverDuringASelfTune)
{
    now = 1000;
    start(sim::Family::QZ, 3);
    gTestAbilitati = true;
    const QString serviceQ = QStringLiteral("Put System In Service?");
    auto modeWrites = [this](size_t from) {
        int n = 0;
        for (size_t i = from; i < device->requests.size(); ++i)
            n += device->requests[i].command == 132 ? 1 : 0;
        return n;
    };
    // The wave window shown once, then hidden; the signature's test sets
    // manual mode.
    FrmTestFreq &wave = form<FrmTestFreq>();
    wave.show();
    wave.hide();
    FrmValveSignature &sig = form<FrmValveSignature>();
    sig.Timer1->stop();
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        ApriTest(2);
        ASSERT_TRUE(sig.isVisible());
        sig.CmdStart->click();
        ASSERT_EQ(sig.TestStatus(), Running);
        sig.CmdReset->click();
        sig.Timer1->stop();
        ASSERT_EQ(sig.TestStatus(), Notstarted);
    }
    ASSERT_EQ(device->serviceMode(), 4);

    // A self-tune runs: opening the step window closes the signature window
    // without a question or a write.
    StartActivity(ActSelfTune);
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        const size_t mark = device->requests.size();
        ApriTest(1);
        EXPECT_FALSE(boxes.anyContains(serviceQ));
        EXPECT_EQ(modeWrites(mark), 0);
        EXPECT_EQ(device->serviceMode(), 4);
        EXPECT_FALSE(sig.isVisible());
        EXPECT_TRUE(form<FrmStepResponse>().isVisible());
        EXPECT_FALSE(wave.isVisible()) << "a hidden window is not asked";
    }
    StopActivity(ActSelfTune);

    // The step window's exit: its test did not set the mode.
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        const size_t mark = device->requests.size();
        form<FrmStepResponse>().CmdEsc->click();
        EXPECT_FALSE(boxes.anyContains(serviceQ));
        EXPECT_EQ(modeWrites(mark), 0);
    }
    // The signature window's own exit asks, and on Yes puts it in service.
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        ApriTest(2);
        sig.Timer1->stop();
        sig.CmdEsc->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, serviceQ);
        EXPECT_EQ(device->serviceMode(), 3);
    }
    // Set again, then found in service by the main window: nothing asked.
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        ApriTest(2);
        sig.CmdStart->click();
        ASSERT_EQ(device->serviceMode(), 4);
        sig.CmdReset->click();
        sig.Timer1->stop();
        device->setServiceMode(3);
        ASSERT_TRUE(cycles([] { return GetCmbCfgParamValue(18) == 3; }, 40));
        boxes.clear();
        sig.CmdEsc->click();
        EXPECT_FALSE(boxes.anyContains(serviceQ));
        EXPECT_FALSE(gManualeDaTest);
    }
}

// A QZM whose firmware has no valve tests (below 1.7) offers no test
// buttons or entries in the main window, and each greyed button says why on
// hover (a 2.4 device offers them: the Test menu test above opens the
// windows through its entries); from 1.7 on they are offered, greyed only
// below the login level, which they say.
TEST_F(TestGuards, TestButtonsFollowTheFirmware)
{
    now = 1000;
    device = std::make_shared<sim::SimDevice>(sim::Family::QZM, QStringLiteral("MZN_1.6.000 H"));
    device->setClock([this] { return now; });
    device->setServiceMode(3);
    auto backend = std::make_unique<sim::SimPortBackend>(device, std::vector<int>{1});
    port = backend.get();
    setPortBackend(std::move(backend));
    linkSteps = {confirm(1)};
    ASSERT_TRUE(Main());
    frmMain &m = form<frmMain>();
    m.TimerRefresh->stop();
    gPasswordLevel = 3;
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    ASSERT_FALSE(gTestAbilitati);
    EXPECT_FALSE(m.CmdVS->isEnabled());
    EXPECT_FALSE(m.CmdStepTest->isEnabled());
    EXPECT_FALSE(m.MnuTestVS->isEnabled());
    EXPECT_FALSE(m.MnuTestSR->isEnabled());
    EXPECT_TRUE(m.CmdGraph->isEnabled()) << "the rest of the level's commands stay";
    for (const QPushButton *b : {m.CmdVS, m.CmdStepTest, m.CmdTestFreq}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(b->toolTip().contains(QStringLiteral("firmware 1.7 or later"))) << qPrintable(b->toolTip());
        EXPECT_TRUE(b->toolTip().contains(QStringLiteral("1.6"))) << qPrintable(b->toolTip());
    }

    QString v17 = QStringLiteral("MZN_1.7.000 H");
    ConvertStringSWVersion(v17, gDeviceSWVersion);
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    for (const QPushButton *b : {m.CmdVS, m.CmdStepTest}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(b->toolTip().isEmpty()) << qPrintable(b->toolTip());
    }
    gPasswordLevel = 0;
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    for (const QPushButton *b : {m.CmdVS, m.CmdStepTest}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(b->toolTip().contains(QStringLiteral("Log in"))) << qPrintable(b->toolTip());
    }
}

} // namespace
