// The positioner's own event log and its two digital outputs.
//
// The log holds up to 32 events in a ring of slots 0..31; the device
// answers command 210 with the number of saved events, 211 with the slot
// of the oldest, 212 (data: 0, slot) with one event and 213 by emptying
// the log. The device logs "Supply Pressure Low" (code 6) when the supply
// pressure drops below the minimum (device code 136, bar x 10) and code 6
// with the reset flag when it recovers; it looks at the supply before every
// answer.
//
// OUT1 and OUT2 are on while one of the events selected by their masks
// (device codes 143 and 144) is active: bit 0 not In Service, bit 1 below
// position limit 1 (code 134, % x 100), bit 2 above position limit 2 (code
// 135), bit 3 supply below its minimum. Command 48 shows them in its
// input/output byte as 0x04 (OUT1) and 0x08 (OUT2), added to the bits set
// with setStatus.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

class SimDevice;

struct SimEvent {
    uint8_t code = 0; // 0..127
    bool reset = false;
    uint16_t year = 2026;
    uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class SimEventLog {
public:
    static constexpr int kSlots = 32;

    // Empties the log; the next event goes to slot `oldest`.
    void clear(int oldest = 0);
    // Empties the log and stores the events from slot `oldest` on, oldest
    // first (at most 32; later ones overwrite the oldest).
    void preload(int oldest, const std::vector<SimEvent> &events);
    // Appends an event; a full log loses its oldest.
    void add(const SimEvent &e);

    int count() const { return count_; }
    int oldest() const { return oldest_; }
    std::optional<SimEvent> slot(int slot) const;

    // Answers of command 212 cut after the device status, without event
    // bytes (a device fault), for the next n reads of one event.
    int shortEventAnswers = 0;

    // Supply watch and outputs, as the device evaluates them.
    bool supplyLow(SimDevice &d) const;
    void watch(SimDevice &d);
    uint8_t outputBits(SimDevice &d) const;

    // Installs the handlers of commands 48 and 210..213 on the device.
    static void install(SimDevice &d);

private:
    std::array<SimEvent, kSlots> slots_{};
    int oldest_ = 0;
    int count_ = 0;
    bool supplyLowLogged_ = false;
};

// A list of n events with codes cycling 1..7 and distinct time stamps
// (tests and nmqz-sim --events).
std::vector<SimEvent> sampleEvents(int n);

} // namespace sim
