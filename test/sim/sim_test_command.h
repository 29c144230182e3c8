// The valve-test command (152): the device runs a test itself.
//
// The data is the test code and its payload, 16-bit values high byte first:
//   1 wave: frequency (0.1 Hz), amplitude (%), cycles, offset (%), starting
//     delay (s), one byte each. The requested position goes to the offset;
//     after the delay it is offset + amplitude * sin(2 pi f t) for
//     cycles / f seconds, then the offset again. Frequency 0 ends a wave
//     that runs or waits for its delay.
//   2 valve signature: the speed limit, signed 16-bit, in 0.01 s per 100 %
//     of travel: later set-point writes move the requested position at
//     100 % per (limit x 10 ms) (0: at once).
//   3 step: target (% x 100) and ramp (0.01 s per 100 % of travel), signed
//     16-bit each: the requested position goes linearly from its value now
//     to the target (at once for a ramp of 0), and holds the target exactly.
// Every accepted test command ends the speed limit of an earlier one (the
// valve signature sets its own). Answers: 0 accepted (no payload); 2 an
// unknown test code; 4 a negative limit or ramp; 5 too few data bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

class SimDevice;
struct SimAnswer;

SimAnswer runTestCommand(SimDevice &d, const std::vector<uint8_t> &data);

} // namespace sim
