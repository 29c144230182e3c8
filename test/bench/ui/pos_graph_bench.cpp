// One drawing pass of the position graph over a whole capture (300
// samples, every curve on) into a 1000 x 500 plot surface (hidden), as the
// graph timer's DisegnaCurva 1 after a full redraw. Target: within 2 ms.
// The grid pass alone is measured apart.
#include "chart/ui/plot_surface.h"
#include "graphs/pos_graph.h"
#include "mainwin/run_state.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void fillCapture()
{
    for (int i = 0; i < 300; ++i) {
        const double act = 2000 + 4000 * (1 - std::exp(-std::max(0, i - 2) / 6.0));
        gPuntiFix[0][size_t(i)] = int32_t(std::lround(i * 31.2));
        gPuntiFix[1][size_t(i)] = int32_t(act);
        gPuntiFix[2][size_t(i)] = 6000;
        gPuntiFix[3][size_t(i)] = 6000;
        gPuntiFix[4][size_t(i)] = int32_t(1000 + 0.3 * act);
        gPuntiFix[5][size_t(i)] = int32_t(0.3 * act - 1500);
    }
    gNumPuntiFix = 300;
    gBandaMorta = 50;
}

// The capture's curves (from sample 1: a pass with LastIndexSonda 0 would
// draw the grid too) onto a plot that already shows the grid.
void BM_PosGraphCurvePass(benchmark::State &state)
{
    PlotSurface surface;
    surface.resize(1000, 500);
    PosGraph g(surface);
    g.curveColor = [](int c) { return uint32_t(0x202020 * c); };
    fillCapture();
    g.ZoomAll();
    for (auto _ : state) {
        g.LastIndexSonda = 1; // not 0: no grid, the curves from the start
        g.DisegnaCurva(1);
        benchmark::DoNotOptimize(surface.image());
    }
}
BENCHMARK(BM_PosGraphCurvePass)->Unit(benchmark::kMillisecond);

void BM_PosGraphGrid(benchmark::State &state)
{
    PlotSurface surface;
    surface.resize(1000, 500);
    PosGraph g(surface);
    g.ZoomAll();
    for (auto _ : state) {
        g.DisegnaGriglia();
        benchmark::DoNotOptimize(surface.image());
    }
}
BENCHMARK(BM_PosGraphGrid)->Unit(benchmark::kMillisecond);

// The full redraw: clear, grid and the whole capture in one pass.
void BM_PosGraphRefreshView(benchmark::State &state)
{
    PlotSurface surface;
    surface.resize(1000, 500);
    PosGraph g(surface);
    fillCapture();
    g.ZoomAll();
    for (auto _ : state) {
        g.RefreshView();
        benchmark::DoNotOptimize(surface.image());
    }
}
BENCHMARK(BM_PosGraphRefreshView)->Unit(benchmark::kMillisecond);

} // namespace
