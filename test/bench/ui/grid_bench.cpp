// One full repaint of the editable grid into its back buffer: the step
// table (101 rows of three formatted columns) at the window's size, and a
// larger results-like grid (10 columns) filling a wide surface. The repaint
// stops at the surface's edges, so its cost follows the visible cells.
#include "valvetests/ui/uc_grid.h"

#include <benchmark/benchmark.h>

namespace {

void fillGrid(ucGrid &g, int rows, int cols)
{
    g.setAutoRedraw(false);
    g.setAutoAddNextRow(false);
    g.setRows(rows);
    g.setCols(cols);
    g.setRowFixedData(0);
    for (int c = 1; c <= cols; ++c)
        g.setData(0, c, QStringLiteral(" Column %1").arg(c));
    for (int r = 1; r <= rows; ++r) {
        g.setData(r, 0, QStringLiteral(" Step %1").arg(r));
        for (int c = 1; c <= cols; ++c) {
            g.setFldAlign(r, c, 1);
            g.setFldFormat(r, c, QStringLiteral("0.00"));
            g.setData(r, c, QString::number(r * 1.25 + c, 'f', 3));
        }
    }
    g.setAutoRedraw(true);
}

void BM_GridRepaint(benchmark::State &state)
{
    const int cols = int(state.range(0));
    ucGrid g;
    g.resize(int(state.range(1)), int(state.range(2)));
    fillGrid(g, 101, cols);
    g.setSelectedRow(3);
    g.setSelectedCol(1);
    for (auto _ : state) {
        g.Redraw();
        benchmark::DoNotOptimize(g.picture().constBits());
    }
    state.counters["visible_cells"] = double(g.VisibleRows()) * double(g.VisibleCols() - 1);
}

} // namespace

BENCHMARK(BM_GridRepaint)
    ->ArgNames({"cols", "w", "h"})
    ->Args({3, 420, 300})
    ->Args({9, 900, 500})
    ->Unit(benchmark::kMicrosecond);
