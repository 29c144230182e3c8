#include "mainwin/ui/startup.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "common/ui/frm_msg_box.h"
#include "common/ui/frm_ok.h"
#include "device/ui/frm_fail_position.h"
#include "device/ui/frm_setup_tune.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "graphs/ui/frm_graf_v1.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/serial_wrapper.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "link/ui/download.h"
#include "link/ui/exchange_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/cls_refresh_ui.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/frm_preparing.h"
#include "mainwin/ui/frm_select_device.h"
#include "mainwin/ui/frm_selezione.h"
#include "mainwin/ui/ui_state.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/sw_version.h"
#include "params/ui/option_lists_ui.h"
#include "params/ui/params_ui.h"
#include "params/ui/text_helpers_ui.h"
#include "platform/port_library.h"
#include "valvetests/ui/test_module.h"

QString &gCommandLine()
{
    static QString line;
    return line;
}

StartupDialogHooks &startupDialogHooks()
{
    static StartupDialogHooks dialogs;
    return dialogs;
}

// Tests start without any hook installed.
static const RunStateReset reset_startupDialogHooks([] { startupDialogHooks() = {}; });

namespace {

// Title of the start-up's own messages and of the download window.
const QString kProgramTitle = QStringLiteral("QZ-QZM Farlink");

// The link dialog, made anew for each showing (it reads the settings
// store when it is made); true when it was confirmed.
bool showLinkDialog()
{
    unloadForm<FrmSelezione>();
    FrmSelezione &sel = form<FrmSelezione>();
    callHookElse(
        startupDialogHooks().selezione, [](FrmSelezione &d) { d.exec(); }, sel);
    sel.Timer1->stop();
    const bool confirmed = !gSelezioneAnnullata;
    unloadForm<FrmSelezione>();
    return confirmed;
}

void showDeviceDialog()
{
    frmSelectDevice &dev = form<frmSelectDevice>();
    callHookElse(
        startupDialogHooks().selectDevice, [](frmSelectDevice &d) { d.exec(); }, dev);
}

// The download window shown modally; how its download ended.
DownloadOutcome showDownload()
{
    FrmDownload &dl = form<FrmDownload>();
    dl.setWindowTitle(kProgramTitle);
    dl.lblAttivita->setText(QStringLiteral("Downloading configuration"));
    callHookElse(startupDialogHooks().download, [&dl] { dl.exec(); });
    return dl.outcome();
}

// What the start-up's box says of a failed download on port `where`.
QString startupDownloadWhy(const DownloadOutcome &outcome, const QString &where)
{
    switch (outcome.cause) {
    case DownloadOutcome::Cause::NoAnswer: return QStringLiteral("No device answered on port ") + where + QStringLiteral(".");
    case DownloadOutcome::Cause::PortLost:
        return QStringLiteral("Port ") + where + QStringLiteral(" was lost during the download.") +
               (outcome.loss.isEmpty() ? QString() : gCrLf + outcome.loss);
    case DownloadOutcome::Cause::None:
    case DownloadOutcome::Cause::ReadsFailed: break;
    }
    return QStringLiteral("The device on port ") + where + QStringLiteral(" did not answer every read of the configuration.");
}

// A start-up download that did not succeed: the result window would stay
// behind the link dialog that comes next, where it cannot be clicked. It
// goes, and for a failure a box on top says which port was tried and what
// happened.
void reportStartupDownload(int32_t port, const DownloadOutcome &outcome)
{
    form<frmOK>().hide();
    if (outcome.end != DownloadOutcome::End::Failed)
        return; // aborted by the user, who knows
    const QString path = portDevicePath(port);
    const QString where =
        QStringLiteral("COM") + QString::number(port) + (path.isEmpty() ? QString() : QStringLiteral(" (") + path + QStringLiteral(")"));
    const DownloadOutcome failed{DownloadOutcome::End::Failed, DownloadOutcome::Cause::None, QString()};
    const QString notRead = outcome.notRead.isEmpty() ? QString() : gCrLf + outcome.notRead;
    MsgBoxApi(downloadResultText(failed) + gCrLf + startupDownloadWhy(outcome, where) + notRead, vbCritical,
              kProgramTitle);
}

// Says why the port of the link dialog could not be opened (ApriPorta,
// told to show nothing, has logged it). A port another program holds (a
// terminal program, or this program still ending), an adapter gone from
// the PC or a port the user may not use is said in words, once, with what
// the user can do about it; a failure of another cause as the port's
// set-up says it, then the link's own message.
void sayPortNotOpened(int32_t port, int32_t handle)
{
    const PortOpenFailure why = EPortOpenFailure();
    const QString name = QStringLiteral("COM") + QString::number(port);
    QString words = PortNotOpenedWords(port, why);
    words[0] = words[0].toUpper();
    switch (why) {
    case PortOpenFailure::InUse:
        MsgBoxMessage(QStringLiteral("Port ") + name +
                          QStringLiteral(" is in use by another program (another copy of this program still running "
                                         "or ending, or a terminal program).") +
                          gCrLf +
                          QStringLiteral("Close that program and confirm the port again, or choose another port."),
                      0, kProgramTitle);
        return;
    case PortOpenFailure::Missing:
        MsgBoxMessage(words + QStringLiteral(".") + gCrLf +
                          QStringLiteral("Connect it and confirm the port again, or choose another port."),
                      0, kProgramTitle);
        return;
    case PortOpenFailure::NoPermission:
        MsgBoxMessage(words + QStringLiteral(".") + gCrLf +
                          QStringLiteral("Choose another port, or have this user given access to it."),
                      0, kProgramTitle);
        return;
    case PortOpenFailure::None: break;
    }
    MsgBoxMessage(words, vbCritical, QString());
    MsgBoxMessage(QStringLiteral("WRONG Farlink communication port. ") + QString::number(port) +
                      QStringLiteral("  H ") + QString::number(handle),
                  0, kProgramTitle);
}

} // namespace

void InstallStartup()
{
    installExchangeWait();
    installAnswerDecoder();
    InstallParamsWindows();
    InstallActivities(form<frmMain>());
    InstallRefreshWindows();
    InstallSetupTuneFollow();
    InstallFrmGrafV1();

    swVersionHooks().adaptMainWindow = [] { form<frmMain>().SetDifferenzeVersioni(); };
    linkHooks().showColdStart = [](bool on) { ShowColdStart(on); };

    PendingWindowHooks &g = pendingWindowHooks();
    g.enableManualMoveGraf = [](bool button, bool field) { form<FrmGraf>().EnableManualMove(button, field); };
    g.aggiornaAbilitazioniCampiGraf = [] { form<FrmGraf>().AggiornaAbilitazioniCampi(); };

    installGrafMng();
    InstallTest();
}

bool Main()
{
    {
        // Creating the windows and reading the settings take a while: the
        // windows already shown paint between the parts of the main window
        // (nothing here asks the user anything).
        BusyScope busy;
        InstallStartup();
        keepWindowsAlive();
        // A built program keeps the current folder it was started in.
        LeggiIni();
    }
    gDeviceChosen = false;
    gPortCom = -1;
    gPacket = std::make_unique<clsPacket>();

    while (!gDeviceChosen && gPortCom <= -1) {
        if (!showLinkDialog()) {
            ChiudiPorta();
            return false;
        }
        if (gPortCom < 1) {
            gAutoComm = false;
            showDeviceDialog();
            if (!gDeviceChosen)
                return false;
            form<frmMain>().Inizializza();
            if (gAttUscita)
                return true; // the exit activity ends the program
        } else {
            ApriPorta(false);
            if (gPortHandle < 0) {
                sayPortNotOpened(gPortCom, gPortHandle);
                ChiudiPorta();
                gPortCom = -1;
            } else {
                const int32_t port = gPortCom;
                IdentificaDispositivo();
                form<frmMain>().Inizializza();
                if (gAttUscita)
                    return true;
                // A failed or aborted download closes the port and sets
                // gPortCom to -1: the link dialog comes again.
                const DownloadOutcome outcome = showDownload();
                if (gPortCom <= -1)
                    reportStartupDownload(port, outcome);
            }
        }
    }
    form<frmMain>().show();
    if (formLoaded<frmPreparing>())
        form<frmPreparing>().hide();
    // The download's result window and a message of the initialisation
    // were shown before the main window: bring them back on top, or their
    // OK would sit hidden behind the main window (the message last, as the
    // one to read first).
    const auto bringBack = [](QWidget &w) {
        if (w.isVisible()) {
            w.raise();
            w.activateWindow();
        }
    };
    if (formLoaded<frmOK>())
        bringBack(form<frmOK>());
    if (formLoaded<FrmMsgBox>())
        bringBack(form<FrmMsgBox>());
    return true;
}
