/*
 * Holds the user curve and the output event masks in global arrays and builds 18-point curve
 * tables from them or from constant data. Callers count from 1 while the arrays count from 0, and
 * the accessors do the shift and the range checks. GetCurveTable reads the user curve afresh on
 * each call for types 3 and 15, so a table filled earlier does not follow later changes of the
 * points.
 */
#include "params/ui/value_stores.h"

#include "mainwin/run_state.h"

#include <cmath>
#include <limits>

std::array<float, 16> gUserCurve{};
std::array<int32_t, 2> gCfgPar68_69{65536, 65536};

namespace {

// Must restore the same values as the initialisers above, or a reset would differ from a fresh
// start.
const RunStateReset resetStores([] {
    gUserCurve.fill(0.0f);
    gCfgPar68_69 = {65536, 65536};
});

struct StandardCurve {
    int16_t type;
    CurveTable points;
};

// The standard characterization curves, points 0..17, as the device and
// the earlier tool hold them (two decimals).
const StandardCurve kStandardCurves[] = {
    {0, {-6.67f, 0.0f, 6.67f, 13.33f, 20.0f, 26.67f, 33.33f, 40.0f, 46.67f, 53.33f, 60.0f, 66.67f, 73.33f, 80.0f,
         86.67f, 93.33f, 100.0f, 106.67f}},
    {1, {-6.67f, 13.53f, 15.46f, 17.67f, 20.19f, 23.07f, 26.36f, 30.12f, 34.42f, 39.32f, 44.93f, 51.34f, 58.66f,
         67.03f, 76.59f, 87.52f, 100.0f, 106.67f}},
    {2, {-6.67f, 0.0f, 0.0f, 0.0f, 19.53f, 33.91f, 45.07f, 54.19f, 61.89f, 68.57f, 74.46f, 79.73f, 84.49f, 88.84f,
         92.84f, 96.55f, 100.0f, 106.67f}},
    {4, {-6.67f, 1.83f, 2.39f, 3.12f, 4.08f, 5.32f, 6.95f, 9.07f, 11.84f, 15.46f, 20.19f, 26.36f, 34.42f, 44.93f,
         58.66f, 76.59f, 100.0f, 106.67f}},
    {5, {-6.67f, 0.0f, 32.3f, 49.63f, 59.76f, 66.96f, 72.53f, 77.09f, 80.95f, 84.28f, 87.23f, 89.86f, 92.25f, 94.42f,
         96.42f, 98.28f, 100.0f, 106.67f}},
    {9, {-6.67f, 3.57f, 4.46f, 5.56f, 6.95f, 8.68f, 10.84f, 13.53f, 16.9f, 21.11f, 26.36f, 32.92f, 41.11f, 51.34f,
         64.12f, 80.07f, 100.0f, 106.67f}},
    {10, {-6.67f, 0.0f, 18.76f, 39.55f, 51.72f, 60.35f, 67.04f, 72.51f, 77.14f, 81.14f, 84.68f, 87.84f, 90.7f, 93.31f,
          95.71f, 97.93f, 100.0f, 106.67f}},
};

} // namespace

void ClearUserCurve() { gUserCurve.fill(0.0f); }

float GetUserCurvePoint(int16_t n)
{
    if (n < 1)
        return 0.0f;
    if (n > 16)
        return 100.0f;
    return gUserCurve[size_t(n - 1)];
}

void SetUserCurvePoint(int16_t n, double value)
{
    if (n < 1 || n > 16)
        return;
    // Checked while still a double, because converting a value beyond the float range is
    // undefined. NaN and infinities are refused too, so the setter stores only finite points.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return;
    gUserCurve[size_t(n - 1)] = float(value);
}

void GetCurveTable(int16_t type, CurveTable &points)
{
    for (const StandardCurve &c : kStandardCurves) {
        if (c.type == type) {
            points = c.points;
            return;
        }
    }
    if (type == 3) {
        // The loop runs past both ends on purpose: GetUserCurvePoint gives 0 for n = 0 and 100 for
        // n = 17.
        for (int16_t n = 0; n <= 17; ++n)
            points[size_t(n)] = GetUserCurvePoint(n);
        return;
    }
    if (type == 15) {
        for (int16_t n = 2; n <= 15; ++n)
            points[size_t(n)] = GetUserCurvePoint(n);
        // The ends are fixed, so user points 1 and 16 have no effect here. Entries 0 and 17 keep
        // the caller's values, so the array must be initialised before the call.
        points[1] = 0.0f;
        points[16] = 100.0f;
        return;
    }
    points.fill(0.0f);
}

void InitCfgPar68_69() { gCfgPar68_69 = {65536, 65536}; }

int32_t GetCfgPar68_69(int16_t n)
{
    return (n == 1 || n == 2) ? gCfgPar68_69[size_t(n - 1)] : 0;
}

void SetCfgPar68_69(int16_t n, int32_t v)
{
    // The mask keeps the low 16 bits, so the setter can never store the 65536 mark: 65536 becomes
    // 0 and -1 becomes 65535. Only InitCfgPar68_69 or a reset brings the mark back.
    if (n == 1 || n == 2)
        gCfgPar68_69[size_t(n - 1)] = v & 65535;
}
