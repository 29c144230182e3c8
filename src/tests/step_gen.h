// The arithmetic of the step response test's table generator: the largest
// ramp a step can carry in the step command, the generator's ramp limit and
// the targets of an evenly spaced table, accumulated in single precision.
#pragma once

#include <cstdint>
#include <vector>

// The largest ramp time in s that a step of StepVal % can carry: the step
// command holds the ramp as a speed per 100 % of travel in 0.01 s, at most
// 32767. 0 below a step of 0.01 %; 327.67 for 100 %.
double MaxStepRampa(double StepVal);

// The generator's ramp limit: MaxStepRampa of one step (|end - start| /
// nSteps), or 327.67 when the step count is 0.
double MaxRampaGeneratore(double nSteps, double start, double end);

// The targets of the generated table: the start point and N evenly spaced
// steps to the end point (the last one exactly the end), and with upDown the
// same steps back (the last one exactly the start). The step size and the
// running value are single precision, so the rows show what the table has
// always shown. Empty when N < 1.
std::vector<float> StepGenTargets(int32_t N, float start, float end, bool upDown);

// Rows of a generated table: N + 1, or 2N + 1 with upDown (0 when N < 1).
int32_t StepGenRows(int32_t N, bool upDown);
