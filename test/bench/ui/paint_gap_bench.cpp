// How long the program's windows go without painting while it works a
// HART modem link at its real speed: the real start-up (link dialog,
// identification, configuration download) against the in-process simulated
// positioner paced to 1200 baud, then the main window's polling, the live
// trend and a device that stopped answering. A probe window asks for a
// repaint as soon as it has painted, so the gap between two of its paints
// is the time the program could not paint. Each phase reports its longest
// gap and how many gaps passed 100 ms; the argument "wait" runs it with
// the exchange wait (1) or without it, every wait blocking (0).
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/cls_packet.h"
#include "link/ui/exchange_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/frm_selezione.h"
#include "mainwin/ui/startup.h"
#include "platform/port_library.h"
#include "sim/sim_port_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

class GapProbe : public QWidget {
public:
    GapProbe()
    {
        setWindowTitle(QStringLiteral("paint gap probe"));
        resize(40, 40);
        clock_.start();
    }
    void startPhase()
    {
        maxGap = 0;
        over100 = 0;
        paints = 0;
        last_ = clock_.elapsed();
        update();
    }
    qint64 maxGap = 0;
    int over100 = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qint64 now = clock_.elapsed();
        const qint64 gap = now - last_;
        last_ = now;
        maxGap = std::max(maxGap, gap);
        if (gap > 100)
            ++over100;
        ++paints;
        QPainter(this).fillRect(rect(), (paints & 1) ? Qt::white : Qt::gray);
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
    }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
};

// Runs the event loop for ms milliseconds (the program idles between
// its timer-driven exchanges as it does when nobody touches it).
void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(benchmark::State &state, const char *phase, const GapProbe &probe)
{
    state.counters[std::string(phase) + "_max_gap_ms"] = double(probe.maxGap);
    state.counters[std::string(phase) + "_gaps_over_100ms"] = probe.over100;
}

void BM_PaintGapsOnHartModem(benchmark::State &state)
{
    const bool withWait = state.range(0) != 0;
    QTemporaryDir dir;
    for (auto _ : state) {
        resetRunStateForTest();
        setProgramFolderForTest(dir.path());
        setSettingsFolderForTest(dir.path());
        gFileLog = dir.filePath(QStringLiteral("NMQZ.log"));
        reportHooks().messageLog = [](const QString &) {};
        reportHooks().eventLog = [](const QString &, int, const QString &) {};
        ScriptedMsgBox boxes;

        auto device = std::make_shared<sim::SimDevice>(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
        auto backend = std::make_unique<sim::SimPortBackend>(device, std::vector<int>{1});
        backend->pace = {1200, 30};
        setPortBackend(std::move(backend));

        StartupDialogHooks &d = startupDialogHooks();
        d.selezione = [](FrmSelezione &s) {
            s.CmbModalita->setCurrentIndex(1); // HART modem
            s.CmbPorta->setCurrentIndex(s.CmbPorta->findData(1));
            s.CmdConferma_Click();
        };
        d.download = [] {
            FrmDownload &dl = form<FrmDownload>();
            dl.exec();
        };
        activityHooks().endProgram = [] {};

        GapProbe probe;
        probe.show();
        QApplication::processEvents();

        // Start-up: identification and the whole configuration download.
        probe.startPhase();
        // Without the wait's keep-alive every wait blocks, as it used to.
        setExchangeWaitKeepsAlive(withWait);
        const bool started = Main();
        report(state, "download", probe);
        if (!started || gPortCom != 1) {
            state.SkipWithError("start-up failed");
            break;
        }

        // Polling: the main window's refresh cycle, device answering.
        probe.startPhase();
        runFor(8000);
        report(state, "polling", probe);

        // The live trend at rate 11.
        FrmGrafMng &trend = form<FrmGrafMng>();
        trend.TRate->setText(QStringLiteral("11"));
        trend.show();
        probe.startPhase();
        trend.CmdStart_Click();
        runFor(8000);
        trend.StopGrafico();
        trend.hide();
        report(state, "trend", probe);

        // The device stops answering.
        device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
        probe.startPhase();
        runFor(16000);
        report(state, "silent", probe);
        device->clearFaults();

        form<frmMain>().TimerRefresh->stop();
        form<frmMain>().ReleaseRefreshList();
        unloadAllForms();
        gPacket.reset();
        setPortBackend(nullptr);
    }
    setExchangeWaitKeepsAlive(true);
    resetRunStateForTest();
    setProgramFolderForTest(QString());
    setSettingsFolderForTest(QString());
}

} // namespace

BENCHMARK(BM_PaintGapsOnHartModem)->ArgNames({"wait"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
