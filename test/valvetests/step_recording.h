// Recordings of a step response test for the analysis tests and benchmark:
// a chart whose curve set 0 holds {time ms, actual position x 100,
// requested position x 100} like the live trend chart, filled from a list
// of plateaus and a valve model (dead time, then a first-order lag or an
// underdamped second-order one).
#pragma once

#include "chart/cls_data_graph.h"
#include "chart/cls_graph.h"
#include "common/vb.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace steprec {

struct ValveModel {
    double theta = 150; // dead time, ms
    double tau = 400;   // first-order time constant, ms
    double zeta = 0;    // second-order damping (used when wn > 0)
    double wn = 0;      // second-order natural frequency, rad/s

    // Fraction of a unit step covered s ms after the set-point changed.
    double unitStep(double s) const
    {
        const double u = s - theta;
        if (u <= 0)
            return 0;
        if (wn <= 0)
            return 1 - std::exp(-u / tau);
        const double t = u / 1000.0;
        const double wd = wn * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * wn * t) * (std::cos(wd * t) + zeta / std::sqrt(1 - zeta * zeta) * std::sin(wd * t));
    }
};

// A plateau: the requested position x 100 held for holdMs.
struct Plateau {
    int32_t req = 0;
    int32_t holdMs = 0;
};

struct Sample {
    int32_t t = 0, act = 0, req = 0;
};

// Samples every dtMs from time 0; the valve starts at the first plateau's
// position and follows each change of the requested position from where it
// stood (each step starts on a sample, at the plateau's first sample).
inline std::vector<Sample> makeSamples(const std::vector<Plateau> &plateaus, const ValveModel &m, int32_t dtMs)
{
    std::vector<Sample> out;
    if (plateaus.empty())
        return out;
    double from = plateaus.front().req; // position when the current plateau began
    double pos = from;
    int32_t t = 0;
    for (const Plateau &p : plateaus) {
        from = pos;
        const int32_t start = t;
        for (; t < start + p.holdMs; t += dtMs) {
            pos = from + (p.req - from) * m.unitStep(t - start);
            out.push_back({t, CLng(pos), p.req});
        }
    }
    return out;
}

// Configures curve set 0 of the chart like the live trend chart (time,
// actual, requested) with room for n samples.
inline void configureChart(clsGraph &g, int32_t n)
{
    g.MaxPunti(n + 2);
    g.SetNumCurve(2, 0);
    g.SetCurveScale(1, 1, 0);
    g.SetCurveScale(2, 1, 0);
    g.CurveSet(0)->TimeType(TimeFromStart);
}

inline void fillChart(clsGraph &g, const std::vector<Sample> &samples)
{
    configureChart(g, int32_t(samples.size()));
    std::vector<int32_t> v(3);
    for (const Sample &s : samples) {
        v = {s.t, s.act, s.req};
        g.AddPoint(v, 0);
    }
    // A finished recording, as after a run or a load: drawn whole.
    g.StopGraf();
}

} // namespace steprec
