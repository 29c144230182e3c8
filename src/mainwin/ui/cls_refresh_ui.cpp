#include "mainwin/ui/cls_refresh_ui.h"

#include "common/hooks.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "common/ui/window_place.h"
#include "device/ui/frm_setup_end.h"
#include "device/ui/frm_setup_tune.h"
#include "device/ui/wizard_page.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "link/transaction.h"
#include "link/ui/download.h"
#include "mainwin/cls_refresh.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/startup.h"
#include "mainwin/ui/window_placeholders.h"

#include <QCoreApplication>

namespace {

bool anyActivityBut(std::initializer_list<int> allowed)
{
    for (int i = ActInit; i <= ActExit; ++i) {
        if (std::find(allowed.begin(), allowed.end(), i) != allowed.end())
            continue;
        if (activityFlag(i))
            return true;
    }
    return false;
}

void setRefreshPeriod(frmMain &w) { w.TimerRefresh->setInterval(gModCom == 0 ? 50 : 1250); }

} // namespace

void DownloadAgain()
{
    // The whole configuration again, in the download window, when no
    // activity runs. A port closed by an earlier failure is opened again
    // first.
    if (anyActivityBut({}))
        return;
    if (gPortHandle < 0 && gPortCom >= 1)
        ApriPorta();
    if (gPortHandle < 0)
        return;
    FrmDownload &dl = form<FrmDownload>();
    dl.setWindowTitle(QStringLiteral("QZ-QZM Farlink"));
    dl.lblAttivita->setText(QStringLiteral("Downloading configuration"));
    callHookElse(startupDialogHooks().download, [&dl] { dl.exec(); });
}

void frmMain::RefreshStdVariabili()
{
    if (gCmdInCorso || gRefreshInCorso || gStatoConfigurazione == 1)
        return;
    if (anyActivityBut({ActSelfTune, ActPressurize, ActSupplyPressure}))
        return;
    if (callHook(pendingWindowHooks().grafRunning))
        return;
    if (!m_Refresh)
        return;
    // Another device family or firmware came with a new download: the list
    // is made anew for it.
    if (m_Refresh->BuiltForOtherDevice())
        m_Refresh = std::make_unique<ClsRefresh>();

    const bool lostBefore = m_CommPersa;
    const bool ok = m_Refresh->SendRefreshCmd();
    if (ok) {
        m_ErroriRefresh = 0;
        // An answer without the cold-start flag: the next one that has it
        // tells a restart.
        if (gPacket && (gPacket->GetDeviceStatus() & 0x20) == 0)
            gColdStartFlagKept = false;
        const bool lost = m_CommPersa;
        m_CommPersa = false;
        if (gAutoComm && lost) {
            DownloadAgain();
            // A re-download that failed (the device silent again) leaves
            // the device lost: the next answer starts it again.
            if (!LastDownloadSucceeded())
                m_CommPersa = true;
        } else if (gConfigReadDue && !anyActivityBut({})) {
            // The device restarted since its configuration was read: what it
            // holds now is read, once; a read that fails leaves the values
            // marked until a download by hand.
            gConfigReadDue = false;
            DownloadAgain();
        }
        setRefreshPeriod(*this);
    } else {
        // A device that did not answer: the port library's time-out (the
        // HART modem link), no byte at all on the direct link (library
        // result 1), or a port that failed or could not be opened again
        // (its device went away). The next cycle waits the longer period.
        const bool noAnswer = gPacket && gPacket->IsNoAnswer();
        // Counted, so that a question asked before can tell that its
        // device was out of reach since (a refusal is an answer).
        if (noAnswer || gPortHandle != 0)
            ++gLinkSilences;
        if (noAnswer)
            TimerRefresh->setInterval(2000);
        if (m_ErroriRefresh < 10)
            ++m_ErroriRefresh;
        if (m_ErroriRefresh >= 10) {
            m_ErroriRefresh = 10;
            TCfg_Param(36)->setText(QStringLiteral("Communication Lost"));
            m_CommPersa = true;
        }
    }
    if (m_CommPersa != lostBefore)
        emit DeviceStateChanged();
}

void frmMain::RefreshAllVariabili()
{
    if (gCmdInCorso || gRefreshInCorso || anyActivityBut({}))
        return;
    if (!m_Refresh)
        m_Refresh = std::make_unique<ClsRefresh>();
    m_Refresh->SendAllRefreshCmds();
}

void frmMain::ReleaseRefreshList() { m_Refresh.reset(); }

void InstallRefreshWindows()
{
    // What a user command changed shows at the next cycles, not after a
    // whole pass over the list (on the modem a pass takes over ten seconds).
    transactionHooks().commandAnswered = [](int16_t cmd, int32_t code) {
        if (formLoaded<frmMain>() && form<frmMain>().m_Refresh)
            form<frmMain>().m_Refresh->ReadNextAfterCommand(cmd, code);
    };
    RefreshHooks &h = refreshHooks();
    h.clearComando = [] { form<frmMain>().txtComando->clear(); };
    h.longAddress = [] { return form<frmMain>().txtLongAddress->text(); };
    h.setupTuneKind = []() -> int {
        FrmSetupTune &t = form<FrmSetupTune>();
        for (int i = 0; i <= 2; ++i)
            if (t.OptSetupTune.exists(i) && t.OptSetupTune(i)->isChecked())
                return i;
        return -1;
    };
    h.selfTuneMessage = [] { return form<frmMain>().TCfg_Param(37)->text(); };
    h.showSetupTuneError = [](const QString &text) {
        FrmSetupTune &t = form<FrmSetupTune>();
        t.TxtSetupTuneError->setPlainText(text);
        t.PictureExc->show();
    };
    h.setProgBarSetupTune = [](double x) { SetProgBarSetupTune(x); };
    h.endSetupTune = [](const SelfTuneEnd &end) { EndSetupTune(end); };
    h.selfTuneCompleted = [](const QString &caption) {
        FrmSetupEnd &end = form<FrmSetupEnd>();
        end.LabelTipoTune->setText(caption);
        // Over the self-tune page, in its size, as every page opens over the
        // one before.
        OpenWizardPage(end, formLoaded<FrmSetupTune>() ? &form<FrmSetupTune>() : nullptr);
        if (formLoaded<FrmSetupTune>())
            form<FrmSetupTune>().hide();
        QCoreApplication::processEvents();
        DownloadAgain();
    };
}
