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
// Nothing the thread does between two polls waits on the application's
// thread: the answers go through a ring of fixed slots with one writer and
// one reader (no lock, no allocation), and the application's thread is
// woken through a descriptor of its own (an eventfd on Linux) rather than
// its posted-event queue. On a busy machine the application's thread can be
// preempted while it holds a lock, and a poll waiting on that lock comes
// too late for the device's buffer.
//
// The thread polls, pauses, polls again, through time-outs too (the link's
// supervision is decoded with the answers), and ends by itself only when
// the port failed. Any exchange another thread starts takes the port back
// first (the reclaim given to Start), which stops this one.
//
// A valve test's recording runs on it whole: the application's thread
// hands over a test command and when it is due (HandCommand), and the
// thread puts it on the line between its polls at that time, with the
// pauses that bring the line there and the poll after it timed as the
// plan's CommandTurns say, whatever the application's thread is doing. The
// command's answer is queued with the polls' (marked command) and decoded
// in order. The thread tries it again after a poll while the device
// neither acknowledged nor refused it (a busy device is asked again), as
// often as it was handed over for, and marks the answer after which it
// sends it no more (final); the application's thread decodes each answer
// and keeps its own account of the command.
#pragma once

#include "graphs/line_plan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;
class QSocketNotifier;

// One poll and its answer as the thread exchanged them. Each on cache lines
// of its own (64 bytes), so that the ring's slot being written and the one
// being read never share a line (nor the eight bytes ThreadSanitizer keeps
// its record of an access in, which a slot of 244 bytes straddled, so that
// it took the copy of one slot for an access to its neighbour).
struct PolledAnswer;

// Whether the answer to a test command settles it: the device acknowledged
// it, or refused it with a code other than busy. Checked as the
// acquisition decodes it, against the poll's command (an acknowledgement
// is a bare answer).
bool TestCommandSettled(const PolledAnswer &a);

struct alignas(64) PolledAnswer {
    std::array<uint8_t, 101> frame{}; // the poll or test command sent
    int frameLen = 0;
    int16_t cmd = 0;                 // the poll's command (a test command's answer is checked against it too)
    bool command = false;            // a test command handed over, not a poll
    bool final = false;              // its last try: acknowledged, refused, or no try left
    uint32_t handOver = 0;           // a test command's hand-over (the count HandCommand gave it)
    std::array<uint8_t, 201> rx{};   // the answer as delivered
    int32_t count = 0;               // bytes in rx
    int32_t result = 0;              // the port library's result (ExchangeOnLine)
    uint32_t sentTick = 0;           // tick count when its request went on the line
    uint32_t endTick = 0;            // and when its exchange ended
    bool lateAnswerDropped = false;  // before its request, an earlier answer came whole after its
                                     // exchange had ended, and was read and dropped
};

class GraphPollThread {
public:
    struct Poll {
        std::array<uint8_t, 6> longAddr{};
        int16_t cmd = 0;
        uint8_t rate = 1;
        uint8_t counter = 0;
    };

    // Answers the ring holds: half a minute of blocks at the fastest rate
    // (about 240 kB). An application's thread held that long is hung; the
    // thread then waits for room before it polls again, so that no answer
    // is dropped, and the samples the device overwrote meanwhile are
    // counted lost by the acquisition as after any late poll.
    static constexpr int kSlots = 1024;

    // capacity: the answers the ring holds (kSlots unless a test wants fewer).
    explicit GraphPollThread(int capacity = kSlots) : slotCount_(std::max(capacity, 1)) {}
    ~GraphPollThread();
    GraphPollThread(const GraphPollThread &) = delete;
    GraphPollThread &operator=(const GraphPollThread &) = delete;

    // Starts polling with the port lent to the thread, the answers of an
    // earlier run dropped; pauseMs between an answer and the next poll.
    // Called on the application's thread: answered runs there (from its
    // event loop) whenever answers wait to be taken; reclaim runs on a
    // thread that wants the port back and must call Stop. False, with
    // nothing started, when the port cannot be lent.
    bool Start(const Poll &poll, int pauseMs, std::function<void()> answered, std::function<void()> reclaim);
    // Ends the thread; the port is back with the calling thread.
    // AtOnce (the recording stopped): its exchange under way, waiting on a
    // silent line, ends at the next slice of its wait: a poll that went
    // out is queued unanswered (result 2), its answer owed to the next
    // exchange's wait as after any time-out; one still waiting for an
    // earlier answer is not sent. An answer under way is still taken.
    // AfterExchange (the port wanted for another exchange while the
    // recording goes on): the exchange under way is finished, so that the
    // answer the device is about to send is taken rather than waited out
    // and dropped by the next exchange. The answers queued stay for Take.
    // The wait is one of the calling thread's own (portWaitUntil): the
    // windows stay alive through it, and nothing they run reaches the
    // port; a Stop called from there returns at once.
    enum class StopKind { AtOnce, AfterExchange };
    void Stop(StopKind kind = StopKind::AtOnce);
    // Started and not stopped (it may have ended by itself meanwhile).
    bool Running() const { return thread_ != nullptr; }
    // It ended by itself: the port failed.
    bool Ended() const { return ended_.load(); }
    // What it polls with; the counter follows SetCounter.
    const Poll &Polling() const { return poll_; }
    void SetCounter(uint8_t counter) { counter_.store(counter); }
    // A test command for the thread to send between its polls.
    struct Command {
        std::array<uint8_t, 101> frame{};
        int len = 0;
        // Planned: it is due at dueTick (the tick count), and the line is
        // brought there as turns say. Else it goes at the next turn that
        // does not follow a command (a first try at once, a repeat after
        // a poll).
        bool planned = false;
        uint32_t dueTick = 0;
        CommandTurns turns;
        int tries = 1; // sends at most, the first included
    };
    // Hands over a command, in place of one handed over and not sent yet;
    // the thread sends each command handed over once. Its hand-over
    // count, which its answers carry (PolledAnswer::handOver): the counts
    // rise with each hand-over and drop. Application's thread only.
    uint32_t HandCommand(const Command &command);
    // The command handed over and not sent yet is not sent.
    void DropCommand();
    // The oldest answer not taken yet. Application's thread only.
    std::optional<PolledAnswer> Take();
    // Drops the answers not taken (a trend stopped while they were decoded).
    // Application's thread only.
    void Discard();

    // How the thread spends its pauses: ms between an exchange and the
    // next turn (0 when the next follows at once, and before its first
    // turn), asleep on the real clock. A test on a simulated clock puts
    // its own in place (empty: the real clock again), which advances that
    // clock and returns at the latest once ending() holds. Set while no
    // thread runs.
    using Pauses = std::function<void(int ms, const std::function<bool()> &ending)>;
    static void SetPausesForTest(Pauses pauses);

private:
    static Pauses &pauses();
    void run();
    // The thread's look at the command handed over: true, with it in
    // command_, while one waits to be sent. Never waits on the
    // application's thread: a hand-over under way is looked at again at
    // the next turn.
    bool commandWaiting();
    // Sends the command waiting and queues its answer; its port result,
    // none when a stop came before it went out.
    std::optional<int32_t> sendCommand();
    // Exchanges a's frame into a, timed on the line (sentTick, endTick);
    // the port library's result.
    int32_t exchange(PolledAnswer &a);
    // Queues a (room was seen before its poll), true when the ring was
    // empty before (the reader may be idle and must be woken).
    bool push(const PolledAnswer &a);
    void wake();
    void openWaker();
    void closeWaker();

    QThread *thread_ = nullptr;
    Poll poll_;
    int pauseMs_ = 0;
    std::function<void()> answered_;
    std::atomic<uint8_t> counter_{0};
    std::atomic<bool> stop_{false};   // the port library's stop request too
    std::atomic<bool> ending_{false}; // no new exchange
    std::atomic<bool> ended_{false};
    bool stopping_ = false; // Stop waits for the thread
    // The hand-over: the application's thread writes handed_ and counts
    // handCount_ up holding handMutex_; the thread copies it when the
    // count moved, if it gets the lock at once (else at its next turn).
    // sentCount_ is the count of the one it sent last.
    std::mutex handMutex_;
    Command handed_;
    bool handedValid_ = false;
    std::atomic<uint32_t> handCount_{0};
    // The thread's own copy.
    Command command_;
    bool commandValid_ = false;
    uint32_t copiedCount_ = 0;
    uint32_t commandCount_ = 0; // the hand-over command_ came with
    uint32_t sentCount_ = 0;
    int triesLeft_ = 0;         // of command_
    // The thread's turns.
    uint32_t pollTick_ = 0;          // when its last poll started
    bool polled_ = false;            // one went out since the start
    bool lastWasCommand_ = false;
    bool commandSincePoll_ = false;
    // The ring: the thread writes slot head_ % slotCount_, then publishes
    // head_; the application's thread reads slot tail_ % slotCount_, then publishes
    // tail_. Both count up without wrapping back (64 bits). Made at the
    // first Start.
    int slotCount_ = kSlots;
    std::vector<PolledAnswer> slots_;
    std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> tail_{0};
    // The wake: an eventfd read by a notifier on the application's thread,
    // or (without one) a call queued to that thread's event loop.
    int wakeFd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    std::unique_ptr<class QObject> context_;
};
