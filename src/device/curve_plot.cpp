/*
 * Draws the curve editor's plot on a PlotCanvas in user units. DisegnaTabella is the full redraw:
 * it clears, draws the grid, the points and the theoretical curve, and ends with DisegnaCutOff
 * unless the type is 15. SetPlotScale has to come first, because grid steps and label positions
 * are computed from the canvas scale. Line width and style are canvas state shared by these
 * functions, so each change is followed by a reset.
 */
#include "device/curve_plot.h"

#include "chart/plot_canvas.h"
#include "common/vb.h"

#include <cmath>

namespace curve {

void SetPlotScale(PlotCanvas &c)
{
    c.ScaleLeft(-6);
    c.ScaleTop(104);
    c.ScaleWidth(113);
    // The negative height makes Y grow upwards, from 104 - 112 = -8 at the bottom edge.
    c.ScaleHeight(-112);
}

namespace {

void printAt(PlotCanvas &c, double x, double y, const QString &text)
{
    c.CurrentX(x);
    c.CurrentY(y);
    c.Print(text);
}

} // namespace

void DisegnaGrigliaTabella(PlotCanvas &c, const PlotInput &in)
{
    const double stepX = gridStep(c.ScaleWidth());
    const double stepY = gridStep(std::fabs(c.ScaleHeight()));
    // Counting whole steps avoids the rounding error of adding 0.1 or 0.2 repeatedly, which could
    // lose the line at 100.
    const int nx = int(std::lround(10 / stepX)), ny = int(std::lround(10 / stepY));
    for (int n = 0; n <= nx; ++n) {
        const double k = n * stepX;
        c.Line(10 * k, 0, 10 * k, 100, kGridColour);
    }
    for (int n = 0; n <= ny; ++n) {
        const double k = n * stepY;
        c.Line(0, 10 * k, 100, 10 * k, kGridColour);
    }
    if (in.type == 15) {
        // These lines are Y = X + 10 and Y = X - 10, the band neighbourRule enforces for this
        // type.
        c.DrawStyle(2);
        c.Line(0, 10, 90, 100);
        c.Line(10, 0, 100, 90);
        c.DrawStyle(0);
    }
    const double half = c.TextWidth(QStringLiteral("1.00")) / 2;
    const double th = std::fabs(c.TextHeight(QStringLiteral("0")));
    const double bottom = c.ScaleTop() + c.ScaleHeight();
    // Labels start at the axis unless the text is taller than the 8 units below it; a height of 10
    // starts them at 2.
    const double labelTop = bottom + th > 0 ? bottom + th : 0;
    for (int n = 0; n <= nx; ++n) {
        const double k = n * stepX;
        printAt(c, 10 * k - half, labelTop, Format(10 * k, QStringLiteral("0.0")) + QStringLiteral("%"));
    }
    if (!in.unit.isEmpty()) {
        printAt(c, 0 - half, -4, Format(in.xLeft, QStringLiteral("0.0")) + in.unit);
        printAt(c, 100 - half, -4, Format(in.xRight, QStringLiteral("0.0")) + in.unit);
    }
    const QString widest = QStringLiteral("100.00% ");
    const double wide = c.TextWidth(widest);
    // If the widest label fits left of the axis, labels start its width before 0; otherwise they
    // start one blank inside the left edge.
    const double yLabelX = c.ScaleLeft() + wide <= 0 ? -wide : c.ScaleLeft() + c.TextWidth(QStringLiteral(" "));
    for (int n = 0; n <= ny; ++n) {
        const double k = n * stepY;
        printAt(c, yLabelX, 10 * k + th, Format(10 * k, QStringLiteral("0.0")) + QStringLiteral("%"));
    }
}

EffectiveCurve DisegnaCutOff(PlotCanvas &c, const PlotInput &in)
{
    const EffectiveCurve e = effectiveCurve(*in.points, in.levels);
    const double half = c.TextWidth(QStringLiteral("1.00")) / 2;
    const double th = std::fabs(c.TextHeight(QStringLiteral("0")));
    auto level = [&](double y, int mode) {
        c.DrawWidth(1);
        c.DrawStyle(2);
        c.Line(0, y, 100, y, kLevelColour);
        c.DrawStyle(0);
        const uint32_t fore = c.ForeColor();
        c.ForeColor(kLevelColour);
        printAt(c, 103 - half, y + 0.75 * th, mode == 1 ? QStringLiteral("Limit") : QStringLiteral("CutOff"));
        c.ForeColor(fore);
    };
    if (e.closeDrawn)
        level(e.closeLevel, in.levels.closeMode);
    if (e.openDrawn)
        level(e.openLevel, in.levels.openMode);
    // After a failed walk the level lines remain, but its partial points are not drawn.
    if ((!e.closeDrawn && !e.openDrawn) || e.failed)
        return e;
    c.DrawWidth(2);
    c.DrawStyle(0);
    for (size_t k = 1; k < e.points.size(); ++k)
        c.Line(e.points[k - 1].first, e.points[k - 1].second, e.points[k].first, e.points[k].second, kLevelColour);
    const CurvePoints &p = *in.points;
    for (const auto &[ex, ey] : e.points) {
        for (int i = 1; i <= kPoints; ++i) {
            const float y = p.y(i);
            // Exact comparison works because unchanged points are copied from the same texts. The
            // level test is still needed: a point at Y 0 under a cut-off level stays at 0 and
            // would match.
            if (p.x(i) == ex && y == ey && y >= e.closeLevel && y <= e.openLevel) {
                c.Circle(ex, ey, kCircleRadius, kLevelColour);
                break;
            }
        }
    }
    c.DrawWidth(1);
    return e;
}

void DisegnaTabella(PlotCanvas &c, const PlotInput &in)
{
    c.Cls();
    c.DrawWidth(1);
    c.DrawStyle(0);
    DisegnaGrigliaTabella(c, in);
    const CurvePoints &p = *in.points;
    for (int i = 1; i <= 15; ++i) {
        c.DrawWidth(1);
        c.Line(p.x(i), p.y(i), p.x(i + 1), p.y(i + 1));
        // A thicker circle marks a point the user entered.
        c.DrawWidth(p.set[size_t(i)] ? 2 : 1);
        c.Circle(p.x(i), p.y(i), kCircleRadius);
    }
    c.DrawWidth(1);
    c.Circle(p.x(16), p.y(16), kCircleRadius);
    // Adding 1 to k, not subtracting from the unsigned size, keeps an empty list from wrapping
    // round.
    for (size_t k = 0; k + 1 < in.theoretical.size(); ++k)
        c.Line(in.theoretical[k].first, in.theoretical[k].second, in.theoretical[k + 1].first,
               in.theoretical[k + 1].second, kTheoryColour);
    if (in.type != 15)
        DisegnaCutOff(c, in);
    c.DrawWidth(1);
}

} // namespace curve
