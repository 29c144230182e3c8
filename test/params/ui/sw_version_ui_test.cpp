// The version window shows the versions and the compatibility verdict; its
// Run button starts only a recommended tool that lies beside the program.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/window_placeholders.h"
#include "params_ui_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

class SWVersionUi : public ParamsUiTest {
protected:
    void touch(const QString &name)
    {
        // The file stays empty, since only its presence in the program's folder counts. A failed
        // assertion leaves this helper only; the calling test goes on.
        QFile f(QDir(folder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    static QColor base(const QLineEdit *e) { return e->palette().color(QPalette::Base); }
    static QStringList messages()
    {
        QStringList out;
        for (int i = 0; i < form<frmAbout>().LstMessage->count(); ++i)
            out << form<frmAbout>().LstMessage->item(i)->text();
        return out;
    }
};

} // namespace

TEST_F(SWVersionUi, VersionTextsGoIntoTheirFields)
{
    frmAbout &a = form<frmAbout>();
    // The surrounding blanks are dropped and the prefix MZ is shown as QZM.
    SetDeviceSWVersion(QStringLiteral("  MZ_2.2.019 "));
    EXPECT_EQ(a.TCfg_Param_83->text(), QStringLiteral("QZM_2.2.019"));
    // The version is packed in hexadecimal digits: the top digit is the major number, the next the
    // minor, and the low byte the build, padded to three digits. 0x2901 therefore reads as 2, 9
    // and 001.
    SetMinToolVersion(0x2901);
    EXPECT_EQ(a.TCfg_Param_90->text(), QStringLiteral("2.9.001"));
    SetMinToolVersion(0x1400);
    EXPECT_EQ(a.TCfg_Param_90->text(), QStringLiteral("1.4.000"));
    SetToolSWVersionForTest(2, 8, 9);
    ShowToolSWVersion();
    EXPECT_EQ(a.txtNMVersion->text(), QStringLiteral("2.8.009"));
    SetToolSWVersionForTest(-1, 0, 0);
}

TEST_F(SWVersionUi, CompatibleOlderFirmwareOffersTheMatchingTool)
{
    frmAbout &a = form<frmAbout>();
    SetToolSWVersionForTest(2, 8, 1);
    // The recommended tool is put in place before the check, and Run is then expected to be
    // enabled.
    touch(ToolExeName(2, 6));
    SetDeviceSWVersion(QStringLiteral("QZ_2.6.003"));
    // Level 0 does not mean that there is nothing to say: this firmware is usable, yet it still
    // gets a yellow field, a warning and a recommended tool.
    EXPECT_EQ(CheckSWCompatibility(true), 0);
    EXPECT_EQ(base(a.TCfg_Param_83), QColor(253, 253, 50));
    EXPECT_EQ(messages(), (QStringList{"WARNING: NMQZ AND QZ SOFTWARE VERSIONS are not perfectly alligned!",
                                       "You can use this compatible NMQZ SW VERSION or",
                                       "click 'Run' to start the recommended NMQZ SW VERSION."}));
    EXPECT_EQ(a.txtRecommNMExeName->text(), ToolExeName(2, 6));
    // The window itself is not shown here, so isVisible would be false for all its children.
    // isHidden tells whether the control itself was hidden, which is what the check decides.
    EXPECT_FALSE(a.LstMessage->isHidden());
    EXPECT_FALSE(a.cmdRUN->isHidden());
    EXPECT_TRUE(a.cmdRUN->isEnabled());
    EXPECT_FALSE(a.LbRecommNMExeName->isHidden());
    EXPECT_FALSE(a.isVisible()); // level 0: the window is not brought up
    SetToolSWVersionForTest(-1, 0, 0);
}

TEST_F(SWVersionUi, IncompatibleFirmwareTurnsTheFieldRedAndBringsTheWindowUp)
{
    frmAbout &a = form<frmAbout>();
    SetToolSWVersionForTest(2, 8, 1);
    SetDeviceSWVersion(QStringLiteral("QZ_3.0.000"));
    // The argument controls only whether the window is brought up. With false, the level, the
    // colour, the messages and the recommended name are all still updated.
    EXPECT_EQ(CheckSWCompatibility(false), 3);
    EXPECT_EQ(base(a.TCfg_Param_83), QColor(255, 0, 0));
    EXPECT_EQ(messages(), (QStringList{"ERROR: INCOMPATIBLE NMQZ AND QZ SOFTWARE VERSIONS!",
                                       "Click 'Run' to start the recommended NMQZ SW VERSION."}));
    EXPECT_EQ(a.txtRecommNMExeName->text(), ToolExeName(3, 0));
    EXPECT_FALSE(a.isVisible()); // not asked to show
    EXPECT_EQ(CheckSWCompatibility(true), 3);
    EXPECT_TRUE(a.isVisible());

    // A firmware that needs nothing: the list, the name and Run disappear.
    SetDeviceSWVersion(QStringLiteral("QZ_2.8.000"));
    // The same window is used again, so this checks that the traces of the earlier error are
    // removed. The field must return to the application's own base colour, not to a fixed white.
    EXPECT_EQ(CheckSWCompatibility(true), 0);
    EXPECT_TRUE(a.LstMessage->isHidden());
    EXPECT_TRUE(a.cmdRUN->isHidden());
    EXPECT_FALSE(a.cmdRUN->isEnabled());
    EXPECT_TRUE(a.txtRecommNMExeName->isHidden());
    EXPECT_TRUE(a.LbRecommNMExeName->isHidden());
    EXPECT_EQ(base(a.TCfg_Param_83), QApplication::palette(a.TCfg_Param_83).color(QPalette::Base));

    // A work-in-progress tool marks its own field yellow.
    SetToolSWVersionForTest(2, 9, 1);
    CheckSWCompatibility(false);
    EXPECT_EQ(base(a.txtNMVersion), QColor(253, 253, 50));
    // Only the presence of this warning is checked, so other messages may stand beside it in the
    // list.
    EXPECT_TRUE(messages().contains(QStringLiteral("WARNING: You are working with a WIP NMQZ SOFTWARE VERSION.")));
    SetToolSWVersionForTest(-1, 0, 0);
}

TEST_F(SWVersionUi, RunStartsOnlyARecommendedToolBesideTheProgram)
{
    frmAbout &a = form<frmAbout>();
    QTimer &exitTimer = *form<frmMain>().TimerEnd;
    ScriptedMsgBox box;

    // A name of blanks only counts as no name: the click does nothing and shows no message.
    a.txtRecommNMExeName->setText(QStringLiteral("   "));
    a.cmdRUN_Click();
    EXPECT_TRUE(box.calls().empty());
    EXPECT_FALSE(gAttUscita);

    // The name is acceptable but no such file exists yet, so the user gets a message and no exit
    // command is stored.
    a.txtRecommNMExeName->setText(QStringLiteral("NMQZ_2.6"));
    a.cmdRUN_Click();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("NM not found in directory ") + QDir::toNativeSeparators(folder()));
    EXPECT_TRUE(gComandoUscita.isEmpty());

    // A name that leads out of the program's folder is not started.
    QDir(folder()).mkdir(QStringLiteral("sub"));
    touch(QStringLiteral("sub/NMQZ_2.6"));
    // A file does exist at sub/NMQZ_2.6, so that name is refused for its path and not because the
    // file is missing. The backslash form is refused as well. Each attempt shows one message,
    // which brings the count from 1 to 4.
    for (const char *name : {"sub/NMQZ_2.6", "../NMQZ_2.6", "sub\\NMQZ_2.6"}) {
        a.txtRecommNMExeName->setText(QString::fromLatin1(name));
        a.cmdRUN_Click();
    }
    EXPECT_EQ(box.calls().size(), 4u);
    EXPECT_FALSE(gAttUscita);

    touch(QStringLiteral("NMQZ_2.6"));
    // The blanks around the name are trimmed before the file is looked up, so the stored command
    // below is the clean full path.
    a.txtRecommNMExeName->setText(QStringLiteral(" NMQZ_2.6 "));
    a.cmdRUN_Click();
    // The exit activity is started: its timer will close the port and run the tool.
    EXPECT_TRUE(gAttUscita);
    EXPECT_TRUE(exitTimer.isActive());
    // The activity is stopped before its timer can fire, otherwise the exit would really be
    // carried out within the test run. The command remains stored after the stop and can still be
    // compared.
    StopActivity(ActExit);
    EXPECT_EQ(gComandoUscita, QDir(folder()).filePath(QStringLiteral("NMQZ_2.6")));
    EXPECT_EQ(box.calls().size(), 4u);
}

TEST_F(SWVersionUi, ActivationShowsActuatorTypeAndGraphSetting)
{
    frmAbout &a = form<frmAbout>();
    // Both 0, the value of an unchosen type, and a negative code are shown as unknown.
    const std::pair<int, const char *> types[] = {
        {1, "Single Effect"}, {2, "Double Effect"}, {3, "Double Effect with Spring"}, {0, "Unknown"}, {-1, "Unknown"}};
    for (auto [code, text] : types) {
        gDeviceSWVersion.ActType = code;
        a.Form_Activate();
        EXPECT_EQ(a.TActuatorType->text(), QString::fromLatin1(text)) << code;
    }

    // The graph length comes through a hook, so a fixed 120 seconds can be supplied without a
    // graph window.
    pendingWindowHooks().graphMaxTime = [] { return 120.0; };
    gModCom = 0;
    a.Form_Activate();
    EXPECT_EQ(a.TGraphLegth->text(), QStringLiteral("lenght: 120 sec.   sampling: 31.2 msec"));
    // The sampling time depends on the communication mode. The three expected values are multiples
    // of 15.6 msec: 2 give 31.2, 11 give 171.6, and with gTGraphHart set to 5 the result is 5 x
    // 15.6 = 78.0.
    gModCom = 1;
    a.Form_Activate();
    EXPECT_EQ(a.TGraphLegth->text(), QStringLiteral("lenght: 120 sec.   sampling: 171.6 msec"));
    gTGraphHart = 5;
    a.Form_Activate();
    EXPECT_EQ(a.TGraphLegth->text(), QStringLiteral("lenght: 120 sec.   sampling: 78.0 msec"));

    // OK hides the window.
    a.show();
    a.cmdOK->click();
    EXPECT_FALSE(a.isVisible());
}
