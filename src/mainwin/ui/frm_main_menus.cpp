// The main window's menus that change a setting or open a window (the
// measurement units, login and password change, graph, data-recording
// status, exit, info) and its close request.
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/close_request.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/device_ui.h"
#include "graphs/ui/frm_cfg_rec.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_ch_pwd.h"
#include "mainwin/ui/frm_login.h"
#include "mainwin/ui/frm_main.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/ui/dev_var_display.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_commands.h"

#include <QCloseEvent>
#include <QSettings>

namespace {

// The close path runs the exit routine at most once (the close request and
// the unload that follows it both lead there).
bool gExitFromClose = false;
const RunStateReset resetExitFromClose([] { gExitFromClose = false; });

void runExitRoutine()
{
    if (gExitFromClose)
        return;
    gExitFromClose = true;
    TimerEnd_Timer();
}

void showModeless(QWidget &w)
{
    w.show();
    w.raise();
    w.activateWindow();
}

template <class T> bool askToClose()
{
    if (!formLoaded<T>())
        return false;
    T &w = form<T>();
    w.ChiudiForm();
    return formLoaded<T>() && form<T>().isVisible();
}

// The test window's own exit, for the program's exit: its questions
// (results not saved, a run to stop, the device back in service). True
// when the window keeps what the user chose to keep: it is still shown, or
// holds a run or its results.
template <class T> bool askToExit()
{
    if (!formLoaded<T>())
        return false;
    T &w = form<T>();
    if (!w.Attivato())
        return false;
    w.InviaEvento(EvExit);
    if (!formLoaded<T>())
        return false;
    T &after = form<T>();
    return after.isVisible() || after.TestStatus() == Running || after.TestStatus() == Ended;
}

} // namespace

QString frmMain::MnuSistemaMisura_Click(int16_t Index)
{
    if (Index != 0 && Index != 1)
        return {};
    if (Index == gMeasUnits && !gAttInizializza) {
        // The menu's own check mark may have moved; it shows the system in use.
        MnuSistemaMisura(Index)->setChecked(true);
        return {};
    }
    gMeasUnits = Index;
    // The units switch even when the store cannot keep them. The
    // initialisation says its writes of the store itself, once.
    const QString why = saveSettings({{QStringLiteral("Config/MeasUnits"), Str(Index)}});
    if (!why.isEmpty() && !gAttInizializza)
        reportUnsavedSettings(
            QStringLiteral("The measurement units could not be saved; the next start uses the ones saved before."),
            why);
    MnuSistemaMisura(Index)->setChecked(true);
    MnuSistemaMisura(1 - Index)->setChecked(false);
    ShowDevVarUnits();
    if (!gAttInizializza)
        SendCommand(33, 3, QString(), 5);
    return why;
}

void frmMain::MnuLogin_Click() { showModeless(form<frmLogin>()); }

void frmMain::MnuCambioPwd_Click() { showModeless(form<frmChPwd>()); }

void frmMain::MnuGraph_Click() { MostraGraficoScelto(false); }

void frmMain::MnuStatusRec_Click()
{
    auto &w = form<FrmCfgRec>();
    w.OptionRec = 1;
    showModeless(w);
}

// The question of leaving a device that is not in service: "continue?",
// then the offer to return it to In Service. False when the user stays.
// Yes leaves the valve out of service: No is the default. A user who
// declined to put the device in service in this exit (a test window's
// "Put System In Service?") is not offered the same again.
static bool ConfirmExitOutOfService()
{
    if (gServiceMode == 3 || gServiceMode == 255)
        return true;
    if (MsgBoxMessage(QStringLiteral("Warning: System is not in service continue?"), vbYesNo | vbDefaultButton2,
                      QString()) != vbYes)
        return false;
    // The device stays as it is when the program ends: offered to return
    // it, unless it does not answer.
    if (!form<frmMain>().m_CommPersa && !gInServiceRefused)
        OfferReturnToService(QString());
    return true;
}

void frmMain::MnuExit_Click()
{
    // As the close box: every test window is asked first (results not
    // saved, a device left out of manual mode); one that stays open keeps
    // the program running.
    gInServiceRefused = false; // an answer counts for this exit only
    const bool step = askToExit<FrmStepResponse>();
    const bool signature = askToExit<FrmValveSignature>();
    const bool wave = askToExit<FrmTestFreq>();
    if (step || signature || wave)
        return;
    if (!ConfirmExitOutOfService())
        return;
    StartActivity(ActExit);
}

void frmMain::MnuInfo_Click()
{
    auto &about = form<frmAbout>();
    about.txtTitle->setText(gTitolo);
    showModeless(about);
    InitCmbServiceMode(gPasswordLevel);
}

// --- Close request ------------------------------------------------------------

void frmMain::Form_QueryUnload(bool &Cancel, int16_t UnloadMode)
{
    if (UnloadMode != 0)
        return;
    // Every test window is asked, even when an earlier one stays open.
    gInServiceRefused = false; // an answer counts for this close only
    const bool step = askToClose<FrmStepResponse>();
    const bool signature = askToClose<FrmValveSignature>();
    const bool wave = askToClose<FrmTestFreq>();
    if (step || signature || wave) {
        Cancel = true;
        return;
    }
    if (ConfirmExitOutOfService())
        runExitRoutine();
    else
        Cancel = true;
}

void frmMain::Form_Unload(bool &)
{
    runExitRoutine();
}

void frmMain::closeEvent(QCloseEvent *e)
{
    bool cancel = false;
    try {
        // A close the user asks for through the close box or the system menu
        // (mode 0); a close by the program (mode 1).
        Form_QueryUnload(cancel, closedByUser(*this, *e) ? 0 : 1);
        if (!cancel)
            Form_Unload(cancel);
    } catch (...) {
        ErroreInSub(QStringLiteral("Form_QueryUnload"));
    }
    if (cancel)
        e->ignore();
    else
        e->accept();
}
