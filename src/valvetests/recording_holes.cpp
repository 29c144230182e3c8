/*
 * Finds the stretches of a recording where samples are missing and puts them into words.
 * findRecordingHoles walks the sample times pairwise, asks samplesMissingIn about each step and
 * gives a hole the cause of the noted loss that overlaps it most. incompleteRunWords turns the
 * result into a run's closing sentence, with holeCauseWords supplying the causes. The functions
 * share no state. The times must be oldest first, since a step backwards counts as no hole.
 */
#include "valvetests/recording_holes.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

int32_t samplesMissingIn(double stepMs, double periodMs)
{
    if (periodMs <= 0 || 2 * stepMs <= 3 * periodMs)
        return 0;
    // At a period of 100 ms a step of 150 gives 0 above, 160 rounds to 2 periods and gives 1, and
    // 340 gives 2.
    return std::max<int32_t>(1, int32_t(std::lround(stepMs / periodMs)) - 1);
}

RecordingHoles findRecordingHoles(const std::vector<double> &times, double periodMs,
                                  const std::vector<NotedLoss> &losses)
{
    RecordingHoles out;
    if (periodMs <= 0)
        return out;
    for (size_t k = 1; k < times.size(); ++k) {
        const double step = times[k] - times[k - 1];
        const int32_t missing = samplesMissingIn(step, periodMs);
        if (missing == 0)
            continue;
        RecordingHole h;
        h.fromMs = times[k - 1];
        h.lengthMs = step;
        h.missing = missing;
        // The noted loss that covers most of the hole gives its cause.
        double best = 0;
        for (const NotedLoss &l : losses) {
            // The loss is stretched by one period at its end. One that misses the hole gives zero
            // or less, which leaves the cause Unknown. At equal overlap the earlier loss in the
            // list wins.
            const double overlap =
                std::min(l.toMs + periodMs, times[k]) - std::max(l.fromMs, times[k - 1]);
            if (overlap > best) {
                best = overlap;
                h.cause = l.cause;
            }
        }
        out.missing += h.missing;
        out.holes.push_back(h);
    }
    return out;
}

QString holeCauseWords(HoleCause c)
{
    switch (c) {
    case HoleCause::Overrun: return QStringLiteral("the device's buffer ran over before it was polled");
    case HoleCause::OverrunAfterNoAnswer: return QStringLiteral("the device's buffer ran over while an answer was lost");
    case HoleCause::DeviceSilent: return QStringLiteral("the device did not answer");
    case HoleCause::AnswerDroppedLate:
        return QStringLiteral("an answer came whole after its wait and this program dropped it");
    case HoleCause::Unknown: break;
    }
    return QStringLiteral("the samples did not arrive");
}

QString incompleteRunWords(const RecordingHoles &h)
{
    if (h.whole())
        return QString();
    const auto seconds = [](double ms) { return QString::number(ms / 1000.0, 'f', 1) + QStringLiteral(" s"); };
    QStringList where;
    constexpr size_t kNamed = 3;
    for (size_t i = 0; i < h.holes.size() && i < kNamed; ++i) {
        const RecordingHole &x = h.holes[i];
        where << seconds(x.lengthMs) + QStringLiteral(" from ") + seconds(x.fromMs) + QStringLiteral(": ") +
                     holeCauseWords(x.cause);
    }
    if (h.holes.size() > kNamed)
        where << QString::number(h.holes.size() - kNamed) + QStringLiteral(" more holes");
    // The count covers the unnamed holes too.
    return QStringLiteral("Test completed with ") + QString::number(h.missing) +
           (h.missing == 1 ? QStringLiteral(" sample") : QStringLiteral(" samples")) + QStringLiteral(" missing (") +
           where.join(QStringLiteral("; ")) + QStringLiteral(")");
}
