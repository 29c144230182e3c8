/*
 * Decides which controls of the main window, the graph windows, the curve window and the set-up
 * pages are enabled, shown or read-only. SetStatoInterfaccia takes the service mode and password
 * level, gathers them with the configuration state, selected options and firmware into one
 * InterfaceState, and runs its steps over separate groups of controls. The snapshot is dropped on
 * return, so a later change of any of these inputs shows up after another call. The remaining
 * functions keep the tuning flag, the window title and the tab allowed for a level.
 */
#include "mainwin/ui/ui_state.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_ini.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_setup_tune.h"
#include "device/ui/frm_table.h"
#include "graphs/ui/frm_graf_fix.h"
#include "link/ui/decode_response.h"
#include "link/ui/download.h"
#include "graphs/ui/frm_graf_v1.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/features.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/text_helpers.h"
#include "params/ui/setup_accessors.h"

#include <QMenu>
#include <QPushButton>

// Holds -1 for true and 0 for false; SetTuningOk and GetTuningOk convert, so a test against 1
// would fail.
int16_t gTuningOk = 0;

namespace {

const RunStateReset resetTuningOk([] { gTuningOk = 0; });

// Accepts nullptr, so a step can pass on the result of element() for an index the control array
// lacks.
void setEnabled(QWidget *w, bool on)
{
    if (w)
        w->setEnabled(on);
}

void setVisible(QWidget *w, bool on)
{
    if (w)
        w->setVisible(on);
}

// Element i of a control array, or nullptr where the array has none.
template <class T> T *element(ControlArray<T> &a, int i) { return a.exists(i) ? a(i) : nullptr; }

// The analog-output limit (75 / 76) has been read from the device.
bool paramCache(int16_t index) { return GetParamCache(index) != 0; }

} // namespace

// A gTipoTestInCorso other than 0 means a test is running, unless the testInCorso hook gives the
// answer.
bool UiTestInCorso()
{
    return callHookOr(gTipoTestInCorso != 0, pendingWindowHooks().testInCorso);
}

void SetTuningOk(bool ok) { gTuningOk = ok ? -1 : 0; }

bool GetTuningOk() { return gTuningOk != 0; }

void AggiornaCaption()
{
    form<frmMain>().setWindowTitle(gTitolo + QStringLiteral("  (Pwd Level: ") + QString::number(gPasswordLevel) +
                                   QStringLiteral(")"));
}

// Follows the same limits as the tab enabling in menusAndButtons: level 0 is sent to the first
// tab, level 1 is sent there from index 3 upwards but may stay on 1 or 2, and from level 2 the
// current tab is kept.
void LimitaTabPerLivello(int16_t level)
{
    QTabWidget *tabs = form<frmMain>().SSTabMain;
    if (level == 0)
        tabs->setCurrentIndex(0);
    else if (level == 1 && tabs->currentIndex() >= 3)
        tabs->setCurrentIndex(0);
}

namespace {

// The conditions SetStatoInterfaccia works from, worked out once, and its
// numbered steps, each over its own group of controls.
struct InterfaceState {
    // Members are initialised in the order declared below, whatever the order in the constructor's
    // list. Since E1 reads L1 and test, and ACTOK reads act, a member must stay below those it is
    // worked out from.
    InterfaceState(int16_t mode, int16_t level);

    frmMain &m;
    int16_t mode;
    int16_t level;
    bool test;
    // L1 asks for a login and no set-up tuning in progress; it ignores the service mode and a
    // running test.
    bool L1;
    // The usual condition for editing: L1, a mode other than 3 and no running test. E2 and E3 add
    // a minimum level of 2 and 3.
    bool E1;
    bool E2;
    bool E3;
    bool MONO;
    bool CFG;
    int16_t curve;
    // True for the two curve kinds, 15 and 3, whose points can be edited; CURVEOK merely asks that
    // some kind is selected.
    bool CURVE;
    bool CURVEOK;
    int16_t act;
    bool ACTOK;
    int16_t boost;
    bool BOOSTOK;
    bool TUNEOK;
    bool fw12;
    bool fw13;
    bool fw18;
    bool fw19;

    // T, C, L and B give the text field, tick box, label or list of a parameter index, or nullptr
    // where there is none.
    QLineEdit *T(int i) const { return element(m.TCfg_Param, i); }
    QCheckBox *C(int i) const { return element(m.CckCfg_Param, i); }
    QLabel *L(int i) const { return element(m.LCfg_Param, i); }
    QComboBox *B(int i) const { return element(m.CmbCfg_Param, i); }
    // A partly checked box counts as not ticked, and so does a missing one.
    bool ticked(int i) const { return C(i) && C(i)->checkState() == Qt::Checked; }

    void warningBanner() const; // 1. Warning banner.
    void monoTuning() const; // 2. MONO tuning.
    void parameterFields() const; // 3. Parameter fields.
    void menusAndButtons() const; // 4. Menus and buttons.
    void advancedItems() const; // 5. Advanced items, level 3 only.
    void firmwareItems() const; // 6. Items by firmware and family.
    void graphManualMove() const; // 7. Manual move of the live-graph window of the current graph kind.
    void curveWindow() const; // 8. Characterization-curve window.
    void digitalOutputWindow() const; // 9. Digital-output window.
    void setupWizardPages() const; // 10. Set-up wizard pages.
    void familyItems() const; // 11. Main window items by firmware and family.
    void quickExit() const; // 12. Quick exit.
    void pressureFallBack() const; // 13. Pressure fall-back.
    void calibrationButton() const; // 14. Sensor calibration button.
    void trendFields() const; // 15. Live trend window's fields.
};

// Example: level 2 in mode 4, with no test and no set-up tuning, gives L1, E1 and E2 true and E3
// false. Mode 3 at the same level leaves L1 true and turns E1 and E2 off.
InterfaceState::InterfaceState(int16_t mode_, int16_t level_)
    : m(form<frmMain>()), mode(mode_), level(level_),
      test(UiTestInCorso()),
      L1(level >= 1 && !gAttSetupTune),
      E1(L1 && mode != 3 && !test),
      E2(E1 && level >= 2),
      E3(E1 && level >= 3),
      MONO(m.CckTuningMONO->checkState() == Qt::Checked),
      CFG(gStatoConfigurazione == 0),
      curve(GetCmbCfgParamValue(26)),
      CURVE(curve == 15 || curve == 3),
      CURVEOK(curve != -1),
      act(GetOptCfgParValue(81)),
      ACTOK(act >= 1 && act <= 3),
      boost(GetOptCfgParValue(85)),
      BOOSTOK(boost == 0 || boost == 1),
      TUNEOK(GetTuningOk()),
      fw12(DeviceSWAtLeast(1, 2)),
      fw13(DeviceSWAtLeast(1, 3)),
      fw18(DeviceSWAtLeast(1, 8)),
      fw19(DeviceSWAtLeast(1, 9))
{
}

// 1. Warning banner.
void InterfaceState::warningBanner() const
{
    // Mode -1 leaves the banner as it was; any other mode shows it, with mode 3 asking to leave
    // service first.
    if (mode != -1) {
        if (mode == 3)
            m.LbWarning->setText(QStringLiteral("To Change Parameters") + gCrLf +
                                 QStringLiteral("System must be OUT of SERVICE"));
        else
            m.LbWarning->setText(QStringLiteral("Changing Parameters") + gCrLf + QStringLiteral("Valve can move !"));
        m.LbWarning->setVisible(true);
        m.ImageWarning->setVisible(true);
    }
}

// 2. MONO tuning.
void InterfaceState::monoTuning() const
{
    m.CckTuningMONO->setEnabled(CFG && gConfigLetta && E1);
}

// 3. Parameter fields.
void InterfaceState::parameterFields() const
{
    for (int i : {0, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        setEnabled(T(i), E1);
    // Under MONO tuning the twins 1, 3, 5, 23, 31 and 46 are locked, because CopiaParamMono fills
    // them from their opening partners and a separate entry would break the match.
    setEnabled(T(1), !MONO && E1);
    setEnabled(T(5), !MONO && E1);
    // Field 2 needs its own box ticked, while the box follows E1 alone so that it can be ticked
    // again. Field 3 works alike, with the MONO lock added.
    setEnabled(T(2), ticked(2) && E1);
    setEnabled(C(2), E1);
    setEnabled(T(3), ticked(3) && !MONO && E1);
    setEnabled(C(3), !MONO && E1);
    setEnabled(T(7), E2);
    setEnabled(T(8), E2);
    setEnabled(m.TDeadBand, E1);
    // Uses L1 and not E1, so this list stays usable in mode 3 while the fields tied to E1 are
    // locked.
    setEnabled(B(18), L1 && !test);
    // Boxes 19 to 22 show values and take no entry, whatever the level; fields 27 to 30, 49 and 86
    // to 89 are treated alike.
    for (int i = 19; i <= 22; ++i)
        setEnabled(C(i), false);
    setEnabled(C(23), !MONO && E1);
    setEnabled(C(24), E1);
    setEnabled(C(25), E1);
    setEnabled(B(26), E1);
    for (int i = 27; i <= 30; ++i)
        setEnabled(T(i), false);
    setEnabled(T(31), !MONO && E1);
    for (int i = 32; i <= 34; ++i)
        setEnabled(T(i), E1);
    // Field 38 belongs to mode 4 and is hidden with its label in other modes. L1 suffices here, so
    // a running test does not lock it.
    setEnabled(T(38), mode == 4 && L1);
    setVisible(T(38), mode == 4);
    setVisible(L(38), mode == 4);
    // Field 40 can be edited while list 79 has the value 2, and field 41 while list 80 has it; a
    // change in either list therefore needs a new pass.
    setEnabled(T(40), GetCmbCfgParamValue(79) == 2 && E1);
    setEnabled(T(41), GetCmbCfgParamValue(80) == 2 && E1);
    setEnabled(T(42), E1);
    setEnabled(T(43), E2);
    setEnabled(T(44), E2);
    setEnabled(C(45), E2);
    setEnabled(T(46), !MONO && E1);
    // Field 47 appears in modes 1, 2 and 5, and its label gives the unit: "bits" in 1 and 5,
    // "mbar" in 2. In other modes the label is hidden and keeps its last text.
    const bool manualDrive = mode == 1 || mode == 2 || mode == 5;
    setEnabled(T(47), manualDrive && L1);
    setVisible(T(47), manualDrive);
    setVisible(L(47), manualDrive);
    if (L(47)) {
        if (mode == 1 || mode == 5)
            L(47)->setText(QStringLiteral("bits"));
        else if (mode == 2)
            L(47)->setText(QStringLiteral("mbar"));
    }
    setEnabled(T(49), false);
    setEnabled(T(50), E1);
    for (int i : {67, 70, 71})
        setEnabled(B(i), E1);
    for (int i = 75; i <= 78; ++i)
        setEnabled(T(i), E1);
    setEnabled(B(79), E1);
    setEnabled(B(80), E1);
    for (int i = 86; i <= 89; ++i)
        setEnabled(T(i), false);
    setEnabled(C(91), fw13 && E3);
    setEnabled(C(95), fw19 && E3);
    setEnabled(T(94), E1);
    setEnabled(m.TFailPosition, E1);
    setEnabled(m.T4mAPosition, E1);
}

// 4. Menus and buttons.
void InterfaceState::menusAndButtons() const
{
    m.MnuGraph->setEnabled(level >= 1);
    m.MnuGraph->setVisible(true);
    m.MnuTest->menuAction()->setEnabled(level >= 1);
    // The test buttons and the menu's entries follow the firmware as well:
    // one without valve tests offers none.
    const bool tests = HasValveTests();
    // Read back from the menu's action, so the level rule set just above is not repeated; this
    // line has to stay after it.
    const bool testMenu = m.MnuTest->menuAction()->isEnabled() && tests;
    // A greyed test button says why on hover.
    QString whyNot;
    // The firmware reason comes first, since logging in would not help on a device without valve
    // tests. With the tests available the text stays empty, which clears an earlier tool tip.
    if (!tests)
        whyNot = QStringLiteral("The valve tests need device firmware 1.7 or later") +
                 (gDeviceSWVersion.VerStr.isEmpty() ? QString()
                                                    : QStringLiteral("; this device has ") + gDeviceSWVersion.VerStr);
    else if (!testMenu)
        whyNot = QStringLiteral("Log in to run the valve tests");
    for (QPushButton *b : {m.CmdVS, m.CmdStepTest, m.CmdTestFreq}) {
        b->setEnabled(testMenu);
        b->setToolTip(whyNot);
    }
    // The entries follow the firmware alone; the level is already covered by the menu that holds
    // them.
    m.MnuTestVS->setEnabled(tests);
    m.MnuTestSR->setEnabled(tests);
    m.MnuTestFreq->setEnabled(tests);
    // The graph and history buttons copy the state of MnuGraph, so they must come after the lines
    // that set it.
    m.CmdGraph->setEnabled(m.MnuGraph->isEnabled());
    m.CmdGraph->setVisible(m.MnuGraph->isVisible());
    m.CmdHistory->setEnabled(gStoricoAttivo && m.MnuGraph->isEnabled());
    m.CmdHistory->setVisible(gStoricoAttivo && m.MnuGraph->isVisible());
    // Data recording is offered for link mode 0, RS232, and disappears with the HART modem.
    m.MnuDataRec->menuAction()->setEnabled(gModCom == 0 && level >= 1);
    m.MnuDataRec->menuAction()->setVisible(gModCom == 0);
    m.MnuCambioPwd->setEnabled(level >= 1);
    m.CmdTranFuncCurve->setEnabled(level >= 1 && CURVEOK);
    m.CmdDigitalOutputs->setEnabled(level >= 1);
    m.CmdPosSensorAdjust->setEnabled(CFG && E1);
    m.CmdDPOffsetMap->setEnabled(CFG && E1);
    // As the rule reads: the refresh button is offered only when no port
    // was chosen at start-up.
    m.CmdRefresh->setEnabled(!gAutoComm);
    m.CmdRefresh->setVisible(!gAutoComm);
    m.MnuUpload->setEnabled(E1);
    m.MnuUpload->setVisible(true);
    m.MnuUploadCompleto->setEnabled(E2);
    m.MnuUploadCompleto->setVisible(level >= 2);
    for (auto [i, a] : m.MnuSistemaMisura)
        a->setEnabled(level >= 1);
    // Buttons 4 and 5 are left out because they also need a limit read from the device: 4 goes
    // with parameter 75 and 5 with 76, as set after the loop.
    for (auto [i, b] : m.CmdCalib)
        if (i != 4 && i != 5)
            b->setEnabled(E1);
    setEnabled(element(m.CmdCalib, 4), paramCache(75) && E1);
    setEnabled(element(m.CmdCalib, 5), paramCache(76) && E1);
    m.CmbLCLimsCalib->setEnabled(E1);
    m.CmbPressSensCalib->setEnabled(E1);
    m.CmdRestore->setEnabled(E1);
    for (QLineEdit *e : {m.txtHARTTag, m.txtHARTDate, m.txtHARTDesc, m.txtHARTMessage, m.txtPollingAddress})
        setEnabled(e, L1);
    // Tabs 1 and 2 open at level 1 and tab 3 at level 2. LimitaTabPerLivello holds the same
    // limits, so a change here needs one there.
    m.SSTabMain->setTabEnabled(1, level >= 1);
    m.SSTabMain->setTabEnabled(2, level >= 1);
    m.SSTabMain->setTabEnabled(3, level >= 2);
    setEnabled(element(m.CmdREQ110, 0), E1);
    setEnabled(element(m.CmdREQ110, 1), E1);
    m.CmdRefresh_uiStatus03->setEnabled(fw12 && level >= 3);
    m.CmdClear_uiStatus0and2->setEnabled(fw12 && L1);
}

// 5. Advanced items, level 3 only.
void InterfaceState::advancedItems() const
{
    const bool advanced = level >= 3;
    // Visibility is set apart from enabling: field 50 and the CmdREQ110 buttons were enabled by E1
    // earlier, so at level 2 they can be enabled yet hidden.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m.LabelUnivReq, m.ShapeUnivReq, L(50), T(50), element(m.CmdREQ110, 0),
                                          element(m.CmdREQ110, 1), m.FrameDPCalibData})
        setVisible(w, advanced);
    // The Compact edition has no pressure sensors: its list stays empty, so
    // the calibration of the sensors is not offered.
    const bool sensors = advanced && gDeviceSWVersion.Family != FamilyPZ;
    for (QWidget *w : std::initializer_list<QWidget *>{m.LabelPressSensCalib, m.ShapePressSensCalib,
                                                       element(m.CmdCalib, 3), m.CmbPressSensCalib})
        setVisible(w, sensors);
    // These read-only fields need both level 3 and firmware 1.2; at level 3 with firmware 1.1 they
    // stay hidden.
    for (int i = 86; i <= 89; ++i) {
        setVisible(L(i), advanced && fw12);
        setVisible(T(i), advanced && fw12);
    }
}

// 6. Items by firmware and family.
void InterfaceState::firmwareItems() const
{
    m.CmdRefresh_uiStatus03->setVisible(false);
    m.CmdClear_uiStatus0and2->setVisible(fw12);
    m.FrameSystemStatus->setVisible(fw12);
    for (int i : {1, 2}) {
        setVisible(element(m.ShDigIn, i), fw12);
        setVisible(element(m.ShDigOut, i), fw12);
    }
    // Showing depends on the device feature, while parameterFields enables box 91 by firmware and
    // level; the box can thus be visible but greyed. Box 95 below works the same way.
    const bool spool = HasSpoolOscillDetect();
    setVisible(m.LabelSpoolOscill, spool);
    setVisible(C(91), spool);
    const bool dynOff = HasDynOffMapBit();
    setVisible(m.LbDynOffMapBit, dynOff);
    setVisible(C(95), dynOff);
}

// 7. Manual move of the live-graph window of the current graph kind.
void InterfaceState::graphManualMove() const
{
    // The position graphs' move controls are found by name.
    const bool moveButton = mode == 4 && level >= 1;
    // The field needs L1 but the button just the level, so set-up tuning in progress locks the
    // field and leaves the button enabled.
    const bool moveField = mode == 4 && L1;
    if (gTipoGrafico == 0) {
        auto &g = form<FrmGrafFix>();
        // findChild gives nullptr when no child has this name, which setEnabled accepts; renaming
        // the control would therefore stop this line working without any error.
        setEnabled(g.findChild<QWidget *>(QStringLiteral("CmdStartMoveGraf")), moveButton);
        setEnabled(g.findChild<QWidget *>(QStringLiteral("TPosGraf")), moveField);
    } else if (gTipoGrafico == 1) {
        auto &g = form<FrmGrafV1>();
        setEnabled(g.findChild<QWidget *>(QStringLiteral("CmdMove")), moveButton);
        setEnabled(g.findChild<QWidget *>(QStringLiteral("TPosGraf")), moveField);
    } else {
        // Other graph kinds allow the move in every mode except 3, where the two position graphs
        // ask for mode 4. The window is reached through a hook.
        callHook(pendingWindowHooks().enableManualMoveGraf, level >= 1 && mode != 3, mode != 3 && L1);
    }
}

// 8. Characterization-curve window.
void InterfaceState::curveWindow() const
{
    {
        auto &t = form<FrmTable>();
        // Sending the curve and changing its points both need an editable kind, 15 or 3, besides
        // E1.
        t.CmdInvia->setEnabled(CURVE && E1);
        t.MfyPoint = CURVE && E1;
        if (t.MnuFile)
            t.MnuFile->menuAction()->setEnabled(E1);
        for (int i = 1; i <= 16; ++i) {
            if (QLineEdit *x = element(t.TX, i)) {
                x->setEnabled(E1);
                // The X values are fixed for every curve kind; enabling the field just keeps it
                // from being greyed.
                x->setReadOnly(true);
            }
            if (QLineEdit *y = element(t.TY, i)) {
                y->setEnabled(E1);
                // With another curve kind the Y fields stay enabled but read-only, so the points
                // can be looked at and not changed.
                y->setReadOnly(!(E1 && CURVE));
            }
        }
        // Kind 15 keeps its first and last Y value fixed, leaving points 2 to 15 to edit; kind 3
        // leaves all 16. This must follow the loop, which has just made both ends writable.
        if (curve == 15) {
            if (QLineEdit *y = element(t.TY, 1))
                y->setReadOnly(true);
            if (QLineEdit *y = element(t.TY, 16))
                y->setReadOnly(true);
        }
    }
}

// 9. Digital-output window.
void InterfaceState::digitalOutputWindow() const
{
    // The window gets the plain mode and level, not the conditions worked out here.
    form<FrmDigOutsCfg>().SetAbilitazioni(mode, level);
}

// 10. Set-up wizard pages.
void InterfaceState::setupWizardPages() const
{
    {
        auto &ini = form<FrmSetupIni>();
        // Next on a wizard page waits for a valid choice on that page as well as E1: here a fail
        // position other than -1, further down a valid size, actuator type, booster type or supply
        // pressure.
        ini.CmdNext->setEnabled(GetCmbCfgParamValue(48) != -1 && E1);
        ini.CmbCfg_Param_48->setEnabled(E1);
        auto &pos = form<FrmSetupPosSens>();
        pos.CmdNext->setEnabled(E1);
        pos.CmdPosSensorAdjust->setEnabled(CFG && E1);
        auto &size = form<FrmSetupActSize>();
        size.CmdNext->setEnabled(IsActSizeValid() && E1);
        size.SliCfg_Param_84->setEnabled(E1);
        size.CckCfg_Param_84->setEnabled(E1);
        auto &type = form<FrmSetupActType>();
        type.CmdNext->setEnabled(E1 && ACTOK);
        for (auto [i, o] : type.OptCfg_Param_81)
            o->setEnabled(E1);
        auto &boostPage = form<FrmSetupBoostType>();
        boostPage.CmdNext->setEnabled(BOOSTOK && E1);
        for (auto [i, o] : boostPage.OptCfg_Param_85)
            o->setEnabled(E1);
        auto &press = form<FrmSetupNSupplyPress>();
        press.CmdNext->setEnabled(IsNSupplyPressValid() && E1);
        press.TCfg_Param_82->setEnabled(E1);
        auto &tune = form<FrmSetupTune>();
        // Start also needs the configuration state to be 0, while going back needs just the tuning
        // flag and E1.
        tune.CmdStart->setEnabled(CFG && TUNEOK && E1);
        tune.CmdPrev->setEnabled(TUNEOK && E1);
        setEnabled(element(tune.OptSetupTune, 0), E1);
        setEnabled(element(tune.OptSetupTune, 1), E1);
        // The third tuning option needs firmware 1.3; the first two do not depend on the version.
        setEnabled(element(tune.OptSetupTune, 2), fw13 && E1);
        tune.SetFastCalibrationEnabling();
    }
}

// 11. Main window items by firmware and family.
void InterfaceState::familyItems() const
{
    m.Frame0_100Position->setVisible(fw18);
    const bool stability = HasStabilityControl();
    setVisible(T(94), stability);
    setVisible(L(94), stability);
    const bool qz = IsQZFamily();
    // Label 19 is shown and hidden with the quick-exit controls, which are offered for the QZ
    // family.
    for (QWidget *w : std::initializer_list<QWidget *>{m.CkQExit0, m.CkQExit100, m.TQuickExit0, m.TQuickExit100, L(19)})
        setVisible(w, qz);
    m.FrameDigitalIO_Configuration();
}

// 12. Quick exit.
void InterfaceState::quickExit() const
{
    if (CanEditQuickExit()) {
        // A missing list counts as -1, nothing selected, and so allows no quick exit at that end.
        const int close = B(79) ? B(79)->currentIndex() : -1;
        const int open = B(80) ? B(80)->currentIndex() : -1;
        // With list 79 at index 2 and E1 true, the tick box is enabled; its value field follows
        // once the box is ticked. Index 1 disables both, even if the box is still ticked.
        const bool q0 = (close == 2 || close == 3) && E1;
        const bool q100 = (open == 2 || open == 3) && E1;
        m.CkQExit0->setEnabled(q0);
        m.CkQExit100->setEnabled(q100);
        m.TQuickExit0->setEnabled(m.CkQExit0->checkState() == Qt::Checked && q0);
        m.TQuickExit100->setEnabled(m.CkQExit100->checkState() == Qt::Checked && q100);
    } else {
        m.CkQExit0->setEnabled(false);
        m.CkQExit100->setEnabled(false);
        m.TQuickExit0->setEnabled(false);
        m.TQuickExit100->setEnabled(false);
    }
}

// 13. Pressure fall-back.
void InterfaceState::pressureFallBack() const
{
    m.CmbPressureFallBack->setVisible(HasPressureFallBack());
    // isHidden tells whether the list itself was hidden. isVisible would also be false while the
    // main window or the list's tab is not showing, and the label would then vanish.
    m.LbPressureFallBack->setVisible(!m.CmbPressureFallBack->isHidden());
    m.CmbPressureFallBack->setEnabled(CanEditPressureFallBack() ? E2 : false);
}

// 14. Sensor calibration button.
void InterfaceState::calibrationButton() const
{
    m.CmdCalibration->setVisible(HasSensorCalibration());
    // Needs a login but not E1, so mode 3 or a running test does not grey this button.
    m.CmdCalibration->setEnabled(level >= 1);
}

// 15. Live trend window's fields.
void InterfaceState::trendFields() const
{
    // The trend window works out its own fields; InstallStartup connects this hook to it.
    callHook(pendingWindowHooks().aggiornaAbilitazioniCampiGraf);
}

} // namespace

void SetStatoInterfaccia(int16_t mode, int16_t level)
{
    // Built once and const, so the steps share one view of mode, level and options even though
    // they change controls as they go.
    const InterfaceState s(mode, level);
    s.warningBanner();
    s.monoTuning();
    s.parameterFields();
    s.menusAndButtons();
    s.advancedItems();
    s.firmwareItems();
    s.graphManualMove();
    s.curveWindow();
    s.digitalOutputWindow();
    s.setupWizardPages();
    s.familyItems();
    s.quickExit();
    s.pressureFallBack();
    s.calibrationButton();
    s.trendFields();
}
