// The simulated positioner's valve: the requested position as a function
// of time and the actual position that follows it.
//
// The requested position is a sequence of moves, each from its start time
// on: a linear ramp from the value in force to a target (a step when the
// ramp takes no time), or a wave around an offset that returns to the
// offset when its time is over. A move replaces every move that had not
// started yet. The actual position follows the requested position seen
// deadTimeMs earlier through a first-order lag (time constant tauMs) or,
// when omegaN is above 0, a second-order lag (damping zeta, natural
// frequency omegaN in rad/s), and never leaves the travel stops.
//
// The lag is integrated exactly over every stretch in which the delayed
// requested position is linear in time (a hold or a ramp); a wave, and a
// stretch in which the valve may reach a stop, go in sub-steps of
// kSubStepMs, each exact for the requested position drawn as a straight
// line between the sub-step's ends. A valve at rest on a hold costs one
// step whatever the time.
#pragma once

#include <cstddef>
#include <deque>

namespace sim {

class SimValve {
public:
    static constexpr double kSubStepMs = 1.0;

    double deadTimeMs = 50;
    double tauMs = 200;
    // Second-order lag in place of the first-order one when omegaN > 0.
    double zeta = 0.5;
    double omegaN = 0; // rad/s
    // Travel stops, percent.
    double travelMin = 0;
    double travelMax = 100;
    // Speed limit of set-point moves (setSetPoint): milliseconds per 100 %
    // of travel; 0 no limit.
    double limitMsPer100 = 0;

    // Puts the valve at rest at position (clamped to the stops), requested
    // at the same position; a reset to another position counts as a
    // movement (friction).
    void reset(double position, double nowMs);
    // A new set-point, reached at the speed limit (at once without one).
    void setSetPoint(double sp, double nowMs) { moveTo(sp, limitMsPer100, nowMs); }
    // The requested position goes linearly from its value at nowMs to
    // target, msPer100 milliseconds for 100 % of travel (0: at once).
    void moveTo(double target, double msPer100, double nowMs);
    // The requested position goes to offset at nowMs; from startMs on it
    // is offset + amplitude * sin(2 pi freqHz t) for durationMs, then the
    // offset again.
    void startWave(double nowMs, double startMs, double offset, double amplitude, double freqHz, double durationMs);
    // Ends a wave that runs or waits to start: the requested position goes
    // to its offset. False when there is none.
    bool stopWave(double nowMs);

    // The final value of the newest move.
    double setPoint() const;
    // The requested position at a time (the time the device asks for it,
    // before the dead time).
    double requestedAt(double timeMs) const;
    // The actual position at a time, and the direction of the last movement
    // before it (+1 opening, -1 closing, 0 none yet). The valve moves on to
    // a time after the last one asked; a time up to kKeepMs before it is
    // answered as it was then (samples taken late), an older one with the
    // oldest state kept.
    double positionAt(double timeMs, int *direction = nullptr);
    // The direction of the last movement at the last time asked.
    int direction() const { return state_.direction; }

    static constexpr double kKeepMs = 5000;

private:
    struct Move {
        double start = 0;
        double from = 0, to = 0;
        double rampMs = 0; // from -> to over rampMs, then to
        double waveMs = 0; // a wave around to for waveMs from the start
        double amplitude = 0, freqHz = 0;
        double valueAt(double s) const; // s: ms since the start
    };
    struct State {
        double time = 0;
        double position = 0;
        double speed = 0; // % per ms, second order only
        int direction = 0;
    };
    void add(const Move &m);
    size_t inForce(double t, double delay) const;
    double seenFrom(size_t k) const { return moves_[k].start + deadTimeMs; }
    bool inside(double p) const { return p >= travelMin && p <= travelMax; }
    // Moves s on to time t under the moves kept; with history, keeps a
    // state at least every kHistoryMs of the way.
    void walk(State &s, double t, std::deque<State> *history) const;
    void advance(State &s, double u0, double u1, double h) const;

    State state_;
    std::deque<State> history_; // earlier states, oldest first
    std::deque<Move> moves_;    // by start time, oldest first
};

} // namespace sim
