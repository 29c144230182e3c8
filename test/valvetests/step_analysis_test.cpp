#include "valvetests/step_analysis.h"

#include "chart/cls_graph.h"
#include "common/msg_box_mng.h"
#include "step_recording.h"
#include "test_support.h"
#include "valvetests/grid_store.h"
#include "valvetests/step_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using steprec::Plateau;
using steprec::Sample;
using steprec::ValveModel;

namespace {

// A step test analysed on a chart: the step table, the results and the
// analysis bound to them.
struct Bench {
    clsGraph g;
    StepTable steps{};
    StepResults res{};
    int32_t n = 0;
    StepAnalysis a{g, steps, n, res};
    QStringList log;

    Bench()
    {
        a.AggiungiEventoTest = [this](const QString &s) { log << s; };
    }
    void rows(std::initializer_list<float> targets)
    {
        n = 0;
        for (float t : targets) {
            steps[size_t(n)].Target = t;
            steps[size_t(n)].RampTime = 0;
            steps[size_t(n)].WaitTime = 6;
            ++n;
        }
    }
    void record(const std::vector<Sample> &s) { steprec::fillChart(g, s); }
    // Positions the chart's iterator on sample i and returns it.
    std::vector<int32_t> at(int i)
    {
        std::vector<int32_t> v(11, 0);
        uint8_t c = 0;
        g.GetNextPoint(true, v, c, 0);
        for (int k = 0; k < i; ++k)
            g.GetNextPoint(false, v, c, 0);
        return v;
    }
};

// First sample time (from the plateau's first sample, on a dt grid) at or
// after the continuous time s.
double onGrid(double s, double dt) { return std::ceil(s / dt - 1e-9) * dt; }

// Time (ms from the step) at which a first-order valve (dead time theta,
// time constant tau) moving by span has 'left' still to go.
double firstOrderTimeLeft(const ValveModel &m, double span, double left)
{
    return m.theta + m.tau * std::log(span / left);
}

class StepAnalysisTest : public NmqzTest {};

} // namespace

// ---------------------------------------------------------------- settle

TEST_F(StepAnalysisTest, SettleMeasureWorkedPlateauReaches5000After900ms)
{
    // One sample before the plateau (where the iterator stands), the 30
    // plateau samples, one sample after it.
    std::vector<Sample> s{{0, 0, 0}};
    for (int k = 0; k < 30; ++k)
        s.push_back({100 + 100 * k, k < 10 ? 500 * k : 5000, 5000});
    s.push_back({3100, 5000, 7000});
    Bench b;
    b.record(s);
    std::vector<int32_t> v = b.at(0);
    float time = -7;
    int32_t value = -7;
    bool found = false;
    b.a.MisuraAssestamento(5000, v, time, value, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(value, 5000);
    EXPECT_EQ(time, 900.0f);
    // The read ended on the first sample past the plateau.
    EXPECT_EQ(v[2], 7000);
}

// A plateau without a settle measure says why (its step's figures show
// "--"), with the samples missing from it.
TEST_F(StepAnalysisTest, SettleMeasureNeedsTwentySamplesAndOneSettledSecond)
{
    using M = StepAnalysis::Shortfall;
    struct Case {
        const char *name;
        int count;                // plateau samples
        int dt;                   // ms between samples
        int (*pos)(int k, int c); // actual position of sample k
        bool found;
        int32_t value;
        float time;
        M why;
        int missingAt = -1; // from this sample on, one sample later (one missing)
    };
    const Case cases[] = {
        // 20 samples over 1.9 s: measured; it moved until sample 4.
        {"twenty", 20, 100, [](int k, int) { return k < 5 ? 4000 + 200 * k : 5000; }, true, 5000, 400, M::Nothing},
        {"nineteen", 19, 100, [](int k, int) { return k < 5 ? 4000 + 200 * k : 5000; }, false, -7, -7, M::ShortPlateau},
        // Twenty taken, one of them lost on the way.
        {"nineteen of twenty", 19, 100, [](int, int) { return 5000; }, false, -7, -7, M::ShortPlateau, 8},
        // 40 samples within 975 ms: no sample but the first a second before the last.
        {"short in time", 40, 25, [](int, int) { return 5000; }, false, -7, -7, M::ShortWindow},
        // Creeping by 0.01 % a sample: the halves of the final second differ
        // by 0.05 %, so it is measured; the moving average leaves the final
        // mean by 0.02 % at sample 27.
        {"creeping", 40, 100, [](int k, int) { return 4000 + k; }, true, 4034, 2700, M::Nothing},
        // Moving by 0.03 % a sample: the halves differ by 0.15 %.
        {"moving", 40, 100, [](int k, int) { return 4000 + 3 * k; }, false, -7, -7, M::NotSettled},
        // Flat from the start: settled from the first measured sample.
        {"flat", 30, 100, [](int, int) { return 5000; }, true, 5000, 0, M::Nothing},
        // Enough samples, but one missing: what it hid is not measured.
        {"thirty with one missing", 30, 100, [](int, int) { return 5000; }, false, -7, -7, M::SamplesMissing, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Sample> s{{0, 0, 0}};
        for (int k = 0; k < c.count; ++k)
            s.push_back({100 + c.dt * (k + (c.missingAt >= 0 && k >= c.missingAt)), c.pos(k, c.count), 5000});
        s.push_back({100 + c.dt * (c.count + 1), 0, 0});
        Bench b;
        b.record(s);
        std::vector<int32_t> v = b.at(0);
        float time = -7;
        int32_t value = -7;
        bool found = !c.found;
        b.a.MisuraAssestamento(5000, v, time, value, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(b.a.LastShortfall.kind, c.why);
        EXPECT_EQ(b.a.LastShortfall.samples, c.count);
        EXPECT_EQ(b.a.LastShortfall.missing, c.missingAt >= 0 ? 1 : 0);
    }
    EXPECT_EQ(StepAnalysis::ShortfallText(2, {M::ShortPlateau, 19, 1}),
              QStringLiteral("Step 2: no settled figures (TStep, OverSh., Error, R.Step, Gz): its plateau holds 19 samples, "
                             "20 needed (1 sample missing on it)"));
    EXPECT_EQ(StepAnalysis::ShortfallText(3, {M::SamplesMissing, 30, 2}),
              QStringLiteral("Step 3: no settled figures (TStep, OverSh., Error, R.Step, Gz): its plateau has 2 samples "
                             "missing"));
    EXPECT_EQ(StepAnalysis::ShortfallText(1, {M::NotSettled, 40, 0}),
              QStringLiteral("Step 1: no settled figures (TStep, OverSh., Error, R.Step, Gz): the position was still "
                             "moving in its plateau's last second"));
}

TEST_F(StepAnalysisTest, SettleMeasureOfAShortPlateauLeavesTheIteratorWhereItWas)
{
    std::vector<Sample> s{{0, 0, 0}};
    for (int k = 0; k < 5; ++k)
        s.push_back({100 + 100 * k, 5000, 5000});
    s.push_back({600, 0, 0});
    Bench b;
    b.record(s);
    std::vector<int32_t> v = b.at(0);
    float time = 0;
    int32_t value = 0;
    bool found = true;
    b.a.MisuraAssestamento(5000, v, time, value, found);
    EXPECT_FALSE(found);
    uint8_t col = 0;
    ASSERT_TRUE(b.g.GetNextPoint(false, v, col, 0));
    EXPECT_EQ(v[0], 100); // the plateau's first sample comes next
}

// ---------------------------------------------------------------- dynamic measures

TEST_F(StepAnalysisTest, WorkedStepsUpAndDown)
{
    struct Case {
        const char *name;
        float from, to;
        std::vector<int> positions; // % of the samples after the first (at t0 = 0)
        float firstPos;
    };
    const Case cases[] = {
        {"up", 0, 50, {0, 0, 5, 15, 25, 35, 45, 52, 51, 50}, 0},
        {"down", 100, 50, {100, 100, 95, 85, 75, 65, 55, 48, 49, 50}, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Sample> s{{0, int32_t(c.firstPos * 100), int32_t(c.to * 100)}};
        for (size_t k = 0; k < c.positions.size(); ++k)
            s.push_back({100 * int32_t(k + 1), c.positions[k] * 100, int32_t(c.to * 100)});
        s.push_back({1100, 5000, 0});
        Bench b;
        b.rows({c.from, c.to});
        b.steps[1].Expected = c.to;
        b.res[1].RStep = 5000;
        b.a.m_BandaMorta = 100;
        b.record(s);
        std::vector<int32_t> v = b.at(0);
        b.a.AnalizzaStep(1, v);
        const RisultatoStep &r = b.res[1];
        EXPECT_EQ(r.ReqPos, 5000);
        EXPECT_EQ(r.DeadT, 300);
        EXPECT_EQ(r.T63, 600);
        EXPECT_EQ(r.T86, 700);
        EXPECT_EQ(r.TStep, 800);
        EXPECT_FLOAT_EQ(r.OverSh, 1.00f);
        EXPECT_EQ(v[0], 1100); // the sample that ended the walk
    }
}

TEST_F(StepAnalysisTest, DynamicMeasuresEdgeCases)
{
    struct Case {
        const char *name;
        std::vector<int32_t> positions; // x 100, after the entry sample at 0
        float deadT, t63, t86, tStep, overSh;
    };
    const Case cases[] = {
        // One sample satisfies every condition: one transition per sample.
        {"jump", {5000, 5000, 5000, 5000, 5000}, 100, 200, 300, 400, 0},
        {"never moves", {50, 100, 80, 100}, -1, -1, -1, -1, 0},
        // An excursion of exactly the dead band past the target, then DB + 50.
        {"excursion DB", {2000, 5100, 5000, 5000}, 100, 200, 300, 400, 0},
        {"excursion DB+50", {2000, 5150, 5000, 5000}, 100, 200, 300, 400, 0.5f},
        // The second excursion is not followed once the valve came back.
        {"second peak", {5300, 4900, 5600, 5000}, 100, 200, 300, 400, 2.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Sample> s{{0, 0, 5000}};
        for (size_t k = 0; k < c.positions.size(); ++k)
            s.push_back({100 * int32_t(k + 1), c.positions[k], 5000});
        Bench b;
        b.rows({0, 50});
        b.steps[1].Expected = 50;
        b.res[1].RStep = 5000;
        b.a.m_BandaMorta = 100;
        b.a.AzzeraRisultati();
        b.record(s);
        std::vector<int32_t> v = b.at(0);
        b.a.AnalizzaStep(1, v);
        const RisultatoStep &r = b.res[1];
        EXPECT_EQ(r.DeadT, c.deadT);
        EXPECT_EQ(r.T63, c.t63);
        EXPECT_EQ(r.T86, c.t86);
        EXPECT_EQ(r.TStep, c.tStep);
        EXPECT_FLOAT_EQ(r.OverSh, c.overSh);
    }
}

// ---------------------------------------------------------------- expected positions

TEST_F(StepAnalysisTest, ExpectedPositionsFollowTheRecordedLimits)
{
    struct Case {
        int16_t optInf, optSup;
        float target, expected;
    };
    // Limits 10 % and 95 %.
    const Case cases[] = {
        {0, 0, 100, 100}, {0, 1, 100, 95}, {0, 2, 100, 100}, {0, 3, 97, 100}, {0, 1, 95, 95},   {0, 0, 5, 5},
        {1, 0, 5, 10},    {2, 0, 5, 0},    {3, 0, 5, 0},     {1, 0, 10, 10},  {0, 4, 100, 100}, {1, 1, 50, 50},
    };
    for (const Case &c : cases) {
        Bench b;
        b.rows({c.target});
        b.a.Limits = {1000, 9500, c.optInf, c.optSup, 0};
        b.a.CalcolaPosizioniAttese();
        EXPECT_EQ(b.steps[0].Expected, c.expected) << c.optInf << " " << c.optSup << " " << c.target;
    }
}

// ---------------------------------------------------------------- whole analysis on recordings

TEST_F(StepAnalysisTest, FirstOrderValveOverThreeSteps)
{
    const ValveModel m{150, 400};
    const int dt = 50;
    const float targets[] = {20, 60, 30, 80};
    std::vector<Plateau> p;
    for (float t : targets)
        p.push_back({int32_t(t * 100), 6000});
    Bench b;
    b.rows({20, 60, 30, 80});
    b.a.m_BandaMorta = 50;
    b.record(steprec::makeSamples(p, m, dt));
    ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
    EXPECT_EQ(b.log, QStringList{QStringLiteral("Analizing results")});

    // Row 0: the start point.
    EXPECT_EQ(b.res[0].ReqPos, 2000);
    EXPECT_EQ(b.res[0].RStep, 2000);
    EXPECT_EQ(b.res[0].Error, 0);
    EXPECT_FALSE(b.res[0].RStepFound);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const RisultatoStep &r = b.res[size_t(i)];
        const double span = std::abs(targets[i] - targets[i - 1]) * 100;
        EXPECT_EQ(r.ReqPos, targets[i] * 100);
        EXPECT_TRUE(r.RStepFound);
        // The moving average just after the settle point: within 0.01 % of
        // where the valve ends.
        EXPECT_NEAR(r.RStep, targets[i] * 100, 1);
        EXPECT_EQ(r.Error, std::abs(r.RStep - targets[i] * 100));
        // Integer positions: the valve has moved more than 50 once it is past
        // 50.5; 63 % once at most floor(0.37 span) + 0.5 is left; the band
        // of 0.50 % once at most 49.5 is left.
        EXPECT_EQ(r.DeadT, onGrid(firstOrderTimeLeft(m, span, span - 50.5), dt));
        EXPECT_EQ(r.T63, onGrid(firstOrderTimeLeft(m, span, std::floor(0.37 * span) + 0.5), dt));
        EXPECT_EQ(r.T86, onGrid(firstOrderTimeLeft(m, span, std::floor(0.14 * span) + 0.5), dt));
        EXPECT_EQ(r.TStep, onGrid(firstOrderTimeLeft(m, span, 49.5), dt));
        EXPECT_EQ(r.OverSh, 0);
        EXPECT_FLOAT_EQ(r.Gz, (r.RStep - b.res[size_t(i - 1)].RStep) / (r.ReqPos - b.res[size_t(i - 1)].ReqPos));
        EXPECT_NEAR(r.Gz, 1.0, 0.001);
        // Settled between 3.5 and 0.5 left to go; measured from the third
        // sample of the plateau.
        EXPECT_GE(r.RStepTime, firstOrderTimeLeft(m, span, 3.5) - 2 * dt - dt);
        EXPECT_LE(r.RStepTime, firstOrderTimeLeft(m, span, 0.5) - 2 * dt);
    }
}

TEST_F(StepAnalysisTest, UnderdampedValveUpAndDown)
{
    const ValveModel m{150, 0, 0.45, 12};
    const int dt = 20;
    const float targets[] = {20, 70, 30};
    std::vector<Plateau> p;
    for (float t : targets)
        p.push_back({int32_t(t * 100), 6000});
    const std::vector<Sample> samples = steprec::makeSamples(p, m, dt);
    Bench b;
    b.rows({20, 70, 30});
    b.a.m_BandaMorta = 50;
    b.record(samples);
    ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);

    const double peak = std::exp(-m.zeta * M_PI / std::sqrt(1 - m.zeta * m.zeta)); // fraction of the step
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const RisultatoStep &r = b.res[size_t(i)];
        const int32_t req = int32_t(targets[i] * 100);
        const int32_t from = int32_t(targets[i - 1] * 100);
        const bool up = req > from;
        const double span = std::abs(req - from);
        // The plateau's samples, relative to its first one.
        std::vector<Sample> pl;
        for (const Sample &s : samples)
            if (s.req == req)
                pl.push_back({s.t - (i * 6000), s.act, s.req});
        auto firstTime = [&](auto pred) {
            for (size_t k = 1; k < pl.size(); ++k)
                if (pred(pl[k].act))
                    return float(pl[k].t);
            return -1.0f;
        };
        auto left = [&](int32_t pos) { return up ? req - pos : pos - req; };
        EXPECT_TRUE(r.RStepFound);
        EXPECT_EQ(r.RStep, req);
        EXPECT_EQ(r.DeadT, firstTime([&](int32_t pos) { return std::abs(pos - from) > 50; }));
        EXPECT_EQ(r.T63, firstTime([&](int32_t pos) { return left(pos) <= 0.37 * span; }));
        EXPECT_EQ(r.T86, firstTime([&](int32_t pos) { return left(pos) <= 0.14 * span; }));
        EXPECT_EQ(r.TStep, firstTime([&](int32_t pos) { return left(pos) < 50; }));
        // The sampled peak past the target, less the dead band; within 0.2 %
        // of the model's peak.
        int32_t sampledPeak = 0;
        for (const Sample &s : pl)
            sampledPeak = std::max(sampledPeak, -left(s.act));
        EXPECT_FLOAT_EQ(r.OverSh, (sampledPeak - 50) / 100.0f);
        EXPECT_NEAR(r.OverSh, (peak * span - 50) / 100.0, 0.2);
    }
}

TEST_F(StepAnalysisTest, TargetClampedByALimitWithARepeatedRow)
{
    // Upper limit 95 % (Limit): rows 2 and 3 ask for 100 % and are recorded
    // as one plateau at 95 %.
    const ValveModel m{150, 400};
    const int dt = 50;
    const std::vector<Plateau> p{{3000, 6000}, {6000, 6000}, {9500, 12000}, {4000, 6000}};
    Bench b;
    b.rows({30, 60, 100, 100, 40});
    b.a.Limits = {0, 9500, 0, 1, 0};
    b.a.m_BandaMorta = 50;
    b.record(steprec::makeSamples(p, m, dt));
    ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);

    const RisultatoStep &r2 = b.res[2];
    EXPECT_EQ(b.steps[2].Expected, 95);
    EXPECT_EQ(r2.ReqPos, 10000);
    EXPECT_TRUE(r2.RStepFound);
    EXPECT_NEAR(r2.RStep, 9500, 1);
    EXPECT_EQ(r2.Error, std::abs(r2.RStep - 9500));
    // The valve moves 35 %; the marks are taken against the step of 40 % that
    // was asked for, from the reached 95 %.
    EXPECT_EQ(r2.DeadT, onGrid(firstOrderTimeLeft(m, 3500, 3500 - 50.5), dt));
    EXPECT_EQ(r2.T63, onGrid(firstOrderTimeLeft(m, 3500, 1480.5), dt));
    EXPECT_EQ(r2.T86, onGrid(firstOrderTimeLeft(m, 3500, 560.5), dt));
    EXPECT_EQ(r2.TStep, -1); // never within 0.50 % of 100 %
    EXPECT_EQ(r2.OverSh, 0);
    EXPECT_FLOAT_EQ(r2.Gz, (r2.RStep - b.res[1].RStep) / 4000.0f);
    EXPECT_NEAR(r2.Gz, 3500.0 / 4000.0, 0.001);

    // The repeated row: no plateau of its own, no gain.
    const RisultatoStep &r3 = b.res[3];
    EXPECT_EQ(r3.ReqPos, 10000);
    EXPECT_FALSE(r3.RStepFound);
    EXPECT_EQ(r3.RStep, 9500);
    EXPECT_EQ(r3.DeadT, -1);
    EXPECT_EQ(r3.T63, -1);
    EXPECT_TRUE(std::isnan(r3.Gz));

    // The analysis went on: row 4 is measured (its walk starts one sample
    // into its plateau, where the repeated row's walk stopped).
    const RisultatoStep &r4 = b.res[4];
    EXPECT_TRUE(r4.RStepFound);
    EXPECT_NEAR(r4.RStep, 4000, 1);
    EXPECT_EQ(r4.T63, onGrid(firstOrderTimeLeft(m, 5500, std::floor(0.37 * 6000) + 0.5), dt) - dt);
    // Against the repeated row: its expected 95 % and its requested 100 %.
    EXPECT_FLOAT_EQ(r4.Gz, (r4.RStep - 9500.0f) / (4000.0f - 10000.0f));
}

TEST_F(StepAnalysisTest, MissingFirstStepStartsAtTheSecond)
{
    const ValveModel m{150, 400};
    Bench b;
    b.rows({20, 40, 60});
    b.a.m_BandaMorta = 50;
    // Step 1 (40 %) was not recorded.
    b.record(steprec::makeSamples({{2000, 3000}, {6000, 6000}}, m, 50));
    ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
    EXPECT_FALSE(b.res[1].RStepFound);
    EXPECT_EQ(b.res[1].DeadT, -1);
    EXPECT_EQ(b.res[1].T63, -1);
    EXPECT_TRUE(b.res[2].RStepFound);
    EXPECT_EQ(b.res[2].RStep, 6000);
    EXPECT_GT(b.res[2].T63, 0);
}

TEST_F(StepAnalysisTest, APlateauLongerThan32767SamplesIsMeasured)
{
    const ValveModel m{150, 400};
    Bench b;
    b.rows({20, 60});
    b.a.m_BandaMorta = 50;
    b.record(steprec::makeSamples({{2000, 1000}, {6000, 200000}}, m, 5)); // 40000 samples
    ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
    EXPECT_TRUE(b.res[1].RStepFound);
    EXPECT_EQ(b.res[1].RStep, 6000);
    EXPECT_EQ(b.res[1].T63, onGrid(firstOrderTimeLeft(m, 4000, 1480.5), 5));
}

TEST_F(StepAnalysisTest, OutcomesWithoutResults)
{
    const std::vector<Sample> rec = steprec::makeSamples({{2000, 3000}, {6000, 3000}}, ValveModel{}, 50);
    {
        SCOPED_TRACE("characterization not linear: nothing reset");
        Bench b;
        b.rows({20, 60});
        b.res[1].DeadT = 123;
        b.a.Limits.m_TransferCurve = 3;
        b.record(rec);
        EXPECT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::NotLinear);
        EXPECT_EQ(b.res[1].DeadT, 123);
        EXPECT_TRUE(b.log.isEmpty());
        b.a.Limits.m_TransferCurve = 15;
        EXPECT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
    }
    {
        SCOPED_TRACE("empty chart");
        Bench b;
        b.rows({20, 60});
        steprec::configureChart(b.g, 10);
        b.res[1].DeadT = 123;
        EXPECT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::NoRow);
        EXPECT_EQ(b.res[1].DeadT, -1); // reset
        EXPECT_EQ(b.log, QStringList{QStringLiteral("Analizing results")});
    }
    {
        SCOPED_TRACE("no row recorded, start row only");
        Bench b;
        b.record(rec);
        b.rows({20, 45});
        EXPECT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::NoRow);
        b.rows({20});
        EXPECT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::NoRow);
    }
    {
        SCOPED_TRACE("the step table is read first");
        Bench b;
        b.record(rec);
        b.a.LeggiStepsOK = [&b] {
            b.rows({20, 60});
            return false;
        };
        EXPECT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
        EXPECT_EQ(b.n, 2);
    }
}

TEST_F(StepAnalysisTest, AFaultIsReportedAndEndsTheAnalysis)
{
    ScriptedMsgBox boxes;
    Bench b;
    b.rows({20, 1e12f});
    b.record(steprec::makeSamples({{2000, 3000}, {6000, 3000}}, ValveModel{}, 50));
    EXPECT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Fault);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Error 6 in Sub EseguiAnalisi")));
}

TEST_F(StepAnalysisTest, TheAnalysisLeavesNoSavedIteratorPosition)
{
    // Eleven analyses in a row: a position left on the chart's stack of ten
    // each time would make the settle pass lose its place.
    const ValveModel m{150, 400};
    Bench b;
    b.rows({20, 60, 30});
    b.a.m_BandaMorta = 50;
    b.record(steprec::makeSamples({{2000, 6000}, {6000, 6000}, {3000, 6000}}, m, 50));
    ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
    const StepResults first = b.res;
    for (int k = 0; k < 11; ++k)
        ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.res[size_t(i)].RStep, first[size_t(i)].RStep);
        EXPECT_EQ(b.res[size_t(i)].RStepTime, first[size_t(i)].RStepTime);
        EXPECT_EQ(b.res[size_t(i)].T63, first[size_t(i)].T63);
    }
}

namespace {

// Every row of the results is reset before an analysis, the last of the
// 101 rows too: a second analysis on a shorter recording shows nothing of
// the first for the rows it does not reach.
TEST_F(StepAnalysisTest, ResetClearsEveryRowTheTableCanHold)
{
    Bench b;
    for (RisultatoStep &r : b.res)
        r = RisultatoStep{5000, 4990, true, 190, 1.5f, 960, 560, 960, 10, 1200, 0.9f};
    b.a.AzzeraRisultati();
    const RisultatoStep fresh{};
    for (size_t i = 0; i < b.res.size(); ++i) {
        SCOPED_TRACE(i);
        const RisultatoStep &r = b.res[i];
        EXPECT_EQ(r.ReqPos, fresh.ReqPos);
        EXPECT_EQ(r.RStep, fresh.RStep);
        EXPECT_EQ(r.RStepFound, fresh.RStepFound);
        EXPECT_EQ(r.DeadT, fresh.DeadT);
        EXPECT_EQ(r.OverSh, fresh.OverSh);
        EXPECT_EQ(r.TStep, fresh.TStep);
        EXPECT_EQ(r.T63, fresh.T63);
        EXPECT_EQ(r.T86, fresh.T86);
        EXPECT_EQ(r.Error, fresh.Error);
        EXPECT_EQ(r.RStepTime, fresh.RStepTime);
        EXPECT_EQ(r.Gz, fresh.Gz);
    }
}

} // namespace

// ---------------------------------------------------------------- holes in a step

namespace {

// Samples every periodMs (times rounded to the ms, as the chart holds them)
// of a first-order valve (dead time 50 ms, tau 200 ms) stepped at the given
// instants, without samples firstMissing to lastMissing (indexes) and
// ending at endMs.
std::vector<Sample> recordingWithHole(double periodMs, const std::vector<float> &targets,
                                      const std::vector<double> &stepAt, double endMs, int firstMissing,
                                      int lastMissing)
{
    const ValveModel m{50, 200};
    std::vector<Sample> out;
    for (int k = 0; k * periodMs < endMs; ++k) {
        const double t = k * periodMs;
        size_t p = 0;
        while (p < stepAt.size() && t >= stepAt[p])
            ++p;
        // Where the valve stood when each step began, and where it goes.
        double pos = targets[0] * 100;
        for (size_t i = 0; i < p; ++i) {
            const double end = i + 1 < p ? stepAt[i + 1] : t;
            pos += (targets[i + 1] * 100 - pos) * m.unitStep(end - stepAt[i]);
        }
        if (k >= firstMissing && k <= lastMissing)
            continue;
        out.push_back({int32_t(std::lround(t)), int32_t(std::lround(pos)), int32_t(targets[p] * 100)});
    }
    return out;
}

} // namespace

// A step whose command instant or rise fell into a hole gets no figures,
// response times included (they would be timed from the first sample
// after the hole); every "no figures" line names the samples missing on
// its step, those at its command instant too.
TEST_F(StepAnalysisTest, AStepInAHoleHasNoFigures)
{
    struct Case {
        const char *name;
        double periodMs;
        std::vector<double> stepAt;
        double endMs;
        int firstMissing, lastMissing;
        int step; // the step without figures
        const char *line;
    };
    const Case cases[] = {
        // RS232 at 31.2 ms: the last sample at 20 % at 1903 ms, the next at
        // 2371 ms, with step 1's command at 1.92 s between them.
        {"RS232, the command in the hole", 31.2, {1920, 7920, 13920}, 19920, 62, 75, 1,
         "Step 1: no figures: its rise has 14 samples missing"},
        // The modem at 280.8 ms: one sample after step 3's command, then 843 ms
        // without any.
        {"modem, a hole just after the command", 280.8, {2000, 10000, 18000}, 26000, 66, 67, 3,
         "Step 3: no figures: its rise has 2 samples missing"},
        // Step 3's plateau loses its first two samples to the command's time
        // on the line, and is then too short as well.
        {"modem, a short plateau with samples missing", 280.8, {2000, 10000, 18000}, 18000 + 22 * 280.8, 65, 66,
         3, "Step 3: no figures: its plateau holds 18 samples, 20 needed (2 samples missing on it, 2 in its rise)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.rows({20, 40, 60, 80});
        b.a.m_BandaMorta = 50;
        b.a.CommandMs = {std::nan(""), c.stepAt[0], c.stepAt[1], c.stepAt[2]};
        b.record(recordingWithHole(c.periodMs, {20, 40, 60, 80}, c.stepAt, c.endMs, c.firstMissing, c.lastMissing));
        ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
        EXPECT_EQ(b.log, (QStringList{QStringLiteral("Analizing results"), QString::fromUtf8(c.line)}));
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const RisultatoStep &r = b.res[size_t(i)];
            if (i == c.step) {
                EXPECT_FALSE(r.RStepFound);
                EXPECT_EQ(r.DeadT, -1);
                EXPECT_EQ(r.T63, -1);
                EXPECT_EQ(r.T86, -1);
                EXPECT_EQ(r.TStep, -1);
                continue;
            }
            // The other steps of the same valve have their figures.
            EXPECT_TRUE(r.RStepFound);
            EXPECT_GT(r.T63, 0);
            EXPECT_GT(r.TStep, r.T63);
        }
    }
}

namespace {

// The step table of the hole tests: 20, 40, 60 and 80 %, each step 8 s
// after the one before (the commands at 2, 10 and 18 s of the recording).
void eightSecondSteps(Bench &b)
{
    b.rows({20, 40, 60, 80});
    for (int i = 1; i <= 3; ++i)
        b.steps[size_t(i)].StepTime = 8;
    b.a.m_BandaMorta = 50;
}

// The log line of step i, empty when it has none.
QString lineOf(const QStringList &log, int i)
{
    const QStringList l = log.filter(QStringLiteral("Step ") + QString::number(i) + QStringLiteral(":"));
    return l.isEmpty() ? QString() : l[0];
}

} // namespace

// One rule for a step's figures, which the log line and the results grid
// (and the report, which prints the grid's cells and the line) share: a
// step without its settled figures names their columns, and the grid shows
// "--" there and its dead time, T63 and T86; a step whose rise fell into a
// hole says "no figures" and the grid shows none; a step without a line
// shows all of them.
TEST_F(StepAnalysisTest, TheLineNamesWhatTheResultsGridWithholds)
{
    struct Case {
        const char *name;
        double endMs;
        int firstMissing, lastMissing;
        const char *line; // of step 3, or of step 2 for the hole in its plateau
    };
    const Case cases[] = {
        // Step 3's plateau: 21 samples at 280.8 ms, the first two uncounted.
        {"a short plateau", 18000 + 21 * 280.8, -1, -2,
         "Step 3: no settled figures (TStep, OverSh., Error, R.Step, Gz): its plateau holds 19 samples, 20 needed"},
        // Two samples of step 2's plateau lost 2.5 s after its rise.
        {"a hole in a plateau", 26000, 45, 46,
         "Step 2: no settled figures (TStep, OverSh., Error, R.Step, Gz): its plateau has 2 samples missing"},
        // Step 3's rise lost.
        {"a hole in a rise", 26000, 66, 67, "Step 3: no figures: its rise has 2 samples missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        eightSecondSteps(b);
        b.record(recordingWithHole(280.8, {20, 40, 60, 80}, {2000, 10000, 18000}, c.endMs, c.firstMissing,
                                   c.lastMissing));
        ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
        EXPECT_TRUE(b.log.contains(QString::fromUtf8(c.line))) << qPrintable(b.log.join('|'));
        GridStore grid;
        MostraRisultati(grid, b.res, b.n);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const QString line = lineOf(b.log, i);
            const auto shown = [&](int col) { return !grid.data(i, col).startsWith(QStringLiteral("--")); };
            const QString settled = QStringLiteral("no settled figures (");
            if (line.isEmpty()) {
                for (int col = 2; col <= kResultColumns; ++col)
                    EXPECT_TRUE(shown(col)) << ResultColumnName(col).toStdString();
            } else if (line.contains(settled)) {
                const int from = line.indexOf(settled) + settled.size();
                const QStringList named =
                    line.mid(from, line.indexOf(QLatin1Char(')'), from) - from).split(QStringLiteral(", "));
                for (int col = 2; col <= kResultColumns; ++col)
                    EXPECT_EQ(shown(col), !named.contains(ResultColumnName(col)))
                        << ResultColumnName(col).toStdString() << " in " << line.toStdString();
            } else {
                ASSERT_TRUE(line.contains(QStringLiteral(": no figures: "))) << line.toStdString();
                for (int col = 2; col <= kResultColumns; ++col)
                    EXPECT_FALSE(shown(col)) << ResultColumnName(col).toStdString();
            }
        }
    }
}

// A hole across a step's command is split at the command's instant: the
// samples missing before it are lost from the end of the previous step's
// plateau, those after it from this step's rise, and each step's line names
// its own. The instant is the run's, known once the command was
// acknowledged; a loaded recording has the step table's.
TEST_F(StepAnalysisTest, AHoleAcrossTwoStepsIsSplitAtTheCommand)
{
    const double nan = std::nan("");
    struct Case {
        const char *name;
        int firstMissing, lastMissing; // at 265.2 ms: sample 31 at 8.22 s, 38 at 10.08 s
        float tableStepTime;           // s; 8 puts step 2's command at 10 s
        std::vector<double> commandMs;
        QStringList lines;
    };
    const QString settled = QStringLiteral("no settled figures (TStep, OverSh., Error, R.Step, Gz): ");
    const Case cases[] = {
        // From 8.22 s to 10.61 s: 6 samples before step 2's command, 2 after.
        {"the end of a plateau and a rise, the table's instant", 32, 39, 8, {},
         {QStringLiteral("Step 1: ") + settled + QStringLiteral("its plateau has 6 samples missing"),
          QStringLiteral("Step 2: no figures: its rise has 2 samples missing")}},
        // The run's instants, where the table says otherwise (step 2 at 9 s).
        {"the run's instant", 32, 39, 7, {nan, 2000, 10000, 18000},
         {QStringLiteral("Step 1: ") + settled + QStringLiteral("its plateau has 6 samples missing"),
          QStringLiteral("Step 2: no figures: its rise has 2 samples missing")}},
        // From 7.16 s: step 1's plateau is short as well.
        {"a short plateau before", 28, 39, 8, {},
         {QStringLiteral("Step 1: ") + settled +
              QStringLiteral("its plateau holds 18 samples, 20 needed (10 samples missing on it)"),
          QStringLiteral("Step 2: no figures: its rise has 2 samples missing")}},
        // Up to the command: all of it step 1's; step 2 keeps its figures.
        {"a hole that ends at the command", 32, 37, 8, {},
         {QStringLiteral("Step 1: ") + settled + QStringLiteral("its plateau has 6 samples missing")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        eightSecondSteps(b);
        for (int i = 1; i <= 3; ++i)
            b.steps[size_t(i)].StepTime = c.tableStepTime;
        b.a.CommandMs = c.commandMs;
        b.record(recordingWithHole(265.2, {20, 40, 60, 80}, {2000, 10000, 18000}, 26000, c.firstMissing,
                                   c.lastMissing));
        ASSERT_EQ(b.a.EseguiAnalisi(), StepAnalysisOutcome::Done);
        EXPECT_EQ(b.log, QStringList{QStringLiteral("Analizing results")} + c.lines);
        EXPECT_FALSE(b.res[1].RStepFound);
        EXPECT_GT(b.res[1].T63, 0) << "step 1's rise is whole";
        EXPECT_EQ(b.res[2].RStepFound, c.lines.size() == 1);
        EXPECT_EQ(b.res[2].T63 > 0, c.lines.size() == 1);
    }
}
