// The live trend's polls on a thread of their own.
//
// At the fastest rate the device keeps about a tenth of a second of samples,
// and the application's thread can be held longer than that by work that is
// not its own: a window system that is slow to take a painted image, or a
// machine so busy that the thread wakes late. While the trend is nothing but
// polls, they go out from this thread, with the port lent to it (lendPort):
// each poll carries the counter of the last block the application's thread
// decoded, and each answer is queued, exactly as the port delivered it, for
// that thread to decode in order (GraphAcquisition::TakePolledAnswer).
//
// The thread polls, pauses, polls again, through time-outs too (the link's
// supervision is decoded with the answers), and ends by itself only when
// the port failed. Any exchange another thread starts takes the port back
// first (the reclaim given to Start), which stops this one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class QThread;

// One poll and its answer as the thread exchanged them.
struct PolledAnswer {
    std::array<uint8_t, 18> frame{}; // the poll sent
    int frameLen = 0;
    int16_t cmd = 0;                 // its command
    std::array<uint8_t, 201> rx{};   // the answer as delivered
    int32_t count = 0;               // bytes in rx
    int32_t result = 0;              // the port library's result (ExchangeOnLine)
    uint32_t sentTick = 0;           // tick count when the poll went out
    uint32_t endTick = 0;            // and when its exchange ended
};

class GraphPollThread {
public:
    struct Poll {
        std::array<uint8_t, 6> longAddr{};
        int16_t cmd = 0;
        uint8_t rate = 1;
        uint8_t counter = 0;
    };

    GraphPollThread() = default;
    ~GraphPollThread();
    GraphPollThread(const GraphPollThread &) = delete;
    GraphPollThread &operator=(const GraphPollThread &) = delete;

    // Starts polling with the port lent to the thread, the answers of an
    // earlier run dropped; pauseMs between an answer and the next poll.
    // answered runs on the thread whenever an answer is queued into an
    // empty queue; reclaim runs on a thread that wants the port back and
    // must call Stop. False, with nothing started, when the port cannot be
    // lent.
    bool Start(const Poll &poll, int pauseMs, std::function<void()> answered, std::function<void()> reclaim);
    // Ends the thread once its exchange under way is over; the port is back
    // with the calling thread. The answers queued stay for Take.
    void Stop();
    // Started and not stopped (it may have ended by itself meanwhile).
    bool Running() const { return thread_ != nullptr; }
    // It ended by itself: the port failed.
    bool Ended() const { return ended_.load(); }
    // What it polls with; the counter follows SetCounter.
    const Poll &Polling() const { return poll_; }
    void SetCounter(uint8_t counter) { counter_.store(counter); }
    // The oldest answer not taken yet.
    std::optional<PolledAnswer> Take();
    // Drops the answers not taken (a trend stopped while they were decoded).
    void Discard();

private:
    void run();

    QThread *thread_ = nullptr;
    Poll poll_;
    int pauseMs_ = 0;
    std::function<void()> answered_;
    std::atomic<uint8_t> counter_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    std::deque<PolledAnswer> answers_;
};
