/*
 * Plain arithmetic on the generator's inputs, with no state kept; the row count also sizes the
 * target list, so both must follow the same N + 1 or 2N + 1 rule.
 */
#include "valvetests/step_gen.h"

#include "valvetests/step_sequencer.h"

#include <cmath>

double MaxRampaGeneratore(double nSteps, double start, double end)
{
    if (nSteps == 0)
        return 327.67;
    // A step that is no number carries no ramp.
    const double step = std::fabs(end - start) / nSteps;
    return std::isnan(step) ? 0 : MaxStepRampa(step);
}

int32_t StepGenRows(int32_t N, bool upDown)
{
    if (N < 1)
        return 0;
    return upDown ? 2 * N + 1 : N + 1;
}

std::vector<float> StepGenTargets(int32_t N, float start, float end, bool upDown)
{
    std::vector<float> t;
    if (N < 1)
        return t;
    t.reserve(size_t(StepGenRows(N, upDown)));
    const float step = (end - start) / float(N);
    float value = start;
    for (int32_t i = 0; i <= N; ++i) {
        // Assigned, not accumulated, so rounding in the running sum never reaches the end row.
        if (i == N)
            value = end;
        t.push_back(value);
        value = value + step;
    }
    if (upDown) {
        // Restarts from the exact end, which is not pushed twice: N = 2 from 0 to 100 gives 0, 50,
        // 100, 50, 0.
        value = end;
        for (int32_t j = N + 1; j <= 2 * N; ++j) {
            value = value - step;
            if (j == 2 * N)
                value = start;
            t.push_back(value);
        }
    }
    return t;
}
