// The one conversion of shown pressures and temperatures.
#include "common/units.h"

#include <gtest/gtest.h>

TEST(Units, PressureAndTemperatureInEachSystem)
{
    EXPECT_EQ(units::pressureUnit(0), QStringLiteral("bar"));
    EXPECT_EQ(units::pressureUnit(1), QStringLiteral("PSI"));
    EXPECT_EQ(units::temperatureUnit(0), QStringLiteral("\u00B0C"));
    EXPECT_EQ(units::temperatureUnit(1), QStringLiteral("\u00B0F"));
    EXPECT_DOUBLE_EQ(units::pressureFromBar(6, 0), 6);
    EXPECT_DOUBLE_EQ(units::pressureFromBar(1, 1), 14.503774389728312);
    EXPECT_DOUBLE_EQ(units::pressureFromMbar(6000, 1), 6 * 14.503774389728312);
    EXPECT_DOUBLE_EQ(units::temperatureFromCelsius(25, 0), 25);
    EXPECT_DOUBLE_EQ(units::temperatureFromCelsius(25, 1), 77);
    EXPECT_DOUBLE_EQ(units::temperatureFromCelsius(-40, 1), -40);
}

// A pressure curve drawn with the curve factor reads, on an axis with the
// axis scale, the same value as the direct conversion; in PSI the axis is
// a round 150 PSI over the 10000 plot units.
TEST(Units, ChartAxisReadsWhatTheLabelsShow)
{
    for (int m : {0, 1}) {
        for (double mbar : {0.0, 1000.0, 6000.0, 10000.0}) {
            const double drawn = mbar * units::pressureCurveFactor(m);
            EXPECT_NEAR(drawn * units::pressureAxisScale(m), units::pressureFromMbar(mbar, m), 1e-9) << m << " " << mbar;
        }
    }
    EXPECT_NEAR(10000 * units::pressureAxisScale(1), 150.0, 1e-12);
    EXPECT_NEAR(10000 * units::pressureAxisScale(0), 10.0, 1e-12);
}
