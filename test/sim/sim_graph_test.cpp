// The simulated positioner's block sampling for the live graph.
#include "sim/sim_device.h"
#include "sim/sim_graph.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Sends one long-frame request; returns the answer's byte count and data.
Bytes askGraph(sim::SimDevice &d, uint8_t cmd, Bytes data)
{
    Bytes f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x26, 0x51, 0x12, 0x34, 0x56, cmd, uint8_t(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    uint8_t x = 0;
    for (size_t i = 5; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(x);
    const Bytes a = d.feed(f);
    const size_t at = 5 + 1 + 5 + 1;
    if (a.size() <= at)
        return {};
    return Bytes(a.begin() + long(at), a.begin() + long(at) + 1 + a[at]);
}

TEST(SimGraph, SamplesByRateAndAnswersTheNewestRecords)
{
    double now = 0;
    sim::SimDevice d(sim::Family::QZM, QStringLiteral("QZM_2.2.011 H"));
    d.setClock([&] { return now; });
    d.valve.reset(40, 0);
    d.setRequestedPosition(60);
    d.valve.deadTimeMs = 1e9; // the valve stays at 40 %

    // The device samples from time 0 (at rate 2 until told otherwise); a
    // poll's rate counts from the next sample. The counter is the number of
    // the next sample.
    now = 0.5;
    Bytes a = askGraph(d, 202, {0, 1});
    ASSERT_EQ(a.size(), 1u + 2 + 2 + 2 + 1 * 12);
    EXPECT_EQ(a[0], 2 + 2 + 2 + 1 * 12) << "byte count";
    EXPECT_EQ(a[3], 1) << "counter";
    now = 15.6 * 10 + 0.5;
    a = askGraph(d, 202, {1, 2});
    EXPECT_EQ(a[3], 11);
    EXPECT_EQ(a[4], 7) << "the 7 newest";
    now += 31.2 * 10;
    a = askGraph(d, 202, {11, 2});
    EXPECT_EQ(a[3], 21);
    EXPECT_EQ((a[5] << 8 | a[6]), 6000) << "supply";
    // A QZM 202 record: positions, pressures, spool, PWM and check byte.
    const uint8_t *r = &a[7];
    EXPECT_EQ((r[0] << 8 | r[1]), 4000);
    EXPECT_EQ((r[2] << 8 | r[3]), 6000);
    EXPECT_EQ((r[4] << 8 | r[5]), 1000 + 30 * 40);
    EXPECT_EQ(int16_t(r[6] << 8 | r[7]), 1000 + 30 * 40 - 2500);
    EXPECT_EQ(int16_t(r[8] << 8 | r[9]), 1000);
    EXPECT_EQ(r[10], 128 + 80);
    unsigned sum = 0;
    for (int k = 0; k < 11; ++k)
        sum += r[k];
    EXPECT_EQ(r[11], uint8_t(sum));

    // The 8-bit counter wraps; the records settable; a stalled counter stays.
    d.graph->recordsPerBlock = 3;
    now += 31.2 * 250;
    a = askGraph(d, 200, {0, 2});
    EXPECT_EQ(a[3], uint8_t(271));
    EXPECT_EQ(a[4], 3);
    EXPECT_EQ(a.size(), 1u + 2 + 2 + 2 + 3 * 11);
    d.graph->stalled = true;
    now += 1000;
    EXPECT_EQ(askGraph(d, 151, {0, 2})[3], uint8_t(271));
}

// Numbered samples carry their number and their sampling tick in place of
// the two pressures; the samples the device overwrote before any answer
// carried them are counted.
TEST(SimGraph, NumberedSamplesAndTheOnesNoAnswerCarried)
{
    double now = 0.5;
    sim::SimDevice d(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
    d.setClock([&] { return now; });
    d.graph->numberedSamples = true;
    const auto records = [](const Bytes &a) {
        std::vector<std::pair<int, int>> out; // number and tick of each record, oldest first
        for (int k = 0; k < a[4]; ++k) {
            const uint8_t *r = &a[size_t(7 + 10 * k)];
            out.emplace_back(r[4] << 8 | r[5], r[6] << 8 | r[7]);
        }
        return out;
    };
    // At rate 2 a sample every second tick, from time 0.
    EXPECT_EQ(records(askGraph(d, 200, {0, 2})), (std::vector<std::pair<int, int>>{{0, 0}}));
    now += 31.2 * 3;
    EXPECT_EQ(records(askGraph(d, 200, {1, 2})), (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {2, 4}, {3, 6}}));
    EXPECT_EQ(d.graph->unsent, 0);
    // Ten more: the answer carries the newest 7, three were overwritten.
    now += 31.2 * 10;
    const auto newest = records(askGraph(d, 200, {4, 2}));
    ASSERT_EQ(newest.size(), 7u);
    EXPECT_EQ(newest.front(), std::make_pair(7, 14));
    EXPECT_EQ(newest.back(), std::make_pair(13, 26));
    EXPECT_EQ(d.graph->unsent, 3);
    // An answer with nothing new overwrites nothing.
    EXPECT_EQ(askGraph(d, 200, {14, 2})[4], 7);
    EXPECT_EQ(d.graph->unsent, 3);
}

TEST(SimGraph, QZTripBitsCommandsByFirmwareAndTestAcknowledge)
{
    double now = 100;
    sim::SimDevice d(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
    d.setColdStart(false); // the answers' bytes compared whole
    d.setClock([&] { return now; });
    d.graph->tripBits = 0x03;
    EXPECT_EQ(askGraph(d, 202, {0, 2}), (Bytes{2, 64, 0}));
    Bytes a = askGraph(d, 200, {0, 2});
    ASSERT_GE(a.size(), 1u + 2 + 2 + 2 + 10);
    EXPECT_EQ(a[7 + 8], 0x03) << "QZ status byte";
    d.graph->highestCommand = 151;
    EXPECT_EQ(askGraph(d, 200, {0, 2}), (Bytes{2, 64, 0}));
    a = askGraph(d, 151, {0, 2});
    EXPECT_EQ((a[7 + 8 - 2] << 8 | a[7 + 9 - 2]), 6000) << "151 records carry the supply";
    d.graph->highestCommand = 202;
    a = askGraph(d, 202, {0, 2});
    EXPECT_EQ((a[7 + 8] << 8 | a[7 + 9]), 0x03) << "QZ 202 value";

    EXPECT_EQ(askGraph(d, 152, {2, 1, 2}), (Bytes{2, 0, 0}));
    EXPECT_EQ(askGraph(d, 152, {7, 1, 2}), (Bytes{2, 2, 0})) << "unknown test code";
    ASSERT_EQ(d.graph->testCommands.size(), 2u);
    EXPECT_EQ(d.graph->testCommands[1], (Bytes{7, 1, 2}));
}

} // namespace
