/*
 * Turns a loop input in percent into a requested position by straight-line interpolation between
 * curve points stored in the device, and hooks that step into the device's tick.
 */
#include "sim/sim_curve.h"

#include "sim/sim_device.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr int kCurveTypeCode = 47;
constexpr int kFirstPointCode = 23;
constexpr int kInService = 3;
constexpr int kUserCurve = 3;
} // namespace

double userCurvePoint(const SimDevice &d, int n) { return d.longValue(kFirstPointCode + n - 1).value_or(0) / 100.0; }

double userCurveOutput(const SimDevice &d, double input)
{
    const double x = std::clamp(input, 0.0, 100.0);
    const double step = 100.0 / 15.0;
    // 100 % lies at the end of the last segment, where the quotient is 15; the cap at 14 keeps
    // point k+2 at 16 or below.
    const int k = std::min(int(std::floor(x / step)), 14); // segment from point k+1 to k+2
    const double x0 = k * step;
    const double y0 = userCurvePoint(d, k + 1), y1 = userCurvePoint(d, k + 2);
    return y0 + (x - x0) * (y1 - y0) / step;
}

std::shared_ptr<SimLoopInput> SimLoopInput::install(SimDevice &d)
{
    auto loop = std::make_shared<SimLoopInput>();
    auto previous = d.tick;
    // The hook shares ownership of the input, so it stays valid after the caller drops its
    // pointer.
    d.tick = [loop, previous](SimDevice &dev) {
        if (previous)
            previous(dev);
        loop->apply(dev);
    };
    return loop;
}

void SimLoopInput::apply(SimDevice &d) const
{
    if (!input || d.serviceMode() != kInService || d.byteValue(kCurveTypeCode).value_or(0) != kUserCurve)
        return;
    const double out = userCurveOutput(d, *input);
    if (std::fabs(out - d.requestedPosition()) > 1e-9)
        d.setRequestedPosition(out);
}

} // namespace sim
