// The user interface state by service mode and login level: tables of the
// enabled and visible state of controls of the main window and of the other
// windows for every mode and level, and the rules that depend on a running
// self-tune or test, MONO tuning, the firmware and the curve.
#include "common/ui/forms.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "device/ui/frm_setup_tune.h"
#include "device/ui/frm_table.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/ui/params_ui.h"
#include "params/ui/setup_accessors.h"
#include "test_support.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

namespace {

// Sets the inputs of the interface rules, runs SetStatoInterfaccia() with a mode and a level, and
// reads back what the controls became. The inputs are globals such as gDeviceSWVersion and
// gTipoTestInCorso, cached parameters and the state of other controls, so a test changes one and
// then runs the rules again before checking. One test walks through the modes below at four levels
// and compares the result with tables whose columns follow the order of this array. The others fix
// mode and level and vary a further input, and the tab limit is tested through
// LimitaTabPerLivello().
const int kModes[] = {-1, 0, 1, 2, 3, 4, 5};

class UiState : public NmqzTest {
protected:
    // The device, graph kind and tuning flag are set before the main window is asked for, so they
    // are in place when it is first used. The result of form<frmMain>() is dropped because the
    // call is made for the window itself.
    void SetUp() override
    {
        NmqzTest::SetUp();
        InstallParamsWindows();
        device(2, 4);
        gTipoGrafico = 2;
        SetTuningOk(true);
        form<frmMain>();
    }
    // Fills the version directly instead of parsing a text. Starting from an empty SWVersion
    // clears the fields not named here, so nothing remains from an earlier call. It also puts
    // ActType back to 2, so a test that wants a single-effect device must change it afterwards.
    static void device(int major, int minor, int family = FamilyQZ)
    {
        gDeviceSWVersion = SWVersion{};
        gDeviceSWVersion.Family = family;
        gDeviceSWVersion.ActType = 2;
        gDeviceSWVersion.Major = int16_t(major);
        gDeviceSWVersion.Minor = int16_t(minor);
        gDeviceSWVersion.VerType = VerTypeRelease;
    }
    static frmMain &m() { return form<frmMain>(); }
};

// A control's state as a character: the letter when the property holds,
// '-' when not.
struct Probe {
    const char *name;
    char letter;
    // Called again after each run of the rules, so it must read the control at that moment and not
    // keep an earlier answer.
    std::function<bool()> state;
    // One row per mode of kModes, one character per level 0..3.
    const char *rows[7];
};

// Enabled as far as the control itself goes (a disabled page disables its
// controls without changing this).
bool enabled(QWidget *w) { return !w->testAttribute(Qt::WA_ForceDisabled); }
// Shown as far as the control itself goes (pages not in front hide their
// controls without changing this).
bool stateShown(QWidget *w) { return !w->isHidden(); }

TEST_F(UiState, TablesByServiceModeAndLevel)
{
    // Reading the tables: string i belongs to kModes[i] and character n to level n. The fifth
    // string is therefore mode 3, where E1 is blank at all levels, while "-EEE" elsewhere means
    // enabled from level 1 up. L1 differs from E1 in that mode 3 does not lock it.
    const char *E1[7] = {"-EEE", "-EEE", "-EEE", "-EEE", "----", "-EEE", "-EEE"};
    const char *E2[7] = {"--EE", "--EE", "--EE", "--EE", "----", "--EE", "--EE"};
    const char *E3[7] = {"---E", "---E", "---E", "---E", "----", "---E", "---E"};
    const char *L1[7] = {"-EEE", "-EEE", "-EEE", "-EEE", "-EEE", "-EEE", "-EEE"};
    const char *Never[7] = {"----", "----", "----", "----", "----", "----", "----"};
    // An array member cannot be initialised from another array, so a probe is written with empty
    // rows and filled here. Taking the table by reference to exactly seven strings makes a table
    // of another length fail to compile.
    auto rows = [](const char *const (&r)[7], Probe p) {
        for (int i = 0; i < 7; ++i)
            p.rows[i] = r[i];
        return p;
    };
    // Service mode 4 only (set-point) and 1, 2, 5 (manual drive).
    const char *Sp[7] = {"----", "----", "----", "----", "----", "-EEE", "----"};
    // Visibility follows the mode alone: at level 0 in mode 4 the field is shown but, by the table
    // above, not enabled.
    const char *SpV[7] = {"----", "----", "----", "----", "----", "VVVV", "----"};
    const char *Md[7] = {"----", "----", "-EEE", "-EEE", "----", "----", "-EEE"};
    const char *MdV[7] = {"----", "----", "VVVV", "VVVV", "----", "----", "VVVV"};
    const char *Lv1[7] = {"-EEE", "-EEE", "-EEE", "-EEE", "-EEE", "-EEE", "-EEE"};
    const char *Lv2V[7] = {"--VV", "--VV", "--VV", "--VV", "--VV", "--VV", "--VV"};
    const char *Lv3V[7] = {"---V", "---V", "---V", "---V", "---V", "---V", "---V"};
    const char *Lv3[7] = {"---E", "---E", "---E", "---E", "---E", "---E", "---E"};
    const char *Lv2[7] = {"--EE", "--EE", "--EE", "--EE", "--EE", "--EE", "--EE"};
    // The inverse of E1: L marks a read-only point, so each place where E1 has an E is blank here,
    // and mode 3 is locked throughout.
    const char *TyLocked[7] = {"L---", "L---", "L---", "L---", "LLLL", "L---", "L---"};

    std::vector<Probe> probes = {
        rows(E1, {"TCfg_Param(0)", 'E', [] { return enabled(m().TCfg_Param(0)); }, {}}),
        rows(E1, {"TCfg_Param(1) twin", 'E', [] { return enabled(m().TCfg_Param(1)); }, {}}),
        rows(E2, {"TCfg_Param(7)", 'E', [] { return enabled(m().TCfg_Param(7)); }, {}}),
        rows(E3, {"CckCfg_Param(91)", 'E', [] { return enabled(m().CckCfg_Param(91)); }, {}}),
        rows(L1, {"CmbCfg_Param(18)", 'E', [] { return enabled(m().CmbCfg_Param(18)); }, {}}),
        rows(Never, {"TCfg_Param(49)", 'E', [] { return enabled(m().TCfg_Param(49)); }, {}}),
        rows(Sp, {"TCfg_Param(38)", 'E', [] { return enabled(m().TCfg_Param(38)); }, {}}),
        rows(SpV, {"TCfg_Param(38) shown", 'V', [] { return stateShown(m().TCfg_Param(38)); }, {}}),
        rows(Md, {"TCfg_Param(47)", 'E', [] { return enabled(m().TCfg_Param(47)); }, {}}),
        rows(MdV, {"LCfg_Param(47) shown", 'V', [] { return stateShown(m().LCfg_Param(47)); }, {}}),
        rows(E1, {"TDeadBand", 'E', [] { return enabled(m().TDeadBand); }, {}}),
        rows(Lv1, {"MnuTest", 'E', [] { return m().MnuTest->menuAction()->isEnabled(); }, {}}),
        rows(Lv1, {"CmdStepTest", 'E', [] { return enabled(m().CmdStepTest); }, {}}),
        rows(Lv1, {"MnuCambioPwd", 'E', [] { return m().MnuCambioPwd->isEnabled(); }, {}}),
        rows(E1, {"MnuUpload", 'E', [] { return m().MnuUpload->isEnabled(); }, {}}),
        rows(E2, {"MnuUploadCompleto", 'E', [] { return m().MnuUploadCompleto->isEnabled(); }, {}}),
        rows(Lv2V, {"MnuUploadCompleto shown", 'V', [] { return m().MnuUploadCompleto->isVisible(); }, {}}),
        rows(E1, {"CmdCalib(1)", 'E', [] { return enabled(m().CmdCalib(1)); }, {}}),
        rows(Never, {"CmdCalib(4) (limit not read)", 'E', [] { return enabled(m().CmdCalib(4)); }, {}}),
        rows(Lv3V, {"CmdCalib(3) shown", 'V', [] { return stateShown(m().CmdCalib(3)); }, {}}),
        rows(Lv3V, {"FrameDPCalibData shown", 'V', [] { return stateShown(m().FrameDPCalibData); }, {}}),
        rows(Lv3V, {"TCfg_Param(86) shown", 'V', [] { return stateShown(m().TCfg_Param(86)); }, {}}),
        rows(L1, {"txtPollingAddress", 'E', [] { return enabled(m().txtPollingAddress); }, {}}),
        rows(Lv1, {"tab 1", 'E', [] { return m().SSTabMain->isTabEnabled(1); }, {}}),
        rows(Lv2, {"tab 3", 'E', [] { return m().SSTabMain->isTabEnabled(3); }, {}}),
        rows(E1, {"CmdREQ110(0)", 'E', [] { return enabled(m().CmdREQ110(0)); }, {}}),
        rows(Lv3, {"CmdRefresh_uiStatus03", 'E',
                  [] { return enabled(m().CmdRefresh_uiStatus03); }, {}}),
        rows(E1, {"CkQExit0 (close cut-off)", 'E', [] { return enabled(m().CkQExit0); }, {}}),
        rows(E2, {"CmbPressureFallBack (single effect)", 'E', [] { return enabled(m().CmbPressureFallBack); }, {}}),
        rows(Lv1, {"CmdCalibration", 'E', [] { return enabled(m().CmdCalibration); }, {}}),
        // Other windows.
        rows(E1, {"FrmTable.CmdInvia (user curve)", 'E', [] { return enabled(form<FrmTable>().CmdInvia); }, {}}),
        rows(E1, {"FrmTable.TY(5)", 'E', [] { return enabled(form<FrmTable>().TY(5)); }, {}}),
        rows(TyLocked, {"FrmTable.TY(5) locked", 'L', [] { return form<FrmTable>().TY(5)->isReadOnly(); }, {}}),
        rows(E1, {"FrmTable.MnuFile", 'E', [] { return form<FrmTable>().MnuFile->menuAction()->isEnabled(); }, {}}),
        rows(E1, {"FrmSetupIni.CmbCfg_Param_48", 'E', [] { return enabled(form<FrmSetupIni>().CmbCfg_Param_48); }, {}}),
        rows(E1, {"FrmSetupNSupplyPress.TCfg_Param_82", 'E',
                  [] { return enabled(form<FrmSetupNSupplyPress>().TCfg_Param_82); }, {}}),
        rows(E1, {"FrmSetupTune.CmdStart", 'E', [] { return enabled(form<FrmSetupTune>().CmdStart); }, {}}),
        rows(E1, {"FrmSetupTune.OptSetupTune(2)", 'E', [] { return enabled(form<FrmSetupTune>().OptSetupTune(2)); }, {}}),
    };

    // Inputs besides mode and level: a user curve, the close travel
    // function "Cut Off", a single-effect device with firmware 2.4.
    InitCmbCfgParam(26);
    // Value 3 is the user curve, which leaves the points of FrmTable editable. With a fixed curve
    // such as value 1 the CmdInvia and TY(5) rows would stay disabled at all levels. The list is
    // initialised first so that the value can be selected in it.
    SetData_CmbCfg_Param(26, 3);
    InitCmbCfgParam(79);
    m().CmbCfg_Param(79)->setCurrentIndex(2);
    // SetUp() left a double-effect device; the pressure fall-back row of the table is stated for a
    // single-effect one.
    gDeviceSWVersion.ActType = 1;

    // Manual move of the live trend window, as the rule hands it over.
    std::vector<std::pair<bool, bool>> moves;
    // Records both arguments of each call, which lets the loop check the number of calls as well
    // as their values.
    pendingWindowHooks().enableManualMoveGraf = [&](bool b, bool f) { moves.emplace_back(b, f); };

    QString table;
    QTextStream out(&table);
    out << "control                                mode: -1   0    1    2    3    4    5  (levels 0-3)\n";
    // Each string starts empty and gains one character per level, so it ends with four characters
    // that compare directly with a table entry.
    std::vector<std::array<QString, 7>> actual(probes.size());
    for (int mi = 0; mi < 7; ++mi) {
        // Levels must run upwards, because the position of a character in the result is its level.
        for (int level = 0; level <= 3; ++level) {
            // The level is held in the global and also passed as an argument; both are kept equal
            // so that a rule reading either one sees the same login.
            gPasswordLevel = int16_t(level);
            // Without this the size check below would also count the calls of earlier passes.
            moves.clear();
            SetStatoInterfaccia(int16_t(kModes[mi]), int16_t(level));
            for (size_t p = 0; p < probes.size(); ++p)
                actual[p][size_t(mi)] += probes[p].state() ? QLatin1Char(probes[p].letter) : QLatin1Char('-');
            ASSERT_EQ(moves.size(), 1u);
            // Mode -1 counts as out of service too. For example, mode -1 at level 1 expects true
            // for both arguments, and mode 3 at level 3 expects false for both.
            const bool outOfService = kModes[mi] != 3;
            EXPECT_EQ(moves[0], std::make_pair(level >= 1 && outOfService, level >= 1 && outOfService));
        }
    }
    // Compared after all states are collected, and with EXPECT, so one wrong control does not hide
    // the others and the written table is complete even when the test fails.
    for (size_t p = 0; p < probes.size(); ++p) {
        out << QString::fromLatin1(probes[p].name).leftJustified(44);
        for (int mi = 0; mi < 7; ++mi) {
            out << actual[p][size_t(mi)] << ' ';
            EXPECT_EQ(actual[p][size_t(mi)], QString::fromLatin1(probes[p].rows[mi]))
                << probes[p].name << " in mode " << kModes[mi];
        }
        out << '\n';
    }
    out.flush();
    // The table for review beside the pictures.
    QFile f(picturePath(QStringLiteral("ui_state_table.txt")));
    // The file is an extra: if it cannot be opened, the result of the test does not change.
    if (f.open(QIODevice::WriteOnly | QIODevice::Text))
        f.write(table.toUtf8());
}

TEST_F(UiState, BannerAndManualDriveUnit)
{
    // Must come first: it relies on the banner not having been shown yet by a known mode.
    SetStatoInterfaccia(-1, 1);
    EXPECT_FALSE(stateShown(m().LbWarning)) << "an unknown mode leaves the banner as it was";
    SetStatoInterfaccia(3, 1);
    EXPECT_EQ(m().LbWarning->text(), QStringLiteral("To Change Parameters\r\nSystem must be OUT of SERVICE"));
    EXPECT_TRUE(stateShown(m().LbWarning));
    EXPECT_TRUE(stateShown(m().ImageWarning));
    SetStatoInterfaccia(0, 1);
    EXPECT_EQ(m().LbWarning->text(), QStringLiteral("Changing Parameters\r\nValve can move !"));
    // Mode 2 comes last, so the label has to change from "bits" to "mbar" and cannot pass on a
    // text left from the step before.
    for (auto [mode, unit] : {std::pair{1, "bits"}, std::pair{5, "bits"}, std::pair{2, "mbar"}}) {
        SetStatoInterfaccia(int16_t(mode), 1);
        EXPECT_EQ(m().LCfg_Param(47)->text(), QString::fromLatin1(unit)) << mode;
    }
}

TEST_F(UiState, SelfTuneAndValveTestLeaveOnlyThePlainLevelRules)
{
    gAttSetupTune = true;
    // Level 3 permits all these controls in mode 0, so what is disabled here is disabled by the
    // running self-tune and not by the login.
    SetStatoInterfaccia(0, 3);
    // isEnabled() also counts disabled parents, unlike the enabled() helper, so this is what the
    // user would meet.
    EXPECT_FALSE(m().TCfg_Param(0)->isEnabled());
    EXPECT_FALSE(m().CmbCfg_Param(18)->isEnabled());
    EXPECT_FALSE(m().txtPollingAddress->isEnabled());
    EXPECT_FALSE(m().CmdCalib(1)->isEnabled());
    EXPECT_TRUE(m().MnuGraph->isEnabled());
    EXPECT_TRUE(m().MnuCambioPwd->isEnabled());
    EXPECT_TRUE(m().SSTabMain->isTabEnabled(3));
    // Cleared before the next part so that the valve test is checked on its own.
    gAttSetupTune = false;

    gTipoTestInCorso = 2;
    SetStatoInterfaccia(0, 3);
    EXPECT_FALSE(m().TCfg_Param(0)->isEnabled());
    EXPECT_FALSE(m().CmbCfg_Param(18)->isEnabled()) << "no mode change while a test runs";
    // Here the two cases differ: a running test leaves the polling address open, a self-tune locks
    // it.
    EXPECT_TRUE(m().txtPollingAddress->isEnabled());
    gTipoTestInCorso = 0;
    // Clearing the global does not by itself touch the controls; the rules have to run again to
    // give the field back.
    SetStatoInterfaccia(0, 3);
    EXPECT_TRUE(m().TCfg_Param(0)->isEnabled());
}

TEST_F(UiState, MonoTuningLocksTheClosingTwins)
{
    m().CckTuningMONO->setChecked(true);
    m().CckCfg_Param(2)->setChecked(true);
    m().CckCfg_Param(3)->setChecked(true);
    SetStatoInterfaccia(0, 1);
    // These are the closing fields. Their opening partners 0, 2, 4, 32 and 42 are checked below
    // and must stay enabled in the same pass, which shows that the lock does not take the whole
    // group.
    for (int i : {1, 3, 5, 31, 46})
        EXPECT_FALSE(m().TCfg_Param(i)->isEnabled()) << i;
    EXPECT_FALSE(m().CckCfg_Param(23)->isEnabled());
    EXPECT_FALSE(m().CckCfg_Param(3)->isEnabled());
    for (int i : {0, 2, 4, 32, 42})
        EXPECT_TRUE(m().TCfg_Param(i)->isEnabled()) << i;
    EXPECT_TRUE(m().CckCfg_Param(24)->isEnabled());
    m().CckTuningMONO->setChecked(false);
    // The lock must be undone by the next pass, not merely left out of it, since the same fields
    // were disabled just before.
    SetStatoInterfaccia(0, 1);
    for (int i : {1, 3, 5, 31, 46})
        EXPECT_TRUE(m().TCfg_Param(i)->isEnabled()) << i;
}

TEST_F(UiState, OldFirmwareHidesStatusItems)
{
    // The highest level is used because TCfg_Param(86) and CckCfg_Param(91) need it; at a lower
    // level they would be off whatever the firmware.
    gPasswordLevel = 3;
    device(1, 1);
    SetStatoInterfaccia(0, 3);
    EXPECT_FALSE(stateShown(m().FrameSystemStatus));
    // The digital frame is set up after the firmware items: on a QZ its
    // indicators are shown again whatever the firmware.
    EXPECT_TRUE(stateShown(m().ShDigIn(1)));
    EXPECT_TRUE(stateShown(m().ShDigOut(2)));
    EXPECT_FALSE(stateShown(m().TCfg_Param(86)));
    EXPECT_FALSE(m().CckCfg_Param(91)->isEnabled());
    EXPECT_FALSE(stateShown(m().Frame0_100Position));
    EXPECT_FALSE(form<FrmSetupTune>().OptSetupTune(2)->isEnabled());
    // The same window goes back to the newer firmware, so the pass must show again what the old
    // one hid.
    device(2, 4);
    SetStatoInterfaccia(0, 3);
    EXPECT_TRUE(stateShown(m().FrameSystemStatus));
    EXPECT_TRUE(stateShown(m().TCfg_Param(86)));
    // The table test finds this button enabled at level 3, but being enabled does not make it
    // appear.
    EXPECT_FALSE(stateShown(m().CmdRefresh_uiStatus03)) << "never shown";
    EXPECT_TRUE(stateShown(m().LabelSpoolOscill));
    EXPECT_EQ(m().LbDigital->text(), QStringLiteral("DIGITAL INPUTS / OUTPUTS"));
    // QZM: no quick exit, sensor calibration button shown, the digital frame holds the warning limits.
    device(2, 4, FamilyQZM);
    SetStatoInterfaccia(0, 3);
    EXPECT_FALSE(stateShown(m().CkQExit0));
    EXPECT_TRUE(stateShown(m().CmdCalibration));
    EXPECT_EQ(m().LbDigital->text(), QStringLiteral("WARNING LIMITS CFG"));
}

TEST_F(UiState, LinearizationCurveLocksBothEndPoints)
{
    InitCmbCfgParam(26);
    SetData_CmbCfg_Param(26, 15);
    // Stops here if the value could not be selected, as the checks below would then describe some
    // other curve.
    ASSERT_EQ(GetCmbCfgParamValue(26), 15);
    SetStatoInterfaccia(0, 1);
    auto &t = form<FrmTable>();
    // The curve has points 1 to 16. Both ends are fixed while point 2, and with it the sending of
    // the curve, stays available.
    EXPECT_TRUE(t.TY(1)->isReadOnly());
    EXPECT_TRUE(t.TY(16)->isReadOnly());
    EXPECT_FALSE(t.TY(2)->isReadOnly());
    EXPECT_TRUE(t.CmdInvia->isEnabled());
    EXPECT_TRUE(t.MfyPoint);
    // Editing is open for the Y values, yet the X value of a point stays read-only.
    EXPECT_TRUE(t.TX(3)->isReadOnly());
    // A fixed curve is shown, never edited.
    SetData_CmbCfg_Param(26, 1);
    SetStatoInterfaccia(0, 1);
    EXPECT_FALSE(t.CmdInvia->isEnabled());
    for (int i : {1, 8, 16})
        EXPECT_TRUE(t.TY(i)->isReadOnly()) << i;
    // The user curve: every point editable.
    SetData_CmbCfg_Param(26, 3);
    SetStatoInterfaccia(0, 1);
    EXPECT_TRUE(t.CmdInvia->isEnabled());
    for (int i : {1, 8, 16})
        EXPECT_FALSE(t.TY(i)->isReadOnly()) << i;
    // In Service: nothing editable.
    SetStatoInterfaccia(3, 1);
    EXPECT_TRUE(t.TY(8)->isReadOnly());
    EXPECT_FALSE(t.MfyPoint);
}

TEST_F(UiState, RefreshButtonAndAnalogOutputButtonsFollowTheirInputs)
{
    gAutoComm = true;
    // Mode and level are the same in both passes, so the button's visibility follows gAutoComm:
    // hidden while it is true, shown when it is false.
    SetStatoInterfaccia(0, 1);
    EXPECT_FALSE(stateShown(m().CmdRefresh));
    gAutoComm = false;
    SetStatoInterfaccia(0, 1);
    EXPECT_TRUE(stateShown(m().CmdRefresh));
    EXPECT_TRUE(m().CmdRefresh->isEnabled());

    // The table test sets no such value and finds CmdCalib(4) disabled in all its states. With -1
    // cached for parameter 75 it becomes enabled, while CmdCalib(5) stays off, so the two buttons
    // do not share this input.
    SetParamCache(75, -1);
    SetStatoInterfaccia(0, 1);
    EXPECT_TRUE(m().CmdCalib(4)->isEnabled());
    EXPECT_FALSE(m().CmdCalib(5)->isEnabled());

    // Quick exit field: only with its box ticked.
    InitCmbCfgParam(79);
    // Index 3 makes the box available, and the field then waits for its tick. The two conditions
    // are tested one after the other.
    m().CmbCfg_Param(79)->setCurrentIndex(3);
    m().CkQExit0->setChecked(false);
    SetStatoInterfaccia(0, 1);
    EXPECT_TRUE(m().CkQExit0->isEnabled());
    EXPECT_FALSE(m().TQuickExit0->isEnabled());
    m().CkQExit0->setChecked(true);
    SetStatoInterfaccia(0, 1);
    EXPECT_TRUE(m().TQuickExit0->isEnabled());
    // The box is still ticked here, so the field is disabled by the new selection and a remaining
    // tick cannot keep it open.
    m().CmbCfg_Param(79)->setCurrentIndex(1);
    SetStatoInterfaccia(0, 1);
    EXPECT_FALSE(m().CkQExit0->isEnabled());
    EXPECT_FALSE(m().TQuickExit0->isEnabled());
}

// The set-up wizard's supply pressure shows its number in the regional
// form; the page's Next button takes it as a number all the same.
TEST_F(UiState, SupplyPressureInRegionalFormEnablesNext)
{
    // A default-constructed QLocale takes the current default, so this keeps the setting to be put
    // back at the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct { double value; const char *shown; bool next; } cases[] = {
        {5, "5,0", true}, {10, "10,0", true}, {10.5, "10,5", false}, {0, "0,0", true},
    };
    for (const auto &c : cases) {
        // Runs the number through its displayed text: 10.5 becomes "10,5", which must be read as
        // 10.5 and refused as above 10, while "0,0" is inside the range and accepted.
        SetNSupplyPress(c.value);
        EXPECT_EQ(form<FrmSetupNSupplyPress>().TCfg_Param_82->text(), QString::fromLatin1(c.shown));
        SetStatoInterfaccia(0, 1);
        EXPECT_EQ(form<FrmSetupNSupplyPress>().CmdNext->isEnabled(), c.next) << c.shown;
    }
    // The default locale belongs to the whole process, so later tests would otherwise format
    // numbers the German way. The checks above use EXPECT, so a failed one does not skip this
    // line.
    QLocale::setDefault(saved);
}

TEST_F(UiState, TabsFollowTheLevel)
{
    auto *tabs = m().SSTabMain;
    tabs->setCurrentIndex(2);
    // At level 1 tab 2 may stay in front, but tab 4 may not and gives way to tab 0. At level 2 tab
    // 4 is kept, and level 0 sends it back to 0.
    LimitaTabPerLivello(1);
    EXPECT_EQ(tabs->currentIndex(), 2);
    tabs->setCurrentIndex(4);
    LimitaTabPerLivello(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    tabs->setCurrentIndex(4);
    LimitaTabPerLivello(2);
    EXPECT_EQ(tabs->currentIndex(), 4);
    LimitaTabPerLivello(0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    SetTuningOk(false);
    EXPECT_FALSE(GetTuningOk());
    EXPECT_EQ(gTuningOk, 0);
    SetTuningOk(true);
    // True is stored as -1, so code that reads the global directly must not compare it with 1.
    EXPECT_EQ(gTuningOk, -1);
}

} // namespace

TEST_F(UiState, SupplyPressurePageTakesTheWizardsOwnCheck)
{
    // The page's Next follows the wizard's own check of the typed pressure:
    // a number, "," or "." as decimal point, from 0 to 10.
    FrmSetupNSupplyPress &press = form<FrmSetupNSupplyPress>();
    const struct {
        const char *text;
        bool next;
    } cases[] = {{"5.5", true}, {"5,5", true}, {"10", true}, {"10.5", false}, {"abc", false}, {"", false}};
    for (const auto &c : cases) {
        // The text is typed straight into the field, without SetNSupplyPress(), so forms that the
        // program would not write itself are covered. An empty text is refused and not taken as 0,
        // which would be a valid pressure.
        press.TCfg_Param_82->setText(QString::fromLatin1(c.text));
        SetStatoInterfaccia(0, 1);
        EXPECT_EQ(press.CmdNext->isEnabled(), c.next) << c.text;
    }
}
