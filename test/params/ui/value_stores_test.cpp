// The user curve, the digital-output event masks and the standard curve tables.
#include "mainwin/run_state.h"
#include "params/ui/value_stores.h"
#include "test_support.h"

#include <cmath>

namespace {
class ValueStores : public NmqzTest {};
} // namespace

TEST_F(ValueStores, UserCurveEndsAndBounds)
{
    for (int16_t n = 1; n <= 16; ++n)
        SetUserCurvePoint(n, n * 5.5);
    EXPECT_FLOAT_EQ(GetUserCurvePoint(1), 5.5f);
    EXPECT_FLOAT_EQ(GetUserCurvePoint(16), 88.0f);
    // Below the first point the curve reads 0 and above the last it reads 100, so a caller may ask
    // for a point just outside the curve.
    EXPECT_EQ(GetUserCurvePoint(0), 0.0f);
    EXPECT_EQ(GetUserCurvePoint(-5), 0.0f);
    EXPECT_EQ(GetUserCurvePoint(17), 100.0f);
    // Out-of-range points and values that do not fit single precision change nothing.
    SetUserCurvePoint(17, 1.0);
    SetUserCurvePoint(0, 1.0);
    SetUserCurvePoint(3, 1e300);
    SetUserCurvePoint(4, std::nan(""));
    // Points 3 and 4 keep the values from the loop, 3 x 5.5 and 4 x 5.5.
    EXPECT_FLOAT_EQ(GetUserCurvePoint(3), 16.5f);
    EXPECT_FLOAT_EQ(GetUserCurvePoint(4), 22.0f);
    ClearUserCurve();
    for (int16_t n = 1; n <= 16; ++n)
        EXPECT_EQ(GetUserCurvePoint(n), 0.0f);
}

TEST_F(ValueStores, CurveTablesByType)
{
    CurveTable t{};
    GetCurveTable(0, t);
    // Entries 1 to 16 cover 0 to 100 in steps of 100 / 15, and entries 0 and 17 lie one step
    // outside. Entry 8 is therefore 7 steps, or 46.67.
    EXPECT_FLOAT_EQ(t[0], -6.67f);
    EXPECT_FLOAT_EQ(t[8], 46.67f);
    EXPECT_FLOAT_EQ(t[17], 106.67f);
    GetCurveTable(2, t);
    EXPECT_FLOAT_EQ(t[3], 0.0f);
    EXPECT_FLOAT_EQ(t[4], 19.53f);
    GetCurveTable(10, t);
    EXPECT_FLOAT_EQ(t[2], 18.76f);
    EXPECT_FLOAT_EQ(t[16], 100.0f);
    // The stored tables follow the curve formulas to two decimals.
    for (int16_t type : {1, 4, 9}) {
        GetCurveTable(type, t);
        const double k = type == 1 ? 2.0 : type == 4 ? 4.0 : 10.0 / 3.0;
        for (int n = 1; n <= 16; ++n) {
            const double x = (n - 1) / 15.0;
            // At n = 16 the exponent is zero and the result 100; for type 1 at n = 1 it is 100 x
            // exp(-2), about 13.53. The tolerance is slightly more than half of the second
            // decimal, to allow for single precision.
            EXPECT_NEAR(t[size_t(n)], 100.0 * std::exp(k * (x - 1)), 0.006) << type << " " << n;
        }
    }

    ClearUserCurve();
    GetCurveTable(3, t);
    for (int n = 0; n <= 16; ++n)
        EXPECT_EQ(t[size_t(n)], 0.0f) << n;
    EXPECT_EQ(t[17], 100.0f);

    // Type 15 takes only the inner points from the user curve; its ends are fixed at 0 and 100,
    // even though all 16 points were set to 50.
    for (int16_t n = 1; n <= 16; ++n)
        SetUserCurvePoint(n, 50.0);
    t.fill(-1.0f);
    GetCurveTable(15, t);
    EXPECT_EQ(t[0], -1.0f); // left as the caller had them
    EXPECT_EQ(t[17], -1.0f);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_EQ(t[16], 100.0f);
    for (int n = 2; n <= 15; ++n)
        EXPECT_EQ(t[size_t(n)], 50.0f) << n;

    // Type 7 gives zeros in every entry, so the earlier contents must not survive.
    t.fill(7.0f);
    GetCurveTable(7, t);
    for (float v : t)
        EXPECT_EQ(v, 0.0f);
}

TEST_F(ValueStores, DigitalOutputMasks)
{
    // 65536 is one more than a 16-bit mask can hold, so it cannot be confused with a received
    // value.
    EXPECT_EQ(GetCfgPar68_69(1), 65536); // not received yet
    EXPECT_EQ(GetCfgPar68_69(2), 65536);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464, and -1 becomes 65535.
    SetCfgPar68_69(1, 70000);
    EXPECT_EQ(GetCfgPar68_69(1), 4464);
    SetCfgPar68_69(2, -1);
    EXPECT_EQ(GetCfgPar68_69(2), 65535);
    SetCfgPar68_69(3, 5);
    EXPECT_EQ(GetCfgPar68_69(3), 0);
    EXPECT_EQ(GetCfgPar68_69(0), 0);
    InitCfgPar68_69();
    EXPECT_EQ(GetCfgPar68_69(1), 65536);
    EXPECT_EQ(GetCfgPar68_69(2), 65536);
    SetCfgPar68_69(2, 12);
    resetRunStateForTest();
    EXPECT_EQ(GetCfgPar68_69(2), 65536);
}
