// The calibration, set-up wizard and device-function windows: every control
// the rest of the tool reads, writes or enables exists under its name with
// its caption, and the few procedures they already carry behave.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "support/control_table.h"
#include "device/ui/frm_4ma_position.h"
#include "device/ui/frm_alert_act.h"
#include "device/ui/frm_alert_cal.h"
#include "device/ui/frm_board_type.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_dyn_var.h"
#include "device/ui/frm_fail_position.h"
#include "device/ui/frm_misc_par.h"
#include "device/ui/frm_pressurize_ab.h"
#include "device/ui/frm_q_exit100_en.h"
#include "device/ui/frm_remote_events.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_end.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_setup_tune.h"
#include "device/ui/frm_table.h"
#include "mainwin/run_state.h"
#include "test_support.h"

#include <QCheckBox>
#include <QSlider>
#include <array>

namespace {

// Drives the windows directly, with no device attached: a test fills controls, globals or byte
// arrays, calls one window procedure and reads the result back from the controls. form<T>() gives
// access to a window that other code shares, so a value stored through one window can be checked
// in another. Several tests count on the windows being in their starting state, and within a test
// the steps build on each other, so their order matters. The first test is driven by a table, for
// which this template wraps each window type in a function of one common signature.
template <class T> std::function<QWidget *()> windowMaker()
{
    // The lambda captures nothing and asks for the window only when called, so building the table
    // does not by itself touch any window. The cast gives every entry the same return type,
    // whatever the window class.
    return [] { return static_cast<QWidget *>(&form<T>()); };
}

// Adds nothing to NmqzTest; it only gives these tests a group name of their own.
class DeviceWindows : public NmqzTest {};

TEST_F(DeviceWindows, EveryNamedControlExistsWithItsCaption)
{
    // Each row holds the window's name, its maker, its caption and its controls. A control is a
    // name with an optional caption; picture, slider and shape entries give the name alone. A name
    // with a number in parentheses, such as TX(16), is one element of an indexed group, and the
    // numbering need not start at 0: TDEVVAR runs from 3 to 5 here. Captions are written with
    // their leading blanks, double spaces and odd spellings, so a change of caption in a window
    // has to be matched here exactly.
    const std::vector<ExpectedWindow> table = {
        {"FrmCalibration", windowMaker<FrmCalibration>(), "CALIBRATION",
         {{"FrmSensorPos", "Sensor Position Calibration"}, {"FrmLoopCal", "Inner Loop Calibration"},
          {"TMinSensPos", ""}, {"TMaxSensPos", ""}, {"TPB0bar", ""}, {"TPB3bar", ""}, {"TPI0bar", ""},
          {"TPI3bar", ""}, {"TPA0bar", ""}, {"TPA3bar", ""}, {"TPIL0bar", ""}, {"TPIL3bar", ""},
          {"T4mAAdc", ""}, {"T20mAAdc", ""}, {"T4mAOutDac", ""}, {"T20mAOutDac", ""}, {"TSerialNr", ""},
          {"LbSerialNr", ""}, {"TILDacOffset", ""}, {"TSpoolCorrection", ""}, {"TBoardType", ""},
          {"TActmAInp", ""}, {"TPBRaw", ""}, {"TPIRaw", ""}, {"TPARaw", ""}, {"TPILRaw", ""},
          {"TActSensPos", ""}, {"TActPos", ""}, {"TmAInput", ""}, {"TDEVVAR(3)", ""}, {"TDEVVAR(4)", ""},
          {"TDEVVAR(5)", ""}, {"LDEVVARUI(3)", "bar"}, {"LDEVVARUI(4)", "bar"}, {"LDEVVARUI(5)", "bar"},
          {"LbIL0bar", "DAC 0 bar cal point"}, {"LbILDacOffset", "DAC Offset"},
          {"LbIL3bar", "SPOOL 0 bar cal point"}, {"LbSpoolCorrection", "Spool Correction"},
          {"LbBoardType", "Board Type"}}},
        {"FrmSetupIni", windowMaker<FrmSetupIni>(), "Set-up Wizard",
         {{"LCfg_Param_48", "signal fail valve open or close ?"}, {"CmbCfg_Param_48", "'Please Select'"},
          {"CmdNext", "Next >"}}},
        {"FrmSetupPosSens", windowMaker<FrmSetupPosSens>(), "Set-up Wizard",
         {{"TCurrPosADCLimits(0)", ""}, {"TCurrPosADCLimits(1)", ""}, {"TCurrPosADCReading", ""},
          {"SliderPosADC"}, {"PicturePosADC"}, {"PictureLimitPosADC(0)"}, {"PictureLimitPosADC(1)"},
          {"PictureValidLimitPosADC(0)"}, {"PictureValidLimitPosADC(1)"}, {"CmdNext", "Next >"},
          {"CmdPosSensorAdjust", "Position Sensor Adjustment"}}},
        {"FrmSetupActSize", windowMaker<FrmSetupActSize>(), "Set-up Wizard",
         {{"SliCfg_Param_84"}, {"CckCfg_Param_84", "Don't know"}, {"ShapeActSizeCfg"}, {"CmdNext", "Next >"}}},
        {"FrmSetupActType", windowMaker<FrmSetupActType>(), "Set-up Wizard",
         {{"OptCfg_Param_81(1)"}, {"OptCfg_Param_81(2)"}, {"OptCfg_Param_81(3)"}, {"LCfg_Param_81(1)"},
          {"LCfg_Param_81(2)"}, {"LCfg_Param_81(3)"}, {"ShapeActTypeCfg"}, {"CmdNext", "Next >"}}},
        {"FrmSetupBoostType", windowMaker<FrmSetupBoostType>(), "Set-up Wizard",
         {{"LCfg_Param_85_Gen", "Does the actuator have boosters or quick exhaust fitted ?"},
          {"OptCfg_Param_85(0)"}, {"OptCfg_Param_85(1)"}, {"LCfg_Param_85(0)"}, {"LCfg_Param_85(1)"},
          {"ShapeBoostTypeCfg"}, {"CmdNext", "Next >"}}},
        {"FrmSetupNSupplyPress", windowMaker<FrmSetupNSupplyPress>(), "Set-up Wizard",
         {{"LCfg_Param_82", " Normal Supply Pressure"}, {"TCfg_Param_82", ""}, {"TELABVAR(1)", ""},
          {"CmdNext", "Next >"}}},
        {"FrmSetupTune", windowMaker<FrmSetupTune>(), "Set-up Wizard",
         {{"OptSetupTune(0)", "Control parameters and stroke"}, {"OptSetupTune(1)", "Only stroke"},
          {"OptSetupTune(2)", "Only control parameters"}, {"TxtSetupTuneError", ""}, {"PictureExc"},
          {"ProgBarSetupTune"}, {"CmdStart", "Start"}, {"CmdPrev", "< Previous"}, {"CmdCancel", "Cancel"},
          {"CmdAbort", "ABORT"}}},
        {"FrmSetupEnd", windowMaker<FrmSetupEnd>(), "Set-up Wizard", {{"LabelTipoTune", "Self Tune completed."}}},
        {"FrmDigOutsCfg", windowMaker<FrmDigOutsCfg>(), "Digital Outputs Configuration",
         {{"LCfg_Param_68", "OUT 1"}, {"LCfg_Param_69", "OUT 2"},
          {"LCfg_Param_68_69(0)", " Not IN SERVICE"}, {"LCfg_Param_68_69(1)", " Position Below Limit1"},
          {"LCfg_Param_68_69(2)", " Position Above Limit2"}, {"LCfg_Param_68_69(3)", " Pressure Fail (<min)"},
          {"LCfg_Param_68_69(4)", " Position Error (inst.)"}, {"LCfg_Param_68_69(5)", " Loop Current Fail"},
          {"CckCfg_Param_68(0)"}, {"CckCfg_Param_68(5)"}, {"CckCfg_Param_69(0)"}, {"CckCfg_Param_69(5)"},
          {"LCfg_Param_72_74(1)", " Position Limit 1 (%)"}, {"LCfg_Param_72_74(2)", " Position Limit 2 (%)"},
          {"LCfg_Param_72_74(3)", " Min PI Pressure (bar)"}, {"TCfg_Param_72_74(1)", ""},
          {"TCfg_Param_72_74(2)", ""}, {"TCfg_Param_72_74(3)", ""}, {"CkPressureSSD"},
          {"LbPressureSSD", " Pressure Safety Shut Down"}, {"ShapeDigOutsCfg"}}},
        {"FrmTable", windowMaker<FrmTable>(), "Transfer Function Curve",
         {{"MnuFile", "File"}, {"FrameTranFuncCurve", "Curve Data"}, {"LabelX", "X %"},
          {"LCfg_Param_51_66", "Y %"}, {"TX(1)", "0.00"}, {"TX(2)", "6.67"}, {"TX(16)", "100.00"},
          {"TY(1)", ""}, {"TY(16)", ""}, {"CmdInvia", "Send"}, {"TReqPos", ""}, {"TProbe", ""}}},
        {"FrmBoardType", windowMaker<FrmBoardType>(), "Board Type",
         {{"Option0", "HW rev. 1"}, {"Option1", "HW rev. 4"}, {"OptionUnk", "Unknown"}, {"CmdSend", "Send"},
          {"CmdCancel", "Cancel"}}},
        {"frmFailPosition", windowMaker<frmFailPosition>(), "Fail Position",
         {{"CmbOption", ""}, {"CmdInvia"}, {"CmdAnnulla"}}},
        {"frm4mAPosition", windowMaker<frm4mAPosition>(), "4mA Position",
         {{"CmbOption", ""}, {"Label1", "4mA Position is the same of Signal Position"}, {"LbPericoloGrave"},
          {"ImagePericoloGrave"}, {"CmdInvia"}, {"CmdAnnulla"}}},
        {"FrmMiscPar", windowMaker<FrmMiscPar>(), "Miscellaneus Parameters",
         {{"LCfg_Param(1000)", "Dac 0 bar Cal"}, {"LCfg_Param(1001)", "Configuration Done"},
          {"TCfg_Param(1000)", ""}, {"TCfg_Param(1001)", ""}}},
        {"FrmQExit100En", windowMaker<FrmQExit100En>(), "Parameter enabling condition",
         {{"LabelTitle", "You can change this parameter when all the following conditions are met:"},
          {"LbCondition(1)"}, {"LbCondition(2)", "Password Level2 has been entered"},
          {"LbCondition(3)", "System is Not \"In Service\""},
          {"LbCondition(4)", "Travel Control is  \"Cutoff\" or \"SoftCutoff\""},
          {"LbCondition(5)", "Quick Exit Is Checked"}, {"CkStatus(1)"}, {"CkStatus(2)"}, {"CkStatus(3)"},
          {"CkStatus(4)"}, {"CkStatus(5)"}, {"CmdOk", "Ok"}}},
        {"frmDynVar", windowMaker<frmDynVar>(), "DYNAMIC VARIABLES ASSIGNEMENT",
         {{"lbVar(0)", "PV"}, {"lbVar(1)", "SV"}, {"lbVar(2)", "TV"}, {"lbVar(3)", "QV"}, {"lbActual(0)", ""},
          {"lbActual(3)", ""}}},
        {"FrmRemoteEvents", windowMaker<FrmRemoteEvents>(), "",
         {{"LbListEvents", "EVENT LOG"}, {"ListEvents"}, {"CmdEraseEvents", "Erase All Events"},
          {"CmdRefresh", "Refresh"}, {"CmdOK", ""}}},
        {"FrmAlertAct", windowMaker<FrmAlertAct>(), "Alert",
         {{"LbActivity", ""}, {"LbWarning", ""}, {"CmdYes", "Yes"}, {"CmdNo", "No"}}},
        {"FrmAlertCal", windowMaker<FrmAlertCal>(), "Alert",
         {{"LbCalibration1", "Are you sure you want to start"}, {"LbCalibration2", "a calibration ?"},
          {"LbWarning", ""}, {"CmdCalibration", "Start Calibration"}, {"CmdCancel", "Cancel"}}},
        {"FrmPressurizeAB", windowMaker<FrmPressurizeAB>(), "Position Sensor Adjustement", {}},
    };
    checkWindows(table);
}

// Checks what the windows hold before any device value has been stored, so nothing here may call a
// procedure that fills them first.
TEST_F(DeviceWindows, NeutralStateBeforeAnythingIsKnown)
{
    // The slider's range is 1 to 10 and it rests at 5. The "Don't know" box has a third state
    // besides on and off, and the window must not count itself as modified merely because it was
    // created.
    auto &act = form<FrmSetupActSize>();
    EXPECT_EQ(act.SliCfg_Param_84->minimum(), 1);
    EXPECT_EQ(act.SliCfg_Param_84->maximum(), 10);
    EXPECT_EQ(act.SliCfg_Param_84->value(), 5);
    EXPECT_TRUE(act.CckCfg_Param_84->isTristate());
    EXPECT_FALSE(act.DatiModificati);
    EXPECT_FALSE(form<FrmSetupNSupplyPress>().FormDaSaltare);
    // All three options must start unchecked, so that no actuator type looks chosen before the
    // user or the device has supplied one.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(form<FrmSetupActType>().OptCfg_Param_81(i)->isChecked());
    EXPECT_EQ(form<FrmSetupPosSens>().SliderPosADC->maximum(), 4095);
    EXPECT_EQ(form<FrmSetupTune>().ProgBarSetupTune->maximum(), 1000);
    // isHidden() reads the widget's own hidden flag, so it tells something even though the window
    // was never shown; isVisible() would be false for every control here.
    EXPECT_TRUE(form<FrmSetupTune>().PictureExc->isHidden());
    EXPECT_EQ(form<FrmAlertCal>().DataAlertCal, -1);
    EXPECT_FALSE(form<FrmTable>().MfyPoint);
    // In a Qt combo box, index -1 means that no entry is selected.
    EXPECT_EQ(form<frmFailPosition>().CmbOption->currentIndex(), -1);
    // Missing array elements raise the run-time error the callers trap.
    EXPECT_THROW(form<FrmCalibration>().TDEVVAR(2), VbError);
    // The valid elements are 1 to 3, so 4 is the first index past the end.
    EXPECT_THROW(form<FrmDigOutsCfg>().TCfg_Param_72_74(4), VbError);
    // Unused event bits exist but are never shown.
    EXPECT_TRUE(form<FrmDigOutsCfg>().CckCfg_Param_69(7)->isHidden());
}

TEST_F(DeviceWindows, BoardTypeIsStoredAndShownInTheCalibrationWindow)
{
    // The type is an index, not the revision number: 0 shows "HW rev. 1" and 1 shows "HW rev. 4",
    // while 4 itself is unknown.
    auto &board = form<FrmBoardType>();
    uint8_t b = 77;
    // With no selection GetBoardType returns false and leaves its output argument alone, hence the
    // marker value 77 that must survive the call. Callers have to test the result before they use
    // the byte.
    EXPECT_FALSE(board.GetBoardType(b)); // nothing selected yet
    EXPECT_EQ(b, 77);

    const struct {
        uint8_t set;
        const char *shown;
        bool known;
    } cases[] = {{0, "HW rev. 1", true}, {1, "HW rev. 4", true}, {4, "Unknown", false}, {255, "Unknown", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.set));
        // Setting the type in this window also writes its text into the calibration window, which
        // the next check reads.
        board.SetBordType(c.set);
        EXPECT_EQ(form<FrmCalibration>().TBoardType->text(), QString::fromLatin1(c.shown));
        // The marker is renewed in each round, since the previous one may have overwritten it. 99
        // is none of the types set, so it shows whether an unknown type left the argument
        // untouched.
        b = 99;
        EXPECT_EQ(board.GetBoardType(b), c.known);
        EXPECT_EQ(b, c.known ? c.set : 99);
    }
}

// The probe text is the reading's place between the two limits, in percent, or the plain reading
// when the limits cannot be used.
TEST_F(DeviceWindows, CurveEditorProbeShowsPercentOfTheSensorLimits)
{
    auto &t = form<FrmTable>();
    // The "x" is text the probe would never produce, so finding it again proves that
    // SetProbePosition wrote nothing.
    t.TProbe->setText(QStringLiteral("x"));
    t.SetPosLimitInf(100);
    t.SetPosLimitSup(300);
    t.SetProbePosition(150);
    EXPECT_EQ(t.TProbe->text(), QStringLiteral("x")) << "nothing shown while the editor is hidden";

    // From here on the window is visible, which SetProbePosition needs before it updates the text.
    t.show();
    // With limits 100 and 300, a reading of 150 gives (150 - 100) / (300 - 100) = 25 %. With the
    // limits swapped it gives (150 - 300) / (100 - 300) = 75 %. The last three rows have unusable
    // limits, so the reading itself appears with two decimals, as 150.00.
    const struct {
        double inf, sup, reading;
        const char *shown;
    } cases[] = {
        {100, 300, 150, "25.00"}, {300, 100, 150, "75.00"}, // either order of the limits
        {-1, 300, 150, "150.00"},                         // one limit not received
        {0, 300, 150, "150.00"},                          // 0 is not a limit
        {200, 201, 150, "150.00"},                        // limits exactly 1 apart
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        // Both limits are replaced before the reading is given, so no row is computed with a limit
        // left over from the row before.
        t.SetPosLimitInf(c.inf);
        t.SetPosLimitSup(c.sup);
        t.SetProbePosition(c.reading);
        EXPECT_EQ(t.TProbe->text(), QString::fromLatin1(c.shown));
    }
}

// PuntoYVerificato takes a point number and a wanted Y and returns the Y that is allowed, judged
// against the texts of the neighbouring points. Those texts must therefore be filled in first.
TEST_F(DeviceWindows, CurvePointIsKeptInsideItsNeighbours)
{
    auto &t = form<FrmTable>();
    // Gives all 16 points a readable number; the neighbours that matter are then set one by one.
    for (int i = 1; i <= 16; ++i)
        t.TY(i)->setText(QStringLiteral("0.00"));
    t.TY(2)->setText(QStringLiteral("10"));
    t.TY(15)->setText(QStringLiteral("90"));
    t.TY(4)->setText(QStringLiteral("50"));
    t.TY(6)->setText(QStringLiteral("50,6")); // a decimal comma reads the same
    // The first and last points have a neighbour on one side only. On the open side the limits are
    // fixed, -6.17 below and 106.17 above, so -20 and 200 are pulled back to them.
    EXPECT_NEAR(t.PuntoYVerificato(1, -20), -6.17, 1e-5);
    EXPECT_NEAR(t.PuntoYVerificato(16, 200), 106.17, 1e-5);
    // Point 4 at 50 sets a lower bound of 50.5 for point 5. Point 6 at 50.6 is too near to leave a
    // proper gap, and both 50.3 and 50.2 come back as 50.5.
    EXPECT_NEAR(t.PuntoYVerificato(5, 50.3f), 50.5, 1e-5);
    EXPECT_NEAR(t.PuntoYVerificato(5, 50.2f), 50.5, 1e-5) << "the lower bound wins when the neighbours are close";

    // Feedback linearization keeps a point within 10 % of its input.
    t.TipoCurva = 15;
    // Moving the neighbours to 0 and 100 takes them out of play, so that only the limit around the
    // point's own X can act.
    t.TY(4)->setText(QStringLiteral("0"));
    t.TY(6)->setText(QStringLiteral("100"));
    t.TX(5)->setText(QStringLiteral("26.67"));
    // X is 26.67, so Y may lie between 16.67 and 36.67: 60 is cut to 36.67, while 30 in the next
    // check is already inside.
    EXPECT_NEAR(t.PuntoYVerificato(5, 60), 36.67, 1e-4);
    EXPECT_NEAR(t.PuntoYVerificato(5, 30), 30, 1e-5) << "an acceptable value comes back unchanged";
}

TEST_F(DeviceWindows, DynamicVariableNamesFromACommand50Answer)
{
    auto &d = form<frmDynVar>();
    // The variable codes start at the third byte, one for each row: 0 is ActPos, 1 is ReqPos and 4
    // is PA. A code without a name, here 250, is shown as "Unknown".
    const std::array<uint8_t, 6> answer = {0, 0, 0, 1, 4, 250};
    d.MostraAssegnamento(answer);
    EXPECT_EQ(d.lbActual(0)->text(), QStringLiteral("ActPos"));
    EXPECT_EQ(d.lbActual(1)->text(), QStringLiteral("ReqPos"));
    EXPECT_EQ(d.lbActual(2)->text(), QStringLiteral("PA"));
    EXPECT_EQ(d.lbActual(3)->text(), QStringLiteral("Unknown"));

    // A short answer updates the rows it has and leaves the others.
    const std::array<uint8_t, 4> shortAnswer = {0, 0, 6, 2};
    // Four bytes carry just two codes, 6 and 2, for rows 0 and 1. Rows 2 and 3 must keep the texts
    // of the first answer, so this call depends on the one before.
    d.MostraAssegnamento(shortAnswer);
    EXPECT_EQ(d.lbActual(0)->text(), QStringLiteral("TE"));
    EXPECT_EQ(d.lbActual(1)->text(), QStringLiteral("Input"));
    EXPECT_EQ(d.lbActual(2)->text(), QStringLiteral("PA"));
    EXPECT_EQ(d.lbActual(3)->text(), QStringLiteral("Unknown"));
}

// Data2Form copies the global settings into the dialog, so each case sets the globals first and
// then calls it.
TEST_F(DeviceWindows, FailPositionDialogsPreselectFromTheStoredSettings)
{
    auto &fail = form<frmFailPosition>();
    // For the valid settings the list index equals the stored value, and -1 clears the selection.
    for (int16_t f : {0, 1, -1}) {
        gFailPosition = f;
        fail.Data2Form();
        EXPECT_EQ(fail.CmbOption->currentIndex(), f);
    }
    // Selecting entry 1 first makes the check meaningful: a list that was already empty could not
    // show that the invalid setting left it alone.
    fail.CmbOption->setCurrentIndex(1);
    gFailPosition = 7; // not a valid setting: the list stays
    fail.Data2Form();
    EXPECT_EQ(fail.CmbOption->currentIndex(), 1);

    auto &ma = form<frm4mAPosition>();
    // The 4 mA setting is relative to the fail position. 0 means the same, so the index equals the
    // fail position; 1 means the opposite, so fail 0 selects 1 and fail 1 selects 0, and the
    // warning appears. If either value is not 0 or 1, nothing is selected and there is no warning.
    const struct {
        int16_t fail, pos4mA;
        int selected;
        bool warning;
    } cases[] = {
        {0, 0, 0, false}, {1, 0, 1, false}, {0, 1, 1, true}, {1, 1, 0, true},
        {-1, 0, -1, false}, {-1, 1, -1, false}, {0, -1, -1, false}, {1, 5, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("fail %1, 4 mA %2").arg(c.fail).arg(c.pos4mA).toStdString());
        gFailPosition = c.fail;
        g4mAPosition = c.pos4mA;
        ma.Data2Form();
        EXPECT_EQ(ma.CmbOption->currentIndex(), c.selected);
        // The dialog is never shown in this test, so the hidden flags are compared instead of
        // visibility. The warning text and its picture appear together, and Label1, which says
        // that the positions are the same, gives way to them.
        EXPECT_EQ(!ma.LbPericoloGrave->isHidden(), c.warning);
        EXPECT_EQ(!ma.ImagePericoloGrave->isHidden(), c.warning);
        EXPECT_EQ(ma.Label1->isHidden(), c.warning);
    }
}

TEST_F(DeviceWindows, ConditionBoxesAreSetByTheCallerOnly)
{
    auto &q = form<FrmQExit100En>();
    // Code can still tick the box. The attribute checked below lets mouse events pass through it,
    // so a click by the user does not change the state.
    q.CkStatus(3)->setChecked(true);
    EXPECT_TRUE(q.CkStatus(3)->isChecked());
    EXPECT_TRUE(q.CkStatus(3)->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The window has to be visible before the click, or the final check would pass without CmdOk
    // having closed anything.
    q.show();
    q.CmdOk->click();
    EXPECT_FALSE(q.isVisible());
}

} // namespace
