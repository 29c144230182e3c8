// How many samples the valve tests lose on a paced line with no fault, as a
// user runs them: the real start-up through the serial port to nmqz-sim on
// a pseudo-terminal (its samples numbered, the device in manual mode, the
// valve with a dead time of 150 ms and a lag of 400 ms), then the test
// window opened from the main window, its inputs filled and Start pressed;
// the run goes to its end on the event loop and the real clock, its polls
// and test commands sent from the recording's poll thread.
//
// Lines: the HART modem (1200 baud, the device answering 5, 30, 80 or
// 200 ms after a request) and the direct RS232 link (57600 baud). Tests: a
// step run of four steps, a wave of 10 cycles at 0.5 Hz and a valve
// signature from 30 to 70 %, with the inputs the run-verdict tests use on
// either line. Every case starts the program once and runs its test
// NMQZ_VALVE_BENCH_RUNS times (3 by default), "Edit Test Parameters" and
// Start between runs as a user starts a test again.
//
// Counters: runs, runs whole (the chart holds every sample the device took
// from its first charted sample to its last, and the run ended), runs that
// ended "Test OK", aborted, or did not end within 10 minutes; the samples
// missing from each run's chart by the device's numbers (min, median, max
// over the runs) and the runs whose verdict gave another count; the load
// average (1 minute) at the start and the end. Each run's verdict (its
// causes of loss in its own words) and what the message log said of the
// recording go to standard error. Arguments: line
// (0..3 the modem at 5, 30, 80, 200 ms; 4 RS232), test (0 step, 1 wave, 2
// signature), busy (1: busy_load.sh runs beside). NMQZ_VALVE_BENCH_ANSWER_LOG
// names a folder for nmqz-sim's answer log of each case (line<N>_<test>.log).
//
//   NMQZ_VALVE_BENCH_RUNS=12 build/test/nmqz_gui_bench --benchmark_filter='ValveTestOnPacedLine/line:1/.*/busy:0'
#include "bench_load.h"
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/frm_selezione.h"
#include "mainwin/ui/startup.h"
#include "params/password_level.h"
#include "sim/sim_process.h"
#include "support/sample_account.h"
#include "support/step_table.h"
#include "support/test_log.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 49;
constexpr int kRunCapMs = 600000; // a run not ended by then never ends

struct Line {
    const char *name;
    bool modem;
    int turnaroundMs;
};
constexpr Line kLines[] = {
    {"modem 5 ms", true, 5}, {"modem 30 ms", true, 30}, {"modem 80 ms", true, 80},
    {"modem 200 ms", true, 200}, {"RS232", false, 0},
};

enum ValveTest { Step = 0, Wave = 1, Signature = 2 };
const char *const kTestNames[] = {"step", "wave", "signature"};

int runsPerCase()
{
    const int n = qEnvironmentVariableIntValue("NMQZ_VALVE_BENCH_RUNS");
    return n > 0 ? n : 3;
}

// Opens the test's window from the main window and returns it.
TestWindow &openTest(ValveTest t)
{
    switch (t) {
    case Step: ApriTest(1); return form<FrmStepResponse>();
    case Wave: ApriTest(3); return form<FrmTestFreq>();
    case Signature: ApriTest(2); return form<FrmValveSignature>();
    }
    return form<FrmStepResponse>();
}

// Fills the window's inputs and presses Start.
void startRun(TestWindow &w, ValveTest t)
{
    switch (t) {
    case Step:
        step_table::fill(static_cast<FrmStepResponse &>(w),
                         {{"20", "", "4"}, {"60", "0", "8"}, {"30", "0", "8"}, {"32", "0", "8"}});
        break;
    case Wave: {
        auto &f = static_cast<FrmTestFreq &>(w);
        f.TFreq->setText(QStringLiteral("0.5"));
        f.TNrCicli->setText(QStringLiteral("10"));
        f.TStartTime->setText(QStringLiteral("0"));
        break;
    }
    case Signature: {
        auto &s = static_cast<FrmValveSignature &>(w);
        s.TIStart->setText(QStringLiteral("30"));
        s.TIEnd->setText(QStringLiteral("70"));
        s.TVelLimit->setText(QStringLiteral("20"));
        break;
    }
    }
    w.CmdStart->click();
}

// Runs the event loop, asleep while there is nothing to do, until done()
// holds or capMs have passed; whether done() held.
bool runEventsUntil(const std::function<bool()> &done, int capMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > capMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct RunResult {
    bool started = false, ended = false, okSaid = false, aborted = false;
    long missing = 0;     // the device's samples the chart lacks
    long saidMissing = 0; // as the verdict counts them
    QString verdict;
};

// One run of the test in its window, to its end or the cap.
RunResult runOnce(TestWindow &w, ValveTest t)
{
    RunResult r;
    if (w.TestStatus() == Ended)
        w.CmdEdit->click(); // "Edit Test Parameters": the shown run cleared, the inputs open
    startRun(w, t);
    r.started = w.TestStatus() == Running;
    if (!r.started) {
        r.verdict = QStringLiteral("did not start: ") + logMessages(*w.ListEvents).join('|');
        if (const ScriptedMsgBox *b = activeScriptedMsgBox(); b && !b->calls().empty())
            r.verdict += QStringLiteral(" | box: ") + b->calls().back().text;
        return r;
    }
    const bool over = runEventsUntil([&w] { return w.TestStatus() != Running; }, kRunCapMs);
    if (!over) {
        r.verdict = QStringLiteral("still running after %1 s").arg(kRunCapMs / 1000);
        w.CmdReset->click(); // "Stop Test"
        runEventsUntil([&w] { return w.TestStatus() != Running; }, 30000);
        return r;
    }
    r.ended = w.TestStatus() == Ended;
    const QStringList log = logMessages(*w.ListEvents);
    // The run's last words: its verdict.
    static const QRegularExpression verdictLine(QStringLiteral("Test OK$|Test Aborted|^Test completed with "));
    for (const QString &line : log)
        if (verdictLine.match(line).hasMatch())
            r.verdict = line;
    if (r.verdict.isEmpty())
        r.verdict = log.value(log.size() - 1);
    r.okSaid = r.verdict.endsWith(QStringLiteral("Test OK"));
    r.aborted = r.verdict.contains(QStringLiteral("Test Aborted"));
    static const QRegularExpression count(QStringLiteral("^Test completed with (\\d+) sample"));
    if (const QRegularExpressionMatch m = count.match(r.verdict); m.hasMatch())
        r.saidMissing = m.captured(1).toLong();
    const ChartAccount a = accountChart(form<FrmGraf>().Grafico, form<FrmGrafMng>().m_TimeInterval);
    r.missing = a.missing + a.breakMissing;
    return r;
}

void BM_ValveTestOnPacedLine(benchmark::State &state)
{
    const Line line = kLines[state.range(0)];
    const auto test = ValveTest(state.range(1));
    const bool busy = state.range(2) != 0;
    const int runs = runsPerCase();
    state.SetLabel(std::string(line.name) + " " + kTestNames[test]);
    QStringList simArgs{QStringLiteral("--mode"),      QStringLiteral("3"), // manual
                        QStringLiteral("--dead-time"), QStringLiteral("150"),
                        QStringLiteral("--tau"),       QStringLiteral("400"),
                        QStringLiteral("--numbered-samples")};
    simArgs << QStringLiteral("--baud") << (line.modem ? QStringLiteral("1200") : QStringLiteral("57600"));
    if (line.modem)
        simArgs << QStringLiteral("--turnaround") << QString::number(line.turnaroundMs);
    if (const QString folder = qEnvironmentVariable("NMQZ_VALVE_BENCH_ANSWER_LOG"); !folder.isEmpty())
        simArgs << QStringLiteral("--answer-log")
                << QStringLiteral("%1/line%2_%3.log").arg(folder).arg(state.range(0)).arg(kTestNames[test]);

    QProcess load;
    if (busy) {
        load.start(QStringLiteral("bash"), {QStringLiteral(NMQZ_BUSY_LOAD)});
        if (!load.waitForStarted(5000)) {
            state.SkipWithError("the load did not start");
            return;
        }
        QThread::sleep(5); // the load settles before the run
    }
    QLocale::setDefault(QLocale::c()); // the windows' number texts as typed here
    QTemporaryDir dir;
    for (auto _ : state) {
        resetRunStateForTest();
        setProgramFolderForTest(dir.path());
        setSettingsFolderForTest(dir.path());
        gFileLog = dir.filePath(QStringLiteral("NMQZ.log"));
        ScriviIniDefault(IniFileName());
        reportHooks().messageLog = [](const QString &) {};
        QStringList events; // the program's message log
        reportHooks().eventLog = [&events](const QString &text, int, const QString &) { events << text; };
        ScriptedMsgBox boxes; // every question answered Yes

        QProcess sim;
        if (startSimOnPort(sim, simArgs, kPort).isEmpty()) {
            state.SkipWithError("nmqz-sim did not start");
            break;
        }
        state.counters["sim_realtime"] = simRealTime(sim) ? 1 : 0;
        StartupDialogHooks &d = startupDialogHooks();
        d.selezione = [&line](FrmSelezione &s) {
            s.CmbModalita->setCurrentIndex(line.modem ? 1 : 0);
            s.CmbPorta->setCurrentIndex(s.CmbPorta->findData(kPort));
            s.CmdConferma_Click();
        };
        d.download = [] { form<FrmDownload>().exec(); };
        activityHooks().endProgram = [] {};
        if (!Main() || gPortCom != kPort) {
            state.SkipWithError("start-up failed");
            break;
        }
        form<frmMain>().show();
        gPasswordLevel = 3;
        QApplication::processEvents();

        state.counters["load_at_start"] = loadAverage();
        TestWindow &w = openTest(test);
        std::vector<long> missing;
        int whole = 0, okSaid = 0, aborted = 0, neverEnded = 0, notStarted = 0, countDiffers = 0;
        for (int k = 0; k < runs; ++k) {
            QElapsedTimer took;
            took.start();
            events.clear();
            const RunResult r = runOnce(w, test);
            std::fprintf(stderr, "[ %s %s run %d: %.1f s, %ld samples missing: %s ]\n", line.name, kTestNames[test],
                         k + 1, double(took.elapsed()) / 1000.0, r.missing, qPrintable(r.verdict));
            // What the message log said of the recording meanwhile.
            for (const QString &e : events.filter(QStringLiteral("Live graph")))
                std::fprintf(stderr, "    %s\n", qPrintable(e));
            if (!r.started) {
                ++notStarted;
                break;
            }
            if (!r.ended && !r.aborted) {
                ++neverEnded;
                continue;
            }
            missing.push_back(r.missing);
            whole += r.ended && r.missing == 0 ? 1 : 0;
            okSaid += r.okSaid ? 1 : 0;
            aborted += r.aborted ? 1 : 0;
            countDiffers += r.ended && !r.okSaid && r.saidMissing != r.missing ? 1 : 0;
        }
        state.counters["load_at_end"] = loadAverage();
        state.counters["runs"] = double(missing.size());
        state.counters["runs_whole"] = whole;
        state.counters["runs_ok_said"] = okSaid;
        state.counters["runs_aborted"] = aborted;
        state.counters["runs_never_ended"] = neverEnded;
        state.counters["runs_not_started"] = notStarted;
        state.counters["runs_said_other_count"] = countDiffers;
        std::sort(missing.begin(), missing.end());
        if (!missing.empty()) {
            state.counters["missing_min"] = double(missing.front());
            state.counters["missing_median"] = missing.size() % 2
                                                   ? double(missing[missing.size() / 2])
                                                   : double(missing[missing.size() / 2 - 1] + missing[missing.size() / 2]) / 2;
            state.counters["missing_max"] = double(missing.back());
        }
        state.counters["sample_period_ms"] = form<FrmGrafMng>().m_TimeInterval;

        w.Timer1->stop();
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        form<frmMain>().TimerRefresh->stop();
        form<frmMain>().ReleaseRefreshList();
        unloadAllForms();
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
    }
    if (busy) {
        load.terminate();
        load.waitForFinished(5000);
    }
    QLocale::setDefault(QLocale::system());
    resetRunStateForTest();
    setProgramFolderForTest(QString());
    setSettingsFolderForTest(QString());
}

void lineCases(benchmark::internal::Benchmark *b)
{
    for (int busy = 0; busy < 2; ++busy)
        for (int line = 0; line < int(std::size(kLines)); ++line)
            for (int test = Step; test <= Signature; ++test)
                b->Args({line, test, busy});
}

} // namespace

BENCHMARK(BM_ValveTestOnPacedLine)
    ->ArgNames({"line", "test", "busy"})
    ->Apply(lineCases)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
