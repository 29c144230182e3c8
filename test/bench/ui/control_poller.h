// The control beside a benchmark's recording, and the reading of nmqz-sim's
// numbered samples it judges by.
//
// The control is a minimal poller, plain C++ on a thread, that sends the
// recording's poll frame at the recording's rate to a second nmqz-sim on a
// pseudo-terminal of its own (its samples numbered), reads each answer with
// the port library's waits of that line (first byte, gap after the last
// byte, overall bound; a late or cut answer waited out as the library does,
// not flushed), pauses as the recording's poll thread does, and counts the
// samples the device overwrote before a poll took them. It runs on the same
// machine at the same time as the program: what the machine's scheduling
// costs shows in both, what the program adds in the difference.
#pragma once

#include "platform/port_library.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

// A sample as nmqz-sim --numbered-samples sends it: its number (the samples
// the device took before it) and the device's sampling tick when it was
// taken (its time / 15.6 ms), low 16 bits of each, and the requested
// position then (% x 100).
struct NumberedSample {
    uint16_t number = 0;
    uint16_t tick = 0;
    int16_t requested = 0;
};

// The data of an answer frame (response code first), or nothing when the
// bytes are not one whole long-frame answer.
std::optional<std::vector<uint8_t>> answerData(const std::vector<uint8_t> &frame);
// The samples a live-graph poll's answer data carries (commands 151, 200 and
// 202), oldest first; none when its response code is not 0.
std::vector<NumberedSample> numberedSamples(int command, const std::vector<uint8_t> &data);

// How many places a number has moved on from another, 16-bit numbers read
// as a step of at most half their range either way (a number that went
// back shows as a step below 1).
inline long numberStep(uint16_t from, uint16_t to) { return long(int16_t(uint16_t(to - from))); }

// The samples of a device taken by their own numbers: each answer's samples
// past the newest one taken are new, and the numbers skipped before them
// were overwritten by the device before any poll took them. The first answer
// sets where counting begins. An answer that carries nothing past the newest
// sample taken (a stale or repeated one) adds nothing.
class SampleTally {
public:
    // Takes an answer's samples (oldest first); whether any was new.
    bool take(const std::vector<NumberedSample> &answer);
    long samples = 0; // new samples after the first answer
    long lost = 0;    // samples skipped between them

private:
    std::optional<uint16_t> newest_;
};

class ControlPoller {
public:
    ~ControlPoller();
    // Opens the second simulator's terminal (raw, not blocking).
    bool open(const QString &path);
    // Polls with command cmd at rate the device at longAddress, with the
    // port library's waits of the line, from a thread of its own.
    void start(uint8_t cmd, uint8_t rate, const std::array<uint8_t, 6> &longAddress, const PortWaits &waits);
    void stop();
    std::atomic<long> polls{0}, unanswered{0}, samples{0}, lost{0};

private:
    using Clock = std::chrono::steady_clock;
    bool readSome(std::vector<uint8_t> &got, int ms);
    std::vector<uint8_t> answer(Clock::time_point sent);
    void waitOutOwedAnswer();
    void run();

    int fd_ = -1;
    uint8_t cmd_ = 202, rate_ = 1;
    std::array<uint8_t, 6> longAddress_{};
    PortWaits waits_{300, 30, 600};
    Clock::time_point owedUntil_{};
    std::vector<uint8_t> owedHead_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
