// Whether the live trend keeps up on a busy machine, measured against a
// control on the same machine at the same time.
//
// The trend runs at rate 1 against nmqz-sim on a pseudo-terminal (its
// samples numbered, so that the samples missing from the chart are known)
// with its chart window shown. Beside it, the control (control_poller.h)
// sends the same poll frame at the same rate to a second nmqz-sim and
// counts, by the device's numbered samples, the ones the device overwrote
// before a poll took them. Both lines are paced alike: the direct RS232
// link (57600 baud) or the HART modem (1200 baud, the device answering
// 30 ms after a request); on the modem the trend runs at the lowest rate
// whose block spans a poll, and so does the control. What the machine's
// scheduling costs shows in both; what the program adds shows in the ratio.
//
// Counters: the samples each lost per minute and their ratio (trend over
// control; 1 when neither lost any, infinite when only the trend did), the
// trend's counted and said losses beside the ones missing from its chart,
// the polls each made per minute, the rate, the load average (1 minute) at
// the start and the end. Each case runs three times: the report gives each
// run and the median, min and max of every counter over the runs.
// Arguments: line (0 RS232, 1 HART modem), busy (1: busy_load.sh runs
// beside; 0: only whatever else runs on the machine).
// NMQZ_TREND_BENCH_SECONDS sets the length of a run (60 by default).
#include "bench_load.h"
#include "bench_program.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "control_poller.h"
#include "graphs/graph_acq.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "params/sw_version.h"
#include "platform/port_library.h"
#include "support/sample_account.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kTrendPort = 47;
constexpr int kControlPort = 48;
const std::array<uint8_t, 6> kLongAddress{0x26, 0x51, 0x12, 0x34, 0x56, 0};

void BM_LiveTrendBesideAControl(benchmark::State &state)
{
    const bool modem = state.range(0) != 0;
    const bool busy = state.range(1) != 0;
    const int seconds = qEnvironmentVariableIsSet("NMQZ_TREND_BENCH_SECONDS")
                            ? std::max(5, qEnvironmentVariableIntValue("NMQZ_TREND_BENCH_SECONDS"))
                            : 60;
    const QString version = QStringLiteral("QZM_2.2.011 H");
    const QStringList simArgs =
        QStringList{QStringLiteral("--family"), QStringLiteral("QZM"), QStringLiteral("--version"), version,
                    QStringLiteral("--numbered-samples")} +
        pacedLineArgs(modem, 30);
    state.SetLabel(QGuiApplication::platformName().toStdString());

    BusyLoad load;
    if (!load.start(busy)) {
        state.SkipWithError("the load did not start");
        return;
    }
    BenchProgram program;
    for (auto _ : state) {
        QStringList events;
        program.freshStart(&events, false);
        ScriptedMsgBox boxes;

        BenchSim trendSim, controlSim;
        if (!controlSim.start(simArgs, kControlPort) || !trendSim.start(simArgs, kTrendPort)) {
            state.SkipWithError("nmqz-sim did not start");
            break;
        }
        ControlPoller control;
        if (!control.open(controlSim.path())) {
            state.SkipWithError("the control's terminal did not open");
            break;
        }

        // The trend as after the identification of the device, its chart
        // window shown.
        gModCom = modem ? 1 : 0;
        gPortCom = kTrendPort;
        gTipoGrafico = 2;
        gPacket = std::make_unique<clsPacket>();
        ApriPorta();
        if (gPortHandle != 0) {
            state.SkipWithError("the trend's port did not open");
            break;
        }
        QString text = version;
        ConvertStringSWVersion(text, gDeviceSWVersion);
        gDeviceSWVersion.SubKind = 0;
        installGrafMng();
        FrmGrafMng &m = form<FrmGrafMng>();
        m.Init();
        m.m_Acq.m_LongAddr = kLongAddress;
        m.m_Acq.m_bLongAddrOk = true;
        FrmGraf &g = form<FrmGraf>();
        g.resize(1000, 700);
        g.show();
        QApplication::processEvents();
        m.TRate->setText(QStringLiteral("1"));

        state.counters["load_at_start"] = loadAverage();
        m.StartGrafico(true);
        g.Grafico.MaxPunti(200000); // the whole run on the chart
        const int rate = m.m_Acq.m_Rate;
        control.start(202, uint8_t(rate), kLongAddress, portWaits(modem ? PortLinkMode::HartModem : PortLinkMode::Rs232));
        QElapsedTimer t;
        t.start();
        runEventsFor(seconds * 1000);
        m.StopGrafico();
        control.stop();
        const double minutes = double(t.elapsed()) / 60000.0;
        state.counters["load_at_end"] = loadAverage();

        const ChartAccount a = accountChart(g.Grafico, m.m_TimeInterval);
        const SaidLosses said = saidLosses(events);
        const double trendLost = double(a.missing + a.breakMissing) / minutes;
        const double controlLost = double(control.lost.load()) / minutes;
        state.counters["rate"] = rate;
        state.counters["trend_lost_per_min"] = trendLost;
        state.counters["control_lost_per_min"] = controlLost;
        state.counters["lost_ratio"] = controlLost > 0 ? trendLost / controlLost
                                       : trendLost > 0 ? std::numeric_limits<double>::infinity()
                                                       : 1.0;
        state.counters["trend_counted_lost_per_min"] = double(said.count + m.m_Acq.m_GapSamples) / minutes;
        state.counters["trend_unaccounted"] =
            double(unaccounted(a, said, m.m_Acq.m_LostTotal, m.m_Acq.m_GapSamples, m.m_Acq.m_Rate == rate).size());
        state.counters["trend_samples_per_min"] = double(a.samples.size()) / minutes;
        state.counters["control_samples_per_min"] = double(control.samples.load()) / minutes;
        state.counters["trend_polls_per_min"] = double(m.m_Acq.m_Polls) / minutes;
        state.counters["control_polls_per_min"] = double(control.polls.load()) / minutes;
        state.counters["control_unanswered"] = double(control.unanswered.load());
        state.counters["sim_realtime"] = trendSim.realTime() && controlSim.realTime() ? 1 : 0;

        g.hide();
        closeProgram();
    }
}

} // namespace

BENCHMARK(BM_LiveTrendBesideAControl)
    ->ArgNames({"modem", "busy"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kSecond);
