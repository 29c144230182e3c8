// Storing samples in a curve set: one AddPoint of a sample with eleven
// curves (the live trend window's widest set) into a ring that has wrapped.
#include "chart/cls_data_graph.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CurveSetAddPoint(benchmark::State &state)
{
    clsDataGraph set;
    set.MaxPunti(30000);
    set.NumCurve(10);
    set.SetCurveType(10, CurveStatusBits, 0, 0); // curve 10 stores too: eleven curves in all
    set.TimeType(TimeContinuous);
    std::vector<int32_t> v(11, 0);
    int32_t t = 0;
    for (int i = 0; i < 40000; ++i) {
        v[0] = 16;
        set.AddPoint(v);
    }
    for (auto _ : state) {
        v[0] = 16;
        v[1] = ++t & 0x1FFF;
        v[2] = 10000 - v[1];
        set.AddPoint(v);
        benchmark::DoNotOptimize(set.ActualPointIndex());
    }
}
BENCHMARK(BM_CurveSetAddPoint)->Unit(benchmark::kNanosecond);

} // namespace
