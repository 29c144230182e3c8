/*
 * Starts and stops the device's sample stream with command 150, receives its samples through the
 * shared gPacket, and brings a lost capture back. gAttGrafico tells every step whether a capture
 * runs: the start and retry code reads it to learn whether a start worked, because StartGrafico
 * returns nothing. A capture without an answer goes to FastCaptureNoAnswer, which arms a one-shot
 * timer; each tick probes the device, shifts the trend's time and starts again until the capture
 * runs or is no longer wanted. Receiving and waiting both let events run, so gPacket is tested
 * again after each receive.
 */
#include "mainwin/ui/fast_capture.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/util.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_v1.h"
#include "link/serial_wrapper.h"
#include "link/link_state.h"
#include "link/cls_packet.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/window_placeholders.h"
#include "platform/port_library.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>

int32_t gErrRunGraph = 0;
const QString kCaptureCommLost = QStringLiteral("Communication Lost");

namespace {

const RunStateReset resetErrRunGraph([] { gErrRunGraph = 0; });

// The error label of a position graph window, found by name.
template <class W> QLabel *errLabel()
{
    // Null when the window holds no label of that name, so callers test the result before use.
    return form<W>().template findChild<QLabel *>(QStringLiteral("LbErrRunGraph"));
}

bool gCaptureLost = false;
// Set to zero when a loss begins, not when it ends, so the count stays readable after the capture
// is back.
int gCaptureRetries = 0;
// The error label that now shows the loss; none once it shows anything
// else (a receive error) or was cleared.
QPointer<QLabel> gLossShownIn;

void showLossIn(QLabel *l)
{
    if (!l)
        return;
    l->setText(kCaptureCommLost);
    gLossShownIn = l;
}
// -1 means no frame has been heard yet; placeAfterSilence then leaves the chart alone.
int64_t gLastHeardMs = -1; // fastCaptureClock() of the last tick that read a frame
int32_t gHeardX = 0;       // the trend's newest time at that tick

const RunStateReset resetCaptureLoss([] {
    gCaptureLost = false;
    gCaptureRetries = 0;
    gLossShownIn.clear();
    gLastHeardMs = -1;
    gHeardX = 0;
    // An empty function puts clockMs() back on its built-in clock.
    fastCaptureClock() = nullptr;
});

int64_t clockMs()
{
    if (const auto &c = fastCaptureClock())
        return c();
    // Counts from the first call, so a single value means nothing; only differences between two
    // calls are used.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Whether the window of the graph kind still wants a capture.
bool captureWanted()
{
    if (gTipoGrafico == 1)
        return formLoaded<FrmGrafV1>() && form<FrmGrafV1>().bGraphRunning;
    if (gTipoGrafico == 0 && formLoaded<FrmGrafFix>()) {
        auto *cyclic = form<FrmGrafFix>().findChild<QCheckBox *>(QStringLiteral("CkContinuo"));
        return cyclic && cyclic->checkState() == Qt::Checked;
    }
    // Any other graph kind has no capture to bring back, so its loss is neither shown nor retried.
    return false;
}

QLabel *captureErrLabel()
{
    if (gTipoGrafico == 0 && formLoaded<FrmGrafFix>())
        return errLabel<FrmGrafFix>();
    if (gTipoGrafico == 1 && formLoaded<FrmGrafV1>())
        return errLabel<FrmGrafV1>();
    return nullptr;
}

QTimer *retryTimer()
{
    // The timer belongs to the main window and is looked up by name, so it is made once and goes
    // away with that window.
    frmMain &w = form<frmMain>();
    auto *t = w.findChild<QTimer *>(QStringLiteral("TmrCaptureRetry"));
    if (!t) {
        t = new QTimer(&w);
        t->setObjectName(QStringLiteral("TmrCaptureRetry"));
        // Single shot, so a try that takes longer than the interval is not overtaken by the next
        // tick; the tick handler has to start it again itself.
        t->setSingleShot(true);
        t->setInterval(kFastCaptureRetryMs);
        QObject::connect(t, &QTimer::timeout, &w, [] { FastCaptureRetry_Timer(); });
    }
    return t;
}

// One quiet try at the device: the port set up again when closed, then
// command 0 with one try; nothing is reported.
bool deviceAnswers()
{
    if (!gPacket || gPortCom < 1)
        return false;
    if (gPortHandle < 0 && !ReopenPortQuietly())
        return false;
    const QString pa = callHookOr(QString::number(gPolAdr), transactionHooks().pollingAddress);
    clsPacket &pk = *gPacket;
    if (!pk.Prepare(0, 0, QString()))
        return false;
    pk.Complete(0, pa, false);
    pk.SendRec(0, pa, false);
    // SendRec may let events run that release the packet, which would leave pk dangling; from here
    // on only gPacket is used.
    if (!gPacket)
        return false;
    if (gPacket->GetError() == 0)
        return true;
    // Closing the port makes the next try take the reopening path above instead of sending into a
    // dead port.
    if (gPacket->IsPortFailure())
        ChiudiPorta();
    return false;
}

clsDataGraph *trendSet()
{
    if (gTipoGrafico != 1 || !formLoaded<FrmGrafV1>())
        return nullptr;
    return form<FrmGrafV1>().Grafico.CurveSet(0);
}

// The trend's samples after the restart follow the silence: the device
// counts its time anew from the start, so the chart's time offset is moved
// to place the restart the silence after the newest sample heard before
// it. (Samples the device kept and sent after the silence keep their own
// times.) The offset in force is the newest time less its device time.
void placeAfterSilence()
{
    clsDataGraph *set = trendSet();
    if (!set || set->NumPunti() == 0 || gLastHeardMs < 0)
        return;
    // Example in ms: last frame at clock 60000, now 65000, so the silence is 5000. With XMax 20000
    // and device time 18000 the offset in force is 2000; gHeardX 20000 gives a wanted offset of
    // 25000, so 23000 is added. Both clamps keep the shift from going backwards and within 32
    // bits.
    const int64_t silence = std::clamp<int64_t>(clockMs() - gLastHeardMs, 0, INT32_MAX / 4);
    const int64_t offsetNow = int64_t(set->XMax()) - gUltimoTempoFix;
    const int64_t wanted = int64_t(gHeardX) + silence;
    set->AddPointTimeOffset(int32_t(std::clamp<int64_t>(wanted - offsetNow, 0, INT32_MAX / 4)));
}


QString errorText(int16_t error, int16_t code, int16_t cmdin, const clsPacket &p)
{
    // The command number found in the received packet goes into every text but the port error,
    // which shows whether the answer belonged to another command.
    const QString in = QStringLiteral(" (CMDIN = %1)").arg(cmdin);
    switch (error) {
    case 1:
        return QStringLiteral("Field Device Response on Command 160") + in + gCrLf + QStringLiteral("Error 0x") +
               HexByte(p.GetResponseCode()) + QStringLiteral(" = ") + p.GetResponseCodeMessage();
    case 2:
        return QStringLiteral("TIMEOUT for Command 160") + in;
    case 7:
        return QStringLiteral("INVALID CRC in 160") + in + QStringLiteral(" Command Rensponse");
    case 9:
        if (code == 453)
            return QStringLiteral("INVALID Farlink library version (nmlib.dll) for Command 160") + in;
        return QStringLiteral("Error %1 for Command 160").arg(code) + in;
    case 10:
        if (code == 3)
            return QStringLiteral("Too many data bytes received for Command 160") + in;
        return QStringLiteral("DLL Error %1 for Command 160").arg(code) + in;
    case 11:
        return QStringLiteral("Port Error");
    default:
        return QStringLiteral("INVALID Response for Command 160") + in + QStringLiteral(" (%1)").arg(error);
    }
}

} // namespace

void StartGrafico()
{
    try {
        // Both refusals come before anything is cleared, so a call while a capture runs does not
        // disturb its counters or its error line.
        if (gPortHandle < 0)
            return;
        if (gModCom != 0 || gAttGrafico)
            return;
        // Counters and error line are cleared before the command is sent, so a start that fails
        // has wiped them too; the loss handling therefore writes its text again afterwards.
        gNumPuntiFix = 0;
        gErrRunGraph = 0;
        if (gTipoGrafico == 0) {
            if (QLabel *l = errLabel<FrmGrafFix>())
                l->clear();
            callHook(pendingWindowHooks().resetPositionGraph);
        } else if (gTipoGrafico == 1) {
            if (QLabel *l = errLabel<FrmGrafV1>())
                l->clear();
        }
        if (SendCommand(150, 1, QStringLiteral("1"), 5))
            StartActivity(ActLiveGraph);
    } catch (...) {
        ErroreInSub(QStringLiteral("StartGrafico"));
    }
}

void StartGraficoSeAbilitato()
{
    if (gTipoGrafico == 0) {
        auto *cyclic = form<FrmGrafFix>().findChild<QCheckBox *>(QStringLiteral("CkContinuo"));
        if (cyclic && cyclic->checkState() == Qt::Checked)
            StartGrafico();
    } else {
        StartGrafico();
    }
}

void StopGrafico()
{
    if (gModCom != 0 || !gAttGrafico)
        return;
    if (SendCommand(150, 1, QStringLiteral("2"), 5))
        StopActivity(ActLiveGraph);
}

std::function<int64_t()> &fastCaptureClock()
{
    static std::function<int64_t()> clock;
    return clock;
}

void FastCaptureHeard()
{
    // Clock and chart time are taken together so that both describe the same sample. Without a
    // trend gHeardX keeps its old value, which placeAfterSilence does not use then.
    gLastHeardMs = clockMs();
    if (clsDataGraph *set = trendSet())
        gHeardX = set->XMax();
}

bool FastCaptureLost() { return gCaptureLost; }

int FastCaptureRetries() { return gCaptureRetries; }

void FastCaptureNoAnswer(bool portFailed)
{
    // A failed port is not asked to start: the command would only meet the
    // closed port and report it; the tries below set it up again.
    if (portFailed || gPortHandle < 0)
        ChiudiPorta();
    else
        StartGraficoSeAbilitato();
    // A capture that runs here was restarted just above, and one nobody wants is not a loss;
    // neither is reported.
    if (gAttGrafico || !captureWanted())
        return;
    showLossIn(captureErrLabel());
    // Further calls during the same loss only refresh the label and the timer, so the log gets one
    // line per loss.
    if (!gCaptureLost) {
        gCaptureLost = true;
        gCaptureRetries = 0;
        SegnalaErrore(QStringLiteral("Fast capture: ") + kCaptureCommLost, vbExclamation, gTitolo, false, true, false);
    }
    retryTimer()->start();
}

void FastCaptureRetry_Timer()
{
    // A tick that comes after the loss was reset ends here without arming the timer again.
    if (!gCaptureLost)
        return;
    // The capture was started some other way or given up: the loss ends without a log line. The
    // label is cleared only if it still shows the loss text, so a receive error written since
    // stays readable.
    if (gAttGrafico || !captureWanted()) {
        gCaptureLost = false;
        if (QLabel *l = captureErrLabel(); l && l == gLossShownIn)
            l->clear();
        gLossShownIn.clear();
        return;
    }
    // Never inside another exchange or command.
    if (!portExchangeInProgress() && !gCmdInCorso) {
        // Counted only when a try is really made; while the link is busy the tick just arms the
        // timer again.
        ++gCaptureRetries;
        if (deviceAnswers()) {
            // The offset must move before the start command, or the first new samples would be
            // placed with the old one.
            placeAfterSilence();
            StartGraficoSeAbilitato();
        }
        if (gAttGrafico) {
            gCaptureLost = false;
            if (QLabel *l = captureErrLabel())
                l->clear();
            gLossShownIn.clear();
            SegnalaErrore(QStringLiteral("Fast capture: communication restored"), vbInformation, gTitolo, false, true,
                          false);
            return;
        }
        // The start attempt may have cleared the label, so the loss text is put back.
        showLossIn(captureErrLabel());
    }
    retryTimer()->start();
}

int ReadWaitingFrames(int max)
{
    int read = 0;
    // gAttGrafico is tested on each pass because events during a receive can stop the capture.
    // With three frames waiting and max 5, two are read and the newest is left.
    while (read < max && gAttGrafico && gPacket) {
        int32_t bytes = 0, frames = 0;
        if (EInputWaiting(&bytes, &frames) != PortOk || frames < 2)
            break;
        gPacket->ClearAll();
        gPacket->SendRec(160, QString(), true);
        // The packet object may have been released while events ran.
        if (!gPacket || gPacket->GetError() != 0)
            break;
        ++read;
    }
    return read;
}

void InstallFastCapture() { InstallFrmGrafFix(); }

// Returns the error of the last completed try, 0 for a good sample, or -1 when no try was
// completed. Timeouts on two tries and then a good frame return 0 and raise gErrRunGraph by two.
int16_t frmMain::RunGraph(int16_t maxretry)
{
    int16_t result = -1;
    int16_t error = -1;
    if (gPortCom < 1)
        return -1;
    int16_t tries = 0;
    // Error 1 ends the tries as well: the device did answer, with a response code, so asking again
    // is left to the caller.
    while (tries < maxretry && error != 0 && error != 1) {
        ++tries;
        txtComando->setText(QStringLiteral("160"));
        txtErrorCode->clear();
        // Lets the cleared fields repaint, but handlers run here too, hence the packet test that
        // follows.
        QCoreApplication::processEvents();
        if (!gPacket)
            break;
        gPacket->ClearAll();
        gPacket->SendRec(160, QString(), true);
        // The packet object may have been released while events ran.
        if (!gPacket)
            break;
        const int16_t cmdin = gPacket->GetCommand();
        error = gPacket->GetError();
        result = error;
        frmMain &w = form<frmMain>();
        w.txtResponseCode->setText(HexByte(gPacket->GetResponseCode()));
        w.txtDeviceStatus->setText(HexByte(gPacket->GetDeviceStatus()));
        w.txtErrorCode->setText(HexByte(gPacket->GetErrorCode()));
        if (error == 0) {
            w.lblDebugBuf->clear();
            continue;
        }
        const QString text = QString::number(tries) + QStringLiteral(") ") +
                             errorText(error, gPacket->GetErrorCode(), cmdin, *gPacket);
        SegnalaErrore(text + QStringLiteral(" (RunGraph)"), vbOKOnly, QString(), true, false, false);
        ++gErrRunGraph;
        QLabel *label = gTipoGrafico == 0 ? errLabel<FrmGrafFix>() : errLabel<FrmGrafV1>();
        if (label) {
            label->setText(QString::number(gErrRunGraph) + QStringLiteral(" ") + text);
            // The label now shows a receive error, so the loss handling must no longer treat the
            // text as its own.
            if (label == gLossShownIn)
                gLossShownIn.clear();
        }
    }
    return result;
}

// Waits in a nested event loop, so the windows stay alive and other handlers may change state
// before it returns. Zero or a negative time returns at once.
void frmMain::WaitMS(int32_t mssleep)
{
    // A monotonic clock: passing midnight changes nothing.
    QElapsedTimer clock;
    clock.start();
    // The loop covers a timer that fires slightly early: the rest is waited again, at least 1 ms
    // at a time.
    while (clock.elapsed() < mssleep) {
        QEventLoop loop;
        QTimer::singleShot(int(qMax<qint64>(1, mssleep - clock.elapsed())), &loop, &QEventLoop::quit);
        loop.exec();
    }
}
