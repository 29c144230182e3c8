// The simulated valve: first- and second-order lag after the dead time,
// time-varying requested positions, travel stops and friction.
#include "sim/sim_device.h"
#include "sim/sim_options.h"
#include "sim/sim_valve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

sim::SimValve valve(double deadTime, double tau, double zeta = 0, double omegaN = 0)
{
    sim::SimValve v;
    v.deadTimeMs = deadTime;
    v.tauMs = tau;
    v.zeta = zeta;
    v.omegaN = omegaN;
    v.reset(20, 0);
    return v;
}

} // namespace

// A step of 20 -> 80 % at 1000 ms with dead time 150 ms and tau 400 ms: the
// valve has moved a part p of the step at 1000 + theta + tau ln(1 / (1 - p)).
TEST(SimValve, FirstOrderStepTiming)
{
    const double theta = 150, tau = 400, delta = 60, deadBand = 0.5;
    sim::SimValve v = valve(theta, tau);
    v.setSetPoint(80, 1000);
    EXPECT_DOUBLE_EQ(v.positionAt(1000 + theta - 0.01), 20) << "still within the dead time";
    const double parts[] = {deadBand / delta, 1 - 0.37, 1 - 0.14}; // in time order
    for (double p : parts) {
        const double t = 1000 + theta + tau * std::log(1 / (1 - p));
        EXPECT_NEAR(v.positionAt(t), 20 + p * delta, 1e-9) << p;
    }
}

// The overshoot of a step through the second-order lag is
// 100 exp(-zeta pi / sqrt(1 - zeta^2)) % of the step, at the peak time
// pi / omega_d after the dead time; none from zeta 1 on. Found by looking
// at every 0.25 ms, as a recording would.
TEST(SimValve, SecondOrderOvershoot)
{
    const double theta = 150, omegaN = 12;
    for (double zeta : {0.2, 0.45, 0.7, 1.0, 1.5}) {
        SCOPED_TRACE(zeta);
        sim::SimValve v = valve(theta, 0, zeta, omegaN);
        v.setSetPoint(60, 1000);
        double peak = 0, peakAt = 0;
        for (double t = 1000; t < 4000; t += 0.25) {
            const double p = v.positionAt(t);
            if (p > peak)
                peak = p, peakAt = t;
        }
        const double overshoot = (peak - 60) / 40 * 100;
        if (zeta < 1) {
            const double expected = 100 * std::exp(-zeta * kPi / std::sqrt(1 - zeta * zeta));
            EXPECT_NEAR(overshoot, expected, 0.002 * expected);
            EXPECT_NEAR(peakAt, 1000 + theta + 1000 * kPi / (omegaN * std::sqrt(1 - zeta * zeta)), 0.5);
        } else {
            EXPECT_LE(overshoot, 1e-9);
        }
        EXPECT_NEAR(v.positionAt(20000), 60, 1e-6) << "settles on the set-point";
    }
}

// The integration does not depend on how often the position is asked:
// a wave and a ramp through both lags, asked every 15.6 ms, every 1 ms,
// only at the check times, or 100 ms later first (a sample taken late),
// agree; the first-order lag on the wave settles on the known amplitude
// and phase lag.
TEST(SimValve, TimeVaryingInputIndependentOfPolling)
{
    const double theta = 50, tau = 200, hz = 2, amplitude = 10;
    for (double omegaN : {0.0, 12.0}) {
        SCOPED_TRACE(omegaN);
        const double steps[] = {1.0, 15.6, 0, -1};
        std::vector<double> results[4];
        for (int k = 0; k < 4; ++k) {
            sim::SimValve v = valve(theta, tau, 0.45, omegaN);
            v.reset(50, 0);
            for (double t = 250; t < 9000; t += 250) {
                if (steps[k] > 0)
                    for (double q = t - 250 + steps[k]; q < t; q += steps[k])
                        v.positionAt(q);
                if (t == 1000)
                    v.startWave(t, 1500, 50, amplitude, hz, 5000); // until 6500
                if (t == 7000)
                    v.moveTo(30, 2000, t); // a ramp of 0.4 s
                if (steps[k] < 0)
                    v.positionAt(t + 100);
                results[k].push_back(v.positionAt(t));
            }
            EXPECT_NEAR(v.positionAt(20000), 30, 1e-6);
        }
        for (size_t i = 0; i < results[0].size(); ++i) {
            EXPECT_NEAR(results[1][i], results[0][i], 1e-4) << (i + 1) * 250;
            EXPECT_NEAR(results[2][i], results[0][i], 1e-4) << (i + 1) * 250;
            EXPECT_NEAR(results[3][i], results[0][i], 1e-4) << (i + 1) * 250;
        }
    }
    // First order, after 3 s of wave: offset + A / sqrt(1 + (w tau)^2)
    // sin(w t' - atan(w tau)), t' from the wave's start seen by the valve.
    sim::SimValve v = valve(theta, tau);
    v.reset(50, 0);
    v.startWave(1000, 1000, 50, amplitude, hz, 10000);
    const double w = 2 * kPi * hz / 1000;
    for (double t = 4000; t < 4500; t += 15.6) {
        const double expected =
            50 + amplitude / std::hypot(1, w * tau) * std::sin(w * (t - 1000 - theta) - std::atan(w * tau));
        EXPECT_NEAR(v.positionAt(t), expected, 1e-3) << t;
    }
}

// The actual position never leaves the travel stops, whatever the lag
// would do, and leaves a stop as soon as the requested position does.
TEST(SimValve, TravelStops)
{
    for (double omegaN : {0.0, 12.0}) {
        SCOPED_TRACE(omegaN);
        sim::SimValve v = valve(0, 100, 0.2, omegaN);
        v.travelMin = 10;
        v.travelMax = 90;
        v.reset(50, 0);
        EXPECT_EQ(v.positionAt(0), 50);
        v.setSetPoint(omegaN > 0 ? 85 : 95, 0); // the second order overshoots to 103
        double high = 0;
        for (double t = 0; t < 2000; t += 1)
            high = std::max(high, v.positionAt(t));
        EXPECT_EQ(high, 90);
        v.setSetPoint(-20, 2000);
        double low = 100;
        for (double t = 2000; t < 4000; t += 1)
            low = std::min(low, v.positionAt(t));
        EXPECT_EQ(low, 10);
        v.setSetPoint(50, 4000);
        EXPECT_GT(v.positionAt(4020), 10) << "no wind-up at the stop";
        EXPECT_NEAR(v.positionAt(20000), 50, 1e-6);
    }
}

// Friction: the actuator pressure is F bar higher after an opening
// movement, F lower after a closing one, in every answer with pressures.
TEST(SimValve, FrictionFollowsTheLastMovement)
{
    double now = 0;
    sim::SimDevice d(sim::Family::QZ);
    d.setClock([&] { return now; });
    d.valve.deadTimeMs = 0;
    d.valve.tauMs = 100;
    d.valve.reset(50, 0);
    d.frictionBar = 0.25;
    const int pa = d.pressuresAt(40)[0];
    EXPECT_EQ(pa, 1000 + 30 * 40) << "no movement yet";
    d.setRequestedPosition(60);
    now = 50;
    d.actualPosition();
    EXPECT_EQ(d.pressuresAt(40)[0], pa + 250);
    EXPECT_EQ(d.pressuresAt(40)[1], pa + 250 - 2500);
    now = 10000;
    d.actualPosition();
    EXPECT_EQ(d.pressuresAt(40)[0], pa + 250) << "at rest: the last movement counts";
    // Command 33 (PA, item 4) reports it too.
    sim::SimRequest r;
    r.command = 33;
    r.data = {4};
    const auto pa33 = [&] { return sim::getFloat(d.handler(33)(d, r).payload.data() + 2); };
    EXPECT_NEAR(pa33(), 1 + 0.03 * d.actualPosition() + 0.25, 1e-6);
    d.setRequestedPosition(30);
    now = 10050;
    d.actualPosition();
    EXPECT_EQ(d.pressuresAt(40)[0], pa - 250);
    EXPECT_NEAR(pa33(), 1 + 0.03 * d.actualPosition() - 0.25, 1e-6);
    d.frictionBar = 0;
    EXPECT_EQ(d.pressuresAt(40)[0], pa);
}

// nmqz-sim's valve options, applied in process: accepted values set the
// valve, refused ones leave it and say why.
TEST(SimValveOptions, SetTheValveOrSayWhy)
{
    double now = 0;
    sim::SimDevice d(sim::Family::QZ);
    d.setClock([&] { return now; });
    const struct {
        const char *name, *value;
        bool ok;
    } cases[] = {
        {"--dead-time", "150", true},
        {"--tau", "400.5", true},
        {"--second-order", "0.45:12", true},
        {"--travel", "60:95", true},
        {"--friction", "0.3", true},
        {"--dead-time", "-1", false},
        {"--tau", "abc", false},
        {"--second-order", "0.5", false},
        {"--second-order", "0.5:0", false},
        {"--second-order", "11:12", false},
        {"--travel", "95:60", false},
        {"--travel", "0:300", false},
        {"--friction", "nan", false},
        {"--friction", "10.5", false},
        {"--mode", "1", false},
    };
    for (const auto &c : cases) {
        const QString why = sim::applyValveOption(d, QString::fromLatin1(c.name), QString::fromLatin1(c.value));
        EXPECT_EQ(why.isEmpty(), c.ok) << c.name << " " << c.value << ": " << why.toStdString();
    }
    EXPECT_TRUE(sim::isValveOption(QStringLiteral("--friction")));
    EXPECT_FALSE(sim::isValveOption(QStringLiteral("--mode")));
    EXPECT_EQ(d.valve.deadTimeMs, 150);
    EXPECT_EQ(d.valve.tauMs, 400.5);
    EXPECT_EQ(d.valve.zeta, 0.45);
    EXPECT_EQ(d.valve.omegaN, 12);
    EXPECT_EQ(d.valve.travelMin, 60);
    EXPECT_EQ(d.valve.travelMax, 95);
    EXPECT_EQ(d.actualPosition(), 60) << "the valve moved inside the new stops";
    EXPECT_EQ(d.frictionBar, 0.3);
}
