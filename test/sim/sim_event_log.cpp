/*
 * Keeps a ring of events for the simulated device and answers its log and status commands from it.
 * The handlers set by install reach the log through dev.eventLog, so that pointer must be set
 * before a request arrives. watch turns a change of the supply state into an event by way of
 * stamped and add, while outputBits works from live device values and not from the ring, so
 * emptying the log leaves the outputs as they are.
 */
#include "sim/sim_event_log.h"

#include "sim/sim_device.h"

#include <cmath>

namespace sim {

namespace {

constexpr uint8_t kSupplyLowCode = 6;
constexpr int kMinSupplyCode = 136;   // bar x 10
constexpr int kPositionLimit1Code = 134; // % x 100
constexpr int kPositionLimit2Code = 135;
constexpr int kOut1MaskCode = 143;
constexpr int kOut2MaskCode = 144;
constexpr uint8_t kInService = 3;

// The device's clock: its date and the time of day since it was made.
SimEvent stamped(SimDevice &d, uint8_t code, bool reset)
{
    SimEvent e;
    e.code = code;
    e.reset = reset;
    e.day = d.date[0];
    e.month = d.date[1];
    e.year = uint16_t(1900 + d.date[2]);
    // Negative times count as 0 and the clock wraps after a day: 3725000 ms gives 3725 s, stored
    // as 01:02:05.
    const long s = long(std::floor(std::max(0.0, d.nowMs()) / 1000.0)) % 86400;
    e.hour = uint8_t(s / 3600);
    e.minute = uint8_t(s / 60 % 60);
    e.second = uint8_t(s % 60);
    return e;
}

} // namespace

void SimEventLog::clear(int oldest)
{
    slots_ = {};
    // The second modulo brings negative arguments into range as well: -1 becomes slot 31.
    oldest_ = ((oldest % kSlots) + kSlots) % kSlots;
    count_ = 0;
}

void SimEventLog::preload(int oldest, const std::vector<SimEvent> &events)
{
    clear(oldest);
    for (const SimEvent &e : events)
        add(e);
}

void SimEventLog::add(const SimEvent &e)
{
    if (count_ == kSlots) {
        // In a full ring the next free slot is the oldest one, so it is overwritten and the start
        // moves on; count_ stays at kSlots.
        slots_[size_t(oldest_)] = e;
        oldest_ = (oldest_ + 1) % kSlots;
        return;
    }
    slots_[size_t((oldest_ + count_) % kSlots)] = e;
    ++count_;
}

std::optional<SimEvent> SimEventLog::slot(int slot) const
{
    if (slot < 0 || slot >= kSlots)
        return std::nullopt;
    // Distance from the oldest event, wrapped round the ring. With oldest 30 and three events,
    // slot 0 has age 2 and is filled, slot 1 has age 3 and is empty.
    const int age = (slot - oldest_ + kSlots) % kSlots;
    if (age >= count_)
        return std::nullopt;
    return slots_[size_t(slot)];
}

bool SimEventLog::supplyLow(SimDevice &d) const
{
    const double minimum = d.byteValue(kMinSupplyCode).value_or(0) / 10.0;
    return d.supplyPressure < minimum;
}

void SimEventLog::watch(SimDevice &d)
{
    const bool low = supplyLow(d);
    // Only a change is logged, so repeated calls during one low phase add a single event. The flag
    // survives clear.
    if (low == supplyLowLogged_)
        return;
    supplyLowLogged_ = low;
    add(stamped(d, kSupplyLowCode, !low));
}

uint8_t SimEventLog::outputBits(SimDevice &d) const
{
    const double pos = d.actualPosition();
    uint32_t active = 0;
    if (d.serviceMode() != kInService)
        active |= 1u << 0;
    if (pos < d.longValue(kPositionLimit1Code).value_or(0) / 100.0)
        active |= 1u << 1;
    if (pos > d.longValue(kPositionLimit2Code).value_or(10000) / 100.0)
        active |= 1u << 2;
    if (supplyLow(d))
        active |= 1u << 3;
    // Only the low 16 bits of a mask count, and an unset mask selects nothing.
    const auto mask = [&d](int code) { return uint32_t(d.longValue(code).value_or(0)) & 0xFFFF; };
    uint8_t bits = 0;
    if (active & mask(kOut1MaskCode))
        bits |= 0x04;
    if (active & mask(kOut2MaskCode))
        bits |= 0x08;
    return bits;
}

void SimEventLog::install(SimDevice &d)
{
    d.setHandler(48, [](SimDevice &dev, const SimRequest &) {
        std::vector<uint8_t> bytes(dev.additionalStatus.begin(), dev.additionalStatus.end());
        // The bits are merged into a copy, so additionalStatus keeps its own value; it needs at
        // least five bytes.
        bytes[4] = uint8_t(bytes[4] | dev.eventLog->outputBits(dev));
        return SimAnswer{0, bytes, false};
    });
    auto put16 = [](std::vector<uint8_t> &out, int v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    };
    d.setHandler(210, [put16](SimDevice &dev, const SimRequest &) {
        SimAnswer a;
        put16(a.payload, dev.eventLog->count());
        return a;
    });
    d.setHandler(211, [put16](SimDevice &dev, const SimRequest &) {
        SimAnswer a;
        put16(a.payload, dev.eventLog->oldest());
        return a;
    });
    d.setHandler(212, [put16](SimDevice &dev, const SimRequest &r) {
        if (r.data.size() < 2)
            return SimAnswer{5, {}, false}; // Too Few Data Bytes Received
        SimEventLog &log = *dev.eventLog;
        // Checked after the length test, so a request that is too short does not use up one of the
        // cut answers.
        if (log.shortEventAnswers > 0) {
            --log.shortEventAnswers;
            return SimAnswer{};
        }
        const auto e = log.slot(r.data[1]);
        if (!e)
            return SimAnswer{2, {}, false}; // Invalid Selection: an empty slot
        SimAnswer a;
        // Bit 7 carries the reset flag and the low seven bits the code: code 2 with reset is sent
        // as 0x82.
        a.payload = {uint8_t((e->reset ? 0x80 : 0) | (e->code & 0x7F)), e->second, e->minute, e->hour, e->month,
                     e->day};
        put16(a.payload, e->year);
        return a;
    });
    d.setHandler(213, [](SimDevice &dev, const SimRequest &) {
        dev.eventLog->clear(0);
        return SimAnswer{};
    });
}

std::vector<SimEvent> sampleEvents(int n)
{
    std::vector<SimEvent> out;
    for (int i = 0; i < n; ++i) {
        SimEvent e;
        e.code = uint8_t(1 + i % 7);
        e.reset = i % 2 == 1;
        e.year = 2026;
        e.month = 3;
        e.day = uint8_t(1 + i % 28);
        e.hour = uint8_t(8 + i % 12);
        e.minute = uint8_t(i * 7 % 60);
        e.second = uint8_t(i * 13 % 60);
        out.push_back(e);
    }
    return out;
}

} // namespace sim
