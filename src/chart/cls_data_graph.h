// clsDataGraph: one curve set of a chart. Up to eleven curves share one time
// base and are stored in a ring of MaxPunti samples (single precision), with
// per-curve scale, offset, colours, type and dead band, a colour-set byte
// per sample, vertical markers, the running minimum and maximum of every
// curve, a read iterator with a small save stack and the auto-scroll of the
// live view. The set draws itself on the chart's canvas (DisegnaCurve),
// incrementally: only the sample pairs added since the last pass, unless a
// full redraw was asked for.
//
// Curve 0 holds the X of every sample (the time after the TimeType
// conversion); curves 1..NumCurve are drawn. A curve's plot value is
// sample * Scale + Offset (10000 = 100 %).
//
// Reading and drawing keep separate cursors: GetNextPoint walks its own
// iterator and never restarts drawing; a drawing pass never ends a read
// loop.
//
// While the set acquires live (from the first AddPoint until StopGraf) a
// long backlog is drawn in passes of at most 100 sample pairs, each further
// pass 50 ms later on the set's single-shot timer. Where consecutive pairs
// fall in one pixel column, a pass draws each curve's min-max span there
// once (the same pixels as the single segments) and counts the column,
// with the pair that leaves it, as one pair. A pass draws curve by curve.
//
// Errors: a curve or marker index outside 0..10 raises VbError 9; a time
// sum outside the 32-bit range VbError 6; a sample array too short for the
// data curves, or samples before NumCurve/MaxPunti dimensioned the arrays,
// VbError 9.
#pragma once

#include <QString>
#include <QTimer>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class PlotCanvas;
class GraphLabel;
class GraphTextBox;

// Memory for a sample ring that comes zeroed from the system and is not
// written when the ring is made: a ring of a million samples (eleven
// curves, 44 MB) is ready at once, and its pages are touched as samples
// arrive instead of all being cleared while the windows wait.
void *allocateZeroedRing(std::size_t bytes); // throws std::bad_alloc
void freeZeroedRing(void *p, std::size_t bytes) noexcept;

template <class T> struct ZeroedRingAllocator {
    using value_type = T;
    ZeroedRingAllocator() = default;
    template <class U> ZeroedRingAllocator(const ZeroedRingAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(allocateZeroedRing(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { freeZeroedRing(p, n * sizeof(T)); }
    // A new element is left as the memory came: zero.
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
    template <class U> bool operator==(const ZeroedRingAllocator<U> &) const noexcept { return true; }
};

// A ring of samples, zero when made.
template <class T> using SampleRing = std::vector<T, ZeroedRingAllocator<T>>;

// What a curve of the set is.
enum CurveTypeCode : int32_t {
    CurveData = 0,        // stored samples drawn as a line
    CurveDifference = 1,  // not stored: Idx1 * Scale(Idx1) - Idx2 * Scale(Idx2) + Offset
    CurveStatusBits = 3,  // stored status byte drawn as bit traces
    CurveChangeMarks = 4, // stored value; dotted vertical line where it changes
};

// How AddPoint turns the time value of a sample into X.
enum TimeTypeCode : int32_t {
    TimeFromStart = 0,   // X = t - start time
    TimeIncremental = 1, // X = t + previous X
    TimeContinuous = 2,  // X = t + offset; a restarted time continues after the largest X
};

struct GraphCurveRec {
    int16_t Offset = 0;
    double Scale = 0;
    uint32_t Color = 0;  // colour set 0
    uint32_t Color2 = 0; // colour set 1
    bool Enabled = false;
    double DeadBand = 0; // dotted lines +/- DeadBand plot units when not 0
    QString Name;
    int32_t CurveType = CurveData;
    bool IsData = false; // the curve stores samples (types 0, 3, 4)
    int16_t Idx1 = 0, Idx2 = 0;
    float Min = 100000, Max = -100000;
    SampleRing<float> Points; // slots 0..MaxPunti
};

struct GraphMarkerRec {
    float X = 0;
    bool Visible = false;
};

class clsDataGraph {
public:
    clsDataGraph();
    ~clsDataGraph();
    clsDataGraph(const clsDataGraph &) = delete;
    clsDataGraph &operator=(const clsDataGraph &) = delete;

    // ---- public variables
    bool UseTripOffset = false; // status traces drawn higher by the trip offset
    uint32_t ColorTrSW = 0;     // colour of the traces of status bits 4..7
    int16_t m_Spes = 2;         // pen width of the curves

    // ---- curve configuration (n 0..10, else VbError 9)
    void SetCurveOffset(int n, int offset);
    int16_t CurveOffset(int n) const;
    void SetCurveScale(int n, double dScale);
    double CurveScale(int n) const;
    void SetCurveColorOld(int n, uint32_t color);
    void SetCurveAdvancedColor(int n, uint32_t color1, uint32_t color2);
    uint32_t CurveColor(int n) const;
    uint32_t CurveColor2(int n) const;
    // Colour set stored with every following sample: 0 or 1; others ignored.
    void SetActualColor(int idxcolor);
    void SetCurveEnabled(int n, bool enabled);
    bool CurveEnabled(int n) const;
    void SetCurveVisibleMask(int mask);
    int CurveVisibleMask() const { return m_VisibleMask; }
    void SetCurveName(int n, const QString &name);
    QString CurveName(int n) const;
    void SetCurveDeadBand(int n, double deadBand);
    double CurveDeadBand(int n) const;
    // Store the unit index (read by nothing) and redraw everything.
    void SetYScale(int32_t scy);
    void SetXScale(int32_t scx);
    void SetDxYScale(int32_t scy);
    // Type 3 and 4 also set the curve's Scale to 1.
    void SetCurveType(int n, int32_t type, int idx1, int idx2);
    int32_t CurveType(int n) const;
    int16_t Idx1(int n) const;
    int16_t Idx2(int n) const;
    const GraphCurveRec &Curve(int n) const;
    // Marker n toggles its visibility and moves to xpos.
    void SetLiVert(int n, float xpos);
    const GraphMarkerRec &Marker(int n) const;

    // ---- binding (references are stored, never owned)
    void SetPicture(PlotCanvas *pic) { m_Pic = pic; }
    PlotCanvas *Picture() const { return m_Pic; }
    void SetDebugLabel(GraphLabel *lb) { m_DebugLabel = lb; }
    void SetSpeedLabel(GraphLabel *lb) { m_LbSpeed = lb; }
    void SetErrLabel(GraphLabel *lb) { m_LbErr = lb; }
    void SetToolTip(GraphTextBox *box) { m_TxtToolTip = box; }
    void SetDateTimeLabel(GraphLabel *lb) { m_LbDateTime = lb; }
    void SetLabelStatus(GraphTextBox *box, int i); // i 0..3, else VbError 9

    // ---- samples
    // Refresh = True, then DisegnaCurve.
    void RefreshView();
    // Stores one sample: Valori[0] the time value, Valori[k] the raw value
    // of data curve k (curves that are not data curves need no element).
    // A time value whose X leaves the 32-bit range (about 24.8 days of ms
    // in one chart) raises VbError 6 and leaves the set as it was.
    void AddPoint(std::span<const int32_t> Valori);
    // Whether AddPoint can place a sample with that time value (its X and
    // time offset stay in the 32-bit range); a caller that must not fail
    // asks first.
    bool TimeFits(int32_t t) const;
    // Raw slot read (NumPunto 0..MaxPunti; above gives False, negative VbError 9).
    bool GetPoint(int32_t NumPunto, std::vector<int32_t> &Valori) const;
    // Iterators in time order, from bFirst = True (the oldest sample) until
    // they return False. GetNextPoint packs the data curves without gaps,
    // GetAllCurveNextPoint copies every curve 0..NumCurve by index. An empty
    // set returns False at once. Valori grows when it is too short.
    bool GetNextPoint(bool bFirst, std::vector<int32_t> &Valori, uint8_t &colore);
    bool GetAllCurveNextPoint(bool bFirst, std::vector<int32_t> &Valori, uint8_t &colore);
    // Backward from the newest sample (bLast) until the oldest.
    bool GetPreviousPoint(bool bLast, std::vector<int32_t> &Valori, uint8_t &colore);
    void SaveIndexPoint();
    void ResetIndexPoint();

    // ---- drawing
    void DisegnaCurve();
    void DisegnaLineeTrips();
    // The split-pass timer's tick: stops the timer, then DisegnaCurve.
    void m_Timer_Timer();
    bool TimerPending() const { return m_Timer.isActive(); }

    // ---- properties
    void NumCurve(int nc); // 0..10, else VbError 9; re-dimensions the arrays
    int16_t NumCurve() const { return m_NumCurve; }
    void StartDate(double sdate) { m_StartTime = sdate; }
    void MaxQuality(bool mq) { m_MaxQuality = mq; }
    bool MaxQuality() const { return m_MaxQuality; }
    void BreakTime(int32_t brTime) { m_BreakTime = brTime; }
    int32_t BreakTime() const { return m_BreakTime; }
    void ScaleTime(float sTime) { m_ScaleTime = sTime; }
    float ScaleTime() const { return m_ScaleTime; }
    void TimeType(int32_t tmType) { m_TimeType = tmType; }
    int32_t TimeType() const { return m_TimeType; }
    // A new size (1 or more, else VbError 9) empties the set.
    void MaxPunti(int32_t nmaxp);
    int32_t MaxPunti() const { return m_MaxPunti; }
    void TimeOffset(int32_t xOfs) { m_TimeOffset = xOfs; }
    int32_t TimeOffset() const { return m_TimeOffset; }
    // TimeOffset += xOfs in a time plot (BaseCurve 0) only.
    void AddTimeOffset(int32_t xOfs);
    int32_t ActualPointIndex() const { return m_ActualPointIndex; }
    void AddPointTimeOffset(int32_t xOfs);
    int32_t Ymax() const { return m_Ymax; }
    int32_t Ymin() const { return m_Ymin; }
    void ZoomAll();
    void ZoomAllHor();
    void ZoomFinestra() { m_Refresh = true; }
    void PanFinestra() { m_Refresh = true; }
    void ZoomStartTime();
    void Clear();
    int32_t NumPunti() const { return m_NumPunti; }
    void AllineaDX();
    void Scorrimento(bool bScorr) { m_Scorrimento = bScorr; }
    bool Scorrimento() const { return m_Scorrimento; }
    void Refresh(bool bRefresh) { m_Refresh = bRefresh; }
    bool Refresh() const { return m_Refresh; }
    void SetStartNow();
    void SetStartTime(double dvalore) { m_StartTime = dvalore; }
    double GetStartTime() const { return m_StartTime; }
    void SetEventStrings(const std::vector<QString> &errString) { m_EventStrings = errString; }
    void SetBaseCurve(int n);
    int16_t BaseCurve() const { return m_BaseCurve; }
    float GetXMin() const;
    float GetXMax() const;
    void DeltaTFisso(int32_t dt) { m_DeltaTFisso = dt; }
    int32_t DeltaTFisso() const { return m_DeltaTFisso; }
    void RicalcolaMinMax();
    void StopGraf() { m_Started = false; }

    // ---- state, readable for the chart and tests
    bool Started() const { return m_Started; }
    bool Wrapped() const { return m_Wrapped; }
    bool NewData() const { return m_NewData; }
    int32_t StartIdx() const { return m_StartIdx; }
    int32_t XMax() const { return m_XMax; }
    uint8_t ColorSetAt(int32_t slot) const;
    // Sample pairs (pixel columns) drawn by the last pass.
    int32_t LastPassPairs() const { return m_LastPassPairs; }

private:
    GraphCurveRec &curve(int n);
    const GraphCurveRec &curve(int n) const;
    void redimension();
    // Where a sample's time value puts it: its X and the time offset after
    // it; none when a sum leaves the 32-bit range.
    struct TimePlace {
        double x = 0;
        int32_t tOfs = 0;
    };
    std::optional<TimePlace> placeTime(int32_t t) const;
    int32_t FirstIndexPoint();
    bool NextIndexPoint(int32_t &i);
    int32_t oldestSlot() const;
    void copyPoint(int32_t slot, bool allCurves, std::vector<int32_t> &Valori) const;
    // Raises VbError 9 when an array a drawing pass reads was not dimensioned.
    void checkPassArrays() const;
    // The visible vertical markers, over the whole height.
    void drawMarkers(PlotCanvas &p) const;

    int32_t m_MaxPunti = 10;
    bool m_Started = false;
    std::array<GraphCurveRec, 11> m_Curve;
    std::array<GraphMarkerRec, 11> m_Marker{};
    SampleRing<uint8_t> m_ColorSet; // slots 0..MaxPunti
    PlotCanvas *m_Pic = nullptr;
    int16_t m_NumCurve = 0;
    int32_t m_ActualPointIndex = 0;
    int32_t m_StartIdx = -1; // last sample drawn; -1: from the oldest
    int32_t m_NumPunti = 0;
    bool m_Wrapped = false;
    bool m_NewData = false;
    bool m_Refresh = true;
    double m_StartTime = 0;
    bool m_MaxQuality = false;
    int32_t m_BreakTime = 500;
    float m_ScaleTime = 0.001f;
    int32_t m_TimeType = TimeContinuous;
    uint32_t m_LastScrollTick = 0;
    int16_t m_YClampMax = 13000;
    int16_t m_YClampMin = -1000;
    int m_VisibleMask = 0;
    // The read iterator and its save stack.
    int32_t m_IterIdx = 0;
    int32_t m_IterState = 4; // 1 running, 4 ended
    std::array<int32_t, 11> m_SavedIdx{};
    std::array<int32_t, 11> m_SavedState{};
    int32_t m_SaveTop = -1;
    int16_t m_BaseCurve = 0;
    bool m_MinMaxValid = false;
    uint8_t m_ActualColor = 0;
    QTimer m_Timer;
    int32_t m_XMax = 0;
    int32_t m_TOfs = 0;
    int32_t m_TimeOffset = 0;
    bool m_Scorrimento = false;
    GraphLabel *m_DebugLabel = nullptr;
    int32_t m_DeltaTFisso = 0;
    int32_t m_Ymin = 0, m_Ymax = 0;
    int32_t m_LastPassPairs = 0;
    // Stored only.
    int16_t m_IdxY = 0, m_IdxX = 0, m_IdxDxY = 0;
    GraphLabel *m_LbSpeed = nullptr, *m_LbErr = nullptr, *m_LbDateTime = nullptr;
    GraphTextBox *m_TxtToolTip = nullptr;
    std::array<GraphTextBox *, 4> m_TxtStatus{};
    std::vector<QString> m_EventStrings;
    std::array<QString, 4> m_TripNames;
    // What a drawing pass gathers before it draws; kept from pass to pass.
    struct PassLists;
    std::unique_ptr<PassLists> m_PassLists;
};
