// The main window's command buttons: window openers, status words, the
// command register and the copy of the differential-pressure offset map;
// and the connection of every button and menu entry of this area.
#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/frm_debug_hart.h"
#include "common/ui/frm_log.h"
#include "common/ui/frm_nm_log.h"
#include "common/vb.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_dyn_var.h"
#include "device/ui/frm_remote_events.h"
#include "device/ui/frm_table.h"
#include "graphs/ui/frm_graf_slow.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/frm_login.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/par_table.h"
#include "params/text_helpers.h"

#include <QApplication>
#include <QCursor>

namespace {

// A handler run from a signal: nothing it raises leaves the slot.
template <class F> auto guarded(const char *name, F f)
{
    // Both values are captured by copy because the signal arrives long after guarded() has
    // returned. Of the name just the pointer is copied, so callers must pass a string literal or
    // other text that outlives the connection.
    return [name, f] {
        try {
            f();
        } catch (...) {
            // Qt does not support exceptions that pass from a slot through its event loop, so the
            // handler's name is reported and the exception ends here.
            ErroreInSub(QString::fromLatin1(name));
        }
    };
}

// raise() and activateWindow() matter when the window is already open but hidden behind others:
// show() alone would leave it there.
void showModeless(QWidget &w)
{
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace

// Must run once, after the controls have been created. Qt cannot recognise a repeated connection
// to a lambda, so a second run would make each click execute its handler twice.
void frmMain::InstallCommands()
{
    // Passing this as the context object removes the connection when the main window is destroyed,
    // so the captured pointer is not used afterwards. The member pointer lets one helper serve all
    // handlers without arguments.
    auto click = [this](QPushButton *b, const char *name, void (frmMain::*handler)()) {
        connect(b, &QPushButton::clicked, this, guarded(name, [this, handler] { (this->*handler)(); }));
    };
    auto trigger = [this](QAction *a, const char *name, void (frmMain::*handler)()) {
        connect(a, &QAction::triggered, this, guarded(name, [this, handler] { (this->*handler)(); }));
    };
    // In the control arrays each button carries its own index. It is copied into a plain variable
    // since lambdas cannot capture structured bindings before C++20, and captured by value so that
    // every button keeps its own number.
    for (auto [i, b] : CmdCalib) {
        const int16_t index = int16_t(i);
        connect(b, &QPushButton::clicked, this, guarded("CmdCalib_Click", [this, index] { CmdCalib_Click(index); }));
    }
    for (auto [i, b] : CmdREQ110) {
        const int16_t index = int16_t(i);
        connect(b, &QPushButton::clicked, this,
                guarded("CmdREQ110_Click", [this, index] { CmdREQ110_Click(index); }));
    }
    // Menu entries with an index follow the same pattern, but through QAction::triggered.
    for (auto [i, a] : MnuSistemaMisura) {
        const int16_t index = int16_t(i);
        connect(a, &QAction::triggered, this,
                guarded("MnuSistemaMisura_Click", [this, index] { MnuSistemaMisura_Click(index); }));
    }
    click(CmdRestore, "CmdRestore_Click", &frmMain::CmdRestore_Click);
    click(CmdPosSensorAdjust, "CmdPosSensorAdjust_Click", &frmMain::CmdPosSensorAdjust_Click);
    click(CmdRefresh, "CmdRefresh_Click", &frmMain::CmdRefresh_Click);
    click(CmdDownload, "CmdDownload_Click", &frmMain::CmdDownload_Click);
    click(CmdLogin, "CmdLogin_Click", &frmMain::CmdLogin_Click);
    click(CmdGraph, "CmdGraph_Click", &frmMain::CmdGraph_Click);
    click(CmdStepTest, "CmdStepTest_Click", &frmMain::CmdStepTest_Click);
    click(CmdVS, "CmdVS_Click", &frmMain::CmdVS_Click);
    click(CmdTestFreq, "CmdTestFreq_Click", &frmMain::CmdTestFreq_Click);
    click(CmdTranFuncCurve, "CmdTranFuncCurve_Click", &frmMain::CmdTranFuncCurve_Click);
    click(CmdDigitalOutputs, "CmdDigitalOutputs_Click", &frmMain::CmdDigitalOutputs_Click);
    click(cmdRemoteEvents, "cmdRemoteEvents_Click", &frmMain::cmdRemoteEvents_Click);
    click(CmdDynVar, "CmdDynVar_Click", &frmMain::CmdDynVar_Click);
    click(CmdCalibration, "CmdCalibration_Click", &frmMain::CmdCalibration_Click);
    click(CmdSendDate, "CmdSendDate_Click", &frmMain::CmdSendDate_Click);
    click(CmdDiag, "CmdDiag_Click", &frmMain::CmdDiag_Click);
    click(CmdShowLog, "CmdShowLog_Click", &frmMain::CmdShowLog_Click);
    click(CmdDebugHart, "CmdDebugHart_Click", &frmMain::CmdDebugHart_Click);
    click(CmdHistory, "CmdHistory_Click", &frmMain::CmdHistory_Click);
    click(CmdRefresh_uiStatus03, "CmdRefresh_uiStatus03_Click", &frmMain::CmdRefresh_uiStatus03_Click);
    click(CmdClear_uiStatus0and2, "CmdClear_uiStatus0and2_Click", &frmMain::CmdClear_uiStatus0and2_Click);
    click(CmdDPOffsetMap, "CmdDPOffsetMap_Click", &frmMain::CmdDPOffsetMap_Click);
    click(CmdPoll, "CmdPoll_Click", &frmMain::CmdPoll_Click);
    trigger(MnuLogin, "MnuLogin_Click", &frmMain::MnuLogin_Click);
    trigger(MnuCambioPwd, "MnuCambioPwd_Click", &frmMain::MnuCambioPwd_Click);
    trigger(MnuGraph, "MnuGraph_Click", &frmMain::MnuGraph_Click);
    trigger(MnuStatusRec, "MnuStatusRec_Click", &frmMain::MnuStatusRec_Click);
    trigger(MnuStartStopRec, "MnuStartStopRec_Click", &frmMain::MnuStartStopRec_Click);
    trigger(MnuExit, "MnuExit_Click", &frmMain::MnuExit_Click);
    // The Test menu opens the same windows as the three test buttons.
    trigger(MnuTestSR, "MnuTestSR_Click", &frmMain::CmdStepTest_Click);
    // The name given here is the menu entry's although the handler is the button's, so an error
    // report shows which of the two was used.
    trigger(MnuTestVS, "MnuTestVS_Click", &frmMain::CmdVS_Click);
    trigger(MnuTestFreq, "MnuTestFreq_Click", &frmMain::CmdTestFreq_Click);
    trigger(MnuInfo, "MnuInfo_Click", &frmMain::MnuInfo_Click);
    InstallFastCapture();
}

// --- Buttons that open a window or forward -----------------------------------

void frmMain::CmdRefresh_Click() { RefreshAllVariabili(); }

// The button does what the Download menu entry does.
void frmMain::CmdDownload_Click() { MnuDownload_Click(); }

// Button and menu entry share one handler, so a change to the login belongs in MnuLogin_Click.
void frmMain::CmdLogin_Click() { MnuLogin_Click(); }

void frmMain::CmdGraph_Click() { MostraGraficoScelto(false); }

// The three test buttons call the same hook and differ in the number alone: 1 here, 2 for
// CmdVS_Click and 3 for CmdTestFreq_Click.
void frmMain::CmdStepTest_Click()
{
    callHook(pendingWindowHooks().apriTest, 1);
}

void frmMain::CmdVS_Click()
{
    callHook(pendingWindowHooks().apriTest, 2);
}

void frmMain::CmdTestFreq_Click()
{
    callHook(pendingWindowHooks().apriTest, 3);
}

void frmMain::CmdTranFuncCurve_Click() { showModeless(form<FrmTable>()); }

void frmMain::CmdDigitalOutputs_Click()
{
    // InitForm runs on each click, also when the window is already open, and before it is shown.
    auto &w = form<FrmDigOutsCfg>();
    w.InitForm();
    showModeless(w);
}

void frmMain::cmdRemoteEvents_Click()
{
    // The events are refreshed on each click before the window comes to the front, so clicking
    // again while it is open also updates it.
    auto &w = form<FrmRemoteEvents>();
    w.RefreshEvents();
    showModeless(w);
}

void frmMain::CmdDynVar_Click() { showModeless(form<frmDynVar>()); }

void frmMain::CmdCalibration_Click() { showModeless(form<FrmCalibration>()); }

void frmMain::CmdSendDate_Click() { InviaDataOra(); }

void frmMain::CmdDiag_Click()
{
    // Not modal: the log can stay open beside the trend and the other
    // windows while they are used. Its OK button hides it and resets this
    // button's picture.
    showModeless(form<FrmLog>());
}

void frmMain::CmdShowLog_Click() { showModeless(form<FrmNMLog>()); }

void frmMain::CmdDebugHart_Click() { showModeless(form<frmDebugHart>()); }

void frmMain::CmdHistory_Click()
{
    // While gStoricoAttivo is false the click does nothing and gives no message.
    if (gStoricoAttivo)
        showModeless(form<FrmGrafSlow>());
}

// --- Status words and command register ---------------------------------------

void frmMain::CmdRefresh_uiStatus03_Click()
{
    // Sends command 131, which carries no value here, for parameters 86 to 89 in turn. The first
    // failure ends the loop, so a broken link costs one failed exchange and not four.
    for (int16_t i = 86; i <= 89; ++i)
        if (!SendCommand(131, GetParCode(i), QString(), 5))
            break;
}

// Writes "0" to parameters 86 and 88, the first and third of the four that
// CmdRefresh_uiStatus03_Click requests. The second write is sent only if the first succeeded.
void frmMain::CmdClear_uiStatus0and2_Click()
{
    if (SendCommand(130, GetParCode(86), QStringLiteral("0"), 5))
        SendCommand(130, GetParCode(88), QStringLiteral("0"), 5);
}

void frmMain::CmdREQ110_Click(int16_t Index)
{
    // Index 1 requests parameter 50 with command 131, and index 0 writes it with command 130. Any
    // other index is ignored.
    if (Index == 1) {
        SendCommand(131, GetParCode(50), QString(), 5);
    } else if (Index == 0) {
        // The zero goes into the field first and the command takes its text from there, so the
        // screen and the transmitted value agree.
        TCfg_Param(50)->setText(QStringLiteral("0"));
        SendCommand(130, GetParCode(50), TCfg_Param(50)->text(), 5);
    }
}

// --- DP offset map copy ---------------------------------------------------------

void frmMain::CmdDPOffsetMap_Click()
{
    // Leaves before the activity and the busy cursor are started, so there is nothing to undo on
    // this path.
    if (!IsNumeroPunto(TCfg_Param(9)->text())) // shown in the regional form
        return;
    // Started ahead of the loop, whose condition tests gAttDPOffsetMap. Each way out from here on,
    // normal or by exception, has to restore the cursor and stop the activity.
    StartActivity(ActDpMapCopy);
    setBusyCursor(true);
    bool ok = true;
    try {
        // Copies field 9 to the eight parameters 10 to 17. The conditions are tested between
        // parameters, so an abort lets the current exchange finish, and parameters already sent
        // keep their new value.
        for (int16_t i = 10; i <= 17 && ok && gAttDPOffsetMap; ++i) {
            // The source field is read afresh: an event during the previous
            // exchange may have changed it.
            frmMain &w = form<frmMain>();
            w.TCfg_Param(i)->setText(w.TCfg_Param(9)->text());
            // The device receives twenty times the number on screen: a field showing 2.5 is sent
            // as 50, while the text stays 2.5.
            const float value = float(ValPunto(w.TCfg_Param(i)->text()) * 20.0);
            ok = SendCommand(130, GetParCode(i), CStrSingle(value), 5);
        }
    } catch (...) {
        // The cursor and the activity are put back before the exception goes on to guarded(),
        // which reports it.
        setBusyCursor(false);
        StopActivity(ActDpMapCopy);
        throw;
    }
    setBusyCursor(false);
    // The flag is read before StopActivity is called, while it still tells whether the copy was
    // broken off. A failed send with the flag still set ends the loop without this message.
    if (!gAttDPOffsetMap)
        SegnalaErrore(QStringLiteral("DP Map Copy aborted"), vbExclamation, QStringLiteral("DP Map"), false, false,
                      true);
    StopActivity(ActDpMapCopy);
}
