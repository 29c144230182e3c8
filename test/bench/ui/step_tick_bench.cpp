// The valve tests' heaviest sequencer tick: the one that starts the
// recording (normal view, zoom to the test's duration, the acquisition
// started: chart cleared and redrawn, the first poll), in the step response
// test (and its header shown) and in the wave test (the wave command sent
// first). Target: 5 ms of the tool's own work a tick (the tick is 250 ms).
// No port is open, so the first poll costs only its attempt; the chart
// holds a previous pass of a cyclic run (a few minutes of samples) and the
// live trend window is shown at a working size.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/util.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "params/sw_version.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/test_module.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

// Fills the live chart with n samples of a step run, 31.2 ms apart.
void previousPass(FrmGraf &g, int n)
{
    std::vector<int32_t> v(6, 0);
    for (int i = 0; i < n; ++i) {
        v[0] = int32_t(std::lround(i * 31.2));
        v[1] = 2000 + int32_t(3000 * (1 - std::exp(-double(i % 400) / 40.0)));
        v[2] = 5000;
        v[3] = 1500;
        v[4] = -500;
        v[5] = 0;
        g.AddPoint(v);
    }
}

// The live trend window shown at a working size for a run of that test
// type on a QZ device, its test window created (W); the run lasts 19 s.
template <class W> W &setUpRun(int testType)
{
    QString text = QStringLiteral("QZN_2.4.000 H");
    ConvertStringSWVersion(text, gDeviceSWVersion);
    gTipoGrafico = 2;
    gTipoTestInCorso = testType;
    FrmGraf &g = form<FrmGraf>();
    g.resize(1400, 900);
    g.show();
    W &w = form<W>();
    QApplication::processEvents();
    gDurataTest = 19;
    return w;
}

// The chart holding one previous pass, drawn, and the acquisition
// stopped: the chart is emptied first, so every iteration starts from the
// same chart (the passes of earlier iterations would otherwise pile up in
// it until its time runs out).
void previousRun(FrmGraf &g)
{
    form<FrmGrafMng>().StopGrafico();
    g.ClearGraph();
    previousPass(g, 6000);
    g.Grafico.RefreshView();
}

void BM_StepRecordingStartTick(benchmark::State &state)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = setUpRun<FrmStepResponse>(1);
    FrmGraf &g = form<FrmGraf>();
    FrmGrafMng &m = form<FrmGrafMng>();
    for (auto _ : state) {
        state.PauseTiming();
        previousRun(g);
        state.ResumeTiming();
        // What the tick does.
        w.AvviaRegistrazione();
        MostraInfoTest(w);
    }
    m.StopGrafico();
    gTipoTestInCorso = 0;
    g.hide();
    unloadAllForms();
}

// The wave window's tick at the end of the start delay (state 2).
void BM_WaveRecordingStartTick(benchmark::State &state)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = setUpRun<FrmTestFreq>(3);
    FrmGraf &g = form<FrmGraf>();
    FrmGrafMng &m = form<FrmGrafMng>();
    for (auto _ : state) {
        state.PauseTiming();
        previousRun(g);
        w.m_Stato = FrmTestFreq::PhaseDelay;
        w.m_TempoRif = GetTickCount() - 100000; // the delay long over
        state.ResumeTiming();
        w.Timer1_Timer();
    }
    w.m_Stato = FrmTestFreq::PhaseIdle;
    w.Timer1->stop();
    m.StopGrafico();
    gTipoTestInCorso = 0;
    g.hide();
    unloadAllForms();
}

} // namespace

BENCHMARK(BM_StepRecordingStartTick)->Unit(benchmark::kMillisecond);
// The wave tick takes little of the time of its set-up (a chart filled and
// drawn anew each iteration): a fixed count keeps the run short.
BENCHMARK(BM_WaveRecordingStartTick)->Iterations(200)->Unit(benchmark::kMillisecond);
