/*
 * Gives a simulated device its raw readings, its command register and a self tune that runs on the
 * device clock. Installation ties one shared calibration object to the device in two places: the
 * tick calls update, and writes to the register parameter pass through writeRegister, while other
 * writes go straight to the earlier handler. A register write starts a tune or a status, and
 * update later moves both on by comparing their start times with the present time. Results leave
 * through the device's parameters, where ordinary reads find them.
 */
#include "sim/sim_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace sim {

namespace {

constexpr int kRegisterCode = 110;
constexpr int kStatusCode = 111;
constexpr int kTuneResultCode = 162;
constexpr int kManualDriveCode = 128;
constexpr int kLowerEndCode = 60;
constexpr int kUpperEndCode = 61;
// Set-points of the self tune's stroke phases, beyond the travel stops.
constexpr double kPastLowStop = -20;
constexpr double kPastHighStop = 120;
constexpr uint8_t kAccessRestricted = 16;

// Rounds first and then limits, so a value off the scale reads as the nearer end. The bounds are
// long because lround returns long and std::clamp needs one type.
int clampRaw(double v) { return int(std::clamp(std::lround(v), 0L, 4095L)); }

// Pressure sensors: 100 at 0 bar, 3100 at 3 bar.
int pressureRaw(double bar) { return clampRaw(100.0 + 1000.0 * bar); }

bool isTune(int code) { return code == 0x2000 || code == 0x2010 || code == 0x2030 || code == 0x2040; }

// Calibration point codes and the raw reading each one stores: (reading, point).
bool capturePoint(int code, int &reading, int &point)
{
    struct C {
        int code, reading, point;
    };
    // The rows with -1 are valid commands without a reading to copy: the caller reports their
    // status but stores no point.
    static const C table[] = {
        {0x1010, 0, 77},  {0x1020, 0, 78},  {0x1050, 2, 81},   {0x1060, 2, 82},   {0x1070, 3, 83},
        {0x1080, 3, 84},  {0x1090, 4, 85},  {0x10A0, 4, 86},   {0x10B0, 127, 87}, {0x10C0, 127, 88},
        {0x10F0, -1, -1}, {0x1100, -1, -1},
    };
    for (const C &c : table)
        if (c.code == code) {
            reading = c.reading;
            point = c.point;
            return true;
        }
    return false;
}

} // namespace

int sensorReading(double position)
{
    // Linear between the two ends: 50 % gives 412 + 3268 * 0.5 = 2046.
    return clampRaw(SimCalibration::kSensorLow + (SimCalibration::kSensorHigh - SimCalibration::kSensorLow) * position / 100.0);
}

void SimCalibration::install(SimDevice &d)
{
    auto cal = std::make_shared<SimCalibration>();
    d.calibration = cal;
    // Taken at installation, so 0x3030 has something to restore before any 0x3020 was written.
    cal->factoryCopy = d.paramStore();
    // The earlier tick is kept and runs first, so update sees the state it leaves.
    auto previous = d.tick;
    d.tick = [cal, previous](SimDevice &dev) {
        if (previous)
            previous(dev);
        cal->update(dev);
    };
    // Fetched before the replacement below, which passes writes on to it. The size test there
    // covers two bytes of code and four of value, so writeRegister can read the value without a
    // check of its own.
    const SimDevice::Handler write = d.handler(130);
    d.setHandler(130, [cal, write](SimDevice &dev, const SimRequest &r) {
        if (r.data.size() >= 6 && ((int(r.data[0]) << 8) | r.data[1]) == kRegisterCode)
            return cal->writeRegister(dev, r, write);
        return write(dev, r);
    });
    cal->update(d);
}

void SimCalibration::setStatus(SimDevice &d, int code, double now)
{
    statusCode_ = code;
    statusSince_ = now;
    d.setLong(kStatusCode, code + 2);
}

void SimCalibration::endTune(SimDevice &d, int32_t result, int state)
{
    d.setLong(kTuneResultCode, result);
    d.setLong(kStatusCode, tuneCode_ + state);
    // A negative start means that no tune runs; a negative status code keeps update from
    // overwriting the final status set above.
    tuneStart_ = -1;
    statusCode_ = -1;
    // The valve stays where the tune left it.
    const double now = d.nowMs();
    d.valve.reset(d.valve.positionAt(now), now);
}

SimAnswer SimCalibration::writeRegister(SimDevice &d, const SimRequest &r, const SimDevice::Handler &base)
{
    const int code = getInt32(r.data.data() + 2);
    const uint8_t mode = d.serviceMode();
    const double now = d.nowMs();
    int reading = 0, point = 0;
    if (code == 0) {
        const SimAnswer a = base(d, r);
        // Zero aborts only after the base handler has accepted the write, and only if a tune is
        // running.
        if (a.responseCode == 0 && tuneRunning())
            endTune(d, -998, 0xF);
        return a;
    }
    if (capturePoint(code, reading, point)) {
        // Refused ahead of the base handler, so the refused code never reaches it.
        if (mode == 3)
            return SimAnswer{kAccessRestricted, {}, false};
        const SimAnswer a = base(d, r);
        if (a.responseCode == 0) {
            if (point >= 0) {
                d.setLong(point, d.longValue(reading).value_or(0));
                ++captures;
            }
            setStatus(d, code, now);
        }
        return a;
    }
    if (isTune(code)) {
        if (mode != 0 || tuneRunning())
            return SimAnswer{kAccessRestricted, {}, false};
        const SimAnswer a = base(d, r);
        if (a.responseCode == 0) {
            tuneCode_ = code;
            tuneStart_ = now;
            tuneLength_ = code == 0x2040 ? fastTuneMs : tuneMs;
            tunePhase_ = 0;
            lowSeen_ = highSeen_ = 0;
            // Drops the status of an earlier command, which update would otherwise write over the
            // tune's own.
            statusCode_ = -1;
            d.setLong(kTuneResultCode, 0);
            d.setLong(kStatusCode, code + 2);
        }
        return a;
    }
    const SimAnswer a = base(d, r);
    if (a.responseCode != 0)
        return a;
    switch (code) {
    case 0x3010: userCopy = d.paramStore(); setStatus(d, code, now); break;
    case 0x3020: factoryCopy = d.paramStore(); setStatus(d, code, now); break;
    case 0x3030:
        if (factoryCopy) {
            // The service mode is the device's state, not configuration.
            const uint8_t keep = d.serviceMode();
            d.setParamStore(*factoryCopy);
            d.setServiceMode(keep);
            // The restored store replaces the parameters, so the code just written is set again,
            // and the status follows after it.
            d.setLong(kRegisterCode, code);
        }
        setStatus(d, code, now);
        break;
    default: break;
    }
    return a;
}

void SimCalibration::update(SimDevice &d)
{
    const double now = d.nowMs();

    // Manual drive in mode 2.
    if (d.serviceMode() == 2 && !tuneRunning()) {
        // The first update in mode 2 only notes the time, so time spent in other modes moves
        // nothing. A value of 5000 gives 25 % a second, or 25 % of travel after 1000 ms.
        if (driveLast_ >= 0 && now > driveLast_) {
            const double speed = 50.0 * d.longValue(kManualDriveCode).value_or(0) / 10000.0; // % a second
            const double pos = std::clamp(d.valve.positionAt(now) + speed * (now - driveLast_) / 1000.0, 0.0, 100.0);
            d.valve.reset(pos, now);
        }
        driveLast_ = now;
    } else {
        driveLast_ = -1;
    }

    // Self tune: the phases whose start has passed, in order.
    static const double kPhase[4] = {0.1, 0.4, 0.7, 1.0};
    const bool stroke = tuneCode_ != 0x2030;
    // Each phase is worked out at its scheduled time t, not at now, so one late update can run
    // several in order. With 8000 ms they fall at 800, 3200, 5600 and 8000 ms. endTune also stops
    // the loop.
    while (tuneRunning() && tunePhase_ < 4 && now >= tuneStart_ + kPhase[tunePhase_] * tuneLength_) {
        const double t = tuneStart_ + kPhase[tunePhase_] * tuneLength_;
        const int raw = sensorReading(d.valve.positionAt(t));
        const int phase = tunePhase_++;
        switch (phase) {
        // The stroke phases vent and fill the actuator fully, so the valve
        // lands on its stops (asked past them) and the readings found there
        // are the stroke's ends.
        case 0:
            if (stroke && !stuckValve)
                d.valve.setSetPoint(kPastLowStop, t);
            break;
        case 1:
            lowSeen_ = raw;
            if (stroke && !stuckValve)
                d.valve.setSetPoint(kPastHighStop, t);
            break;
        case 2:
            highSeen_ = raw;
            // 200 counts are about 6 % of travel (3268 counts for 100 %); less than that counts as
            // no stroke.
            if (stroke && std::abs(highSeen_ - lowSeen_) < 200) {
                endTune(d, -432, 0xF);
                break;
            }
            // Not tied to stroke: a 0x2030 tune also sends the valve to 50 %.
            if (!stuckValve)
                d.valve.setSetPoint(50, t);
            break;
        default:
            if (stroke) {
                d.setLong(kLowerEndCode, lowSeen_);
                d.setLong(kUpperEndCode, highSeen_);
            }
            endTune(d, 1000, 1);
            break;
        }
    }
    // Runs after the phases so that it can't replace a final result. Progress is capped at 999,
    // leaving 1000 to mean finished; 1000 ms of 8000 give 125.
    if (tuneRunning())
        d.setLong(kTuneResultCode, std::min(999, int(std::floor(1000.0 * (now - tuneStart_) / tuneLength_))));

    if (statusCode_ >= 0)
        d.setLong(kStatusCode, statusCode_ + (now - statusSince_ < statusBusyMs ? 2 : 1));

    // Raw readings.
    const double pos = d.valve.positionAt(now);
    const double sp = d.requestedPosition();
    d.setLong(1, sensorReading(pos));
    d.setLong(0, clampRaw(800.0 + 3100.0 * sp / 100.0));
    // Without friction this is -0.5 bar at 0 %, which clamps to 0; at 50 % it is 1 bar, or 1100.
    d.setLong(2, pressureRaw(0.5 + 3.0 * pos / 100.0 - 1.0 + d.frictionOffsetBar()));
    d.setLong(3, pressureRaw(d.supplyPressure));
    // Without friction 100 % gives 4 bar, or 4100, which clamps to 4095.
    d.setLong(4, pressureRaw(1.0 + 3.0 * pos / 100.0 + d.frictionOffsetBar()));
    d.setLong(127, clampRaw(1000.0 + 5.0 * pos));
}

} // namespace sim
