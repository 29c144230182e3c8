// Full redraw of a stopped chart: grid, axis values and three curves of a
// long recording into a 1600 x 900 plot surface (hidden). Targets: 30000
// samples within 5 ms, 1,000,000 samples within 25 ms, on smooth curves and
// on the same curves with +/-300 units of noise (a real position signal at
// a million samples); 2 samples shows the cost of the grid and axis values
// alone. A grid of a view 150 units high (a thousand rows on the range) is
// timed beside the grid of the whole range.
#include "chart/cls_graph.h"
#include "chart/ui/plot_surface.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>

namespace {

// A chart of n samples of three curves; noise adds up to +/-noise units to
// every sample (a fixed pseudo-random sequence).
void fillChart(clsGraph &g, PlotSurface &surface, int32_t n, int32_t noise)
{
    surface.resize(1600, 900);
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
    uint32_t seed = 2463534242u;
    auto jitter = [&] {
        if (noise == 0)
            return int32_t(0);
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return int32_t(seed % uint32_t(2 * noise + 1)) - noise;
    };
    std::vector<int32_t> v(4);
    for (int32_t i = 0; i < n; ++i) {
        v[0] = i * 16;
        v[1] = 5000 + int32_t(4000 * std::sin(i / 2000.0)) + jitter();
        v[2] = (((i / 20000) % 2) ? 7000 : 3000) + jitter();
        v[3] = 2000 + int32_t(1500 * std::sin(i / 700.0)) + (i % 7) * 20 + jitter();
        g.AddPoint(v);
    }
    g.StopGraf();
    g.ZoomAll();
}

void BM_ChartFullRedraw(benchmark::State &state)
{
    const int32_t n = int32_t(state.range(0));
    PlotSurface surface;
    clsGraph g;
    fillChart(g, surface, n, int32_t(state.range(1)));
    for (auto _ : state) {
        g.RefreshView();
        benchmark::DoNotOptimize(surface.CurrentX());
    }
    state.counters["samples"] = double(n);
    state.counters["pairs"] = double(g.CurveSet(0)->LastPassPairs());
}

// The grid and axis values alone, of the whole range and of a view 150
// units high.
void BM_ChartGrid(benchmark::State &state)
{
    PlotSurface surface;
    clsGraph g;
    fillChart(g, surface, 2, 0);
    g.SetDxMUScale(0, 0.1);
    g.SetDxMUForm(0, QStringLiteral("0"), QStringLiteral("mbar"));
    g.MUDxEnabled(true);
    const double height = double(state.range(0));
    surface.ScaleTop(5000 + height / 2);
    surface.ScaleHeight(-height);
    for (auto _ : state) {
        g.DisegnaGriglia();
        benchmark::DoNotOptimize(surface.CurrentX());
    }
}

} // namespace

BENCHMARK(BM_ChartFullRedraw)
    ->ArgNames({"samples", "noise"})
    ->Args({2, 0})
    ->Args({30000, 0})
    ->Args({30000, 300})
    ->Args({1000000, 0})
    ->Args({1000000, 300})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartGrid)->ArgName("height")->Arg(11000)->Arg(150)->Unit(benchmark::kMillisecond);
