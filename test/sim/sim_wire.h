// The line speed the simulated positioner answers at. Unpaced (baud 0),
// an answer is there at once. Paced, every byte the device sends takes 11
// bits at the baud rate (start, 8 data, parity, stop), and an answer
// starts only after the request's own bytes have crossed the line and the
// device's turnaround has passed: the time a user waits on a real line.
#pragma once

#include <QString>

namespace sim {

struct WirePace {
    int baud = 0;         // 0: not paced
    int turnaroundMs = 0; // the device's reply delay
    bool paced() const { return baud > 0; }
    double byteMs() const { return baud > 0 ? 11000.0 / baud : 0.0; }
    double bytesMs(int count) const { return byteMs() * count; }
};

// The wire options of the nmqz-sim program, with their help lines.
extern const char kWireOptionsUsage[];
extern const char kWireOptionsHelp[];
bool isWireOption(const QString &name);
// Applies "--baud" or "--turnaround"; returns why the value is refused, or
// an empty text.
QString applyWireOption(WirePace &pace, const QString &name, const QString &value);

} // namespace sim
