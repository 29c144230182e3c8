#include "sim/sim_valve.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Below this the valve is at rest (percent, percent per ms).
constexpr double kRest = 1e-9;

// The free motion of x'' + 2 zeta w x' + w^2 x = 0 over t from (e, ed).
void freeMotion(double zeta, double w, double t, double &e, double &ed)
{
    if (zeta < 1 - 1e-6) {
        const double sg = zeta * w;
        const double wd = w * std::sqrt(1 - zeta * zeta);
        const double a = e, b = (ed + sg * e) / wd;
        const double ex = std::exp(-sg * t), cs = std::cos(wd * t), sn = std::sin(wd * t);
        e = ex * (a * cs + b * sn);
        ed = ex * ((wd * b - sg * a) * cs - (sg * b + wd * a) * sn);
    } else if (zeta <= 1 + 1e-6) {
        const double a = e, b = ed + w * e, ex = std::exp(-w * t);
        e = ex * (a + b * t);
        ed = ex * (b - w * (a + b * t));
    } else {
        const double q = w * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * w + q, r2 = -zeta * w - q;
        const double c1 = (ed - r2 * e) / (r1 - r2), c2 = e - c1;
        const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
        e = c1 * e1 + c2 * e2;
        ed = r1 * c1 * e1 + r2 * c2 * e2;
    }
}

} // namespace

double SimValve::Move::valueAt(double s) const
{
    if (rampMs > 0 && s < rampMs)
        return from + (to - from) * std::max(s, 0.0) / rampMs;
    if (waveMs > 0 && s >= 0 && s < waveMs)
        return to + amplitude * std::sin(2 * kPi * freqHz * s / 1000.0);
    return to;
}

void SimValve::reset(double position, double nowMs)
{
    const double p = std::clamp(position, travelMin, travelMax);
    if (!moves_.empty() && p != state_.position)
        state_.direction = p > state_.position ? 1 : -1;
    state_.position = p;
    state_.speed = 0;
    state_.time = nowMs;
    history_.clear();
    moves_.clear();
    Move m;
    m.start = nowMs - deadTimeMs - 1;
    m.from = m.to = position;
    moves_.push_back(m);
}

void SimValve::add(const Move &m)
{
    while (!moves_.empty() && moves_.back().start > m.start)
        moves_.pop_back();
    moves_.push_back(m);
}

void SimValve::moveTo(double target, double msPer100, double nowMs)
{
    positionAt(nowMs);
    Move m;
    m.start = nowMs;
    m.from = requestedAt(nowMs);
    m.to = target;
    m.rampMs = msPer100 > 0 ? std::abs(target - m.from) * msPer100 / 100.0 : 0;
    add(m);
}

void SimValve::startWave(double nowMs, double startMs, double offset, double amplitude, double freqHz,
                         double durationMs)
{
    positionAt(nowMs);
    Move hold;
    hold.start = nowMs;
    hold.from = hold.to = offset;
    add(hold);
    if (durationMs > 0 && freqHz > 0) {
        Move w = hold;
        w.start = std::max(startMs, nowMs);
        w.waveMs = durationMs;
        w.amplitude = amplitude;
        w.freqHz = freqHz;
        add(w);
    }
}

bool SimValve::stopWave(double nowMs)
{
    if (moves_.empty())
        return false;
    for (size_t k = inForce(nowMs, 0); k < moves_.size(); ++k) {
        const Move &m = moves_[k];
        if (m.waveMs > 0 && nowMs < m.start + m.waveMs) {
            const double offset = m.to;
            positionAt(nowMs);
            Move hold;
            hold.start = nowMs;
            hold.from = hold.to = offset;
            add(hold);
            return true;
        }
    }
    return false;
}

double SimValve::setPoint() const { return moves_.empty() ? 0 : moves_.back().to; }

size_t SimValve::inForce(double t, double delay) const
{
    size_t k = 0;
    while (k + 1 < moves_.size() && moves_[k + 1].start + delay <= t)
        ++k;
    return k;
}

double SimValve::requestedAt(double timeMs) const
{
    if (moves_.empty())
        return 0;
    const size_t k = inForce(timeMs, 0);
    return moves_[k].valueAt(timeMs - moves_[k].start);
}

double SimValve::positionAt(double timeMs, int *direction)
{
    State s = state_;
    if (moves_.empty()) {
    } else if (timeMs >= state_.time) {
        if (timeMs > state_.time && (history_.empty() || history_.back().time < state_.time))
            history_.push_back(state_);
        walk(state_, timeMs, &history_);
        while (history_.size() > 1 && history_[1].time <= state_.time - kKeepMs)
            history_.pop_front();
        // Moves no state kept needs any more go, keeping the one in force.
        const double oldest = history_.empty() ? state_.time : history_.front().time;
        while (moves_.size() > 1 && seenFrom(1) <= oldest)
            moves_.pop_front();
        s = state_;
    } else {
        // A time already passed: from the newest state kept before it.
        auto it = std::upper_bound(history_.begin(), history_.end(), timeMs,
                                   [](double t, const State &h) { return t < h.time; });
        if (it != history_.begin()) {
            s = *std::prev(it);
            walk(s, timeMs, nullptr);
        } else if (!history_.empty()) {
            s = history_.front();
        }
    }
    if (direction)
        *direction = s.direction;
    return s.position;
}

void SimValve::walk(State &s, double t, std::deque<State> *history) const
{
    // Kept at least this often, so that a time passed is answered from a
    // state near it.
    constexpr double kHistoryMs = 50;
    // Walk to t in stretches in which the delayed requested position is
    // one piece of one move. Every boundary is the same sum each time it
    // is computed (start + dead time + ramp or wave time), so a stretch
    // never has zero length through rounding and the walk always moves on.
    while (s.time < t) {
        const size_t k = inForce(s.time, deadTimeMs);
        const Move &m = moves_[k];
        const double seen = seenFrom(k);
        double end = t;
        if (k + 1 < moves_.size())
            end = std::min(end, seenFrom(k + 1));
        const bool seenYet = s.time >= seen;
        const bool ramping = seenYet && m.rampMs > 0 && s.time < seen + m.rampMs;
        const bool waving = seenYet && m.waveMs > 0 && s.time < seen + m.waveMs;
        if (!seenYet)
            end = std::min(end, seen);
        if (ramping)
            end = std::min(end, seen + m.rampMs);
        if (waving)
            end = std::min(end, seen + m.waveMs);
        // A hold takes its value as it stands, not from a time that
        // rounding may have put a hair inside the ramp before it.
        const bool hold = !ramping && !waving;
        const double u0 = hold ? (seenYet ? m.to : m.valueAt(-1)) : m.valueAt(s.time - seen);
        double u1 = hold ? u0 : m.valueAt(end - seen);
        bool whole = false;
        if (hold && omegaN > 0) {
            const bool settled = std::abs(s.position - u0) < kRest && std::abs(s.speed) < kRest;
            const bool onStop = s.speed == 0 && ((s.position >= travelMax && u0 >= travelMax) ||
                                                 (s.position <= travelMin && u0 <= travelMin));
            if (settled || onStop) {
                s.position = std::clamp(u0, travelMin, travelMax);
                s.speed = 0;
                whole = true;
            }
        } else if (!waving && omegaN <= 0) {
            // A first-order lag heads for a hold monotonically and stays
            // within the stops when its input does: no stop to meet.
            whole = hold || (inside(u0) && inside(u1) && inside(s.position));
        }
        if (!whole && end - s.time > kSubStepMs) {
            end = s.time + kSubStepMs;
            if (!hold)
                u1 = m.valueAt(end - seen);
        }
        if (!(whole && omegaN > 0))
            advance(s, u0, u1, end - s.time);
        s.time = end;
        if (history && (history->empty() || s.time - history->back().time >= kHistoryMs))
            history->push_back(s);
    }
}

void SimValve::advance(State &s, double u0, double u1, double h) const
{
    const double before = s.position;
    double rate = 0;
    if (omegaN > 0) {
        const double w = omegaN / 1000.0; // rad per ms
        const double b = (u1 - u0) / h;
        // The input u0 + b s is followed by c + b s; the rest moves freely.
        const double c = u0 - 2 * zeta * b / w;
        double e = s.position - c, ed = s.speed - b;
        freeMotion(zeta, w, h, e, ed);
        s.position = c + b * h + e;
        s.speed = b + ed;
        rate = s.speed;
    } else if (tauMs > 0) {
        const double b = (u1 - u0) / h;
        s.position = u0 + b * (h - tauMs) + (s.position - u0 + b * tauMs) * std::exp(-h / tauMs);
        rate = (u1 - s.position) / tauMs;
    } else {
        s.position = u1;
        rate = (u1 - before) / h;
    }
    if (s.position > travelMax || s.position < travelMin) {
        s.position = std::clamp(s.position, travelMin, travelMax);
        s.speed = 0;
    }
    if (rate > kRest)
        s.direction = 1;
    else if (rate < -kRest)
        s.direction = -1;
}

} // namespace sim
