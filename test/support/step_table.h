// The step window's set-up of its step grid, for tests and benchmarks of
// the step generator that run without the window.
#pragma once

#include "valvetests/ui/frm_step_gen.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/uc_grid.h"

namespace step_table {

inline void initTable(ucGrid &g) { InizializzaTabellaSteps(g); }

inline void formatTable(ucGrid &g) { FormattaTabellaSteps(g); }

inline StepTableSetup setup(ucGrid &g)
{
    return {[&g] { initTable(g); }, [&g] { formatTable(g); }};
}

} // namespace step_table
