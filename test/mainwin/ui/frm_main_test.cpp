// The main window and the version window carry every control the rest of
// the tool refers to, with its caption, and their pages are readable.
#include "common/ui/forms.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "support/control_table.h"
#include "test_support.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <set>

namespace {

// Element indexes of the parameter control arrays.
const std::vector<int> kTextIdx = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                   17, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                                   42, 43, 44, 46, 47, 49, 50, 75, 76, 77, 78, 86, 87, 88, 89, 94};
// Indexes 2 and 3 also appear in the text list, so those two parameters have both an edit field
// and a check box. The other ten have no TCfg_Param element, and asking that array for one of them
// must raise the control-array error.
const std::vector<int> kCheckIdx = {2, 3, 19, 20, 21, 22, 23, 24, 25, 45, 91, 95};
// No index here is shared with the text or check list, so a parameter with a combo box has no edit
// field or check box in the arrays. 79 and 80 are missing from the label list too, so code that
// walks the combos can't assume a caption exists for each index.
const std::vector<int> kComboIdx = {18, 26, 67, 70, 71, 79, 80};
// Every text index is repeated here, so each edit field of the array has a label. The reverse does
// not hold: 6, for example, captions the dead band, whose value sits in the separate TDeadBand
// field, so 6 is absent from the text list.
const std::vector<int> kLabelIdx = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
                                    46, 47, 49, 50, 67, 70, 71, 75, 76, 77, 78, 86, 87, 88, 89, 94};

// Lists the indexes a control array really holds, in the order its iterator yields them. The
// result is compared with the tables above as a whole vector, so a missing, an extra and an
// out-of-order element all fail.
template <class T> std::vector<int> indexesOf(const ControlArray<T> &a)
{
    std::vector<int> out;
    // Iterating yields pairs of index and control, so gaps in the numbering are never visited.
    // Counting from 0 to the highest index instead would run into the error raised for an absent
    // element.
    for (auto [i, c] : a)
        out.push_back(i);
    return out;
}

// Main window controls by name, with the captions the tool and its users
// rely on.
const std::vector<ExpectedControl> kMainControls = {
    // Parameter labels (captions as designed, fail position Close).
    {"LCfg_Param(0)", " Kp opening", Kind::Label},
    {"LCfg_Param(1)", " Kp closing", Kind::Label},
    {"LCfg_Param(2)", " Ti opening (ms)", Kind::Label},
    {"LCfg_Param(3)", " Ti closing (ms)", Kind::Label},
    {"LCfg_Param(4)", " Td opening (ms)", Kind::Label},
    {"LCfg_Param(5)", " Td closing (ms)", Kind::Label},
    {"LCfg_Param(6)", " Dead band (%)", Kind::Label},
    {"LCfg_Param(7)", " Sensor pos. lower limit", Kind::Label},
    {"LCfg_Param(8)", " Sensor pos. upper limit", Kind::Label},
    {"LCfg_Param(9)", "10.0%", Kind::Label},
    {"LCfg_Param(13)", "50.0%", Kind::Label},
    {"LCfg_Param(17)", "90.0%", Kind::Label},
    {"LCfg_Param(25)", " Split range function", Kind::Label},
    {"LCfg_Param(26)", " Transfer Function", Kind::Label},
    {"LCfg_Param(27)", " Lower limit (%)", Kind::Label},
    {"LCfg_Param(28)", " Upper limit (%)", Kind::Label},
    {"LCfg_Param(29)", " Close point (%)", Kind::Label},
    {"LCfg_Param(30)", " Open  point (%)", Kind::Label},
    {"LCfg_Param(31)", " Close vel. limit (s/100%)", Kind::Label},
    {"LCfg_Param(32)", " Open  vel. limit (s/100%)", Kind::Label},
    {"LCfg_Param(33)", " Lower range value (%)", Kind::Label},
    {"LCfg_Param(34)", " Upper range value (%)", Kind::Label},
    {"LCfg_Param(35)", " Actual sensor pos. reading", Kind::Label},
    {"LCfg_Param(36)", " Status", Kind::Label},
    {"LCfg_Param(37)", " Progr./Err.", Kind::Label},
    {"LCfg_Param(38)", "Setpoint", Kind::Label},
    {"LCfg_Param(39)", " Data Source", Kind::Label},
    {"LCfg_Param(40)", "Close", Kind::Label},
    {"LCfg_Param(41)", "Open", Kind::Label},
    {"LCfg_Param(42)", " Damping factor open ", Kind::Label},
    {"LCfg_Param(43)", "Switched ctrl err threshold (%)", Kind::Label},
    {"LCfg_Param(44)", "Sweep pressure (bar)", Kind::Label},
    {"LCfg_Param(46)", " Damping factor close", Kind::Label},
    {"LCfg_Param(47)", "mbar", Kind::Label},
    {"LCfg_Param(49)", " Dev. ID", Kind::Label},
    {"LCfg_Param(50)", " REQ110 PARAM", Kind::Label},
    {"LCfg_Param(67)", " Analog Feedback", Kind::Label},
    {"LCfg_Param(70)", " Digital Input 1", Kind::Label},
    {"LCfg_Param(71)", " Digital Input 2", Kind::Label},
    {"LCfg_Param(75)", "Ana DAC 4mA Limit (bits)", Kind::Label},
    {"LCfg_Param(76)", "Ana DAC 20mA Limit (bits)", Kind::Label},
    {"LCfg_Param(77)", " Close", Kind::Label},
    {"LCfg_Param(78)", " Open", Kind::Label},
    {"LCfg_Param(86)", "ST0", Kind::Label},
    {"LCfg_Param(89)", "ST3", Kind::Label},
    {"LCfg_Param(94)", " Stability Control Factor", Kind::Label},
    {"CckCfg_Param(2)", " Enabled", Kind::Check},
    {"CckCfg_Param(3)", " Enabled", Kind::Check},
    {"CckCfg_Param(23)", " Enabled", Kind::Check},
    {"CckCfg_Param(24)", " Enabled", Kind::Check},
    {"CckCfg_Param(25)", " Enabled", Kind::Check},
    // Single fields and their companions.
    {"TDeadBand", "", Kind::Edit},
    {"TFailPosition", "", Kind::Edit},
    {"T4mAPosition", "", Kind::Edit},
    {"TQuickExit0", "", Kind::Edit},
    {"TQuickExit100", "", Kind::Edit},
    {"CkQExit0", nullptr, Kind::Check},
    {"CkQExit100", nullptr, Kind::Check},
    {"LabelQuickExit0", "DbClick  To Know Why this parameter is disabled", Kind::Label},
    {"LabelQuickExit100", "DbClick  To Know Why this parameter is disabled", Kind::Label},
    {"CckTuningMONO", nullptr, Kind::Check},
    {"CmbPressureFallBack", nullptr, Kind::Combo},
    {"LbPressureFallBack", "Pressure Fall Back", Kind::Label},
    {"LCfg_Param_68_69", " Digital Outputs 1-2", Kind::Label},
    {"LabelSpoolOscill", nullptr, Kind::Label},
    {"LbDynOffMapBit", nullptr, Kind::Label},
    // Device variables.
    {"LDEVVARNAME(0)", " ActPos", Kind::Label},
    {"LDEVVARNAME(1)", " ReqPos", Kind::Label},
    {"LDEVVARNAME(2)", " Input", Kind::Label},
    {"LDEVVARNAME(4)", " PA", Kind::Label},
    {"LDEVVARNAME(5)", " DP", Kind::Label},
    {"LDEVVARUI(3)", "bar", Kind::Label},
    {"LDEVVARUI(4)", "bar", Kind::Label},
    {"LDEVVARUI(5)", "bar", Kind::Label},
    {"LDEVVARUI(6)", "\u00B0C", Kind::Label},
    {"TDEVVAR(0)", "", Kind::Edit},
    {"TDEVVAR(7)", "", Kind::Edit},
    {"TELABVAR(0)", "", Kind::Edit},
    {"FramePressures", "PRESS", Kind::Frame},
    {"ProgBarActPos", nullptr, Kind::Progress},
    {"ProgBarReqPos", nullptr, Kind::Progress},
    // Status, warnings, indicators.
    {"LbWarning", nullptr, Kind::Label},
    {"ImageWarning", nullptr, Kind::Label},
    {"FrameSystemStatus", nullptr, Kind::Frame},
    {"TxtInfo_uiStatus03", nullptr, Kind::Text},
    {"CmdRefresh_uiStatus03", "Refresh Status 00-03", Kind::Button},
    {"CmdClear_uiStatus0and2", "Clear latched errors", Kind::Button},
    {"FrameDigitalIO", nullptr, Kind::Frame},
    {"LbDigital", "DIGITAL INPUTS / OUTPUTS", Kind::Label},
    {"ShDigIn(1)", nullptr, Kind::Lamp},
    {"ShDigIn(2)", nullptr, Kind::Lamp},
    {"ShDigOut(1)", nullptr, Kind::Lamp},
    {"ShDigOut(2)", nullptr, Kind::Lamp},
    {"ShLedComm", nullptr, Kind::Lamp},
    {"LbColdStart", " Device has been reset !", Kind::Label},
    {"PictureColdStart", nullptr, Kind::Label},
    {"ImagePage0_QZ", nullptr, Kind::Label},
    {"ImagePage0_MZ", nullptr, Kind::Label},
    {"LbTag", nullptr, Kind::Label},
    {"LbSerialNumber", nullptr, Kind::Label},
    {"LbDesc", nullptr, Kind::Label},
    {"LbMessage", nullptr, Kind::Label},
    // Panels.
    {"ShapeSysSetup", nullptr, Kind::Frame},
    {"ShapeCfg2", nullptr, Kind::Frame},
    {"ShapeCfg3", nullptr, Kind::Frame},
    {"ShapeCfg4", nullptr, Kind::Frame},
    {"LabelCfg4", "    SWITCHED CTRL FUNCTION", Kind::Label},
    {"ShapeTranFuncCurve", nullptr, Kind::Frame},
    {"ShapeCalibrationCfg", nullptr, Kind::Frame},
    {"ShapeCalibrationParams", nullptr, Kind::Frame},
    {"ShapePosSensor", nullptr, Kind::Frame},
    {"ShapeAnaOutCalib", nullptr, Kind::Frame},
    {"ShapePressSensCalib", nullptr, Kind::Frame},
    {"LabelPressSensCalib", nullptr, Kind::Label},
    {"ShapeUnivReq", nullptr, Kind::Frame},
    {"LabelUnivReq", nullptr, Kind::Label},
    {"FrameDPCalibData", nullptr, Kind::Frame},
    {"LbDpOffset", nullptr, Kind::Label},
    {"Frame0_100Position", nullptr, Kind::Frame},
    {"Image0_100Position", nullptr, Kind::Label},
    {"FrameTravCtrl", nullptr, Kind::Frame},
    // Position sensor.
    {"SliderPosADC", nullptr, Kind::Slider},
    {"PicturePosADC", nullptr, Kind::Label},
    {"PictureLimitPosADC(0)", nullptr, Kind::Label},
    {"PictureLimitPosADC(1)", nullptr, Kind::Label},
    {"PictureValidLimitPosADC(0)", nullptr, Kind::Label},
    {"PictureValidLimitPosADC(1)", nullptr, Kind::Label},
    // Calibration.
    {"CmdCalib(1)", "Start System Calibration", Kind::Button},
    {"CmdCalib(2)", "Start Calibration", Kind::Button},
    {"CmdCalib(3)", "Start Calibration", Kind::Button},
    {"CmdCalib(4)", "Save", Kind::Button},
    {"CmdCalib(5)", "Save", Kind::Button},
    {"CmbLCLimsCalib", nullptr, Kind::Combo},
    {"CmbPressSensCalib", nullptr, Kind::Combo},
    {"CmdRestore", "Start Restore", Kind::Button},
    {"CmdPosSensorAdjust", "Position Sensor Adjustment", Kind::Button},
    {"CmdDPOffsetMap", "Set DP 01-08 = DP 00", Kind::Button},
    {"CmdCalibration", "Sensor Caibration", Kind::Button},
    {"CmdREQ110(0)", "Abort REQ110", Kind::Button},
    {"CmdREQ110(1)", "Refresh", Kind::Button},
    // HART panel.
    {"txtHARTMessage", "", Kind::Edit},
    {"txtHARTTag", "", Kind::Edit},
    {"txtHARTDesc", "", Kind::Edit},
    {"txtHARTDate", "", Kind::Edit},
    {"lblPollingAddress", nullptr, Kind::Label},
    {"txtPollingAddress", "", Kind::Edit},
    {"txtLongAddress", "", Kind::Edit},
    {"CmbHARTMode", nullptr, Kind::Combo},
    {"TxtDate", "", Kind::Edit},
    {"txtTime", "", Kind::Edit},
    {"txtComando", "", Kind::Edit},
    {"txtResponseCode", "", Kind::Edit},
    {"txtDeviceStatus", "", Kind::Edit},
    {"txtErrorCode", "", Kind::Edit},
    {"lblDebugBuf", "", Kind::Label},
    {"CmdPoll", "Poll Device", Kind::Button},
    {"CmdSendDate", "Synchronize", Kind::Button},
    // Command buttons.
    {"CmdRefresh", "Main Vars Refresh", Kind::Button},
    {"CmdDownload", "Download", Kind::Button},
    {"CmdLogin", nullptr, Kind::Button},
    {"CmdGraph", "Graph", Kind::Button},
    {"CmdHistory", "History", Kind::Button},
    {"CmdStepTest", "Step Response Test", Kind::Button},
    {"CmdVS", "Valve Signature Test", Kind::Button},
    {"CmdTestFreq", "Frequency Response Test", Kind::Button},
    {"CmdTranFuncCurve", "Transfer Function Curve", Kind::Button},
    {"CmdDigitalOutputs", "Configuration", Kind::Button},
    {"cmdRemoteEvents", "Events", Kind::Button},
    {"CmdDynVar", "Dynamic Var.", Kind::Button},
    {"CmdShowLog", "NM Log", Kind::Button},
    {"CmdDebugHart", "Hart Dbg", Kind::Button},
    {"CmdDiag", nullptr, Kind::Button},
    {"ImgCmdDiag(0)", nullptr, Kind::Label},
    {"ImgCmdDiag(1)", nullptr, Kind::Label},
    {"SSTabMain", nullptr, Kind::Tabs},
    // Menus.
    {"MnuFile", "&File", Kind::Menu},
    {"MnuLoad", "&Load", Kind::Action},
    {"MnuSave", "&Save", Kind::Action},
    {"MnuReport", "&Report", Kind::Action},
    {"MnuExit", "&Exit", Kind::Action},
    {"MnuDevice", "&Device", Kind::Menu},
    {"MnuDownload", "D&ownload from Positioner", Kind::Action},
    {"MnuUpload", "&Upload Param", Kind::Action},
    {"MnuUploadCompleto", "U&pload Param+CalibData", Kind::Action},
    {"MnuMeasUnits", "&Measurement Units", Kind::Menu},
    {"MnuSistemaMisura(0)", "Me&tric", Kind::Action},
    {"MnuSistemaMisura(1)", "Imperi&al", Kind::Action},
    {"MnuPassword", "&Password", Kind::Menu},
    {"MnuLogin", "&Login", Kind::Action},
    {"MnuCambioPwd", "&Change", Kind::Action},
    {"MnuDataRec", "D&ata Recording", Kind::Menu},
    {"MnuStatusRec", "Stat&us", Kind::Action},
    {"MnuStartStopRec", "S&tart/Stop", Kind::Action},
    {"MnuGraph", "&Graph", Kind::Action},
    {"MnuTest", "&Test", Kind::Menu},
    {"MnuTestVS", "&Valve Signature", Kind::Action},
    {"MnuTestSR", "&Step Response", Kind::Action},
    {"MnuTestFreq", "&Freq. Response", Kind::Action},
    {"MnuAbout", "&Help", Kind::Menu},
    {"MnuInfo", "&Info", Kind::Action},
    // Timers.
    {"TimerRefresh", nullptr, Kind::Timer},
    {"TimerGraf", nullptr, Kind::Timer},
    {"TimerBackground", nullptr, Kind::Timer},
    {"TimeTMOutComm", nullptr, Kind::Timer},
    {"TmrLedComm", nullptr, Kind::Timer},
    {"TimerEnd", nullptr, Kind::Timer},
};

// Parameters 83 and 90 are shown in this window only. Their names end in an underscore and the
// number instead of an index in parentheses, because they are single controls here and not
// elements of the main window's arrays, which hold neither index.
const std::vector<ExpectedControl> kAboutControls = {
    {"txtTitle", "", Kind::Edit},
    {"LbNMVersion", " NM SW Version", Kind::Label},
    {"txtNMVersion", "", Kind::Edit},
    {"LbNMlibVersion", " NMlib SW Version", Kind::Label},
    {"txtNMlibVersion", "", Kind::Edit},
    {"LCfg_Param_83", " QZ SW Version", Kind::Label},
    {"TCfg_Param_83", "", Kind::Edit},
    {"LCfg_Param_90", " MIN Required NM SW Vers.", Kind::Label},
    {"TCfg_Param_90", "", Kind::Edit},
    {"LbDeviceRevision", " Device Revision", Kind::Label},
    {"TDeviceRevision", "", Kind::Edit},
    {"LbHARTRevision", " HART Revision", Kind::Label},
    {"THARTRevision", "", Kind::Edit},
    {"TClDataSource", "", Kind::Edit},
    {"LbClDataSource", " Calibration Data Source", Kind::Label},
    {"TActuatorType", nullptr, Kind::Edit},
    {"LbActuatorType", " Actuator Type", Kind::Label},
    {"TGraphLegth", nullptr, Kind::Edit},
    {"LbGraphLegth", " Graph Setting", Kind::Label},
    {"LbRecommNMExeName", " Recommended NM SW Version", Kind::Label},
    {"txtRecommNMExeName", "", Kind::Edit},
    {"LstMessage", nullptr, Kind::List},
    {"LbWarningMessage", nullptr, Kind::Label},
    {"cmdRUN", "Run", Kind::Button},
    {"cmdOK", "OK", Kind::Button},
};

// Adds nothing to the shared fixture. It gives these tests their own suite name and their own
// place for set-up should they need any.
class FrmMainTest : public NmqzTest {};

} // namespace

// Checks a fresh main window in three steps: the named controls with their captions, the exact
// contents of the control arrays, and the neutral state before a device has answered. Nothing is
// shown and no link is created, so the values come from construction alone.
TEST_F(FrmMainTest, MainWindowHasEveryNamedControlWithItsCaption)
{
    frmMain &w = form<frmMain>();
    // The table names only some of the parameter labels, LCfg_Param(10) being one that is left
    // out. The index comparisons that follow are what notice such a label disappearing.
    expectControls(&w, kMainControls);

    // The parameter arrays hold exactly the elements of the parameter table.
    EXPECT_EQ(indexesOf(w.TCfg_Param), kTextIdx);
    EXPECT_EQ(indexesOf(w.CckCfg_Param), kCheckIdx);
    EXPECT_EQ(indexesOf(w.CmbCfg_Param), kComboIdx);
    EXPECT_EQ(indexesOf(w.LCfg_Param), kLabelIdx);
    // Ties the two ways of reaching a control together: the lookup by object name, "TCfg_Param(0)"
    // for index 0, must give the same pointer as the array. A field stored under one index but
    // named after another would pass the index comparison and fail here.
    for (int i : kTextIdx)
        EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("TCfg_Param(%1)").arg(i)), w.TCfg_Param(i)) << i;
    // A device variable needs its value field, unit label and name label under the same number.
    // The three are tested together so that a variable lacking one of them is reported by its
    // number.
    for (int n = 0; n < 8; ++n) {
        EXPECT_TRUE(w.TDEVVAR.exists(n) && w.LDEVVARUI.exists(n) && w.LDEVVARNAME.exists(n)) << n;
        EXPECT_TRUE(w.TDEVVAR(n)->text().isEmpty());
    }
    // Together with the loop above this pins the array to exactly 0 to 7: the loop proves those
    // eight exist, and the count leaves no room for a ninth.
    EXPECT_EQ(w.TDEVVAR.count(), 8);
    // An index without a control raises the control-array error.
    for (int i : {6, 48, 81, 92, 1001})
        EXPECT_THROW(w.TCfg_Param(i), VbError) << i;
    // Index 48 is in none of the four parameter lists. Testing it on the combo boxes as well shows
    // that the error belongs to the control arrays in general and not to the text fields.
    EXPECT_THROW(w.CmbCfg_Param(48), VbError);

    // Neutral state: empty lists, nothing selected, lamps dark.
    for (int i : kComboIdx) {
        EXPECT_EQ(w.CmbCfg_Param(i)->count(), 0) << i;
        // Qt reports -1 when a combo box has no current item. It makes the first item current as
        // soon as one is added to an empty box, so any filling during construction would show up
        // here as index 0.
        EXPECT_EQ(w.CmbCfg_Param(i)->currentIndex(), -1) << i;
    }
    // This combo box stands outside the parameter array, so the loop above does not reach it. Its
    // list starts empty as well, and a test that needs entries has to add them first.
    EXPECT_EQ(w.CmbHARTMode->count(), 0);
    // The communication lamp has to be dark as well, although its timer TmrLedComm is the one
    // timer that runs from the start.
    for (auto *lamp : {w.ShDigIn(1), w.ShDigIn(2), w.ShDigOut(1), w.ShDigOut(2), w.ShLedComm})
        EXPECT_EQ(lamp->fillColor(), QColor(Qt::black));
    EXPECT_EQ(w.ProgBarActPos->maximum(), 10000);
    EXPECT_EQ(w.SliderPosADC->maximum(), 4095);
    EXPECT_TRUE(w.StrInfo_uiStatus03.isEmpty());
    // The flag is on in a new window, but it does not mean that refreshing has begun: the timer
    // test below expects TimerRefresh to be stopped in the same state.
    EXPECT_TRUE(w.bAutoRefresh);
    // The window has not been shown, so isVisible() would be false for every child and prove
    // nothing. isVisibleTo() asks whether the child would appear if the window were shown, which
    // tells a hidden button from one that is merely waiting.
    EXPECT_FALSE(w.CmdShowLog->isVisibleTo(&w));
    EXPECT_FALSE(w.CmdDebugHart->isVisibleTo(&w));
    // The reset notice has its caption from the start, as the table requires, so hiding it is all
    // that keeps a new window from announcing a device reset.
    EXPECT_FALSE(w.LbColdStart->isVisibleTo(&w));
    // A QPixmap whose picture could not be loaded is null and raises no error. Checking both
    // pictures turns a missing image into a test failure instead of a blank spot.
    EXPECT_FALSE(w.ImgCmdDiag(0)->pixmap().isNull());
    EXPECT_FALSE(w.ImgCmdDiag(1)->pixmap().isNull());
    // The picture test below has a list of five page names in tab order. Adding, removing or
    // moving a page means changing that list as well.
    EXPECT_EQ(w.SSTabMain->count(), 5);

    // The two measurement-unit entries are exclusive check marks.
    w.MnuSistemaMisura(1)->setChecked(true);
    EXPECT_FALSE(w.MnuSistemaMisura(0)->isChecked());
}

// Looks at the timers right after construction. Five must be set up but stopped, so that their
// work begins only when other code starts them.
TEST_F(FrmMainTest, TimersHaveTheirDesignIntervalsAndOnlyTheLedRuns)
{
    frmMain &w = form<frmMain>();
    // Intervals are in milliseconds, as QTimer counts them: 1000 is one refresh a second and 60 is
    // about sixteen ticks a second.
    const std::pair<QTimer *, int> timers[] = {{w.TimerRefresh, 1000}, {w.TimerGraf, 60},    {w.TimerBackground, 500},
                                               {w.TimeTMOutComm, 2000}, {w.TmrLedComm, 300}, {w.TimerEnd, 200}};
    for (auto [t, interval] : timers) {
        // All timers share the same two checks, so a failure would not tell which one is meant.
        // The trace adds the object name to the message.
        SCOPED_TRACE(t->objectName().toStdString());
        EXPECT_EQ(t->interval(), interval);
        // One comparison covers both directions: the right side is true for the LED timer and
        // false for the other five. A stopped LED timer fails just as a running refresh timer
        // does.
        EXPECT_EQ(t->isActive(), t == w.TmrLedComm);
    }
}

// Pins down when the 4 mA signal counts as inverted: the fail position must be 0 or 1 and the 4 mA
// position must be 1. Any other pair in the table gives false.
TEST_F(FrmMainTest, InversionNeedsAKnownFailPositionAndThe4mAOpposite)
{
    frmMain &w = form<frmMain>();
    struct Case {
        int16_t fail, ma;
        bool inverted;
    };
    // The first two cases show that either fail position will do, as (0, 1) and (1, 1) are both
    // inverted. The third changes only the fail position to -1 and loses the inversion. The last
    // two keep a valid fail position and lose it through a 4 mA position of 0 or -1.
    for (const Case c : {Case{0, 1, true}, Case{1, 1, true}, Case{-1, 1, false}, Case{0, 0, false},
                         Case{1, -1, false}}) {
        // The answer follows these two globals at the time of the call. The same window is asked
        // again after each change, with no refresh in between, so a result remembered from an
        // earlier case would fail.
        gFailPosition = c.fail;
        g4mAPosition = c.ma;
        EXPECT_EQ(w.maInversion(), c.inverted) << c.fail << " " << c.ma;
    }
}

TEST_F(FrmMainTest, VersionWindowHasEveryNamedControlWithItsCaption)
{
    frmAbout &a = form<frmAbout>();
    expectControls(&a, kAboutControls);
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Versions Info"));
    // A modal window would block input to the main window for as long as it is open. The version
    // window must leave the tool usable beside it.
    EXPECT_FALSE(a.isModal());
}

// Visits each tab page in a shown window, checks that its controls lie inside the window and saves
// a picture for a person to look at. The version window is only saved, without a geometry check.
TEST_F(FrmMainTest, PicturesOfEveryPage)
{
    frmMain &w = form<frmMain>();
    w.show();
    // Showing a window leaves layout and paint work in the event queue. Without this call sizes
    // and positions could still be those from before the window was laid out.
    QApplication::processEvents();
    const char *pages[] = {"status", "configuration", "calibration", "advanced", "hart"};
    // The loop uses fixed indexes into the page names, so the test stops here if the number of
    // tabs differs. Going on would file pictures under the wrong names or select a page that does
    // not exist.
    ASSERT_EQ(w.SSTabMain->count(), 5);
    for (int i = 0; i < 5; ++i) {
        w.SSTabMain->setCurrentIndex(i);
        // A page that has just become current may still have to be laid out. Its events must run
        // before the picture is taken and the positions are read.
        QApplication::processEvents();
        const QPixmap shot = w.grab();
        ASSERT_FALSE(shot.isNull());
        // Every control of the page fits inside the window.
        for (auto *child : w.SSTabMain->currentWidget()->findChildren<QWidget *>()) {
            // Hidden controls may never have been laid out, so their position means nothing.
            // Children without a name are mostly helpers that Qt creates inside its own widgets,
            // and a failure on one could not be traced to a control.
            if (!child->isVisibleTo(&w) || child->objectName().isEmpty())
                continue;
            // A widget's own position is relative to its parent. mapTo() adds up the nesting, so a
            // control at (10, 20) in a frame at (100, 50) of the window is compared as (110, 70).
            const QRect r(child->mapTo(&w, QPoint(0, 0)), child->size());
            // The whole rectangle must fit: in a window 800 pixels wide, a control 100 wide fits
            // at x = 700 and fails at 701. The check does not stop the test, so one run lists all
            // the controls that stick out.
            EXPECT_TRUE(w.rect().contains(r)) << child->objectName().toStdString() << " lies outside the window";
        }
        // The page name becomes part of the file name, "main_status.png" for index 0. save()
        // returns false when the file can't be written, so an unusable picture folder fails the
        // test.
        EXPECT_TRUE(shot.save(picturePath(QStringLiteral("main_%1.png").arg(QLatin1String(pages[i])))));
    }
    frmAbout &a = form<frmAbout>();
    a.show();
    QApplication::processEvents();
    EXPECT_TRUE(a.grab().save(picturePath(QStringLiteral("about.png"))));
}
