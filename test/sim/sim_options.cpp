/*
 * Turns the text of valve options into settings of a simulated device. A caller can ask
 * isValveOption whether a name belongs here, then hand name and value to applyValveOption, which
 * parses through decimal and pair. Values are checked before the device is written, so a refused
 * one leaves it unchanged.
 */
#include "sim/sim_options.h"

#include "sim/sim_device.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace sim {

const char kValveOptionsUsage[] = "[--dead-time MS] [--tau MS] [--second-order ZETA:OMEGA]\n"
                                  "                [--travel MIN:MAX] [--friction BAR]";

// The ranges and defaults here are plain text: the limits that count are those in
// applyValveOption, so change both together.
const char kValveOptionsHelp[] = "--dead-time MS          dead time of the valve, ms (default 50)\n"
                                 "--tau MS                time constant of its first-order lag, ms (default 200)\n"
                                 "--second-order Z:W      a second-order lag instead: damping Z (0 to 10) and\n"
                                 "                        natural frequency W rad/s (0.1 to 1000)\n"
                                 "--travel MIN:MAX        travel stops, % (default 0:100)\n"
                                 "--friction BAR          actuator pressure above (opening) or below (closing)\n"
                                 "                        the friction-free one, bar (0 to 10, default 0)\n";

namespace {

std::optional<double> decimal(const QString &text, double lo, double hi)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Written as a negated "within range" so that NaN, which fails every comparison, is refused
    // too.
    if (!ok || !(v >= lo && v <= hi))
        return std::nullopt;
    return v;
}

// Two numbers "A:B".
std::optional<std::pair<double, double>> pair(const QString &text, double lo, double hi)
{
    // Empty parts are kept: "5:" gives two parts and fails in decimal, "1:2:3" gives three and
    // fails on the count.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto a = decimal(parts[0], lo, hi), b = decimal(parts[1], lo, hi);
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

} // namespace

bool isValveOption(const QString &name)
{
    // Each name needs its branch in applyValveOption, or it is accepted here and then refused
    // there as unknown.
    static const QStringList names{QStringLiteral("--dead-time"), QStringLiteral("--tau"),
                                   QStringLiteral("--second-order"), QStringLiteral("--travel"),
                                   QStringLiteral("--friction")};
    return names.contains(name);
}

QString applyValveOption(SimDevice &d, const QString &name, const QString &value)
{
    SimValve &v = d.valve;
    if (name == QLatin1String("--dead-time") || name == QLatin1String("--tau")) {
        const auto ms = decimal(value, 0, 100000);
        if (!ms)
            return name == QLatin1String("--tau") ? QStringLiteral("bad time constant")
                                                  : QStringLiteral("bad dead time");
        (name == QLatin1String("--tau") ? v.tauMs : v.deadTimeMs) = *ms;
    } else if (name == QLatin1String("--second-order")) {
        // One range has to cover both numbers, so the narrower limits follow: "20:5" parses but is
        // refused because 20 exceeds 10.
        const auto p = pair(value, 0, 1000);
        if (!p || p->first > 10 || p->second < 0.1)
            return QStringLiteral("second order must be ZETA:OMEGA, ZETA 0 to 10, OMEGA 0.1 to 1000 rad/s");
        v.zeta = p->first;
        v.omegaN = p->second;
    } else if (name == QLatin1String("--travel")) {
        const auto p = pair(value, -100, 200);
        // Equal stops are refused as well; std::clamp below needs a lower bound not above the
        // upper.
        if (!p || p->first >= p->second)
            return QStringLiteral("travel stops must be MIN:MAX, MIN below MAX, -100 to 200 %");
        v.travelMin = p->first;
        v.travelMax = p->second;
        const double now = d.nowMs();
        // The new stops must already be set: with "20:80" a valve at 0 is reset to 20. One clock
        // reading serves both calls, so position and time belong together.
        v.reset(std::clamp(v.positionAt(now), v.travelMin, v.travelMax), now);
    } else if (name == QLatin1String("--friction")) {
        const auto bar = decimal(value, 0, 10);
        if (!bar)
            return QStringLiteral("friction must be 0 to 10 bar");
        d.frictionBar = *bar;
    } else {
        return QStringLiteral("unknown argument");
    }
    return QString();
}

} // namespace sim
