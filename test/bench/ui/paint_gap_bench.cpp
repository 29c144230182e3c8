// How long the program's windows go without painting while it works a
// HART modem link at its real speed: the real start-up (link dialog,
// identification, configuration download) against the in-process simulated
// positioner paced to 1200 baud, then the main window's polling, the live
// trend and a device that stopped answering. A probe window asks for a
// repaint as soon as it has painted, so the gap between two of its paints
// is the time the program could not paint. Each phase reports its longest
// gap and how many gaps passed 100 ms; the argument "wait" runs it with
// the exchange wait (1) or without it, every wait blocking (0), and
// "npgraph_1M" with "#npgraph=1000000" in NMQZ.ini (1) or the default (0).
// The start-up also reports the longest time from an answer to the next
// request, and after which request it came.
#include "bench_program.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/graph_data_file.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/frm_graf_mng.h"
#include "graphs/ui/graph_file_dialog.h"
#include "link/ui/exchange_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "platform/port_library.h"
#include "sim/sim_port_backend.h"
#include "timed_sim_port.h"
#include "valvetests/step_recording.h"
#include "valvetests/ui/step_analysis_run.h"
#include "valvetests/ui/step_report.h"
#include "valvetests/ui/uc_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QStringList>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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
        maxOwnGap = 0;
        ownOver100 = 0;
        paints = 0;
        last_ = phaseStart_ = clock_.elapsed();
        lastQueued_ = threadQueuedMs();
        update();
    }
    // Lets the probe paint once more, so a gap still open when a job
    // ends is counted.
    void endPhase()
    {
        const int before = paints;
        QElapsedTimer t;
        t.start();
        while (paints == before && t.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    qint64 maxGap = 0;
    int over100 = 0;
    // A gap less the time the thread waited for a processor meanwhile: what
    // the program itself held the windows up for, whatever the load of the
    // machine (the scheduler's own count, /proc/thread-self/schedstat).
    double maxOwnGap = 0;
    int ownOver100 = 0;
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
        const double queued = threadQueuedMs();
        const double own = double(gap) - (queued - lastQueued_);
        lastQueued_ = queued;
        maxOwnGap = std::max(maxOwnGap, own);
        if (own > 100)
            ++ownOver100;
        // NMQZ_GAP_TRACE=1 names the windows shown when a gap over 100 ms
        // (or over NMQZ_GAP_TRACE_MS) ended.
        static const int traceMs =
            qEnvironmentVariableIsSet("NMQZ_GAP_TRACE_MS") ? qEnvironmentVariableIntValue("NMQZ_GAP_TRACE_MS") : 100;
        if (gap > traceMs && qEnvironmentVariableIntValue("NMQZ_GAP_TRACE")) {
            {
                QStringList shown;
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w != this)
                        shown << QString::fromLatin1(w->metaObject()->className());
                // The end on the monotonic clock, to find the gap in a
                // profile recorded with that clock (perf record -k mono).
                timespec mono{};
                clock_gettime(CLOCK_MONOTONIC, &mono);
                std::fprintf(stderr,
                             "gap %lld ms (%.0f ms own) ending %lld ms into the phase (monotonic %ld.%06ld s); "
                             "shown: %s\n",
                             gap, own, now - phaseStart_, long(mono.tv_sec), long(mono.tv_nsec / 1000),
                             qPrintable(shown.join(QLatin1Char(' '))));
            }
        }
        ++paints;
        QPainter(this).fillRect(rect(), (paints & 1) ? Qt::white : Qt::gray);
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
    }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 phaseStart_ = 0;
    double lastQueued_ = 0;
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
    state.counters[std::string(phase) + "_max_own_gap_ms"] = probe.maxOwnGap;
    state.counters[std::string(phase) + "_own_gaps_over_100ms"] = probe.ownOver100;
}

void BM_PaintGapsOnHartModem(benchmark::State &state)
{
    const bool withWait = state.range(0) != 0;
    // "#npgraph=1000000" in NMQZ.ini: every chart rings a million samples.
    const bool millionRing = state.range(1) != 0;
    BenchProgram program;
    for (auto _ : state) {
        // An installed program has its NMQZ.ini: only the very first start
        // writes it, before any window of the program shows.
        program.freshStart(nullptr, false);
        if (millionRing)
            gNpGraph = 1000000;
        ScriviIniDefault(IniFileName());
        ScriptedMsgBox boxes;

        auto device = std::make_shared<sim::SimDevice>(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
        auto backend = std::make_unique<TimedSimPort>(device, std::vector<int>{1});
        backend->pace = {1200, 30};
        TimedSimPort &port = *backend;
        setPortBackend(std::move(backend));

        GapProbe probe;
        probe.show();
        QApplication::processEvents();

        // Start-up: identification and the whole configuration download.
        probe.startPhase();
        port.startPhase();
        // Without the wait's keep-alive every wait blocks, as it used to.
        setExchangeWaitKeepsAlive(withWait);
        const bool started = startProgram(true, 1); // the HART modem on the in-process port
        probe.endPhase();
        report(state, "download", probe);
        state.counters["download_answer_to_request_max_ms"] = double(port.maxGap);
        state.counters["download_answer_to_request_max_after"] = port.maxGapAfter;
        state.counters["download_answer_to_request_max_own_ms"] = port.maxOwnGap;
        state.counters["download_answer_to_request_max_own_after"] = port.maxOwnGapAfter;
        if (!started) {
            state.SkipWithError("start-up failed");
            break;
        }
        if (gNpGraph != (millionRing ? 1000000 : 30000)) {
            state.SkipWithError("NMQZ.ini not read");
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

        closeProgram();
        setPortBackend(nullptr);
    }
    setExchangeWaitKeepsAlive(true);
}

// The two long jobs on the user-interface thread: the step response report
// of a 100-step test and the load of a 1,000,000-sample graph file.
void BM_PaintGapsInLongJobs(benchmark::State &state)
{
    const bool withWait = state.range(0) != 0;
    BenchProgram program;
    program.freshStart(nullptr, false);
    ScriptedMsgBox boxes;
    setExchangeWaitKeepsAlive(withWait);

    // The recording and analysis of 100 steps, as the report benchmark.
    constexpr int kRows = 101;
    StepTable steps{};
    std::vector<steprec::Plateau> plateaus;
    for (int i = 0; i < kRows; ++i) {
        const float target = float(20 + (i * 37) % 61);
        steps[size_t(i)].Target = target;
        steps[size_t(i)].WaitTime = 6;
        plateaus.push_back({int32_t(target * 100), 5940});
    }
    FrmGraf &g = form<FrmGraf>();
    steprec::fillChart(g.Grafico, steprec::makeSamples(plateaus, steprec::ValveModel{150, 400}, 20));
    StepResults results{};
    int32_t n = kRows;
    ucGrid grid;
    StepAnalysisWindow w{steps, n, results, grid, 50, {}, {}};
    if (EseguiAnalisiStep(w) != StepAnalysisOutcome::Done) {
        state.SkipWithError("analysis failed");
        return;
    }
    const StepReportSource src{steps, n, grid, QStringLiteral("benchmark")};

    // A long recording in a graph file.
    GraphFileData big;
    big.nmVersion = "NMQZ bench";
    big.family = FamilyQZ;
    big.timeInterval = 31.2;
    constexpr size_t kSamples = 1000000;
    big.values.resize(kSamples * GraphFileData::kStride);
    big.colours.resize(kSamples);
    for (size_t i = 0; i < kSamples; ++i) {
        int32_t *v = big.values.data() + i * GraphFileData::kStride;
        v[0] = int32_t(i * 31);
        v[1] = int32_t(i % 10000);
        v[2] = 10000 - v[1];
        v[4] = 6000;
        v[5] = 5000;
    }
    const QString bigFile = program.filePath(QStringLiteral("long.grf"));
    if (!saveGraphFile(bigFile, big, 0).ok) {
        state.SkipWithError("graph file not written");
        return;
    }
    graphFileHooks().chooseFile = [bigFile](QFileDialog &) { return bigFile; };

    GapProbe probe;
    probe.show();
    g.show();
    QApplication::processEvents();
    for (auto _ : state) {
        probe.startPhase();
        QApplication::processEvents();
        if (!SaveTestReportStep(program.filePath(QStringLiteral("report.rtf")), src))
            state.SkipWithError("report not written");
        probe.endPhase();
        report(state, "report", probe);

        probe.startPhase();
        QApplication::processEvents();
        if (!CaricaGrafico(g, 0, 0))
            state.SkipWithError("graph file not loaded");
        probe.endPhase();
        report(state, "load_1M", probe);
    }
    setExchangeWaitKeepsAlive(true);
    unloadAllForms();
}

} // namespace

BENCHMARK(BM_PaintGapsInLongJobs)->ArgNames({"wait"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PaintGapsOnHartModem)
    ->ArgNames({"wait", "npgraph_1M"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
