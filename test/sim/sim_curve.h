// The positioner's characterization of its loop input: In Service (mode 3)
// with the user curve chosen (curve type, device code 47, equal to 3), the
// requested position follows the loop input through the 16 user-curve
// points (device codes 23 to 38, hundredths of a percent, point n at the
// input (n - 1) x 100 / 15 %), interpolated on straight lines. In any other
// mode or curve type the loop input leaves the set-point alone.
#pragma once

#include <memory>
#include <optional>

namespace sim {

class SimDevice;

// User-curve point n (1..16) in percent as the device holds it.
double userCurvePoint(const SimDevice &d, int n);
// The user curve's output for an input in percent (clamped to 0..100).
double userCurveOutput(const SimDevice &d, double input);

class SimLoopInput {
public:
    // Installs the characterization on the device (before each answer, after
    // any tick already set) and returns the input the test sets.
    static std::shared_ptr<SimLoopInput> install(SimDevice &d);
    // The loop input in percent of the signal range; none: no loop signal.
    std::optional<double> input;
    // Requests the curve's output when the device characterizes the input.
    void apply(SimDevice &d) const;
};

} // namespace sim
