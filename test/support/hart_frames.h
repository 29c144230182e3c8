// HART frames as the tests build them: preambles, delimiter, address,
// command, byte count, data and the checksum (exclusive or of delimiter
// through data). Answers have delimiter 0x06 (short) or 0x86 (long),
// requests 0x02 or 0x82.
#pragma once

#include <cstdint>
#include <vector>

namespace hart_frames {

using Bytes = std::vector<uint8_t>;

// Address bytes of the long frames the tests use (device type 0x26).
inline const Bytes kLongAddress{0xA6, 0x51, 0x12, 0x34, 0x56};

// One frame; the checksum is spoilt when goodChecksum is false.
inline Bytes frame(uint8_t delimiter, const Bytes &address, uint8_t cmd, const Bytes &data, int preambles = 5,
                   bool goodChecksum = true)
{
    Bytes f(size_t(preambles), 0xFF);
    const size_t first = f.size();
    f.push_back(delimiter);
    f.insert(f.end(), address.begin(), address.end());
    f.push_back(cmd);
    f.push_back(uint8_t(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    uint8_t x = 0;
    for (size_t i = first; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(goodChecksum ? x : uint8_t(x ^ 0x5A));
    return f;
}

// An answer; data starts with the response code and the device status.
inline Bytes shortAnswer(uint8_t cmd, const Bytes &data, uint8_t address = 0x80)
{
    return frame(0x06, {address}, cmd, data);
}
inline Bytes longAnswer(uint8_t cmd, const Bytes &data, const Bytes &address = kLongAddress)
{
    return frame(0x86, address, cmd, data);
}

// The data of an answer: response code, device status, payload.
inline Bytes answerData(uint8_t respCode, uint8_t status, const Bytes &payload)
{
    Bytes d{respCode, status};
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

// A request as the tool sends it: the frame and two trailing zero bytes.
inline Bytes request(uint8_t cmd, const Bytes &data, bool longFrame, uint8_t pollingAddress = 0)
{
    Bytes f = longFrame ? frame(0x82, kLongAddress, cmd, data) : frame(0x02, {uint8_t(0x80 | pollingAddress)}, cmd, data);
    f.insert(f.end(), {0, 0});
    return f;
}

} // namespace hart_frames
