#include "mainwin/ui/fast_capture.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/util.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_v1.h"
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
#include <QTimer>

int32_t gErrRunGraph = 0;

namespace {

const RunStateReset resetErrRunGraph([] { gErrRunGraph = 0; });

// The error label of a position graph window, found by name.
template <class W> QLabel *errLabel()
{
    return form<W>().template findChild<QLabel *>(QStringLiteral("LbErrRunGraph"));
}

QString errorText(int16_t error, int16_t code, int16_t cmdin, const clsPacket &p)
{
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
        if (gPortHandle < 0)
            return;
        if (gModCom != 0 || gAttGrafico)
            return;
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

int ReadWaitingFrames(int max)
{
    int read = 0;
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

int16_t frmMain::RunGraph(int16_t maxretry)
{
    int16_t result = -1;
    int16_t error = -1;
    if (gPortCom < 1)
        return -1;
    int16_t tries = 0;
    while (tries < maxretry && error != 0 && error != 1) {
        ++tries;
        txtComando->setText(QStringLiteral("160"));
        txtErrorCode->clear();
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
        if (label)
            label->setText(QString::number(gErrRunGraph) + QStringLiteral(" ") + text);
    }
    return result;
}

void frmMain::WaitMS(int32_t mssleep)
{
    // A monotonic clock: passing midnight changes nothing.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < mssleep) {
        QEventLoop loop;
        QTimer::singleShot(int(qMax<qint64>(1, mssleep - clock.elapsed())), &loop, &QEventLoop::quit);
        loop.exec();
    }
}
