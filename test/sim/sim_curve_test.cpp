#include "sim/sim_curve.h"
#include "sim/sim_device.h"

#include <gtest/gtest.h>

using namespace sim;

TEST(SimLoopInput, InServiceUserCurveRequestsTheCurvesOutput)
{
    SimDevice d;
    auto loop = SimLoopInput::install(d);
    // A curve that doubles the input up to 50 %.
    for (int n = 1; n <= 16; ++n)
        d.setLong(23 + n - 1, int32_t(std::lround(std::min(100.0, 2 * (n - 1) * 100.0 / 15.0) * 100)));
    d.setServiceMode(3);
    d.setByte(47, 3);
    loop->input = 20;
    loop->apply(d);
    EXPECT_NEAR(d.requestedPosition(), 40, 0.01);
    loop->input = 100;
    loop->apply(d);
    EXPECT_NEAR(d.requestedPosition(), 100, 1e-9);
    // Halfway between two points: on the straight line.
    EXPECT_NEAR(userCurveOutput(d, 100.0 / 30), (userCurvePoint(d, 1) + userCurvePoint(d, 2)) / 2, 1e-9);

    // Another curve type, or not In Service: the loop input is ignored.
    d.setRequestedPosition(12);
    d.setByte(47, 0);
    loop->input = 20;
    loop->apply(d);
    EXPECT_EQ(d.requestedPosition(), 12);
    d.setByte(47, 3);
    d.setServiceMode(2);
    loop->apply(d);
    EXPECT_EQ(d.requestedPosition(), 12);
    // No loop signal at all.
    d.setServiceMode(3);
    loop->input.reset();
    loop->apply(d);
    EXPECT_EQ(d.requestedPosition(), 12);
}
