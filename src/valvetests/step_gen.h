// The arithmetic of the step response test's table generator: the ramp
// limit and the targets of an evenly spaced table, accumulated in single precision.
#pragma once

#include <cstdint>
#include <vector>

// The generator's ramp limit: the largest ramp time in s that one step
// (|end - start| / nSteps %) can carry in the step command, which holds the
// ramp as a speed per 100 % of travel in 0.01 s, at most 32767 (0 below a
// step of 0.01 %); 327.67 when the step count is 0.
double MaxRampaGeneratore(double nSteps, double start, double end);

// The targets of the generated table: the start point and N evenly spaced
// steps to the end point (the last one exactly the end), and with upDown the
// same steps back (the last one exactly the start). The step size and the
// running value are single precision, so the rows show what the table has
// always shown. Empty when N < 1.
std::vector<float> StepGenTargets(int32_t N, float start, float end, bool upDown);

// Rows of a generated table: N + 1, or 2N + 1 with upDown (0 when N < 1).
int32_t StepGenRows(int32_t N, bool upDown);
