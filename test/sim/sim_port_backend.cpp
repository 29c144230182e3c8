#include "sim/sim_port_backend.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

SimPortBackend::SimPortBackend(std::shared_ptr<SimDevice> device, std::vector<int> portNumbers)
    : ports(std::move(portNumbers)), device_(std::move(device))
{
    realClock_.start();
}

int32_t SimPortBackend::portList(uint8_t *out, int16_t *count)
{
    std::vector<int> sorted = ports;
    std::sort(sorted.begin(), sorted.end());
    int n = 0;
    for (int p : sorted)
        if (p >= 1 && p <= 255 && n < 101)
            out[n++] = uint8_t(p);
    *count = int16_t(n);
    return PortOk;
}

int32_t SimPortBackend::setup(int32_t portNumber, PortLinkMode mode)
{
    ++setups;
    close();
    if (std::find(ports.begin(), ports.end(), portNumber) == ports.end())
        return PortUnknown;
    if (gone)
        return PortOpenFailed;
    if (setupResult != 0)
        return setupResult;
    open_ = true;
    port_ = portNumber;
    mode_ = mode;
    return PortOk;
}

double SimPortBackend::lineNow() const
{
    const bool spending = bool(spend);
    const double clock = spending ? spent_ : double(realClock_.nsecsElapsed()) / 1e6;
    if (spending != spending_) {
        // The clock changed (a test set spend after exchanges on the real
        // clock, or cleared it): the line's time goes on from where the
        // other clock left it. The bytes on the line and the time the
        // device is busy sending keep their places, and no answer waits
        // for the real time the exchanges before took.
        clockOffset_ = lastLineNow_ - clock;
        spending_ = spending;
    }
    lastLineNow_ = clock + clockOffset_;
    return lastLineNow_;
}

void SimPortBackend::spendUntil(double &from, double until)
{
    const int ms = int(std::ceil(until - from));
    if (ms <= 0)
        return;
    if (spend) {
        spend(ms);
        spent_ += ms;
    } else {
        portWaitFor(ms);
    }
    from += ms;
}

void SimPortBackend::putOnLine(const std::vector<uint8_t> &bytes, double from,
                               const std::optional<SimLineDelay> &delay)
{
    // The device sends one answer after the other.
    const double start = std::max(from, lineFreeAt_);
    const size_t heldFrom = delay ? size_t(std::clamp(delay->atByte, 0, int(bytes.size()))) : bytes.size();
    for (size_t i = 0; i < bytes.size(); ++i) {
        double at = start + pace.bytesMs(int(i) + 1);
        if (i >= heldFrom)
            at += delay->delayMs;
        line_.push_back({at, bytes[i]});
        lineFreeAt_ = std::max(lineFreeAt_, at);
    }
}

// Mirrors the serial port: what arrives until the owed answer's bound is
// dropped, and the wait ends early once whole frames have come and the line
// has stayed quiet for the gap time. The part of the answer that came in
// time starts what is read, so the rest completes it. Returns the time the
// wait ends.
double SimPortBackend::waitOutOwedAnswer(double now, const PortWaits &waits)
{
    const double until = owedUntil_;
    owedUntil_ = 0;
    std::vector<uint8_t> late;
    late.swap(owedHead_);
    if (until <= now)
        return now;
    double lastAt = now;
    auto whole = [&late] {
        if (late.empty())
            return false;
        int at = 0;
        while (at < int(late.size())) {
            const int n = frameCompleteLength(late.data() + at, int(late.size()) - at);
            if (n <= 0)
                return false;
            at += n;
        }
        return true;
    };
    while (!line_.empty() && line_.front().at <= until) {
        if (whole() && line_.front().at > lastAt + waits.gapMs)
            return std::max(now, lastAt + waits.gapMs);
        late.push_back(line_.front().b);
        lastAt = line_.front().at;
        line_.pop_front();
    }
    return whole() ? std::clamp(lastAt + waits.gapMs, now, until) : until;
}

int32_t SimPortBackend::sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t capacity)
{
    *rxCount = 0;
    if (!open_)
        return PortNotOpen;
    ++exchanges;
    if (gone) {
        close();
        return PortLost;
    }
    const PortWaits waits = portWaits(mode_);
    const double began = lineNow();
    double now = began;
    std::vector<uint8_t> got;
    if (txLen > 0) {
        now = waitOutOwedAnswer(now, waits);
        // Stale bytes already on the line would be taken for this answer.
        while (!line_.empty() && line_.front().at <= now)
            line_.pop_front();
        leftover_.clear();
    } else {
        got.swap(leftover_);
    }
    // The waits count from the end of the request on the line.
    const double sentAt = now + pace.bytesMs(txLen);
    // The device hears the request once all of it has arrived (after the
    // wait for an owed answer and the request's bytes): the time up to
    // then is spent first, so that a device on the test's clock takes its
    // samples and moves its valve by the time the request reaches it.
    double spentTo = began;
    if (txLen > 0) {
        // The request goes on the line once the owed answer is waited out:
        // the exchange is timed from there, as on the serial port.
        spendUntil(spentTo, now);
        portRequestGoesOut();
    }
    spendUntil(spentTo, sentAt);
    if (device_ && device_->frozen()) {
        // A frozen device takes what comes once it is awake.
        heldWhileFrozen_.insert(heldWhileFrozen_.end(), tx, tx + std::max(txLen, 0));
    } else if (device_) {
        const double answerFrom = txLen > 0 && pace.paced() ? sentAt + pace.turnaroundMs : sentAt;
        if (!heldWhileFrozen_.empty()) {
            // Awake: what came while it was frozen is answered first.
            std::vector<uint8_t> held;
            held.swap(heldWhileFrozen_);
            putOnLine(device_->feed(held), answerFrom, device_->takeLineDelay());
        }
        const std::vector<uint8_t> answer = txLen > 0 ? device_->feed(tx, txLen) : device_->takeOutput();
        const auto delay = device_->takeLineDelay();
        putOnLine(answer, answerFrom, delay);
    }
    const double firstByteBy = sentAt + waits.firstByteMs;
    const double overallBy = sentAt + waits.overallMs;
    double lastAt = sentAt;
    int frame = frameCompleteLength(got.data(), int(got.size()));
    bool timedOut = false;
    while (frame <= 0 && int(got.size()) <= capacity) {
        const double by = got.empty() ? firstByteBy : std::min(lastAt + waits.gapMs, overallBy);
        if (line_.empty() || line_.front().at > by) {
            timedOut = true;
            // Unpaced, a device with nothing more on the line is silent at
            // once.
            lastAt = !pace.paced() && line_.empty() ? now : by;
            break;
        }
        got.push_back(line_.front().b);
        lastAt = std::max(lastAt, line_.front().at);
        line_.pop_front();
        frame = frameCompleteLength(got.data(), int(got.size()));
    }
    if (timedOut && txLen > 0 && (pace.paced() || !line_.empty())) {
        owedUntil_ = overallBy;
        owedHead_ = got;
    }
    spendUntil(spentTo, lastAt);
    const int n = frame > 0 ? frame : int(got.size());
    const int copied = std::min(n, int(capacity));
    if (copied > 0)
        std::memcpy(rx, got.data(), size_t(copied));
    *rxCount = copied;
    if (frame > 0)
        leftover_.assign(got.begin() + frame, got.end());
    if (n > capacity)
        return PortOverflow;
    return frame > 0 ? PortOk : PortTimeout;
}

int32_t SimPortBackend::inputWaiting(int32_t *bytes, int32_t *frames)
{
    *bytes = 0;
    *frames = 0;
    if (!open_)
        return PortNotOpen;
    ++inputChecks;
    if (gone) {
        close();
        return PortLost;
    }
    // The device's due stream frames count as there at once, paced or not.
    if (device_) {
        const std::vector<uint8_t> more = device_->takeOutput();
        leftover_.insert(leftover_.end(), more.begin(), more.end());
    }
    const double now = lineNow();
    while (!line_.empty() && line_.front().at <= now) {
        leftover_.push_back(line_.front().b);
        line_.pop_front();
    }
    *bytes = int32_t(leftover_.size());
    *frames = completeFrames(leftover_.data(), int(leftover_.size()));
    return PortOk;
}

int32_t SimPortBackend::close()
{
    open_ = false;
    port_ = -1;
    leftover_.clear();
    // What had arrived goes with the port; what the device is still sending
    // reaches the port opened again.
    const double now = lineNow();
    while (!line_.empty() && line_.front().at <= now)
        line_.pop_front();
    return PortOk;
}

} // namespace sim
