#include "graphs/recording_session.h"

#include "common/util.h"
#include "link/line_turns.h"
#include "link/link_state.h"
#include "mainwin/run_state.h"
#include "params/sw_version.h"
#include "platform/port_library.h"

#include <algorithm>
#include <cmath>

namespace {
// Time kept free before a planned test command beyond the longest poll
// turn: the exchange timer's tick and a little.
constexpr int32_t kHoldMarginMs = 2 * int32_t(LinePlan::kTimerMs);
} // namespace

// ---- the line's plan -----------------------------------------------------------

bool RecordingSession::ModemLine() { return gModCom == 1; }

int RecordingSession::PollBytes()
{
    return GraphPollExchangeBytes(GraphAcquisition::GraphPollCommand(), gDeviceSWVersion.Family);
}

int32_t RecordingSession::CommandBytes(int32_t frameLen)
{
    // The bare acknowledgement: 5 preambles, delimiter, address, command,
    // byte count, response code, status and checksum.
    constexpr int32_t kAck = 5 + 1 + 5 + 1 + 1 + 2 + 1;
    return frameLen + kAck;
}

LinePlan RecordingSession::Plan() const
{
    LineTurns t;
    t.modem = ModemLine();
    t.turnMs = recentLineTurnMs();
    t.measuredPollMs = pollMaxMs_ > 0 ? double(pollMaxMs_) : -1;
    return LinePlan(t);
}

double RecordingSession::PollTurnMs() const { return Plan().pollTurnMs(PollBytes()); }

double RecordingSession::CommandTurnMs() const
{
    const int32_t len = std::clamp<int32_t>(gTestFrameLen, 0, int32_t(gTestFrame.size()));
    const double ms = std::max(double(commandMaxMs_), Plan().exchangeMs(CommandBytes(len)));
    return ms + LinePlan::kTimerMs;
}

CommandTurns RecordingSession::Turns() const
{
    CommandTurns t;
    t.periodMs = acquisition_.m_TimeInterval;
    t.pollTurnMs = PollTurnMs();
    t.commandTurnMs = CommandTurnMs();
    return t;
}

// ---- a recording --------------------------------------------------------------------

void RecordingSession::Begin()
{
    pollMaxMs_ = 0;
    commandMaxMs_ = 0;
    commandLatenessMs_ = 0;
    commandAtMs_.reset();
    losses_.clear();
    noAnswerSinceBlock_ = false;
    lateDroppedSinceBlock_ = false;
    commandsHeld_ = false;
}

void RecordingSession::End()
{
    // A command not acknowledged by now is never sent again (a later live
    // graph would move a valve nobody expects to move); a refusal stays
    // for the run to read.
    dropCommand();
    commandsHeld_ = false;
}

void RecordingSession::dropCommand()
{
    poller_.DropCommand();
    commandHanded_ = false;
    firstHandOver_.reset();
    acquisition_.m_bTestCmdReq = false;
    commandAtMs_.reset();
    commandSentTick_.reset();
    commandTries_ = 0;
    whenGoesOut_ = nullptr;
}

double RecordingSession::TimeMs() const
{
    if (!zeroTick_)
        return -1;
    return double(int32_t(GetTickCount() - *zeroTick_));
}

void RecordingSession::BlockDecoded(bool newSamples, double newestMs)
{
    noAnswerSinceBlock_ = false;
    lateDroppedSinceBlock_ = false;
    if (!newSamples || newestMs < 0)
        return;
    const uint32_t zero = pollTick_ - uint32_t(std::lround(newestMs));
    if (!earliestZero_ || int32_t(zero - *earliestZero_) < 0)
        earliestZero_ = zero;
    if (!latestZero_ || int32_t(zero - *latestZero_) > 0)
        latestZero_ = zero;
    const uint32_t floor = *latestZero_ - uint32_t(std::lround(std::max(0.0, acquisition_.m_TimeInterval)));
    zeroTick_ = int32_t(*earliestZero_ - floor) < 0 ? floor : *earliestZero_;
}

// ---- the exchanges --------------------------------------------------------------------

void RecordingSession::PollWentOut(uint32_t tick)
{
    pollTick_ = tick;
    commandSincePoll_ = false;
}

double RecordingSession::SincePollMs() const { return double(ElapsedMs(pollTick_)); }

void RecordingSession::PollEnded(uint32_t started, uint32_t ended)
{
    if (!Answered())
        noAnswerSinceBlock_ = true;
    lastWasCommand_ = false;
    // Turns that found no answer (a lost link) are not what a command waits
    // behind.
    if (acquisition_.m_LastResult == PortOk)
        pollMaxMs_ = std::max(pollMaxMs_, ElapsedMsBetween(started, ended));
}

void RecordingSession::CommandGoesOut(uint32_t tick)
{
    if (Planned() && zeroTick_)
        commandLatenessMs_ += double(int32_t(tick - *zeroTick_)) + acquisition_.m_TimeInterval / 2 - *commandAtMs_;
    commandAtMs_.reset();
    // The first try starts the wait for the acknowledgement; a repeat does not.
    if (!commandSentTick_)
        commandSentTick_ = tick;
    ++commandTries_;
    acquisition_.m_TestCmdRefusal = 0;
    if (whenGoesOut_) {
        const std::function<void()> f = std::move(whenGoesOut_);
        whenGoesOut_ = nullptr;
        f();
    }
}

void RecordingSession::CommandEnded(uint32_t started, uint32_t ended)
{
    lastWasCommand_ = true;
    commandSincePoll_ = true;
    if (!Answered())
        noAnswerSinceBlock_ = true;
    if (!acquisition_.m_bTestCmdReq && acquisition_.m_TestCmdRefusal == 0) {
        commandMaxMs_ = std::max(commandMaxMs_, ElapsedMsBetween(started, ended));
        commandSentTick_.reset();
    }
}

bool RecordingSession::Answered() const
{
    // A block, a damaged block whose records carry their own checks, or a
    // refusal: the device answered this exchange.
    const int16_t err = acquisition_.m_Rx.ErrCode;
    return acquisition_.m_LastResult == PortOk && (err == 0 || err == 1 || err == 7);
}

LineTurn RecordingSession::plannedTurn() const
{
    const double now = TimeMs();
    if (now < 0)
        return LineTurn::Poll;
    const double remaining = *commandAtMs_ - acquisition_.m_TimeInterval / 2 - now;
    return Turns().plannedTurn(remaining, ElapsedMs(pollTick_), commandSincePoll_);
}

bool RecordingSession::repeatDue() const
{
    // A command that went out and was not acknowledged is tried again at
    // the timer's next turn after a poll.
    return acquisition_.m_bTestCmdReq && !Planned() && commandSentTick_ && !lastWasCommand_ && !commandsHeld_ &&
           commandTries_ < kCommandTries;
}

LineTurn RecordingSession::TimerTurn() const
{
    if (Planned() && !commandsHeld_)
        return plannedTurn();
    return repeatDue() ? LineTurn::Command : LineTurn::Poll;
}

std::optional<LineTurn> RecordingSession::ContinueTurn() const
{
    if (Planned() && !commandsHeld_)
        return plannedTurn();
    if (acquisition_.m_bTestCmdReq && !commandsHeld_ && commandTries_ < kCommandTries)
        return LineTurn::Command;
    if (running_)
        return LineTurn::Poll;
    return std::nullopt;
}

// ---- the valve test's command ------------------------------------------------------

void RecordingSession::Request()
{
    whenGoesOut_ = nullptr;
    acquisition_.m_bTestCmdReq = true;
    commandSentTick_.reset();
    commandTries_ = 0;
    acquisition_.m_TestCmdRefusal = 0;
    // A new command: it replaces one handed over to the poll thread.
    commandHanded_ = false;
    firstHandOver_.reset();
    HandCommand();
}

bool RecordingSession::Planned() const { return running_ && commandAtMs_ && acquisition_.m_bTestCmdReq; }

void RecordingSession::Cancel()
{
    dropCommand();
    acquisition_.m_TestCmdRefusal = 0;
}

bool RecordingSession::MaySend() const { return !acquisition_.m_bBusy && !commandsHeld_ && commandTries_ < kCommandTries; }

int32_t RecordingSession::AwaitingMs() const
{
    if (!acquisition_.m_bTestCmdReq || Planned() || !commandSentTick_)
        return 0;
    return ElapsedMs(*commandSentTick_);
}

int32_t RecordingSession::LeadMs(int32_t tickMs) const
{
    // Each pause after a poll may last what the plan allows after a poll
    // alone; the pauses together have to make up at most one poll turn.
    const double poll = PollTurnMs();
    const double holdEach = Plan().holdMs(acquisition_.m_TimeInterval, poll, 0);
    const double holds = holdEach > LinePlan::kTimerMs ? std::min(8.0, std::ceil(poll / holdEach)) : 1.0;
    return tickMs + int32_t(std::ceil((holds + 1) * poll)) + kHoldMarginMs;
}

void RecordingSession::Release()
{
    commandsHeld_ = false;
    // The device answers again and was checked: the command held goes out
    // at its next turn with its tries, and its acknowledgement is waited
    // for from now. Its tries before, on a silent line, and the time it
    // was held say nothing of whether the device takes it.
    if (acquisition_.m_bTestCmdReq && commandSentTick_) {
        commandSentTick_ = GetTickCount();
        commandTries_ = 0;
    }
    HandCommand();
}

// ---- the poll thread ------------------------------------------------------------------

bool RecordingSession::StartPolls(int pauseMs, std::function<void()> answered, std::function<void()> reclaim)
{
    GraphPollThread::Poll poll;
    poll.longAddr = acquisition_.m_LongAddr;
    poll.cmd = GraphAcquisition::GraphPollCommand();
    poll.rate = acquisition_.m_Rate;
    poll.counter = acquisition_.m_CounterByte;
    if (!poller_.Start(poll, pauseMs, std::move(answered), std::move(reclaim)))
        return false;
    commandHanded_ = false;
    HandCommand();
    return true;
}

void RecordingSession::TakeAnswer(const PolledAnswer &a)
{
    if (a.lateAnswerDropped)
        LateAnswerDropped();
    if (a.command && (!firstHandOver_ || int32_t(a.handOver - *firstHandOver_) < 0)) {
        // A replaced command's answer: the device answered (the link's
        // supervision), and what it says of that command is no news of
        // the one waiting now.
        const bool waiting = acquisition_.m_bTestCmdReq;
        const uint8_t refusal = acquisition_.m_TestCmdRefusal;
        acquisition_.TakePolledAnswer(a);
        acquisition_.m_bTestCmdReq = waiting;
        acquisition_.m_TestCmdRefusal = refusal;
        if (!Answered())
            noAnswerSinceBlock_ = true;
        return;
    }
    if (a.command) {
        // After the thread's last try of the command a try still due is
        // handed over again.
        if (a.final)
            commandHanded_ = false;
        CommandGoesOut(a.sentTick);
        acquisition_.TakePolledAnswer(a);
        CommandEnded(a.sentTick, a.endTick);
    } else {
        pollTick_ = a.sentTick;
        commandSincePoll_ = false;
        acquisition_.TakePolledAnswer(a);
        PollEnded(a.sentTick, a.endTick);
    }
}

void RecordingSession::HandCommand()
{
    if (!poller_.Running() || commandHanded_ || !acquisition_.m_bTestCmdReq || commandsHeld_ || commandTries_ >= kCommandTries)
        return;
    GraphPollThread::Command c;
    if (Planned()) {
        // Its time is known on the tick count from the recording's first
        // block on; until then the thread polls.
        if (!zeroTick_)
            return;
        c.planned = true;
        c.dueTick = *zeroTick_ + uint32_t(int32_t(std::lround(*commandAtMs_ - acquisition_.m_TimeInterval / 2)));
    }
    c.len = std::clamp<int>(gTestFrameLen, 0, int(std::min(gTestFrame.size(), c.frame.size())));
    std::copy_n(gTestFrame.begin(), c.len, c.frame.begin());
    c.turns = Turns();
    c.tries = kCommandTries - commandTries_;
    const uint32_t handOver = poller_.HandCommand(c);
    if (!firstHandOver_)
        firstHandOver_ = handOver;
    commandHanded_ = true;
}

// ---- losses ----------------------------------------------------------------------------

QString RecordingSession::LossWords(LossReason reason)
{
    switch (reason) {
    case LossReason::Overrun: return QStringLiteral("the device's buffer ran over before it was polled");
    case LossReason::OverrunAfterNoAnswer:
        return QStringLiteral("the device's buffer ran over while an answer was lost");
    case LossReason::AnswerDroppedLate:
        return QStringLiteral("an answer came whole after its wait and this program dropped it");
    case LossReason::LinkLost: break;
    }
    return QStringLiteral("the device did not answer");
}

void RecordingSession::NoteLoss(LossReason reason, int32_t samples, double atMs)
{
    if (samples <= 0)
        return;
    losses_.push_back(LossRecord{reason, atMs, atMs + (samples - 1) * acquisition_.m_TimeInterval, samples});
}
