// clsGraph: the chart object of every graph window. It draws on one plot
// canvas (and paints up to three axis captions), owns the live curve set 0
// and the comparison set 1, three unit tables (left, right, X axis), the
// horizontal and vertical limit lines, the cursor and measurement read-outs
// and the mouse interaction on the plot (zoom window, measuring line, pan,
// marker, arrow keys).
//
// The view window is the canvas's own user scale and nothing else: the chart
// reads and writes ScaleLeft/Top/Width/Height and keeps no copy. X is the
// sample time in milliseconds (or the base curve's value in an X-Y plot), Y
// is in plot units, 10000 = 100 %, on an upward axis.
//
// The chart needs no widget: labels, text boxes, unit lists and caption
// pictures are reached through the small interfaces below, which the GUI
// adapts to real controls (chart/ui/graph_controls.h) and tests to
// recorders. Redraws are requested, not immediate: adding samples draws
// nothing, setters mark the grid dirty, RefreshView redraws everything and
// DisegnaCurve draws what is pending.
#pragma once

#include "chart/cls_data_graph.h"
#include "chart/plot_canvas.h"

#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One measurement unit of an axis: a plot value v is shown as
// v * Scale + Offset formatted with Form, followed by Um. On the X axis the
// value in seconds times Scale (no offset).
struct GraphUnitRec {
    QString Name;     // text in the window's unit list
    QString NameExt;  // axis caption for this unit (Name when empty)
    double Offset = 0;
    double Scale = 0;
    QString Form;     // number format of the values ("0.00")
    QString Um;       // unit symbol printed after the value ("%")
};

// One limit line: Y of a horizontal line or X of a vertical one.
struct GraphLimitLineRec {
    float Value = 0;
    QString Label;
    bool Enabled = false;
    bool LabelUp = false; // horizontal lines: label above the line
};

// A value or label the grid printed: its text and the pixel rectangle of
// the printed line of text.
struct GridLabel {
    QString text;
    QRectF rect;
};

// One entry of a chart's legend: what a drawn line shows and how it looks.
struct GraphLegendEntry {
    QString text;
    uint32_t colour = 0; // 0x00BBGGRR
    bool dotted = false;
};

enum CurveSetIndex : int { CurveSetLive = 0, CurveSetCompare = 1 };
enum MouseOpCode : int { MouseOpNone = 0, MouseOpZoom = 1, MouseOpMeasure = 2, MouseOpPan = 3 };
enum DeltaModeCode : int { DeltaPosition = 0, DeltaPressure = 1, DeltaWave = 2 };

// A label of the window that shows a read-out.
class GraphLabel {
public:
    virtual ~GraphLabel() = default;
    virtual void SetCaption(const QString &text) = 0;
    virtual QString Caption() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
};

// A text box on the plot's form (tool tips, status-row names). Geometry in
// the form's pixels, the same coordinates as the plot canvas's Left/Top.
class GraphTextBox {
public:
    virtual ~GraphTextBox() = default;
    virtual void SetText(const QString &text) = 0;
    virtual QString Text() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
    virtual double Left() const = 0;
    virtual double Top() const = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual void SetLeft(double v) = 0;
    virtual void SetTop(double v) = 0;
    virtual void SetWidth(double v) = 0;
    // Width of a text in the box's own font, in the form's pixels.
    virtual double TextWidth(const QString &text) const = 0;
};

// A unit list of the window (a combo box). The chart installs a click
// handler that runs when the user picks an entry; the chart must outlive the
// lists bound to it (the windows own both for the whole run).
class GraphUnitList {
public:
    virtual ~GraphUnitList() = default;
    virtual void AddItem(const QString &name, int index) = 0;
    virtual void Clear() = 0;
    virtual int ListIndex() const = 0;
    virtual void SetClickHandler(std::function<void()> handler) = 0;
};

// An axis caption picture painted by the caption painter: a gradient band
// with the caption, horizontal (direction 1) or vertical (2).
class GraphCaptionPicture {
public:
    virtual ~GraphCaptionPicture() = default;
    virtual void Paint(const QString &caption, int direction, int scaleMode) = 0;
};

// Called when the user releases the right button with Ctrl held: puts the
// active window on the clipboard. Set by the GUI (InstallChartUiHooks).
extern void (*gChartCopyWindowHook)();

class clsGraph : public PlotEventSink {
public:
    clsGraph();
    ~clsGraph() override;
    clsGraph(const clsGraph &) = delete;
    clsGraph &operator=(const clsGraph &) = delete;

    // ---- curve-set forwarders (nSet 0 or 1; outside 0..2 error 9, 2 error 91)
    void SetCurveOffset(int n, int offset, int nSet = 0);
    void SetCurveScale(int n, double dScale, int nSet = 0);
    void SetCurveColor(int n, uint32_t color, int nSet = 0);
    void SetCurveEnabled(int n, bool enabled, int nSet = 0);
    void SetCurveVisibleMask(int mask, int nSet = 0);
    void SetCurveName(int n, const QString &name, int nSet = 0);
    void SetCurveDeadBand(int n, double deadBand, int nSet = 0);
    void SetYScale(int32_t scy);
    void SetXScale(int32_t scx);
    void SetDxYScale(int32_t scy);
    void SetCurveType(int n, int32_t type, int idx1, int idx2, int nSet = 0);
    // ---- limit lines (indexes outside 0..9 are ignored)
    void SetCurveHor(int n, float value, const QString &lbCurve, bool lbUp = true);
    void SetCurveHorEn(int n, bool enabled);
    void SetCurveLabelUp(int n, bool lbUp);
    void SetCurveVer(int n, float value, const QString &lbCurve);
    void SetCurveVerEn(int n, bool enabled);
    void SetLiVert(int n, float xpos, int nSet = 0);
    void ZoomPiu();
    void ZoomMeno();
    // ---- binding
    void SetPicture(PlotCanvas *pic);
    PlotCanvas *Picture() const { return m_PicGraph; }
    void SetCoordPicture(GraphCaptionPicture *picX, GraphCaptionPicture *picY, int scaleMode);
    void SetDxCoordPicture(GraphCaptionPicture *picY2, int scaleMode);
    void SetCoordLabel(GraphLabel *lX, GraphLabel *lY) { m_LbX = lX; m_LbY = lY; }
    void SetY2CoordLabel(GraphLabel *lY2) { m_LbY2 = lY2; }
    void SetDeltaLabel(GraphLabel *lX, GraphLabel *lY) { m_LbDeltaX = lX; m_LbDeltaY = lY; }
    void SetDeltaLabel2(GraphLabel *lY) { m_LbDelta2 = lY; }
    void SetDebugLabel(GraphLabel *lb) { m_LbDebug = lb; }
    void SetSpeedLabel(GraphLabel *lb) { m_LbSpeed = lb; }
    void SetErrLabel(GraphLabel *lb) { m_LbErr = lb; }
    void SetToolTip(GraphTextBox *box) { m_TxtToolTip = box; }
    void SetDateTimeLabel(GraphLabel *lb) { m_LbDateTime = lb; }
    void SetLabelStatus(GraphTextBox *box, int i);
    void SetToolTipX(GraphTextBox *box) { m_TxtToolTipX = box; }
    void SetToolTipY(GraphTextBox *box) { m_TxtToolTipY = box; }
    // ---- drawing
    void DisegnaGriglia();
    // Called at the end of every grid with the values and labels it printed
    // and the picture's pixel size (for checks of the label layout).
    using GridLabelSink = std::function<void(const std::vector<GridLabel> &labels, int pixelWidth, int pixelHeight)>;
    void SetGridLabelSink(GridLabelSink sink) { m_GridLabelSink = std::move(sink); }
    // On a framed picture (a report's) every value and label is printed
    // whole inside the one-pixel frame and none over another: values that
    // would be cut or overlap are left out, limit-line labels move sideways
    // into the picture, and the time values keep one pixel above the frame.
    void SetLabelsInsideFrame(bool on) { m_LabelsInsideFrame = on; }
    bool LabelsInsideFrame() const { return m_LabelsInsideFrame; }
    void RefreshView();
    void AddPoint(const std::vector<int32_t> &valori, int nSet = 0);
    void AddPointWithInterpolation(const std::vector<int32_t> &valori, int nSet, int ninte = 0);
    bool GetPoint(int32_t numPunto, std::vector<int32_t> &valori, int nSet = 0);
    bool GetNextPoint(bool bFirst, std::vector<int32_t> &valori, uint8_t &colore, int nSet = 0);
    bool GetAllCurveNextPoint(bool bFirst, std::vector<int32_t> &valori, uint8_t &colore, int nSet = 0);
    void DisegnaCurve();
    // While a hold lives the chart draws nothing; when the last hold ends
    // the chart is drawn once, whole, if anything asked for a drawing
    // meanwhile. For a change made in several steps that would otherwise
    // draw the whole chart after each of them.
    class RedrawHold {
    public:
        explicit RedrawHold(clsGraph &g) : g_(g) { ++g_.m_RedrawHolds; }
        ~RedrawHold();
        RedrawHold(const RedrawHold &) = delete;
        RedrawHold &operator=(const RedrawHold &) = delete;

    private:
        clsGraph &g_;
    };
    void SetNumCurve(int nc, int nSet = 0);
    void StartDate(double sdate) { m_StartDate = sdate; }
    void MaxQuality(bool mq) { m_MaxQuality = mq; }
    void ScaleTime(float sTime) { m_ScaleTime = sTime; }
    float ScaleTime() const { return m_ScaleTime; }
    void TimeType(int32_t t) { m_TimeType = t; }
    void MaxPunti(int32_t nmaxp);
    int32_t MaxPunti() const;
    int32_t ActualPointIndex() const;
    void CopyCurveSet(int itarget, int isource);
    void SetTimeOffset(int32_t timeOfs, int nSet = 0);
    // ---- zoom, pan, measurement
    void ProcessoZoom();
    // Ymax (the bottom edge) is widened to Ymin - 50 and written back when the
    // window is less than 50 units high.
    void ZoomFinestra(double Xmin, double Ymin, double Xmax, double &Ymax);
    void PanFinestra(double dx, double dy);
    void StartZoomFinestra();
    void StartPanFinestra();
    void StartMeasDist();
    void RettangoloZoom(float x2, float y2);
    void LineaDist(float x2, float y2, bool bAssi = false);
    // The fitting zooms show at least Wmin wide; a width that would still be
    // 0 (one sample, Wmin 0) becomes 1000 units, so the view stays whole.
    void ZoomAll(double Wmin = 30000);
    void ZoomAllVert();
    void ZoomAllHor(double Wmin = 4000);
    void ZoomStartTime(double Wmin = 30000);
    void ResetInterfaceStatus() { m_LeftDown = false; }
    void Sposta(float dx, float dy);
    // ---- units
    void SetMUCombo(GraphUnitList *combo);
    void SetMUName(int n, const QString &name);
    void SetMUScale(int n, double dScale);
    void SetMUOffset(int n, double offset);
    void SetMUNameExt(int n, const QString &name);
    void SetMUForm(int n, const QString &form, const QString &um);
    void SetDxMUName(int n, const QString &name);
    void SetDxMUScale(int n, double dScale);
    void SetDxMUOffset(int n, double offset);
    void SetDxMUNameExt(int n, const QString &name);
    void SetDxMUForm(int n, const QString &form, const QString &um);
    void SetDxMUCombo(GraphUnitList *combo);
    void MUDxEnabled(bool enb) { m_MUDxEnabled = enb; }
    bool MUDxEnabled() const { return m_MUDxEnabled; }
    void SetXMUName(int n, const QString &name);
    void SetXMUScale(int n, double dScale);
    void SetXMUOffset(int n, double offset);
    void SetXMUNameExt(int n, const QString &name);
    void SetXMUForm(int n, const QString &form, const QString &um);
    // ---- view operations
    void Clear();
    int32_t NumPunti() const;
    void AllineaDX();
    void Scorrimento(bool bScorr);
    void KeyMng(int keycode);
    void SetStartNow();
    void SetStartTime(double dvalore) { m_StartDate = dvalore; }
    double GetStartTime() const { return m_StartDate; }
    void SetEventStrings(const std::vector<QString> &errString);
    void SetBaseCurve(int n);
    // Curve set i: 0 and 1; 2 is never created (nullptr); another index error 9.
    clsDataGraph *CurveSet(int i) const;
    void SetSxUm(int32_t n);
    void Cornice(double rgbcolor);
    void StopGraf();
    void EnableInterface(bool bEnable = true) { m_InterfaceEnabled = bEnable; }
    void DisableInterface() { m_InterfaceEnabled = false; }
    void RedrawCoordPicture();
    void SetDeltaMode(int mode);
    void SetRefWave(float frequency, float amplitude);
    void SaveIndexPoint();
    void ResetIndexPoint();

    // ---- mouse events of the plot (PlotEventSink)
    void PlotMouseDown(int button, int shift, double x, double y) override;
    void PlotMouseMove(int button, int shift, double x, double y) override;
    void PlotMouseUp(int button, int shift, double x, double y) override;
    void PlotDblClick() override;
    void PlotMouseLost() override;

    // ---- event list of the event read-out (filled by whoever knows the events)
    void AddEvent(float x, int code);
    void ClearEvents() { m_EventCount = 0; }

    // ---- state, readable for windows and tests
    bool GridDirty() const { return m_GridDirty; }
    bool BtnDown() const { return m_BtnDown; }
    bool InterfaceEnabled() const { return m_InterfaceEnabled; }
    float DownX() const { return m_DownX; }
    float DownY() const { return m_DownY; }
    int DragState() const { return m_DragState; }
    int MouseOp() const { return m_MouseOp; }
    int DeltaMode() const { return m_DeltaMode; }
    float RefFreq() const { return m_RefFreq; }
    float RefAmp() const { return m_RefAmp; }
    int32_t ZoomXMin() const { return m_ZoomXMin; }
    int32_t ZoomXMax() const { return m_ZoomXMax; }
    int NumLimHor() const { return m_NumLimHor; }
    int NumLimVer() const { return m_NumLimVer; }
    const GraphLimitLineRec &LimHor(int i) const;
    const GraphLimitLineRec &LimVer(int i) const;
    const GraphUnitRec &UnitL(int i) const { return unitAt(m_UnitL, i); }
    const GraphUnitRec &UnitR(int i) const { return unitAt(m_UnitR, i); }
    const GraphUnitRec &UnitX(int i) const { return unitAt(m_UnitX, i); }
    int IdxL() const { return m_IdxL; }
    int IdxR() const { return m_IdxR; }
    int IdxX() const { return m_IdxX; }
    int StatusMask() const { return m_StatusMask; }
    QString TripName(int i) const { return m_TripNames.at(size_t(i)); }
    QString TxtX() const { return m_TxtX; }
    QString TxtY() const { return m_TxtY; }
    QString TxtY2() const { return m_TxtY2; }
    QString TxtDate() const { return m_TxtDate; }
    QString DeltaXText(int mode) const { return m_DeltaXText.at(size_t(mode)); }
    QString DeltaYText(int mode) const { return m_DeltaYText.at(size_t(mode)); }
    QString CaptionX() const { return m_CaptionX; }
    QString CaptionY() const { return m_CaptionY; }
    QString CaptionY2() const { return m_CaptionY2; }

    // What the live set draws, in curve order: each shown curve by its name
    // (not the curve that gives X in an X-Y plot); a curve drawn in both of
    // its colours as its opening stroke (colour set 0) and its closing
    // stroke (colour set 1); a dead band as "Dead Band", dotted.
    std::vector<GraphLegendEntry> LegendEntries();

    // The read-outs for a pointer at (x, y), as a pointer move forms them.
    void AggiornaCoordinate(float x, float y);
    // The X grid step in seconds for the current view width.
    float CalcolaPassoX();
    // Zoom limits of the current view.
    bool LimiteZoomPiu() const;
    bool LimiteZoomMeno() const;

private:
    clsDataGraph &set(int nSet) const;
    static GraphUnitRec &unitAt(std::array<GraphUnitRec, 11> &t, int i);
    static const GraphUnitRec &unitAt(const std::array<GraphUnitRec, 11> &t, int i);
    PlotCanvas &pic() const;
    void MostraCoordinate();
    void MostraDelta();
    void MostraVelocita(float x, float y);
    void MostraToolTipDelta(float x, float y, const QString &textX, const QString &textY);
    void NascondiToolTip();
    void MostraEvento(float x, float y);
    void MostraToolTip(GraphTextBox *box, float x, float y, const QString &text);
    void PosizionaEtichetta(GraphTextBox *box, float y);
    double containerX(double x) const;
    double containerY(double y) const;
    void paintCaption(GraphCaptionPicture *pic, const QString &caption, int direction, int scaleMode);
    void UmComboClick();
    void DxUmComboClick();
    QString xValueText(double xSeconds) const;

    std::array<std::unique_ptr<clsDataGraph>, 3> m_CurveSet;
    int m_RedrawHolds = 0;
    bool m_RedrawPending = false;
    std::array<GraphLimitLineRec, 11> m_LimHor{};
    std::array<GraphLimitLineRec, 11> m_LimVer{};
    int m_NumLimHor = 0;
    int m_NumLimVer = 0;
    GridLabelSink m_GridLabelSink;
    bool m_LabelsInsideFrame = false;
    std::array<GraphUnitRec, 11> m_UnitL{};
    std::array<GraphUnitRec, 11> m_UnitR{};
    std::array<GraphUnitRec, 11> m_UnitX{};
    int16_t m_IdxL = 0, m_IdxR = 0, m_IdxX = 0;
    bool m_MUDxEnabled = false;

    PlotCanvas *m_PicGraph = nullptr;
    GraphUnitList *m_UmCombo = nullptr;
    GraphUnitList *m_YDxUmCombo = nullptr;
    GraphCaptionPicture *m_LogoX = nullptr;
    GraphCaptionPicture *m_LogoY = nullptr;
    GraphCaptionPicture *m_LogoY2 = nullptr;
    int m_ScaleModeX = 0, m_ScaleModeY = 0, m_ScaleModeY2 = 0;
    QString m_CaptionX, m_CaptionY, m_CaptionY2;

    GraphLabel *m_LbX = nullptr, *m_LbY = nullptr, *m_LbY2 = nullptr, *m_LbDateTime = nullptr;
    GraphLabel *m_LbDeltaX = nullptr, *m_LbDeltaY = nullptr, *m_LbDelta2 = nullptr;
    GraphLabel *m_LbSpeed = nullptr, *m_LbErr = nullptr, *m_LbDebug = nullptr;
    GraphTextBox *m_TxtToolTip = nullptr, *m_TxtToolTipX = nullptr, *m_TxtToolTipY = nullptr;
    std::array<GraphTextBox *, 4> m_TxtStatus{};

    QString m_TxtX, m_TxtY, m_TxtY2, m_TxtDate;
    std::array<QString, 3> m_DeltaXText, m_DeltaYText;
    int m_DeltaMode = 0;
    float m_RefFreq = 1.5f;
    float m_RefAmp = 50;
    double m_Log10 = 0;

    double m_StartDate = 0;
    float m_ScaleTime = 0.001f;
    std::array<QString, 4> m_TripNames;
    int m_StatusMask = 0;

    bool m_GridDirty = true;
    bool m_BtnDown = false;
    bool m_LeftDown = false;
    bool m_InterfaceEnabled = false;
    float m_DownX = 2250, m_DownY = 1250;
    int m_DragState = 0;
    int m_MouseOp = MouseOpNone;
    double m_DragX1 = 0, m_DragY1 = 0, m_DragX2 = 0, m_DragY2 = 0, m_LastX2 = 0, m_LastY2 = 0;
    bool m_RectDrawn = false, m_LineDrawn = false, m_RightDown = false;
    int32_t m_ZoomXMin = 0, m_ZoomXMax = 0;
    std::vector<int32_t> m_LastValori;
    bool m_HaveLast = false;
    bool m_MaxQuality = false;
    int32_t m_TimeType = 2;

    // X grid step memory
    std::vector<float> m_PassiX;
    float m_LastPassoX = 0;
    double m_LastWidthX = 0;
    bool m_HaveWidthX = false;

    // tool-tip hysteresis thresholds
    float m_TipThrX = 0, m_TipThrY = 0;

    // event read-out
    std::vector<QString> m_EventNames;
    bool m_HaveEventNames = false;
    struct EventRec {
        float X = 0;
        int Code = 0;
    };
    std::array<EventRec, 101> m_Events{};
    int m_EventCount = 0;
};
