// Parameter answers (commands 128 to 133 and 135): what lands in the main
// window's parameter controls, the other windows and the stores, and the
// further effects of a few write echoes.
#include "common/ui/forms.h"
#include "decode_test_fixture.h"
#include "device/ui/frm_board_type.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_misc_par.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_table.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "params/cal_messages.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/ui/value_stores.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

namespace {

class DecodeParamsTest : public DecodeTest {
protected:
    QStringList calls;            // the list selections the decoder made, in order
    int16_t failPositionList = 4; // what the fail position list shows

    void SetUp() override
    {
        DecodeTest::SetUp();
        optionListHooks().setDataCmbCfgParam = [this](int16_t i, int16_t c) {
            calls << QStringLiteral("SetData_CmbCfg_Param %1 %2").arg(i).arg(c);
        };
        optionListHooks().getCmbCfgParamValue = [this](int16_t i) { return i == 48 ? failPositionList : int16_t(4); };
        gPasswordLevel = 2;
        form<frmMain>().LbWarning->clear();
        // Online, the device identified: the writes the decoder makes itself
        // go out at once.
        gPortCom = 1;
        InstallActivities(form<frmMain>());
        form<frmMain>().txtLongAddress->setText(QStringLiteral("2682010203"));
    }

    // The main window's warning banner, which the interface state writes
    // for every service mode, since the last call (empty: the interface
    // state was not refreshed).
    QString banner()
    {
        QLabel *w = form<frmMain>().LbWarning;
        const QString text = w->text();
        w->clear();
        return text;
    }
    // The command and parameter code of every request sent since the last
    // call.
    std::vector<std::pair<int, int>> sent()
    {
        std::vector<std::pair<int, int>> r;
        const std::vector<int> cmds = commandsSent();
        for (size_t k = 0; k < port->requests.size(); ++k) {
            const Bytes &f = port->requests[k];
            size_t i = 0;
            while (i < f.size() && f[i] == 0xFF)
                ++i;
            const size_t data = i + (i < f.size() && f[i] == 0x82 ? 8 : 4);
            r.emplace_back(cmds[k], data + 1 < f.size() ? f[data] << 8 | f[data + 1] : -1);
        }
        port->requests.clear();
        return r;
    }
};

using Sent = std::vector<std::pair<int, int>>;
const QString kChanging = QStringLiteral("Changing Parameters\r\nValve can move !");
const QString kOutOfService = QStringLiteral("To Change Parameters\r\nSystem must be OUT of SERVICE");

QLineEdit *mainField(int i) { return form<frmMain>().TCfg_Param(i); }

// Read answers of a value of each kind with the scale and format of its
// parameter.
TEST_F(DecodeParamsTest, ValuesReachTheirFieldsWithScaleAndFormat)
{
    struct Case {
        uint8_t cmd;
        int code;
        Bytes value;
        std::function<QLineEdit *()> field;
        QString text;
    };
    frmMain &m = form<frmMain>();
    const std::vector<Case> cases{
        {129, 17, beSingle(12.34f), [] { return mainField(0); }, "12.3"},   // proportional gain
        {129, 21, beSingle(30.6f), [] { return mainField(4); }, "31"},      // derivative time
        {129, 22, beSingle(7.125f), [] { return mainField(5); }, "7"},
        {131, 50, be32(125), [&] { return m.TDeadBand; }, "1.25"},          // dead band
        {131, 68, be32(50), [] { return mainField(9); }, "2.50"},            // offset map 10 %
        {131, 51, be32(1234), [] { return mainField(27); }, "12.3"},         // travel limit
        {131, 64, be32(-250), [] { return mainField(31); }, "-2.50"},        // velocity limit
        {131, 157, be32(150), [] { return mainField(77); }, "1.50"},         // cut-off point
        {131, 58, be32(35), [] { return mainField(40); }, "3.5"},            // cut-off pressure
        {131, 129, be32(4550), [] { return mainField(38); }, "45.50"},       // set-point
        {131, 129, be32(4550), [] { return form<FrmTable>().TReqPos; }, "45.50"},
        {131, 111, be32(15), [] { return mainField(36); }, "Operation failed"},
        {131, 162, be32(3), [] { return mainField(37); }, "Calibration in progress (step 3)"},
        {131, 191, be32(0), [] { return mainField(94); }, "OFF"},            // stability control
        {131, 191, be32(7), [] { return mainField(94); }, "7"},
        {131, 128, be32(1500), [] { return mainField(47); }, "1500"},
        {131, 110, be32(300), [] { return mainField(50); }, "300"},
        {133, 132, {7}, [] { return mainField(42); }, "7"},                  // damping factor
        {133, 119, {25}, [] { return mainField(44); }, "2.5"},               // sweep pressure
        {133, 90, {0}, [] { return form<frmAbout>().TClDataSource; }, GetCalDataSourceMsg(0)},
        {133, 49, {2}, [] { return form<FrmMiscPar>().TCfg_Param(1001); }, "2"},
        // Device codes outside the table.
        {131, 81, be32(812), [] { return form<FrmCalibration>().TPB0bar; }, "812"},
        {131, 87, be32(40), [] { return form<FrmCalibration>().TPIL0bar; }, "40"},
        {131, 87, be32(40), [] { return form<FrmMiscPar>().TCfg_Param(1000); }, "40"},
        {131, 127, be32(-3), [] { return form<FrmCalibration>().TPILRaw; }, "-3"},
        {131, 196, be32(250), [&] { return m.TQuickExit0; }, "2.50"},
        {131, 206, be32(11), [] { return form<FrmCalibration>().TSpoolCorrection; }, "11"},
        {133, 197, {95}, [&] { return m.TQuickExit100; }, "0.95"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("cmd %1 code %2").arg(c.cmd).arg(c.code).toStdString());
        EXPECT_EQ(paramAnswer(c.cmd, c.code, c.value), 0);
        EXPECT_EQ(c.field()->text(), c.text);
    }
    EXPECT_EQ(gBandaMorta, 125);
    EXPECT_EQ(GetAutoConfigResult(), 3);
}

// The friction of a QZM device (code 164, thousandths) lands in the main
// window's own friction field.
TEST_F(DecodeParamsTest, FrictionReachesTheMainWindowsField)
{
    auto *friction = form<frmMain>().findChild<QLineEdit *>(QStringLiteral("txtAttrito"));
    ASSERT_NE(friction, nullptr);
    EXPECT_TRUE(friction->isReadOnly());
    EXPECT_EQ(paramAnswer(131, 164, be32(1500)), 0);
    EXPECT_EQ(friction->text(), QStringLiteral("1.50"));
    EXPECT_EQ(paramAnswer(131, 164, be32(-25)), 0);
    EXPECT_EQ(friction->text(), QStringLiteral("-0.03"));
}

TEST_F(DecodeParamsTest, IntegralTimeSetsItsEnableBoxFromTheField)
{
    frmMain &m = form<frmMain>();
    EXPECT_EQ(paramAnswer(129, 19, beSingle(250)), 0);
    EXPECT_EQ(mainField(2)->text(), QStringLiteral("250"));
    EXPECT_TRUE(m.CckCfg_Param(2)->isChecked());
    EXPECT_EQ(paramAnswer(129, 19, beSingle(0)), 0);
    EXPECT_EQ(mainField(2)->text(), QStringLiteral("0"));
    EXPECT_FALSE(m.CckCfg_Param(2)->isChecked());
    EXPECT_EQ(paramAnswer(129, 20, beSingle(80)), 0); // closing
    EXPECT_TRUE(m.CckCfg_Param(3)->isChecked());
}

TEST_F(DecodeParamsTest, CheckBoxesAndLists)
{
    frmMain &m = form<frmMain>();
    // Travel-control flag: only 1 ticks it.
    EXPECT_EQ(paramAnswer(133, 39, {1}), 0);
    EXPECT_EQ(m.CckCfg_Param(19)->checkState(), Qt::Checked);
    EXPECT_EQ(paramAnswer(133, 39, {2}), 0);
    EXPECT_EQ(m.CckCfg_Param(19)->checkState(), Qt::Unchecked);
    EXPECT_EQ(paramAnswer(133, 117, {1}), 0); // switched control enable
    EXPECT_EQ(m.CckCfg_Param(45)->checkState(), Qt::Checked);
    // Quick-exit switches: any non-zero byte ticks.
    EXPECT_EQ(paramAnswer(133, 188, {5}), 0);
    EXPECT_TRUE(m.CkQExit100->isChecked());
    EXPECT_EQ(paramAnswer(133, 195, {0}), 0);
    EXPECT_FALSE(m.CkQExit0->isChecked());
    EXPECT_EQ(paramAnswer(133, 201, {1}), 0);
    EXPECT_TRUE(form<FrmDigOutsCfg>().CkPressureSSD->isChecked());

    // Pressure fall-back list: an entry beyond the list selects none.
    m.CmbPressureFallBack->clear();
    m.CmbPressureFallBack->addItems({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(paramAnswer(133, 198, {1}), 0);
    EXPECT_EQ(m.CmbPressureFallBack->currentIndex(), 1);
    EXPECT_EQ(paramAnswer(133, 198, {2}), 0);
    EXPECT_EQ(m.CmbPressureFallBack->currentIndex(), -1);

    // Board type.
    EXPECT_EQ(paramAnswer(133, 207, {1}), 0);
    EXPECT_TRUE(form<FrmBoardType>().Option1->isChecked());

    // A list parameter selects by code and refreshes the interface state.
    calls.clear();
    banner();
    EXPECT_EQ(paramAnswer(133, 47, {9}), 0); // characterization
    EXPECT_EQ(calls, QStringList{QStringLiteral("SetData_CmbCfg_Param 26 9")});
    EXPECT_EQ(banner(), kChanging);
    // The fail position also turns the tuning captions.
    calls.clear();
    failPositionList = 1;
    m.LCfg_Param(0)->clear();
    EXPECT_EQ(paramAnswer(133, 133, {1}), 0);
    EXPECT_EQ(calls, QStringList{QStringLiteral("SetData_CmbCfg_Param 48 1")});
    EXPECT_EQ(m.LCfg_Param(0)->text(), QStringLiteral(" Kp closing"));
    EXPECT_EQ(banner(), kChanging);
    calls.clear();
    EXPECT_EQ(paramAnswer(133, 149, {1}), 0); // analog feedback: the list only
    EXPECT_EQ(calls, QStringList{QStringLiteral("SetData_CmbCfg_Param 67 1")});
    EXPECT_TRUE(banner().isEmpty());
}

TEST_F(DecodeParamsTest, ServiceModeIsStoredAndDrivesTheInterface)
{
    frmMain &m = form<frmMain>();
    EXPECT_EQ(paramAnswer(133, 109, {3}), 0);
    EXPECT_EQ(gServiceMode, 3);
    EXPECT_EQ(calls, QStringList{QStringLiteral("SetData_CmbCfg_Param 18 3")});
    EXPECT_EQ(banner(), kOutOfService) << "the interface follows the mode of the answer";

    // The echo of a write of a manual mode also reads the manual drive.
    calls.clear();
    sent();
    port->replies.push_back(answerFrame(132, cat({be16(109), {1}})));
    port->replies.push_back(answerFrame(131, cat({be16(128), be32(1500)})));
    EXPECT_EQ(exchangeQueued(132, 109, QStringLiteral("1")), 0);
    EXPECT_EQ(gServiceMode, 1);
    EXPECT_EQ(calls, QStringList{QStringLiteral("SetData_CmbCfg_Param 18 1")});
    EXPECT_EQ(sent(), (Sent{{132, 109}, {131, 128}}));
    EXPECT_EQ(mainField(47)->text(), QStringLiteral("1500"));
    EXPECT_EQ(banner(), kChanging);
    EXPECT_FALSE(mainField(47)->isHidden()) << "manual drive shown in mode 1";
    EXPECT_EQ(m.LCfg_Param(47)->text(), QStringLiteral("bits"));
    // A read of the same mode does not.
    EXPECT_EQ(paramAnswer(133, 109, {1}), 0);
    EXPECT_EQ(sent(), (Sent{{133, 109}}));
}

TEST_F(DecodeParamsTest, PositionSensorValuesReachEveryWindowThatShowsThem)
{
    frmMain &m = form<frmMain>();
    FrmSetupPosSens &pos = form<FrmSetupPosSens>();
    EXPECT_EQ(paramAnswer(131, 60, be32(312)), 0);
    EXPECT_EQ(mainField(7)->text(), QStringLiteral("312"));
    EXPECT_EQ(pos.TCurrPosADCLimits(0)->text(), QStringLiteral("312"));
    EXPECT_EQ(form<FrmCalibration>().TMinSensPos->text(), QStringLiteral("312"));
    EXPECT_EQ(paramAnswer(131, 61, be32(3900)), 0);
    EXPECT_EQ(pos.TCurrPosADCLimits(1)->text(), QStringLiteral("3900"));
    EXPECT_EQ(form<FrmCalibration>().TMaxSensPos->text(), QStringLiteral("3900"));
    EXPECT_EQ(paramAnswer(131, 1, be32(2048)), 0);
    EXPECT_EQ(mainField(35)->text(), QStringLiteral("2048"));
    EXPECT_EQ(pos.TCurrPosADCReading->text(), QStringLiteral("2048"));
    EXPECT_EQ(form<FrmCalibration>().TActSensPos->text(), QStringLiteral("2048"));
    // The limit markers and the reading slider of both windows follow.
    EXPECT_EQ(m.SliderPosADC->value(), 2048);
    EXPECT_EQ(pos.SliderPosADC->value(), 2048);
    const int mainLow = m.PictureLimitPosADC(0)->x(), wizLow = pos.PictureLimitPosADC(0)->x();
    EXPECT_LT(mainLow, m.PictureLimitPosADC(1)->x());
    EXPECT_LT(wizLow, pos.PictureLimitPosADC(1)->x());
    EXPECT_EQ(paramAnswer(131, 60, be32(2000)), 0);
    EXPECT_GT(m.PictureLimitPosADC(0)->x(), mainLow);
    EXPECT_GT(pos.PictureLimitPosADC(0)->x(), wizLow);
}

TEST_F(DecodeParamsTest, StoresAndSetUpAccessors)
{
    EXPECT_EQ(paramAnswer(131, 23, be32(5000)), 0);  // user curve point 1
    EXPECT_EQ(paramAnswer(131, 38, be32(10000)), 0); // point 16
    EXPECT_EQ(paramAnswer(131, 144, be32(70000)), 0); // OUT2 event mask
    EXPECT_EQ(paramAnswer(131, 134, be32(2550)), 0); // position limit 1
    EXPECT_EQ(paramAnswer(133, 136, {45}), 0);       // minimum supply pressure
    EXPECT_TRUE(banner().isEmpty());
    EXPECT_EQ(paramAnswer(133, 161, {1}), 0);        // actuator type
    EXPECT_EQ(banner(), kChanging);
    EXPECT_EQ(paramAnswer(133, 167, {0}), 0);        // booster
    EXPECT_EQ(banner(), kChanging);
    EXPECT_EQ(paramAnswer(133, 163, {60}), 0);       // nominal supply pressure
    EXPECT_TRUE(banner().isEmpty());
    EXPECT_EQ(paramAnswer(133, 166, {4}), 0);        // actuator size
    EXPECT_EQ(banner(), kChanging);
    // The 4 mA position redraws the 0-100 % picture.
    gFailPosition = 0;
    form<frmMain>().Image0_100Position->setVisible(false);
    EXPECT_EQ(paramAnswer(133, 46, {1}), 0);
    EXPECT_FALSE(form<frmMain>().Image0_100Position->isHidden());
    EXPECT_TRUE(calls.isEmpty());
    FrmDigOutsCfg &outs = form<FrmDigOutsCfg>();
    EXPECT_EQ(outs.TCfg_Param_72_74(1)->text(), QStringLiteral("25.50"));
    EXPECT_EQ(outs.TCfg_Param_72_74(3)->text(), QStringLiteral("4.5"));
    EXPECT_TRUE(form<FrmSetupActType>().OptCfg_Param_81(1)->isChecked());
    EXPECT_EQ(GetActuatorType(), 1);
    EXPECT_TRUE(form<frmMain>().TDEVVAR(5)->isHidden()); // single acting: no DP row
    EXPECT_TRUE(form<FrmSetupBoostType>().OptCfg_Param_85(0)->isChecked());
    EXPECT_EQ(form<FrmSetupNSupplyPress>().TCfg_Param_82->text(), QStringLiteral("6.0"));
    EXPECT_EQ(form<FrmSetupActSize>().SliCfg_Param_84->value(), 4);
    EXPECT_EQ(form<FrmSetupActSize>().CckCfg_Param_84->checkState(), Qt::Unchecked);
    EXPECT_EQ(GetUserCurvePoint(1), 50.0f);
    EXPECT_EQ(GetUserCurvePoint(16), 100.0f);
    EXPECT_EQ(GetCfgPar68_69(2), 70000 & 65535);
    // The 4 mA position: opposite to the fail position.
    EXPECT_EQ(g4mAPosition, 1);
    EXPECT_EQ(paramAnswer(131, 180, be32(0x2803)), 0); // minimum tool version
    EXPECT_EQ(CurrentMinToolVersionText(), QStringLiteral("2.8.003"));
}

TEST_F(DecodeParamsTest, SerialNumberAndItsWriteEcho)
{
    QStringList longAddress;
    linkHooks().setLongAddressText = [&](const QString &t) { longAddress << t; };
    frmMain &m = form<frmMain>();
    EXPECT_EQ(paramAnswer(131, 156, be32(16777215)), 0);
    EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P???????"));
    EXPECT_EQ(paramAnswer(131, 156, be32(1234)), 0);
    EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P0001234"));
    EXPECT_EQ(mainField(49)->text(), QStringLiteral("0004D2"));
    EXPECT_TRUE(longAddress.isEmpty()); // a read keeps the long address

    EXPECT_EQ(paramAnswer(130, 156, be32(99)), 0);
    EXPECT_EQ(longAddress, QStringList{QString()});
    EXPECT_EQ(form<FrmCalibration>().TSerialNr->text(), QStringLiteral("99"));
}

TEST_F(DecodeParamsTest, AnalogOutputLimitsAndTheirWriteEcho)
{
    EXPECT_EQ(paramAnswer(131, 147, be32(500)), 0);
    EXPECT_EQ(mainField(75)->text(), QStringLiteral("500"));
    EXPECT_EQ(form<FrmCalibration>().T4mAOutDac->text(), QStringLiteral("500"));
    EXPECT_EQ(GetParamCache(75), 0) << "a read does not mark the limit as read from the device";
    EXPECT_TRUE(banner().isEmpty());
    EXPECT_EQ(paramAnswer(130, 148, be32(3900)), 0);
    EXPECT_EQ(form<FrmCalibration>().T20mAOutDac->text(), QStringLiteral("3900"));
    EXPECT_EQ(GetParamCache(76), -1);
    EXPECT_EQ(banner(), kChanging);
}

TEST_F(DecodeParamsTest, TuningEchoesCopyToTheTwinOnlyInMonoMode)
{
    frmMain &m = form<frmMain>();
    // Without MONO nothing is copied.
    EXPECT_EQ(paramAnswer(128, 17, beSingle(2)), 0);
    EXPECT_EQ(sent(), (Sent{{128, 17}}));

    m.CckTuningMONO->setChecked(true);
    sent();
    EXPECT_EQ(paramAnswer(129, 17, beSingle(2)), 0); // a read never copies
    EXPECT_EQ(sent(), (Sent{{129, 17}}));
    // An echo, then the twin's echo of the copy the decoder writes.
    struct Case {
        uint8_t cmd;
        int code;
        Bytes value;
        int twin; // parameter index of the twin; -1 none
    } cases[] = {
        {128, 17, beSingle(2), 1},  // Kp opening
        {128, 18, beSingle(2), -1}, // the closing twin itself
        {130, 65, be32(100), 31},   // open velocity limit
        {132, 45, {1}, 23},         // velocity limit enable
        {132, 132, {3}, 46},        // damping factor opening
    };
    for (const Case &c : cases) {
        port->replies.push_back(answerFrame(c.cmd, cat({be16(c.code), c.value})));
        Sent expected{{c.cmd, c.code}};
        if (c.twin >= 0) {
            const int twinCode = GetParCode(int16_t(c.twin));
            port->replies.push_back(answerFrame(c.cmd, cat({be16(twinCode), c.value})));
            expected.emplace_back(c.cmd, twinCode);
        }
        EXPECT_EQ(exchangeQueued(c.cmd, c.code, QStringLiteral("0")), 0) << c.code;
        EXPECT_EQ(sent(), expected) << c.code;
    }
    EXPECT_EQ(mainField(1)->text(), mainField(0)->text());
    EXPECT_EQ(mainField(46)->text(), mainField(42)->text());
    EXPECT_TRUE(m.CckCfg_Param(23)->isChecked());
}

// The copy to the twin is a whole nested exchange decoded before the outer
// answer goes on; the outer answer keeps what it had read, and the change
// handlers stay blocked until the outer decoding ends.
TEST_F(DecodeParamsTest, NestedExchangeInsideTheDecoder)
{
    frmMain &m = form<frmMain>();
    m.CckTuningMONO->setChecked(true);
    std::vector<bool> blocked;
    QObject::connect(mainField(31), &QLineEdit::textChanged, [&] { blocked.push_back(gBloccoEventi); });
    gBloccoEventi = false;
    sent();
    port->replies.push_back(answerFrame(130, cat({be16(65), be32(4200)})));
    port->replies.push_back(answerFrame(130, cat({be16(64), be32(4200)})));
    EXPECT_EQ(exchangeQueued(130, 65, QStringLiteral("0")), 0);
    EXPECT_EQ(sent(), (Sent{{130, 65}, {130, 64}}));
    EXPECT_EQ(mainField(32)->text(), QStringLiteral("42.00"));
    EXPECT_EQ(mainField(31)->text(), QStringLiteral("42.00"));
    ASSERT_FALSE(blocked.empty());
    EXPECT_EQ(blocked, std::vector<bool>(blocked.size(), true));
    EXPECT_FALSE(gBloccoEventi);

    // Service mode: the nested read runs first, the interface state after it
    // is set with the mode of the outer answer and the flag still held.
    blocked.clear();
    QLineEdit *drive = mainField(47);
    drive->setEnabled(false);
    struct Watch : QObject {
        std::vector<bool> *seen;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::EnabledChange)
                seen->push_back(gBloccoEventi);
            return false;
        }
    } watch;
    watch.seen = &blocked;
    drive->installEventFilter(&watch);
    port->replies.push_back(answerFrame(132, cat({be16(109), {2}})));
    port->replies.push_back(answerFrame(131, cat({be16(128), be32(777)})));
    EXPECT_EQ(exchangeQueued(132, 109, QStringLiteral("2")), 0);
    drive->removeEventFilter(&watch);
    EXPECT_EQ(sent(), (Sent{{132, 109}, {131, 128}}));
    EXPECT_EQ(drive->text(), QStringLiteral("777"));
    EXPECT_EQ(m.LCfg_Param(47)->text(), QStringLiteral("mbar")) << "the interface state of mode 2";
    EXPECT_EQ(gServiceMode, 2);
    EXPECT_EQ(blocked, std::vector<bool>{true});
    EXPECT_FALSE(gBloccoEventi);
}

TEST_F(DecodeParamsTest, FirmwareVersionTextReachesTheVersionCheck)
{
    QStringList shown;
    int adapted = 0;
    swVersionHooks().showDeviceVersionText = [&](const QString &t) { shown << t; };
    swVersionHooks().adaptMainWindow = [&] { ++adapted; };

    // 14 data bytes: nothing.
    EXPECT_EQ(exchange(135, answerFrame(135, cat({be16(165), Bytes(10, 0x41)})), 165), 0);
    // Another parameter's text: nothing.
    EXPECT_EQ(exchange(135, answerFrame(135, cat({be16(17), packed(QStringLiteral("QZN_2.4.000 H   "))})), 17), 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(adapted, 0);

    EXPECT_EQ(exchange(135, answerFrame(135, cat({be16(165), packed(QStringLiteral("QZN_2.4.000 H   "))})), 165), 0);
    EXPECT_EQ(shown, QStringList{QStringLiteral("QZN_2.4.000 H")});
    EXPECT_EQ(DeviceSWVersionText(), QStringLiteral("QZN_2.4.000 H"));
    EXPECT_EQ(gDeviceSWVersion.Major, 2);
    EXPECT_EQ(gDeviceSWVersion.Minor, 4);
    EXPECT_EQ(gDeviceSWVersion.Family, FamilyQZ);
    EXPECT_FALSE(LastSWCompatibility().toolVersionText.isEmpty());
    EXPECT_EQ(adapted, 1);
}

TEST_F(DecodeParamsTest, CodesNobodyKnowsChangeNothing)
{
    frmMain &m = form<frmMain>();
    EXPECT_EQ(paramAnswer(131, 999, be32(5)), 0);
    EXPECT_EQ(paramAnswer(133, 999, {5}), 0);
    EXPECT_EQ(paramAnswer(129, 999, beSingle(5)), 0);
    // Status words: nothing shown from a parameter read.
    EXPECT_EQ(paramAnswer(131, 173, be32(5)), 0);
    EXPECT_EQ(mainField(86)->text(), QString());
    // A single-precision answer for a parameter without a text field.
    EXPECT_EQ(paramAnswer(129, 50, beSingle(5)), 0);
    EXPECT_EQ(m.TDeadBand->text(), QString());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(banner().isEmpty());
}

} // namespace
