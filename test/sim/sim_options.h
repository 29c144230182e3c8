// The valve options of the nmqz-sim program, kept here so that tests can
// apply them to a device in process.
#pragma once

#include <QString>

namespace sim {

class SimDevice;

// Their usage and help lines, for the program's --help.
extern const char kValveOptionsUsage[];
extern const char kValveOptionsHelp[];

// Whether name (as "--tau") is a valve option; each takes one value.
bool isValveOption(const QString &name);

// Applies a valve option to the device; returns why the value is refused,
// or an empty text.
QString applyValveOption(SimDevice &d, const QString &name, const QString &value);

} // namespace sim
