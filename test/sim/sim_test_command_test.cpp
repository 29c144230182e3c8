// The simulated positioner's valve-test command (152): wave, speed limit
// and step, and the requested and actual positions they give.
#include "sim/sim_device.h"
#include "sim/sim_graph.h"
#include "support/hart_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

using Bytes = std::vector<uint8_t>;

// Response code and byte count of the device's answer to one request as
// the tool sends it (long frame); -1 without an answer.
std::pair<int, int> send(sim::SimDevice &d, uint8_t cmd, const Bytes &data)
{
    const Bytes a = d.feed(hart_frames::request(cmd, data, true));
    constexpr size_t kCount = 5 + 1 + 5 + 1;
    if (a.size() <= kCount + 1)
        return {-1, -1};
    return {a[kCount + 1], a[kCount]};
}

// One action of a script at a device time (ms from the script's start):
// a 152 command and the response code of its answer, a set-point write
// (command 130, code 129), or the positions there (percent).
struct Cmd {
    Bytes data;
    int responseCode;
};
struct SetPoint {
    int32_t hundredths;
};
struct Expect {
    double requested, actual;
};
struct At {
    double ms;
    std::variant<Cmd, SetPoint, Expect> what;
};

struct Script {
    const char *name;
    double start; // valve at rest here, requested here too
    std::vector<At> actions;
};

constexpr double kDead = 100; // dead time of the valve; no lag, so actual = requested seen 100 ms ago

double wave(double offset, double amplitude, double hz, double sinceStartMs)
{
    return offset + amplitude * std::sin(2 * 3.14159265358979323846 * hz * sinceStartMs / 1000.0);
}

} // namespace

TEST(SimTestCommand, CommandsMoveTheRequestedPosition)
{
    const Script scripts[] = {
        {"step with ramp: 0x1388 (50 %), 1000 (10 s per 100 %) from 20 %",
         20,
         {{0, Cmd{{3, 0x13, 0x88, 0x03, 0xE8}, 0}},
          {1500, Expect{35, 34}},
          {3000, Expect{50, 49}},
          {3100, Expect{50, 50}},
          {60000, Expect{50, 50}}}},
        {"step at once (ramp 0), then a step down",
         20,
         {{0, Cmd{{3, 0x0F, 0xA0, 0, 0}, 0}},
          {50, Expect{40, 20}},
          {101, Expect{40, 40}},
          {1000, Cmd{{3, 0x03, 0xE8, 0x01, 0xF4}, 0}}, // 10 %, 5 s per 100 %: 1.5 s
          {1750, Expect{25, 27}},
          {2600, Expect{10, 10}}}},
        {"step beyond the travel stops: requested -5 % and 120 %, actual at the stops",
         20,
         {{0, Cmd{{3, 0xFE, 0x0C, 0, 0}, 0}},
          {500, Expect{-5, 0}},
          {1000, Cmd{{3, 0x2E, 0xE0, 0, 0}, 0}},
          {1500, Expect{120, 100}}}},
        {"speed limit 400 (4 s per 100 %) on set-point writes until the next test command",
         20,
         {{0, Cmd{{2, 0x01, 0x90}, 0}},
          {10, SetPoint{8000}},
          {1210, Expect{50, 47.5}},
          {2410, Expect{80, 77.5}},
          {5000, SetPoint{6000}},
          {5400, Expect{70, 72.5}},
          {6000, Cmd{{3, 0x17, 0x70, 0, 0}, 0}}, // a step to 60 % ends the limit
          {6010, SetPoint{2000}},
          {6020, Expect{20, 60}},
          {6200, Expect{20, 20}}}},
        {"speed limit 0: set-point writes at once",
         20,
         {{0, Cmd{{2, 0, 0}, 0}}, {10, SetPoint{9000}}, {20, Expect{90, 20}}, {200, Expect{90, 90}}}},
        {"wave 1 Hz, 10 %, 2 cycles around 50 % after 1 s",
         40,
         {{0, Cmd{{1, 10, 10, 2, 50, 1}, 0}},
          {500, Expect{50, 50}},
          {1250, Expect{60, wave(50, 10, 1, 150)}},
          {1750, Expect{40, wave(50, 10, 1, 650)}},
          {2900, Expect{wave(50, 10, 1, 1900), wave(50, 10, 1, 1800)}},
          {3000, Expect{50, wave(50, 10, 1, 1900)}},
          {3100, Expect{50, 50}},
          {9000, Expect{50, 50}}}},
        {"wave stopped by frequency 0 mid-run",
         50,
         {{0, Cmd{{1, 25, 20, 10, 50, 0}, 0}}, // 2.5 Hz
          {100, Expect{70, 50}},
          {300, Cmd{{1, 0, 20, 10, 50, 0}, 0}},
          {301, Expect{50, wave(50, 20, 2.5, 201)}},
          {401, Expect{50, 50}},
          {5000, Expect{50, 50}}}},
        {"wave stopped during its delay never starts; a wave past 100 % stays at the stop",
         50,
         {{0, Cmd{{1, 10, 60, 1, 50, 2}, 0}},
          {1000, Cmd{{1, 0, 60, 1, 50, 2}, 0}},
          {2500, Expect{50, 50}},
          {3000, Cmd{{1, 10, 60, 1, 50, 0}, 0}},
          {3350, Expect{wave(50, 60, 1, 350), 100}},
          {3850, Expect{wave(50, 60, 1, 850), 0}}}},
        {"refused: unknown code, too few bytes, negative ramp or limit; the valve stays",
         30,
         {{0, Cmd{{9, 0, 0, 0, 0}, 2}},
          {0, Cmd{{}, 5}},
          {0, Cmd{{3, 0x13, 0x88, 0x03}, 5}},
          {0, Cmd{{1, 10, 10, 2, 50}, 5}},
          {0, Cmd{{2, 0x01}, 5}},
          {0, Cmd{{3, 0x13, 0x88, 0xFF, 0xFF}, 4}},
          {0, Cmd{{2, 0x80, 0x00}, 4}},
          {1000, Expect{30, 30}}}},
    };
    for (const Script &s : scripts) {
        SCOPED_TRACE(s.name);
        double now = 0;
        sim::SimDevice d(sim::Family::QZM);
        d.setClock([&] { return now; });
        d.valve.deadTimeMs = kDead;
        d.valve.tauMs = 0;
        d.valve.reset(s.start, 0);
        const double t0 = 1000;
        size_t commands = 0;
        for (const At &a : s.actions) {
            now = t0 + a.ms;
            SCOPED_TRACE(a.ms);
            if (const auto *c = std::get_if<Cmd>(&a.what)) {
                const auto [code, count] = send(d, 152, c->data);
                EXPECT_EQ(code, c->responseCode);
                if (code == 0) {
                    EXPECT_EQ(count, 2) << "a bare acknowledgement";
                }
                ++commands;
            } else if (const auto *w = std::get_if<SetPoint>(&a.what)) {
                Bytes data{0, sim::kSetPointCode};
                sim::putInt32(data, w->hundredths);
                EXPECT_EQ(send(d, 130, data).first, 0);
            } else {
                const auto &e = std::get<Expect>(a.what);
                EXPECT_NEAR(d.requestedPosition(), e.requested, 1e-9);
                EXPECT_NEAR(d.actualPosition(), e.actual, 1e-3);
            }
        }
        ASSERT_EQ(d.graph->testCommands.size(), commands) << "every command is kept";
    }
}

// The live graph's samples carry the requested position of their own time:
// a step's target exactly, on every sample from the end of its ramp. With
// neither dead time nor lag the actual position is the requested one on
// every sample, ramps included, though another command asked for the
// position after the sample was due.
TEST(SimTestCommand, GraphSamplesHoldEachStepTargetExactly)
{
    double now = 0;
    sim::SimDevice d(sim::Family::QZM);
    d.setClock([&] { return now; });
    d.valve.deadTimeMs = 0;
    d.valve.tauMs = 0;
    d.valve.reset(0, 0);
    d.graph->recordsPerBlock = 16;
    const int16_t targets[] = {1250, 3738, 12, 9999};
    std::vector<int> requested;
    int last = 0;
    for (int16_t t : targets) {
        // 0.1 s per 100 %: a ramp of a few samples.
        send(d, 152, {3, uint8_t(t >> 8), uint8_t(t), 0, 10});
        for (int k = 0; k < 4; ++k) {
            now += 200;
            EXPECT_EQ(send(d, 3, {}).first, 0);
            const Bytes a = d.feed(hart_frames::request(202, {uint8_t(last), 2}, true));
            const size_t data = 5 + 1 + 5 + 2 + 2; // after response code and status
            ASSERT_GT(a.size(), data + 4);
            const int n = a[data + 1];
            const int fresh = std::min(n, (a[data] - last) & 0xFF);
            for (int r = n - fresh; r < n; ++r) {
                const size_t at = data + 4 + size_t(r) * 12;
                requested.push_back(int16_t(a[at + 2] << 8 | a[at + 3]));
                EXPECT_EQ(int16_t(a[at] << 8 | a[at + 1]), requested.back()) << "actual";
            }
            last = a[data];
        }
        // The last samples of each step: its target, exactly.
        ASSERT_GE(requested.size(), 20u);
        for (size_t i = requested.size() - 20; i < requested.size(); ++i)
            EXPECT_EQ(requested[i], t);
    }
}
