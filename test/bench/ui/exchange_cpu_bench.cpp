// The process CPU each device exchange costs on the direct RS232 line at
// its real speed: the real start-up through the serial port to nmqz-sim
// on a pseudo-terminal answering at 57600 baud, then the main window's
// polling and the live trend at rate 1 (one block poll after another).
// The live trend runs in its chart window, opened from the main window.
// Each phase reports the CPU (user and system) per exchange, the context
// switches per exchange and the exchanges a second; the target is 1 ms of
// CPU per polling request and per trend block. Both families: 0 QZ, 1 QZM.
//
// Run it as a user sees the program: on a display (DISPLAY set, with
// QT_QPA_PLATFORM=xcb) the windows are real X11 windows, painted and
// flushed to the X server. The platform in use and the machine's load
// average at the start and the end are reported beside the figures.
// BM_TrendMinuteUnderLoad runs the one-minute trend beside busy_load.sh
// (short-lived processes and memory traffic); no sample may be lost.
#include "bench_load.h"
#include "bench_program.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/graph_acq.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/ui/frm_main.h"
#include "platform/port_library.h"
#include "support/chained_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

struct Usage {
    double cpuMs = 0;
    long switches = 0;
};

Usage usageNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_nvcsw + u.ru_nivcsw};
}

// Counts the exchanges of the port library and splits their time: the
// exchange itself (the request on the line, the device's answer, the
// kernel's delivery) and the program's turn between one exchange's end
// and the next one's start (its decoding, painting and timers).
class ExchangeCount : public ChainedWait {
public:
    void exchangeStarted() override
    {
        if (clock_.isValid() && ended_ >= 0) {
            const double turn = double(clock_.nsecsElapsed() - ended_) / 1e6;
            turnMaxMs = std::max(turnMaxMs, turn);
            turnsOver20Ms += turn > 20 ? 1 : 0;
        }
        if (!clock_.isValid())
            clock_.start();
        started_ = clock_.nsecsElapsed();
        ++exchanges;
        ChainedWait::exchangeStarted();
    }
    void exchangeEnded() override
    {
        ChainedWait::exchangeEnded();
        ended_ = clock_.nsecsElapsed();
        const double took = double(ended_ - started_) / 1e6;
        exchangeMaxMs = std::max(exchangeMaxMs, took);
        exchangesOver60Ms += took > 60 ? 1 : 0;
    }
    int exchanges = 0;
    double turnMaxMs = 0;
    int turnsOver20Ms = 0;
    double exchangeMaxMs = 0;
    int exchangesOver60Ms = 0;

private:
    QElapsedTimer clock_;
    qint64 started_ = 0;
    qint64 ended_ = -1;
};

// Runs the event loop for ms milliseconds as the program idles between its
// timer-driven exchanges, and reports what each exchange cost.
// Polls of the live trend so far, wherever they went out: the wait handler
// sees only the exchanges of the application's thread, and a plain trend
// polls from a thread of its own.
int64_t trendPolls() { return formLoaded<FrmGrafMng>() ? form<FrmGrafMng>().m_Acq.m_Polls : 0; }

void measure(benchmark::State &state, const char *phase, int ms)
{
    ExchangeCount count;
    const int64_t pollsBefore = trendPolls();
    const OwedAnswerWaits owedBefore = owedAnswerWaits();
    const Usage before = usageNow();
    QElapsedTimer t;
    t.start();
    runEventsFor(ms);
    const Usage after = usageNow();
    const int64_t polls = trendPolls() - pollsBefore;
    const double n = double(std::max<int64_t>({1, count.exchanges, polls}));
    state.counters[std::string(phase) + "_polls_on_own_thread"] = double(std::max<int64_t>(0, polls - count.exchanges));
    state.counters[std::string(phase) + "_cpu_ms_per_exchange"] = (after.cpuMs - before.cpuMs) / n;
    state.counters[std::string(phase) + "_switches_per_exchange"] = double(after.switches - before.switches) / n;
    state.counters[std::string(phase) + "_exchanges_per_s"] = n * 1000.0 / double(t.elapsed());
    state.counters[std::string(phase) + "_turn_max_ms"] = count.turnMaxMs;
    state.counters[std::string(phase) + "_turns_over_20ms"] = count.turnsOver20Ms;
    state.counters[std::string(phase) + "_exchange_max_ms"] = count.exchangeMaxMs;
    state.counters[std::string(phase) + "_exchanges_over_60ms"] = count.exchangesOver60Ms;
    const OwedAnswerWaits owed = owedAnswerWaits();
    state.counters[std::string(phase) + "_answers_cut"] =
        double(owed.completed - owedBefore.completed + owed.boundPassed - owedBefore.boundPassed);
}

constexpr int kPort = 46;

// The samples of the live trend against the device's own count: the chart's
// samples sit on the device's sample grid (time 0 is the first one), so the
// device took (last time / period + 1) samples while the tool shows as many
// as the chart holds; the acquisition's loss counters say the same.
void reportSamples(benchmark::State &state)
{
    std::vector<int32_t> v;
    uint8_t colour = 0;
    long shown = 0;
    int32_t last = 0;
    for (bool first = true; form<FrmGraf>().Grafico.GetAllCurveNextPoint(first, v, colour, 0); first = false) {
        ++shown;
        last = v[0];
    }
    const GraphAcquisition &acq = form<FrmGrafMng>().m_Acq;
    state.counters["trend_samples_shown"] = double(shown);
    state.counters["trend_samples_taken"] = shown ? std::round(last / acq.m_TimeInterval) + 1 : 0;
    state.counters["trend_samples_lost"] = acq.m_LostTotal + acq.m_GapSamples;
    state.counters["trend_link_losses"] = acq.m_LinkLosses;
}

void runOnRs232(benchmark::State &state, int trendMs, bool busy = false)
{
    const bool qzm = state.range(0) != 0;
    BenchProgram program;
    state.SetLabel(QGuiApplication::platformName().toStdString());
    state.counters["load_at_start"] = loadAverage();
    BusyLoad load;
    if (!load.start(busy)) {
        state.SkipWithError("the load did not start");
        return;
    }
    for (auto _ : state) {
        program.freshStart();
        ScriptedMsgBox boxes;

        BenchSim sim;
        if (!sim.start(QStringList{QStringLiteral("--family"), qzm ? QStringLiteral("QZM") : QStringLiteral("QZ")} +
                           pacedLineArgs(false, 0),
                       kPort)) {
            state.SkipWithError("nmqz-sim did not start");
            break;
        }
        state.counters["sim_nice"] = sim.niceness();
        state.counters["sim_realtime"] = sim.realTime() ? 1 : 0;

        if (!startProgram(false, kPort)) {
            state.SkipWithError("start-up failed");
            break;
        }
        form<frmMain>().show();
        QApplication::processEvents();

        measure(state, "polling", 10000);

        // The live trend as a user runs it: the chart window opened from
        // the main window and started there; the acquisition's panel (a
        // diagnostic window) stays closed.
        form<FrmGrafMng>().TRate->setText(QStringLiteral("1"));
        form<frmMain>().CmdGraph_Click();
        FrmGraf &chart = form<FrmGraf>();
        if (!chart.isVisible()) {
            state.SkipWithError("the live trend window did not open");
            break;
        }
        QApplication::processEvents();
        chart.CmdStartGraf_Click();
        measure(state, "trend", trendMs);
        form<FrmGrafMng>().StopGrafico();
        reportSamples(state);
        chart.hide();
        closeProgram();
    }
    state.counters["load_at_end"] = loadAverage();
}

void BM_CpuPerExchangeOnRs232(benchmark::State &state) { runOnRs232(state, 10000); }

// A minute of the live trend at rate 1: no sample may be lost.
void BM_TrendMinuteOnRs232(benchmark::State &state) { runOnRs232(state, 60000); }

// The same minute while other programs keep the machine busy.
void BM_TrendMinuteUnderLoad(benchmark::State &state) { runOnRs232(state, 60000, true); }

} // namespace

BENCHMARK(BM_CpuPerExchangeOnRs232)->ArgName("qzm")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TrendMinuteOnRs232)->ArgName("qzm")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TrendMinuteUnderLoad)->ArgName("qzm")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
