/*
 * Collects reset callbacks and runs them in the order they were registered.
 */
#include "common/run_state_reset.h"

#include <vector>

static std::vector<std::function<void()>> &resetters()
{
    // Built on first use, so registrations at namespace scope find it ready.
    static std::vector<std::function<void()>> r;
    return r;
}

RunStateReset::RunStateReset(std::function<void()> reset) { resetters().push_back(std::move(reset)); }

void resetRunStateForTest()
{
    for (auto &r : resetters())
        r();
}
