// Full redraw of a stopped chart: grid, axis values and three curves of a
// long recording into a 1600 x 900 plot surface (hidden). Targets: 30000
// samples within 10 ms, 1,000,000 samples within 50 ms; 2 samples shows the
// cost of the grid and axis values alone.
#include "chart/cls_graph.h"
#include "chart/ui/plot_surface.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void BM_ChartFullRedraw(benchmark::State &state)
{
    const int32_t n = int32_t(state.range(0));
    PlotSurface surface;
    surface.resize(1600, 900);
    clsGraph g;
    g.MaxPunti(n);
    g.SetNumCurve(3);
    g.SetPicture(&surface);
    const uint32_t colours[] = {0xC00000, 0x0000C0, 0x008C00};
    for (int k = 1; k <= 3; ++k) {
        g.SetCurveEnabled(k, true);
        g.SetCurveScale(k, 1);
        g.SetCurveColor(k, colours[k - 1]);
    }
    g.SetMUScale(0, 0.01);
    g.SetMUForm(0, QStringLiteral("0.00"), QStringLiteral("%"));
    std::vector<int32_t> v(4);
    for (int32_t i = 0; i < n; ++i) {
        v[0] = i * 16;
        v[1] = 5000 + int32_t(4000 * std::sin(i / 2000.0));
        v[2] = ((i / 20000) % 2) ? 7000 : 3000;
        v[3] = 2000 + int32_t(1500 * std::sin(i / 700.0)) + (i % 7) * 20;
        g.AddPoint(v);
    }
    g.StopGraf();
    g.ZoomAll();
    for (auto _ : state) {
        g.RefreshView();
        benchmark::DoNotOptimize(surface.CurrentX());
    }
    state.counters["samples"] = double(n);
}

} // namespace

BENCHMARK(BM_ChartFullRedraw)->ArgName("samples")->Arg(2)->Arg(30000)->Arg(1000000)->Unit(benchmark::kMillisecond);
