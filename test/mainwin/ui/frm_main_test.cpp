// The main window and the version window carry every control the rest of
// the tool refers to, with its caption, and their pages are readable.
#include "common/ui/forms.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "test_support.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <set>

namespace {

enum class Kind { Edit, Label, Check, Combo, Button, Menu, Action, Timer, Progress, Slider, Text, List, Lamp, Frame, Tabs };

struct Expected {
    const char *name;
    Kind kind;
    const char *caption; // nullptr: the caption is not checked
};

bool hasKind(QObject *o, Kind k)
{
    switch (k) {
    case Kind::Edit: return qobject_cast<QLineEdit *>(o);
    case Kind::Label: return qobject_cast<QLabel *>(o);
    case Kind::Check: return qobject_cast<QCheckBox *>(o);
    case Kind::Combo: return qobject_cast<QComboBox *>(o);
    case Kind::Button: return qobject_cast<QPushButton *>(o);
    case Kind::Menu: return qobject_cast<QMenu *>(o);
    case Kind::Action: return qobject_cast<QAction *>(o);
    case Kind::Timer: return qobject_cast<QTimer *>(o);
    case Kind::Progress: return qobject_cast<QProgressBar *>(o);
    case Kind::Slider: return qobject_cast<QSlider *>(o);
    case Kind::Text: return qobject_cast<QPlainTextEdit *>(o);
    case Kind::List: return qobject_cast<QListWidget *>(o);
    case Kind::Lamp: return qobject_cast<ShapeLamp *>(o);
    case Kind::Frame: return qobject_cast<QFrame *>(o) || qobject_cast<QGroupBox *>(o);
    case Kind::Tabs: return qobject_cast<QTabWidget *>(o);
    }
    return false;
}

QString captionOf(QObject *o)
{
    if (auto *w = qobject_cast<QLabel *>(o))
        return w->text();
    if (auto *w = qobject_cast<QAbstractButton *>(o))
        return w->text();
    if (auto *w = qobject_cast<QMenu *>(o))
        return w->title();
    if (auto *w = qobject_cast<QAction *>(o))
        return w->text();
    if (auto *w = qobject_cast<QGroupBox *>(o))
        return w->title();
    if (auto *w = qobject_cast<QLineEdit *>(o))
        return w->text();
    return QString();
}

void expectControls(QObject *window, const std::vector<Expected> &table)
{
    for (const auto &e : table) {
        SCOPED_TRACE(e.name);
        QObject *o = window->findChild<QObject *>(QString::fromLatin1(e.name));
        ASSERT_NE(o, nullptr) << "missing control " << e.name;
        EXPECT_TRUE(hasKind(o, e.kind)) << e.name << " is a " << o->metaObject()->className();
        if (e.caption) {
            EXPECT_EQ(captionOf(o), QString::fromUtf8(e.caption)) << e.name;
        }
    }
}

// Element indexes of the parameter control arrays.
const std::vector<int> kTextIdx = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                   17, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                                   42, 43, 44, 46, 47, 49, 50, 75, 76, 77, 78, 86, 87, 88, 89, 94};
const std::vector<int> kCheckIdx = {2, 3, 19, 20, 21, 22, 23, 24, 25, 45, 91, 95};
const std::vector<int> kComboIdx = {18, 26, 67, 70, 71, 79, 80};
const std::vector<int> kLabelIdx = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
                                    46, 47, 49, 50, 67, 70, 71, 75, 76, 77, 78, 86, 87, 88, 89, 94};

template <class T> std::vector<int> indexesOf(const ControlArray<T> &a)
{
    std::vector<int> out;
    for (auto [i, c] : a)
        out.push_back(i);
    return out;
}

// Main window controls by name, with the captions the tool and its users
// rely on.
const std::vector<Expected> kMainControls = {
    // Parameter labels (captions as designed, fail position Close).
    {"LCfg_Param(0)", Kind::Label, " Kp opening"},
    {"LCfg_Param(1)", Kind::Label, " Kp closing"},
    {"LCfg_Param(2)", Kind::Label, " Ti opening (ms)"},
    {"LCfg_Param(3)", Kind::Label, " Ti closing (ms)"},
    {"LCfg_Param(4)", Kind::Label, " Td opening (ms)"},
    {"LCfg_Param(5)", Kind::Label, " Td closing (ms)"},
    {"LCfg_Param(6)", Kind::Label, " Dead band (%)"},
    {"LCfg_Param(7)", Kind::Label, " Sensor pos. lower limit"},
    {"LCfg_Param(8)", Kind::Label, " Sensor pos. upper limit"},
    {"LCfg_Param(9)", Kind::Label, "10.0%"},
    {"LCfg_Param(13)", Kind::Label, "50.0%"},
    {"LCfg_Param(17)", Kind::Label, "90.0%"},
    {"LCfg_Param(25)", Kind::Label, " Split range function"},
    {"LCfg_Param(26)", Kind::Label, " Transfer Function"},
    {"LCfg_Param(27)", Kind::Label, " Lower limit (%)"},
    {"LCfg_Param(28)", Kind::Label, " Upper limit (%)"},
    {"LCfg_Param(29)", Kind::Label, " Close point (%)"},
    {"LCfg_Param(30)", Kind::Label, " Open  point (%)"},
    {"LCfg_Param(31)", Kind::Label, " Close vel. limit (s/100%)"},
    {"LCfg_Param(32)", Kind::Label, " Open  vel. limit (s/100%)"},
    {"LCfg_Param(33)", Kind::Label, " Lower range value (%)"},
    {"LCfg_Param(34)", Kind::Label, " Upper range value (%)"},
    {"LCfg_Param(35)", Kind::Label, " Actual sensor pos. reading"},
    {"LCfg_Param(36)", Kind::Label, " Status"},
    {"LCfg_Param(37)", Kind::Label, " Progr./Err."},
    {"LCfg_Param(38)", Kind::Label, "Setpoint"},
    {"LCfg_Param(39)", Kind::Label, " Data Source"},
    {"LCfg_Param(40)", Kind::Label, "Close"},
    {"LCfg_Param(41)", Kind::Label, "Open"},
    {"LCfg_Param(42)", Kind::Label, " Damping factor open "},
    {"LCfg_Param(43)", Kind::Label, "Switched ctrl err threshold (%)"},
    {"LCfg_Param(44)", Kind::Label, "Sweep pressure (bar)"},
    {"LCfg_Param(46)", Kind::Label, " Damping factor close"},
    {"LCfg_Param(47)", Kind::Label, "mbar"},
    {"LCfg_Param(49)", Kind::Label, " Dev. ID"},
    {"LCfg_Param(50)", Kind::Label, " REQ110 PARAM"},
    {"LCfg_Param(67)", Kind::Label, " Analog Feedback"},
    {"LCfg_Param(70)", Kind::Label, " Digital Input 1"},
    {"LCfg_Param(71)", Kind::Label, " Digital Input 2"},
    {"LCfg_Param(75)", Kind::Label, "Ana DAC 4mA Limit (bits)"},
    {"LCfg_Param(76)", Kind::Label, "Ana DAC 20mA Limit (bits)"},
    {"LCfg_Param(77)", Kind::Label, " Close"},
    {"LCfg_Param(78)", Kind::Label, " Open"},
    {"LCfg_Param(86)", Kind::Label, "ST0"},
    {"LCfg_Param(89)", Kind::Label, "ST3"},
    {"LCfg_Param(94)", Kind::Label, " Stability Control Factor"},
    {"CckCfg_Param(2)", Kind::Check, " Enabled"},
    {"CckCfg_Param(3)", Kind::Check, " Enabled"},
    {"CckCfg_Param(23)", Kind::Check, " Enabled"},
    {"CckCfg_Param(24)", Kind::Check, " Enabled"},
    {"CckCfg_Param(25)", Kind::Check, " Enabled"},
    // Single fields and their companions.
    {"TDeadBand", Kind::Edit, ""},
    {"TFailPosition", Kind::Edit, ""},
    {"T4mAPosition", Kind::Edit, ""},
    {"TQuickExit0", Kind::Edit, ""},
    {"TQuickExit100", Kind::Edit, ""},
    {"CkQExit0", Kind::Check, nullptr},
    {"CkQExit100", Kind::Check, nullptr},
    {"LabelQuickExit0", Kind::Label, "DbClick  To Know Why this parameter is disabled"},
    {"LabelQuickExit100", Kind::Label, "DbClick  To Know Why this parameter is disabled"},
    {"CckTuningMONO", Kind::Check, nullptr},
    {"CmbPressureFallBack", Kind::Combo, nullptr},
    {"LbPressureFallBack", Kind::Label, "Pressure Fall Back"},
    {"LCfg_Param_68_69", Kind::Label, " Digital Outputs 1-2"},
    {"LabelSpoolOscill", Kind::Label, nullptr},
    {"LbDynOffMapBit", Kind::Label, nullptr},
    // Device variables.
    {"LDEVVARNAME(0)", Kind::Label, " ActPos"},
    {"LDEVVARNAME(1)", Kind::Label, " ReqPos"},
    {"LDEVVARNAME(2)", Kind::Label, " Input"},
    {"LDEVVARNAME(4)", Kind::Label, " PA"},
    {"LDEVVARNAME(5)", Kind::Label, " DP"},
    {"LDEVVARUI(3)", Kind::Label, "bar"},
    {"LDEVVARUI(4)", Kind::Label, "bar"},
    {"LDEVVARUI(5)", Kind::Label, "bar"},
    {"LDEVVARUI(6)", Kind::Label, "\u00B0C"},
    {"TDEVVAR(0)", Kind::Edit, ""},
    {"TDEVVAR(7)", Kind::Edit, ""},
    {"TELABVAR(0)", Kind::Edit, ""},
    {"FramePressures", Kind::Frame, "PRESS"},
    {"ProgBarActPos", Kind::Progress, nullptr},
    {"ProgBarReqPos", Kind::Progress, nullptr},
    // Status, warnings, indicators.
    {"LbWarning", Kind::Label, nullptr},
    {"ImageWarning", Kind::Label, nullptr},
    {"FrameSystemStatus", Kind::Frame, nullptr},
    {"TxtInfo_uiStatus03", Kind::Text, nullptr},
    {"CmdRefresh_uiStatus03", Kind::Button, "Refresh Status 00-03"},
    {"CmdClear_uiStatus0and2", Kind::Button, "Clear latched errors"},
    {"FrameDigitalIO", Kind::Frame, nullptr},
    {"LbDigital", Kind::Label, "DIGITAL INPUTS / OUTPUTS"},
    {"ShDigIn(1)", Kind::Lamp, nullptr},
    {"ShDigIn(2)", Kind::Lamp, nullptr},
    {"ShDigOut(1)", Kind::Lamp, nullptr},
    {"ShDigOut(2)", Kind::Lamp, nullptr},
    {"ShLedComm", Kind::Lamp, nullptr},
    {"LbColdStart", Kind::Label, " Device has been reset !"},
    {"PictureColdStart", Kind::Label, nullptr},
    {"ImagePage0_QZ", Kind::Label, nullptr},
    {"ImagePage0_MZ", Kind::Label, nullptr},
    {"LbTag", Kind::Label, nullptr},
    {"LbSerialNumber", Kind::Label, nullptr},
    {"LbDesc", Kind::Label, nullptr},
    {"LbMessage", Kind::Label, nullptr},
    // Panels.
    {"ShapeSysSetup", Kind::Frame, nullptr},
    {"ShapeCfg2", Kind::Frame, nullptr},
    {"ShapeCfg3", Kind::Frame, nullptr},
    {"ShapeCfg4", Kind::Frame, nullptr},
    {"LabelCfg4", Kind::Label, "    SWITCHED CTRL FUNCTION"},
    {"ShapeTranFuncCurve", Kind::Frame, nullptr},
    {"ShapeCalibrationCfg", Kind::Frame, nullptr},
    {"ShapeCalibrationParams", Kind::Frame, nullptr},
    {"ShapePosSensor", Kind::Frame, nullptr},
    {"ShapeAnaOutCalib", Kind::Frame, nullptr},
    {"ShapePressSensCalib", Kind::Frame, nullptr},
    {"LabelPressSensCalib", Kind::Label, nullptr},
    {"ShapeUnivReq", Kind::Frame, nullptr},
    {"LabelUnivReq", Kind::Label, nullptr},
    {"FrameDPCalibData", Kind::Frame, nullptr},
    {"LbDpOffset", Kind::Label, nullptr},
    {"Frame0_100Position", Kind::Frame, nullptr},
    {"Image0_100Position", Kind::Label, nullptr},
    {"FrameTravCtrl", Kind::Frame, nullptr},
    // Position sensor.
    {"SliderPosADC", Kind::Slider, nullptr},
    {"PicturePosADC", Kind::Label, nullptr},
    {"PictureLimitPosADC(0)", Kind::Label, nullptr},
    {"PictureLimitPosADC(1)", Kind::Label, nullptr},
    {"PictureValidLimitPosADC(0)", Kind::Label, nullptr},
    {"PictureValidLimitPosADC(1)", Kind::Label, nullptr},
    // Calibration.
    {"CmdCalib(1)", Kind::Button, "Start System Calibration"},
    {"CmdCalib(2)", Kind::Button, "Start Calibration"},
    {"CmdCalib(3)", Kind::Button, "Start Calibration"},
    {"CmdCalib(4)", Kind::Button, "Save"},
    {"CmdCalib(5)", Kind::Button, "Save"},
    {"CmbLCLimsCalib", Kind::Combo, nullptr},
    {"CmbPressSensCalib", Kind::Combo, nullptr},
    {"CmdRestore", Kind::Button, "Start Restore"},
    {"CmdPosSensorAdjust", Kind::Button, "Position Sensor Adjustment"},
    {"CmdDPOffsetMap", Kind::Button, "Set DP 01-08 = DP 00"},
    {"CmdCalibration", Kind::Button, "Sensor Caibration"},
    {"CmdREQ110(0)", Kind::Button, "Abort REQ110"},
    {"CmdREQ110(1)", Kind::Button, "Refresh"},
    // HART panel.
    {"txtHARTMessage", Kind::Edit, ""},
    {"txtHARTTag", Kind::Edit, ""},
    {"txtHARTDesc", Kind::Edit, ""},
    {"txtHARTDate", Kind::Edit, ""},
    {"lblPollingAddress", Kind::Label, nullptr},
    {"txtPollingAddress", Kind::Edit, ""},
    {"txtLongAddress", Kind::Edit, ""},
    {"CmbHARTMode", Kind::Combo, nullptr},
    {"TxtDate", Kind::Edit, ""},
    {"txtTime", Kind::Edit, ""},
    {"txtComando", Kind::Edit, ""},
    {"txtResponseCode", Kind::Edit, ""},
    {"txtDeviceStatus", Kind::Edit, ""},
    {"txtErrorCode", Kind::Edit, ""},
    {"lblDebugBuf", Kind::Label, ""},
    {"CmdPoll", Kind::Button, "Poll Device"},
    {"CmdSendDate", Kind::Button, "Synchronize"},
    // Command buttons.
    {"CmdRefresh", Kind::Button, "Main Vars Refresh"},
    {"CmdDownload", Kind::Button, "Download"},
    {"CmdLogin", Kind::Button, nullptr},
    {"CmdGraph", Kind::Button, "Graph"},
    {"CmdHistory", Kind::Button, "History"},
    {"CmdStepTest", Kind::Button, "Step Response Test"},
    {"CmdVS", Kind::Button, "Valve Signature Test"},
    {"CmdTestFreq", Kind::Button, "Frequency Response Test"},
    {"CmdTranFuncCurve", Kind::Button, "Transfer Function Curve"},
    {"CmdDigitalOutputs", Kind::Button, "Configuration"},
    {"cmdRemoteEvents", Kind::Button, "Events"},
    {"CmdDynVar", Kind::Button, "Dynamic Var."},
    {"CmdShowLog", Kind::Button, "NM Log"},
    {"CmdDebugHart", Kind::Button, "Hart Dbg"},
    {"CmdDiag", Kind::Button, nullptr},
    {"ImgCmdDiag(0)", Kind::Label, nullptr},
    {"ImgCmdDiag(1)", Kind::Label, nullptr},
    {"SSTabMain", Kind::Tabs, nullptr},
    // Menus.
    {"MnuFile", Kind::Menu, "&File"},
    {"MnuLoad", Kind::Action, "&Load"},
    {"MnuSave", Kind::Action, "&Save"},
    {"MnuReport", Kind::Action, "&Report"},
    {"MnuExit", Kind::Action, "&Exit"},
    {"MnuDevice", Kind::Menu, "&Device"},
    {"MnuDownload", Kind::Action, "D&ownload from Positioner"},
    {"MnuUpload", Kind::Action, "&Upload Param"},
    {"MnuUploadCompleto", Kind::Action, "U&pload Param+CalibData"},
    {"MnuMeasUnits", Kind::Menu, "&Measurement Units"},
    {"MnuSistemaMisura(0)", Kind::Action, "Me&tric"},
    {"MnuSistemaMisura(1)", Kind::Action, "Imperi&al"},
    {"MnuPassword", Kind::Menu, "&Password"},
    {"MnuLogin", Kind::Action, "&Login"},
    {"MnuCambioPwd", Kind::Action, "&Change"},
    {"MnuDataRec", Kind::Menu, "D&ata Recording"},
    {"MnuStatusRec", Kind::Action, "Stat&us"},
    {"MnuStartStopRec", Kind::Action, "S&tart/Stop"},
    {"MnuGraph", Kind::Action, "&Graph"},
    {"MnuTest", Kind::Menu, "&Test"},
    {"MnuTestVS", Kind::Action, "&Valve Signature"},
    {"MnuTestSR", Kind::Action, "&Step Response"},
    {"MnuTestFreq", Kind::Action, "&Freq. Response"},
    {"MnuAbout", Kind::Menu, "&Help"},
    {"MnuInfo", Kind::Action, "&Info"},
    // Timers.
    {"TimerRefresh", Kind::Timer, nullptr},
    {"TimerGraf", Kind::Timer, nullptr},
    {"TimerBackground", Kind::Timer, nullptr},
    {"TimeTMOutComm", Kind::Timer, nullptr},
    {"TmrLedComm", Kind::Timer, nullptr},
    {"TimerEnd", Kind::Timer, nullptr},
};

const std::vector<Expected> kAboutControls = {
    {"txtTitle", Kind::Edit, ""},
    {"LbNMVersion", Kind::Label, " NM SW Version"},
    {"txtNMVersion", Kind::Edit, ""},
    {"LbNMlibVersion", Kind::Label, " NMlib SW Version"},
    {"txtNMlibVersion", Kind::Edit, ""},
    {"LCfg_Param_83", Kind::Label, " QZ SW Version"},
    {"TCfg_Param_83", Kind::Edit, ""},
    {"LCfg_Param_90", Kind::Label, " MIN Required NM SW Vers."},
    {"TCfg_Param_90", Kind::Edit, ""},
    {"LbDeviceRevision", Kind::Label, " Device Revision"},
    {"TDeviceRevision", Kind::Edit, ""},
    {"LbHARTRevision", Kind::Label, " HART Revision"},
    {"THARTRevision", Kind::Edit, ""},
    {"TClDataSource", Kind::Edit, ""},
    {"LbClDataSource", Kind::Label, " Calibration Data Source"},
    {"TActuatorType", Kind::Edit, nullptr},
    {"LbActuatorType", Kind::Label, " Actuator Type"},
    {"TGraphLegth", Kind::Edit, nullptr},
    {"LbGraphLegth", Kind::Label, " Graph Setting"},
    {"LbRecommNMExeName", Kind::Label, " Recommended NM SW Version"},
    {"txtRecommNMExeName", Kind::Edit, ""},
    {"LstMessage", Kind::List, nullptr},
    {"LbWarningMessage", Kind::Label, nullptr},
    {"cmdRUN", Kind::Button, "Run"},
    {"cmdOK", Kind::Button, "OK"},
};

class FrmMainTest : public NmqzTest {};

} // namespace

TEST_F(FrmMainTest, MainWindowHasEveryNamedControlWithItsCaption)
{
    frmMain &w = form<frmMain>();
    expectControls(&w, kMainControls);

    // The parameter arrays hold exactly the elements of the parameter table.
    EXPECT_EQ(indexesOf(w.TCfg_Param), kTextIdx);
    EXPECT_EQ(indexesOf(w.CckCfg_Param), kCheckIdx);
    EXPECT_EQ(indexesOf(w.CmbCfg_Param), kComboIdx);
    EXPECT_EQ(indexesOf(w.LCfg_Param), kLabelIdx);
    for (int i : kTextIdx)
        EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("TCfg_Param(%1)").arg(i)), w.TCfg_Param(i)) << i;
    for (int n = 0; n < 8; ++n) {
        EXPECT_TRUE(w.TDEVVAR.exists(n) && w.LDEVVARUI.exists(n) && w.LDEVVARNAME.exists(n)) << n;
        EXPECT_TRUE(w.TDEVVAR(n)->text().isEmpty());
    }
    EXPECT_EQ(w.TDEVVAR.count(), 8);
    // An index without a control raises the control-array error.
    for (int i : {6, 48, 81, 92, 1001})
        EXPECT_THROW(w.TCfg_Param(i), VbError) << i;
    EXPECT_THROW(w.CmbCfg_Param(48), VbError);

    // Neutral state: empty lists, nothing selected, lamps dark.
    for (int i : kComboIdx) {
        EXPECT_EQ(w.CmbCfg_Param(i)->count(), 0) << i;
        EXPECT_EQ(w.CmbCfg_Param(i)->currentIndex(), -1) << i;
    }
    EXPECT_EQ(w.CmbHARTMode->count(), 0);
    for (auto *lamp : {w.ShDigIn(1), w.ShDigIn(2), w.ShDigOut(1), w.ShDigOut(2), w.ShLedComm})
        EXPECT_EQ(lamp->fillColor(), QColor(Qt::black));
    EXPECT_EQ(w.ProgBarActPos->maximum(), 10000);
    EXPECT_EQ(w.SliderPosADC->maximum(), 4095);
    EXPECT_TRUE(w.StrInfo_uiStatus03.isEmpty());
    EXPECT_TRUE(w.bAutoRefresh);
    EXPECT_FALSE(w.CmdShowLog->isVisibleTo(&w));
    EXPECT_FALSE(w.CmdDebugHart->isVisibleTo(&w));
    EXPECT_FALSE(w.LbColdStart->isVisibleTo(&w));
    EXPECT_FALSE(w.ImgCmdDiag(0)->pixmap().isNull());
    EXPECT_FALSE(w.ImgCmdDiag(1)->pixmap().isNull());
    EXPECT_EQ(w.SSTabMain->count(), 5);

    // The two measurement-unit entries are exclusive check marks.
    w.MnuSistemaMisura(1)->setChecked(true);
    EXPECT_FALSE(w.MnuSistemaMisura(0)->isChecked());
}

TEST_F(FrmMainTest, TimersHaveTheirDesignIntervalsAndOnlyTheLedRuns)
{
    frmMain &w = form<frmMain>();
    const std::pair<QTimer *, int> timers[] = {{w.TimerRefresh, 1000}, {w.TimerGraf, 60},    {w.TimerBackground, 500},
                                               {w.TimeTMOutComm, 2000}, {w.TmrLedComm, 300}, {w.TimerEnd, 200}};
    for (auto [t, interval] : timers) {
        SCOPED_TRACE(t->objectName().toStdString());
        EXPECT_EQ(t->interval(), interval);
        EXPECT_EQ(t->isActive(), t == w.TmrLedComm);
    }
}

TEST_F(FrmMainTest, InversionNeedsAKnownFailPositionAndThe4mAOpposite)
{
    frmMain &w = form<frmMain>();
    struct Case {
        int16_t fail, ma;
        bool inverted;
    };
    for (const Case c : {Case{0, 1, true}, Case{1, 1, true}, Case{-1, 1, false}, Case{0, 0, false},
                         Case{1, -1, false}}) {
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
    EXPECT_FALSE(a.isModal());
}

TEST_F(FrmMainTest, PicturesOfEveryPage)
{
    frmMain &w = form<frmMain>();
    w.show();
    QApplication::processEvents();
    const char *pages[] = {"status", "configuration", "calibration", "advanced", "hart"};
    ASSERT_EQ(w.SSTabMain->count(), 5);
    for (int i = 0; i < 5; ++i) {
        w.SSTabMain->setCurrentIndex(i);
        QApplication::processEvents();
        const QPixmap shot = w.grab();
        ASSERT_FALSE(shot.isNull());
        // Every control of the page fits inside the window.
        for (auto *child : w.SSTabMain->currentWidget()->findChildren<QWidget *>()) {
            if (!child->isVisibleTo(&w) || child->objectName().isEmpty())
                continue;
            const QRect r(child->mapTo(&w, QPoint(0, 0)), child->size());
            EXPECT_TRUE(w.rect().contains(r)) << child->objectName().toStdString() << " lies outside the window";
        }
        EXPECT_TRUE(shot.save(picturePath(QStringLiteral("main_%1.png").arg(QLatin1String(pages[i])))));
    }
    frmAbout &a = form<frmAbout>();
    a.show();
    QApplication::processEvents();
    EXPECT_TRUE(a.grab().save(picturePath(QStringLiteral("about.png"))));
}
