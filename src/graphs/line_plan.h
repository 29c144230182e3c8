// The acquisition's plan on the line in use: at which sample period a
// recording runs, how long the line may pause before a planned command,
// and how long a step must wait for the step analysis to have figures.
//
// The device keeps its newest kRecords samples; whatever goes on
// the line between the arrivals of two polls (the next poll's own
// exchange, a test command, a set-point write) has to fit in what those
// samples span, or samples are lost. What an exchange takes is its bytes'
// time on the wire (11 bits a byte at the line's baud rate) and the turn
// the line measured for it: the device's reply delay and the port's
// hand-over between request and answer. The plan keeps a margin on top
// for what neither shows: a loaded PC that wakes the exchange timer late,
// a device slower on one answer than on the last ones.
//
// Plain numbers in, plain numbers out: the windows and the tests give the
// line and the measured turns, the plan says what follows. Every recording
// is planned here, the live trend's polls alone as a valve test's: the
// device's constants and the line's are defined here once.
#pragma once

#include <cstdint>

// What the line measured: the turn (ms beyond the bytes' wire time) of its
// recent good exchanges; none yet when no exchange was measured.
struct LineTurns {
    bool modem = false;         // HART modem at 1200 baud, else RS232 at 57600
    double turnMs = -1;         // measured turn; negative: none measured
    double measuredPollMs = -1; // a whole poll turn measured in this recording; negative: none
};

class LinePlan {
public:
    // The device's sample tick and the records a block carries.
    static constexpr double kTickMs = 15.6;
    static constexpr int kRecords = 7;
    // The exchange timer's tick: a turn may start one tick late, and a
    // planned command is looked at once a tick.
    static constexpr double kTimerMs = 5;
    // The turn taken when the line has measured none: the longest a HART
    // device may take to start its answer and the port to turn the line
    // round (about 28 bit times and the modem's carrier), ms.
    static constexpr double kUnmeasuredTurnMs = 50;
    // The margin kept on the line's time: a share of what the exchanges
    // take (a slower answer than the measured ones), and a pause of a
    // loaded PC that wakes the exchange timer late.
    static constexpr double kMarginShare = 0.25;
    static constexpr double kLoadPauseMs = 60;
    // Samples a step's plateau needs for the step analysis's figures.
    static constexpr int kPlateauSamples = 20;
    // The plateau's last stretch the settle measure looks at, ms.
    static constexpr double kSettleWindowMs = 1000;
    // The rate multiplier's range.
    static constexpr int kMaxRate = 255;

    explicit LinePlan(const LineTurns &turns) : turns_(turns) {}

    bool modem() const { return turns_.modem; }
    double baud() const { return turns_.modem ? 1200.0 : 57600.0; }
    // Ms the bytes take on the wire.
    double wireMs(int bytes) const;
    // The turn counted for each exchange: the measured one, else the
    // unmeasured default.
    double turnMs() const;
    // Ms an exchange of that many bytes (request and answer) takes.
    double exchangeMs(int bytes) const { return wireMs(bytes) + turnMs(); }
    // A poll's turn: measured in this recording when it was, else
    // estimated from its bytes; the timer's tick after it.
    double pollTurnMs(int pollBytes) const;
    // What the device's records span at a sample period, less the timer's
    // tick a poll may start late.
    static double spanMs(double periodMs);
    // The margin kept on lineMs of the line's time: its share, and the
    // pause of a loaded PC.
    static double marginMs(double lineMs);
    // What the line must be given between two polls' arrivals for a poll
    // and an exchange of exchangeMs (0: none): both, and the margin.
    double neededMs(double pollMs, double exchangeMs) const;
    // The longest a poll may follow the one before (from send to send) at
    // that period when an exchange of exchangeMs (0: none) goes between
    // them: the span less the margin on the poll and that exchange.
    static double pollGapMs(double periodMs, double pollMs, double exchangeMs);
    // The lowest rate from `from` to `cap` whose span holds neededMs; 0
    // when none does.
    int rateFor(double pollMs, double exchangeMs, int from, int cap) const;
    // The lowest rate from `from` to `cap` whose span holds a poll alone,
    // with no margin (0 when none does): the live trend's polls, which go
    // out from a thread of their own, and whose rate the trend's loss
    // check raises when samples get lost.
    static int rateForPolls(double pollMs, int from, int cap);
    // The longest the line may pause after a poll before a command at that
    // period (a poll and the command, with the margin, must still fit);
    // never negative.
    double holdMs(double periodMs, double pollMs, double commandMs) const;
    // Samples at a plateau's start the settle measure does not count: it
    // starts on the plateau's third sample.
    static constexpr int kPlateauUncounted = 2;
    // The shortest step wait (ms) whose plateau keeps the samples the step
    // analysis counts when the step command takes commandMs on the line:
    // the sample in which the command arrives, the two uncounted ones and
    // the samples needed (or the last second with them before it), and the
    // command's own time, by which a step may reach the device later than
    // the next one; rounded up to a tenth of a second.
    static double shortestStepWaitMs(double periodMs, double commandMs);
    // The longest turn at which a poll and an exchange of exchangeBytes
    // (each its bytes' wire time and that turn) still fit, with the
    // margin, in what the device's records span at that period: a line
    // slower to answer makes the plan take a longer period. 0 when not
    // even their bytes fit.
    double largestTurnMs(double periodMs, int pollBytes, int exchangeBytes) const;
    // The longest a command of commandBytes takes on the line (with the
    // timer's tick) in a recording at that period: at the largest turn.
    double longestCommandMs(double periodMs, int pollBytes, int commandBytes) const
    {
        return wireMs(commandBytes) + largestTurnMs(periodMs, pollBytes, commandBytes) + kTimerMs;
    }

private:
    LineTurns turns_;
};

// What the line does next while a test command of a recording waits:
// a poll, the command, or nothing for a timer's tick.
enum class LineTurn { Poll, Command, Hold };

// The turns around a planned command, as the window's exchange timer and
// the poll thread both take them, from the recording's period and what a
// poll and the command each take on the line with the tick after them.
struct CommandTurns {
    double periodMs = 0;
    double pollTurnMs = 0;
    double commandTurnMs = 0;

    // How long after the last poll's start the next poll may start, less
    // the command when it goes first (ms): the plan's poll gap, with the
    // command counted when it goes first or went since that poll.
    double latestPollMs(bool commandFirst, bool commandSincePoll) const;
    // remainingMs: until the command is due (its planned time less half a
    // period, so that the device's next sample after its arrival is the
    // one nearest to that time); sincePollMs: since the last poll started.
    LineTurn plannedTurn(double remainingMs, double sincePollMs, bool commandSincePoll) const;
    // After a command's answer: whether the next poll goes at once, as it
    // would fall late after the one before were it to wait for a tick and
    // a loaded PC's pause.
    bool pollAtOnceAfterCommand(double sincePollMs) const;
};
