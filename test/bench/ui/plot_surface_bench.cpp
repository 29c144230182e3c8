// The live path on a real plot surface of 1600 x 900 pixels: one
// incremental pass that draws the 7 samples of an acquisition block (three
// curves) on a plot already holding 30000 samples, and one paint of the
// surface's image.
#include "chart/cls_data_graph.h"
#include "chart/ui/plot_surface.h"
#include "common/vb.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void setUp(PlotSurface &surface, clsDataGraph &set)
{
    surface.resize(1600, 900);
    surface.BackColor(RGB(255, 255, 255));
    surface.ScaleLeft(-2000);
    surface.ScaleWidth(600000);
    surface.ScaleTop(10500);
    surface.ScaleHeight(-11000);
    surface.Cls();
    set.MaxPunti(100000);
    set.NumCurve(3);
    set.TimeType(TimeContinuous);
    const uint32_t colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 150, 0)};
    for (int k = 1; k <= 3; ++k) {
        set.SetCurveScale(k, 1);
        set.SetCurveEnabled(k, true);
        set.SetCurveAdvancedColor(k, colours[k - 1], colours[k - 1]);
    }
    set.SetPicture(&surface);
}

void addSample(clsDataGraph &set, int32_t i)
{
    const int32_t v = 5000 + (i * 37) % 3000;
    set.AddPoint(std::vector<int32_t>{16, v, v + 500, 9000 - v});
}

void BM_IncrementalPass7Samples(benchmark::State &state)
{
    PlotSurface surface;
    clsDataGraph set;
    setUp(surface, set);
    int32_t i = 0;
    for (; i < 30000; ++i)
        addSample(set, i);
    set.StopGraf();
    set.RefreshView();
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 7; ++k)
            addSample(set, i++);
        if (i > 36000) { // X 16 ms apart stays inside the view: start over
            set.Clear();
            surface.Cls();
            i = 0;
        }
        state.ResumeTiming();
        set.DisegnaCurve();
    }
}
BENCHMARK(BM_IncrementalPass7Samples)->Unit(benchmark::kMicrosecond);

void BM_PaintSurface(benchmark::State &state)
{
    PlotSurface surface;
    clsDataGraph set;
    setUp(surface, set);
    for (int32_t i = 0; i < 30000; ++i)
        addSample(set, i);
    set.StopGraf();
    set.RefreshView();
    QImage target(surface.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        // The widget's paint event draws the kept image.
        surface.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_PaintSurface)->Unit(benchmark::kMicrosecond);

} // namespace
