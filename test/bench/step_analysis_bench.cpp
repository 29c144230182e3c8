// The analysis of a whole step response test: a recording of 30000 samples
// (20 ms apart) holding a start point and 100 steps of a first-order valve,
// analysed from the chart's samples (settle pass, per-step measures, gains).
#include "chart/cls_graph.h"
#include "valvetests/step_analysis.h"
#include "valvetests/step_recording.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StepAnalysis100Steps(benchmark::State &state)
{
    constexpr int kRows = 101;
    std::vector<steprec::Plateau> plateaus;
    StepTable steps{};
    for (int i = 0; i < kRows; ++i) {
        const float target = float(20 + (i * 37) % 61); // never the same twice in a row
        steps[size_t(i)].Target = target;
        steps[size_t(i)].WaitTime = 6;
        plateaus.push_back({int32_t(target * 100), 5940});
    }
    clsGraph g;
    const auto samples = steprec::makeSamples(plateaus, steprec::ValveModel{150, 400}, 20);
    steprec::fillChart(g, samples);
    StepResults results{};
    int32_t n = kRows;
    StepAnalysis a(g, steps, n, results);
    a.m_BandaMorta = 50;
    for (auto _ : state) {
        const StepAnalysisOutcome o = a.EseguiAnalisi();
        benchmark::DoNotOptimize(o);
        if (o != StepAnalysisOutcome::Done || !results[100].RStepFound)
            state.SkipWithError("the analysis did not measure every step");
    }
    state.counters["samples"] = double(samples.size());
}
BENCHMARK(BM_StepAnalysis100Steps)->Unit(benchmark::kMillisecond);

} // namespace
