#include "sim/sim_valve.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Moves kept after the valve has passed them, so that a sample asked for a
// little late still finds the requested position of its time.
constexpr double kKeepMs = 5000;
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
    if (!moves_.empty() && p != position_)
        direction_ = p > position_ ? 1 : -1;
    position_ = p;
    speed_ = 0;
    time_ = nowMs;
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

double SimValve::positionAt(double nowMs)
{
    if (moves_.empty() || nowMs <= time_)
        return position_;
    // Walk from the last update to now in stretches in which the delayed
    // requested position is one piece of one move. Every boundary is the
    // same sum each time it is computed (start + dead time + ramp or wave
    // time), so a stretch never has zero length through rounding and the
    // walk always moves on.
    while (time_ < nowMs) {
        const size_t k = inForce(time_, deadTimeMs);
        const Move &m = moves_[k];
        const double seen = seenFrom(k);
        double end = nowMs;
        if (k + 1 < moves_.size())
            end = std::min(end, seenFrom(k + 1));
        bool waving = false;
        if (time_ < seen) {
            end = std::min(end, seen);
        } else {
            if (m.rampMs > 0 && time_ < seen + m.rampMs)
                end = std::min(end, seen + m.rampMs);
            if (m.waveMs > 0 && time_ < seen + m.waveMs) {
                end = std::min(end, seen + m.waveMs);
                waving = true;
            }
        }
        const double u0 = m.valueAt(time_ - seen);
        double u1 = m.valueAt(end - seen);
        bool whole = false;
        if (!waving) {
            if (omegaN > 0) {
                const bool settled = std::abs(position_ - u0) < kRest && std::abs(speed_) < kRest;
                const bool onStop = speed_ == 0 && ((position_ >= travelMax && u0 >= travelMax) ||
                                                    (position_ <= travelMin && u0 <= travelMin));
                if (u0 == u1 && (settled || onStop)) {
                    position_ = std::clamp(u0, travelMin, travelMax);
                    speed_ = 0;
                    time_ = end;
                    continue;
                }
            } else {
                // A first-order lag heads for a hold monotonically and stays
                // within the stops when its input does: no stop to meet.
                whole = u0 == u1 || (inside(u0) && inside(u1) && inside(position_));
            }
        }
        if (!whole && end - time_ > kSubStepMs) {
            end = time_ + kSubStepMs;
            u1 = m.valueAt(end - seen);
        }
        advance(u0, u1, end - time_);
        time_ = end;
        // Moves the valve has passed go, keeping the one in force.
        while (moves_.size() > 1 && seenFrom(1) + kKeepMs <= time_)
            moves_.pop_front();
    }
    return position_;
}

void SimValve::advance(double u0, double u1, double h)
{
    const double before = position_;
    double rate = 0;
    if (omegaN > 0) {
        const double w = omegaN / 1000.0; // rad per ms
        const double b = (u1 - u0) / h;
        // The input u0 + b s is followed by c + b s; the rest moves freely.
        const double c = u0 - 2 * zeta * b / w;
        double e = position_ - c, ed = speed_ - b;
        freeMotion(zeta, w, h, e, ed);
        position_ = c + b * h + e;
        speed_ = b + ed;
        rate = speed_;
    } else if (tauMs > 0) {
        const double b = (u1 - u0) / h;
        position_ = u0 + b * (h - tauMs) + (position_ - u0 + b * tauMs) * std::exp(-h / tauMs);
        rate = (u1 - position_) / tauMs;
    } else {
        position_ = u1;
        rate = (u1 - before) / h;
    }
    if (position_ > travelMax || position_ < travelMin) {
        position_ = std::clamp(position_, travelMin, travelMax);
        speed_ = 0;
    }
    if (rate > kRest)
        direction_ = 1;
    else if (rate < -kRest)
        direction_ = -1;
}

} // namespace sim
