// The set-up wizard from the main window's "Start System Calibration" to
// Finish, against the in-process simulated positioner and, end to end,
// against nmqz-sim on a pseudo-terminal.
#include "common/ui/window_place.h"
#include "common/util.h"
#include "device/ui/calib_fixture.h"
#include "device/ui/frm_alert_act.h"
#include "device/ui/frm_alert_cal.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_pressurize_ab.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_end.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_setup_tune.h"
#include "mainwin/cls_refresh.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/ui_state.h"
#include "params/cal_messages.h"
#include "params/ui/setup_accessors.h"
#include "sim/sim_process.h"
#include "support/control_table.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QProcess>
#include <cmath>

namespace {

using W = CalibFixture::Write;

class SetupWizard : public CalibFixture {
protected:
    int downloads = 0;

    frmMain &begin(sim::Family family, uint8_t mode)
    {
        frmMain &m = start(family, mode);
        auto download = startupDialogHooks().download;
        startupDialogHooks().download = [this, download] {
            ++downloads;
            download();
        };
        SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
        return m;
    }
    // Walks pages 1 to 6 with the given choices and arrives on page 7.
    void toSelfTunePage(bool picture = false)
    {
        form<frmMain>().CmdCalib_Click(1);
        FrmSetupIni &p1 = form<FrmSetupIni>();
        EXPECT_TRUE(p1.isVisible());
        p1.CmbCfg_Param_48->setCurrentIndex(1); // Open
        shot(p1, "wizard_1_ini.png", picture);
        p1.CmdNext->click();
        FrmSetupPosSens &p2 = form<FrmSetupPosSens>();
        EXPECT_TRUE(p2.isVisible());
        EXPECT_FALSE(p1.isVisible());
        shot(p2, "wizard_2_pos_sens.png", picture);
        p2.CmdNext->click();
        FrmSetupActSize &p3 = form<FrmSetupActSize>();
        EXPECT_TRUE(p3.isVisible());
        p3.SliCfg_Param_84->setValue(8);
        p3.SliCfg_Param_84_Scroll();
        EXPECT_EQ(p3.SliCfg_Param_84->toolTip(), QStringLiteral("LARGE"));
        shot(p3, "wizard_3_act_size.png", picture);
        p3.CmdNext->click();
        FrmSetupActType &p4 = form<FrmSetupActType>();
        EXPECT_TRUE(p4.isVisible());
        p4.OptCfg_Param_81(2)->setChecked(true);
        shot(p4, "wizard_4_act_type.png", picture);
        p4.CmdNext->click();
        FrmSetupBoostType &p5 = form<FrmSetupBoostType>();
        EXPECT_TRUE(p5.isVisible());
        p5.OptCfg_Param_85(1)->setChecked(true);
        EXPECT_TRUE(p5.PictureHelp->isVisibleTo(&p5)) << "Yes shows the help";
        shot(p5, "wizard_5_boost_type.png", picture);
        p5.CmdNext->click();
        EXPECT_TRUE(form<FrmSetupTune>().isVisible());
    }
    static FrmSetupTune &t() { return form<FrmSetupTune>(); }
    // Page 2 with the pressurization window driving the valve at +5000:
    // after each polling cycle (50 ms of device time) the page shows the
    // sensor reading of the valve's present position, and the cycle read
    // the sensor position (code 1).
    void followManualDrive(sim::Family family)
    {
        ScriptedMsgBox boxes;
        frmMain &m = begin(family, 4);
        m.CmdCalib_Click(1);
        FrmSetupIni &p1 = form<FrmSetupIni>();
        p1.CmbCfg_Param_48->setCurrentIndex(1);
        p1.CmdNext->click();
        FrmSetupPosSens &p2 = form<FrmSetupPosSens>();
        ASSERT_TRUE(p2.isVisible());
        p2.CmdPosSensorAdjust->click();
        form<FrmAlertAct>().CmdYes->click();
        FrmPressurizeAB &p = form<FrmPressurizeAB>();
        ASSERT_TRUE(p.isVisible());
        ASSERT_EQ(device->serviceMode(), 2);
        p.SliderPressurizeAB->setValue(5000);
        p.CmdInvia->click();
        int stale = 0, worst = 0;
        for (int cycle = 0; cycle < 40; ++cycle) {
            ASSERT_TRUE(gAttPressurizeAB);
            now += 50;
            device->requests.clear();
            m.RefreshStdVariabili();
            QCoreApplication::processEvents();
            const int shown = p2.TCurrPosADCReading->text().toInt();
            const int actual = sim::sensorReading(device->actualPosition());
            worst = std::max(worst, std::abs(actual - shown));
            stale += shown != actual;
            EXPECT_GT(reads(1), 0) << "cycle " << cycle;
        }
        EXPECT_EQ(stale, 0) << "up to " << worst << " counts behind";
        EXPECT_GT(p2.TCurrPosADCReading->text().toInt(), sim::sensorReading(90)) << "the valve moved";
        p.CmdEsc_Click();
    }
    // Esc pressed and released where the keyboard focus of the page is.
    static void pressEsc(QWidget &w)
    {
        QWidget *target = w.focusWidget() ? w.focusWidget() : &w;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
    static void shot(QWidget &w, const char *name, bool take)
    {
        if (take) {
            EXPECT_TRUE(w.grab().save(picturePath(QString::fromLatin1(name))));
        }
    }
    // Start on page 7 and the confirmation.
    void startTune()
    {
        FrmSetupTune &t = form<FrmSetupTune>();
        ASSERT_TRUE(t.CmdStart->isEnabled());
        t.CmdStart->click();
        ASSERT_TRUE(form<FrmAlertCal>().isVisible());
        form<FrmAlertCal>().CmdCalibration->click();
    }
    // Polling cycles with 100 ms of device time each until the run ends;
    // the progress shown on the way.
    std::vector<int> runToEnd()
    {
        std::vector<int> progress;
        cycles(
            [&] {
                progress.push_back(form<FrmSetupTune>().ProgBarSetupTune->value());
                return !gAttSetupTune;
            },
            1000, 100);
        return progress;
    }
};

template <class T> std::function<QWidget *()> maker()
{
    return [] { return static_cast<QWidget *>(&form<T>()); };
}

class CalibrationWindows : public NmqzTest {};

TEST_F(CalibrationWindows, PagesAndWindowsHaveTheirControlsAndTexts)
{
    const std::vector<ExpectedWindow> table = {
        {"FrmSetupIni", maker<FrmSetupIni>(), "Set-up Wizard",
         {{"CmdPrev", "< Previous"}, {"CmdCancel", "Cancel"}, {"CmdNext", "Next >"},
          {"LabelInfo", "Click next to confirm selection and to continue."}}},
        {"FrmSetupPosSens", maker<FrmSetupPosSens>(), "Set-up Wizard",
         {{"CmdPrev", "< Previous"}, {"CmdCancel", "Cancel"}, {"LabelInfo", "Click next to continue."}}},
        {"FrmSetupActSize", maker<FrmSetupActSize>(), "Set-up Wizard",
         {{"LbSmall", "SMALL"}, {"LbMedium", "MEDIUM"}, {"LbLarge", "LARGE"}, {"LbSmallPlus", "less than 2 lt"},
          {"lbLargePlus", "more than 100 lt"}, {"CmdPrev", "< Previous"}}},
        {"FrmSetupActType", maker<FrmSetupActType>(), "Set-up Wizard",
         {{"PictureHelp"}, {"LabelHelp(0)"}, {"LabelHelp(3)"}, {"ImageSingleHelp"}, {"ImageDoubleHelp"}}},
        {"FrmSetupBoostType", maker<FrmSetupBoostType>(), "Set-up Wizard",
         {{"LabelHelp(0)", "- Keep the activation"}, {"LabelHelp(1)", "  bypass open "}, {"PictureHelp"}}},
        {"FrmSetupNSupplyPress", maker<FrmSetupNSupplyPress>(), "Set-up Wizard",
         {{"LCfg_Param_82", " Normal Supply Pressure"}, {"LELABVARNAME(1)", " Current Supply Pressure"},
          {"LELABVARUI(1)", "bar"}, {"CmdUseTCurrSupplyPress", "Use current pressure as normal"}}},
        {"FrmSetupTune", maker<FrmSetupTune>(), "Set-up Wizard",
         {{"LabelTipoCalib", "Self Tune"}, {"OptSetupTune(0)", "Control parameters and stroke"},
          {"OptSetupTune(1)", "Only stroke"}, {"OptSetupTune(2)", "Only control parameters"},
          {"CkFastCal", "Fast Calibration"}, {"CmdStart", "Start"}, {"CmdAbort", "ABORT"}, {"LbMin", "0%"},
          {"LbMax", "100%"}, {"CmdPrev", "< Previous"}, {"CmdCancel", "Cancel"}}},
        {"FrmSetupEnd", maker<FrmSetupEnd>(), "Set-up Wizard",
         {{"LabelTipoTune", "Self Tune completed."}, {"CckInService", "Return positioner to INSERVICE"},
          {"CmdFinish", "Finish"}}},
        {"FrmPressurizeAB", maker<FrmPressurizeAB>(), "Position Sensor Adjustement",
         {{"SliderPressurizeAB"}, {"LPressurize(0)", " PORT 'A'"}, {"LPressurize(1)", " PORT 'B'"},
          {"LbWarning", "Valve will move !"}, {"CmdInvia", "Send"}, {"CmdEsc", "Close"}}},
        {"FrmCalibration", maker<FrmCalibration>(), "CALIBRATION",
         {{"CmdCopyActPosToMin", "copy"}, {"CopyIL0bar", "copy"}, {"Cmd4mAOutDacDec", "-"}, {"Cmd20mAOutDacInc", "+"},
          {"CmdSetFactoryDef", "Set   As   FACTORY DEFAULT"},
          {"LbWarningOos", "  System has to be Out Of Service to perform calibration"}, {"CmdEsc"}}},
    };
    checkWindows(table);
    EXPECT_TRUE(form<FrmSetupTune>().CkFastCal->isChecked());
    EXPECT_TRUE(form<FrmSetupEnd>().CckInService->isChecked());
}

TEST_F(SetupWizard, FastSelfTuneRunFromStartToFinish)
{
    ScriptedMsgBox boxes;
    frmMain &m = begin(sim::Family::QZM, 4);
    device->calibration->fastTuneMs = 4000;
    device->supplyPressure = 6.5f;
    device->setLong(60, 200);
    device->setLong(61, 3900);
    device->requests.clear();
    toSelfTunePage(true);
    FrmSetupTune &t = form<FrmSetupTune>();
    EXPECT_TRUE(t.CkFastCal->isVisible());
    EXPECT_TRUE(t.CkFastCal->isChecked());
    shot(t, "wizard_7_tune.png", true);
    startTune();
    EXPECT_EQ(form<FrmAlertCal>().isVisible(), false);
    EXPECT_TRUE(gAttSetupTune);
    EXPECT_EQ(t.LabelTipoCalib->text(), QStringLiteral("Self Tune "));
    EXPECT_FALSE(t.CmdStart->isEnabled());
    EXPECT_FALSE(t.CmdPrev->isEnabled());
    EXPECT_FALSE(t.CmdCancel->isEnabled());
    EXPECT_TRUE(t.CmdAbort->isEnabled());

    // The values the user chose, in order, then the run.
    EXPECT_EQ(writes(), (std::vector<W>{{132, 133, 1},
                                        {132, 166, 8},
                                        {132, 161, 2},
                                        {132, 167, 1},
                                        {132, 163, 65},
                                        {132, 109, 0},
                                        {130, 110, 8256}}));

    const std::vector<int> progress = runToEnd();
    ASSERT_FALSE(gAttSetupTune);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(std::count_if(progress.begin(), progress.end(), [](int v) { return v > 0 && v < 1000; }), 3)
        << "progress shown on the way";
    FrmSetupEnd &end = form<FrmSetupEnd>();
    EXPECT_TRUE(end.isVisible());
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(end.LabelTipoTune->text(), QStringLiteral("Self Tune completed."));
    EXPECT_EQ(downloads, 1);
    const QString low = QString::number(*device->longValue(60)), high = QString::number(*device->longValue(61));
    EXPECT_NEAR(low.toInt(), sim::SimCalibration::kSensorLow, 15);
    EXPECT_NEAR(high.toInt(), sim::SimCalibration::kSensorHigh, 15);
    EXPECT_EQ(form<FrmCalibration>().TMinSensPos->text(), low);
    EXPECT_EQ(form<FrmCalibration>().TMaxSensPos->text(), high);
    EXPECT_EQ(m.TCfg_Param(7)->text(), low);
    EXPECT_EQ(m.TCfg_Param(8)->text(), high);
    EXPECT_TRUE(GetTuningOk());

    EXPECT_FALSE(end.CmdPrev->isEnabled());
    EXPECT_FALSE(end.CmdCancel->isEnabled());
    EXPECT_TRUE(end.CckInService->isChecked());
    shot(end, "wizard_8_end.png", true);
    device->requests.clear();
    end.CmdFinish->click();
    EXPECT_EQ(writes(), (std::vector<W>{{130, 110, 12304}, {132, 109, 3}}));
    EXPECT_EQ(device->serviceMode(), 3);
    EXPECT_FALSE(formLoaded<FrmSetupEnd>());
    ASSERT_TRUE(device->calibration->userCopy);
}

TEST_F(SetupWizard, StuckValveFailsAndAbortLeavesStartUsable)
{
    ScriptedMsgBox boxes;
    begin(sim::Family::QZM, 4);
    device->calibration->stuckValve = true;
    toSelfTunePage();
    FrmSetupTune &t = form<FrmSetupTune>();
    t.OptSetupTune(1)->setChecked(true);
    EXPECT_FALSE(t.CkFastCal->isEnabled());
    startTune();
    EXPECT_EQ(writes().back(), (W{130, 110, 8208}));
    runToEnd();
    EXPECT_EQ(t.TxtSetupTuneError->toPlainText(),
              QStringLiteral("Self Tune (Only stroke) failed: \nTune Phase1: Position Move Too Small (-432)"));
    EXPECT_TRUE(t.PictureExc->isVisibleTo(&t));
    EXPECT_FALSE(t.CmdStart->isEnabled());
    EXPECT_FALSE(t.CmdPrev->isEnabled());
    EXPECT_TRUE(t.CmdCancel->isEnabled());
    EXPECT_FALSE(formLoaded<FrmSetupEnd>() && form<FrmSetupEnd>().isVisible());
    shot(t, "wizard_7_tune_failed.png", true);

    // A new wizard run: the abort is confirmed by the device.
    device->calibration->stuckValve = false;
    t.hide();
    toSelfTunePage();
    EXPECT_TRUE(t.TxtSetupTuneError->toPlainText().isEmpty());
    startTune();
    cycles([] { return false; }, 5, 100);
    EXPECT_GT(t.ProgBarSetupTune->value(), 0);
    t.CmdAbort->click();
    runToEnd();
    EXPECT_EQ(t.TxtSetupTuneError->toPlainText(), QStringLiteral("Self Tune aborted: \nUser Abort (-998)"));
    EXPECT_TRUE(t.CmdStart->isEnabled());
    EXPECT_TRUE(t.CmdPrev->isEnabled());

    // An abort the device does not confirm: the device goes on tuning, so
    // the page goes on following it and says the abort was not confirmed;
    // a second abort that the device takes ends the run.
    startTune();
    ASSERT_TRUE(gAttSetupTune);
    cycles([] { return false; }, 3, 100);
    device->injectFault({sim::SimFault::Refused, 7, 130, 5});
    device->requests.clear();
    t.CmdAbort->click();
    device->clearFaults();
    EXPECT_EQ(writes(), (std::vector<W>{{130, 110, 0}}));
    EXPECT_TRUE(device->calibration->tuneRunning());
    EXPECT_TRUE(gAttSetupTune) << "still followed";
    EXPECT_TRUE(t.CmdAbort->isEnabled());
    EXPECT_FALSE(t.CmdStart->isEnabled());
    EXPECT_FALSE(t.CmdCancel->isEnabled());
    EXPECT_TRUE(t.PictureExc->isVisibleTo(&t));
    EXPECT_EQ(t.TxtSetupTuneError->toPlainText(),
              QStringLiteral("Self Tune abort not confirmed: \nthe positioner may still be tuning; press ABORT again."));
    shot(t, "wizard_7_abort_not_confirmed.png", true);
    const int before = t.ProgBarSetupTune->value();
    device->requests.clear();
    cycles([] { return false; }, 3, 100);
    EXPECT_GT(t.ProgBarSetupTune->value(), before) << "the progress goes on";
    EXPECT_GT(reads(162), 0);
    t.CmdAbort->click();
    runToEnd();
    EXPECT_FALSE(device->calibration->tuneRunning());
    EXPECT_EQ(t.TxtSetupTuneError->toPlainText(), QStringLiteral("Self Tune aborted: \nUser Abort (-998)"));
    EXPECT_TRUE(t.CmdStart->isEnabled());

    // Not confirmed, and then the device ends the run itself: completed.
    startTune();
    device->injectFault({sim::SimFault::Refused, 7, 130, 5});
    t.CmdAbort->click();
    device->clearFaults();
    runToEnd();
    EXPECT_TRUE(formLoaded<FrmSetupEnd>() && form<FrmSetupEnd>().isVisible());
    EXPECT_EQ(form<FrmSetupEnd>().LabelTipoTune->text(), QStringLiteral("Self Tune completed."));
}

// A self tune whose device restarts is ended as failed with the reason,
// however the restart shows: after a silence, at once (the progress goes
// back to 0, as a fresh device reports), or after an abort the device did
// not confirm. The device's calibration state tells that it no longer
// tunes; the run is released, so the valve can be moved again.
TEST_F(SetupWizard, SelfTuneOnARestartedDeviceEndsAsFailedWithTheReason)
{
    ScriptedMsgBox boxes;
    begin(sim::Family::QZM, 4);
    const struct {
        const char *name;
        int silentCycles;
        bool refusedAbort;
    } cases[] = {{"after a silence", 4, false}, {"at once", 0, false}, {"after a refused abort", 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toSelfTunePage();
        startTune();
        cycles([] { return false; }, 5, 100);
        ASSERT_GT(t().ProgBarSetupTune->value(), 0);
        if (c.refusedAbort) {
            device->injectFault({sim::SimFault::Refused, 7, 130, 5});
            t().CmdAbort->click();
            ASSERT_TRUE(gAttSetupTune);
        }
        device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1});
        cycles([] { return false; }, c.silentCycles, 100);
        restartDevice();
        EXPECT_TRUE(cycles([] { return !gAttSetupTune; }, 20, 100)) << "the run is left";
        EXPECT_EQ(t().TxtSetupTuneError->toPlainText(),
                  QStringLiteral("Self Tune failed: \nthe positioner restarted: self tune interrupted"));
        EXPECT_TRUE(t().PictureExc->isVisibleTo(&t()));
        EXPECT_TRUE(t().CmdCancel->isEnabled());
        EXPECT_FALSE(t().CmdAbort->isEnabled());
        EXPECT_FALSE(RifiutaDuranteSelfTune(QStringLiteral("Test")));
        EXPECT_FALSE(device->calibration->tuneRunning());
        EXPECT_EQ(device->serviceMode(), 3) << "the restarted device is in service";
        EXPECT_FALSE(formLoaded<FrmSetupEnd>() && form<FrmSetupEnd>().isVisible());
        if (std::string(c.name) == "after a silence")
            shot(t(), "wizard_7_tune_restarted.png", true);
        t().hide();
        device->setServiceMode(4);
        form<frmMain>().RefreshAllVariabili();
    }
}

// A device that stops answering during a self tune: after 15 s of silence
// on the tick counter the page says so and what is not known, and Cancel
// (Esc, the close box) is the way out, after a question. A device that
// answers again and still tunes is followed to its end; one that never
// answers is left when the user says so, and the run released.
TEST_F(SetupWizard, SelfTuneOnASilentDeviceSaysTheLinkIsLostAndOffersAWayOut)
{
    ScriptedMsgBox boxes;
    begin(sim::Family::QZM, 4);
    setTickSourceForTest([this] { return uint32_t(std::lround(now)); });
    device->calibration->fastTuneMs = 60000; // still tuning after the silence
    toSelfTunePage();
    startTune();
    cycles([] { return false; }, 3, 100);
    device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1});
    cycles([] { return false; }, 14, 1000);
    EXPECT_FALSE(t().LinkLost) << "silent for 14 s";
    EXPECT_FALSE(t().CmdCancel->isEnabled());
    cycles([] { return false; }, 1, 1000);
    ASSERT_TRUE(t().LinkLost) << "silent for 15 s";
    const QString lost = QStringLiteral(
        "Self Tune not followed: Communication Lost\nthe positioner does not answer: whether it still tunes and "
        "where the valve stands is not known; Cancel stops following.");
    EXPECT_EQ(t().TxtSetupTuneError->toPlainText(), lost);
    EXPECT_TRUE(t().PictureExc->isVisibleTo(&t()));
    EXPECT_TRUE(t().CmdCancel->isEnabled());
    EXPECT_TRUE(gAttSetupTune);
    shot(t(), "wizard_7_tune_link_lost.png", true);

    // Esc asks; No keeps following.
    boxes.answer(vbNo);
    pressEsc(t());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("The positioner does not answer: whether its self tune still "
                                                    "runs, and where the valve stands, is not known.\r\nStop "
                                                    "following the self tune?"));
    EXPECT_EQ(boxes.calls()[0].style, vbYesNo);
    EXPECT_TRUE(t().isVisible());
    EXPECT_TRUE(gAttSetupTune);

    // The device answers again and still tunes: followed to its end.
    device->clearFaults();
    EXPECT_TRUE(cycles([] { return !t().LinkLost; }, 10, 100));
    EXPECT_TRUE(t().TxtSetupTuneError->toPlainText().isEmpty());
    EXPECT_FALSE(t().CmdCancel->isEnabled());
    EXPECT_TRUE(gAttSetupTune);
    runToEnd();
    EXPECT_TRUE(formLoaded<FrmSetupEnd>() && form<FrmSetupEnd>().isVisible());
    form<FrmSetupEnd>().CmdFinish->click();

    // A device that never answers again: Yes leaves the run.
    device->setServiceMode(4);
    form<frmMain>().RefreshAllVariabili();
    toSelfTunePage();
    startTune();
    cycles([] { return false; }, 3, 100);
    device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1});
    cycles([] { return t().LinkLost; }, 20, 1000);
    ASSERT_TRUE(t().LinkLost);
    boxes.clear();
    boxes.answer(vbYes);
    t().CmdCancel->click();
    EXPECT_EQ(boxes.calls().size(), 1u) << "no offer to return a device that does not answer";
    EXPECT_FALSE(gAttSetupTune);
    EXPECT_FALSE(t().isVisible());
    EXPECT_FALSE(RifiutaDuranteSelfTune(QStringLiteral("Test")));
    EXPECT_TRUE(device->calibration->tuneRunning()) << "what the device does is not known to the tool";
}

// A device that falls silent during a self tune is said lost after the
// same silence on either line, however long the line makes a failed
// exchange last (three tries, each waiting out the link's first-byte
// time, then the longer polling period): not before 15 s, by 22 s. The
// line is paced to its speed, and the tick counter is the device's clock,
// which the line's waits and the polling periods move.
TEST_F(SetupWizard, SelfTuneSilenceIsSaidAfterTheSameTimeOnEitherLine)
{
    const struct {
        const char *name;
        int mode, baud, turnaroundMs;
    } lines[] = {{"RS232", 0, 57600, 0}, {"modem", 1, 1200, 30}};
    for (const auto &line : lines) {
        SCOPED_TRACE(line.name);
        resetRunState();
        ScriptedMsgBox boxes;
        lineMode = line.mode;
        frmMain &m = begin(sim::Family::QZM, 4);
        port->pace = sim::WirePace{line.baud, line.turnaroundMs};
        port->spend = [this](int ms) { now += ms; };
        setTickSourceForTest([this] { return uint32_t(std::lround(now)); });
        device->calibration->fastTuneMs = 600000; // still tuning throughout
        toSelfTunePage();
        startTune();
        // A cycle as the refresh timer runs it: after its period.
        const auto cycle = [&m, this] {
            now += m.TimerRefresh->interval();
            m.RefreshStdVariabili();
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < 5; ++i)
            cycle();
        ASSERT_TRUE(gAttSetupTune);
        ASSERT_FALSE(t().LinkLost);
        device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1});
        const double silentFrom = now;
        while (!t().LinkLost && now - silentFrom < 120000)
            cycle();
        const double saidAfter = now - silentFrom;
        EXPECT_GE(saidAfter, 15000);
        EXPECT_LE(saidAfter, 22000);
        EXPECT_TRUE(t().TxtSetupTuneError->toPlainText().startsWith(
            QStringLiteral("Self Tune not followed: Communication Lost")));
        device->clearFaults();
        t().hide();
        unloadAllForms();
    }
}

// After a self tune that did not complete (here aborted) the device stays
// out of service: Cancel of the page, File > Exit and the close box say so
// and offer to return it; the answer is what the device holds afterwards.
TEST_F(SetupWizard, LeavingAfterAnAbortedTuneOffersToReturnTheDeviceInService)
{
    ScriptedMsgBox boxes;
    frmMain &m = begin(sim::Family::QZM, 4);
    const QString offer = QStringLiteral("The positioner stays Out Of Service.\r\nReturn positioner to INSERVICE?");
    const QString warning = QStringLiteral("Warning: System is not in service continue?");
    enum How { Cancel, FileExit, CloseBox };
    const struct {
        How how;
        int answer;
        uint8_t mode; // the device's mode afterwards
    } cases[] = {{Cancel, vbYes, 3},
                 {Cancel, vbNo, 0},
                 {FileExit, vbYes, 3},
                 {FileExit, vbNo, 0},
                 {CloseBox, vbYes, 3}}; // the close box ends the program: last
    int exits = 0;
    activityHooks().endProgram = [&exits] { ++exits; };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "how " << c.how << " answer " << c.answer);
        device->setServiceMode(4);
        m.RefreshAllVariabili();
        toSelfTunePage();
        startTune();
        cycles([] { return false; }, 3, 100);
        t().CmdAbort->click();
        runToEnd();
        ASSERT_EQ(device->serviceMode(), 0);
        ASSERT_EQ(gServiceMode, 0);
        boxes.clear();
        std::vector<QString> asked;
        if (c.how == Cancel) {
            boxes.answer(c.answer);
            t().CmdCancel->click();
            EXPECT_FALSE(t().isVisible());
            asked = {offer};
        } else {
            boxes.answer(vbYes);
            boxes.answer(c.answer);
            t().hide();
            if (c.how == FileExit) {
                m.MnuExit_Click();
                EXPECT_TRUE(activityFlag(ActExit));
                m.TimerEnd->stop();
                StopActivity(ActExit);
            } else {
                bool cancel = false;
                m.Form_QueryUnload(cancel, 0);
                EXPECT_FALSE(cancel);
                EXPECT_EQ(exits, 1);
            }
            asked = {warning, offer};
        }
        std::vector<QString> texts;
        for (const auto &call : boxes.calls())
            texts.push_back(call.text);
        EXPECT_EQ(texts, asked);
        EXPECT_EQ(device->serviceMode(), c.mode);
        if (c.how == FileExit && c.answer == vbNo) {
            // A new wizard without a run: its Cancel asks nothing.
            toSelfTunePage();
            boxes.clear();
            t().CmdCancel->click();
            EXPECT_TRUE(boxes.calls().empty());
        }
    }
}

// A device already out of service (mode 0, which the service-mode list
// does not offer) gets only the start code; any other mode is left first.
TEST_F(SetupWizard, SelfTuneWritesModeZeroOnlyWhenTheDeviceIsInAnotherMode)
{
    ScriptedMsgBox boxes;
    const struct {
        uint8_t mode;
        std::vector<W> writes;
    } cases[] = {{0, {{130, 110, 8256}}}, {4, {{132, 109, 0}, {130, 110, 8256}}},
                 {2, {{132, 109, 0}, {130, 110, 8256}}}};
    frmMain &m = begin(sim::Family::QZM, 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        device->setServiceMode(c.mode);
        m.RefreshAllVariabili();
        ASSERT_EQ(gServiceMode, c.mode);
        toSelfTunePage();
        device->requests.clear();
        startTune();
        EXPECT_EQ(writes(), c.writes);
        EXPECT_TRUE(gAttSetupTune);
        EXPECT_TRUE(device->calibration->tuneRunning());
        EXPECT_EQ(device->serviceMode(), 0);
        t().CmdAbort->click();
        runToEnd();
        t().hide();
    }
}

// Esc and the title-bar close box do what the page's Cancel does, and
// nothing where Cancel is not usable: while a self tune runs (the page and
// its ABORT stay) and on the last page (only Finish ends the wizard).
TEST_F(SetupWizard, EscAndTheCloseBoxFollowTheCancelOfThePage)
{
    ScriptedMsgBox boxes;
    frmMain &m = begin(sim::Family::QZM, 4);
    device->calibration->fastTuneMs = 4000;
    const std::vector<std::pair<const char *, std::function<WizardPage &()>>> pages = {
        {"FrmSetupIni", [] () -> WizardPage & { return form<FrmSetupIni>(); }},
        {"FrmSetupPosSens", [] () -> WizardPage & { return form<FrmSetupPosSens>(); }},
        {"FrmSetupActSize", [] () -> WizardPage & { return form<FrmSetupActSize>(); }},
        {"FrmSetupActType", [] () -> WizardPage & { return form<FrmSetupActType>(); }},
        {"FrmSetupBoostType", [] () -> WizardPage & { return form<FrmSetupBoostType>(); }},
        {"FrmSetupNSupplyPress", [] () -> WizardPage & { return form<FrmSetupNSupplyPress>(); }},
        {"FrmSetupTune", [] () -> WizardPage & { return form<FrmSetupTune>(); }}};
    // No run: every page ends the wizard as its Cancel does, writing nothing.
    for (bool closeBox : {false, true}) {
        for (const auto &[name, page] : pages) {
            SCOPED_TRACE(std::string(name) + (closeBox ? " close box" : " Esc"));
            m.CmdCalib_Click(1);
            WizardPage &p = page();
            OpenWizardPage(p, &form<FrmSetupIni>());
            ASSERT_TRUE(p.isVisible());
            device->requests.clear();
            closeBox ? (void)p.close() : pressEsc(p);
            EXPECT_FALSE(p.isVisible());
            EXPECT_TRUE(writes().empty());
            // The window system's activation notices of the pages shown and
            // hidden here arrive before the next step.
            QCoreApplication::processEvents();
        }
    }

    // A running tune: the page, ABORT and the run stay.
    toSelfTunePage();
    FrmSetupTune &tune = form<FrmSetupTune>();
    startTune();
    cycles([] { return false; }, 3, 100);
    device->requests.clear();
    pressEsc(tune);
    EXPECT_TRUE(tune.isVisible());
    EXPECT_FALSE(tune.close());
    EXPECT_TRUE(tune.isVisible());
    EXPECT_TRUE(gAttSetupTune);
    EXPECT_TRUE(tune.CmdAbort->isEnabled());
    EXPECT_TRUE(writes().empty());
    shot(tune, "wizard_7_esc_while_running.png", true);

    // The last page after the run: Esc and the close box leave it, and the
    // device out of service, until Finish.
    runToEnd();
    FrmSetupEnd &end = form<FrmSetupEnd>();
    ASSERT_TRUE(end.isVisible());
    device->requests.clear();
    pressEsc(end);
    EXPECT_FALSE(end.close());
    EXPECT_TRUE(end.isVisible());
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(device->serviceMode(), 0);
    end.CmdFinish->click();
    EXPECT_EQ(writes(), (std::vector<W>{{130, 110, 12304}, {132, 109, 3}}));
    EXPECT_EQ(device->serviceMode(), 3);

    // A failed run leaves Cancel usable: Esc ends the wizard.
    device->setServiceMode(4);
    m.RefreshAllVariabili();
    device->calibration->stuckValve = true;
    toSelfTunePage();
    startTune();
    runToEnd();
    ASSERT_TRUE(tune.CmdCancel->isEnabled());
    pressEsc(tune);
    EXPECT_FALSE(tune.isVisible());
}

// On page 2 during a manual drive the sensor reading follows the valve in
// every polling cycle on both families: the pressurization's extra read is
// the sensor position (code 1).
TEST_F(SetupWizard, AnOldResultNeverEndsANewRun)
{
    ScriptedMsgBox boxes;
    begin(sim::Family::QZM, 4);
    toSelfTunePage();
    SetAutoConfigResult(1000); // left from an earlier run
    form<frmMain>().TCfg_Param(37)->setText(QStringLiteral("old"));
    // The device does not answer the result reads at first.
    device->injectFault({sim::SimFault::NoAnswer, 0, 131, 40, 162});
    startTune();
    EXPECT_EQ(GetAutoConfigResult(), 0);
    EXPECT_TRUE(form<frmMain>().TCfg_Param(37)->text().isEmpty());
    cycles([] { return false; }, 30);
    EXPECT_TRUE(gAttSetupTune) << "no evaluation without a result read";
    EXPECT_FALSE(formLoaded<FrmSetupEnd>() && form<FrmSetupEnd>().isVisible());
}

TEST_F(SetupWizard, EnablingSupplyQuestionAndRefusedStore)
{
    ScriptedMsgBox boxes;
    frmMain &m = begin(sim::Family::QZ, 3);
    // In Service: no page goes on, no self tune starts.
    m.CmdCalib_Click(1);
    FrmSetupIni &p1 = form<FrmSetupIni>();
    p1.CmbCfg_Param_48->setCurrentIndex(0);
    for (QPushButton *b : {p1.CmdNext, form<FrmSetupPosSens>().CmdNext, form<FrmSetupActSize>().CmdNext,
                           form<FrmSetupActType>().CmdNext, form<FrmSetupBoostType>().CmdNext,
                           form<FrmSetupTune>().CmdStart})
        EXPECT_FALSE(b->isEnabled()) << b->parentWidget()->metaObject()->className();
    // QZ: no fast calibration, the full tune is 8192.
    FrmSetupTune &t = form<FrmSetupTune>();
    EXPECT_FALSE(t.CkFastCal->isVisibleTo(&t));
    EXPECT_FALSE(t.CkFastCal->isChecked());
    p1.hide();

    device->setServiceMode(4);
    m.RefreshAllVariabili();
    m.CmdCalib_Click(1);
    FrmSetupBoostType &p5 = form<FrmSetupBoostType>();
    OpenWizardPage(p5, &p1);
    p5.OptCfg_Param_85(0)->setChecked(true);
    // The supply read refused: asked; Retry stays, Skip goes on.
    device->injectFault({sim::SimFault::ResponseCode, 7, 33, -1});
    boxes.answer(7);
    p5.CmdNext->click();
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Warning: Check Communication and Pressure Line"));
    EXPECT_TRUE(p5.isVisible());
    boxes.answer(6);
    p5.CmdNext->click();
    device->clearFaults();
    EXPECT_TRUE(t.isVisible());
    startTune();
    EXPECT_EQ(writes().back(), (W{130, 110, 8192}));
    EndSetupTune(SelfTuneEnd::fromDevice(-998));

    // A store the device refuses keeps page 8 and writes no mode.
    FrmSetupEnd &end = form<FrmSetupEnd>();
    OpenWizardPage(end, &t);
    device->injectFault({sim::SimFault::ResponseCode, 7, 130, -1});
    device->requests.clear();
    end.CmdFinish->click();
    device->clearFaults();
    EXPECT_TRUE(formLoaded<FrmSetupEnd>());
    for (const W &w : writes())
        EXPECT_EQ(std::get<0>(w), 130);
    end.CckInService->setChecked(false);
    device->requests.clear();
    end.CmdFinish->click();
    EXPECT_EQ(writes(), (std::vector<W>{{130, 110, 12304}, {132, 109, 4}}));
}

TEST_F(SetupWizard, OfflineEveryPageIsReachable)
{
    ScriptedMsgBox boxes;
    chooseOffline(true);
    ASSERT_TRUE(Main());
    frmMain &m = form<frmMain>();
    m.TimerRefresh->stop();
    ASSERT_LT(gPortCom, 1);
    gPasswordLevel = 3;
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    m.CmdCalib_Click(1);
    FrmSetupIni &p1 = form<FrmSetupIni>();
    EXPECT_FALSE(p1.CmdNext->isEnabled()) << "until an entry is selected";
    p1.CmbCfg_Param_48->setCurrentIndex(0);
    EXPECT_TRUE(p1.CmdNext->isEnabled());
    p1.CmdNext->click();
    form<FrmSetupPosSens>().CmdNext->click();
    FrmSetupActSize &p3 = form<FrmSetupActSize>();
    p3.CckCfg_Param_84->setCheckState(Qt::Checked);
    EXPECT_EQ(GetActSize(), 0);
    p3.CmdNext->click();
    FrmSetupActType &p4 = form<FrmSetupActType>();
    ASSERT_TRUE(p4.isVisible());
    p4.OptCfg_Param_81(1)->setChecked(true);
    p4.CmdNext->click();
    FrmSetupBoostType &p5 = form<FrmSetupBoostType>();
    ASSERT_TRUE(p5.isVisible());
    p5.OptCfg_Param_85(0)->setChecked(true);
    EXPECT_FALSE(p5.PictureHelp->isVisibleTo(&p5));
    form<FrmSetupNSupplyPress>().FormDaSaltare = false;
    p5.CmdNext->click();
    FrmSetupNSupplyPress &p6 = form<FrmSetupNSupplyPress>();
    ASSERT_TRUE(p6.isVisible());
    EXPECT_TRUE(gAttSupplyPress);
    SetNSupplyPress(5.5);
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    EXPECT_TRUE(p6.CmdNext->isEnabled());
    EXPECT_TRUE(p6.grab().save(picturePath(QStringLiteral("wizard_6_n_supply_press.png"))));
    p6.CmdNext->click();
    EXPECT_FALSE(gAttSupplyPress) << "held only while the page is shown";
    FrmSetupTune &p7 = form<FrmSetupTune>();
    ASSERT_TRUE(p7.isVisible());
    // Back through every page.
    p7.CmdPrev->click();
    EXPECT_TRUE(p6.isVisible());
    p6.CmdPrev->click();
    p5.CmdPrev->click();
    p4.CmdPrev->click();
    p3.CmdPrev->click();
    form<FrmSetupPosSens>().CmdPrev->click();
    EXPECT_TRUE(p1.isVisible());
    p1.CmdPrev->click();
    EXPECT_FALSE(p1.isVisible());
    // The end page, as a completed run opens it; Finish offline ends it.
    refreshHooks().selfTuneCompleted(QStringLiteral("Self Tune completed."));
    ASSERT_TRUE(form<FrmSetupEnd>().isVisible());
    form<FrmSetupEnd>().CmdFinish->click();
    EXPECT_FALSE(formLoaded<FrmSetupEnd>());
}

// Every page keeps the size the wizard starts with, also the actuator page
// when its help (four lines and a picture) shows for a single-acting QZ.
TEST_F(SetupWizard, PagesKeepOneSizeWhateverTheyShow)
{
    ScriptedMsgBox boxes;
    chooseOffline(false);
    ASSERT_TRUE(Main());
    frmMain &m = form<frmMain>();
    m.TimerRefresh->stop();
    gPasswordLevel = 3;
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    m.CmdCalib_Click(1);
    FrmSetupIni &p1 = form<FrmSetupIni>();
    const QSize size = p1.size();
    p1.CmbCfg_Param_48->setCurrentIndex(0);
    p1.CmdNext->click();
    form<FrmSetupPosSens>().CmdNext->click();
    FrmSetupActSize &p3 = form<FrmSetupActSize>();
    p3.CckCfg_Param_84->setCheckState(Qt::Checked);
    p3.CmdNext->click();
    FrmSetupActType &p4 = form<FrmSetupActType>();
    ASSERT_TRUE(p4.isVisible());
    for (int type : {1, 2, 3}) {
        p4.OptCfg_Param_81(type)->setChecked(true);
        QCoreApplication::processEvents();
        p4.layout()->activate();
        EXPECT_EQ(p4.size(), size) << type;
    }
    p4.CmdNext->click();
    EXPECT_EQ(form<FrmSetupBoostType>().size(), size);
}

// The end page opens where the self-tune page was, in its size: the pages
// share one size and place to the last.
TEST_F(SetupWizard, EndPageTakesThePlaceAndSizeOfTheTunePage)
{
    ScriptedMsgBox boxes;
    chooseOffline(true);
    ASSERT_TRUE(Main());
    FrmSetupTune &tune = form<FrmSetupTune>();
    tune.resize(tune.minimumSizeHint().expandedTo(QSize(520, 330)));
    placeWindow(tune, QPoint(230, 170));
    tune.show();
    QCoreApplication::processEvents();
    const QRect g = tune.geometry();
    refreshHooks().selfTuneCompleted(QStringLiteral("Self Tune completed."));
    FrmSetupEnd &end = form<FrmSetupEnd>();
    ASSERT_TRUE(end.isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(end.geometry(), g);
    EXPECT_FALSE(tune.isVisible());
    end.CmdFinish->click();
}

TEST_F(SetupWizard, PositionReadingFollowsAManualDriveInEveryCycleOnQZ) { followManualDrive(sim::Family::QZ); }

TEST_F(SetupWizard, PositionReadingFollowsAManualDriveInEveryCycleOnQZM) { followManualDrive(sim::Family::QZM); }

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

class SetupWizardEndToEnd : public CalibFixture {
protected:
    QProcess sim;
    static constexpr int kPort = 44;

    void TearDown() override
    {
        if (formLoaded<frmMain>())
            form<frmMain>().TimerRefresh->stop();
        ChiudiPorta();
        sim.kill();
        sim.waitForFinished(2000);
        CalibFixture::TearDown();
    }
    template <class F> bool waitFor(F condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
};

TEST_F(SetupWizardEndToEnd, FastSelfTuneThroughNmqzSim)
{
    ScriptedMsgBox boxes;
    setPortBackend(nullptr);
    ASSERT_FALSE(startSimOnPort(sim,
                                {QStringLiteral("--family"), QStringLiteral("QZM"), QStringLiteral("--tune-ms"),
                                 QStringLiteral("4000:2000"), QStringLiteral("--mode"), QStringLiteral("4"),
                                 QStringLiteral("--tau"), QStringLiteral("50")},
                                kPort)
                     .isEmpty());
    linkSteps = {confirm(kPort)};
    ASSERT_TRUE(Main());
    frmMain &m = form<frmMain>();
    gPasswordLevel = 3;
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    m.CmdCalib_Click(1);
    FrmSetupIni &p1 = form<FrmSetupIni>();
    p1.CmbCfg_Param_48->setCurrentIndex(0);
    p1.CmdNext->click();
    form<FrmSetupPosSens>().CmdNext->click();
    form<FrmSetupActSize>().CmdNext->click();
    FrmSetupActType &p4 = form<FrmSetupActType>();
    ASSERT_TRUE(p4.isVisible());
    if (GetOptCfgParValue(81) < 1)
        p4.OptCfg_Param_81(1)->setChecked(true);
    p4.CmdNext->click();
    FrmSetupBoostType &p5 = form<FrmSetupBoostType>();
    ASSERT_TRUE(p5.isVisible());
    if (GetOptCfgParValue(85) < 0)
        p5.OptCfg_Param_85(0)->setChecked(true);
    p5.CmdNext->click();
    FrmSetupTune &t = form<FrmSetupTune>();
    ASSERT_TRUE(t.isVisible());
    ASSERT_TRUE(t.CmdStart->isEnabled());
    t.CmdStart->click();
    form<FrmAlertCal>().CmdCalibration->click();
    ASSERT_TRUE(gAttSetupTune);
    int seen = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            seen = std::max(seen, t.ProgBarSetupTune->value());
            return formLoaded<FrmSetupEnd>() && form<FrmSetupEnd>().isVisible() && !gAttDownload;
        },
        60000))
        << "progress " << seen << ", running " << gAttSetupTune << ", result " << GetAutoConfigResult() << ", "
        << t.TxtSetupTuneError->toPlainText().toStdString() << ", timer " << m.TimerRefresh->isActive();
    EXPECT_GT(seen, 0);
    EXPECT_EQ(form<FrmSetupEnd>().LabelTipoTune->text(), QStringLiteral("Self Tune completed."));
    EXPECT_NEAR(form<FrmCalibration>().TMinSensPos->text().toInt(), sim::SimCalibration::kSensorLow, 30);
    EXPECT_NEAR(form<FrmCalibration>().TMaxSensPos->text().toInt(), sim::SimCalibration::kSensorHigh, 30);
    m.TimerRefresh->stop();
    form<FrmSetupEnd>().CmdFinish->click();
    EXPECT_FALSE(formLoaded<FrmSetupEnd>());
    SendCommand(133, 109, QString(), 5);
    EXPECT_EQ(GetCmbCfgParamValue(18), 3);
}

#endif

} // namespace
