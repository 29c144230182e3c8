// How many samples the valve tests lose on a paced line with no fault, and
// when their commands reach the device, as a user runs them: the real
// start-up through the serial port to nmqz-sim on a pseudo-terminal (its
// samples numbered, the device in manual mode, the valve with a dead time of
// 150 ms and a lag of 400 ms), then the test window opened from the main
// window, its inputs filled and Start pressed; the run goes to its end on
// the event loop and the real clock, its polls and test commands sent from
// the recording's poll thread. Beside each run, the control
// (control_poller.h) polls a second nmqz-sim on a line paced alike at the
// recording's rate: what the machine's scheduling costs shows in both.
//
// Lines: the HART modem (1200 baud, the device answering 5, 30, 80 or
// 200 ms after a request) and the direct RS232 link (57600 baud). Tests: a
// step run of four steps, a wave of 10 cycles at 0.5 Hz and a valve
// signature from 30 to 70 %, with the inputs the run-verdict tests use on
// either line. Every case starts the program once and runs its test
// NMQZ_VALVE_BENCH_RUNS times (3 by default), "Edit Test Parameters" and
// Start between runs as a user starts a test again.
//
// Each run is judged by the device's numbered samples, read from nmqz-sim's
// answer log: from the first sample the device took after the recording's
// start poll (its first poll after Start) reached it to the run's end (the
// newest sample of the run's last answer; for the step test the recording's
// end, the last step's time after the table's start, as late as the program
// moved it), every sample the device took is in the chart or missing from
// it, whether the device sent it (the program dropped it) or overwrote it
// first (no poll came in time). A run that ends by its own decision (the
// wave, the signature) may stop while a poll is under way: what only that
// last answer carried is counted apart as well. Samples charted at another
// time than the device took them are faults. For the step test, each step
// command is at the device by the first sample whose requested position is
// its target: its lateness against the table's time on the recording's
// clock (so up to a sample period late by this reading), and each plateau,
// to the next command or to the recording's end, against the table's step
// time.
//
// Counters: runs, runs whole (no sample missing, and the run ended), runs
// that ended "Test OK", aborted, or did not end within 10 minutes; the
// samples missing from each run (min, median, max over the runs), the most
// of them the device had sent and the most in a run's last answer, and the
// runs whose verdict gave another count; samples charted at another time,
// breaks of the chart's time and samples of the first block charted at the
// new rate's period; for the step test the latest and the earliest command
// (ms) and the most a plateau fell short of the table (ms); the control's
// samples, losses and unanswered polls; the load average (1 minute) at the
// start and the end. Each run's verdict, what the message log said of the
// recording, where samples are missing, its faults, each step's timing and
// the control's figures go to standard error. Arguments:
// line (0..3 the modem at 5, 30, 80, 200 ms; 4 RS232), test (0 step, 1 wave,
// 2 signature), busy (1: busy_load.sh runs beside).
// NMQZ_VALVE_BENCH_ANSWER_LOG names a folder to keep nmqz-sim's answer log of
// each case in (line<N>_<test>.log); by default it is written to a temporary
// folder.
//
//   NMQZ_VALVE_BENCH_RUNS=12 build/test/nmqz_gui_bench --benchmark_filter='ValveTestOnPacedLine/line:1/.*/busy:0'
#include "bench_load.h"
#include "bench_program.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "control_poller.h"
#include "graphs/graph_acq.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "params/password_level.h"
#include "sim/sim_device.h"
#include "support/sample_account.h"
#include "support/step_table.h"
#include "support/test_log.h"
#include "valvetests/step_sequencer.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 49;
constexpr int kControlPort = 50;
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

// nmqz-sim's answer log read on as it grows: each read gives the answers
// logged since the last one (whole lines only: the simulator writes a line
// at a time while the program runs).
class AnswerLogReader {
public:
    explicit AnswerLogReader(QString path) : path_(std::move(path)) {}
    std::vector<sim::SimSentAnswer> readOn()
    {
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(at_))
            return {};
        QByteArray text = f.readAll();
        text.truncate(text.lastIndexOf('\n') + 1);
        at_ += text.size();
        return sim::readAnswerLog(QString::fromLatin1(text));
    }

private:
    QString path_;
    qint64 at_ = 0;
};

// The samples a run's live-graph answers carried, by the device's numbers
// counted on from the newest sample the device had when the recording's
// start poll (the run's first poll after Start) reached it: the samples
// from number 1 on are the ones the device took after the recording's
// start. Their device times (ms) are counted from that sample's tick. A few
// samples before it are in the first answers (numbers and times below 0).
struct SentSamples {
    bool any = false;
    NumberedSample start;
    std::map<long, NumberedSample> byNumber;
    long newestBeforeLastAnswer = 0; // the newest sample the answers before the last one carried
    long offset(uint16_t number) const { return long(uint16_t(number - start.number + kBefore)) - kBefore; }
    double deviceMs(uint16_t tick) const
    {
        return double(long(uint16_t(tick - start.tick + kTicksBefore)) - kTicksBefore) * kTickMs;
    }
    static constexpr long kBefore = 64;          // samples before the start read as such
    static constexpr long kTicksBefore = 4096;   // and their ticks (64 s)
    static constexpr double kTickMs = 15.6;
};

SentSamples sentSamples(const std::vector<sim::SimSentAnswer> &answers)
{
    SentSamples s;
    for (const sim::SimSentAnswer &a : answers) {
        if (a.command != 151 && a.command != 200 && a.command != 202)
            continue;
        const std::optional<std::vector<uint8_t>> data = answerData(a.bytes);
        if (!data)
            continue;
        const std::vector<NumberedSample> samples = numberedSamples(a.command, *data);
        if (samples.empty())
            continue;
        if (!s.any) {
            s.any = true;
            s.start = samples.back();
        }
        s.newestBeforeLastAnswer = s.byNumber.empty() ? 0 : s.byNumber.rbegin()->first;
        for (const NumberedSample &n : samples)
            s.byNumber.emplace(s.offset(n.number), n);
    }
    return s;
}

// When each step command reached the device and how each plateau came out,
// judged by the device's samples, on the recording's clock: a command is at
// the device by the first sample whose requested position is its target (so
// up to a sample period after it arrived), and is planned at the table's
// time of the step. The recording's zero on the device's clock is the one
// most charted samples agree on (a chart time against the tick the device
// took the sample at).
struct StepTiming {
    struct Step {
        int step = 0;
        bool seen = false; // a sample showed the command's target
        double plannedS = 0, atDeviceS = 0, latenessMs = 0;
        double plateauS = -1, tableS = 0; // plateau: to the next command, the last one to the end
    };
    std::vector<Step> steps;
    double zeroMs = 0; // the recording's zero on the device's clock (SentSamples::deviceMs)
};

StepTiming stepTiming(const FrmStepResponse &w, const SentSamples &sent, const ChartAccount &chart, long lastOffset)
{
    StepTiming t;
    if (!sent.any || chart.samples.empty())
        return t;
    std::vector<double> zeros;
    for (const ChartAccount::Sample &c : chart.samples)
        zeros.push_back(sent.deviceMs(uint16_t(c.tick)) - c.timeMs);
    std::nth_element(zeros.begin(), zeros.begin() + long(zeros.size() / 2), zeros.end());
    t.zeroMs = zeros[zeros.size() / 2];
    auto from = sent.byNumber.begin();
    int16_t previous = from->second.requested;
    for (int k = 1; k < w.NumSteps; ++k) {
        StepTiming::Step s;
        s.step = k;
        s.plannedS = InizioStepMs(w.DatiSteps, k) / 1000;
        s.tableS = double(w.DatiSteps[size_t(k)].StepTime);
        const int target = int(std::lround(double(w.DatiSteps[size_t(k)].Target) * 100));
        for (; from != sent.byNumber.end() && from->first <= lastOffset; ++from) {
            const int16_t r = from->second.requested;
            const bool arrived = std::abs(r - target) <= 1 && std::abs(previous - target) > 1;
            previous = r;
            if (arrived) {
                s.seen = true;
                s.atDeviceS = (sent.deviceMs(from->second.tick) - t.zeroMs) / 1000;
                s.latenessMs = (s.atDeviceS - s.plannedS) * 1000;
                break;
            }
        }
        t.steps.push_back(s);
    }
    for (size_t k = 0; k < t.steps.size(); ++k) {
        StepTiming::Step &s = t.steps[k];
        if (!s.seen)
            continue;
        if (k + 1 < t.steps.size()) {
            if (t.steps[k + 1].seen)
                s.plateauS = t.steps[k + 1].atDeviceS - s.atDeviceS;
        } else if (const auto last = sent.byNumber.upper_bound(lastOffset); last != sent.byNumber.begin()) {
            s.plateauS = (sent.deviceMs(std::prev(last)->second.tick) - t.zeroMs) / 1000 - s.atDeviceS;
        }
    }
    return t;
}

struct RunResult {
    bool started = false, ended = false, okSaid = false, aborted = false;
    bool counted = false; // the device's samples were read from its answer log
    long missing = 0;     // the device's samples from the recording's start to the run's end the chart lacks
    long missingSent = 0; // of them, the ones an answer carried (the device sent them whole)
    // Of them, the ones first carried by the run's last answer: a run that
    // ends by its own decision may stop while that poll is under way, so
    // these may be samples after the recording's end.
    long missingInLastAnswer = 0;
    long saidMissing = 0; // as the verdict counts them
    ChartAccount chart;
    StepTiming timing;
    struct Missing {
        long from = 0, count = 0;
        bool sent = false;   // the device had sent them, else overwritten before a poll took them
        double atS = -1;     // the first one's time on the device's clock (s), when sent
    };
    std::vector<Missing> missingPlaces;
    long controlSamples = 0, controlLost = 0, controlUnanswered = 0;
    QString verdict;
};

// The account of a run that ended: the device's samples from the first one
// it took after the recording's start poll to the run's end (for the step test, the
// recording's end: the last step's time, as late as the commands went)
// against the chart's.
void countSamples(RunResult &r, TestWindow &w, ValveTest t, const std::vector<sim::SimSentAnswer> &answers)
{
    FrmGrafMng &m = form<FrmGrafMng>();
    r.chart = accountChart(form<FrmGraf>().Grafico, m.m_TimeInterval);
    const SentSamples sent = sentSamples(answers);
    if (!sent.any)
        return;
    r.counted = true;
    long last = sent.byNumber.rbegin()->first;
    std::set<long> charted;
    for (const ChartAccount::Sample &c : r.chart.samples)
        charted.insert(sent.offset(uint16_t(c.number)));
    if (t == Step) {
        // The zero first, from the chart, then the last sample by the end's
        // time on the device's clock.
        const auto &s = static_cast<FrmStepResponse &>(w);
        const double zero = stepTiming(s, sent, r.chart, last).zeroMs;
        const double endMs = zero + InizioStepMs(s.DatiSteps, s.NumSteps) + m.CommandLatenessMs();
        last = -1;
        for (const auto &[offset, sample] : sent.byNumber)
            if (sent.deviceMs(sample.tick) <= endMs + 0.5)
                last = offset;
        r.timing = stepTiming(s, sent, r.chart, last);
    }
    for (long k = 1; k <= last; ++k) {
        if (charted.count(k))
            continue;
        const bool wasSent = sent.byNumber.count(k) != 0;
        ++r.missing;
        r.missingSent += wasSent ? 1 : 0;
        r.missingInLastAnswer += k > sent.newestBeforeLastAnswer ? 1 : 0;
        // Where: runs of the device's numbers (from the recording's start),
        // sent alike.
        if (!r.missingPlaces.empty() && r.missingPlaces.back().from + r.missingPlaces.back().count == k &&
            r.missingPlaces.back().sent == wasSent) {
            ++r.missingPlaces.back().count;
            continue;
        }
        r.missingPlaces.push_back({k, 1, wasSent, wasSent ? sent.deviceMs(sent.byNumber.at(k).tick) / 1000 : -1});
    }
}

// One run of the test in its window, to its end or the cap, the control
// polling its own device at the recording's rate meanwhile.
RunResult runOnce(TestWindow &w, ValveTest t, AnswerLogReader &log, const QString &controlPath, bool modem)
{
    RunResult r;
    if (w.TestStatus() == Ended)
        w.CmdEdit->click(); // "Edit Test Parameters": the shown run cleared, the inputs open
    log.readOn();          // what came before this run's Start
    startRun(w, t);
    r.started = w.TestStatus() == Running;
    if (!r.started) {
        r.verdict = QStringLiteral("did not start: ") + logMessages(*w.ListEvents).join('|');
        if (const ScriptedMsgBox *b = activeScriptedMsgBox(); b && !b->calls().empty())
            r.verdict += QStringLiteral(" | box: ") + b->calls().back().text;
        return r;
    }
    QElapsedTimer took;
    took.start();
    FrmGrafMng &m = form<FrmGrafMng>();
    runEventsUntil([&w, &m] { return w.TestStatus() != Running || m.m_bGrafRunning; }, kRunCapMs);
    ControlPoller control;
    if (m.m_bGrafRunning && control.open(controlPath))
        control.start(uint8_t(GraphAcquisition::GraphPollCommand()), m.m_Acq.m_Rate, m.m_Acq.m_LongAddr,
                      portWaits(modem ? PortLinkMode::HartModem : PortLinkMode::Rs232));
    const bool over =
        runEventsUntil([&w] { return w.TestStatus() != Running; }, kRunCapMs - int(took.elapsed()));
    control.stop();
    r.controlSamples = control.samples;
    r.controlLost = control.lost;
    r.controlUnanswered = control.unanswered;
    if (!over) {
        r.verdict = QStringLiteral("still running after %1 s").arg(kRunCapMs / 1000);
        w.CmdReset->click(); // "Stop Test"
        runEventsUntil([&w] { return w.TestStatus() != Running; }, 30000);
        return r;
    }
    r.ended = w.TestStatus() == Ended;
    const QStringList events = logMessages(*w.ListEvents);
    // The run's last words: its verdict.
    static const QRegularExpression verdictLine(QStringLiteral("Test OK$|Test Aborted|^Test completed with "));
    for (const QString &line : events)
        if (verdictLine.match(line).hasMatch())
            r.verdict = line;
    if (r.verdict.isEmpty())
        r.verdict = events.value(events.size() - 1);
    r.okSaid = r.verdict.endsWith(QStringLiteral("Test OK"));
    r.aborted = r.verdict.contains(QStringLiteral("Test Aborted"));
    static const QRegularExpression count(QStringLiteral("^Test completed with (\\d+) sample"));
    if (const QRegularExpressionMatch match = count.match(r.verdict); match.hasMatch())
        r.saidMissing = match.captured(1).toLong();
    countSamples(r, w, t, log.readOn());
    return r;
}

// Median of the values (0 for none).
double median(std::vector<long> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? double(v[v.size() / 2]) : double(v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_ValveTestOnPacedLine(benchmark::State &state)
{
    const Line line = kLines[state.range(0)];
    const auto test = ValveTest(state.range(1));
    const bool busy = state.range(2) != 0;
    const int runs = runsPerCase();
    state.SetLabel(std::string(line.name) + " " + kTestNames[test]);
    const QStringList deviceArgs = QStringList{QStringLiteral("--mode"), QStringLiteral("3"), // manual
                                               QStringLiteral("--dead-time"), QStringLiteral("150"),
                                               QStringLiteral("--tau"), QStringLiteral("400"),
                                               QStringLiteral("--numbered-samples")} +
                                   pacedLineArgs(line.modem, line.turnaroundMs);

    BusyLoad load;
    if (!load.start(busy)) {
        state.SkipWithError("the load did not start");
        return;
    }
    QLocale::setDefault(QLocale::c()); // the windows' number texts as typed here
    BenchProgram program;
    const QString folder = qEnvironmentVariable("NMQZ_VALVE_BENCH_ANSWER_LOG");
    const QString answerLog =
        folder.isEmpty() ? program.filePath(QStringLiteral("answers.log"))
                         : QStringLiteral("%1/line%2_%3.log").arg(folder).arg(state.range(0)).arg(kTestNames[test]);
    for (auto _ : state) {
        QStringList events; // the program's message log
        program.freshStart(&events);
        ScriptedMsgBox boxes; // every question answered Yes

        BenchSim sim, controlSim;
        if (!sim.start(deviceArgs + QStringList{QStringLiteral("--answer-log"), answerLog}, kPort) ||
            !controlSim.start(deviceArgs, kControlPort)) {
            state.SkipWithError("nmqz-sim did not start");
            break;
        }
        state.counters["sim_realtime"] = sim.realTime() && controlSim.realTime() ? 1 : 0;
        if (!startProgram(line.modem, kPort)) {
            state.SkipWithError("start-up failed");
            break;
        }
        form<frmMain>().show();
        gPasswordLevel = 3;
        QApplication::processEvents();

        state.counters["load_at_start"] = loadAverage();
        AnswerLogReader log(answerLog);
        TestWindow &w = openTest(test);
        std::vector<long> missing;
        long missingSentMax = 0, missingInLastAnswerMax = 0, faults = 0, breaks = 0, mistimedAtStart = 0;
        long controlLost = 0, controlSamples = 0, controlUnanswered = 0;
        double lateMax = 0, earlyMax = 0, shortByMax = 0;
        int whole = 0, okSaid = 0, aborted = 0, neverEnded = 0, notStarted = 0, countDiffers = 0, uncounted = 0;
        int stepsNotSeen = 0;
        for (int k = 0; k < runs; ++k) {
            QElapsedTimer took;
            took.start();
            events.clear();
            const RunResult r = runOnce(w, test, log, controlSim.path(), line.modem);
            std::fprintf(stderr,
                         "[ %s %s run %d: %.1f s, %ld samples missing (%ld of them sent whole, %ld in the run's last "
                         "answer): %s ]\n",
                         line.name, kTestNames[test], k + 1, double(took.elapsed()) / 1000.0, r.missing,
                         r.missingSent, r.missingInLastAnswer, qPrintable(r.verdict));
            // What the message log said of the recording meanwhile.
            for (const QString &e : events.filter(QStringLiteral("Live graph")))
                std::fprintf(stderr, "    %s\n", qPrintable(e));
            for (size_t p = 0; p < r.missingPlaces.size() && p < 5; ++p) {
                const RunResult::Missing &m = r.missingPlaces[p];
                if (m.sent)
                    std::fprintf(stderr, "    missing %ld samples from sample %ld (%.2f s on the device's clock), sent\n",
                                 m.count, m.from, m.atS);
                else
                    std::fprintf(stderr, "    missing %ld samples from sample %ld, overwritten before a poll\n",
                                 m.count, m.from);
            }
            if (r.missingPlaces.size() > 5)
                std::fprintf(stderr, "    missing at %zu more places\n", r.missingPlaces.size() - 5);
            for (const QString &f : r.chart.faults.mid(0, 5))
                std::fprintf(stderr, "    charted at another time: %s\n", qPrintable(f));
            if (r.chart.faults.size() > 5)
                std::fprintf(stderr, "    charted at another time: %lld more\n", qlonglong(r.chart.faults.size() - 5));
            for (const StepTiming::Step &s : r.timing.steps) {
                if (!s.seen) {
                    std::fprintf(stderr, "    step %d: planned at %.2f s, never seen at the device\n", s.step,
                                 s.plannedS);
                    continue;
                }
                std::fprintf(stderr, "    step %d: planned at %.2f s, at the device by %.2f s (%+.0f ms); plateau %.2f s of %.2f s\n",
                             s.step, s.plannedS, s.atDeviceS, s.latenessMs, s.plateauS, s.tableS);
            }
            std::fprintf(stderr, "    control: %ld samples, %ld lost, %ld polls unanswered\n", r.controlSamples,
                         r.controlLost, r.controlUnanswered);
            if (!r.started) {
                ++notStarted;
                break;
            }
            controlLost += r.controlLost;
            controlSamples += r.controlSamples;
            controlUnanswered += r.controlUnanswered;
            if (!r.ended && !r.aborted) {
                ++neverEnded;
                continue;
            }
            uncounted += r.counted ? 0 : 1;
            missing.push_back(r.missing);
            missingSentMax = std::max(missingSentMax, r.missingSent);
            missingInLastAnswerMax = std::max(missingInLastAnswerMax, r.missingInLastAnswer);
            faults += long(r.chart.faults.size());
            breaks += r.chart.breaks;
            mistimedAtStart += r.chart.mistimedAtStart;
            for (const StepTiming::Step &s : r.timing.steps) {
                if (!s.seen) {
                    ++stepsNotSeen;
                    continue;
                }
                lateMax = std::max(lateMax, s.latenessMs);
                earlyMax = std::max(earlyMax, -s.latenessMs);
                if (s.plateauS >= 0)
                    shortByMax = std::max(shortByMax, (s.tableS - s.plateauS) * 1000);
            }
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
        state.counters["runs_not_counted"] = uncounted;
        if (!missing.empty()) {
            state.counters["missing_min"] = double(*std::min_element(missing.begin(), missing.end()));
            state.counters["missing_median"] = median(missing);
            state.counters["missing_max"] = double(*std::max_element(missing.begin(), missing.end()));
        }
        state.counters["missing_sent_max"] = double(missingSentMax);
        state.counters["missing_in_last_answer_max"] = double(missingInLastAnswerMax);
        state.counters["charted_at_other_times"] = double(faults);
        state.counters["chart_breaks"] = double(breaks);
        state.counters["mistimed_at_start"] = double(mistimedAtStart);
        if (test == Step) {
            state.counters["command_late_max_ms"] = lateMax;
            state.counters["command_early_max_ms"] = earlyMax;
            state.counters["plateau_short_max_ms"] = shortByMax;
            state.counters["steps_not_seen"] = stepsNotSeen;
        }
        state.counters["control_lost"] = double(controlLost);
        state.counters["control_samples"] = double(controlSamples);
        state.counters["control_unanswered"] = double(controlUnanswered);
        state.counters["sample_period_ms"] = form<FrmGrafMng>().m_TimeInterval;

        w.Timer1->stop();
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        closeProgram();
    }
    QLocale::setDefault(QLocale::system());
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
