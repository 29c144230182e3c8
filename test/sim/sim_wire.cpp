/*
 * Checks a wire option's name and writes its value into the caller's WirePace. Both functions
 * compare the same two names, so a new option belongs in each of them as well as in the usage and
 * help texts. A refused value or unknown name leaves the pace as it was.
 */
#include "sim/sim_wire.h"

namespace sim {

const char kWireOptionsUsage[] = "[--baud N] [--turnaround MS]";

const char kWireOptionsHelp[] = "--baud N                paces every byte it sends at 11 bits a byte at N baud\n"
                                "                        (300 to 115200; 1200 for a HART modem); an answer\n"
                                "                        starts after the request's own time on the line\n"
                                "--turnaround MS         the device's reply delay with --baud, ms (default 0)\n";

bool isWireOption(const QString &name)
{
    return name == QLatin1String("--baud") || name == QLatin1String("--turnaround");
}

QString applyWireOption(WirePace &pace, const QString &name, const QString &value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    if (name == QLatin1String("--baud")) {
        // Text that is no number fails through ok. Zero is refused too, so this option cannot set
        // a pace back to unpaced.
        if (!ok || v < 300 || v > 115200)
            return QStringLiteral("baud must be 300 to 115200");
        pace.baud = v;
    } else if (name == QLatin1String("--turnaround")) {
        if (!ok || v < 0 || v > 10000)
            return QStringLiteral("turnaround must be 0 to 10000 ms");
        pace.turnaroundMs = v;
    } else {
        return QStringLiteral("unknown argument");
    }
    return QString();
}

} // namespace sim
