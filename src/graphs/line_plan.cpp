#include "graphs/line_plan.h"

#include "link/line_turns.h"

#include <algorithm>
#include <cmath>

double LinePlan::wireMs(int bytes) const { return lineWireMs(bytes, baud()); }

double LinePlan::turnMs() const { return turns_.turnMs >= 0 ? turns_.turnMs : kUnmeasuredTurnMs; }

double LinePlan::pollTurnMs(int pollBytes) const
{
    const double estimated = exchangeMs(pollBytes);
    const double ms = turns_.measuredPollMs > 0 ? std::max(turns_.measuredPollMs, wireMs(pollBytes)) : estimated;
    return ms + kTimerMs;
}

double LinePlan::spanMs(double periodMs) { return kRecords * periodMs - 2 * kTimerMs; }

double LinePlan::marginMs(double lineMs) { return std::max(0.0, lineMs) * kMarginShare + kLoadPauseMs; }

double LinePlan::neededMs(double pollMs, double exchangeMs) const
{
    const double line = pollMs + std::max(0.0, exchangeMs);
    return line + marginMs(line);
}

double LinePlan::pollGapMs(double periodMs, double pollMs, double exchangeMs)
{
    return spanMs(periodMs) - marginMs(pollMs + std::max(0.0, exchangeMs));
}

int LinePlan::rateFor(double pollMs, double exchangeMs, int from, int cap) const
{
    const double needed = neededMs(pollMs, exchangeMs);
    for (int rate = std::max(1, from); rate <= std::min(cap, kMaxRate); ++rate)
        if (spanMs(rate * kTickMs) >= needed)
            return rate;
    return 0;
}

int LinePlan::rateForPolls(double pollMs, int from, int cap)
{
    for (int rate = std::max(1, from); rate <= std::min(cap, kMaxRate); ++rate)
        if (spanMs(rate * kTickMs) >= pollMs)
            return rate;
    return 0;
}

double LinePlan::holdMs(double periodMs, double pollMs, double commandMs) const
{
    return std::max(0.0, spanMs(periodMs) - neededMs(pollMs, commandMs));
}

double LinePlan::shortestStepWaitMs(double periodMs, double commandMs)
{
    const double plateau = std::max((kPlateauSamples + kPlateauUncounted + 1) * periodMs,
                                    kSettleWindowMs + (kPlateauUncounted + 2) * periodMs);
    const double ms = plateau + std::max(0.0, commandMs);
    return std::ceil(ms / 100.0 - 1e-9) * 100.0;
}

double LinePlan::largestTurnMs(double periodMs, int pollBytes, int exchangeBytes) const
{
    // neededMs of the two exchanges, (poll + exchange) x (1 + share) + the
    // pause, within the span; each exchange counts the turn once.
    const double line = (spanMs(periodMs) - kLoadPauseMs) / (1 + kMarginShare);
    return std::max(0.0, (line - wireMs(pollBytes) - wireMs(exchangeBytes)) / 2);
}

double CommandTurns::latestPollMs(bool commandFirst, bool commandSincePoll) const
{
    const bool between = commandFirst || commandSincePoll;
    return LinePlan::pollGapMs(periodMs, pollTurnMs, between ? commandTurnMs : 0) - (commandFirst ? commandTurnMs : 0);
}

LineTurn CommandTurns::plannedTurn(double remainingMs, double sincePollMs, bool commandSincePoll) const
{
    if (remainingMs <= 0)
        return LineTurn::Command;
    // The line is brought to the command's time by pauses after the polls
    // that still end before it. No pause lets the next poll fall later
    // after the last one than the plan allows, counted from that poll's
    // start: with the command when it goes before the next poll, or went
    // already since the last one, so that no pause costs a sample.
    const double poll = std::max(pollTurnMs, 1.0);
    const int polls = int(remainingMs / poll);
    const double excess = remainingMs - polls * poll;
    if (excess > LinePlan::kTimerMs &&
        sincePollMs + LinePlan::kTimerMs <= latestPollMs(polls == 0, commandSincePoll))
        return LineTurn::Hold;
    if (polls > 0)
        return LineTurn::Poll;
    // No poll ends before the command's time and the line may pause no
    // longer: the command goes now or after one more poll, whichever is
    // nearer its time.
    return excess <= poll - excess ? LineTurn::Command : LineTurn::Poll;
}

bool CommandTurns::pollAtOnceAfterCommand(double sincePollMs) const
{
    return sincePollMs + LinePlan::kTimerMs + LinePlan::kLoadPauseMs > latestPollMs(false, true);
}
