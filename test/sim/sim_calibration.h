// The positioner's calibration side: raw readings, the command register
// and the self tune.
//
// Raw readings (32-bit parameters): code 1, the position sensor, follows
// the valve between the sensor's physical ends (412 at 0 %, 3680 at
// 100 %); code 0, the input ADC, follows the loop current (800 at 4 mA,
// 3900 at 20 mA); codes 2, 3 and 4 follow the pressures PB, PI (supply)
// and PA (100 at 0 bar, 3100 at 3 bar); code 127, the inner loop, follows
// the valve.
//
// Command register (code 110, keeps the last code written): 0x1010 to
// 0x10C0 store the present raw reading as their calibration point (0x1010
// and 0x1020 code 0 into 77 and 78, 0x1050/0x1060 code 2 into 81/82,
// 0x1070/0x1080 code 3 into 83/84, 0x1090/0x10A0 code 4 into 85/86,
// 0x10B0/0x10C0 code 127 into 87/88); 0x10F0 and 0x1100 set the output DAC
// points; 0x3010 and 0x3020 keep a user and a factory copy of the whole
// configuration, 0x3030 puts the factory copy back. The calibration
// status (code 111) reads code + 2 for statusBusyMs, then code + 1.
// Calibration points are refused In Service (mode 3), self tunes in any
// mode but 0, with response code 16 "Access Restricted".
//
// Self tune (0x2000, 0x2010, 0x2040 fast, 0x2030 control parameters only)
// runs over device time: the result (code 162) rises 0..999; a tune with
// a stroke drives the valve onto its lower and its upper stop (actuator
// fully vented, then fully filled) and stores the sensor readings found
// there in 60 and 61; the end is 1000 (status code + 1).
// A stuck valve ends it with -432 (status code + 0xF); writing 0 to the
// register aborts it with -998.
//
// Mode 2 (Out Of Service, fixed DP): the valve moves at a speed
// proportional to the manual pressurization (code 128): +-10000 is
// +-50 % a second.
#pragma once

#include "sim/sim_device.h"

#include <optional>

namespace sim {

class SimCalibration {
public:
    static constexpr int kSensorLow = 412;   // sensor reading at 0 % travel
    static constexpr int kSensorHigh = 3680; // sensor reading at 100 % travel

    double tuneMs = 8000;     // length of a self tune, device time
    double fastTuneMs = 4000; // of a fast one (0x2040)
    double statusBusyMs = 300;
    bool stuckValve = false; // the valve does not move during a self tune

    bool tuneRunning() const { return tuneStart_ >= 0; }
    int captures = 0; // calibration points stored so far

    // The user and factory copies of the configuration (0x3010, 0x3020).
    std::optional<SimDevice::ParamStore> userCopy, factoryCopy;

    // Brings readings, status, self tune and manual drive up to the
    // device's present time.
    void update(SimDevice &d);

    // Makes the device's calibration object and installs its handlers.
    static void install(SimDevice &d);

private:
    SimAnswer writeRegister(SimDevice &d, const SimRequest &r, const SimDevice::Handler &base);
    void setStatus(SimDevice &d, int code, double now);
    void endTune(SimDevice &d, int32_t result, int state);

    int statusCode_ = -1;
    double statusSince_ = 0;
    int tuneCode_ = 0;
    double tuneStart_ = -1;
    double tuneLength_ = 0;
    int tunePhase_ = 0;
    int lowSeen_ = 0, highSeen_ = 0;
    double driveLast_ = -1;
};

// Sensor reading of a valve position in percent.
int sensorReading(double position);

} // namespace sim
