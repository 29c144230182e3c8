/*
 * Turns the step table and the analysis results into what the user sees: a results grid, RTF
 * tables, and a chart zoom on one step. The grid is filled first from the result records, and the
 * two RTF result tables then copy the grid's text, so they show the same rounding and
 * placeholders; the step table's RTF is built straight from its records. The zoom works apart from
 * the grid: it searches the recorded samples for the row's plateau and frames it. Row counts
 * beyond the fixed arrays raise a subscript error.
 */
#include "valvetests/step_results.h"

#include "chart/cls_graph.h"
#include "common/rtf_writer.h"
#include "common/vb.h"
#include "valvetests/grid_store.h"
#include "valvetests/step_analysis.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kResultCols = kResultColumns;
const QString kNotMeasured = QStringLiteral("-- ");

QString num(double v) { return Format(v, QStringLiteral("0.00")); }
QString cellNum(double v) { return num(v) + QLatin1Char(' '); }

struct ResultColumn {
    const char *header;
    int32_t width;
};
// Column 0 is the row label.
constexpr ResultColumn kColumns[kResultCols + 1] = {
    {"", 60},
    {" Req Pos.[%]", 70},
    {" Dead T[sec]", 70},
    {" T63 [sec]", 60},
    {" T86 [sec]", 60},
    {" TStep [sec]", 65},
    {" OverSh. [%]", 70},
    {" Error [%]", 60},
    {" R.Step [%] At [sec]", 100},
    {" Gz", 40},
};

// Accepts row 0, the start point, and refuses a row outside either the steps in use or the fixed
// array.
void checkRow(int32_t row, int32_t numSteps)
{
    if (row < 0 || row >= numSteps || row >= kMaxStepRows)
        throw VbError(vb::ErrSubscript);
}

// The nine result cells of a grid row, as the tables write them.
QString resultCells(const GridStore &grid, int32_t row)
{
    QString s;
    for (int c = 1; c <= kResultCols; ++c)
        s += QLatin1Char(' ') + RtfEscape(grid.data(row, c)) + QStringLiteral(" \\cell ");
    return s;
}

const QString kResultHeaderTail = QStringLiteral(
    " T63[sec]\\cell  T86[sec]\\cell  TStep[sec]\\cell  OverSh.[%]\\cell  Error[%]\\cell  R.Step[%] At[sec]\\cell  "
    "Gz\\cell \\row ");

} // namespace

// Cuts the header at its unit bracket, so " Dead T[sec]" gives "Dead T". A header without a
// bracket, " Gz", makes indexOf return -1, for which left returns the whole string. Column 0, the
// row label, is refused.
QString ResultColumnName(int column)
{
    if (column < 1 || column > kResultCols)
        throw VbError(vb::ErrSubscript);
    const QString header = QString::fromLatin1(kColumns[column].header);
    return header.left(header.indexOf(QLatin1Char('['))).trimmed();
}

void MostraRisultati(GridStore &ucGrid2, const StepResults &results, int32_t numSteps)
{
    if (numSteps > kMaxStepRows)
        throw VbError(vb::ErrSubscript);
    ucGrid2.setAutoRedraw(false);
    ucGrid2.setAutoAddNextRow(false);
    ucGrid2.setRows(1);
    ucGrid2.setCols(kResultCols);
    ucGrid2.setRowFixedData(0);
    ucGrid2.setSizable(false);
    ucGrid2.setEditable(false);
    for (int c = 0; c <= kResultCols; ++c)
        ucGrid2.setFldWidth(0, c, kColumns[c].width);
    ucGrid2.setFldAlign(0, 1, 0);
    ucGrid2.setFldAlign(0, 0, 1);
    for (int c = 1; c <= kResultCols; ++c)
        ucGrid2.setData(0, c, QString::fromLatin1(kColumns[c].header));

    for (int32_t i = 1; i < numSteps; ++i) {
        // Row 1 already exists from setRows(1), so only later rows are added: numSteps 4 calls
        // AddRow twice and fills rows 1 to 3.
        if (i > 1)
            ucGrid2.AddRow();
        const RisultatoStep &r = results[size_t(i)];
        ucGrid2.setData(i, 0, QStringLiteral("Step ") + QString::number(i));
        ucGrid2.setFldAlign(i, 0, 0);
        // Every result cell starts as the placeholder, and only a figure that passes its test
        // below overwrites it. The reset value -1 of a time therefore shows as not measured, while
        // a measured 0 is shown.
        for (int c = 1; c <= kResultCols; ++c)
            ucGrid2.setData(i, c, kNotMeasured);
        ucGrid2.setData(i, 1, cellNum(r.ReqPos / 100.0));
        if (r.DeadT >= 0)
            ucGrid2.setData(i, 2, cellNum(r.DeadT / 1000.0));
        if (r.T63 >= 0)
            ucGrid2.setData(i, 3, cellNum(r.T63 / 1000.0));
        if (r.T86 >= 0)
            ucGrid2.setData(i, 4, cellNum(r.T86 / 1000.0));
        // The settled figures, from kFirstSettledColumn on.
        static_assert(kFirstSettledColumn == 5);
        // Without a found position, RStep may hold just the rounded expected one, so nothing
        // derived from it may be shown. The dead time, T63 and T86 above stay outside this test
        // because they can be valid on their own.
        if (r.RStepFound) {
            if (r.TStep >= 0)
                ucGrid2.setData(i, 5, cellNum(r.TStep / 1000.0));
            ucGrid2.setData(i, 6, cellNum(r.OverSh));
            ucGrid2.setData(i, 7, cellNum(r.Error / 100.0));
            ucGrid2.setData(i, 8, num(r.RStep / 100.0) + QStringLiteral("   At   ") + cellNum(r.RStepTime / 1000.0));
            // Gz is NaN when two consecutive rows request the same position; the placeholder then
            // stays.
            if (std::isfinite(r.Gz))
                ucGrid2.setData(i, 9, cellNum(r.Gz));
        }
        for (int c = 1; c <= kResultCols; ++c)
            ucGrid2.setFldAlign(i, c, 1);
    }
    ucGrid2.setAutoRedraw(true);
    ucGrid2.Redraw();
}

void TagliaRisultati(GridStore &ucGrid2) { ucGrid2.setRows(1); }

// Builds one RTF row per table row, starting at the start point, which has a wait time but no
// ramp. Each row must write four cells, matching the four cell edges declared at the top.
QString TabellaSteps(const StepTable &steps, int32_t numSteps)
{
    if (numSteps > kMaxStepRows)
        throw VbError(vb::ErrSubscript);
    QString s = QStringLiteral("{\\rtf1 \\trgaph40\\trleft-30\\cellx0600\\cellx1900\\cellx3600\\cellx5200 ");
    s +=
        QStringLiteral("\\intbl  Step\\cell  End Point [%]\\cell  Ramp Time [sec]\\cell  Wait Time [sec]\\cell \\row ");
    for (int32_t i = 0; i < numSteps; ++i) {
        const DatiStep &d = steps[size_t(i)];
        s += i == 0 ? QStringLiteral(" (Start)") : QStringLiteral(" ") + QString::number(i);
        s += QStringLiteral(" \\cell ");
        s += QLatin1Char(' ') + num(d.Target) + QStringLiteral(" \\cell ");
        s += i == 0 ? QStringLiteral(" --") : QStringLiteral(" ") + num(d.RampTime);
        s += QStringLiteral(" \\cell ");
        s += QLatin1Char(' ') + num(d.WaitTime) + QStringLiteral(" \\cell ");
        s += QStringLiteral(" \\row ");
    }
    s += QLatin1Char('}');
    return s;
}

// Has no step label column, hence nine cell edges against the ten of the full table. The grid must
// already hold the results, since the text is read from it.
QString TabellaSingoloRisultato(const GridStore &ucGrid2, int32_t nstep)
{
    if (nstep < 0 || nstep > ucGrid2.Rows())
        throw VbError(vb::ErrSubscript);
    QString s = QStringLiteral(
        "{\\rtf1 \\trgaph40\\trleft-30\\cellx1100\\cellx2250\\cellx3150\\cellx4050\\cellx5150\\cellx6250\\cellx7150"
        "\\cellx8750\\cellx9450 ");
    s += QStringLiteral("\\intbl Req Pos.[%]\\cell Dead T[sec]\\cell ") + kResultHeaderTail;
    s += resultCells(ucGrid2, nstep);
    s += QStringLiteral(" \\row }");
    return s;
}

// The start point has no result row, so numSteps 4 needs three grid rows; the check runs before
// any of them is read.
QString TabellaRisultati(const GridStore &ucGrid2, int32_t numSteps)
{
    if (numSteps - 1 > ucGrid2.Rows())
        throw VbError(vb::ErrSubscript);
    QString s = QStringLiteral(
        "{\\rtf1 {\\colortbl ;\\red0\\green0\\blue0;}\\trgaph40\\trleft-30\\cellx0550\\cellx1650\\cellx2800\\cellx3700"
        "\\cellx4600\\cellx5700\\cellx6800\\cellx7700\\cellx9300\\cellx10000 ");
    s += QStringLiteral("\\intbl  Step\\cell  Req Pos.[%]\\cell  Dead T[sec]\\cell ") + kResultHeaderTail;
    for (int32_t i = 1; i < numSteps; ++i) {
        s += QLatin1Char(' ') + QString::number(i) + QStringLiteral(" \\cell ");
        s += resultCells(ucGrid2, i);
        s += QStringLiteral(" \\row ");
    }
    s += QLatin1Char('}');
    return s;
}

// Makes a table embeddable in a larger RTF document by replacing its document header with a bare
// opening brace. The table's own closing brace still balances it. Text that doesn't begin with
// that exact header is returned unchanged.
QString RtfTableGroup(const QString &table)
{
    static const QString head = QStringLiteral("{\\rtf1 ");
    if (table.startsWith(head))
        return QLatin1Char('{') + table.mid(head.size());
    return table;
}

// Finds the row's plateau by position and occurrence, since the samples carry no row number, then
// sets the time window around its first sample and the position window around the step's travel.
// Expected must already be computed, because the search uses the limited target, while the
// vertical range uses the entered ones.
void ZoomSuStep(clsGraph &Grafico, const StepTable &steps, int32_t numSteps, int32_t nStepReq, bool inverted)
{
    const int32_t n = nStepReq;
    checkRow(n, numSteps);
    const DatiStep &row = steps[size_t(n)];
    const int32_t tgt = StepTargetCode(row.Expected);

    // The k-th plateau at that position belongs to this row.
    int32_t k = 1;
    // Counts earlier rows with the same target: for 0, 50, 0, 50 %, row 3 gives k = 2, the second
    // arrival at 5000.
    for (int32_t j = 0; j < n; ++j) {
        if (StepTargetCode(steps[size_t(j)].Expected) == tgt)
            ++k;
    }

    double left = 0, right = 0;
    bool found = false;
    std::vector<int32_t> v(11, 0);
    uint8_t colore = 0;
    if (Grafico.GetNextPoint(true, v, colore, 0)) {
        bool prevDiffers = true; // the first examined sample may begin a plateau
        int32_t seen = 0;
        while (Grafico.GetNextPoint(false, v, colore, 0)) {
            if (v.size() < 3)
                throw VbError(vb::ErrSubscript);
            const bool at = v[2] == tgt;
            // The order of the tests matters: seen advances only on a sample that enters the
            // target position, so a long plateau counts once.
            if (at && prevDiffers && ++seen == k) {
                const double t = v[0];
                // Ramp and wait count as at least 2 s, so a step with no ramp still gets 1800 ms
                // before the plateau. A wait of 10 s puts the right edge 11000 ms after its first
                // sample.
                const double ramp = row.RampTime > 2 ? double(row.RampTime) : 2.0;
                const double wait = row.WaitTime > 2 ? double(row.WaitTime) : 2.0;
                left = t - ramp * 1000 * 0.9;
                right = t + wait * 1000 * 1.1;
                found = true;
                Grafico.GetNextPoint(false, v, colore, 0);
                break;
            }
            prevDiffers = !at;
        }
    }
    if (!found) {
        Grafico.ZoomAll(30000);
        return;
    }

    // The window leaves 1 % behind the starting position and 5 % beyond the target, in the
    // direction of travel. A step from 20 to 50 % gives 1900 to 5500; row 0 has no previous row
    // and starts from 0.
    const double a = n == 0 ? 0.0 : 100.0 * double(steps[size_t(n - 1)].Target);
    const double b = 100.0 * double(row.Target);
    double bottom = 0, top = 0;
    if (a <= b) {
        bottom = a - 100;
        top = b + 500;
    } else {
        bottom = b - 500;
        top = a + 100;
    }
    // Mirrors the range for an inverted display, swapping the edges so top stays the larger: 1900
    // to 5500 becomes 4500 to 8100.
    if (inverted) {
        const double oldTop = top;
        top = 10000 - bottom;
        bottom = 10000 - oldTop;
    }
    // Clamped after the mirroring, so the window stays within -2 to 102 % in either orientation.
    if (top > 10200)
        top = 10200;
    if (bottom < -200)
        bottom = -200;
    Grafico.ZoomFinestra(left, top, right, bottom);
    Grafico.RefreshView();
}
