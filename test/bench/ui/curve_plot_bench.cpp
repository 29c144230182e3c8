// Redraw of the characterization curve plot on a 1000 x 700 plot surface
// (hidden): the editor redraws it whole on every mouse move of a drag.
// Target: at most 2 ms a redraw. Arguments: 0 type 3 with a close Cut Off
// and an open Limit (effective curve drawn), 1 type 15 with its band lines
// and a 101-point theoretical curve.
#include "chart/ui/plot_surface.h"
#include "device/curve_plot.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void BM_DisegnaTabella(benchmark::State &state)
{
    PlotSurface surface;
    surface.resize(1000, 700);
    curve::SetPlotScale(surface);
    std::array<float, 17> y{};
    for (int i = 1; i <= 16; ++i)
        y[size_t(i)] = float(100 * std::sqrt((i - 1) / 15.0));
    curve::CurvePoints p = curve::linearPoints(y);
    p.set[5] = p.set[9] = true;
    curve::PlotInput in;
    in.points = &p;
    in.unit = QStringLiteral("mA");
    in.xLeft = 4;
    in.xRight = 20;
    if (state.range(0) == 0) {
        in.type = 3;
        in.levels = {2, 1, true, true, 10, 90};
    } else {
        in.type = 15;
        for (int k = 0; k <= 100; ++k)
            in.theoretical.emplace_back(float(k), float(100 * std::pow(k / 100.0, 0.7)));
    }
    for (auto _ : state) {
        curve::DisegnaTabella(surface, in);
        benchmark::DoNotOptimize(surface.image().constBits());
    }
}
BENCHMARK(BM_DisegnaTabella)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
