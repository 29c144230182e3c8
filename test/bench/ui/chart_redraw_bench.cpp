// Full redraw of a stopped chart: grid, axis values and three curves of a
// long recording into a 1600 x 900 plot surface (hidden). Targets: 30000
// samples within 5 ms, 1,000,000 samples within 25 ms, on smooth curves and
// on the same curves with +/-300 units of noise (a real position signal at
// a million samples); 2 samples shows the cost of the grid and axis values
// alone. A grid of a view 150 units high (a thousand rows on the range) is
// timed beside the grid of the whole range. The 30000-sample redraw is
// also timed after heap churn (memory given back to the system), again and
// as the first redraw of a chart just filled.
#include "chart/cls_graph.h"
#include "chart/ui/plot_surface.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <utility>
#include <vector>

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

// The heap after a while of other work: blocks of many sizes taken and
// given back in a scattered order, and the free memory returned to the
// system, as the heap trims itself. A redraw that asks the heap for its
// working memory pays for fresh pages after this.
void churnHeap()
{
    uint32_t seed = 88172645u;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    std::vector<void *> blocks(4000);
    for (void *&b : blocks) {
        const size_t size = size_t(16) << (next() % 15); // 16 B .. 256 KB
        b = std::malloc(size);
        if (b)
            static_cast<volatile char *>(b)[0] = 1;
    }
    for (size_t i = blocks.size(); i > 1; --i)
        std::swap(blocks[i - 1], blocks[next() % i]);
    for (void *b : blocks)
        std::free(b);
    malloc_trim(0);
}

// Pages of memory the process touched for the first time so far.
long pagesTouched()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The full redraw of BM_ChartFullRedraw, each time after heap churn.
void BM_ChartFullRedrawAfterHeapChurn(benchmark::State &state)
{
    const int32_t n = int32_t(state.range(0));
    PlotSurface surface;
    clsGraph g;
    fillChart(g, surface, n, int32_t(state.range(1)));
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        churnHeap();
        const long before = pagesTouched();
        state.ResumeTiming();
        g.RefreshView();
        benchmark::DoNotOptimize(surface.CurrentX());
        state.PauseTiming();
        faults += pagesTouched() - before;
        state.ResumeTiming();
    }
    state.counters["samples"] = double(n);
    state.counters["page_faults_per_redraw"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

// The first full redraw of a chart just filled, after heap churn (a
// recording loaded, then shown).
void BM_ChartFirstRedrawAfterHeapChurn(benchmark::State &state)
{
    const int32_t n = int32_t(state.range(0));
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto surface = std::make_unique<PlotSurface>();
        auto g = std::make_unique<clsGraph>();
        fillChart(*g, *surface, n, int32_t(state.range(1)));
        churnHeap();
        const long before = pagesTouched();
        state.ResumeTiming();
        g->RefreshView();
        benchmark::DoNotOptimize(surface->CurrentX());
        state.PauseTiming();
        faults += pagesTouched() - before;
        g.reset();
        surface.reset();
        state.ResumeTiming();
    }
    state.counters["samples"] = double(n);
    state.counters["page_faults_per_redraw"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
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
BENCHMARK(BM_ChartFullRedrawAfterHeapChurn)
    ->ArgNames({"samples", "noise"})
    ->Args({30000, 0})
    ->Args({30000, 300})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartFirstRedrawAfterHeapChurn)
    ->ArgNames({"samples", "noise"})
    ->Args({30000, 0})
    ->Args({30000, 300})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartGrid)->ArgName("height")->Arg(11000)->Arg(150)->Unit(benchmark::kMillisecond);
