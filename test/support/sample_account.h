// The live trend's chart against the samples the simulated device took.
//
// With numbered samples (nmqz-sim --numbered-samples, SimGraph::
// numberedSamples) every sample carries its number and the device's
// sampling tick when it was taken (low 16 bits of each, in place of the two
// actuator pressures). From the first charted sample to the last, every
// sample the device took is then either in the chart, once, in order, at
// the time the device took it, or missing from it; the missing ones must be
// what the program counted lost and said so.
#pragma once

#include "chart/cls_graph.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <vector>

struct ChartAccount {
    struct Sample {
        int32_t timeMs = 0; // the chart's time
        long number = 0;    // the device's sample number, unwrapped
        long tick = 0;      // the device's sampling tick, unwrapped
    };
    // A place where samples are missing: the chart's samples on either side.
    struct Missing {
        Sample before, after;
        long count = 0;
    };
    std::vector<Sample> samples;
    // Samples the device took between two charted ones that the chart lacks.
    long missing = 0;
    std::vector<Missing> places;
    // Steps whose chart time is not the device's: a device that started
    // its numbering again (it restarted) or a fault of the program's timing.
    // The samples missing there are counted from the chart's time
    // (breakMissing).
    int breaks = 0;
    long breakMissing = 0;
    // Steps within the chart's first block, before any step fitted the
    // device's ticks: the samples the device took before the trend's start
    // poll changed its rate, charted at the new period.
    int mistimedAtStart = 0;
    // A sample twice or out of order (its time fits, its number does not
    // rise), with where.
    QStringList faults;
};

// The chart's samples in order (curve set 0); periodMs: the sample period
// the samples missing at a break are counted with.
inline ChartAccount accountChart(clsGraph &g, double periodMs)
{
    constexpr double kTickMs = 15.6;
    constexpr int kBlock = 7; // the records of the first block
    ChartAccount a;
    bool fitted = false;         // a step has fitted the device's ticks
    ChartAccount::Sample anchor; // the first sample timed alike with the ones after it
    std::vector<int32_t> v;
    uint8_t colour = 0;
    for (bool first = true; g.GetAllCurveNextPoint(first, v, colour, 0); first = false) {
        ChartAccount::Sample s;
        s.timeMs = v[0];
        const auto number = long(uint16_t(v[4])), tick = long(uint16_t(v[5]));
        if (a.samples.empty()) {
            s.number = number;
            s.tick = tick;
            a.samples.push_back(s);
            continue;
        }
        const ChartAccount::Sample &p = a.samples.back();
        // Steps within 16 bits, read as signed: a number that goes back
        // shows as a step below 1.
        const long numberStep = long(int16_t(uint16_t((number - p.number) & 0xFFFF)));
        const long tickStep = long(uint16_t((tick - p.tick) & 0xFFFF));
        s.number = p.number + numberStep;
        s.tick = p.tick + tickStep;
        const double step = double(s.timeMs - p.timeMs);
        if (std::fabs(step - double(tickStep) * kTickMs) > 1.5) {
            if (!fitted && a.samples.size() < size_t(kBlock) && numberStep >= 1) {
                ++a.mistimedAtStart;
                a.missing += numberStep - 1;
            } else {
                ++a.breaks;
                a.breakMissing += std::max(0L, std::lround(step / periodMs) - 1);
            }
            anchor = s;
        } else if (numberStep < 1) {
            a.faults << QStringLiteral("sample %1 at %2 ms after sample %3 at %4 ms")
                            .arg(s.number)
                            .arg(s.timeMs)
                            .arg(p.number)
                            .arg(p.timeMs);
        } else {
            if (!fitted)
                anchor = p;
            fitted = true;
            if (numberStep > 1) {
                a.missing += numberStep - 1;
                a.places.push_back({p, s, numberStep - 1});
            }
            // Each step fits within the rounding to whole ms, and so does
            // the way from the first sample timed alike: no drift either.
            const double drift = double(s.timeMs - anchor.timeMs) - double(s.tick - anchor.tick) * kTickMs;
            if (std::fabs(drift) > 2.5) {
                a.faults << QStringLiteral("sample %1 at %2 ms: %3 ms from the time the device took it")
                                .arg(s.number)
                                .arg(s.timeMs)
                                .arg(drift, 0, 'f', 1);
                anchor = s;
            }
        }
        a.samples.push_back(s);
    }
    return a;
}

// What the event log says of lost samples: "Live graph: N samples lost from
// A s to B s (...)", each line's count and span (ms).
struct SaidLosses {
    long count = 0;
    std::vector<std::pair<double, double>> spans;
    // Whether a place's missing samples lie within one span said (the
    // times are said to the hundredth of a second).
    bool covers(const ChartAccount::Missing &m) const
    {
        const long numbers = m.after.number - m.before.number;
        const double period = double(m.after.timeMs - m.before.timeMs) / double(numbers);
        const double first = m.before.timeMs + period, last = m.after.timeMs - period;
        for (const auto &[from, to] : spans)
            if (first >= from - 10 - period && last <= to + 10 + period)
                return true;
        return false;
    }
};

inline SaidLosses saidLosses(const QStringList &events)
{
    static const QRegularExpression line(
        QStringLiteral("^Live graph: (\\d+) samples lost from (-?[\\d.]+) s to (-?[\\d.]+) s "));
    SaidLosses s;
    for (const QString &e : events) {
        const QRegularExpressionMatch m = line.match(e);
        if (!m.hasMatch())
            continue;
        s.count += m.captured(1).toLong();
        s.spans.emplace_back(m.captured(2).toDouble() * 1000, m.captured(3).toDouble() * 1000);
    }
    return s;
}

// What does not add up between the chart, the program's counters and what
// it said, in words; empty when every sample the device took from the
// first charted one to the last is accounted for. lostTotal: the
// acquisition's lost counter, compared with what was said when it has
// counted since the start (a rate raise's resume sets it back to 0);
// gapSamples: the samples it counted missed while the link was lost.
inline QStringList unaccounted(const ChartAccount &a, const SaidLosses &said, long lostTotal, long gapSamples,
                               bool lostTotalSinceStart)
{
    QStringList out = a.faults.mid(0, 10);
    if (a.faults.size() > 10)
        out << QStringLiteral("%1 more such").arg(a.faults.size() - 10);
    if (a.missing + a.breakMissing != said.count + gapSamples)
        out << QStringLiteral("the chart lacks %1 samples of the device (%2 at %3 places, %4 at %5 breaks); "
                              "said lost %6, missed while the link was lost %7")
                   .arg(a.missing + a.breakMissing)
                   .arg(a.missing)
                   .arg(a.places.size())
                   .arg(a.breakMissing)
                   .arg(a.breaks)
                   .arg(said.count)
                   .arg(gapSamples);
    if (lostTotalSinceStart && lostTotal != said.count)
        out << QStringLiteral("counted lost %1, said lost %2").arg(lostTotal).arg(said.count);
    long unsaid = 0;
    for (const ChartAccount::Missing &m : a.places)
        if (!said.covers(m))
            unsaid += m.count;
    // Samples missed while the link was lost are a gap, not a loss said.
    if (unsaid > gapSamples)
        out << QStringLiteral("%1 missing samples lie outside every span said lost").arg(unsaid);
    return out;
}
