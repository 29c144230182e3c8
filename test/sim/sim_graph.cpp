/*
 * Samples the simulated valve on a fixed time base and packs the newest samples into the answers
 * of the graph commands. No timer runs: each accepted poll first calls sampleUpTo, which makes up
 * the samples due since the last one, and block then encodes the tail of that queue. taken_
 * numbers the samples, including skipped ones, and lets block count those the client never
 * received.
 */
#include "sim/sim_graph.h"

#include "sim/sim_device.h"
#include "sim/sim_test_command.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr size_t kKept = 16; // samples the device keeps
constexpr uint8_t kNotImplemented = 64;
constexpr uint8_t kTooFewData = 5;

void put16(std::vector<uint8_t> &out, int v)
{
    out.push_back(uint8_t((v >> 8) & 0xFF));
    out.push_back(uint8_t(v & 0xFF));
}

// Clamping comes before the cast so that large values saturate: 40000 becomes 32767 and does not
// wrap to a negative number.
int16_t clamp16(double v) { return int16_t(std::lround(std::clamp(v, -32768.0, 32767.0))); }

} // namespace

int SimGraph::defaultHighestCommand(const SimDevice &d)
{
    if (d.family() == Family::QZM)
        return 202;
    return d.firmwareAtLeast(2, 4) ? 200 : 151;
}

int SimGraph::offeredCommand(const SimDevice &d) const
{
    return highestCommand > 0 ? highestCommand : defaultHighestCommand(d);
}

SimGraph::Sample SimGraph::take(SimDevice &d, double atMs, long number)
{
    Sample s;
    int direction = 0;
    const double pos = d.valve.positionAt(atMs, &direction);
    const double req = d.valve.requestedAt(atMs);
    const auto p = d.pressuresAt(pos, direction);
    s.actual = clamp16(pos * 100);
    s.requested = clamp16(req * 100);
    s.pa = p[0];
    s.second = p[1];
    s.supply = p[2];
    s.status = uint8_t(tripBits & 0x03);
    s.spool = clamp16(std::clamp((req - pos) * 50, -10000.0, 10000.0));
    // Centred on 128 with 4 counts per unit of deviation: a deviation of 10 gives 168, and from 32
    // upwards it stays at 255.
    s.pwm = uint8_t(std::clamp(std::lround(128 + (req - pos) * 4), 0L, 255L));
    // Replaces two pressures with the sample's number and its time in ticks, so that a reader can
    // check for gaps and spacing.
    if (numberedSamples) {
        s.pa = int16_t(uint16_t(number & 0xFFFF));
        s.second = int16_t(uint16_t(std::lround(atMs / kCaptureTickMs) & 0xFFFF));
    }
    return s;
}

void SimGraph::sampleUpTo(SimDevice &d)
{
    const double now = d.nowMs();
    if (stalled) {
        // No sampling: the time base moves on without samples.
        const double period = rate_ * kCaptureTickMs;
        // Moves to the first sampling time after now, keeping the grid: with period 100, next 1000
        // and now 1250, it becomes 1300.
        if (now >= nextAt_)
            nextAt_ += std::floor((now - nextAt_) / period + 1) * period;
        return;
    }
    const double period = rate_ * kCaptureTickMs;
    // After a long silence only the newest samples matter: skip the rest.
    const double due = std::floor((now - nextAt_) / period + 1e-9) + 1;
    // With 100 samples due, 84 are skipped and 16 taken. Skipped ones still advance taken_ and
    // nextAt_, so numbers and times stay in step.
    if (due > double(kKept) * 2) {
        const long skip = long(due) - long(kKept);
        taken_ += skip;
        nextAt_ += double(skip) * period;
    }
    while (nextAt_ <= now + 1e-9) {
        newest_.push_back(take(d, nextAt_, taken_));
        if (newest_.size() > kKept)
            newest_.pop_front();
        ++taken_;
        nextAt_ += period;
    }
}

std::vector<uint8_t> SimGraph::block(SimDevice &d, int command)
{
    const bool qzm = d.family() == Family::QZM;
    const int n = int(std::min<size_t>(size_t(std::clamp(recordsPerBlock, 0, 16)), newest_.size()));
    if (n > 0) {
        const long oldest = taken_ - n;
        // Counts the samples between two blocks: with 10 sent last and 16 the oldest now, 11 to 15
        // are added to unsent.
        if (newestSent_ >= 0 && oldest > newestSent_ + 1)
            unsent += oldest - newestSent_ - 1;
        newestSent_ = std::max(newestSent_, taken_ - 1);
    }
    std::vector<uint8_t> out;
    out.push_back(uint8_t(taken_ & 0xFF));
    out.push_back(uint8_t(n));
    if (command != 151)
        put16(out, newest_.empty() ? d.pressuresAt(d.valve.positionAt(d.nowMs()))[2] : newest_.back().supply);
    for (size_t k = newest_.size() - size_t(n); k < newest_.size(); ++k) {
        const Sample &s = newest_[k];
        std::vector<uint8_t> r;
        put16(r, s.actual);
        put16(r, s.requested);
        put16(r, s.pa);
        put16(r, s.second);
        if (command == 151) {
            put16(r, s.supply);
        } else {
            if (command == 200) {
                r.push_back(s.status);
                if (qzm)
                    r.push_back(s.pwm);
            } else {
                put16(r, qzm ? s.spool : s.status);
                if (qzm)
                    r.push_back(s.pwm);
            }
            // The sum modulo 256 covers the bytes of this record so far; the zero appended below
            // comes after it and brings both families to 12 bytes for command 202.
            unsigned sum = 0;
            for (uint8_t b : r)
                sum += b;
            r.push_back(uint8_t(sum));
            if (command == 202 && !qzm)
                r.push_back(0);
        }
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

void SimGraph::install(SimDevice &d, const std::shared_ptr<SimGraph> &graph)
{
    for (int command : {151, 200, 202}) {
        d.setHandler(uint8_t(command), [graph, command](SimDevice &dev, const SimRequest &r) {
            // Works as a plain comparison because the command numbers rise with the device's
            // abilities; a refused request takes no samples and is not counted in polls.
            if (command > graph->offeredCommand(dev))
                return SimAnswer{kNotImplemented, {}, false};
            if (r.data.size() < 2)
                return SimAnswer{kTooFewData, {}, false};
            // Must run before the rate changes, so that samples already due are taken at the old
            // period.
            graph->sampleUpTo(dev);
            if (r.data[1] > 0 && r.data[1] != graph->rate_) {
                // The new period counts from the last sample taken.
                graph->nextAt_ += (r.data[1] - graph->rate_) * kCaptureTickMs;
                graph->rate_ = r.data[1];
            }
            ++graph->polls;
            return SimAnswer{0, graph->block(dev, command), false};
        });
    }
    d.setHandler(152, [graph](SimDevice &dev, const SimRequest &r) {
        graph->testCommands.push_back(r.data);
        return runTestCommand(dev, r.data);
    });
}

} // namespace sim
