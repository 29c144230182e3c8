// A recording's exchanges and their account, with no window: what goes on
// the line next (a poll, the valve test's command at its planned time, a
// try of it again, or a pause that brings the line to the command's time),
// the command's tries, its refusal and the hold after a lost link, the
// recording's own clock, and the losses with their cause.
//
// While the line is the recording's alone, its polls and its commands go
// out from the poll thread (GraphPollThread), which the session owns: the
// session hands the thread the command and its time, and takes what came,
// in order, decoding it through the acquisition. Whatever the window's
// thread is doing meanwhile (painting, an analysis, a message box, a busy
// PC that wakes it late) reaches no exchange. When the thread cannot run
// (the line lost and tried again, the manual move, another window's
// exchange, a port that cannot be lent), the window's exchange timer takes
// the same turns, decided here by the same plan (LinePlan, CommandTurns).
#pragma once

#include "graphs/graph_acq.h"
#include "graphs/graph_poll_thread.h"
#include "graphs/line_plan.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class RecordingSession {
public:
    // The acquisition decodes; running: whether the recording runs (the
    // window's flag, read only).
    RecordingSession(GraphAcquisition &acquisition, const bool &running) : acquisition_(acquisition), running_(running) {}

    // ---- the line's plan
    static bool ModemLine();
    // Bytes of one poll's exchange with the command and family in use.
    static int PollBytes();
    // Bytes of a test command's exchange: its frame and the bare
    // acknowledgement.
    static int32_t CommandBytes(int32_t frameLen);
    // The line's plan as the recording knows it now: the line in use, its
    // measured turns and this recording's longest poll turn.
    LinePlan Plan() const;
    double PollTurnMs() const;
    double CommandTurnMs() const;
    CommandTurns Turns() const;

    // ---- a recording
    // A start: measured turns, lateness, losses, the planned command and
    // the hold forgotten.
    void Begin();
    // The time base is fixed by the next block, and with it the clock.
    void ClockFromNextBlock()
    {
        zeroTick_.reset();
        earliestZero_.reset();
        latestZero_.reset();
    }
    // A stop: nothing of a run's commands outlives its recording.
    void End();
    // The recording's time now on the samples' scale (ms); -1 before the
    // first block. Each block's newest record is the device's newest sample
    // when the poll arrived: (the tick its poll went on the line - record
    // time) is the tick of time zero, or up to a sample period later (the
    // sample was taken up to a period before the poll came). So the
    // earliest of them is the zero, unless it lies more than a period
    // before the latest one: a block timed early (a poll stamped before a
    // wait, records timed at a period they were not taken at) then cannot
    // move the clock; the latest less a period is taken.
    double TimeMs() const;
    // A block was decoded (newestMs: the newest sample's time, -1 none).
    void BlockDecoded(bool newSamples, double newestMs);

    // ---- the exchanges
    // A poll of the window's timer went on the line at tick / a poll
    // ended (either path), timed from when it went on the line.
    void PollWentOut(uint32_t tick);
    void PollEnded(uint32_t started, uint32_t ended);
    // When the last poll went on the line.
    uint32_t PollTick() const { return pollTick_; }
    // Ms since the last poll went out.
    double SincePollMs() const;
    // A test command goes out at tick / its exchange ended (either path).
    void CommandGoesOut(uint32_t tick);
    void CommandEnded(uint32_t started, uint32_t ended);
    // The last exchange (poll or test command) was answered by the device.
    bool Answered() const;
    // What the window's timer does at its turn, and what a test's call
    // for the next exchange does (no command waiting: a poll while
    // running, else nothing).
    LineTurn TimerTurn() const;
    std::optional<LineTurn> ContinueTurn() const;

    // ---- the valve test's command
    static constexpr int32_t kCommandTries = 5;
    // A new command (in gTestFrame) waits for its acknowledgement.
    void Request();
    // It goes out when the recording's time reaches atMs.
    void PlanAt(double atMs) { commandAtMs_ = atMs; }
    // What runs when the command waiting goes on the line (its first try),
    // once; a command dropped before it went out never runs it.
    void WhenGoesOut(std::function<void()> f) { whenGoesOut_ = std::move(f); }
    // A command planned, waiting for its time.
    bool Planned() const;
    // The command waiting for its acknowledgement is dropped.
    void Cancel();
    // Whether the timer's path may send it now.
    bool MaySend() const;
    bool TriesSpent() const { return acquisition_.m_bTestCmdReq && commandTries_ >= kCommandTries; }
    int32_t Tries() const { return commandTries_; }
    double LatenessMs() const { return commandLatenessMs_; }
    // Ms since the command waiting went out first; 0 when none waits or it
    // waits for its time.
    int32_t AwaitingMs() const;
    // How long before its time a planned command is to be handed over by a
    // caller that looks every tickMs.
    int32_t LeadMs(int32_t tickMs) const;
    // After a lost link during a valve test no command goes out until the
    // test has checked the device that answers again.
    bool Held() const { return commandsHeld_; }
    void Hold() { commandsHeld_ = true; }
    // The test checked the device: a command held goes out at the next
    // turn, its tries and its wait for the acknowledgement counted anew.
    void Release();

    // ---- the poll thread
    GraphPollThread &Poller() { return poller_; }
    const GraphPollThread &Poller() const { return poller_; }
    // Starts the thread's polls (and hands it the command waiting); false
    // when the port cannot be lent.
    bool StartPolls(int pauseMs, std::function<void()> answered, std::function<void()> reclaim);
    // The thread stopped: a command handed over and not sent goes by the
    // timer's turns.
    void PollsStopped() { commandHanded_ = false; }
    // Decodes one answer the thread queued, with its account. The answer
    // of a command that a newer one replaced since it was handed over is
    // decoded for the link alone: it is not the newer one's.
    void TakeAnswer(const PolledAnswer &a);
    // Hands the thread the command waiting, once a try: it sends it at its
    // time between its polls, with its tries.
    void HandCommand();

    // ---- what the recording lost, and why
    enum class LossReason {
        Overrun,              // the device's buffer ran over before it was polled
        OverrunAfterNoAnswer, // ... while an answer was lost (an exchange went unanswered)
        LinkLost,             // the device was silent (the link lost) that long
        AnswerDroppedLate,    // an answer came whole after its exchange had ended, and this
                              // program dropped it
    };
    struct LossRecord {
        LossReason reason;
        double fromMs = 0; // chart time of the first sample lost
        double toMs = 0;   // and of the last
        int32_t samples = 0;
    };
    static QString LossWords(LossReason reason);
    // The cause of samples the device overwrote before they were polled:
    // an exchange since the last block that went unanswered, else the
    // device's counter alone.
    LossReason OverrunCause() const
    {
        if (lateDroppedSinceBlock_)
            return LossReason::AnswerDroppedLate;
        return noAnswerSinceBlock_ ? LossReason::OverrunAfterNoAnswer : LossReason::Overrun;
    }
    // Before an exchange went out, the answer an earlier one still owed came
    // whole and was dropped.
    void LateAnswerDropped() { lateDroppedSinceBlock_ = true; }
    void NoteLoss(LossReason reason, int32_t samples, double atMs);
    const std::vector<LossRecord> &Losses() const { return losses_; }

private:
    // The command waiting is forgotten, here and on the thread.
    void dropCommand();
    bool repeatDue() const;
    LineTurn plannedTurn() const;

    GraphAcquisition &acquisition_;
    const bool &running_;
    GraphPollThread poller_;
    bool commandHanded_ = false;                // handed over, its last try not taken yet
    // The thread's hand-over count of the command waiting's first
    // hand-over; none while it has not been handed over. Answers of
    // earlier hand-overs are a replaced command's.
    std::optional<uint32_t> firstHandOver_;
    std::optional<double> commandAtMs_;         // recording time of the planned command
    std::optional<uint32_t> commandSentTick_;   // tick when the command waiting went out first
    int32_t commandTries_ = 0;                  // sends of the command waiting
    bool commandsHeld_ = false;
    double commandLatenessMs_ = 0;              // planned commands' lateness, in all
    int32_t commandMaxMs_ = 0;                  // longest acknowledged command turn
    int32_t pollMaxMs_ = 0;                     // longest answered poll turn
    uint32_t pollTick_ = 0;                     // tick when the last poll went out
    std::optional<uint32_t> zeroTick_;          // tick of the recording's time zero
    std::optional<uint32_t> earliestZero_;      // the blocks' zero ticks: the earliest
    std::optional<uint32_t> latestZero_;        // and the latest
    bool commandSincePoll_ = false;
    bool lastWasCommand_ = false;
    bool noAnswerSinceBlock_ = false;
    bool lateDroppedSinceBlock_ = false;
    std::vector<LossRecord> losses_;
    std::function<void()> whenGoesOut_;
};
