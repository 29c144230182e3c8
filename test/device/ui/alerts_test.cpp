// The calibration and procedure confirmations and the manual
// pressurization window, worked from the main window against the
// simulated positioner.
#include "common/ui/frm_download.h"
#include "common/ui/frm_ok.h"
#include "common/ui/window_place.h"
#include "device/ui/calib_fixture.h"
#include "device/ui/device_ui.h"
#include "device/ui/frm_alert_act.h"
#include "device/ui/frm_alert_cal.h"
#include "device/ui/frm_pressurize_ab.h"
#include "device/ui/frm_q_exit100_en.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_setup_tune.h"
#include "link/ui/frm_wait.h"
#include "mainwin/ui/display_helpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <QMouseEvent>

namespace {

using W = CalibFixture::Write;

class Alerts : public CalibFixture {
protected:
    // Confirms the calibration window that the main window opened.
    void confirmCal()
    {
        ASSERT_TRUE(formLoaded<FrmAlertCal>());
        ASSERT_TRUE(form<FrmAlertCal>().isVisible());
        device->requests.clear();
        form<FrmAlertCal>().CmdCalibration->click();
        EXPECT_FALSE(formLoaded<FrmAlertCal>()) << "unloaded after the button";
    }
};

TEST_F(Alerts, CalibrationPointsByButtonAndListEntry)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    const struct {
        int16_t button;
        int entry;
        const char *question;
        bool warning;
        int code;
    } cases[] = {
        {2, 0, "the 4mA ?", false, 4112},
        {2, 1, "the 20mA ?", false, 4128},
        {3, 0, "the 0bar Port B pressure calibration point ?", true, 4176},
        {3, 3, "the 3bar supply pressure calibration point ?", true, 4224},
        {3, 5, "the 3bar Port A pressure calibration point ?", true, 4256},
        {4, -1, "ANALOGOP_DAC_4MA ?", false, 4336},
        {5, -1, "ANALOGOP_DAC_20MA ?", false, 4352},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        if (c.button == 2)
            m.CmbLCLimsCalib->setCurrentIndex(c.entry);
        if (c.button == 3)
            m.CmbPressSensCalib->setCurrentIndex(c.entry);
        m.CmdCalib_Click(c.button);
        FrmAlertCal &a = form<FrmAlertCal>();
        EXPECT_EQ(a.LbCalibration1->text(), QStringLiteral("Are you sure you want to recalibrate"));
        EXPECT_EQ(a.LbCalibration2->text(), QString::fromLatin1(c.question));
        EXPECT_EQ(a.LbWarning->text(), c.warning ? QStringLiteral("Overrides factory configuration, not recommended")
                                                 : QString());
        EXPECT_EQ(a.CmdCalibration->text(), QStringLiteral("Start Calibration"));
        EXPECT_EQ(a.DataAlertCal, c.code);
        if (c.code == 4224) {
            EXPECT_TRUE(a.grab().save(picturePath(QStringLiteral("alert_cal.png"))));
        }
        m.TCfg_Param(36)->setText(QStringLiteral("old"));
        confirmCal();
        EXPECT_EQ(writes(), (std::vector<W>{{130, 110, c.code}}));
        EXPECT_EQ(m.TCfg_Param(50)->text(), QString::number(c.code));
        EXPECT_EQ(m.TCfg_Param(36)->text(), QString());
    }
    EXPECT_EQ(GetParamCache(75), 0);
    EXPECT_EQ(GetParamCache(76), 0);

    // Cancel writes nothing; an empty list shows nothing.
    m.CmdCalib_Click(4);
    device->requests.clear();
    form<FrmAlertCal>().CmdCancel->click();
    EXPECT_FALSE(formLoaded<FrmAlertCal>());
    m.CmbLCLimsCalib->setCurrentIndex(-1);
    m.CmdCalib_Click(2);
    EXPECT_FALSE(form<FrmAlertCal>().isVisible());
    EXPECT_TRUE(writes().empty());
}

// Whether a left click on the main window reaches any of its controls (a window blocked by a modal one gets
// none).
bool mainWindowTakesAClick(frmMain &m)
{
    struct PressSpy : QObject {
        const QWidget *main = nullptr;
        bool pressed = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonPress && o->isWidgetType() &&
                static_cast<QWidget *>(o)->window() == main)
                pressed = true;
            return false;
        }
    } spy;
    spy.main = &m;
    // On a label, which does nothing with a click.
    QLabel *target = nullptr;
    for (QLabel *l : m.findChildren<QLabel *>())
        if (!target && l->isVisible() && !l->text().isEmpty())
            target = l;
    if (!target || !m.windowHandle())
        return false;
    const QPointF at = target->mapTo(&m, target->rect().center());
    const QPointF global = m.mapToGlobal(at.toPoint());
    qApp->installEventFilter(&spy);
    // To the window, as the window system hands it over: the window's own
    // modality check applies.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m.windowHandle(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m.windowHandle(), &release);
    qApp->removeEventFilter(&spy);
    return spy.pressed;
}

// A confirmation of a device operation blocks the main window while it
// asks: the user can answer it, and nothing else, before the operation
// starts (or is cancelled). The self tune's, the calibration points', the
// fixed actions' (restore, the position sensor adjustment that opens the
// pressurization, from the main window and from the wizard), the quick
// exit conditions' and the download's.
TEST_F(Alerts, AConfirmationBlocksTheMainWindowWhileItAsks)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    m.show();
    ASSERT_TRUE(mainWindowTakesAClick(m)) << "the probe reaches the main window when nothing asks";
    FrmDownload &download = form<FrmDownload>();
    const struct {
        const char *name;
        std::function<void()> open;
        std::function<QWidget &()> window;
    } cases[] = {
        {"self tune", [] { form<FrmSetupTune>().CmdStart_Click(); },
         []() -> QWidget & { return form<FrmAlertCal>(); }},
        {"loop current point", [&] { m.CmdCalib_Click(2); }, []() -> QWidget & { return form<FrmAlertCal>(); }},
        {"pressure sensor point", [&] { m.CmdCalib_Click(3); }, []() -> QWidget & { return form<FrmAlertCal>(); }},
        {"analog output 4 mA", [&] { m.CmdCalib_Click(4); }, []() -> QWidget & { return form<FrmAlertCal>(); }},
        {"restore", [&] { m.CmdRestore_Click(); }, []() -> QWidget & { return form<FrmAlertAct>(); }},
        {"position sensor adjustment", [&] { m.CmdPosSensorAdjust_Click(); },
         []() -> QWidget & { return form<FrmAlertAct>(); }},
        {"wizard's position sensor adjustment", [] { form<FrmSetupPosSens>().CmdPosSensorAdjust_Click(); },
         []() -> QWidget & { return form<FrmAlertAct>(); }},
        {"quick exit conditions", [&] { m.LabelQuickExit0_DblClick(); },
         []() -> QWidget & { return form<FrmQExit100En>(); }},
        {"download", [&] { download.exec(); }, [&]() -> QWidget & { return download; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool probed = false, blocked = false, shown = false;
        const auto probe = [&] {
            if (probed)
                return;
            probed = true;
            QWidget &w = c.window();
            shown = w.isVisible();
            blocked = !mainWindowTakesAClick(m);
            w.hide();
        };
        // A window that waits for its answer runs the probe from its own
        // event loop; the download from its download.
        downloadWindowHooks().download = [&] {
            probe();
            return DownloadOutcome{};
        };
        QTimer::singleShot(0, probe);
        c.open();
        QCoreApplication::processEvents();
        ASSERT_TRUE(probed);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(blocked) << "the main window took a click while the confirmation asked";
        EXPECT_TRUE(mainWindowTakesAClick(m)) << "the main window stays blocked after the confirmation";
    }
    EXPECT_EQ(writes(), std::vector<W>{}) << "nothing confirmed, nothing written";
}

TEST_F(Alerts, SupplyCaptureStoresTheReadingAndTheStatusShowsCompletion)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    device->supplyPressure = 2.5f;
    m.CmbPressSensCalib->setCurrentIndex(3);
    m.CmdCalib_Click(3);
    confirmCal();
    EXPECT_EQ(device->longValue(84), device->longValue(3));
    EXPECT_EQ(device->longValue(84), 2600);
    now += 1000;
    EXPECT_TRUE(cycles([&] { return m.TCfg_Param(36)->text().contains(QStringLiteral("completed")); }))
        << m.TCfg_Param(36)->text().toStdString();

    // In Service (as the program knows it when it asks) the device
    // refuses: the code still shows, nothing follows.
    device->setServiceMode(3);
    m.RefreshAllVariabili();
    m.CmdCalib_Click(4);
    SetParamCache(75, 1);
    confirmCal();
    EXPECT_EQ(m.TCfg_Param(50)->text(), QStringLiteral("4336"));
    EXPECT_EQ(GetParamCache(75), 1) << "no follow-up after a refused write";
}

TEST_F(Alerts, SelfTuneConfirmationPutsTheDeviceIntoModeZeroFirst)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    auto selfTune = [&](int32_t code) {
        FrmAlertCal &a = form<FrmAlertCal>();
        a.NumAlertCal = 1;
        a.DataAlertCal = code;
        a.show();
        confirmCal();
    };
    selfTune(8256);
    EXPECT_EQ(writes(), (std::vector<W>{{132, 109, 0}, {130, 110, 8256}}));
    EXPECT_TRUE(gAttSetupTune);
    EXPECT_EQ(m.TCfg_Param(50)->text(), QStringLiteral("8256"));
    EndSetupTune(SelfTuneEnd::fromDevice(-998));
    EXPECT_EQ(device->serviceMode(), 0);

    // A refused mode write: no register write, no run.
    device->setServiceMode(4);
    m.RefreshAllVariabili();
    device->requests.clear();
    device->injectFault({sim::SimFault::ResponseCode, 7, 132, -1});
    selfTune(8192);
    device->clearFaults();
    EXPECT_EQ(writes(), (std::vector<W>{{132, 109, 0}}));
    EXPECT_FALSE(gAttSetupTune);
}

TEST_F(Alerts, FixedActionsSaveRestoreAndPositionSensorAdjustment)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    const struct {
        int16_t action;
        const char *activity;
        const char *warning;
        std::vector<W> writes;
        const char *ok;
    } cases[] = {
        {1, "Save current settings as default :", "", {{130, 110, 12304}}, "Save completed successfully"},
        {3, "Restore all to factory settings :", "", {{130, 110, 12336}}, "Restore completed successfully"},
        // The pressurization window's own writes on opening.
        {2, "Position sensor adjustment :", "Valve will move !", {{132, 109, 2}, {130, 128, 0}}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.activity);
        if (formLoaded<frmOK>())
            form<frmOK>().hide();
        if (c.action == 3)
            m.CmdRestore_Click();
        else if (c.action == 2)
            m.CmdPosSensorAdjust_Click();
        else {
            form<FrmAlertAct>().NumAlertAct = 1;
            form<FrmAlertAct>().show();
        }
        FrmAlertAct &a = form<FrmAlertAct>();
        ASSERT_TRUE(a.isVisible());
        EXPECT_EQ(a.LbActivity->text(), QString::fromLatin1(c.activity));
        EXPECT_EQ(a.LbWarning->text(), QString::fromLatin1(c.warning));
        if (c.action == 2) {
            EXPECT_TRUE(a.grab().save(picturePath(QStringLiteral("alert_act.png"))));
        }
        device->requests.clear();
        a.CmdYes->click();
        EXPECT_FALSE(formLoaded<FrmAlertAct>());
        EXPECT_EQ(writes(), c.writes);
        if (c.ok) {
            EXPECT_TRUE(form<frmOK>().isVisible());
            EXPECT_EQ(form<frmOK>().LblStato->text(), QString::fromLatin1(c.ok));
        }
    }
    ASSERT_TRUE(formLoaded<FrmPressurizeAB>());
    FrmPressurizeAB &p = form<FrmPressurizeAB>();
    EXPECT_TRUE(p.isVisible());
    // Beside the main window, as far as its whole frame stays on the screen.
    const QRect g = m.frameGeometry();
    const QPoint wanted(g.left() + int(2.0 / 3.0 * g.width()), g.top() + int(0.53 * g.height()));
    QCoreApplication::processEvents();
    EXPECT_EQ(p.pos(), frameTopLeftInArea(wanted, p.frameGeometry().size(), availableAreaAt(wanted)));
    EXPECT_TRUE(p.CmdEsc_Click());

    // No: nothing written.
    m.CmdRestore_Click();
    device->requests.clear();
    form<FrmAlertAct>().CmdNo->click();
    EXPECT_FALSE(formLoaded<FrmAlertAct>());
    EXPECT_TRUE(writes().empty());
    (void)m;
}

void pressEsc(QWidget &w)
{
    QWidget *target = w.focusWidget() ? w.focusWidget() : &w;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// Esc and the close box of the confirmations are their Cancel and No (the
// window unloaded, nothing written); the waiting windows of a running
// operation stay, with their Abort.
TEST_F(Alerts, EscAndTheCloseBoxAreCancelAndNeverHideARunningOperation)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Esc");
        m.CmdCalib_Click(4);
        ASSERT_TRUE(formLoaded<FrmAlertCal>() && form<FrmAlertCal>().isVisible());
        device->requests.clear();
        closeBox ? (void)form<FrmAlertCal>().close() : pressEsc(form<FrmAlertCal>());
        EXPECT_FALSE(formLoaded<FrmAlertCal>());
        EXPECT_TRUE(writes().empty());

        m.CmdRestore_Click();
        ASSERT_TRUE(formLoaded<FrmAlertAct>() && form<FrmAlertAct>().isVisible());
        closeBox ? (void)form<FrmAlertAct>().close() : pressEsc(form<FrmAlertAct>());
        EXPECT_FALSE(formLoaded<FrmAlertAct>());
        EXPECT_TRUE(writes().empty());

        FrmWait &wait = form<FrmWait>();
        wait.show();
        closeBox ? (void)wait.close() : pressEsc(wait);
        EXPECT_TRUE(wait.isVisible());
        wait.hide();

        // The download window while its download runs.
        bool visibleAfter = false;
        int downloads = 0;
        const auto previous = downloadWindowHooks().download;
        downloadWindowHooks().download = [&] {
            ++downloads;
            FrmDownload &d = form<FrmDownload>();
            closeBox ? (void)d.close() : pressEsc(d);
            visibleAfter = d.isVisible();
            return DownloadOutcome{};
        };
        form<FrmDownload>().show();
        for (int i = 0; i < 5 && downloads == 0; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(downloads, 1);
        EXPECT_TRUE(visibleAfter);
        EXPECT_FALSE(form<FrmDownload>().isVisible()) << "hidden by its own end";
        downloadWindowHooks().download = previous;
    }
}

// The polling of a QZM device reads its clock (command 90): the simulated
// positioner answers it, so the main window shows the device's date and
// time and nothing is reported.
TEST_F(Alerts, PollingShowsTheClockOfAQzmDevice)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    device->rtcBase = QDateTime(QDate(2020, 12, 31), QTime(23, 59, 0), Qt::UTC);
    boxes.clear();
    device->requests.clear();
    cycles([&] { return std::any_of(device->requests.begin(), device->requests.end(),
                                    [](const sim::SimRequest &r) { return r.command == 90; }); },
           40, 100);
    EXPECT_FALSE(m.TxtDate->isHidden());
    EXPECT_FALSE(m.CmdSendDate->isHidden());
    EXPECT_EQ(m.TxtDate->text(), QStringLiteral("12/31/2020"));
    EXPECT_TRUE(m.txtTime->text().startsWith(QStringLiteral("23:59:"))) << m.txtTime->text().toStdString();
    EXPECT_TRUE(boxes.calls().empty());
}

// The device clock shows only for a device that answers its read (QZM);
// the pressure-sensor calibration only for a device with pressure sensors
// (not the QZ Compact edition, whose list stays empty).
struct DeviceControlsCase {
    sim::Family family;
    const char *version;
    bool clock;
    bool sensors;
};

class DeviceControls : public Alerts, public ::testing::WithParamInterface<DeviceControlsCase> {};

TEST_P(DeviceControls, ClockAndPressureSensorsFollowTheDevice)
{
    ScriptedMsgBox boxes;
    const DeviceControlsCase c = GetParam();
    frmMain &m = start(c.family, 4, QString::fromLatin1(c.version));
    cycles([] { return false; }, 20);
    RefreshInterface();
    QWidget *clock = m.findChild<QWidget *>(QStringLiteral("FraClock"));
    ASSERT_NE(clock, nullptr);
    // Each on its own page of the window: shown or hidden whichever page
    // is on top.
    EXPECT_EQ(!clock->isHidden(), c.clock) << c.version;
    EXPECT_EQ(!m.ShapePressSensCalib->isHidden(), c.sensors) << c.version;
    EXPECT_EQ(!m.CmdCalib(3)->isHidden(), c.sensors) << c.version;
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceControls,
                         ::testing::Values(DeviceControlsCase{sim::Family::QZ, "QZN_2.4.000 H", false, true},
                                           DeviceControlsCase{sim::Family::QZM, "MZN_2.4.000 H", true, true},
                                           DeviceControlsCase{sim::Family::QZ, "PZN_2.4.000 H", false, false}));

TEST_F(Alerts, PressurizationDrivesTheValveAndEscLeavesModeFour)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 3);
    m.CmdPosSensorAdjust_Click();
    form<FrmAlertAct>().CmdYes->click();
    FrmPressurizeAB &p = form<FrmPressurizeAB>();
    ASSERT_TRUE(p.isVisible());
    EXPECT_EQ(device->serviceMode(), 2);
    EXPECT_TRUE(gAttPressurizeAB);
    EXPECT_TRUE(p.CmdInvia->isEnabled());
    EXPECT_EQ(p.LPressurize(1)->text(), QStringLiteral("OUT '1'")) << "left";
    EXPECT_EQ(p.LPressurize(0)->text(), QStringLiteral("OUT '2'")) << "right";
    EXPECT_EQ(p.SliderPressurizeAB->minimum(), -10000);
    EXPECT_EQ(p.SliderPressurizeAB->maximum(), 10000);
    EXPECT_TRUE(p.grab().save(picturePath(QStringLiteral("pressurize_ab.png"))));

    // Moving the slider sends nothing; Enter released sends it.
    device->requests.clear();
    p.SliderPressurizeAB->setValue(5000);
    EXPECT_TRUE(writes().empty());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&p, &press);
    EXPECT_TRUE(writes().empty()) << "only on release";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&p, &release);
    EXPECT_EQ(writes(), (std::vector<W>{{130, 128, 5000}}));

    // +5000 is +25 % a second: after a second the valve is near 75 % and
    // page 2's reading follows through the polling.
    const int expected = sim::sensorReading(75);
    now += 1000;
    FrmSetupPosSens &page2 = form<FrmSetupPosSens>();
    EXPECT_TRUE(cycles([&] { return std::abs(page2.TCurrPosADCReading->text().toInt() - expected) < 20; }))
        << page2.TCurrPosADCReading->text().toStdString() << " " << expected;
    EXPECT_GT(page2.SliderPosADC->value(), sim::sensorReading(70));

    QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    device->requests.clear();
    QCoreApplication::sendEvent(&p, &esc);
    EXPECT_EQ(writes(), (std::vector<W>{{132, 109, 4}}));
    EXPECT_EQ(device->serviceMode(), 4);
    EXPECT_FALSE(formLoaded<FrmPressurizeAB>());
    EXPECT_FALSE(gAttPressurizeAB);

    // Opened again: mode 2 and the neutral value again.
    device->requests.clear();
    form<FrmPressurizeAB>().show();
    EXPECT_EQ(writes(), (std::vector<W>{{132, 109, 2}, {130, 128, 0}}));

    // An unconfirmed mode 4 asks; No keeps the window and its activity.
    device->injectFault({sim::SimFault::ResponseCode, 7, 132, -1});
    boxes.answer(vbNo);
    EXPECT_FALSE(form<FrmPressurizeAB>().CmdEsc_Click());
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text,
              QStringLiteral("The positioner did not confirm Out Of Service (Manual). Close anyway ?"));
    EXPECT_EQ(boxes.calls().back().style, 4);
    EXPECT_TRUE(formLoaded<FrmPressurizeAB>());
    EXPECT_TRUE(gAttPressurizeAB);
    boxes.answer(vbYes);
    EXPECT_TRUE(form<FrmPressurizeAB>().CmdEsc_Click());
    device->clearFaults();
    EXPECT_FALSE(formLoaded<FrmPressurizeAB>());

    // A refused neutral value keeps Send disabled.
    device->injectFault({sim::SimFault::ResponseCode, 7, 130, -1});
    form<FrmPressurizeAB>().show();
    device->clearFaults();
    EXPECT_FALSE(form<FrmPressurizeAB>().CmdInvia->isEnabled());
    form<FrmPressurizeAB>().CmdEsc_Click();
}

// The pressurization window drives the valve only while the device answers
// and is in the mode the window set (2). A device that restarts comes back
// In Service: whether or not a poll has read its mode yet, Send writes no
// drive value and says why. A lost link disables Send until the device
// answers again in mode 2.
TEST_F(Alerts, PressurizationSendFollowsTheLinkAndTheDevicesMode)
{
    ScriptedMsgBox boxes;
    frmMain &m = start(sim::Family::QZM, 4);
    auto open = [&]() -> FrmPressurizeAB & {
        m.CmdPosSensorAdjust_Click();
        form<FrmAlertAct>().CmdYes->click();
        FrmPressurizeAB &p = form<FrmPressurizeAB>();
        EXPECT_EQ(device->serviceMode(), 2);
        EXPECT_TRUE(p.CmdInvia->isEnabled());
        EXPECT_TRUE(p.LbSendState->isHidden());
        p.SliderPressurizeAB->setValue(-3000);
        return p;
    };
    auto drives = [&] {
        int n = 0;
        for (const W &w : writes())
            n += std::get<0>(w) == 130 && std::get<1>(w) == 128;
        return n;
    };
    const QString restarted = QStringLiteral("The positioner is no longer in Out Of Service (FIXED DP) (service mode "
                                             "3), so Send is disabled: Close this window and open it again to drive "
                                             "the valve.");
    for (bool polled : {true, false}) {
        SCOPED_TRACE(polled ? "restart, mode polled" : "restart, Send before a poll");
        FrmPressurizeAB &p = open();
        restartDevice();
        if (polled) {
            EXPECT_TRUE(cycles([] { return gServiceMode == 3; }, 40, 50));
            // The poll that read the mode disabled Send before any click.
            EXPECT_FALSE(p.CmdInvia->isEnabled());
            EXPECT_EQ(p.LbSendState->text(), restarted);
        }
        device->requests.clear();
        p.CmdInvia_Click();
        EXPECT_EQ(drives(), 0);
        EXPECT_FALSE(p.CmdInvia->isEnabled());
        EXPECT_EQ(p.LbSendState->text(), restarted);
        EXPECT_FALSE(p.LbSendState->isHidden());
        EXPECT_EQ(device->serviceMode(), 3);
        EXPECT_EQ(device->longValue(128).value_or(0), 0) << "no drive in service";
        if (polled)
            EXPECT_TRUE(p.grab().save(picturePath(QStringLiteral("pressurize_ab_restarted.png"))));
        p.CmdEsc_Click();
        QCoreApplication::processEvents();
    }

    // The link lost and back: Send follows it.
    FrmPressurizeAB &p = open();
    device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1});
    cycles([&m] { return m.m_CommPersa; }, 12, 50);
    ASSERT_TRUE(m.m_CommPersa);
    EXPECT_FALSE(p.CmdInvia->isEnabled());
    EXPECT_EQ(p.LbSendState->text(), QStringLiteral("Communication Lost: the positioner does not answer. Send is "
                                                    "disabled until it answers again in Out Of Service (FIXED DP)."));
    device->clearFaults();
    EXPECT_TRUE(cycles([&m] { return !m.m_CommPersa; }, 5, 50));
    EXPECT_TRUE(p.CmdInvia->isEnabled());
    EXPECT_TRUE(p.LbSendState->isHidden());
    device->requests.clear();
    p.CmdInvia_Click();
    EXPECT_EQ(writes(), (std::vector<W>{{130, 128, -3000}}));
    p.CmdEsc_Click();
}

} // namespace
