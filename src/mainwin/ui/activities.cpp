#include "mainwin/ui/activities.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "common/vb.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/ui/download.h"
#include "link/ui/exchange_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/window_placeholders.h"
#include "platform/process_priority.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QPointer>
#include <QProcess>


ActivityHooks &activityHooks()
{
    static ActivityHooks hooks;
    return hooks;
}

// Tests start without any hook installed.
static const RunStateReset reset_activityHooks([] { activityHooks() = {}; });

namespace {

// Fast capture: frames read in one graph timer tick at most (the device
// keeps 64 unread ones).
constexpr int kMaxFramesPerTick = 64;

// The main window whose timers are connected.
QPointer<frmMain> &installedWindow()
{
    static QPointer<frmMain> w;
    return w;
}

frmMain &mainWindow()
{
    frmMain &w = form<frmMain>();
    if (installedWindow() != &w)
        InstallActivities(w);
    return w;
}

// A timer's Enabled property: switching on a running timer leaves its
// period running, switching off stops it.
void setEnabled(QTimer *t, bool on)
{
    if (!t)
        return;
    if (!on)
        t->stop();
    else if (!t->isActive())
        t->start();
}

const RunStateReset resetPriority([] { SetOwnProcessPriorityClass(kPriorityNormal); });
// The hooks are cleared with the run state: the next use installs them again.
const RunStateReset resetInstalledWindow([] { installedWindow() = nullptr; });

} // namespace

void InstallActivities(frmMain &w)
{
    if (installedWindow() == &w)
        return;
    installedWindow() = &w;
    // The handlers switch their own timer off first; a single-shot QTimer
    // would do the same, but keeping them repeating lets code set Enabled
    // exactly as the run loop describes.
    QObject::connect(w.TimerRefresh, &QTimer::timeout, &w, [] { TimerRefresh_Timer(); });
    QObject::connect(w.TimerGraf, &QTimer::timeout, &w, [] { TimerGraf_Timer(); });
    QObject::connect(w.TimerBackground, &QTimer::timeout, &w, [] { TimerBackground_Timer(); });
    QObject::connect(w.TimeTMOutComm, &QTimer::timeout, &w, [] { TimeTMOutComm_Timer(); });
    QObject::connect(w.TmrLedComm, &QTimer::timeout, &w, [] { TmrLedComm_Timer(); });
    QObject::connect(w.TimerEnd, &QTimer::timeout, &w, [] { TimerEnd_Timer(); });

    // What the device link needs of the main window. The fields are looked
    // up through the current instance, so a window unloaded and made anew
    // is reached as well.
    auto field = [](QLineEdit *frmMain::*m) -> QLineEdit * {
        frmMain *f = installedWindow();
        return f ? f->*m : nullptr;
    };
    auto setter = [field](QLineEdit *frmMain::*m) {
        return [field, m](const QString &s) {
            // A field is set at every exchange: one whose text stays is
            // not laid out and painted again.
            if (QLineEdit *e = field(m); e && e->text() != s)
                e->setText(s);
        };
    };
    auto getter = [field](QLineEdit *frmMain::*m) {
        return [field, m]() -> QString {
            QLineEdit *e = field(m);
            return e ? e->text() : QString();
        };
    };
    LinkHooks &lh = linkHooks();
    lh.setCmdPollStato = [](bool on) { SetCmdPollStato(on); };
    lh.setLongAddressText = setter(&frmMain::txtLongAddress);
    lh.setDebugBuf = [](const QString &s) {
        if (frmMain *f = installedWindow(); f && f->lblDebugBuf->text() != s)
            f->lblDebugBuf->setText(s);
    };
    lh.hartModeIndex = []() -> int {
        frmMain *f = installedWindow();
        return f ? std::max(0, f->CmbHARTMode->currentIndex()) : 0;
    };
    TransactionHooks &th = transactionHooks();
    th.setComando = setter(&frmMain::txtComando);
    th.setResponseCode = setter(&frmMain::txtResponseCode);
    th.setDeviceStatus = setter(&frmMain::txtDeviceStatus);
    // The error field is emptied before each try and given the try's code
    // after it. Emptied at once, a fast exchange would lay it out twice for
    // nothing: the empty field is only ever seen while a slow answer is
    // awaited and the exchange wait services the windows. So it is emptied
    // then, and not at all when the try's code comes first.
    th.setErrorCode = [field, set = setter(&frmMain::txtErrorCode)](const QString &s) {
        if (!s.isEmpty()) {
            cancelBeforeWindowsServiced();
            set(s);
            return;
        }
        QPointer<QLineEdit> e = field(&frmMain::txtErrorCode);
        beforeWindowsServiced([e] {
            if (e)
                e->clear();
        });
    };
    // A polling address field not filled yet stands for the address chosen
    // at start-up.
    th.pollingAddress = [getter]() -> QString {
        const QString t = getter(&frmMain::txtPollingAddress)().trimmed();
        return t.isEmpty() ? QString::number(gPolAdr) : t;
    };
    th.longAddress = getter(&frmMain::txtLongAddress);
    th.hartModeCount = []() -> int {
        frmMain *f = installedWindow();
        return f ? f->CmbHARTMode->count() : 0;
    };
    th.hartModeText = []() -> QString {
        frmMain *f = installedWindow();
        return f ? f->CmbHARTMode->currentText() : QString();
    };
    th.selectDefaultHartMode = [] {
        if (frmMain *f = installedWindow(); f && f->CmbHARTMode->count() > 0)
            f->CmbHARTMode->setCurrentIndex(0);
    };
    th.setBusyCursor = [](bool busy) { setBusyCursor(busy); };
    InstallDownload();
}

void StartActivity(int16_t n)
{
    frmMain &w = mainWindow();
    setEnabled(w.TimerRefresh, false);
    if (n != 0) {
        gRefreshInCorso = false;
        StopGrafico();
    }
    for (int i = ActInit; i <= ActExit; ++i)
        if (i != ActSelfTune)
            activityFlag(i) = false;
    if (n < ActInit || n > ActExit)
        return;
    activityFlag(n) = true;
    switch (n) {
    case ActInit:
        setEnabled(w.TimerBackground, false);
        setEnabled(w.TimerEnd, false);
        gTempoStorico = -1;
        gT0Storico = -1;
        gBloccoEventi = false;
        gCmdInCorso = false;
        gRefreshInCorso = false;
        gDevVar.fill(0);
        gAsseXTabella.clear();
        for (auto &s : gAsseXGrafico)
            s.clear();
        gComandoUscita.clear();
        break;
    case ActLiveGraph:
        if (gModCom == 0)
            setEnabled(w.TimerGraf, true);
        break;
    case ActSelfTune:
    case ActPressurize:
    case ActSupplyPressure:
        setEnabled(w.TimerRefresh, true);
        break;
    case ActExit:
        gCmdInCorso = false;
        gRefreshInCorso = false;
        setEnabled(w.TimerEnd, true);
        break;
    default:
        break;
    }
}

void StopActivity(int16_t n)
{
    frmMain &w = mainWindow();
    switch (n) {
    case ActInit:
        if (gAutoComm)
            w.TimerRefresh->setInterval(gModCom == 0 ? 50 : 1250);
        setEnabled(w.TimerBackground, true);
        gAttInizializza = false;
        break;
    case ActLiveGraph:
        setEnabled(w.TimerGraf, false);
        gAttGrafico = false;
        break;
    case ActSelfTune:
    case ActPressurize:
    case ActSupplyPressure:
        activityFlag(n) = false;
        setEnabled(w.TimerRefresh, false);
        break;
    case ActExit:
        setEnabled(w.TimerEnd, false);
        gAttUscita = false;
        return;
    default:
        if (n >= ActInit && n <= ActExit)
            activityFlag(n) = false;
        break;
    }
    if (gAutoComm)
        setEnabled(w.TimerRefresh, true);
}

void SetLedComm(uint32_t colour)
{
    // The lamp asks for its paint only when its colour changes; the paint
    // is merged with the window's other updates, never forced at once.
    mainWindow().ShLedComm->setFillColor(vbColor(colour));
}

void SetCmdPollStato(bool enabled)
{
    // Set after every exchange: the button is painted again only when its
    // state changes, with the exchange's outcome (the exchange wait keeps
    // the windows painted while a slow answer is awaited).
    frmMain &w = mainWindow();
    if (w.CmdPoll->isEnabled() != enabled)
        w.CmdPoll->setEnabled(enabled);
}

void ChangePriority(int32_t priorityClass)
{
    if (!SetOwnProcessPriorityClass(priorityClass))
        throw VbError(4, QStringLiteral("Unable to close source handle"));
}

void SetRealTimePriority() { ChangePriority(kPriorityRealTime); }

void SetNormalPriority() { ChangePriority(kPriorityNormal); }

void RunPollingCycle()
{
    callHookElse(activityHooks().refreshCycle, [] { mainWindow().RefreshStdVariabili(); });
}

void TimerRefresh_Timer()
{
    frmMain &w = mainWindow();
    setEnabled(w.TimerRefresh, false);
    if (w.bAutoRefresh) {
        // A polling cycle's errors are ignored; the next cycle tries again.
        try {
            w.RefreshStdVariabili();
        } catch (...) {
        }
    }
    // The cycle may have unloaded and made the window anew.
    setEnabled(mainWindow().TimerRefresh, true);
}

void TimerGraf_Timer()
{
    frmMain &w = mainWindow();
    setEnabled(w.TimerGraf, false);
    if (!gAttGrafico)
        return;
    try {
        const int r = w.RunGraph(2);
        if (r == 0) {
            ReadWaitingFrames(kMaxFramesPerTick);
            FastCaptureHeard();
        }
        // No answer ends the capture like the time-out: also a silent
        // device on the direct link (library result 1) and a port that
        // failed.
        const bool noAnswer = r == 2 || ((r == 10 || r == 11) && gPacket && gPacket->IsNoAnswer());
        if (!noAnswer && gPortHandle >= 0) {
            callHook(pendingWindowHooks().redrawLiveGraph);
            setEnabled(mainWindow().TimerGraf, true);
        } else {
            const bool portFailed = gPacket && gPacket->IsPortFailure();
            StopActivity(ActLiveGraph);
            FastCaptureNoAnswer(portFailed);
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("TimerGraf_Timer"));
    }
}

void TimerBackground_Timer()
{
    frmMain &w = mainWindow();
    setEnabled(w.TimerBackground, false);
    if (!gAttUscita && !gAttGrafico && gStoricoAttivo && gTempoStorico >= 0) {
        try {
            callHook(pendingWindowHooks().redrawHistory);
        } catch (...) {
            ErroreInSub(QStringLiteral("TimerBackground_Timer"));
        }
    }
}

void TimeTMOutComm_Timer()
{
    gCommOk = false;
    setEnabled(mainWindow().TimeTMOutComm, false);
}

void TmrLedComm_Timer()
{
    frmMain &w = mainWindow();
    setEnabled(w.TmrLedComm, false);
    // Only a missing port counts as offline: port 1 is a real port and
    // blinks like any other.
    if (gPortCom < 1)
        bLedSpento = true;
    bLedSpento = !bLedSpento;
    if (bLedSpento) {
        SetLedComm(0);
        w.TmrLedComm->setInterval(500);
    } else {
        SetLedComm(gCommOk ? 65535 : 255);
        w.TmrLedComm->setInterval(600);
    }
    setEnabled(w.TmrLedComm, true);
}

void TimerEnd_Timer()
{
    StopActivity(ActExit);
    // The port is closed before anything else, so a program started at
    // exit can open it.
    try {
        ChiudiPorta();
    } catch (...) {
    }
    gPacket.reset();
    if (formLoaded<frmMain>())
        form<frmMain>().ReleaseRefreshList();
    // A failing priority change must not keep the program alive.
    try {
        SetNormalPriority();
    } catch (...) {
    }
    QCoreApplication::processEvents();
    const QString program = gComandoUscita;
    if (!program.trimmed().isEmpty()) {
        callHookElse(
            activityHooks().eseguiComando, [](const QString &p) { QProcess::startDetached(p, {}); }, program);
    }
    callHookElse(activityHooks().endProgram, [] { QCoreApplication::exit(0); });
}
