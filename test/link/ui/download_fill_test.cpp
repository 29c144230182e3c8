// A whole download against the in-process simulated positioner fills the
// main window's controls and the program's stores with the device's
// values, in their formats, for a QZ and a QZM device.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_ok.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "link/ui/decode_response.h"
#include "link/ui/download.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "params/features.h"
#include "params/sw_version.h"
#include "params/ui/sw_version_ui.h"
#include "params/ui/value_stores.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using sim::SimLink;

namespace {

class DownloadFillTest : public NmqzTest {
protected:
    // Device values that differ from what an empty window shows.
    static void setDeviceValues(sim::SimDevice &d)
    {
        d.setSingle(17, 2.5f);   // Kp opening
        d.setSingle(19, 0.0f);   // Ti opening: off
        d.setSingle(20, 250.0f); // Ti closing
        d.setLong(50, 125);      // dead band 1.25 %
        d.setLong(69, 50);       // offset map at 20 %: 2.50
        d.setLong(51, 250);      // lower limit 2.5 %
        d.setLong(64, 1234);     // close velocity limit 12.34 s
        d.setLong(58, 35);       // close cut-off 3.5 bar
        d.setLong(156, 1234);    // serial number
        d.setLong(30, 4321);     // user curve point 8: 43.21 %
        d.setByte(109, 4);       // service mode
        d.setByte(39, 2);        // travel-control flag 1: only 1 ticks it
        d.setByte(44, 1);        // close velocity limit enabled
        d.setByte(119, 25);      // sweep pressure 2.5 bar
        d.setByte(132, 7);       // damping factor opening
        d.setLong(81, 123);      // calibration point, port B at 0 bar
    }
};

} // namespace

TEST_F(DownloadFillTest, QzDeviceFillsTheWindows)
{
    ScriptedMsgBox boxes;
    SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
    setDeviceValues(*link.device);
    link.device->setLong(191, 0);      // stability control off
    link.device->setLong(196, 1250);   // quick exit at 0 %: 12.50
    link.device->setByte(188, 1);      // quick exit at 100 % on
    link.device->setByte(201, 1);      // pressure safety shut-down on
    InstallSWVersionWindows();
    InstallActivities(form<frmMain>());
    installAnswerDecoder();
    ASSERT_TRUE(IdentificaDispositivo());
    ASSERT_TRUE(DownloadConfigurazione(0).ok());
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download ok"));

    frmMain &m = form<frmMain>();
    // Single values.
    EXPECT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(m.TCfg_Param(2)->text(), QStringLiteral("0"));
    EXPECT_FALSE(m.CckCfg_Param(2)->isChecked());
    EXPECT_EQ(m.TCfg_Param(3)->text(), QStringLiteral("250"));
    EXPECT_TRUE(m.CckCfg_Param(3)->isChecked());
    // 32-bit values with their scales.
    EXPECT_EQ(m.TDeadBand->text(), QStringLiteral("1.25"));
    EXPECT_EQ(gBandaMorta, 125.0);
    EXPECT_EQ(m.TCfg_Param(10)->text(), QStringLiteral("2.50"));
    EXPECT_EQ(m.TCfg_Param(27)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(m.TCfg_Param(31)->text(), QStringLiteral("12.34"));
    EXPECT_EQ(m.TCfg_Param(40)->text(), QStringLiteral("3.5"));
    EXPECT_EQ(m.TCfg_Param(94)->text(), QStringLiteral("OFF"));
    EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P0001234"));
    // Byte values.
    EXPECT_EQ(gServiceMode, 4);
    EXPECT_FALSE(m.CckCfg_Param(19)->isChecked());
    EXPECT_TRUE(m.CckCfg_Param(23)->isChecked());
    EXPECT_EQ(m.TCfg_Param(44)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(m.TCfg_Param(42)->text(), QStringLiteral("7"));
    // By device code: quick exit, safety shut-down, calibration points.
    EXPECT_EQ(m.TQuickExit0->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(m.CkQExit100->isChecked());
    EXPECT_TRUE(form<FrmDigOutsCfg>().CkPressureSSD->isChecked());
    EXPECT_EQ(form<FrmCalibration>().TPB0bar->text(), QStringLiteral("123"));
    // The firmware text and the version record.
    EXPECT_EQ(form<frmAbout>().TCfg_Param_83->text(), QStringLiteral("QZN_2.4.000 H"));
    EXPECT_EQ(gDeviceSWVersion.Major, 2);
    EXPECT_EQ(gDeviceSWVersion.Minor, 4);
    EXPECT_TRUE(gConfigLetta);
}

TEST_F(DownloadFillTest, QzmDeviceFillsTheWindows)
{
    ScriptedMsgBox boxes;
    SimLink link(sim::Family::QZM, QStringLiteral("MZN_2.3.004 H"), false, true);
    setDeviceValues(*link.device);
    link.device->setLong(191, 7);    // stability control factor
    link.device->setLong(203, -15);  // inner-loop DAC offset
    link.device->setLong(206, 321);  // spool correction
    InstallSWVersionWindows();
    InstallActivities(form<frmMain>());
    installAnswerDecoder();
    ASSERT_TRUE(IdentificaDispositivo());
    ASSERT_TRUE(DownloadConfigurazione(0).ok());
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download ok"));

    frmMain &m = form<frmMain>();
    EXPECT_TRUE(IsQZMFamily());
    EXPECT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(m.CckCfg_Param(3)->isChecked());
    EXPECT_EQ(m.TDeadBand->text(), QStringLiteral("1.25"));
    EXPECT_EQ(m.TCfg_Param(31)->text(), QStringLiteral("12.34"));
    EXPECT_EQ(m.TCfg_Param(94)->text(), QStringLiteral("7"));
    EXPECT_EQ(gServiceMode, 4);
    EXPECT_TRUE(m.CckCfg_Param(23)->isChecked());
    EXPECT_EQ(m.TCfg_Param(44)->text(), QStringLiteral("2.5"));
    // The QZM-only values by device code.
    EXPECT_EQ(form<FrmCalibration>().TILDacOffset->text(), QStringLiteral("-15"));
    EXPECT_EQ(form<FrmCalibration>().TSpoolCorrection->text(), QStringLiteral("321"));
    EXPECT_EQ(form<FrmCalibration>().TPB0bar->text(), QStringLiteral("123"));
    // A QZM device has no quick exit: the device was never asked for it.
    for (const auto &[cmd, code] : link.seen())
        EXPECT_TRUE(code != 188 && code != 196) << cmd;
    EXPECT_TRUE(form<frmAbout>().TCfg_Param_83->text().endsWith(QStringLiteral("_2.3.004 H")));
    EXPECT_EQ(gDeviceSWVersion.Build, 4);
}
