/*
 * Sorts the numeric result of a self-tune into an outcome and words that outcome for the user.
 */
#include "mainwin/self_tune_end.h"

#include "common/vb.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr double kUserAbort = -998;
} // namespace

SelfTuneEnd SelfTuneEnd::fromDevice(double result)
{
    // 0 and above is completed, exactly -998 is aborted, and another negative such as -1 is a
    // device failure.
    const Kind kind = result >= 0 ? Kind::Completed : result == kUserAbort ? Kind::Aborted : Kind::DeviceFailed;
    return {kind, result, Why::None};
}

QString selfTuneEndText(const QString &name, const SelfTuneEnd &end, const QString &deviceMessage)
{
    const QString reported = kCrLf + deviceMessage + QStringLiteral(" (") + CStr(end.code) + QStringLiteral(")");
    // The name is joined without a space, so it must bring its own separator.
    switch (end.kind) {
    case SelfTuneEnd::Kind::Completed: return name + QStringLiteral("completed.");
    case SelfTuneEnd::Kind::Aborted: return name + QStringLiteral("aborted: ") + reported;
    case SelfTuneEnd::Kind::DeviceFailed: return name + QStringLiteral("failed: ") + reported;
    case SelfTuneEnd::Kind::Interrupted: break;
    }
    // An interruption for a reason other than a restart gives an empty text.
    if (end.why == SelfTuneEnd::Why::DeviceRestarted)
        return name + QStringLiteral("failed: ") + kCrLf + QStringLiteral("the positioner restarted: self tune interrupted");
    return QString();
}
