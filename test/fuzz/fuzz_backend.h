// A port backend for the fuzz targets: every exchange delivers the bytes
// and the result set for it, as the serial port would after a device
// answered with those bytes.
#pragma once

#include "platform/port_library.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fuzz {

class ReplyBackend : public PortBackend {
public:
    std::vector<uint8_t> reply; // delivered by the next exchange (then nothing)
    int32_t result = 0;         // result of the next exchange (then 0)
    int exchanges = 0;

    int32_t portList(uint8_t *, int16_t *count) override
    {
        *count = 0;
        return 0;
    }
    int32_t setup(int32_t, PortLinkMode) override { return 0; }
    int32_t sendReceive(const uint8_t *, int32_t, uint8_t *rx, int32_t *rxCount, int32_t capacity) override
    {
        ++exchanges;
        const int n = std::min<int>(int(reply.size()), capacity);
        if (n > 0)
            std::memcpy(rx, reply.data(), size_t(n));
        *rxCount = n;
        reply.clear();
        const int32_t r = result;
        result = 0;
        return r;
    }
    int32_t close() override { return 0; }
};

// Installs a ReplyBackend in the port library and returns it.
inline ReplyBackend &installReplyBackend()
{
    auto backend = std::make_unique<ReplyBackend>();
    ReplyBackend &b = *backend;
    setPortBackend(std::move(backend));
    return b;
}

} // namespace fuzz
