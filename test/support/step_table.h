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

// Fills the step window's table with these rows (target, ramp, wait) as
// the generator does: the header and one row, then one row added at a time
// (setting Rows would empty the header too).
inline void fill(FrmStepResponse &w, const QList<QStringList> &rows)
{
    ucGrid &g = *w.ucGrid1;
    w.InizializzaTabellaSteps();
    for (int r = 1; r < rows.size(); ++r)
        g.AddRow();
    w.FormattaTabellaSteps();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            g.setData(r + 1, c + 1, rows[r].value(c));
    w.FormattaTabellaSteps();
}

} // namespace step_table
