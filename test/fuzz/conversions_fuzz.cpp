// The number and date conversions of the device protocol.
//
// Input: four bytes taken as device bytes, a span length (0..7), eight
// bytes taken as a double, six 16-bit date parts, eight bytes taken as a
// serial (read as a date serial and as a day serial).
//
// Properties: device bytes read as a number and written back give the same
// bytes; a number written and read back is that number (rounded to an
// integer for the 32-bit kind) or raises overflow; a span too short raises
// subscript out of range and touches nothing; a serial (date or day) read
// into its parts and made again is the same serial within half a second,
// and a calendar date made into a serial and read back gives the same parts.
#include "fuzz_support.h"

#include "common/vb.h"
#include "platform/nm_conv.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

namespace {

// Runs f; true when it raised subscript out of range, false when it
// returned; any other error fails.
template <class F> bool raisesSubscript(F f)
{
    try {
        f();
        return false;
    } catch (const VbError &e) {
        FUZZ_CHECK(e.number == vb::ErrSubscript);
        return true;
    }
}

void deviceBytes(const std::array<uint8_t, 4> &in, size_t spanLen)
{
    int32_t u = 0;
    int16_t s = 0;
    double l = 0, ul = 0;
    float f = 0;
    getUShortIeeeINV(in, u);
    getShortIeeeINV(in, s);
    getLongDIeeeINV(in, l);
    getULongDIeeeINV(in, ul);
    getSingleIeeeINV(in, f);
    FUZZ_CHECK(u >= 0 && u <= 0xFFFF && u == (in[0] << 8 | in[1]));
    FUZZ_CHECK(ul == double((uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3]));

    std::array<uint8_t, 4> out{};
    getBytesUShortIeeeINV(u, out);
    FUZZ_CHECK(std::memcmp(out.data(), in.data(), 2) == 0);
    out = {};
    getBytesShortIeeeINV(s, out);
    FUZZ_CHECK(std::memcmp(out.data(), in.data(), 2) == 0);
    out = {};
    getBytesLongDIeeeINV(l, out);
    FUZZ_CHECK(out == in);
    out = {};
    getBytesSingleIeeeINV(f, out);
    FUZZ_CHECK(out == in || (std::isnan(f) && std::isnan(std::bit_cast<float>(std::bit_cast<uint32_t>(out)))));

    // Short spans: the error, and not a byte written or read beyond them.
    std::array<uint8_t, 8> buf{};
    buf.fill(0x5A);
    std::span<uint8_t> sp(buf.data(), spanLen);
    std::span<const uint8_t> csp(in.data(), std::min<size_t>(spanLen, 4));
    FUZZ_CHECK(raisesSubscript([&] { getBytesUShortIeeeINV(u, sp); }) == (spanLen < 2));
    FUZZ_CHECK(raisesSubscript([&] { getBytesShortIeeeINV(s, sp); }) == (spanLen < 2));
    FUZZ_CHECK(raisesSubscript([&] { getBytesLongDIeeeINV(l, sp); }) == (spanLen < 4));
    FUZZ_CHECK(raisesSubscript([&] { getBytesSingleIeeeINV(f, sp); }) == (spanLen < 4));
    for (size_t i = spanLen; i < buf.size(); ++i)
        FUZZ_CHECK(buf[i] == 0x5A);
    FUZZ_CHECK(raisesSubscript([&] { getUShortIeeeINV(csp, u); }) == (csp.size() < 2));
    FUZZ_CHECK(raisesSubscript([&] { getShortIeeeINV(csp, s); }) == (csp.size() < 2));
    FUZZ_CHECK(raisesSubscript([&] { getLongDIeeeINV(csp, l); }) == (csp.size() < 4));
    FUZZ_CHECK(raisesSubscript([&] { getULongDIeeeINV(csp, ul); }) == (csp.size() < 4));
    FUZZ_CHECK(raisesSubscript([&] { getSingleIeeeINV(csp, f); }) == (csp.size() < 4));
}

void numberToBytes(double v)
{
    std::array<uint8_t, 4> b{};
    try {
        getBytesLongDIeeeINV(v, b);
    } catch (const VbError &e) {
        FUZZ_CHECK(e.number == vb::ErrOverflow);
        FUZZ_CHECK(!(std::fabs(v) < 2147483647.0));
        return;
    }
    double back = 0;
    getLongDIeeeINV(b, back);
    FUZZ_CHECK(std::fabs(back - v) <= 0.5);
    FUZZ_CHECK(back == std::nearbyint(back));

    const float f = float(v);
    getBytesSingleIeeeINV(f, b);
    float fb = 0;
    getSingleIeeeINV(b, fb);
    FUZZ_CHECK(std::bit_cast<uint32_t>(fb) == std::bit_cast<uint32_t>(f) || (std::isnan(f) && std::isnan(fb)));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : d[m - 1];
}

// One of the two serials: the date serial (seconds from 1 January 2000)
// and the day serial of the graph data file (days from 30 December 1899).
struct SerialKind {
    void (*make)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, double &);
    void (*read)(int16_t &, int16_t &, int16_t &, int16_t &, int16_t &, int16_t &, double);
    double secondsPerUnit;
};
const SerialKind kSerials[] = {{DT2DTSerial, DTSerial2DT, 1.0}, {DT2DaySerial, DaySerial2DT, 86400.0}};

void dateParts(const SerialKind &k, const std::array<int16_t, 6> &p)
{
    double serial = 0;
    k.make(p[0], p[1], p[2], p[3], p[4], p[5], serial);
    FUZZ_CHECK(std::isfinite(serial));
    int16_t d, mo, y, h, mi, s;
    try {
        k.read(d, mo, y, h, mi, s, serial);
    } catch (const VbError &e) {
        FUZZ_CHECK(e.number == vb::ErrOverflow);
        return;
    }
    const bool calendar = p[1] >= 1 && p[1] <= 12 && p[0] >= 1 && p[0] <= daysIn(p[2], p[1]) && p[3] >= 0 &&
                          p[3] < 24 && p[4] >= 0 && p[4] < 60 && p[5] >= 0 && p[5] < 60;
    if (calendar)
        FUZZ_CHECK(d == p[0] && mo == p[1] && y == p[2] && h == p[3] && mi == p[4] && s == p[5]);
    double again = 0;
    k.make(d, mo, y, h, mi, s, again);
    FUZZ_CHECK(std::fabs(again - serial) < 1e-3 / k.secondsPerUnit);
}

void serialToParts(const SerialKind &k, double serial)
{
    int16_t d, mo, y, h, mi, s;
    try {
        k.read(d, mo, y, h, mi, s, serial);
    } catch (const VbError &e) {
        FUZZ_CHECK(e.number == vb::ErrOverflow);
        return;
    }
    FUZZ_CHECK(mo >= 1 && mo <= 12 && d >= 1 && d <= daysIn(y, mo));
    FUZZ_CHECK(h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60);
    double again = 0;
    k.make(d, mo, y, h, mi, s, again);
    FUZZ_CHECK(std::fabs(again - serial) <= 0.5 / k.secondsPerUnit + 1e-9 * std::fabs(serial));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    std::array<uint8_t, 4> dev{};
    for (auto &b : dev)
        b = in.byte();
    deviceBytes(dev, in.byte() % 8);
    uint64_t bits = (uint64_t(in.u32()) << 32) | in.u32();
    numberToBytes(std::bit_cast<double>(bits));
    std::array<int16_t, 6> parts{};
    for (auto &p : parts)
        p = int16_t(in.u16());
    bits = (uint64_t(in.u32()) << 32) | in.u32();
    for (const SerialKind &k : kSerials) {
        dateParts(k, parts);
        serialToParts(k, std::bit_cast<double>(bits));
    }
    fuzz::endInput();
    return 0;
}
