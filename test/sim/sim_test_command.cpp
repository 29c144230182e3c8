/*
 * Turns a valve test's payload into moves or a speed limit on the device's valve, all at one
 * reading of the clock. Length and sign are checked before the valve is touched, so a refused
 * command changes nothing.
 */
#include "sim/sim_test_command.h"

#include "sim/sim_device.h"

namespace sim {

namespace {

constexpr uint8_t kInvalidSelection = 2;
constexpr uint8_t kTooSmall = 4;
constexpr uint8_t kTooFewData = 5;

// The cast makes the top bit a sign: bytes FE 0C give -500, a step target of -5 %.
int16_t get16(const std::vector<uint8_t> &data, size_t at) { return int16_t(data[at] << 8 | data[at + 1]); }

} // namespace

SimAnswer runTestCommand(SimDevice &d, const std::vector<uint8_t> &data)
{
    if (data.empty())
        return SimAnswer{kTooFewData, {}, false};
    const double now = d.nowMs();
    SimValve &v = d.valve;
    switch (data[0]) {
    case 1: {
        if (data.size() < 6)
            return SimAnswer{kTooFewData, {}, false};
        v.limitMsPer100 = 0;
        const double freqHz = data[1] / 10.0;
        if (freqHz == 0) {
            // Answered as accepted even when no wave runs or waits.
            v.stopWave(now);
            break;
        }
        const double offset = data[4];
        // The frequency is not 0 here, so the division holds: 2 cycles at 1 Hz last 2000 ms.
        v.startWave(now, now + 1000.0 * data[5], offset, data[2], freqHz, 1000.0 * data[3] / freqHz);
        break;
    }
    case 2: {
        if (data.size() < 3)
            return SimAnswer{kTooFewData, {}, false};
        const int limit = get16(data, 1);
        if (limit < 0)
            return SimAnswer{kTooSmall, {}, false};
        v.limitMsPer100 = 10.0 * limit;
        break;
    }
    case 3: {
        if (data.size() < 5)
            return SimAnswer{kTooFewData, {}, false};
        const int ramp = get16(data, 3);
        if (ramp < 0)
            return SimAnswer{kTooSmall, {}, false};
        v.limitMsPer100 = 0;
        // A ramp of 1000 becomes 10000 ms per 100 %, so 20 to 50 % takes 3000 ms.
        v.moveTo(get16(data, 1) / 100.0, 10.0 * ramp, now);
        break;
    }
    default: return SimAnswer{kInvalidSelection, {}, false};
    }
    return SimAnswer{0, {}, false};
}

} // namespace sim
