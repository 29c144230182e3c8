#include "sim/sim_port_backend.h"

#include <algorithm>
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
    const std::vector<uint8_t> answer = device_ ? device_->feed(tx, txLen) : std::vector<uint8_t>{};
    if (int(answer.size()) > capacity) {
        std::memcpy(rx, answer.data(), size_t(capacity));
        *rxCount = capacity;
        return PortOverflow;
    }
    if (!answer.empty())
        std::memcpy(rx, answer.data(), answer.size());
    *rxCount = int32_t(answer.size());
    return frameCompleteLength(answer.data(), int(answer.size())) > 0 ? PortOk : PortTimeout;
}

int32_t SimPortBackend::close()
{
    open_ = false;
    port_ = -1;
    return PortOk;
}

} // namespace sim
