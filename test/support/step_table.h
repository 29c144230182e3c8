// The step window's set-up of its step grid, for tests and benchmarks of
// the step generator that run without the window: the headers and one
// empty data row (InizializzaTabellaSteps), and the row labels and formats
// (FormattaTabellaSteps).
#pragma once

#include "tests/ui/frm_step_gen.h"
#include "tests/ui/uc_grid.h"

namespace step_table {

inline void initTable(ucGrid &g)
{
    g.setAutoAddNextRow(false);
    g.setRows(1);
    g.setCols(3);
    g.setRowFixedData(0);
    g.setSizable(false);
    const int widths[] = {85, 97, 115};
    const char *heads[] = {" Target Point [%]", " Ramp Time [sec]", " Wait Time [sec]"};
    for (int c = 1; c <= 3; ++c) {
        g.setFldWidth(0, c, widths[c - 1]);
        g.setFldAlign(0, c, 0);
        g.setData(0, c, QString::fromLatin1(heads[c - 1]));
    }
}

inline void formatTable(ucGrid &g)
{
    if (g.Rows() < 2)
        return;
    g.setData(1, 2, QStringLiteral("--"));
    g.setData(1, 0, QStringLiteral(" Start Pos. "));
    for (int r = 1; r <= g.Rows(); ++r) {
        g.setFldAlign(r, 0, 0);
        for (int c = 1; c <= 3; ++c) {
            g.setFldAlign(r, c, 1);
            g.setFldFormat(r, c, QStringLiteral("0.00"));
        }
        if (r >= 2)
            g.setData(r, 0, QStringLiteral(" Step %1").arg(r - 1));
    }
}

inline StepTableSetup setup(ucGrid &g)
{
    return {[&g] { initTable(g); }, [&g] { formatTable(g); }};
}

} // namespace step_table
