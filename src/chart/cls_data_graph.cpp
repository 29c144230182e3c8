#include "chart/cls_data_graph.h"

#include "chart/cls_graph.h"
#include "chart/plot_canvas.h"
#include "common/msg_box_mng.h"
#include "common/util.h"
#include "common/vb.h"
#include "platform/nm_conv.h"
#include "platform/page_memory.h"

#include <QDateTime>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>


namespace {

constexpr uint32_t kDeadBandColor = RGB(0, 255, 0);
constexpr uint32_t kStatusLowColor = RGB(100, 100, 255);
constexpr uint32_t kTripRowColor = RGB(100, 100, 200);
constexpr uint32_t kBlack = 0;
// A pass draws at most this many pairs while the set acquires live; the
// pair that reaches it ends the pass and is drawn again by the next one.
constexpr int32_t kSplitPairs = 101;
constexpr int kSplitIntervalMs = 50;

[[noreturn]] void subscriptError() { throw VbError(vb::ErrSubscript); }

int32_t checkedAdd(int64_t a, int64_t b)
{
    const int64_t s = a + b;
    if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max())
        throw VbError(vb::ErrOverflow);
    return int32_t(s);
}

// The colour of a sample by its colour-set byte: 1 the second colour, any
// other byte the first.
uint32_t colourOf(const GraphCurveRec &c, uint8_t set) { return set == 1 ? c.Color2 : c.Color; }

// A line (or, for a pair that is not joined, the point at its end) that a
// drawing pass has worked out for a curve, with its pen.
struct PendingOp {
    PlotSegment seg;
    uint32_t colour = 0;
    int width = 1;
    int style = 0;
    bool point = false;
};

// roundHalfEven without a library call, for the X of every sample a pass
// reads: adding and taking away 2^52 leaves the nearest integer, halves to
// even, in the default rounding mode; from 2^52 up a double is an integer.
inline double roundEven(double v)
{
    constexpr double k = 4503599627370496.0;
    if (!(std::fabs(v) < k))
        return v;
    const double r = v >= 0 ? (v + k) - k : (v - k) + k;
    return std::copysign(r, v);
}

// The first X beyond pixel column col, for a time plot whose X are whole
// numbers: an X of the column's run lies in it exactly when below that
// bound (the column rises with X), one comparison a sample instead of a
// division. False when the scale runs backwards or the bound is not found
// near its estimate; each X is then mapped on its own.
bool columnEnd(const PlotCanvas::ColumnMap &columnOf, int col, double &end)
{
    if (!(columnOf.pixels > 0 && columnOf.width > 0) || std::abs(col) >= 1000000000)
        return false;
    double e = std::ceil(columnOf.left + (double(col) + 0.5) * columnOf.width / columnOf.pixels);
    if (!(std::fabs(e) < 1e15))
        return false;
    for (int guard = 0; guard < 64; ++guard) {
        if (columnOf(e) <= col)
            e += 1;
        else if (columnOf(e - 1) > col)
            e -= 1;
        else {
            end = e;
            return true;
        }
    }
    return false;
}

// Draws a curve's gathered lines in runs of one pen, each run in one call
// (batch is the room for a run's segments); a pair that is not joined
// draws the point at its end.
void drawPendingOps(PlotCanvas &p, const std::vector<PendingOp> &ops, std::vector<PlotSegment> &batch)
{
    for (size_t i = 0; i < ops.size();) {
        const PendingOp &o = ops[i];
        p.DrawWidth(o.width);
        p.DrawStyle(o.style);
        if (o.point) {
            p.PSet(o.seg.x2, o.seg.y2, o.colour);
            ++i;
            continue;
        }
        batch.clear();
        size_t j = i;
        for (; j < ops.size(); ++j) {
            const PendingOp &q = ops[j];
            if (q.point || q.colour != o.colour || q.width != o.width || q.style != o.style)
                break;
            batch.push_back(q.seg);
        }
        p.Lines(batch.data(), batch.size(), o.colour);
        i = j;
    }
}

// Rings from this size on are mapped from the system, whose pages come
// zeroed and cost nothing until written; smaller ones come from the heap.
constexpr std::size_t kMappedRingBytes = 256 * 1024;

} // namespace

void *allocateZeroedRing(std::size_t bytes)
{
    if (bytes >= kMappedRingBytes && systemMapsPages()) {
        if (void *p = mapZeroedPages(bytes))
            return p;
        throw std::bad_alloc();
    }
    if (void *p = std::calloc(bytes ? bytes : 1, 1))
        return p;
    throw std::bad_alloc();
}

void freeZeroedRing(void *p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes >= kMappedRingBytes && systemMapsPages())
        unmapPages(p, bytes);
    else
        std::free(p);
}

struct clsDataGraph::PassLists {
    std::array<std::vector<PendingOp>, 11> lineOps, bandOps;
    std::vector<PlotSegment> batch;
    bool inUse = false;
};

clsDataGraph::clsDataGraph()
{
    for (int k = 0; k <= 10; ++k) {
        m_Curve[size_t(k)].CurveType = CurveData;
        m_Curve[size_t(k)].IsData = k <= 9;
    }
    m_TripNames = {QStringLiteral("Trip 1"), QStringLiteral("Trip 2"), QStringLiteral("Trip 3"),
                   QStringLiteral("Trip 4")};
    m_Timer.setInterval(kSplitIntervalMs);
    m_Timer.setSingleShot(true);
    QObject::connect(&m_Timer, &QTimer::timeout, &m_Timer, [this] {
        // No error may leave the timer's event: it is reported here.
        try {
            m_Timer_Timer();
        } catch (const VbError &e) {
            ErroreInSub(QStringLiteral("m_Timer_Timer"), e.number, e.description);
        } catch (const std::exception &e) {
            ErroreInSub(QStringLiteral("m_Timer_Timer"), 51, QString::fromLocal8Bit(e.what()));
        }
    });
}

clsDataGraph::~clsDataGraph() = default;

// ---------------------------------------------------------------- curves

GraphCurveRec &clsDataGraph::curve(int n)
{
    if (n < 0 || n > 10)
        subscriptError();
    return m_Curve[size_t(n)];
}

const GraphCurveRec &clsDataGraph::curve(int n) const
{
    if (n < 0 || n > 10)
        subscriptError();
    return m_Curve[size_t(n)];
}

const GraphCurveRec &clsDataGraph::Curve(int n) const { return curve(n); }

void clsDataGraph::SetCurveOffset(int n, int offset)
{
    if (offset < -32768 || offset > 32767)
        throw VbError(vb::ErrOverflow);
    curve(n).Offset = int16_t(offset);
}
int16_t clsDataGraph::CurveOffset(int n) const { return curve(n).Offset; }
void clsDataGraph::SetCurveScale(int n, double dScale) { curve(n).Scale = dScale; }
double clsDataGraph::CurveScale(int n) const { return curve(n).Scale; }
void clsDataGraph::SetCurveColorOld(int n, uint32_t color) { curve(n).Color = color; }
void clsDataGraph::SetCurveAdvancedColor(int n, uint32_t color1, uint32_t color2)
{
    GraphCurveRec &c = curve(n);
    c.Color = color1;
    c.Color2 = color2;
}
uint32_t clsDataGraph::CurveColor(int n) const { return curve(n).Color; }
uint32_t clsDataGraph::CurveColor2(int n) const { return curve(n).Color2; }

void clsDataGraph::SetActualColor(int idxcolor)
{
    if (idxcolor == 0 || idxcolor == 1)
        m_ActualColor = uint8_t(idxcolor);
}

void clsDataGraph::SetCurveEnabled(int n, bool enabled) { curve(n).Enabled = enabled; }
bool clsDataGraph::CurveEnabled(int n) const { return curve(n).Enabled; }
void clsDataGraph::SetCurveVisibleMask(int mask) { m_VisibleMask = mask; }
void clsDataGraph::SetCurveName(int n, const QString &name) { curve(n).Name = name; }
QString clsDataGraph::CurveName(int n) const { return curve(n).Name; }
void clsDataGraph::SetCurveDeadBand(int n, double deadBand) { curve(n).DeadBand = deadBand; }
double clsDataGraph::CurveDeadBand(int n) const { return curve(n).DeadBand; }

void clsDataGraph::SetYScale(int32_t scy)
{
    m_IdxY = CInt(scy);
    RefreshView();
}
void clsDataGraph::SetXScale(int32_t scx)
{
    m_IdxX = CInt(scx);
    RefreshView();
}
void clsDataGraph::SetDxYScale(int32_t scy)
{
    m_IdxDxY = CInt(scy);
    RefreshView();
}

void clsDataGraph::SetCurveType(int n, int32_t type, int idx1, int idx2)
{
    GraphCurveRec &c = curve(n);
    const int16_t i1 = CInt(idx1), i2 = CInt(idx2);
    c.CurveType = type;
    c.Idx1 = i1;
    c.Idx2 = i2;
    c.IsData = type == CurveData || type == CurveStatusBits || type == CurveChangeMarks;
    if (type == CurveStatusBits || type == CurveChangeMarks)
        c.Scale = 1;
}
int32_t clsDataGraph::CurveType(int n) const { return curve(n).CurveType; }
int16_t clsDataGraph::Idx1(int n) const { return curve(n).Idx1; }
int16_t clsDataGraph::Idx2(int n) const { return curve(n).Idx2; }

void clsDataGraph::SetLiVert(int n, float xpos)
{
    if (n < 0 || n > 10)
        subscriptError();
    GraphMarkerRec &m = m_Marker[size_t(n)];
    m.Visible = !m.Visible;
    m.X = xpos;
}

const GraphMarkerRec &clsDataGraph::Marker(int n) const
{
    if (n < 0 || n > 10)
        subscriptError();
    return m_Marker[size_t(n)];
}

void clsDataGraph::SetLabelStatus(GraphTextBox *box, int i)
{
    if (i < 0 || i > 3)
        subscriptError();
    m_TxtStatus[size_t(i)] = box;
}

void clsDataGraph::SetBaseCurve(int n)
{
    if (n < 0 || n > 10)
        subscriptError();
    m_BaseCurve = int16_t(n);
}

// ---------------------------------------------------------------- storage

void clsDataGraph::redimension()
{
    // Each ring is given back before its successor is made, so a large
    // ring never needs twice its memory.
    auto renew = [n = size_t(m_MaxPunti) + 1](auto &ring) {
        using Ring = std::remove_reference_t<decltype(ring)>;
        ring = Ring();
        ring = Ring(n);
    };
    try {
        for (int k = 0; k <= m_NumCurve; ++k)
            renew(m_Curve[size_t(k)].Points);
        renew(m_ColorSet);
    } catch (const std::bad_alloc &) {
        throw VbError(7, QStringLiteral("Out of memory"));
    }
}

void clsDataGraph::NumCurve(int nc)
{
    if (nc < 0 || nc > 10)
        subscriptError();
    m_NumCurve = int16_t(nc);
    redimension();
}

void clsDataGraph::MaxPunti(int32_t nmaxp)
{
    if (nmaxp == m_MaxPunti)
        return;
    if (nmaxp < 1)
        subscriptError();
    Clear();
    m_MaxPunti = nmaxp;
    redimension();
}

void clsDataGraph::AddTimeOffset(int32_t xOfs)
{
    if (m_BaseCurve == 0)
        m_TimeOffset = checkedAdd(m_TimeOffset, xOfs);
}

void clsDataGraph::AddPointTimeOffset(int32_t xOfs) { m_TOfs = checkedAdd(m_TOfs, xOfs); }

std::optional<clsDataGraph::TimePlace> clsDataGraph::placeTime(int32_t t) const
{
    // The time sums are kept to the 32-bit range of the stored offsets.
    const auto sum = [](int64_t a, int64_t b) -> std::optional<int32_t> {
        const int64_t s = a + b;
        if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return int32_t(s);
    };
    // X is stored in single precision and the largest X kept as a whole
    // number: an X that rounds to 2^31 has no place either.
    const auto place = [](double x, int32_t tOfs) -> std::optional<TimePlace> {
        if (!(double(float(x)) < 2147483648.0))
            return std::nullopt;
        return TimePlace{x, tOfs};
    };
    switch (m_TimeType) {
    case TimeFromStart:
        return place(double(t) - m_StartTime, m_TOfs);
    case TimeIncremental: {
        const std::optional<int32_t> x = sum(t, m_TOfs);
        if (!x)
            return std::nullopt;
        return place(double(*x), *x);
    }
    default: {
        std::optional<int32_t> x = sum(t, m_TOfs);
        int32_t tOfs = m_TOfs;
        if (x && *x < m_XMax) {
            const std::optional<int32_t> after = sum(m_XMax, m_DeltaTFisso);
            if (!after)
                return std::nullopt;
            tOfs = *after;
            x = sum(t, tOfs);
        }
        if (!x)
            return std::nullopt;
        return place(double(*x), tOfs);
    }
    }
}

bool clsDataGraph::TimeFits(int32_t t) const { return placeTime(t).has_value(); }

void clsDataGraph::AddPoint(std::span<const int32_t> Valori)
{
    // Everything is checked before anything changes, so a refused sample
    // leaves the set as it was.
    const size_t slot = size_t(m_ActualPointIndex);
    if (Valori.empty())
        subscriptError();
    for (int k = 0; k <= m_NumCurve; ++k) {
        const GraphCurveRec &c = m_Curve[size_t(k)];
        if ((k == 0 || c.IsData) && c.Points.size() <= slot)
            subscriptError();
        if (k > 0 && c.IsData && Valori.size() <= size_t(k))
            subscriptError();
    }
    if (m_ColorSet.size() <= slot)
        subscriptError();

    const std::optional<TimePlace> place = placeTime(Valori[0]);
    if (!place)
        throw VbError(vb::ErrOverflow);
    const int32_t newTOfs = place->tOfs;
    const float xs = float(place->x);
    int32_t newXMax = m_XMax;
    if (xs > float(m_XMax))
        newXMax = CLng(xs);

    if (!m_Started)
        m_LastScrollTick = GetTickCount();
    m_Started = true;
    m_TOfs = newTOfs;
    m_XMax = newXMax;

    for (int k = 0; k <= m_NumCurve; ++k) {
        GraphCurveRec &c = m_Curve[size_t(k)];
        if (!c.IsData && k > 0)
            continue;
        const float v = k == 0 ? xs : float(Valori[size_t(k)]);
        c.Points[slot] = v;
        if (v < c.Min)
            c.Min = v;
        if (v > c.Max)
            c.Max = v;
    }
    m_ColorSet[slot] = m_ActualColor;
    m_MinMaxValid = false;

    // Auto-scroll, at most one step every 500 ms: the newest X at two
    // thirds of the view.
    if (m_Scorrimento && ElapsedMs(m_LastScrollTick) > 500) {
        m_LastScrollTick = GetTickCount();
        if (m_Pic && m_Pic->ScaleLeft() + m_Pic->ScaleWidth() < m_XMax) {
            m_Pic->ScaleLeft(m_XMax - m_Pic->ScaleWidth());
            m_Pic->ScaleLeft(m_Pic->ScaleLeft() + m_Pic->ScaleWidth() / 3);
            m_Refresh = true;
        }
    }

    ++m_ActualPointIndex;
    if (m_NumPunti < m_MaxPunti)
        ++m_NumPunti;
    if (m_ActualPointIndex >= m_MaxPunti) {
        m_ActualPointIndex = 0;
        m_Wrapped = true;
    }
    m_NewData = true;
}

void clsDataGraph::Clear()
{
    m_ActualPointIndex = 0;
    m_StartIdx = -1;
    m_NumPunti = 0;
    m_XMax = 0;
    m_TOfs = 0;
    m_Wrapped = false;
    m_MaxQuality = false;
    m_MinMaxValid = false;
    for (int k = 0; k <= m_NumCurve; ++k) {
        m_Curve[size_t(k)].Max = -100000;
        m_Curve[size_t(k)].Min = 100000;
    }
    RefreshView();
}

void clsDataGraph::RefreshView()
{
    m_Refresh = true;
    DisegnaCurve();
}

void clsDataGraph::ZoomAll()
{
    m_Refresh = true;
    m_StartIdx = -1;
}

void clsDataGraph::ZoomAllHor()
{
    m_Refresh = true;
    m_StartIdx = -1;
}

void clsDataGraph::ZoomStartTime()
{
    m_StartIdx = -1;
    DisegnaCurve();
}

void clsDataGraph::AllineaDX()
{
    if (!m_Pic)
        return;
    m_Pic->ScaleLeft(m_XMax - m_Pic->ScaleWidth());
    RefreshView();
}

void clsDataGraph::SetStartNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    DT2DTSerial(int16_t(d.day()), int16_t(d.month()), int16_t(d.year()), int16_t(t.hour()), int16_t(t.minute()),
                int16_t(t.second()), m_StartTime);
}

float clsDataGraph::GetXMin() const
{
    const GraphCurveRec &c = curve(m_BaseCurve);
    return float(double(c.Min) + m_TimeOffset);
}

float clsDataGraph::GetXMax() const
{
    const GraphCurveRec &c = curve(m_BaseCurve);
    return float(double(c.Max) + m_TimeOffset);
}

uint8_t clsDataGraph::ColorSetAt(int32_t slot) const
{
    if (slot < 0 || size_t(slot) >= m_ColorSet.size())
        subscriptError();
    return m_ColorSet[size_t(slot)];
}

void clsDataGraph::RicalcolaMinMax()
{
    if (m_MinMaxValid)
        return;
    double ymax = -10000, ymin = 10000;
    for (int k = 0; k <= m_NumCurve; ++k) {
        GraphCurveRec &c = m_Curve[size_t(k)];
        if (!c.IsData && k > 0)
            continue;
        c.Max = -100000;
        c.Min = 100000;
        if (m_NumPunti > 0) {
            if (c.Points.size() < size_t(m_NumPunti))
                subscriptError();
            const auto [lo, hi] = std::minmax_element(c.Points.begin(), c.Points.begin() + m_NumPunti);
            c.Min = *lo;
            c.Max = *hi;
        } else {
            c.Min = c.Max = 0;
        }
        if (k > 0 && m_NumPunti > 0) {
            const double top = double(c.Max) * c.Scale + c.Offset;
            const double bottom = double(c.Min) * c.Scale + c.Offset;
            // The limits below come first, so a huge sample cannot overflow.
            if (top > ymax)
                ymax = roundHalfEven(std::min(top, 12000.0));
            if (bottom < ymin)
                ymin = roundHalfEven(std::max(bottom, -2000.0));
        }
    }
    m_Ymax = int32_t(std::min(ymax, 12000.0));
    m_Ymin = int32_t(std::max(ymin, -2000.0));
    m_MinMaxValid = true;
}

// ---------------------------------------------------------------- reading

int32_t clsDataGraph::oldestSlot() const
{
    if (m_Wrapped && m_ActualPointIndex + 1 < m_MaxPunti)
        return m_ActualPointIndex + 1;
    return 0;
}

int32_t clsDataGraph::FirstIndexPoint()
{
    m_IterState = 1;
    return oldestSlot();
}

bool clsDataGraph::NextIndexPoint(int32_t &i)
{
    ++i;
    if (i >= m_MaxPunti)
        i = 0;
    if (i == m_ActualPointIndex || m_NumPunti < 1 || m_IterState == 4) {
        m_IterState = 4;
        return false;
    }
    return true;
}

void clsDataGraph::copyPoint(int32_t slot, bool allCurves, std::vector<int32_t> &Valori) const
{
    const size_t need = size_t(m_NumCurve) + 1;
    if (Valori.size() < need)
        Valori.resize(need, 0);
    size_t out = 0;
    for (int k = 0; k <= m_NumCurve; ++k) {
        const GraphCurveRec &c = m_Curve[size_t(k)];
        if (!allCurves && !c.IsData)
            continue;
        if (size_t(slot) >= c.Points.size())
            subscriptError();
        Valori[allCurves ? size_t(k) : out] = CLng(c.Points[size_t(slot)]);
        ++out;
    }
}

bool clsDataGraph::GetPoint(int32_t NumPunto, std::vector<int32_t> &Valori) const
{
    if (NumPunto > m_MaxPunti)
        return false;
    if (NumPunto < 0)
        subscriptError();
    copyPoint(NumPunto, true, Valori);
    return true;
}

bool clsDataGraph::GetNextPoint(bool bFirst, std::vector<int32_t> &Valori, uint8_t &colore)
{
    if (bFirst) {
        // An empty set has no first sample.
        if (m_NumPunti < 1) {
            m_IterState = 4;
            return false;
        }
        m_IterIdx = FirstIndexPoint();
    } else if (!NextIndexPoint(m_IterIdx)) {
        return false;
    }
    copyPoint(m_IterIdx, false, Valori);
    colore = ColorSetAt(m_IterIdx);
    return true;
}

bool clsDataGraph::GetAllCurveNextPoint(bool bFirst, std::vector<int32_t> &Valori, uint8_t &colore)
{
    if (bFirst) {
        if (m_NumPunti < 1) {
            m_IterState = 4;
            return false;
        }
        m_IterIdx = FirstIndexPoint();
    } else if (!NextIndexPoint(m_IterIdx)) {
        return false;
    }
    copyPoint(m_IterIdx, true, Valori);
    colore = ColorSetAt(m_IterIdx);
    return true;
}

bool clsDataGraph::GetPreviousPoint(bool bLast, std::vector<int32_t> &Valori, uint8_t &colore)
{
    // From the newest sample back to the oldest one that a forward pass
    // returns.
    if (bLast) {
        if (m_NumPunti < 1) {
            m_IterState = 4;
            return false;
        }
        m_IterState = 1;
        m_IterIdx = m_ActualPointIndex - 1 < 0 ? m_MaxPunti - 1 : m_ActualPointIndex - 1;
    } else {
        if (m_IterState == 4 || m_IterIdx == oldestSlot()) {
            m_IterState = 4;
            return false;
        }
        m_IterIdx = m_IterIdx - 1 < 0 ? m_MaxPunti - 1 : m_IterIdx - 1;
    }
    copyPoint(m_IterIdx, false, Valori);
    colore = ColorSetAt(m_IterIdx);
    return true;
}

void clsDataGraph::SaveIndexPoint()
{
    if (m_SaveTop >= -1 && m_SaveTop <= 8) {
        ++m_SaveTop;
        m_SavedIdx[size_t(m_SaveTop)] = m_IterIdx;
        m_SavedState[size_t(m_SaveTop)] = m_IterState;
    }
}

void clsDataGraph::ResetIndexPoint()
{
    if (m_SaveTop >= 0 && m_SaveTop <= 9) {
        m_IterIdx = m_SavedIdx[size_t(m_SaveTop)];
        m_IterState = m_SavedState[size_t(m_SaveTop)];
        --m_SaveTop;
    }
}

// ---------------------------------------------------------------- drawing

void clsDataGraph::m_Timer_Timer()
{
    m_Timer.stop();
    DisegnaCurve();
}

void clsDataGraph::DisegnaLineeTrips()
{
    if (!m_Pic)
        return;
    PlotCanvas &p = *m_Pic;
    p.DrawStyle(2);
    for (int b = 0; b <= 3; ++b)
        if (m_VisibleMask & (1 << b))
            p.Line(p.ScaleLeft(), 8000.0 + 500.0 * b, p.ScaleLeft() + p.ScaleWidth(), 8000.0 + 500.0 * b,
                   kTripRowColor);
}

void clsDataGraph::checkPassArrays() const
{
    // Arrays the pass reads must exist (the set was dimensioned). A set
    // without samples reads none.
    const size_t ring = size_t(m_MaxPunti) + 1;
    auto needPoints = [&](int k) {
        if (m_NumPunti > 0 && (k < 0 || k > 10 || m_Curve[size_t(k)].Points.size() < ring))
            subscriptError();
    };
    needPoints(m_BaseCurve);
    if (m_NumPunti > 0 && m_ColorSet.size() < ring)
        subscriptError();
    for (int k = 1; k <= m_NumCurve; ++k) {
        const GraphCurveRec &c = m_Curve[size_t(k)];
        if (!c.Enabled)
            continue;
        if (c.CurveType == CurveDifference) {
            needPoints(c.Idx1);
            needPoints(c.Idx2);
        } else if (c.CurveType == CurveData || c.CurveType == CurveStatusBits || c.CurveType == CurveChangeMarks) {
            needPoints(k);
        }
    }
}

void clsDataGraph::DisegnaCurve()
{
    if (!(m_NewData || m_Refresh) || !m_Pic)
        return;
    PlotCanvas &p = *m_Pic;

    checkPassArrays();

    // Half a text line: the lift of a set status bit; the comparison set's
    // traces sit 1.3 of it higher.
    const double h = p.TextHeight(QStringLiteral("Trip")) / 2;
    const double ah = std::fabs(h);
    const int32_t tripOfs = UseTripOffset ? int32_t(roundHalfEven(std::min(ah * 1.3, 32767.0))) : 0;

    if (m_Refresh)
        m_StartIdx = -1;
    int32_t prev = m_StartIdx >= 0 ? m_StartIdx : oldestSlot();
    if (prev >= m_MaxPunti)
        prev = 0;
    int32_t cur = prev;
    m_NewData = false;
    m_Refresh = false;
    int32_t pairs = 0;

    const bool busy = m_ActualPointIndex > 3000 || (m_Wrapped && m_MaxPunti > 4000);
    if (busy)
        p.BeginBusy();
    auto finish = qScopeGuard([&] {
        p.DrawWidth(1);
        if (m_DebugLabel)
            m_DebugLabel->SetCaption(QStringLiteral("%1   %2  %3").arg(pairs).arg(m_StartIdx).arg(m_ActualPointIndex));
        m_LastPassPairs = pairs;
        if (busy)
            p.EndBusy();
    });

    const bool timePlot = m_BaseCurve == 0;
    const float *base = m_Curve[size_t(m_BaseCurve)].Points.data();
    const int32_t maxP = m_MaxPunti;
    const int32_t newest = m_ActualPointIndex;
    const bool empty = m_NumPunti < 1;
    auto xAt = [&](int32_t i) {
        const double v = roundEven(double(base[i]));
        return timePlot ? v + m_TimeOffset : v;
    };
    // Samples within one label width of the left edge belong to the axis
    // values and are not drawn.
    const double visibleFrom = p.ScaleLeft() + p.TextWidth(QStringLiteral("10.0%"));
    auto joined = [&](double x1, double x2) {
        return timePlot ? (x2 - x1 >= 0 && x2 - x1 < m_BreakTime) : true;
    };
    auto nextSlot = [&](int32_t &i) {
        ++i;
        if (i >= maxP)
            i = 0;
        return !(i == newest || empty);
    };
    const uint8_t *colorSet = m_ColorSet.data();
    auto effSet = [&](int32_t i) { return uint8_t(colorSet[i] == 1 ? 1 : 0); };
    const PlotCanvas::ColumnMap columnOf = p.columnMap();
    // The slots of a run of n samples from slot a, in ring order: f(begin,
    // end) for each of its (at most two) stretches.
    auto forRun = [&](int32_t a, int32_t n, auto &&f) {
        const int32_t end = a + n;
        f(a, std::min(end, maxP));
        if (end > maxP)
            f(int32_t(0), end - maxP);
    };
    auto dataY = [&](const GraphCurveRec &c, float v) {
        const double y = double(v) * c.Scale + c.Offset;
        return std::clamp(y, double(m_YClampMin), double(m_YClampMax));
    };
    auto diffY = [&](const GraphCurveRec &c, int32_t i) {
        const GraphCurveRec &a = m_Curve[size_t(c.Idx1)];
        const GraphCurveRec &b = m_Curve[size_t(c.Idx2)];
        return double(a.Points[size_t(i)]) * a.Scale - double(b.Points[size_t(i)]) * b.Scale + c.Offset;
    };
    auto statusValue = [&](const GraphCurveRec &c, int32_t i) {
        const double v = roundHalfEven(double(c.Points[size_t(i)]));
        return v < -2147483648.0 || v > 2147483647.0 ? int64_t(0) : int64_t(v);
    };
    auto level = [&](int b, int bit, int64_t s) {
        return 8000.0 + 500.0 * b + tripOfs + ((s >> bit) & 1 ? ah : 0.0);
    };

    // What a pass draws is gathered curve by curve (its line, then its dead
    // band) and drawn at the end, each curve in one go with one pen: a
    // higher curve lies over a lower one wherever they cross.
    // The lists keep their room from pass to pass: a full redraw would
    // otherwise grow them anew each time and give the memory back after,
    // which costs as much as the drawing when the heap returns it to the
    // system.
    // A pass started while another runs (nothing does that now) gets lists
    // of its own.
    if (!m_PassLists)
        m_PassLists = std::make_unique<PassLists>();
    std::unique_ptr<PassLists> nested;
    PassLists &lists = m_PassLists->inUse ? *(nested = std::make_unique<PassLists>()) : *m_PassLists;
    lists.inUse = true;
    const auto release = qScopeGuard([&lists] { lists.inUse = false; });
    auto &lineOps = lists.lineOps;
    auto &bandOps = lists.bandOps;
    for (int k = 0; k <= 10; ++k) {
        lineOps[size_t(k)].clear();
        bandOps[size_t(k)].clear();
    }
    auto put = [](std::vector<PendingOp> &ops, double x1, double y1, double x2, double y2, uint32_t colour,
                  int width, int style, bool join) {
        ops.push_back(PendingOp{PlotSegment{x1, y1, x2, y2}, colour, width, style, !join});
    };

    bool split = false;
    // Works out every curve from slot a to slot b (at x1 and x2), or, for a run
    // of more than two samples in one pixel column (from a), each curve's
    // span from its lowest to its highest value there. With mayEnd, a pass
    // that has drawn its share ends after the curve that reached it.
    auto drawPair = [&](int32_t a, int32_t b, double x1, double x2, bool join, int32_t n, uint8_t set,
                        bool mayEnd) {
        const bool column = n > 2;
        for (int k = 1; k <= m_NumCurve && !split; ++k) {
            const GraphCurveRec &c = m_Curve[size_t(k)];
            if (c.Enabled) {
                std::vector<PendingOp> &ops = lineOps[size_t(k)];
                switch (c.CurveType) {
                case CurveData:
                case CurveDifference: {
                    const bool diff = c.CurveType == CurveDifference;
                    const uint32_t colour = colourOf(c, set);
                    double ya, yb, xb = x2;
                    if (!column) {
                        ya = diff ? diffY(c, a) : dataY(c, c.Points[size_t(a)]);
                        yb = diff ? diffY(c, b) : dataY(c, c.Points[size_t(b)]);
                    } else if (diff) {
                        double lo = diffY(c, a), hi = lo;
                        forRun(a, n, [&](int32_t from, int32_t to) {
                            for (int32_t i = from; i < to; ++i) {
                                const double y = diffY(c, i);
                                lo = std::min(lo, y);
                                hi = std::max(hi, y);
                            }
                        });
                        ya = lo;
                        yb = hi;
                        xb = x1;
                    } else {
                        // The plot value rises (or, with a negative scale,
                        // falls) with the sample: the extremes of the
                        // samples give the span.
                        float lo = c.Points[size_t(a)], hi = lo;
                        const float *v = c.Points.data();
                        forRun(a, n, [&](int32_t from, int32_t to) {
                            for (int32_t i = from; i < to; ++i) {
                                lo = std::min(lo, v[i]);
                                hi = std::max(hi, v[i]);
                            }
                        });
                        const double y1 = dataY(c, lo), y2 = dataY(c, hi);
                        ya = std::min(y1, y2);
                        yb = std::max(y1, y2);
                        xb = x1;
                    }
                    put(ops, x1, ya, xb, yb, colour, m_Spes, 0, join);
                    if (!diff && c.DeadBand != 0) {
                        std::vector<PendingOp> &band = bandOps[size_t(k)];
                        put(band, x1, ya + c.DeadBand, xb, yb + c.DeadBand, kDeadBandColor, 1, 2, join);
                        put(band, x1, ya - c.DeadBand, xb, yb - c.DeadBand, kDeadBandColor, 1, 2, join);
                    }
                    break;
                }
                case CurveStatusBits: {
                    for (int pass = 0; pass < 2; ++pass) {
                        const uint32_t colour = pass == 0 ? kStatusLowColor : ColorTrSW;
                        for (int bb = 0; bb <= 3; ++bb) {
                            const int bit = bb + 4 * pass;
                            if (!(m_VisibleMask & (1 << bit)))
                                continue;
                            const double l1 = level(bb, bit, statusValue(c, a));
                            if (column) {
                                double lo = l1, hi = l1;
                                forRun(a, n, [&](int32_t from, int32_t to) {
                                    for (int32_t i = from; i < to; ++i) {
                                        const double l = level(bb, bit, statusValue(c, i));
                                        lo = std::min(lo, l);
                                        hi = std::max(hi, l);
                                    }
                                });
                                put(ops, x1, lo, x1, hi, colour, 1, 0, join);
                            } else {
                                const double l2 = level(bb, bit, statusValue(c, b));
                                put(ops, x1, l1, x1, l2, colour, 1, 0, join);
                                put(ops, x1, l2, x2, l2, colour, 1, 0, join);
                            }
                        }
                    }
                    break;
                }
                case CurveChangeMarks: {
                    // The mark stands at the X of the last sample before the
                    // change; in a column every mark falls on the same pixels.
                    int32_t before = a, i = a;
                    for (int32_t r = 1; r < n; ++r) {
                        nextSlot(i);
                        if (c.Points[size_t(i)] != c.Points[size_t(before)]) {
                            put(ops, xAt(before), 0, xAt(before), 10000, kBlack, 1, 2, true);
                            break;
                        }
                        before = i;
                    }
                    break;
                }
                default:
                    break;
                }
            }
            if (mayEnd && m_Started && pairs >= kSplitPairs)
                split = true;
        }
    };

    while (!split && nextSlot(cur)) {
        const double x1 = xAt(prev);
        const double x2 = xAt(cur);
        if (!(x2 > visibleFrom)) {
            m_StartIdx = cur;
            prev = cur;
            continue;
        }
        const bool join = joined(x1, x2);

        // A time plot's joined samples that stay in the pixel column of the
        // pair's first sample form one run, drawn as one span per curve.
        const int col = columnOf(x1);
        const bool sameColumn = columnOf(x2) == col;
        const uint8_t set = effSet(cur);
        int32_t n = 2, last = cur;
        double xLast = x2;
        if (timePlot && join && sameColumn) {
            double end = 0;
            const bool bounded = columnEnd(columnOf, col, end);
            int32_t nx = cur;
            while (nextSlot(nx)) {
                const double x = xAt(nx);
                if (!(x > visibleFrom) || !joined(xLast, x) || (bounded ? !(x < end) : columnOf(x) != col) ||
                    effSet(nx) != set)
                    break;
                ++n;
                last = nx;
                xLast = x;
            }
        }
        // The pair that leaves the column belongs to it: it is drawn and
        // counted with it, so a pass counts one pair per pixel column.
        int32_t out = -1;
        double xOut = 0;
        if (timePlot && sameColumn) {
            int32_t nx = last;
            if (nextSlot(nx)) {
                const double x = xAt(nx);
                if (x > visibleFrom && columnOf(x) != col) {
                    out = nx;
                    xOut = x;
                }
            }
        }

        ++pairs;
        drawPair(prev, cur, x1, x2, join, n, set, true);
        if (split)
            break;
        if (out >= 0) {
            drawPair(last, out, xLast, xOut, joined(xLast, xOut), 2, effSet(out), false);
            last = out;
        }
        m_StartIdx = last > m_MaxPunti ? 0 : last;
        prev = last;
        cur = last;
    }

    // Each curve's lines, then its dead band.
    for (int k = 1; k <= m_NumCurve; ++k) {
        drawPendingOps(p, lineOps[size_t(k)], lists.batch);
        drawPendingOps(p, bandOps[size_t(k)], lists.batch);
    }

    if (split) {
        // The rest follows on the timer; the last pair is drawn again whole.
        m_NewData = true;
        m_Timer.start();
        return;
    }
    drawMarkers(p);
}

void clsDataGraph::drawMarkers(PlotCanvas &p) const
{
    for (const GraphMarkerRec &m : m_Marker) {
        if (m.Visible) {
            p.DrawWidth(1);
            p.DrawStyle(0);
            p.Line(m.X, 0, m.X, 10000, kBlack);
        }
    }
}
