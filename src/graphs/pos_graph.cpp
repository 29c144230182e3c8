/*
 * Draws the captured samples as curves over a grid in a fixed 0 to 10000 plot scale and turns plot
 * positions into read-out texts. DisegnaCurva works incrementally: LastIndexSonda tells it where
 * to go on, and 0 makes it draw the grid first. The view methods change the canvas scale, then
 * redraw through RefreshViewGrezza, which clears the canvas and sets that index back to 0.
 * Pressure curves are stretched by units.k, so pressure labels and read-outs divide by it.
 */
#include "graphs/pos_graph.h"

#include "common/run_state_reset.h"
#include "common/units.h"
#include "common/vb.h"
#include "mainwin/run_state.h"

#include <algorithm>
#include <cmath>

std::array<std::array<int32_t, 301>, 8> gPuntiFix{};

namespace {

const RunStateReset resetPuntiFix([] { gPuntiFix = {}; });

constexpr uint32_t kGridColour = 0xDCDCDC; // light grey (220, 220, 220)
constexpr uint32_t kDeadBandColour = 0x00FF00;

} // namespace

PosGraphUnits PosGraphUnits::of(int measUnits)
{
    const bool psi = units::imperial(measUnits);
    return {units::pressureUnit(measUnits), units::pressureFromBar(1, measUnits),
            psi ? QStringLiteral("0.0") : QStringLiteral("0.00"), psi ? QStringLiteral("0") : QStringLiteral("0.0"),
            units::pressureCurveFactor(measUnits)};
}

double PosGraph::gridStep(double span)
{
    // The tests run from coarse to fine and a later one overwrites an earlier one, so their order
    // matters: 1500 ms gives v = 1.5, passes the first two and ends at 0.2.
    const double v = span / 1000;
    double step = 1.0;
    if (v <= 5)
        step = 0.5;
    if (v <= 2)
        step = 0.2;
    if (v <= 1)
        step = 0.1;
    if (v < 0.2)
        step = 0.01;
    return step;
}

double PosGraph::textH() const { return std::abs(canvas_.TextHeight(QStringLiteral("1"))); }
double PosGraph::textW(const QString &t) const { return std::abs(canvas_.TextWidth(t)); }

void PosGraph::DisegnaGriglia()
{
    PlotCanvas &c = canvas_;
    const double L = c.ScaleLeft(), W = c.ScaleWidth(), T = c.ScaleTop(), H = c.ScaleHeight();
    // Single arithmetic, as the steps were always added up.
    const float stepX = float(gridStep(W));
    const float stepY = float(gridStep(std::abs(H)));
    for (float s = 0; s <= 10; s += stepX)
        c.Line(double(s) * 1000, 0, double(s) * 1000, 10000, kGridColour);
    for (float s = 0; s <= 10; s += stepY)
        c.Line(0, double(s) * 1000, 10000, double(s) * 1000, kGridColour);

    const double h = textH();
    // T + H is the lower edge of the view, H being negative. The labels sit one text height above
    // it, but not below zero: T = 10500, H = -11000 and h = 200 give -300, so 0 is used.
    const double timeTop = T + H + h > 0 ? T + H + h : 0;
    for (float s = 0; s <= 10; s += stepX) {
        const QString t = Format(double(s), QStringLiteral(" 0.00"));
        c.CurrentX(double(s) * 1000 - textW(t) / 2);
        c.CurrentY(timeTop);
        c.Print(t);
    }
    const double wPerc = textW(QStringLiteral("100.0%"));
    const double xPerc = L + wPerc > 0 ? L + textW(QStringLiteral("1")) : -wPerc;
    const double wPres = textW(QStringLiteral(" 10.0bar"));
    const double xPres = L + W - wPres > 0 ? L + W - wPres : -wPres;
    for (float s = 0; s <= 10; s += stepY) {
        const double top = double(s) * 1000 + h;
        c.CurrentX(xPerc);
        c.CurrentY(top);
        c.Print(Format(double(s) * 10, QStringLiteral("0.0")) + QStringLiteral("%"));
        c.CurrentX(xPres);
        c.CurrentY(top);
        c.Print(Format(double(s) * units.readFactor / units.k, units.labelFormat) + units.unit);
    }
}

void PosGraph::DisegnaCurva(int16_t &ipasso)
{
    PlotCanvas &c = canvas_;
    if (ipasso < 1)
        ipasso = 1;
    // Must come before LastIndexSonda is moved to a restart below; otherwise a full redraw of a
    // buffer with a time drop in it would get no grid.
    if (LastIndexSonda == 0)
        DisegnaGriglia();
    const int n = std::clamp(int(gNumPuntiFix), 0, 300);
    // A drop of the time channel starts a new capture in the same buffer:
    // only the part after the last drop is drawn.
    int restart = -1;
    // Times 0, 20, 40, 0, 20 make restart 3. Equal times are no drop.
    for (int i = std::max<int>(LastIndexSonda, 0); i <= n - 2; ++i)
        if (gPuntiFix[0][size_t(i + 1)] < gPuntiFix[0][size_t(i)])
            restart = i + 1;
    if (restart > LastIndexSonda)
        LastIndexSonda = int16_t(restart);

    const auto &t = gPuntiFix[0];
    const int first = std::max<int>(LastIndexSonda, 0);
    auto plain = [&](int curve, auto y) {
        if (!drawn(curve))
            return;
        // Each segment joins samples i and i + 1, so a step of 3 draws 0-1, 3-4 and 6-7 with gaps
        // between. The bound n - 2 keeps i + 1 within the samples held.
        for (int i = first; i <= n - 2; i += ipasso)
            c.Line(t[size_t(i)], y(i), t[size_t(i + 1)], y(i + 1), colour(curve));
    };
    c.DrawWidth(2);
    c.DrawStyle(0);
    plain(1, [](int i) { return double(gPuntiFix[1][size_t(i)]); });
    if (drawn(2)) {
        const auto &r = gPuntiFix[2];
        for (int i = first; i <= n - 2; i += ipasso) {
            const double x0 = t[size_t(i)], x1 = t[size_t(i + 1)];
            const double y0 = r[size_t(i)], y1 = r[size_t(i + 1)];
            c.Line(x0, y0, x1, y1, colour(2));
            c.DrawWidth(1);
            c.DrawStyle(2);
            c.Line(x0, y0 + gBandaMorta, x1, y1 + gBandaMorta, kDeadBandColour);
            c.Line(x0, y0 - gBandaMorta, x1, y1 - gBandaMorta, kDeadBandColour);
            c.DrawWidth(2);
            c.DrawStyle(0);
        }
    }
    const double k = units.k;
    plain(4, [k](int i) { return gPuntiFix[4][size_t(i)] * k; });
    plain(3, [k](int i) { return gPuntiFix[3][size_t(i)] * k; });
    plain(6, [](int i) { return double(gPuntiFix[6][size_t(i)]); });
    plain(7, [](int i) { return double(gPuntiFix[7][size_t(i)]); });
    if (drawn(5)) {
        auto dp = [k](int i) {
            // Value 0 lies at mid-height, 5000. Values off the plot are pinned just outside it:
            // with k = 1, 6200 gives 11200 and is drawn at 10100.
            const double y = roundHalfEven(gPuntiFix[5][size_t(i)] * k + 5000);
            return y < 0 ? -100.0 : y > 10000 ? 10100.0 : y;
        };
        for (int i = first; i <= n - 2; i += ipasso) {
            const double y0 = dp(i), y1 = dp(i + 1);
            // Only a segment with both ends off the same side is drawn thin; one that enters or
            // leaves the plot keeps the full width.
            const bool beyond = (y0 < 0 && y1 < 0) || (y0 > 10000 && y1 > 10000);
            c.DrawWidth(beyond ? 1 : 2);
            c.DrawStyle(beyond ? 2 : 0);
            c.Line(t[size_t(i)], y0, t[size_t(i + 1)], y1, colour(5));
        }
        c.DrawStyle(0);
    }
    c.DrawWidth(1);
    // The next pass starts at the last segment of this one: after 50 samples the index is 48, so
    // 48-49 is drawn again and new segments join on without a gap.
    LastIndexSonda = int16_t(std::max(0, int(gNumPuntiFix) - 2));
}

void PosGraph::RefreshViewGrezza(int16_t iStep)
{
    LastIndexSonda = 0;
    canvas_.Cls();
    DisegnaCurva(iStep);
}

void PosGraph::ZoomAll()
{
    canvas_.ScaleLeft(-500);
    canvas_.ScaleWidth(11000);
    canvas_.ScaleTop(10500);
    canvas_.ScaleHeight(-11000);
    RefreshView();
}

void PosGraph::ZoomAllVert()
{
    canvas_.ScaleTop(10500);
    canvas_.ScaleHeight(-11000);
    RefreshView();
}

void PosGraph::zoomBy(double f)
{
    PlotCanvas &c = canvas_;
    // The centre is taken before the setters change the scale, so it stays put: from left -500 and
    // width 11000 it is 5000, and zooming in gives width 9167 and left 417. A negative height
    // works the same way.
    const double cx = c.ScaleLeft() + c.ScaleWidth() / 2;
    const double cy = c.ScaleTop() + c.ScaleHeight() / 2;
    const double w = c.ScaleWidth() * f, h = c.ScaleHeight() * f;
    c.ScaleWidth(w);
    c.ScaleHeight(h);
    c.ScaleLeft(cx - w / 2);
    c.ScaleTop(cy - h / 2);
    RefreshView();
}

bool PosGraph::ArrowKey(int keyCode)
{
    PlotCanvas &c = canvas_;
    double L = c.ScaleLeft(), T = c.ScaleTop();
    const double W = c.ScaleWidth(), H = c.ScaleHeight();
    switch (keyCode) {
    case 37: L -= textW(QStringLiteral("00000")); break;
    case 39: L += textW(QStringLiteral("00000")); break;
    case 38: T += 3 * textH(); break;
    case 40: T -= 3 * textH(); break;
    default: return false;
    }
    // The view may run past the plot by a tenth of its own size, but its right edge stops at
    // 11000. With H = -11000 the top stays between 9900 and 11100.
    if (L < -W / 10)
        L = -W / 10;
    if (L + W > 11000)
        L = 11000 - W;
    if (T + H < -std::abs(H) / 10)
        T = -std::abs(H) / 10 - H;
    if (T > 10000 + std::abs(H) / 10)
        T = 10000 + std::abs(H) / 10;
    c.ScaleLeft(L);
    c.ScaleTop(T);
    RefreshView();
    return true;
}

QString PosGraph::cursorX(double x) const
{
    return QStringLiteral("X") + Format(x / 1000, QStringLiteral("0.000")) + QStringLiteral("s");
}

QString PosGraph::cursorPercent(double y) const
{
    return QStringLiteral("Y") + Format(y / 100, QStringLiteral("0.00")) + QStringLiteral("%");
}

QString PosGraph::cursorPressure(double y) const
{
    return QStringLiteral("Y") + Format(y / 1000 * units.readFactor / units.k, units.readFormat) + units.unit;
}

QString PosGraph::deltaTime(double x, double x0)
{
    return Format(std::abs(x - x0) / 1000, QStringLiteral("0.000")) + QStringLiteral("sec");
}

QString PosGraph::deltaPercent(double y, double y0)
{
    return Format((y - y0) / 100, QStringLiteral("0.00")) + QStringLiteral("%");
}

QString PosGraph::deltaPressure(double y, double y0) const
{
    // Being a difference, it is unaffected by the 5000 offset that curve 5 is drawn with.
    return Format((y - y0) / 1000 * units.readFactor / units.k, units.readFormat) + units.unit;
}
