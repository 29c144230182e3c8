#include "sim/sim_port_backend.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

SimPortBackend::SimPortBackend(std::shared_ptr<SimDevice> device, std::vector<int> portNumbers)
    : ports(std::move(portNumbers)), device_(std::move(device))
{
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
    QElapsedTimer clock;
    clock.start();
    std::vector<uint8_t> got;
    if (txLen > 0)
        leftover_.clear();
    else
        got.swap(leftover_);
    if (device_) {
        const std::vector<uint8_t> answer = txLen > 0 ? device_->feed(tx, txLen) : device_->takeOutput();
        got.insert(got.end(), answer.begin(), answer.end());
    }
    const int frame = frameCompleteLength(got.data(), int(got.size()));
    const int n = frame > 0 ? frame : int(got.size());
    if (pace.paced()) {
        // When the last byte handed over would have arrived; without a
        // complete frame, when the library's wait would have given up.
        const PortWaits waits = portWaits(mode_);
        const double answerAt = pace.bytesMs(txLen) + (txLen > 0 ? pace.turnaroundMs : 0);
        const double doneAt = frame > 0 ? answerAt + pace.bytesMs(std::min(n, int(capacity)))
                              : got.empty() ? pace.bytesMs(txLen) + waits.firstByteMs
                                            : answerAt + pace.bytesMs(n) + waits.gapMs;
        const int ms = int(std::ceil(doneAt)) - int(clock.elapsed());
        if (spend)
            spend(ms);
        else
            portWaitFor(ms);
    }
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
    if (device_) {
        const std::vector<uint8_t> more = device_->takeOutput();
        leftover_.insert(leftover_.end(), more.begin(), more.end());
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
    return PortOk;
}

} // namespace sim
