// The positioner's block sampling for the live trend graph.
//
// The device takes a sample every rate x 15.6 ms of its clock and keeps the
// newest ones; an 8-bit counter tells the number of the next sample (so the
// newest record is counter - 1). A poll (commands 151, 200 or 202, data:
// the host's last counter and the rate) is answered with the counter, the
// number of records and the newest records, oldest first:
//   151: records of 10 bytes from data byte 4: actual, requested position
//        (% x 100), PA, second pressure, supply (mbar), 16 bits each;
//   200: supply of the block (16 bits) in data bytes 4-5, then records of
//        actual, requested, PA, second pressure, a status byte (QZ: the trip
//        bits 0 and 1), QZM only the PWM byte, and a check byte (the sum of
//        the record's other bytes, modulo 256): 10 bytes, 11 for QZM;
//   202: as 200 with 12-byte records: a 16-bit value instead of the status
//        byte (QZM: the spool position; QZ: the trip bits), then QZM: PWM
//        byte and check byte; QZ: check byte and a spare 0.
// A rate different from the one in use takes effect from the next sample.
// Graph commands newer than the firmware offers are answered with response
// code 64 "Command not implemented". A valve-test command (152) is stored
// and run (sim_test_command.h); an accepted one is acknowledged with a bare
// answer (byte count 2).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace sim {

class SimDevice;

class SimGraph {
public:
    // The newest graph command the firmware answers: 202 (202, 200 and 151),
    // 200 (200 and 151) or 151 (151 only); 0: the one of the device's family
    // and firmware (defaultHighestCommand).
    int highestCommand = 0;
    int offeredCommand(const SimDevice &d) const;
    // Records an answer carries at most (1 to 16; 16 still fit one frame).
    int recordsPerBlock = 7;
    // Sampling stopped: the counter stays and no new record appears.
    bool stalled = false;
    // QZ trip bits reported with every new sample (bits 0 and 1).
    uint8_t tripBits = 0;
    // Each sample carries its own number (the samples taken before it, low
    // 16 bits) as its first pressure and the device's sampling tick when it
    // was taken (its time / 15.6 ms, low 16 bits) as its second, so that a
    // test tells every sample apart and knows when the device took it.
    bool numberedSamples = false;

    // The rate in use and the samples taken since the device was made.
    int rate() const { return rate_; }
    long samplesTaken() const { return taken_; }
    // Polls answered with records, and the data of every 152 request.
    int polls = 0;
    // Samples the device overwrote before any answer carried them, counted
    // from its first answer on: those between the newest sample one answer
    // carried and the oldest the next one carried.
    long unsent = 0;
    std::vector<std::vector<uint8_t>> testCommands;

    // The graph command a device of this family and firmware offers: QZM
    // 202; QZ from firmware 2.4 on 200; older QZ 151.
    static int defaultHighestCommand(const SimDevice &d);

    // Takes every sample due by the device's clock now.
    void sampleUpTo(SimDevice &d);
    // The answer payload (after response code and status) of a poll.
    std::vector<uint8_t> block(SimDevice &d, int command);

    // Installs the handlers of 151, 200, 202 and 152 on the device.
    static void install(SimDevice &d, const std::shared_ptr<SimGraph> &graph);

private:
    struct Sample {
        int16_t actual = 0, requested = 0, pa = 0, second = 0, supply = 0, spool = 0;
        uint8_t status = 0, pwm = 0;
    };
    Sample take(SimDevice &d, double atMs, long number);

    int rate_ = 2;
    long taken_ = 0;
    double nextAt_ = 0; // device time of the next sample (sampling runs from time 0)
    std::deque<Sample> newest_;
    long newestSent_ = -1; // number of the newest sample an answer carried; -1 none yet
};

} // namespace sim
