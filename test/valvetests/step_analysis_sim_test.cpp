// The analysis of recordings of the simulated positioner's valve: steps
// written as set-points, the valve sampled every 50 ms like the live trend
// chart, the measures against the closed forms of its lag.
#include "valvetests/step_analysis.h"

#include "chart/cls_graph.h"
#include "common/vb.h"
#include "sim/sim_valve.h"
#include "step_recording.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Milliseconds between samples, and the tolerance of the time checks too, because a measured time
// falls on a sample.
constexpr int kDt = 50;
// At 50 ms this gives 120 samples a plateau and, with a tau of 400 ms, over 14 time constants
// after the dead time, so the next step starts from a settled valve.
constexpr int kHoldMs = 6000;

// Records the valve through the targets (one plateau of kHoldMs each).
std::vector<steprec::Sample> stepRecord(sim::SimValve &v, const std::vector<double> &targets)
{
    std::vector<steprec::Sample> out;
    v.reset(targets.front(), 0);
    int32_t t = 0;
    for (double target : targets) {
        v.setSetPoint(target, t);
        for (const int32_t end = t + kHoldMs; t < end; t += kDt)
            out.push_back({t, CLng(v.positionAt(t) * 100), CLng(target * 100)});
    }
    return out;
}

// The analysis is bound to the members declared before it, and the constructor fills them, sets
// the dead band and only then runs it. Row i of res belongs to targets[i]; row 0 is the start
// point.
struct Analysed {
    clsGraph g;
    StepTable steps{};
    StepResults res{};
    int32_t n = 0;
    StepAnalysis a{g, steps, n, res};
    Analysed(const std::vector<double> &targets, const std::vector<steprec::Sample> &samples, float deadBand)
    {
        for (double t : targets)
            steps[size_t(n++)].Target = float(t);
        steprec::fillChart(g, samples);
        a.m_BandaMorta = deadBand;
        EXPECT_EQ(a.EseguiAnalisi(), StepAnalysisOutcome::Done);
    }
};

class StepAnalysisSimTest : public NmqzTest {};

} // namespace

// After the dead time the valve has span * exp(-(t - theta) / tau) left to go, so it reaches a
// given rest at theta + tau * ln(span / rest). For 20 to 60 % the span is 4000: dead time 155 ms,
// T63 548 ms, T86 936 ms, TStep 1903 ms.
TEST_F(StepAnalysisSimTest, FirstOrderValveMeasuresMatchItsLag)
{
    sim::SimValve v;
    v.deadTimeMs = 150;
    v.tauMs = 400;
    const std::vector<double> targets{20, 60, 30, 80};
    const double db = 50; // 0.50 % x 100
    Analysed an(targets, stepRecord(v, targets), float(db));
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        const RisultatoStep &r = an.res[size_t(i)];
        const double span = std::abs(targets[size_t(i)] - targets[size_t(i - 1)]) * 100;
        const double theta = v.deadTimeMs, tau = v.tauMs;
        const double deadT = theta + tau * std::log(span / (span - db));
        const double t63 = theta + tau * std::log(1 / 0.37);
        const double t86 = theta + tau * std::log(1 / 0.14);
        // The marks are taken one per sample, so TStep comes at least a sample after T86. That
        // bound counts only when the dead band nears 14 % of the step; the smallest step here,
        // 3000, has 420 against 50.
        const double tStep = std::max(theta + tau * std::log(span / db), double(r.T86) + kDt);
        EXPECT_NEAR(r.DeadT, deadT, kDt);
        EXPECT_NEAR(r.T63, t63, kDt);
        EXPECT_NEAR(r.T86, t86, kDt);
        EXPECT_NEAR(r.TStep, tStep, kDt);
        EXPECT_EQ(r.OverSh, 0);
        EXPECT_TRUE(r.RStepFound);
        EXPECT_NEAR(r.RStep, targets[size_t(i)] * 100, 1);
    }
}

TEST_F(StepAnalysisSimTest, UnderdampedValveOvershootIsTheSampledPeak)
{
    sim::SimValve v;
    v.deadTimeMs = 150;
    v.zeta = 0.45;
    v.omegaN = 12;
    const std::vector<double> targets{20, 70, 30};
    const double db = 50;
    const auto samples = stepRecord(v, targets);
    Analysed an(targets, samples, float(db));
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The request picks out a step's samples, which works because no target occurs twice.
        const int32_t req = CLng(targets[size_t(i)] * 100);
        const bool up = targets[size_t(i)] > targets[size_t(i - 1)];
        int32_t peak = 0;
        for (const auto &s : samples)
            if (s.req == req)
                peak = std::max(peak, up ? s.act - req : req - s.act);
        const double sampled = (peak - db) / 100.0; // %
        EXPECT_NEAR(an.res[size_t(i)].OverSh, sampled, 0.2);
        // And the model's own peak, exp(-zeta pi / sqrt(1 - zeta^2)) of the step.
        const double span = std::abs(targets[size_t(i)] - targets[size_t(i - 1)]);
        // The peak is 0.205 of the step: 10.27 % for 20 to 70 %, so 9.77 % past the dead band.
        const double model = span * std::exp(-v.zeta * M_PI / std::sqrt(1 - v.zeta * v.zeta)) - db / 100;
        EXPECT_NEAR(an.res[size_t(i)].OverSh, model, 0.2);
    }
}
