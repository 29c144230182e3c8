// The step response test's step table and analysis results, one record per
// row of the step table (row 0 is the start point, rows 1..N-1 the steps).
// Positions in a result are % x 100 (10000 = 100 %); times in ms from the
// start of the acquisition; the step table holds percentages and seconds.
#pragma once

#include <array>
#include <cstdint>

// Rows of the step table and of the results: index 0 to 100.
inline constexpr int kMaxStepRows = 101;

struct DatiStep {
    float Target = 0;   // target position in %, as entered in the step grid
    float Expected = 0; // the target after the recorded position limits, %
    float RampTime = 0; // s
    float WaitTime = 0; // s
    float StepTime = 0; // RampTime + WaitTime, s
};

struct RisultatoStep {
    float ReqPos = -1;        // requested position x 100: the row's Target x 100
    float RStep = 0;          // reached position x 100 (or the rounded expected one when none was found)
    bool RStepFound = false;  // the settle measure found this row's reached position
    float DeadT = -1;         // dead time, ms; -1 not measured
    float OverSh = 0;         // overshoot beyond the dead band, %
    float TStep = -1;         // time to enter the dead band around the requested position, ms
    float T63 = -1;           // time to 63 % of the step, ms
    float T86 = -1;           // time to 86 % of the step, ms
    float Error = -1;         // |reached - expected| x 100
    float RStepTime = 0;      // first sample of the measured plateau to the settle point, ms
    float Gz = 0;             // gain of the step against the previous row
};

using StepTable = std::array<DatiStep, kMaxStepRows>;
using StepResults = std::array<RisultatoStep, kMaxStepRows>;
