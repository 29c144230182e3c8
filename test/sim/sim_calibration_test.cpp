// The simulated positioner's raw readings, command register and self tune.
#include "sim/sim_calibration.h"
#include "sim/sim_device.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Sends one command as a complete frame and returns the data bytes of the reply, or nothing if the
// reply is shorter than 14 bytes. The request is five 0xFF, a start byte, five address bytes, the
// command, the data count, the data and a checksum.
Bytes ask(sim::SimDevice &d, uint8_t cmd, Bytes data = {})
{
    Bytes f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x26, 0x51, 0x12, 0x34, 0x56, cmd, uint8_t(data.size())};
    for (uint8_t b : data)
        f.push_back(b);
    uint8_t x = 0;
    // The checksum is the XOR of the bytes after the five leading 0xFF, so the loop starts at 5.
    for (size_t i = 5; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(x);
    const Bytes a = d.feed(f);
    if (a.size() < 5 + 1 + 5 + 2 + 1)
        return {};
    // The reply's data start at index 13, and the byte before them holds their count.
    const size_t at = 5 + 1 + 5 + 2;
    return Bytes(a.begin() + long(at), a.begin() + long(at) + a[at - 1]);
}

// Builds the six bytes of a parameter write, high byte first. Going through uint32_t keeps the
// shifts well defined for negative values: -10000 becomes FF FF D8 F0.
Bytes codeBytes(int code, int32_t v)
{
    const auto u = uint32_t(v);
    return {uint8_t(code >> 8), uint8_t(code), uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
}

// Response code of a register write.
int writeRegister(sim::SimDevice &d, int32_t code) { return ask(d, 130, codeBytes(110, code)).at(0); }

// The value is the last four of eight data bytes. A reply of another length fails the test without
// stopping it and yields -1.
int32_t readLong(sim::SimDevice &d, int code)
{
    const Bytes a = ask(d, 131, {uint8_t(code >> 8), uint8_t(code)});
    EXPECT_EQ(a.size(), 8u) << code;
    return a.size() == 8 ? sim::getInt32(a.data() + 4) : -1;
}

// The reply is dropped, so a refused mode change shows only in later checks.
void setMode(sim::SimDevice &d, uint8_t mode) { ask(d, 132, {0, 109, mode}); }

// Time moves only when a test changes now. The device keeps a pointer to this object, so it has to
// outlive the device and stay in place; the tests declare it first for that reason.
struct Clock {
    double now = 0;
    void attach(sim::SimDevice &d)
    {
        d.setClock([this] { return now; });
        d.valve.reset(50, 0);
    }
};

TEST(SimCalibration, RawReadingsFollowValveCurrentAndPressures)
{
    Clock c;
    sim::SimDevice d(sim::Family::QZM);
    c.attach(d);
    // Without lag or dead time the position does not depend on how far the clock has moved.
    d.valve.tauMs = 0;
    d.valve.deadTimeMs = 0;
    d.valve.reset(0, 0);
    c.now = 1;
    EXPECT_EQ(readLong(d, 1), sim::SimCalibration::kSensorLow);
    EXPECT_EQ(readLong(d, 4), 1100) << "PA at 0 %: 1 bar";
    d.valve.reset(100, 1);
    c.now = 2;
    EXPECT_EQ(readLong(d, 1), sim::SimCalibration::kSensorHigh);
    d.supplyPressure = 2.5f;
    // 100 + 1000 * 2.5 = 2600.
    EXPECT_EQ(readLong(d, 3), 2600);
    d.setRequestedPosition(0);
    EXPECT_EQ(readLong(d, 0), 800) << "4 mA";
}

TEST(SimCalibration, CapturesStoreTheReadingAndReportTheirStatus)
{
    Clock c;
    sim::SimDevice d(sim::Family::QZM);
    c.attach(d);
    d.supplyPressure = 2.5f;
    // In Service: refused.
    setMode(d, 3);
    EXPECT_EQ(writeRegister(d, 0x1080), 16);
    // The supply of 2.5 bar reads 2600, so 3100 here shows that the refused command stored
    // nothing.
    EXPECT_EQ(readLong(d, 84), 3100);
    setMode(d, 4);
    EXPECT_EQ(writeRegister(d, 0x1080), 0);
    EXPECT_EQ(readLong(d, 84), 2600);
    EXPECT_EQ(readLong(d, 110), 0x1080) << "the register keeps the last code";
    EXPECT_EQ(readLong(d, 111), 0x1082) << "in progress";
    // 1000 ms is past statusBusyMs (300), so the next read finds the completed status.
    c.now += 1000;
    EXPECT_EQ(readLong(d, 111), 0x1081) << "completed";

    const struct {
        int code, point, reading;
    } cases[] = {{0x1010, 77, 0}, {0x1020, 78, 0}, {0x1050, 81, 2}, {0x1060, 82, 2}, {0x1070, 83, 3},
                 {0x1090, 85, 4}, {0x10A0, 86, 4}, {0x10B0, 87, 127}, {0x10C0, 88, 127}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        // A preset of 1 makes sure that a match below comes from the capture and not from an old
        // value.
        d.setLong(k.point, 1);
        EXPECT_EQ(writeRegister(d, k.code), 0);
        EXPECT_EQ(readLong(d, k.point), readLong(d, k.reading));
    }
}

TEST(SimCalibration, UserAndFactoryCopiesAndRestore)
{
    Clock c;
    sim::SimDevice d(sim::Family::QZM);
    c.attach(d);
    setMode(d, 4);
    // The factory copy holds 777 and the user copy 1, so the value after 0x3030 tells which of
    // them was restored.
    d.setLong(77, 777);
    EXPECT_EQ(writeRegister(d, 0x3020), 0);
    d.setLong(77, 1);
    EXPECT_EQ(writeRegister(d, 0x3010), 0);
    ASSERT_TRUE(d.calibration->userCopy);
    EXPECT_EQ(d.calibration->userCopy->at(77).integer, 1);
    EXPECT_EQ(writeRegister(d, 0x3030), 0);
    EXPECT_EQ(readLong(d, 77), 777);
    EXPECT_EQ(d.serviceMode(), 4) << "the mode is not configuration";
    // The clock has not moved since the command, so the status is still code + 2.
    EXPECT_EQ(readLong(d, 111), 0x3032);
}

TEST(SimCalibration, SelfTuneStrokesTheValveAndStoresTheEnds)
{
    for (int code : {0x2000, 0x2040, 0x2030}) {
        SCOPED_TRACE(code);
        Clock c;
        sim::SimDevice d(sim::Family::QZM);
        c.attach(d);
        // Values unlike the real ends, so the 0x2030 case can show that it leaves both alone.
        d.setLong(60, 200);
        d.setLong(61, 3900);
        setMode(d, 3);
        EXPECT_EQ(writeRegister(d, code), 16) << "only in mode 0";
        setMode(d, 0);
        ASSERT_EQ(writeRegister(d, code), 0);
        EXPECT_EQ(writeRegister(d, code), 16) << "one at a time";
        int last = -1;
        double minPos = 100, maxPos = 0;
        // 100 steps of 100 ms make 10 s, enough for the 8000 ms tune; the limit keeps a tune that
        // never ends from hanging the test.
        for (int step = 0; step < 100 && d.calibration->tuneRunning(); ++step) {
            c.now += 100;
            const int r = readLong(d, 162);
            // Progress may repeat but not fall back, and the final 1000 is the last value the loop
            // reads.
            EXPECT_GE(r, last);
            last = r;
            minPos = std::min(minPos, d.actualPosition());
            maxPos = std::max(maxPos, d.actualPosition());
            if (r < 1000) {
                EXPECT_EQ(readLong(d, 111), code + 2);
            }
        }
        EXPECT_EQ(last, 1000);
        EXPECT_EQ(readLong(d, 111), code + 1);
        if (code == 0x2030) {
            EXPECT_EQ(readLong(d, 60), 200);
            EXPECT_EQ(readLong(d, 61), 3900);
        } else {
            EXPECT_LT(minPos, 1);
            EXPECT_GT(maxPos, 99);
            // 15 counts are a little under 0.5 % of travel.
            EXPECT_NEAR(readLong(d, 60), sim::SimCalibration::kSensorLow, 15);
            EXPECT_NEAR(readLong(d, 61), sim::SimCalibration::kSensorHigh, 15);
        }
    }
}

// The ends a tune stores are the readings at the valve's stops, also when
// the valve lags and when its travel is short of the sensor's range.
TEST(SimCalibration, SelfTuneStoresTheReadingsAtTheStops)
{
    struct Case {
        int code;
        double tauMs, travelMin, travelMax;
    };
    // Stops at 10 and 80 % have to give 739 and 3026. The comparison is exact because the tune
    // asks for positions beyond the stops.
    for (const Case &k : {Case{0x2000, 200, 0, 100}, Case{0x2040, 200, 0, 100}, Case{0x2010, 300, 10, 80},
                          Case{0x2040, 250, 3, 97}}) {
        SCOPED_TRACE(testing::Message() << std::hex << k.code << std::dec << " tau " << k.tauMs << " stops "
                                        << k.travelMin << ".." << k.travelMax);
        Clock c;
        sim::SimDevice d(sim::Family::QZM);
        c.attach(d);
        d.valve.tauMs = k.tauMs;
        d.valve.travelMin = k.travelMin;
        d.valve.travelMax = k.travelMax;
        setMode(d, 0);
        ASSERT_EQ(writeRegister(d, k.code), 0);
        for (int step = 0; step < 200 && d.calibration->tuneRunning(); ++step) {
            c.now += 100;
            // The value is not used; the read lets the device catch up with the clock, without
            // which the tune would not advance.
            readLong(d, 162);
        }
        ASSERT_FALSE(d.calibration->tuneRunning());
        EXPECT_EQ(readLong(d, 162), 1000);
        EXPECT_EQ(readLong(d, 60), sim::sensorReading(k.travelMin));
        EXPECT_EQ(readLong(d, 61), sim::sensorReading(k.travelMax));
    }
}

TEST(SimCalibration, StuckValveFailsAndZeroAborts)
{
    Clock c;
    sim::SimDevice d(sim::Family::QZM);
    c.attach(d);
    setMode(d, 0);
    d.calibration->stuckValve = true;
    ASSERT_EQ(writeRegister(d, 0x2000), 0);
    // Only the clock moves here, with no request to the device, so the read after the loop has to
    // work through the missed phases at once. Both ends then read the same, and the tune stops in
    // its third phase.
    for (int step = 0; step < 100 && d.calibration->tuneRunning(); ++step)
        c.now += 200;
    EXPECT_EQ(readLong(d, 162), -432);
    EXPECT_EQ(readLong(d, 111), 0x200F);
    EXPECT_NEAR(d.actualPosition(), 50, 0.1);

    d.calibration->stuckValve = false;
    ASSERT_EQ(writeRegister(d, 0x2010), 0);
    // 1000 ms into an 8000 ms tune, after its first phase at 800 ms, so the abort meets a tune
    // under way.
    c.now += 1000;
    EXPECT_GT(readLong(d, 162), 0);
    EXPECT_EQ(writeRegister(d, 0), 0);
    EXPECT_FALSE(d.calibration->tuneRunning());
    EXPECT_EQ(readLong(d, 162), -998);
    // Well past the tune's planned end, to show that nothing of it runs on and replaces -998.
    c.now += 10000;
    EXPECT_EQ(readLong(d, 162), -998);
}

TEST(SimCalibration, ModeTwoMovesAtTheManualSpeed)
{
    Clock c;
    sim::SimDevice d(sim::Family::QZM);
    c.attach(d);
    setMode(d, 2);
    ask(d, 130, codeBytes(128, 5000)); // +25 % a second
    c.now += 1000;
    // Any command would do: it makes the device apply the time that has passed, here 1 s at 25 %
    // from a start at 50 %.
    ask(d, 0);
    EXPECT_NEAR(d.actualPosition(), 75, 0.5);
    ask(d, 130, codeBytes(128, -10000));
    // 4 s at -50 % a second would be -200 %, far beyond the lower end.
    c.now += 4000;
    ask(d, 0);
    EXPECT_NEAR(d.actualPosition(), 0, 0.01) << "stops at the end";
    setMode(d, 4);
    c.now += 1000;
    ask(d, 0);
    EXPECT_NEAR(d.actualPosition(), 0, 0.01) << "stays out of mode 2";
}

} // namespace
