// The step generator filling the step grid with its largest table (50 steps
// up and down: 101 rows, the overwrite question answered at once), and one
// full repaint of the grid holding that table at the step window's size.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "support/step_table.h"
#include "valvetests/ui/cls_par.h"
#include "valvetests/ui/frm_step_gen.h"
#include "valvetests/ui/uc_grid.h"

#include <benchmark/benchmark.h>

namespace {

// A generator set to 50 steps up and down with a 1 s ramp.
FrmStepGen &generator()
{
    FrmStepGen &g = form<FrmStepGen>();
    g.m_pStepNr->setPhValue(50);
    g.m_pRampTime->setPhValue(1);
    g.CkAndeRit->setChecked(true);
    return g;
}

void BM_StepGenerate101Rows(benchmark::State &state)
{
    ScriptedMsgBox boxes;
    ucGrid grid;
    grid.resize(420, 300);
    step_table::initTable(grid);
    const StepTableSetup setup = step_table::setup(grid);
    FrmStepGen &g = generator();
    for (auto _ : state) {
        if (StepGenerate(g, grid, setup) != StepGenResult::Generated || grid.Rows() != 101)
            state.SkipWithError("the table was not generated");
        boxes.clear();
    }
}

void BM_StepTableRepaint(benchmark::State &state)
{
    ScriptedMsgBox boxes;
    ucGrid grid;
    grid.resize(420, 300);
    step_table::initTable(grid);
    StepGenerate(generator(), grid, step_table::setup(grid));
    for (auto _ : state) {
        grid.Redraw();
        benchmark::DoNotOptimize(grid.picture().constBits());
    }
}

} // namespace

BENCHMARK(BM_StepGenerate101Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepTableRepaint)->Unit(benchmark::kMicrosecond);
