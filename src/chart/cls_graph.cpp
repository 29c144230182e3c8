/*
 * Runs one chart: two curve sets, a grid, limit lines, axis captions and pointer read-outs on one
 * bound picture, whose scale is the current view. Setters store state and mark the grid stale;
 * DisegnaCurve then clears the picture and draws the grid, the trip lines and the curves of both
 * sets, in that order. Zoom and pan change the picture's scale and ask both sets for a full
 * redraw. Mouse events leave positions in the gMouse globals and a drag state, which ProcessoZoom
 * turns into a zoom rectangle, a measurement or a pan. A picture must be bound with SetPicture
 * before the first draw, or error 91 is raised.
 */
#include "chart/cls_graph.h"

#include "chart/mouse_state.h"
#include "common/msg_box_mng.h"
#include "common/vb.h"
#include "platform/nm_conv.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

// Null until something is installed here; PlotMouseUp tests it before the call, so a chart without
// a hook simply skips the copy.
void (*gChartCopyWindowHook)() = nullptr;

namespace {

constexpr uint32_t kGridColor = RGB(220, 220, 220);
constexpr uint32_t kLimitColor = RGB(80, 80, 80);
constexpr uint32_t kZoomForeColor = RGB(255, 0, 0);
// Upper bound of vertical grid lines and X values of one grid: a view far
// narrower than its position (late in a long recording) still ends.
constexpr int kMaxXSteps = 2000;
// Width given to a view whose data and minimum width are both zero (one
// sample, a test of no duration): a picture scale cannot be 0 wide.
constexpr double kMinViewWidth = 1000;

// The width a zoom fits: the data's span, at least Wmin, never zero.
double fitWidth(double span, double Wmin)
{
    // One sample with Wmin 0 gives span 0 and returns 1000; a span of 300 with Wmin 5000 returns
    // 5000. A NaN span fails the comparison below and an infinite one fails isfinite, so both also
    // end at 1000.
    if (span < Wmin)
        span = Wmin;
    return span > 0 && std::isfinite(span) ? span : kMinViewWidth;
}

[[noreturn]] void subscriptError() { throw VbError(vb::ErrSubscript); }

// Callers do their sums in 64 bits and narrow the result here, so a sum outside the 32-bit range
// raises the overflow error instead of wrapping round.
int32_t checkedLong(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw VbError(vb::ErrOverflow);
    return int32_t(v);
}

} // namespace

// Creates sets 0 and 1, which the drawing code later dereferences without a test. Slot 2 is left
// empty here, so set(2) raises error 91 while CurveSet(2) returns null.
clsGraph::clsGraph()
{
    m_DownX = 2250;
    m_DownY = 1250;
    m_ScaleTime = 0.001f;
    m_TimeType = 2;
    m_GridDirty = true;
    m_CurveSet[0] = std::make_unique<clsDataGraph>();
    m_CurveSet[1] = std::make_unique<clsDataGraph>();
    m_CurveSet[1]->UseTripOffset = true;
    m_CurveSet[1]->ColorTrSW = 0xFF0000;
    for (int n = 0; n <= 9; ++n)
        m_CurveSet[0]->SetCurveType(n, 0, 0, 0);
    m_TripNames = {QStringLiteral("Trip 1"), QStringLiteral("Trip 2"), QStringLiteral("Trip 3"),
                   QStringLiteral("Trip 4")};
    m_RefFreq = 1.5f;
    m_RefAmp = 50;
    // The natural logarithm of 10, kept so that AggiornaCoordinate can turn std::log into a base
    // 10 logarithm for the gain in decibels.
    m_Log10 = std::log(10.0);
}

// The plot stops sending its events here. The bound controls are not
// touched: their owner (the window) may already have released them.
clsGraph::~clsGraph()
{
    // The sink is cleared only if it is still this chart: a picture that has since been given to
    // another sink keeps that one.
    if (m_PicGraph && m_PicGraph->eventSink() == this)
        m_PicGraph->setEventSink(nullptr);
}

// ---------------------------------------------------------------- helpers

clsDataGraph &clsGraph::set(int nSet) const
{
    // Two different errors: an index outside 0..2 is a subscript error, while a valid index with
    // no set behind it is error 91. Callers therefore get a reference they can use without a test.
    if (nSet < 0 || nSet > 2)
        subscriptError();
    if (!m_CurveSet[size_t(nSet)])
        throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return *m_CurveSet[size_t(nSet)];
}

// Unlike set(), an empty slot is returned as a null pointer, so the caller has to test the result.
clsDataGraph *clsGraph::CurveSet(int i) const
{
    if (i < 0 || i > 2)
        subscriptError();
    return m_CurveSet[size_t(i)].get();
}

GraphUnitRec &clsGraph::unitAt(std::array<GraphUnitRec, 11> &t, int i)
{
    if (i < 0 || i > 10)
        subscriptError();
    return t[size_t(i)];
}

const GraphUnitRec &clsGraph::unitAt(const std::array<GraphUnitRec, 11> &t, int i)
{
    if (i < 0 || i > 10)
        subscriptError();
    return t[size_t(i)];
}

const GraphLimitLineRec &clsGraph::LimHor(int i) const
{
    if (i < 0 || i > 10)
        subscriptError();
    return m_LimHor[size_t(i)];
}

const GraphLimitLineRec &clsGraph::LimVer(int i) const
{
    if (i < 0 || i > 10)
        subscriptError();
    return m_LimVer[size_t(i)];
}

PlotCanvas &clsGraph::pic() const
{
    if (!m_PicGraph)
        throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return *m_PicGraph;
}

// Maps a plot X to the coordinates in which the picture itself is placed, so that text boxes can
// be put over the plot. With ScaleLeft 0, ScaleWidth 10000, Width 5000 and Left 100, x = 2500
// gives 0.25 * 5000 + 100 = 1350.
double clsGraph::containerX(double x) const
{
    const PlotCanvas &p = pic();
    return (x - p.ScaleLeft()) / p.ScaleWidth() * p.Width() + p.Left();
}

// The plot's Y grows upwards, so ScaleHeight is negative and the two signs cancel. With ScaleTop
// 10500, ScaleHeight -11000 and Height 5500, y = 5000 gives -5500 / -11000 * 5500 = 2750 below the
// picture's top.
double clsGraph::containerY(double y) const
{
    const PlotCanvas &p = pic();
    return (y - p.ScaleTop()) / p.ScaleHeight() * p.Height() + p.Top();
}

// ---------------------------------------------------------------- forwarders

void clsGraph::SetCurveOffset(int n, int offset, int nSet) { set(nSet).SetCurveOffset(n, offset); }
void clsGraph::SetCurveScale(int n, double dScale, int nSet) { set(nSet).SetCurveScale(n, dScale); }
// Both colour sets get the same colour, so LegendEntries keeps one entry for the curve even when
// samples were stored with the second set.
void clsGraph::SetCurveColor(int n, uint32_t color, int nSet) { set(nSet).SetCurveAdvancedColor(n, color, color); }
void clsGraph::SetCurveEnabled(int n, bool enabled, int nSet) { set(nSet).SetCurveEnabled(n, enabled); }

void clsGraph::SetCurveVisibleMask(int mask, int nSet)
{
    // The mask is also kept here, whichever set it is meant for, because DisegnaGriglia uses bits
    // 0 and 1 to show or hide the status name boxes.
    m_StatusMask = mask;
    set(nSet).SetCurveVisibleMask(mask);
}

void clsGraph::SetCurveName(int n, const QString &name, int nSet) { set(nSet).SetCurveName(n, name); }
void clsGraph::SetCurveDeadBand(int n, double deadBand, int nSet) { set(nSet).SetCurveDeadBand(n, deadBand); }

void clsGraph::SetCurveType(int n, int32_t type, int idx1, int idx2, int nSet)
{
    set(nSet).SetCurveType(n, type, idx1, idx2);
}

void clsGraph::SetLiVert(int n, float xpos, int nSet) { set(nSet).SetLiVert(n, xpos); }

// The index selects the left unit for the grid values and the read-outs. It is stored first, as
// RefreshView prints the grid with it at once.
void clsGraph::SetYScale(int32_t scy)
{
    m_IdxL = CInt(scy);
    RefreshView();
}

void clsGraph::SetXScale(int32_t scx)
{
    m_IdxX = CInt(scx);
    RefreshView();
}

void clsGraph::SetDxYScale(int32_t scy)
{
    m_IdxR = CInt(scy);
    RefreshView();
}

// ---------------------------------------------------------------- limit lines

void clsGraph::SetCurveHor(int n, float value, const QString &lbCurve, bool lbUp)
{
    if (n < 0 || n > 9)
        return;
    GraphLimitLineRec &l = m_LimHor[size_t(n)];
    l.Value = value;
    m_NumLimHor = std::max(m_NumLimHor, n + 1);
    m_GridDirty = true;
    l.Label = lbCurve;
    l.LabelUp = lbUp;
}

void clsGraph::SetCurveHorEn(int n, bool enabled)
{
    if (n < 0 || n > 9)
        return;
    m_LimHor[size_t(n)].Enabled = enabled;
    m_GridDirty = true;
}

void clsGraph::SetCurveLabelUp(int n, bool lbUp)
{
    if (n < 0 || n > 9)
        return;
    // The grid is not marked stale here, so the new label side shows at the next grid redraw that
    // something else causes.
    m_LimHor[size_t(n)].LabelUp = lbUp;
}

void clsGraph::SetCurveVer(int n, float value, const QString &lbCurve)
{
    if (n < 0 || n > 9)
        return;
    GraphLimitLineRec &l = m_LimVer[size_t(n)];
    l.Value = value;
    // Counts like the horizontal lines: the highest index used plus one, and it does not shrink
    // when a line is disabled.
    m_NumLimVer = std::max(m_NumLimVer, n + 1);
    m_GridDirty = true;
    l.Label = lbCurve;
}

void clsGraph::SetCurveVerEn(int n, bool enabled)
{
    if (n < 0 || n > 9)
        return;
    m_LimVer[size_t(n)].Enabled = enabled;
    m_GridDirty = true;
}

// ---------------------------------------------------------------- binding

void clsGraph::SetPicture(PlotCanvas *p)
{
    // The old picture would otherwise go on sending its mouse events to this chart. The test on
    // the sink leaves alone a picture that another receiver has taken over.
    if (m_PicGraph && m_PicGraph != p && m_PicGraph->eventSink() == this)
        m_PicGraph->setEventSink(nullptr);
    // Another picture holds none of what was drawn: the next pass draws
    // everything on it.
    if (p != m_PicGraph)
        m_GridDirty = true;
    m_PicGraph = p;
    if (p)
        p->setEventSink(this);
    // Both sets draw on the same picture and scale as the grid, so their pointers have to change
    // together with m_PicGraph.
    m_CurveSet[0]->SetPicture(p);
    m_CurveSet[1]->SetPicture(p);
}

void clsGraph::paintCaption(GraphCaptionPicture *p, const QString &caption, int direction, int scaleMode)
{
    if (p)
        p->Paint(caption, direction, scaleMode);
}

void clsGraph::SetCoordPicture(GraphCaptionPicture *picX, GraphCaptionPicture *picY, int scaleMode)
{
    m_LogoX = picX;
    m_LogoY = picY;
    m_ScaleModeX = m_ScaleModeY = scaleMode;
    m_CaptionX = QStringLiteral(" Time (s)");
    paintCaption(m_LogoX, m_CaptionX, 1, m_ScaleModeX);
    paintCaption(m_LogoY, m_CaptionY, 2, m_ScaleModeY);
}

// Only binds the picture. Its caption is painted later, by RedrawCoordPicture or by a change of
// the right unit.
void clsGraph::SetDxCoordPicture(GraphCaptionPicture *picY2, int scaleMode)
{
    m_LogoY2 = picY2;
    m_ScaleModeY2 = scaleMode;
}

void clsGraph::RedrawCoordPicture()
{
    paintCaption(m_LogoX, m_CaptionX, 1, m_ScaleModeX);
    paintCaption(m_LogoY, m_CaptionY, 2, m_ScaleModeY);
    paintCaption(m_LogoY2, m_CaptionY2, 2, m_ScaleModeY2);
}

void clsGraph::SetLabelStatus(GraphTextBox *box, int i)
{
    if (i < 0 || i > 3)
        subscriptError();
    m_TxtStatus[size_t(i)] = box;
}

// ---------------------------------------------------------------- samples and redraw

void clsGraph::AddPoint(const std::vector<int32_t> &valori, int nSet) { set(nSet).AddPoint(valori); }

// Stores 20 samples on the straight line from the last values to the new ones, so the curve gets
// intermediate points. The first call has no starting point and stores its sample as it is.
void clsGraph::AddPointWithInterpolation(const std::vector<int32_t> &valori, int nSet, int)
{
    clsDataGraph &s = set(nSet);
    const int nc = s.NumCurve();
    if (int(valori.size()) < nc + 1)
        subscriptError();
    if (!m_HaveLast) {
        s.AddPoint(valori);
        m_HaveLast = true;
        m_LastValori.assign(valori.begin(), valori.begin() + nc + 1);
        return;
    }
    // NumCurve may have grown since the last sample was kept; the old values would then be too few
    // to interpolate from.
    if (int(m_LastValori.size()) < nc + 1)
        subscriptError();
    std::vector<int32_t> t(size_t(nc) + 1);
    for (int k = 1; k <= 20; ++k) {
        for (size_t i = 0; i <= size_t(nc); ++i) {
            // From 100 to 200 the difference is 100: k = 1 gives 100 + 100 / 20 = 105, and k = 20
            // gives exactly 200. The product is checked too, so a difference must stay within 32
            // bits even when multiplied by 20.
            const int32_t diff = checkedLong(int64_t(valori[i]) - m_LastValori[i]);
            const int32_t prod = checkedLong(int64_t(diff) * k);
            t[i] = checkedLong(int64_t(m_LastValori[i]) + CLng(double(prod) / 20.0));
        }
        s.AddPoint(t);
    }
    // Updated after the loop, because the 20 steps are all measured from the same old values.
    for (size_t i = 0; i <= size_t(nc); ++i)
        m_LastValori[i] = valori[i];
}

bool clsGraph::GetPoint(int32_t numPunto, std::vector<int32_t> &valori, int nSet)
{
    return set(nSet).GetPoint(numPunto, valori);
}

bool clsGraph::GetNextPoint(bool bFirst, std::vector<int32_t> &valori, uint8_t &colore, int nSet)
{
    return set(nSet).GetNextPoint(bFirst, valori, colore);
}

bool clsGraph::GetAllCurveNextPoint(bool bFirst, std::vector<int32_t> &valori, uint8_t &colore, int nSet)
{
    return set(nSet).GetAllCurveNextPoint(bFirst, valori, colore);
}

// Holds can be nested: the count drops by one here, and the hold that brings it to zero makes one
// full redraw, provided DisegnaCurve was called in the meantime.
clsGraph::RedrawHold::~RedrawHold()
{
    // Inner holds return here with the pending flag still set, which passes the redraw on to the
    // outermost one.
    if (--g_.m_RedrawHolds > 0 || !g_.m_RedrawPending)
        return;
    g_.m_RedrawPending = false;
    g_.RefreshView();
}

// Draws what is due: new samples alone, or the whole picture when the grid is stale or either set
// asks for a refresh. It returns early without clearing m_GridDirty, so a redraw put off is still
// complete when it comes.
void clsGraph::DisegnaCurve()
{
    // While a button is held the drag figure is erased by drawing it again over itself; anything
    // painted in between would leave traces of it.
    if (m_BtnDown)
        return;
    if (m_RedrawHolds > 0) {
        m_RedrawPending = true;
        return;
    }
    clsDataGraph &s0 = *m_CurveSet[0];
    clsDataGraph &s1 = *m_CurveSet[1];
    // A refresh wanted by one set has to become a grid redraw, since only the grid clears the
    // picture of the curves drawn before.
    if (s0.Refresh() || s1.Refresh())
        m_GridDirty = true;
    if (m_GridDirty) {
        // The grid clears the plot: both sets draw again from their oldest
        // sample, so no curve vanishes behind a redrawn grid.
        s0.Refresh(true);
        s1.Refresh(true);
        DisegnaGriglia();
        s0.DisegnaLineeTrips();
        s1.DisegnaLineeTrips();
    }
    // Curves come after the grid and the trip lines so that they lie on top. Without a refresh the
    // sets add just the samples they have not drawn yet.
    s0.DisegnaCurve();
    s1.DisegnaCurve();
    m_GridDirty = false;
}

void clsGraph::RefreshView()
{
    m_GridDirty = true;
    m_CurveSet[0]->Refresh(true);
    m_CurveSet[1]->Refresh(true);
    DisegnaCurve();
}

void clsGraph::SetNumCurve(int nc, int nSet) { set(nSet).NumCurve(nc); }

// Both sets get the same ring size. A changed size empties them, so this belongs before the
// samples are added.
void clsGraph::MaxPunti(int32_t nmaxp)
{
    m_CurveSet[0]->MaxPunti(nmaxp);
    m_CurveSet[1]->MaxPunti(nmaxp);
}

int32_t clsGraph::MaxPunti() const { return m_CurveSet[0]->MaxPunti(); }
int32_t clsGraph::ActualPointIndex() const { return m_CurveSet[0]->ActualPointIndex(); }

// Copies the configuration of one set to another, not its samples. Names, dead bands and markers
// stay as they were in the target.
void clsGraph::CopyCurveSet(int itarget, int isource)
{
    clsDataGraph &t = set(itarget);
    clsDataGraph &s = set(isource);
    // The ring size is set before NumCurve, which dimensions the arrays of the target again.
    t.MaxPunti(s.MaxPunti());
    t.NumCurve(s.NumCurve());
    t.SetBaseCurve(s.BaseCurve());
    t.MaxQuality(s.MaxQuality());
    for (int i = 0; i <= t.NumCurve(); ++i) {
        t.SetCurveAdvancedColor(i, s.CurveColor(i), s.CurveColor2(i));
        t.SetCurveEnabled(i, s.CurveEnabled(i));
        t.SetCurveOffset(i, s.CurveOffset(i));
        t.SetCurveScale(i, s.CurveScale(i));
        // Set after the scale on purpose: types 3 and 4 force the curve's Scale to 1, and a later
        // SetCurveScale would undo that.
        t.SetCurveType(i, s.CurveType(i), s.Idx1(i), s.Idx2(i));
    }
    // The pen widths go to sets 0 and 1 whatever the two arguments are, so set 1 is drawn thinner
    // than set 0.
    m_CurveSet[0]->m_Spes = 2;
    m_CurveSet[1]->m_Spes = 1;
}

void clsGraph::SetTimeOffset(int32_t timeOfs, int nSet) { set(nSet).TimeOffset(timeOfs); }

// ---------------------------------------------------------------- grid

float clsGraph::CalcolaPassoX()
{
    if (m_PassiX.empty())
        m_PassiX = {0.01f, 0.015f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1,    2,    5,
                    10,    20,     50,    100,   200,  500,  1000, 2000, 5000, 10000};
    if (m_LastPassoX <= 0)
        m_LastPassoX = 1;
    const double width = pic().ScaleWidth();
    // The step depends on the width alone, so a pan or a redraw at the same width reuses it.
    if (m_HaveWidthX && width == m_LastWidthX)
        return m_LastPassoX;
    const double target = width / 10000.0;
    float best = m_PassiX[0];
    double bestDist = std::fabs(target - double(best));
    for (size_t i = 1; i < m_PassiX.size(); ++i) {
        const double d = std::fabs(target - double(m_PassiX[i]));
        // Strictly smaller, so at equal distance the smaller step stays: a target of 1.5 lies
        // midway between 1 and 2 and gives 1.
        if (d < bestDist) {
            bestDist = d;
            best = m_PassiX[i];
        }
    }
    if (best == 0)
        best = 1;
    m_LastPassoX = best;
    m_LastWidthX = width;
    m_HaveWidthX = true;
    return best;
}

// Takes x in grid units (plot units / 1000). With unit 0 it prints the plain number, or a clock
// time when a start date is set; other units use their own scale, format and suffix.
QString clsGraph::xValueText(double x) const
{
    if (m_IdxX == 0 && m_StartDate == 0)
        return Format(x, QStringLiteral("0.00"));
    if (m_IdxX == 0) {
        // With m_ScaleTime 0.001, x = 90 becomes 1000 * 90 * 0.001 = 90 and is added to the start
        // date. The cap keeps the sum within what the 32-bit conversion below can take.
        const double s = std::min(1000.0 * x * double(m_ScaleTime) + m_StartDate, 2147483647.0);
        int16_t d, mo, y, h, mi, se;
        DTSerial2DT(d, mo, y, h, mi, se, double(CLng(s)));
        const QString f = QStringLiteral("00");
        return Format(h, f) + u':' + Format(mi, f) + u':' + Format(se, f);
    }
    const GraphUnitRec &u = unitAt(m_UnitX, m_IdxX);
    return Format(x * u.Scale, u.Form) + u.Um;
}

// Clears the picture and draws, in turn, grid lines, axis values, status names and limit lines.
// Texts are placed first and printed afterwards, because on a framed picture the limit labels must
// claim their room before the axis values do. The curves are lost with the clearing, so the caller
// has to draw both sets again.
void clsGraph::DisegnaGriglia()
{
    PlotCanvas &p = pic();
    p.Cls();
    // The previous grid ended with the dash style of the limit lines still set on the picture.
    p.DrawStyle(0);

    const float xs = CalcolaPassoX();
    // The step of the rows follows the view height in thousands. The tests run from coarse to fine
    // and the last one that holds wins: a height of 11000 keeps 1, 4000 gives 0.5, 1500 gives 0.2,
    // 800 gives 0.1 and 100 gives 0.01.
    const float r = float(std::fabs(p.ScaleHeight()) / 1000.0);
    float ys = 1;
    if (r <= 5)
        ys = 0.5f;
    if (r <= 2)
        ys = 0.2f;
    if (r <= 1)
        ys = 0.1f;
    if (r < 0.2f)
        ys = 0.01f;

    // Starts one step before the multiple nearest to the left edge. With ScaleLeft -1200 and step
    // 5, -1.2 / 5 = -0.24 rounds to 0, so x0 is -5.
    const double x0 = double(xs) * double(CLng(p.ScaleLeft() / 1000.0 / double(xs))) - double(xs);
    const double x1 = p.ScaleWidth() / 1000.0 + x0 + double(xs);
    // The X positions of the grid: by index, so that the count is bounded
    // whatever the ratio of position to step.
    std::vector<double> xsList;
    for (int i = 0; i <= kMaxXSteps; ++i) {
        const double x = x0 + double(i) * double(xs);
        if (x > x1)
            break;
        xsList.push_back(x);
    }

    const double right = p.ScaleLeft() + p.ScaleWidth();
    for (double x : xsList)
        p.Line(1000 * x, 0, 1000 * x, 10000, kGridColor);
    p.Line(1000 * x1, 0, 1000 * x1, 10000, kGridColor);

    // Horizontal lines and their values are drawn only where they can touch
    // the view: a view a few units high would otherwise print a thousand
    // values outside it. The band keeps two text lines beyond each edge, so
    // every line or value that reaches a pixel of the view is still drawn.
    const double h = -p.TextHeight(QStringLiteral("1"));
    // ScaleHeight may have either sign, so the upper and lower edges are found by comparison
    // instead of taking ScaleTop as the upper one.
    const double viewTop = std::max(p.ScaleTop(), p.ScaleTop() + p.ScaleHeight());
    const double viewBottom = std::min(p.ScaleTop(), p.ScaleTop() + p.ScaleHeight());
    // Two text lines plus the height of four pixels. The minimum of 1 keeps the division valid on
    // a picture with no pixel height.
    const double band = 2 * std::fabs(h) + 4 * std::fabs(p.ScaleHeight()) / std::max(p.pixelHeight(), 1);
    auto rowShown = [&](float y) {
        const double v = double(1000 * y);
        return v >= viewBottom - band && v <= viewTop + band;
    };

    for (float y = 0; y <= 10; y = float(y + ys))
        if (rowShown(y))
            p.Line(1000 * x0, double(1000 * y), right, double(1000 * y), kGridColor);
    // Drawn on its own because the loop adds a float step: after a hundred additions of 0.1 the
    // sum may miss 10 and the top line with it.
    p.Line(1000 * x0, 10000, right, 10000, kGridColor);

    // Values and labels. On a framed picture each is printed only when its
    // whole line of text lies inside the picture, clear of the one-pixel
    // frame, and overlaps no text kept before it: the limit-line labels are
    // kept first, then the left and right values at their grid lines, then
    // the time values along the bottom. A value left out is simply not
    // printed (the others keep their places). Elsewhere every value is
    // printed where it falls.
    const bool fit = m_LabelsInsideFrame;
    const double pw = p.pixelWidth(), ph = p.pixelHeight();
    std::vector<GridLabel> kept;
    // Pixel rectangle of a text whose upper left corner is at (x, y) in plot units. The corners
    // are sorted because plot Y and pixel Y run in opposite directions.
    auto rectAt = [&](double x, double y, const QString &text) {
        // A trailing blank (the right values end with one) paints nothing.
        qsizetype n = text.size();
        while (n > 0 && text.at(n - 1) == u' ')
            --n;
        const double xa = p.toPixelX(x), xb = p.toPixelX(x + p.TextWidth(text.left(n)));
        const double ya = p.toPixelY(y), yb = p.toPixelY(y + p.TextHeight(text));
        return QRectF(QPointF(std::min(xa, xb), std::min(ya, yb)), QPointF(std::max(xa, xb), std::max(ya, yb)));
    };
    auto fits = [&](const QRectF &r) {
        constexpr double e = 1e-6; // rounding of the scale
        // Written as a negated "inside" test so that a NaN edge, for which each comparison is
        // false, counts as not fitting.
        if (!(r.left() >= 1 - e && r.top() >= 1 - e && r.right() <= pw - 1 + e && r.bottom() <= ph - 1 + e))
            return false;
        for (const GridLabel &k : kept)
            if (r.intersects(k.rect))
                return false;
        return true;
    };
    // Tells whether a text may be printed and, on a framed picture, reserves its rectangle at the
    // same time. The order of the calls is therefore the order of priority. Without a frame, or
    // for an empty text, it agrees and records nothing.
    auto keep = [&](double x, double y, const QString &text) {
        if (!fit || text.isEmpty())
            return true;
        const QRectF r = rectAt(x, y, text);
        if (!fits(r))
            return false;
        kept.push_back({text, r});
        return true;
    };

    // Limit-line labels: where each would go, moved sideways into the
    // picture when it would run past its left or right edge.
    struct LimitLabel {
        bool shown = false;
        double x = 0, y = 0;
    };
    // Without a frame the label is shown exactly where asked. On a framed picture an empty label
    // stays hidden, and a shifted one still has to pass keep().
    auto placeLimitLabel = [&](double x, double y, const QString &text) {
        LimitLabel l{!fit, x, y};
        if (!fit || text.isEmpty())
            return l;
        const QRectF r = rectAt(x, y, text);
        double dx = 0;
        // In a picture 400 pixels wide a label from 380 to 430 gets dx = 399 - 430 = -31 and ends
        // at 399. The left edge is tested afterwards and wins, so a label wider than the picture
        // starts at 1 and is then refused by keep().
        if (r.right() > pw - 1)
            dx = pw - 1 - r.right();
        if (r.left() + dx < 1)
            dx = 1 - r.left();
        l.x = p.fromPixelX(p.toPixelX(x) + dx);
        l.shown = keep(l.x, y, text);
        return l;
    };
    // Indexed like the limit lines themselves; a disabled line keeps a default entry, which the
    // drawing loop below does not reach.
    std::vector<LimitLabel> limHorLabels(size_t(std::max(m_NumLimHor, 0)));
    std::vector<LimitLabel> limVerLabels(size_t(std::max(m_NumLimVer, 0)));
    for (int i = 0; i < m_NumLimHor; ++i) {
        const GraphLimitLineRec &l = m_LimHor[size_t(i)];
        // Placed from the right edge by its own width plus that of a sample value, which leaves a
        // gap for the values of the right axis. With LabelUp the text stands above the line,
        // otherwise it hangs below it.
        if (l.Enabled)
            limHorLabels[size_t(i)] =
                placeLimitLabel(right - p.TextWidth(l.Label + QStringLiteral("10.00 bar")),
                                l.LabelUp ? double(l.Value) - p.TextHeight(l.Label) : double(l.Value), l.Label);
    }
    for (int i = 0; i < m_NumLimVer; ++i) {
        const GraphLimitLineRec &l = m_LimVer[size_t(i)];
        if (l.Enabled)
            limVerLabels[size_t(i)] = placeLimitLabel(
                l.Value, p.ScaleTop() - std::fabs(p.TextHeight(l.Label + QStringLiteral("10.00 bar"))), l.Label);
    }

    // Left and right values, sitting on their grid lines.
    const GraphUnitRec &ul = unitAt(m_UnitL, m_IdxL);
    const GraphUnitRec &ur = unitAt(m_UnitR, m_IdxR);
    // Right values need a unit with a scale and an earlier SetDxMUCombo, which is what sets
    // m_MUDxEnabled.
    const bool rightValues = ur.Scale != 0 && m_MUDxEnabled;
    const double xl = p.ScaleLeft() + p.TextWidth(QStringLiteral(" "));
    std::vector<QString> leftTexts, rightTexts;
    std::vector<double> rightXs, rightYs;
    for (float y = 0; y <= 10; y = float(y + ys)) {
        if (!rowShown(y))
            continue;
        const double yy = double(1000 * y) + h;
        const QString lt = Format(double(1000 * y) * ul.Scale + ul.Offset, ul.Form) + ul.Um;
        // A refused value is stored as an empty text, not left out, so that the position in the
        // list still matches the row when the values are printed.
        leftTexts.push_back(keep(xl, yy, lt) ? lt : QString());
        if (rightValues) {
            const QString rt = Format(double(1000 * y) * ur.Scale + ur.Offset, ur.Form) + ur.Um + u' ';
            const double xr = right - p.TextWidth(rt);
            rightTexts.push_back(keep(xr, yy, rt) ? rt : QString());
            rightXs.push_back(xr);
            rightYs.push_back(yy);
        }
    }

    // X axis values
    const double bottom = p.ScaleTop() + p.ScaleHeight();
    // In the lowest text line of the view, one pixel up, so that the values
    // stay clear of a report picture's frame.
    const double onePixel = std::fabs(p.ScaleHeight()) / std::max(p.pixelHeight(), 1);
    // If the view reaches more than a text line below zero, the values go right under the zero
    // line: bottom -800 with h 300 gives -500, hence 0. If the view lies higher, they go in its
    // lowest text line: bottom 2000 gives 2300.
    const double row = bottom + h > 0 ? bottom + h + (fit ? onePixel : 0) : 0;
    const double wValue = p.TextWidth(QStringLiteral("1.00"));
    const double wZero = p.TextWidth(QStringLiteral("0"));
    for (double x : xsList) {
        p.CurrentY(row);
        // The pen position doubles as the memory of the previous step, so it must be read before
        // it is moved to the new value. A value that would start less than the width of a "0"
        // beyond it is skipped, which thins out crowded values.
        const double prev = p.CurrentX();
        p.CurrentX(1000 * x - wValue / 2);
        // Values whose grid line lies left of the view are not printed (x0
        // rounds to the nearest step, so it can lie two steps out).
        if (x > x0 && 1000 * x >= p.ScaleLeft() && wZero + prev < p.CurrentX()) {
            const QString text = xValueText(x);
            if (keep(p.CurrentX(), row, text))
                p.Print(text, true);
        }
    }

    // Left axis values
    size_t k = 0;
    // Must visit the same rows as the loop that filled leftTexts, with the same step and the same
    // rowShown test, because k counts the rows shown and not the values printed.
    for (float y = 0; y <= 10; y = float(y + ys)) {
        if (!rowShown(y))
            continue;
        const QString &text = leftTexts[k++];
        if (text.isEmpty())
            continue;
        p.CurrentX(xl);
        p.CurrentY(double(1000 * y) + h);
        p.Print(text);
    }

    // Right axis values
    for (size_t i = 0; i < rightTexts.size(); ++i) {
        if (rightTexts[i].isEmpty())
            continue;
        p.CurrentY(rightYs[i]);
        p.CurrentX(rightXs[i]);
        p.Print(rightTexts[i]);
    }

    // Names of the first two status rows
    for (int row = 0; row <= 1; ++row) {
        GraphTextBox *box = m_TxtStatus[size_t(row)];
        if (!box)
            continue;
        if (m_StatusMask & (1 << row)) {
            PosizionaEtichetta(box, float(8000 + 500 * row - h / 2));
            box->SetVisible(true);
        } else {
            box->SetVisible(false);
        }
    }

    // Limit lines. Their labels hide the grid behind them; the values of
    // the next grid are printed transparent again.
    p.DrawWidth(1);
    p.DrawStyle(2);
    // Horizontal labels are printed opaque, and the previous setting is put back after each one,
    // so that other texts do not blot out the grid.
    const bool transparent = p.FontTransparent();
    for (int i = 0; i < m_NumLimHor; ++i) {
        const GraphLimitLineRec &l = m_LimHor[size_t(i)];
        if (!l.Enabled)
            continue;
        const LimitLabel &at = limHorLabels[size_t(i)];
        if (at.shown) {
            p.CurrentX(at.x);
            p.CurrentY(at.y);
            p.FontTransparent(false);
            p.Print(l.Label);
            p.FontTransparent(transparent);
        }
        // Drawn after its label, because the label's opaque background would otherwise cut the
        // line.
        p.Line(1000 * x0, l.Value, right, l.Value, kLimitColor);
    }
    for (int i = 0; i < m_NumLimVer; ++i) {
        const GraphLimitLineRec &l = m_LimVer[size_t(i)];
        if (!l.Enabled)
            continue;
        p.Line(l.Value, 0, l.Value, 10000, kLimitColor);
        const LimitLabel &at = limVerLabels[size_t(i)];
        if (at.shown) {
            p.CurrentX(at.x);
            p.CurrentY(at.y);
            p.Print(l.Label);
        }
    }

    // Hands over the texts kept with their pixel rectangles. The list is empty unless labels are
    // being kept inside a frame, as keep() records nothing otherwise.
    if (m_GridLabelSink)
        m_GridLabelSink(kept, p.pixelWidth(), p.pixelHeight());
}

// ---------------------------------------------------------------- zoom and pan

bool clsGraph::LimiteZoomPiu() const
{
    const PlotCanvas &p = pic();
    return p.ScaleWidth() <= 50.0 / double(m_ScaleTime) + 1 && p.ScaleHeight() >= -51;
}

// Here one direction is enough: either too wide or too high ends zooming out.
bool clsGraph::LimiteZoomMeno() const
{
    const PlotCanvas &p = pic();
    return p.ScaleWidth() > 1e9 || p.ScaleHeight() < -100000;
}

// Takes the start corner from gMouseX and gMouseY, so the mouse handler has to store the press
// position first. State 100 marks a drag in progress for ProcessoZoom and the drawing of the
// figures.
void clsGraph::StartZoomFinestra()
{
    // No rectangle is on the screen yet; without this the first move would try to erase the one
    // left from an earlier drag.
    m_RectDrawn = false;
    m_DragX1 = gMouseX;
    m_DragY1 = gMouseY;
    gMouseUp = false;
    m_DragState = 100;
    m_MouseOp = MouseOpZoom;
}

void clsGraph::StartMeasDist()
{
    m_LineDrawn = false;
    m_DragX1 = gMouseX;
    m_DragY1 = gMouseY;
    gMouseUp = false;
    m_DragState = 100;
    m_MouseOp = MouseOpMeasure;
}

void clsGraph::StartPanFinestra()
{
    m_RectDrawn = false;
    // During a pan gMouseUpX and gMouseUpY hold the grabbed point, not a release. ProcessoZoom
    // measures each move against them.
    gMouseUpX = gMouseX;
    gMouseUpY = gMouseY;
    gMouseUp = false;
    m_DragState = 100;
    m_MouseOp = MouseOpPan;
}

// One step of the running drag, called on each accepted mouse move and on release. It updates the
// figure or the view for the current pointer, and once gMouseUp is set it applies the zoom and
// ends the drag.
void clsGraph::ProcessoZoom()
{
    if (m_DragState != 100)
        return;
    switch (m_MouseOp) {
    case MouseOpZoom:
        RettangoloZoom(gMouseX, gMouseY);
        break;
    case MouseOpMeasure:
        LineaDist(gMouseX, gMouseY, true);
        break;
    case MouseOpPan:
        // The anchor stays fixed while the scale moves. Grabbed at 1000 and now reading 1200, the
        // view shifts by 200, after which the pointer's pixel reads 1000 again and the next move
        // is measured correctly.
        PanFinestra(double(gMouseX) - double(gMouseUpX), double(gMouseY) - double(gMouseUpY));
        break;
    default:
        break;
    }
    if (gMouseUp) {
        m_DragX2 = gMouseUpX;
        m_DragY2 = gMouseUpY;
        // Only the rectangle has something to apply at the end. The view must be changed before
        // the operation is reset.
        if (m_MouseOp == MouseOpZoom)
            ZoomFinestra(m_DragX1, m_DragY1, m_DragX2, m_DragY2);
        m_DragState = 0;
        m_MouseOp = MouseOpNone;
    }
}

// Relies on drawing mode 10 undoing a line that is drawn twice: the old rectangle is repeated
// first, then the new one is drawn and remembered. The scale must not change between two calls, or
// the repeat would miss the old lines.
void clsGraph::RettangoloZoom(float x2, float y2)
{
    if (m_DragState != 100)
        return;
    PlotCanvas &p = pic();
    p.DrawMode(10);
    if (m_RectDrawn) {
        p.Line(m_DragX1, m_DragY1, m_LastX2, m_DragY1);
        p.LineTo(m_LastX2, m_LastY2);
        p.LineTo(m_DragX1, m_LastY2);
        p.LineTo(m_DragX1, m_DragY1);
    }
    p.Line(m_DragX1, m_DragY1, x2, m_DragY1);
    p.LineTo(x2, y2);
    p.LineTo(m_DragX1, y2);
    p.LineTo(m_DragX1, m_DragY1);
    m_LastX2 = x2;
    m_LastY2 = y2;
    // Back to the normal mode, because the grid and the curves share this picture and would
    // otherwise be combined with what is under them.
    p.DrawMode(13);
    m_RectDrawn = true;
}

// Draws the diagonal from the press point to the pointer and, with bAssi, the vertical and
// horizontal legs. It erases by repetition like the zoom rectangle, so bAssi has to stay the same
// throughout one drag.
void clsGraph::LineaDist(float x2, float y2, bool bAssi)
{
    if (m_DragState != 100)
        return;
    PlotCanvas &p = pic();
    const double x1 = m_DragX1, y1 = m_DragY1;
    auto figure = [&](double fx, double fy) {
        // The diagonal is left out while it nearly coincides with a leg. The test depends on the
        // end point alone, so the erasing pass makes the same choice as the drawing pass did.
        if (std::fabs(x1 - fx) > 10 && std::fabs(y1 - fy) > 10)
            p.Line(x1, y1, fx, fy);
        if (bAssi) {
            p.Line(x1, y1, x1, fy);
            p.Line(x1, fy, fx, fy);
        }
    };
    p.DrawMode(10);
    if (m_LineDrawn)
        figure(m_LastX2, m_LastY2);
    figure(x2, y2);
    m_LastX2 = x2;
    m_LastY2 = y2;
    p.DrawMode(13);
    m_LineDrawn = true;
}

// Ymin is the upper edge and Ymax the lower one, since plot Y grows upwards. A rectangle dragged
// from upper left to lower right passes the test; other directions leave the view unchanged.
void clsGraph::ZoomFinestra(double Xmin, double Ymin, double Xmax, double &Ymax)
{
    if (LimiteZoomPiu()) {
        m_GridDirty = true;
        return;
    }
    if (!(Xmax > Xmin && Ymin > Ymax))
        return;
    // The height is at least 50 units: from 5000 to 4980 the lower edge becomes 4950. Ymax is a
    // reference, so the caller's value changes too.
    if (Ymin - Ymax < 50)
        Ymax = Ymin - 50;
    PlotCanvas &p = pic();
    p.Cls();
    p.ScaleTop(Ymin);
    p.ScaleHeight(Ymax - Ymin);
    p.ScaleWidth(Xmax - Xmin);
    p.ScaleLeft(Xmin);
    // Nothing is drawn here; the caller follows with a redraw, as PlotMouseUp does with
    // RefreshView.
    m_GridDirty = true;
    m_CurveSet[0]->ZoomFinestra();
    m_CurveSet[1]->ZoomFinestra();
}

// Moves the view against the drag, so the picture follows the pointer. It only flags the redraw,
// which the next DisegnaCurve carries out.
void clsGraph::PanFinestra(double dx, double dy)
{
    PlotCanvas &p = pic();
    if (dx != 0 || dy != 0) {
        p.ScaleTop(p.ScaleTop() - dy);
        p.ScaleLeft(p.ScaleLeft() - dx);
    }
    m_GridDirty = true;
    m_CurveSet[0]->PanFinestra();
    m_CurveSet[1]->PanFinestra();
}

void clsGraph::ZoomPiu()
{
    if (LimiteZoomPiu()) {
        m_GridDirty = true;
        return;
    }
    PlotCanvas &p = pic();
    // The centre is taken before the size changes. Left 0 and width 12000 have their centre at
    // 6000; the width becomes 10000 and the left edge 1000, so the middle of the view stays put.
    const double cx = p.ScaleLeft() + p.ScaleWidth() / 2;
    const double cy = p.ScaleTop() + p.ScaleHeight() / 2;
    p.ScaleHeight(p.ScaleHeight() / 1.2);
    p.ScaleWidth(p.ScaleWidth() / 1.2);
    p.ScaleTop(cy - p.ScaleHeight() / 2);
    p.ScaleLeft(cx - p.ScaleWidth() / 2);
    m_GridDirty = true;
    m_CurveSet[0]->Refresh(true);
    m_CurveSet[1]->Refresh(true);
    DisegnaCurve();
}

void clsGraph::ZoomMeno()
{
    if (LimiteZoomMeno()) {
        m_GridDirty = true;
        return;
    }
    PlotCanvas &p = pic();
    const double cx = p.ScaleLeft() + p.ScaleWidth() / 2;
    const double cy = p.ScaleTop() + p.ScaleHeight() / 2;
    p.ScaleHeight(p.ScaleHeight() * 1.2);
    p.ScaleWidth(p.ScaleWidth() * 1.2);
    p.ScaleTop(cy - p.ScaleHeight() / 2);
    p.ScaleLeft(cx - p.ScaleWidth() / 2);
    m_GridDirty = true;
    m_CurveSet[0]->Refresh(true);
    m_CurveSet[1]->Refresh(true);
    DisegnaCurve();
}

// Fits the samples of both sets into the view with room for the axis texts. The X range found is
// kept in m_ZoomXMin and m_ZoomXMax, which AllineaDX and ZoomStartTime use later.
void clsGraph::ZoomAll(double Wmin)
{
    clsDataGraph &s0 = *m_CurveSet[0];
    clsDataGraph &s1 = *m_CurveSet[1];
    s0.RicalcolaMinMax();
    s1.RicalcolaMinMax();
    double xmin, xmax;
    // An empty set must not take part in the range, since its limits do not come from samples.
    if (s0.NumPunti() > 0 && s1.NumPunti() > 0) {
        xmin = std::min(double(s0.GetXMin()), double(s1.GetXMin()));
        xmax = std::max(double(s0.GetXMax()), double(s1.GetXMax()));
    } else if (s0.NumPunti() > 0) {
        xmin = s0.GetXMin();
        xmax = s0.GetXMax();
    } else {
        xmin = s1.GetXMin();
        xmax = s1.GetXMax();
    }
    m_ZoomXMin = CLng(xmin);
    m_ZoomXMax = CLng(xmax);
    const double span = fitWidth(double(checkedLong(int64_t(m_ZoomXMax) - int64_t(m_ZoomXMin))), Wmin);
    const double top = double(std::max({s0.Ymax(), s1.Ymax(), int32_t(10500)})) + 50;
    const double bottom = double(std::min({s0.Ymin(), s1.Ymin(), int32_t(-300)}));

    PlotCanvas &p = pic();
    p.ScaleTop(top);
    // With no value beyond the standard range, top is 10550 and bottom -300, so the height is
    // -11150 and the view ends at -600. The extra 300 leaves room under the lowest value.
    p.ScaleHeight(bottom - top - 300);
    // A text width is given in units of the current scale, so the data's width is set first;
    // otherwise the margins would be measured in the units of the old view. The final width
    // follows, with both margins added.
    p.ScaleWidth(span);
    const double wLeft = p.TextWidth(QStringLiteral("100.00%"));
    const double wRight = p.TextWidth(QStringLiteral("10.00bar"));
    p.ScaleLeft(m_ZoomXMin - wLeft);
    p.ScaleWidth(wLeft + span + wRight);
    p.ForeColor(kZoomForeColor);
    m_GridDirty = true;
    s0.ZoomAll();
    s1.ZoomAll();
    DisegnaCurve();
}

// Sets the fixed range from 10500 down to -500 and leaves the time range as it is.
void clsGraph::ZoomAllVert()
{
    PlotCanvas &p = pic();
    p.ScaleTop(10500);
    p.ScaleHeight(-11000);
    p.ForeColor(kZoomForeColor);
    m_CurveSet[0]->ZoomAll();
    m_CurveSet[1]->ZoomAll();
    m_GridDirty = true;
    DisegnaCurve();
}

// Fits the time range of set 0 alone; the vertical range does not change. As in ZoomAll, the width
// is set once for measuring the margin and again with it.
void clsGraph::ZoomAllHor(double Wmin)
{
    clsDataGraph &s0 = *m_CurveSet[0];
    const double xmin = s0.GetXMin();
    const double xmax = s0.GetXMax();
    const double span = fitWidth(xmax - xmin, Wmin);
    PlotCanvas &p = pic();
    p.ScaleWidth(span);
    const double w = p.TextWidth(QStringLiteral("100.0%"));
    p.ScaleLeft(xmin - w);
    p.ScaleWidth(2 * w + span);
    p.ForeColor(kZoomForeColor);
    m_GridDirty = true;
    m_CurveSet[0]->ZoomAllHor();
    m_CurveSet[1]->ZoomAllHor();
    DisegnaCurve();
}

// Returns to the time range found by the last ZoomAll, without looking at samples that arrived
// since.
void clsGraph::ZoomStartTime(double Wmin)
{
    const double span = fitWidth(double(checkedLong(int64_t(m_ZoomXMax) - int64_t(m_ZoomXMin))), Wmin);
    PlotCanvas &p = pic();
    p.ScaleWidth(span);
    const double w = p.TextWidth(QStringLiteral("100.0%"));
    p.ScaleLeft(m_ZoomXMin - w);
    p.ScaleWidth(2 * w + span);
    p.ForeColor(kZoomForeColor);
    m_CurveSet[0]->ZoomStartTime();
    m_GridDirty = true;
    DisegnaCurve();
}

// Moves the view by dx widths of five digits and dy times three text lines, then limits it.
// Positive dy shows higher values, as the text height is negative in a scale that grows upwards.
void clsGraph::Sposta(float dx, float dy)
{
    PlotCanvas &p = pic();
    const double stepX = p.TextWidth(QStringLiteral("00000"));
    const double stepY = p.TextHeight(QStringLiteral("0"));
    p.ScaleLeft(p.ScaleLeft() + stepX * dx);
    p.ScaleTop(p.ScaleTop() - 3 * stepY * dy);
    const double sw = p.ScaleWidth(), sh = p.ScaleHeight();
    // At most a tenth of the view may lie left of zero. There is no limit to the right.
    if (p.ScaleLeft() < -sw / 10)
        p.ScaleLeft(-sw / 10);
    // With sh = -11000 the top stays between 9900 and 11100, so at most a tenth of the view lies
    // below 0 or above 10000. The limits scale with the zoom: sh = -1000 allows 900 to 10100.
    if (p.ScaleTop() < sh / 10 - sh)
        p.ScaleTop(sh / 10 - sh);
    if (p.ScaleTop() > 10000 - sh / 10)
        p.ScaleTop(10000 - sh / 10);
    m_GridDirty = true;
    m_CurveSet[0]->Refresh(true);
    m_CurveSet[1]->Refresh(true);
    DisegnaCurve();
}

// ---------------------------------------------------------------- units

void clsGraph::SetMUCombo(GraphUnitList *combo)
{
    // The old list's handler holds a pointer to this chart, so it is removed before another list
    // takes its place.
    if (m_UmCombo && m_UmCombo != combo)
        m_UmCombo->SetClickHandler({});
    m_UmCombo = combo;
    if (combo)
        combo->SetClickHandler([this] { UmComboClick(); });
}

void clsGraph::SetMUName(int n, const QString &name)
{
    unitAt(m_UnitL, n).Name = name;
    // Names reach a list only if it is already bound, so SetMUCombo comes before the SetMUName
    // calls. The entry index is the unit number that UmComboClick passes on.
    if (m_UmCombo)
        m_UmCombo->AddItem(name, n);
}

void clsGraph::SetMUScale(int n, double dScale) { unitAt(m_UnitL, n).Scale = dScale; }
void clsGraph::SetMUOffset(int n, double offset) { unitAt(m_UnitL, n).Offset = offset; }

void clsGraph::SetMUNameExt(int n, const QString &name)
{
    unitAt(m_UnitL, n).NameExt = name;
    m_CaptionY = name;
    paintCaption(m_LogoY, m_CaptionY, 2, m_ScaleModeY);
}

void clsGraph::SetMUForm(int n, const QString &form, const QString &um)
{
    GraphUnitRec &u = unitAt(m_UnitL, n);
    u.Form = form;
    u.Um = um;
}

void clsGraph::SetDxMUName(int n, const QString &name)
{
    unitAt(m_UnitR, n).Name = name;
    if (m_YDxUmCombo)
        m_YDxUmCombo->AddItem(name, n);
}

void clsGraph::SetDxMUScale(int n, double dScale) { unitAt(m_UnitR, n).Scale = dScale; }
void clsGraph::SetDxMUOffset(int n, double offset) { unitAt(m_UnitR, n).Offset = offset; }

void clsGraph::SetDxMUNameExt(int n, const QString &name)
{
    unitAt(m_UnitR, n).NameExt = name;
    // The caption follows the unit currently selected, so naming another unit repaints the old
    // caption unchanged.
    m_CaptionY2 = unitAt(m_UnitR, m_IdxR).NameExt;
    paintCaption(m_LogoY2, m_CaptionY2, 2, m_ScaleModeY2);
}

void clsGraph::SetDxMUForm(int n, const QString &form, const QString &um)
{
    GraphUnitRec &u = unitAt(m_UnitR, n);
    u.Form = form;
    u.Um = um;
}

void clsGraph::SetDxMUCombo(GraphUnitList *combo)
{
    if (m_YDxUmCombo && m_YDxUmCombo != combo)
        m_YDxUmCombo->SetClickHandler({});
    m_YDxUmCombo = combo;
    if (combo) {
        // The list is emptied on binding, so right unit names given earlier have to be added again
        // afterwards.
        combo->Clear();
        combo->SetClickHandler([this] { DxUmComboClick(); });
    }
    m_MUDxEnabled = true;
}

void clsGraph::SetXMUName(int n, const QString &name) { unitAt(m_UnitX, n).Name = name; }
void clsGraph::SetXMUScale(int n, double dScale) { unitAt(m_UnitX, n).Scale = dScale; }
void clsGraph::SetXMUOffset(int n, double offset) { unitAt(m_UnitX, n).Offset = offset; }

void clsGraph::SetXMUNameExt(int n, const QString &name)
{
    unitAt(m_UnitX, n).NameExt = name;
    m_CaptionX = name;
    paintCaption(m_LogoX, m_CaptionX, 1, m_ScaleModeX);
}

void clsGraph::SetXMUForm(int n, const QString &form, const QString &um)
{
    GraphUnitRec &u = unitAt(m_UnitX, n);
    u.Form = form;
    u.Um = um;
}

// Selects the left unit and updates the caption: the long name if there is one, else the short
// one.
void clsGraph::SetSxUm(int32_t n)
{
    SetYScale(n);
    const GraphUnitRec &u = unitAt(m_UnitL, m_IdxL);
    m_CaptionY = u.NameExt.isEmpty() ? u.Name : u.NameExt;
    paintCaption(m_LogoY, m_CaptionY, 2, m_ScaleModeY);
    RefreshView();
}

void clsGraph::UmComboClick()
{
    // Called from the list's click handler; an error ends here instead of travelling back into the
    // control.
    try {
        const int idx = m_UmCombo ? m_UmCombo->ListIndex() : -1;
        if (idx < 0)
            return; // no entry chosen: the unit stays
        SetSxUm(idx);
    } catch (...) {
        ErroreInSub(QStringLiteral("m_UmCombo_Click"));
    }
}

// Right axis counterpart of UmComboClick. The index is stored by SetDxYScale before the unit is
// looked up for its caption.
void clsGraph::DxUmComboClick()
{
    try {
        const int idx = m_YDxUmCombo ? m_YDxUmCombo->ListIndex() : -1;
        if (idx < 0)
            return;
        SetDxYScale(idx);
        const GraphUnitRec &u = unitAt(m_UnitR, m_IdxR);
        m_CaptionY2 = u.NameExt.isEmpty() ? u.Name : u.NameExt;
        paintCaption(m_LogoY2, m_CaptionY2, 2, m_ScaleModeY2);
        RefreshView();
    } catch (...) {
        ErroreInSub(QStringLiteral("m_YDxUmCombo_Click"));
    }
}

// ---------------------------------------------------------------- view operations

void clsGraph::Clear() { m_CurveSet[0]->Clear(); }
int32_t clsGraph::NumPunti() const { return m_CurveSet[0]->NumPunti(); }

void clsGraph::AllineaDX()
{
    if (m_BtnDown)
        return;
    PlotCanvas &p = pic();
    // Puts the end of the range found by the last ZoomAll at the right edge and keeps the width.
    p.ScaleLeft(m_ZoomXMax - p.ScaleWidth());
    RefreshView();
}

void clsGraph::Scorrimento(bool bScorr)
{
    m_CurveSet[0]->Scorrimento(bScorr);
    m_CurveSet[1]->Scorrimento(bScorr);
}

void clsGraph::KeyMng(int keycode)
{
    switch (keycode) {
    case 37:
        Sposta(-1, 0);
        break;
    case 39:
        Sposta(1, 0);
        break;
    case 38:
        Sposta(0, 1);
        break;
    case 40:
        Sposta(0, -1);
        break;
    default:
        break;
    }
}

void clsGraph::SetStartNow()
{
    // Date and time come from one reading of the clock, so midnight cannot fall between them.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    DT2DTSerial(int16_t(d.day()), int16_t(d.month()), int16_t(d.year()), int16_t(t.hour()), int16_t(t.minute()),
                int16_t(t.second()), m_StartDate);
}

void clsGraph::SetEventStrings(const std::vector<QString> &errString)
{
    m_EventNames = errString;
    m_HaveEventNames = true;
}

void clsGraph::AddEvent(float x, int code)
{
    // When the table is full, further events are dropped without an error and the earlier ones
    // stay.
    if (m_EventCount >= int(m_Events.size()))
        return;
    m_Events[size_t(m_EventCount)] = {x, code};
    ++m_EventCount;
}

void clsGraph::SetBaseCurve(int n)
{
    m_CurveSet[0]->SetBaseCurve(n);
    m_CurveSet[1]->SetBaseCurve(n);
}

// Draws a border just inside the picture. It switches to a scale in which one unit is one unit of
// the picture's own size, so that "- 1" and "+ 1" keep the right and bottom lines inside.
void clsGraph::Cornice(double rgbcolor)
{
    PlotCanvas &p = pic();
    p.DrawStyle(0);
    const double sl = p.ScaleLeft(), sh = p.ScaleHeight(), st = p.ScaleTop(), sw = p.ScaleWidth();
    p.ScaleHeight(-p.Height());
    p.ScaleWidth(p.Width());
    const uint32_t color = uint32_t(CLng(rgbcolor));
    const double l = p.ScaleLeft(), t = p.ScaleTop();
    const double r = l + p.ScaleWidth() - 1, b = t + p.ScaleHeight() + 1;
    p.Line(l, t, r, t, color);
    p.LineTo(r, b, color);
    p.LineTo(l, b, color);
    p.LineTo(l, t, color);
    // The view's scale is put back, since curves drawn later depend on it.
    p.ScaleLeft(sl);
    p.ScaleHeight(sh);
    p.ScaleTop(st);
    p.ScaleWidth(sw);
}

void clsGraph::StopGraf()
{
    m_CurveSet[0]->StopGraf();
    m_CurveSet[1]->StopGraf();
}

void clsGraph::SetDeltaMode(int mode)
{
    // The mode later indexes the three delta texts in PlotMouseMove, so a value outside 0..2 is
    // ignored here.
    if (mode >= 0 && mode <= 2)
        m_DeltaMode = mode;
}

void clsGraph::SetRefWave(float frequency, float amplitude)
{
    m_RefFreq = frequency;
    m_RefAmp = amplitude;
}

// Lists the enabled curves of set 0 with their colours. A curve gets two entries when samples with
// the second colour set exist and its two colours differ. The base curve is left out when it is
// not 0.
std::vector<GraphLegendEntry> clsGraph::LegendEntries()
{
    clsDataGraph &s = *m_CurveSet[0];
    // Whether any sample was stored with the second colour set.
    bool secondSet = false;
    // The scan below moves the set's read iterator; saving and restoring it lets a caller build
    // the legend in the middle of its own read loop.
    s.SaveIndexPoint();
    std::vector<int32_t> v(11, 0);
    uint8_t colore = 0;
    for (bool first = true; !secondSet && s.GetNextPoint(first, v, colore); first = false)
        secondSet = colore == 1;
    s.ResetIndexPoint();

    constexpr uint32_t kDeadBandColour = RGB(0, 255, 0);
    std::vector<GraphLegendEntry> out;
    bool deadBand = false;
    for (int n = 1; n <= s.NumCurve(); ++n) {
        if (!s.CurveEnabled(n) || (s.BaseCurve() != 0 && n == s.BaseCurve()))
            continue;
        const QString name = s.CurveName(n).isEmpty() ? QStringLiteral("Curve %1").arg(n) : s.CurveName(n);
        if (secondSet && s.CurveColor2(n) != s.CurveColor(n)) {
            out.push_back({name + QStringLiteral(" opening"), s.CurveColor(n), false});
            out.push_back({name + QStringLiteral(" closing"), s.CurveColor2(n), false});
        } else {
            out.push_back({name, s.CurveColor(n), false});
        }
        deadBand = deadBand || s.CurveDeadBand(n) != 0;
    }
    // One shared entry, however many curves have a dead band.
    if (deadBand)
        out.push_back({QStringLiteral("Dead Band"), kDeadBandColour, true});
    return out;
}

void clsGraph::SaveIndexPoint()
{
    m_CurveSet[0]->SaveIndexPoint();
    m_CurveSet[1]->SaveIndexPoint();
}

void clsGraph::ResetIndexPoint()
{
    m_CurveSet[0]->ResetIndexPoint();
    m_CurveSet[1]->ResetIndexPoint();
}

void clsGraph::PosizionaEtichetta(GraphTextBox *box, float y)
{
    if (!box)
        return;
    // The box stands with its bottom edge on y, so its height has to be final before this call.
    box->SetTop(containerY(y) - box->Height());
}

// ---------------------------------------------------------------- read-outs

void clsGraph::AggiornaCoordinate(float x, float y)
{
    try {
        if (m_IdxX < 1) {
            const double t = double(x) / 1000;
            // Fewer decimals as the time grows: x = 123456 is 123.456 and is printed with two.
            const char *f = t < 100 ? "0.000s" : t < 1000 ? "0.00s" : t < 10000 ? "0.0s" : "0s";
            m_TxtX = Format(t, QString::fromLatin1(f));
        } else {
            const GraphUnitRec &u = unitAt(m_UnitX, m_IdxX);
            m_TxtX = Format(double(x) * u.Scale / 1000, u.Form) + u.Um;
        }
        const GraphUnitRec &ul = unitAt(m_UnitL, m_IdxL);
        const GraphUnitRec &ur = unitAt(m_UnitR, m_IdxR);
        m_TxtY = Format(double(y) * ul.Scale + ul.Offset, ul.Form) + ul.Um;
        m_TxtY2 = Format(double(y) * ur.Scale + ur.Offset, ur.Form) + ur.Um;

        const double s = std::min(double(m_ScaleTime) * double(x) + m_StartDate, 2147483647.0);
        int16_t d, mo, yy, h, mi, se;
        DTSerial2DT(d, mo, yy, h, mi, se, double(CLng(s)));
        const QString f2 = QStringLiteral("00");
        m_TxtDate = Format(d, f2) + u'/' + Format(mo, f2) + u'/' + Format(yy, QStringLiteral("0000")) +
                    u' ' + Format(h, f2) + u':' + Format(mi, f2) + u':' + Format(se, f2);

        const double dx = std::fabs(double(x) - double(m_DownX)) / 1000;
        if (m_IdxX < 1) {
            const char *f = dx < 10 ? "0.000s" : dx < 1000 ? "0.00s" : "0.0s";
            m_DeltaXText[0] = Format(dx, QString::fromLatin1(f));
        } else {
            const GraphUnitRec &u = unitAt(m_UnitX, m_IdxX);
            m_DeltaXText[0] = Format(dx * u.Scale, u.Form) + u.Um;
        }
        const double dy = double(y) - double(m_DownY);
        // The unit's offset is left out on purpose: it cancels in a difference, so the scale alone
        // applies.
        m_DeltaYText[0] = Format(dy * ul.Scale, ul.Form) + ul.Um;
        m_DeltaYText[1] = Format(dy * ur.Scale, ur.Form) + ur.Um;
        m_DeltaXText[1] = m_DeltaXText[0];
        m_DeltaXText[2] = QStringLiteral("--");
        m_DeltaYText[2] = QStringLiteral("--");

        if (m_DeltaMode == DeltaWave) {
            // Phase in degrees from a distance in milliseconds: 360 * dx / 1000 * frequency. At
            // 1.5 Hz, dx = 500 gives 500 * 1.5 * 0.36 = 270. It is not reduced to one turn.
            m_DeltaXText[2] = Format(std::fabs(double(x) - double(m_DownX)) * double(m_RefFreq) * 0.36,
                                         QStringLiteral("0.0\u00B0"));
            if (m_RefAmp >= 0.1f) {
                // Compares the measured height with the peak-to-peak reference. With amplitude 50,
                // dy = 5000 is 50 %, so r = 50 / 100 = 0.5 and the gain is about -6.0 dB. For an
                // amplitude below 0.1 the text stays "--".
                const double r = (std::fabs(dy) / 100) / (2 * double(m_RefAmp));
                // The logarithm of 0 fails; the gain then reads 0.
                const double gain = r > 0 ? 20 * std::log(r) / m_Log10 : 0.0;
                m_DeltaYText[2] = Format(gain, QStringLiteral("0.0db"));
            }
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("AggiornaCoordinate"));
    }
}

void clsGraph::MostraCoordinate()
{
    if (m_LbX)
        m_LbX->SetCaption(m_TxtX);
    if (m_LbY)
        m_LbY->SetCaption(m_TxtY);
    if (m_LbY2)
        m_LbY2->SetCaption(m_TxtY2);
    if (m_LbDateTime)
        m_LbDateTime->SetCaption(m_TxtDate);
}

void clsGraph::MostraDelta()
{
    if (m_LbDeltaX)
        m_LbDeltaX->SetCaption(m_DeltaXText[0]);
    if (m_LbDeltaY)
        m_LbDeltaY->SetCaption(m_DeltaYText[0]);
    if (m_LbDelta2)
        m_LbDelta2->SetCaption(m_DeltaYText[1]);
}

void clsGraph::MostraVelocita(float x, float y)
{
    if (!m_LbSpeed)
        return;
    // Slope as a fraction of full scale per second, with 10000 as full scale and X in
    // milliseconds. A rise of 1000 over 1000 ms gives 1000 / 10000 = 0.1. The zero distance is
    // caught before the division.
    const double d = (double(x) - double(m_DownX)) * 10;
    if (d == 0) {
        m_LbSpeed->SetCaption(QStringLiteral("******"));
        return;
    }
    const double v = (double(y) - double(m_DownY)) / d;
    m_LbSpeed->SetCaption(Format(v, v < 0.1 ? QStringLiteral("0.000%/sec") : QStringLiteral("0.00%/sec")));
}

// Places the two distance texts beside the legs drawn by LineaDist: the X text at the middle of
// the horizontal leg, the Y text at the middle of the vertical one, both on the inner side.
void clsGraph::MostraToolTipDelta(float x, float y, const QString &textX, const QString &textY)
{
    if (!m_TxtToolTipX || !m_TxtToolTipY)
        return;
    const PlotCanvas &p = pic();
    const float dx = float(double(x) - m_DragX1);
    const float dy = float(double(y) - m_DragY1);
    const bool right = dx >= m_TipThrX;
    const bool up = dy >= m_TipThrY;
    // The threshold moves away from the side just chosen: once right, the box changes sides only
    // when dx falls below -100, and back only at 100. This stops it from jumping when the pointer
    // trembles near the start.
    m_TipThrX = right ? -100 : 100;
    m_TipThrY = up ? -100 : 100;

    const double midX = containerX((double(x) + m_DragX1) / 2), midY = containerY((double(y) + m_DragY1) / 2);
    const double startX = containerX(m_DragX1);
    const double ptrY = containerY(y);
    const double picL = p.Left(), picT = p.Top(), picR = p.Left() + p.Width(), picB = p.Top() + p.Height();
    auto keep = [](double v, double lo, double hi) {
        // The lower limit is applied last, so a box larger than the picture lines up with the left
        // or top edge.
        if (v > hi)
            v = hi;
        if (v < lo)
            v = lo;
        return v;
    };

    GraphTextBox &bx = *m_TxtToolTipX;
    // The width is set before the position, because the limit for the left edge uses it.
    bx.SetWidth(bx.TextWidth(textX + QStringLiteral("  ")));
    bx.SetText(textX);
    bx.SetLeft(keep(midX + 2, picL, picR - bx.Width()));
    bx.SetTop(keep(up ? ptrY + 2 : ptrY - bx.Height() - 1, picT, picB - bx.Height()));
    bx.SetVisible(true);

    GraphTextBox &by = *m_TxtToolTipY;
    by.SetWidth(by.TextWidth(textY + QStringLiteral("  ")));
    by.SetText(textY);
    by.SetLeft(keep(right ? startX + 2 : startX - by.Width() - 2, picL, picR - by.Width()));
    by.SetTop(keep(midY - by.Height() / 2, picT, picB - by.Height()));
    by.SetVisible(true);
}

void clsGraph::NascondiToolTip()
{
    if (m_TxtToolTip)
        m_TxtToolTip->SetVisible(false);
    if (m_TxtToolTipX)
        m_TxtToolTipX->SetVisible(false);
    if (m_TxtToolTipY)
        m_TxtToolTipY->SetVisible(false);
}

// Shows the name of the first event close to the pointer, preceded by the event before it, as in
// "A -> B". With no event near, the text is empty and both displays are hidden.
void clsGraph::MostraEvento(float x, float y)
{
    if (!m_HaveEventNames || (!m_LbErr && !m_TxtToolTip))
        return;
    auto name = [this](int code) {
        return code >= 0 && code < int(m_EventNames.size()) ? m_EventNames[size_t(code)] : QString();
    };
    // A 500th of the view: 120 units when it is 60000 wide. The catch distance on the screen thus
    // stays the same at each zoom.
    const double tol = pic().ScaleWidth() / 500;
    QString text;
    for (int i = 0; i < m_EventCount; ++i) {
        if (std::fabs(double(m_Events[size_t(i)].X) - double(x)) < tol) {
            text = name(m_Events[size_t(i)].Code);
            if (i > 0)
                text = name(m_Events[size_t(i - 1)].Code) + QStringLiteral(" -> ") + text;
            break;
        }
    }
    if (m_LbErr) {
        m_LbErr->SetCaption(text);
        m_LbErr->SetVisible(!text.isEmpty());
    }
    if (m_TxtToolTip)
        MostraToolTip(m_TxtToolTip, x, y, text);
}

void clsGraph::MostraToolTip(GraphTextBox *box, float x, float y, const QString &text)
{
    if (!box)
        return;
    if (text.isEmpty()) {
        box->SetVisible(false);
        return;
    }
    box->SetText(text);
    box->SetLeft(containerX(x) + 2);
    box->SetTop(containerY(y) - box->Height() - 2);
    box->SetWidth(box->TextWidth(text + QStringLiteral("  ")));
    box->SetVisible(true);
}

// ---------------------------------------------------------------- mouse events

void clsGraph::PlotDblClick()
{
    try {
        if (!m_InterfaceEnabled)
            return;
        // A double click brings no position, so the last pointer position recorded is used. Marker
        // 0 of set 0 moves there and toggles.
        SetLiVert(0, gMouseX, 0);
    } catch (...) {
        ErroreInSub(QStringLiteral("m_PicGraph_DblClick"));
    }
}

void clsGraph::PlotMouseDown(int button, int shift, double x, double y)
{
    try {
        if (!m_InterfaceEnabled)
            return;
        // Button 4 pans and must not block DisegnaCurve, as the moving view has to be redrawn; the
        // other buttons draw a figure that a redraw would spoil.
        if (button != 4)
            m_BtnDown = true;
        if (button == 1) {
            m_RightDown = false;
            gMouseX = float(x);
            gMouseY = float(y);
            StartZoomFinestra();
        } else if (button == 2) {
            m_RightDown = true;
            gMouseX = float(x);
            gMouseY = float(y);
            StartMeasDist();
        } else if (button == 4) {
            gMouseX = float(x);
            gMouseY = float(y);
            StartPanFinestra();
        }
        // The origin for the delta texts, the speed and the shift of the comparison set on
        // release.
        m_DownX = float(x);
        m_DownY = float(y);
    } catch (...) {
        ErroreInSub(QStringLiteral("m_PicGraph_MouseDown"));
    }
}

// Limits the pointer to the view, updates the read-outs and advances a running drag. The
// coordinate texts are computed first, since the tool tip and the delta labels read them.
void clsGraph::PlotMouseMove(int button, int shift, double x, double y)
{
    try {
        if (!m_PicGraph)
            return;
        const PlotCanvas &p = *m_PicGraph;
        const double right = p.ScaleLeft() + p.ScaleWidth();
        if (x > right)
            x = right;
        if (x < p.ScaleLeft())
            x = p.ScaleLeft();
        // Plot units per unit of the picture's height: -11000 over 5500 gives 2, so the lowest Y
        // accepted lies 4 above the bottom edge. A picture with no height gives 0.
        const double u = p.Height() > 0 ? -p.ScaleHeight() / p.Height() : 0;
        const double low = p.ScaleTop() + p.ScaleHeight() + 2 * u;
        if (y < low)
            y = low;
        if (y > p.ScaleTop())
            y = p.ScaleTop();
        if (!m_InterfaceEnabled)
            return;
        gMouseX = float(x);
        gMouseY = float(y);
        AggiornaCoordinate(float(x), float(y));
        MostraCoordinate();
        ProcessoZoom();
        if (m_RightDown) {
            MostraToolTipDelta(float(x), float(y), m_DeltaXText[size_t(m_DeltaMode)],
                               m_DeltaYText[size_t(m_DeltaMode)]);
            MostraDelta();
            MostraVelocita(float(x), float(y));
        }
        MostraEvento(float(x), float(y));
    } catch (...) {
        ErroreInSub(QStringLiteral("m_PicGraph_MouseMove"));
    }
}

void clsGraph::PlotMouseUp(int button, int shift, double x, double y)
{
    try {
        if (!m_InterfaceEnabled) {
            // Interaction switched off while a button was held: the release
            // still ends the hold, or drawing would stay blocked.
            if (m_BtnDown || m_DragState == 100)
                PlotMouseLost();
            return;
        }
        // Must be set before ProcessoZoom below, which takes it as the signal to end the drag.
        gMouseUp = true;
        // Shifts the comparison set in time by the length of the drag, so its curves can be laid
        // over the others. It takes effect on screen with the RefreshView below.
        if (button == 2 && shift != 0)
            set(CurveSetCompare).AddTimeOffset(CLng(x - double(m_DownX)));
        if (button == 2 && (shift & 2) && gChartCopyWindowHook)
            gChartCopyWindowHook();
        gMouseUpX = float(x);
        gMouseUpY = float(y);
        // Cleared before RefreshView, which would otherwise return at once without drawing.
        m_BtnDown = false;
        ProcessoZoom();
        RefreshView();
        m_RightDown = false;
        NascondiToolTip();
    } catch (...) {
        // The button is up whatever failed: drawing must not stay blocked.
        m_BtnDown = false;
        m_RightDown = false;
        m_DragState = 0;
        m_MouseOp = MouseOpNone;
        ErroreInSub(QStringLiteral("m_PicGraph_MouseUp"));
    }
}

// Ends a drag whose button release did not arrive. Without a drag it changes nothing on the
// screen.
void clsGraph::PlotMouseLost()
{
    try {
        // Read before m_BtnDown is cleared. The drag state is tested as well because a pan does
        // not set m_BtnDown.
        const bool dragging = m_DragState == 100 || m_BtnDown;
        m_BtnDown = false;
        if (!dragging)
            return;
        // The drag ends without a release: drop it and redraw, which also
        // removes the rubber band.
        m_DragState = 0;
        m_MouseOp = MouseOpNone;
        m_RightDown = false;
        NascondiToolTip();
        if (m_PicGraph)
            RefreshView();
    } catch (...) {
        ErroreInSub(QStringLiteral("m_PicGraph_LostMouse"));
    }
}
