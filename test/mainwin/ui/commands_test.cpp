// Main window commands: the calibration launcher, the DP offset map copy,
// the unit switch, and the fast-capture exchange against the simulated
// positioner.
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "device/ui/frm_alert_act.h"
#include "device/ui/frm_alert_cal.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "graphs/ui/frm_graf_fix.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "params/par_table.h"
#include "params/sw_version.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QLocale>
#include <QSettings>

namespace {

class Commands : public NmqzTest {
protected:
    void TearDown() override
    {
        link.reset();
        NmqzTest::TearDown();
    }
    void online()
    {
        link = std::make_unique<sim::SimLink>(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
        InstallActivities(form<frmMain>());
    }
    std::unique_ptr<sim::SimLink> link;
};

TEST_F(Commands, CalibrationLauncherPreparesTheConfirmation)
{
    frmMain &m = form<frmMain>();
    for (int i = 0; i < 8; ++i)
        m.CmbPressSensCalib->addItem(QString::number(i));
    m.CmbLCLimsCalib->addItems({QStringLiteral("4mA"), QStringLiteral("20mA")});
    auto &alert = form<FrmAlertCal>();
    struct Case {
        int family, button, item;
        const char *question;
        int code;
    } cases[] = {
        {FamilyQZM, 3, 1, "the 3bar Port B pressure calibration point ?", 0x1060},
        {FamilyQZ, 3, 1, "the 6bar differential pressure calibration point ?", 0x1060},
        {FamilyQZ, 3, 7, "the 6bar Inner loop drive DAC point ?", 0x10C0},
        {FamilyQZ, 2, 1, "the 20mA ?", 0x1020},
        {FamilyQZ, 4, -1, "ANALOGOP_DAC_4MA ?", 0x10F0},
        {FamilyQZ, 5, -1, "ANALOGOP_DAC_20MA ?", 0x1100},
    };
    for (const Case &c : cases) {
        alert.hide();
        gDeviceSWVersion.Family = c.family;
        if (c.button == 3)
            m.CmbPressSensCalib->setCurrentIndex(c.item);
        if (c.button == 2)
            m.CmbLCLimsCalib->setCurrentIndex(c.item);
        m.CmdCalib(c.button)->setEnabled(true);
        m.CmdCalib(c.button)->click();
        EXPECT_TRUE(alert.isVisible()) << c.question;
        EXPECT_EQ(alert.NumAlertCal, c.button);
        EXPECT_EQ(alert.DataAlertCal, c.code) << c.question;
        EXPECT_EQ(alert.LbCalibration1->text(), QStringLiteral("Are you sure you want to recalibrate"));
        EXPECT_EQ(alert.LbCalibration2->text(), QString::fromLatin1(c.question));
        EXPECT_EQ(alert.LbWarning->text(), c.button == 3 ? QStringLiteral("Overrides factory configuration, not recommended")
                                                         : QString());
        EXPECT_EQ(alert.CmdCalibration->text(), QStringLiteral("Start Calibration"));
    }
    // No selection: nothing shown.
    alert.hide();
    m.CmbPressSensCalib->setCurrentIndex(-1);
    m.CmdCalib_Click(3);
    EXPECT_FALSE(alert.isVisible());
    EXPECT_EQ(alert.DataAlertCal, -1);

    // The system calibration starts the wizard, never the confirmation.
    SetTuningOk(false);
    form<FrmSetupIni>().DatiModificati = true;
    m.CmdCalib_Click(1);
    EXPECT_FALSE(alert.isVisible());
    EXPECT_TRUE(form<FrmSetupIni>().isVisible());
    EXPECT_FALSE(form<FrmSetupIni>().DatiModificati);
    EXPECT_TRUE(form<FrmSetupNSupplyPress>().FormDaSaltare);
    EXPECT_TRUE(GetTuningOk());

    m.CmdRestore_Click();
    EXPECT_EQ(form<FrmAlertAct>().NumAlertAct, 3);
    m.CmdPosSensorAdjust_Click();
    EXPECT_EQ(form<FrmAlertAct>().NumAlertAct, 2);
    EXPECT_TRUE(form<FrmAlertAct>().isVisible());
}

TEST_F(Commands, DpOffsetMapCopiesTheFirstPoint)
{
    online();
    frmMain &m = form<frmMain>();
    m.TCfg_Param(9)->setText(QStringLiteral("abc"));
    m.CmdDPOffsetMap_Click();
    EXPECT_EQ(link->port->exchanges, 0);

    // The field shows the number in the user's regional form.
    const QLocale saved;
    for (const char *shown : {"12.5", "12,50"}) {
        SCOPED_TRACE(shown);
        QLocale::setDefault(QString::fromLatin1(shown).contains(u',') ? QLocale(QLocale::German, QLocale::Germany)
                                                                       : QLocale::c());
        for (int i = 10; i <= 17; ++i)
            link->device->setLong(GetParCode(int16_t(i)), 0);
        m.TCfg_Param(9)->setText(QString::fromLatin1(shown));
        m.CmdDPOffsetMap_Click();
        for (int i = 10; i <= 17; ++i) {
            EXPECT_EQ(m.TCfg_Param(i)->text(), QString::fromLatin1(shown)) << i;
            EXPECT_EQ(link->device->longValue(GetParCode(int16_t(i))).value_or(-1), 250) << i;
        }
        EXPECT_FALSE(gAttDPOffsetMap);
    }
    QLocale::setDefault(saved);
}

TEST_F(Commands, UnitSwitchStoresTheSystemWithALeadingBlank)
{
    ScriptedMsgBox box;
    frmMain &m = form<frmMain>();
    gPortCom = -1;
    m.MnuSistemaMisura(1)->trigger();
    EXPECT_EQ(gMeasUnits, 1);
    EXPECT_EQ(appSettings()->value(QStringLiteral("Config/MeasUnits")).toString(), QStringLiteral(" 1"));
    EXPECT_TRUE(m.MnuSistemaMisura(1)->isChecked());
    EXPECT_FALSE(m.MnuSistemaMisura(0)->isChecked());

    // The system in use again: nothing written.
    appSettings()->setValue(QStringLiteral("Config/MeasUnits"), QStringLiteral("x"));
    m.MnuSistemaMisura_Click(1);
    EXPECT_EQ(appSettings()->value(QStringLiteral("Config/MeasUnits")).toString(), QStringLiteral("x"));
    m.MnuSistemaMisura_Click(7);
    EXPECT_EQ(gMeasUnits, 1);
}

TEST_F(Commands, FastCaptureStartStopAndReceive)
{
    EXPECT_EQ(form<frmMain>().RunGraph(2), -1) << "offline";
    online();
    frmMain &m = form<frmMain>();
    ASSERT_TRUE(SendCommand(0, 0, QString(), 1));
    link->device->setHandler(150, [](sim::SimDevice &, const sim::SimRequest &) { return sim::SimAnswer{}; });
    link->device->requests.clear();

    StartGrafico();
    EXPECT_TRUE(gAttGrafico);
    StartGrafico();
    int starts = 0;
    for (const auto &r : link->device->requests)
        starts += r.command == 150;
    EXPECT_EQ(starts, 1) << "a second start sees the running stream";
    // The start armed the capture's timer. The receives below are this
    // test's own: the timer's, which would run inside them once its 60 ms
    // have passed (on a busy machine they do), are kept out.
    EXPECT_TRUE(m.TimerGraf->isActive());
    m.TimerGraf->stop();

    // Two silent receives: two reports, counted.
    link->messages.clear();
    link->device->injectFault({sim::SimFault::NoAnswer, 0, -1, 2});
    const int16_t r = m.RunGraph(2);
    EXPECT_NE(r, 0);
    EXPECT_NE(r, 1);
    EXPECT_EQ(gErrRunGraph, 2);
    ASSERT_EQ(link->messages.size(), 2);
    EXPECT_TRUE(link->messages[0].contains(QStringLiteral(" 1) ")));
    EXPECT_TRUE(link->messages[0].endsWith(QStringLiteral(" (RunGraph)")));
    EXPECT_TRUE(link->messages[1].contains(QStringLiteral(" 2) ")));
    EXPECT_EQ(m.txtComando->text(), QStringLiteral("160"));

    // A failed stop keeps the activity; a good one ends it.
    link->device->injectFault({sim::SimFault::NoAnswer, 0, 150, 5});
    StopGrafico();
    EXPECT_TRUE(gAttGrafico);
    StopGrafico();
    EXPECT_FALSE(gAttGrafico);

    // On the HART modem link nothing is started or stopped.
    link->device->requests.clear();
    gModCom = 1;
    StartGrafico();
    gAttGrafico = true;
    StopGrafico();
    EXPECT_TRUE(link->device->requests.empty());
}

// The stream of the simulated positioner: every sample arrives and is
// decoded (the receive names no polling address). When the device falls
// silent, the direct link's empty answer (error 10, code 1) ends the
// capture as a time-out does.
TEST_F(Commands, FastCaptureReceivesTheStreamAndEndsWhenTheDeviceFallsSilent)
{
    online();
    installAnswerDecoder();
    InstallFastCapture();
    double now = 0;
    link->device->setClock([&now] { return now; });
    frmMain &m = form<frmMain>();
    ASSERT_TRUE(SendCommand(0, 0, QString(), 1));
    gTipoGrafico = 0;
    StartGrafico();
    ASSERT_TRUE(gAttGrafico);
    link->messages.clear();

    now = 200; // seven samples due, one every 31.2 ms
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(m.RunGraph(2), 0) << i << " " << gPacket->GetError() << "/" << gPacket->GetErrorCode();
    EXPECT_GT(gNumPuntiFix, 0);
    EXPECT_EQ(gErrRunGraph, 0);
    EXPECT_TRUE(link->messages.isEmpty()) << qPrintable(link->messages.join(u'|'));

    // Nothing more comes: the graph timer ends the capture.
    m.TimerGraf->start();
    TimerGraf_Timer();
    EXPECT_EQ(gPacket->GetError(), 10);
    EXPECT_EQ(gPacket->GetErrorCode(), 1);
    EXPECT_FALSE(gAttGrafico);
    EXPECT_FALSE(m.TimerGraf->isActive());

    // With the graph window's "Ciclic" box ticked a capture that times out
    // starts the stream again.
    form<FrmGrafFix>().CkContinuo->setChecked(true);
    StartGrafico();
    ASSERT_TRUE(gAttGrafico);
    for (int i = 0; i < 20 && m.RunGraph(1) == 0; ++i) {
    } // the samples due at the start
    link->device->requests.clear();
    m.TimerGraf->start();
    TimerGraf_Timer();
    EXPECT_TRUE(gAttGrafico);
    int starts = 0;
    for (const auto &r : link->device->requests)
        starts += r.command == 150 && !r.data.empty() && r.data.back() == 1; // "1": start
    EXPECT_EQ(starts, 1);
}

} // namespace
