// The live trend's poll thread on the test clock, in lockstep with the
// test: the thread runs as in the program (its own QThread, the port lent
// to it, its answers through the ring and the wake), but each of its pauses
// parks it until the test lets it take its next turn, with the test clock
// moved to the end of that pause. Only one of the two threads runs at a
// time, handed over under the lock, so the clock, the simulated device and
// what the thread's exchanges touch are never used by both at once, and a
// run is the same each time.
#pragma once

#include "graphs/graph_poll_thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class PollThreadStepper {
public:
    // now: the test clock (ms), which the thread's exchanges move too.
    explicit PollThreadStepper(double &now) : now_(now)
    {
        GraphPollThread::SetPausesForTest([this](int ms, const std::function<bool()> &ending) { park(ms, ending); });
    }
    ~PollThreadStepper() { GraphPollThread::SetPausesForTest({}); }
    PollThreadStepper(const PollThreadStepper &) = delete;
    PollThreadStepper &operator=(const PollThreadStepper &) = delete;

    // Each pause the thread asks for lasts that much longer (a busy PC
    // that wakes it late); a turn that follows at once is not a pause.
    double wakeLateMs = 0;

    // When the thread's next turn is due on the test clock, once it waits
    // for it; none when it has ended (its port failed, or it was stopped).
    std::optional<double> nextTurnAt(const GraphPollThread &poller)
    {
        std::unique_lock<std::mutex> lock(m_);
        while (!parked_ && !poller.Ended())
            cv_.wait_for(lock, std::chrono::milliseconds(1));
        if (!parked_)
            return std::nullopt;
        return dueAt_;
    }
    // Lets the thread take its next turn, the clock first moved to when it
    // is due; returns once it waits for the turn after, or has ended.
    void step(const GraphPollThread &poller)
    {
        if (!nextTurnAt(poller))
            return;
        std::unique_lock<std::mutex> lock(m_);
        now_ = std::max(now_, dueAt_);
        go_ = true;
        cv_.notify_all();
        while (go_ || (!parked_ && !poller.Ended()))
            cv_.wait_for(lock, std::chrono::milliseconds(1));
    }

private:
    // On the thread: waits until the test lets it on, or it is to end.
    void park(int ms, const std::function<bool()> &ending)
    {
        std::unique_lock<std::mutex> lock(m_);
        dueAt_ = now_ + (ms > 0 ? ms + wakeLateMs : 0);
        parked_ = true;
        cv_.notify_all();
        while (!go_ && !ending())
            cv_.wait_for(lock, std::chrono::milliseconds(1));
        go_ = false;
        parked_ = false;
        cv_.notify_all();
    }

    double &now_;
    std::mutex m_;
    std::condition_variable cv_;
    bool parked_ = false;
    bool go_ = false;
    double dueAt_ = 0;
};
