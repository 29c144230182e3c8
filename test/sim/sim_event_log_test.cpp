// The simulated positioner's event log and digital outputs.
#include "sim/sim_device.h"
#include "sim/sim_event_log.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Sends one long-frame request and returns the answer's data bytes
// (response code, status, payload), or nothing without an answer.
Bytes askLog(sim::SimDevice &d, uint8_t cmd, Bytes data = {})
{
    Bytes f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x26, 0x51, 0x12, 0x34, 0x56, cmd, uint8_t(data.size())};
    for (uint8_t b : data)
        f.push_back(b);
    uint8_t x = 0;
    for (size_t i = 5; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(x);
    const Bytes a = d.feed(f);
    if (a.size() < 5 + 1 + 5 + 2 + 1)
        return {};
    const size_t at = 5 + 1 + 5 + 2;
    return Bytes(a.begin() + long(at), a.begin() + long(at) + a[at - 1]);
}

TEST(SimEventLog, RingOfThirtyTwoSlotsAnsweredByCommands210To213)
{
    sim::SimDevice d(sim::Family::QZM);
    d.setColdStart(false); // the answers' bytes compared whole
    sim::SimEventLog &log = *d.eventLog;
    log.preload(30, sim::sampleEvents(3));
    EXPECT_EQ(askLog(d, 210), (Bytes{0, 0, 0, 3}));
    EXPECT_EQ(askLog(d, 211), (Bytes{0, 0, 0, 30}));
    // Slot 0 holds the third event: code 3, 03-03-2026 10:14:26.
    EXPECT_EQ(askLog(d, 212, {0, 0}), (Bytes{0, 0, 3, 26, 14, 10, 3, 3, 0x07, 0xEA}));
    EXPECT_EQ(askLog(d, 212, {0, 31}).at(2), 0x82) << "second event, reset flag";
    EXPECT_EQ(askLog(d, 212, {0, 1}).at(0), 2) << "an empty slot";
    log.shortEventAnswers = 1;
    EXPECT_EQ(askLog(d, 212, {0, 30}), (Bytes{0, 0}));

    // A full log loses its oldest.
    log.preload(5, sim::sampleEvents(33));
    EXPECT_EQ(log.count(), 32);
    EXPECT_EQ(log.oldest(), 6);
    EXPECT_EQ(log.slot(5)->code, sim::sampleEvents(33)[32].code);

    EXPECT_EQ(askLog(d, 213), (Bytes{0, 0}));
    EXPECT_EQ(askLog(d, 210), (Bytes{0, 0, 0, 0}));
}

TEST(SimEventLog, SupplyEventsAndOutputsInCommand48)
{
    sim::SimDevice d(sim::Family::QZ);
    d.setByte(136, 30); // minimum supply 3.0 bar
    d.setServiceMode(3);
    d.setLong(143, 0x0001); // OUT1: not In Service
    d.setLong(144, 0x0008); // OUT2: supply below minimum
    EXPECT_EQ(askLog(d, 48).at(6) & 0x0C, 0);

    d.setServiceMode(1);
    EXPECT_EQ(askLog(d, 48).at(6) & 0x0C, 0x04);
    d.supplyPressure = 2.0f;
    EXPECT_EQ(askLog(d, 48).at(6) & 0x0C, 0x0C);
    d.supplyPressure = 5.0f;
    d.setServiceMode(3);
    EXPECT_EQ(askLog(d, 48).at(6) & 0x0C, 0);

    // One event when the supply dropped, one with the reset flag when it
    // came back; none while it stays.
    ASSERT_EQ(d.eventLog->count(), 2);
    EXPECT_EQ(d.eventLog->slot(0)->code, 6);
    EXPECT_FALSE(d.eventLog->slot(0)->reset);
    EXPECT_EQ(d.eventLog->slot(1)->code, 6);
    EXPECT_TRUE(d.eventLog->slot(1)->reset);

    // Position limits: 10 % and 90 %, the valve at 50 %.
    d.setLong(143, 0x0006);
    d.setLong(134, 6000);
    EXPECT_EQ(askLog(d, 48).at(6) & 0x04, 0x04) << "below limit 1";
    d.setLong(134, 1000);
    EXPECT_EQ(askLog(d, 48).at(6) & 0x04, 0);
    d.setLong(135, 4000);
    EXPECT_EQ(askLog(d, 48).at(6) & 0x04, 0x04) << "above limit 2";
}

} // namespace
