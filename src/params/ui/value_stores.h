// Stores of the parameters that have no field of their own in the main
// window: the 16 points of the user characterization curve (parameter
// indexes 51..66) and the event masks of the two digital outputs (68, 69);
// and the point tables of the standard characterization curves.
#pragma once

#include <array>
#include <cstdint>

// User curve: point n (1..16) is the output in % at the input (n - 1) x 100 / 15 %.
extern std::array<float, 16> gUserCurve;
// Digital-output event masks: entry 1 output 1 (parameter 68), entry 2
// output 2 (69); 65536 means not received or loaded yet.
extern std::array<int32_t, 2> gCfgPar68_69;

void ClearUserCurve();
// Point n; 0 below 1 and 100 above 16 (the curve's ends).
float GetUserCurvePoint(int16_t n);
// Stores the value as point n (1..16); any other n, or a value that does
// not fit single precision, leaves the store unchanged.
void SetUserCurvePoint(int16_t n, double value);

// A curve table: 18 points, 0 one step below the range, 1..16 the curve,
// 17 one step above.
using CurveTable = std::array<float, 18>;
// Fills the table with the curve of a type: the standard types 0, 1, 2, 4,
// 5, 9, 10 from their stored tables; 3 (user curve) from the user curve
// with 0 and 100 at the ends; 15 (feedback linearization) points 2..15 from
// the user curve, 1 = 0 and 16 = 100, points 0 and 17 left as they are; any
// other type all zeros.
void GetCurveTable(int16_t type, CurveTable &points);

void InitCfgPar68_69();                    // both entries 65536
int32_t GetCfgPar68_69(int16_t n);         // entry 1 or 2; 0 for any other n
void SetCfgPar68_69(int16_t n, int32_t v); // stores v AND 65535 as entry 1 or 2
