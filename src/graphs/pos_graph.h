// The drawing of the fixed position graph: grid, axis labels and the curves
// of the fast-sample buffer, drawn straight onto a picture surface in the
// plot's own scale (X the time in ms, Y upwards, 10000 = 100 % = 10 bar),
// and the texts of its cursor and distance read-outs. The window
// (graphs/ui/frm_graf_fix.h) owns one and gives it its surface and the curve
// settings of the graph configuration.
#pragma once

#include "chart/plot_canvas.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// Fast-sample buffer: eight channels, indexes 0..300; channel k at index i
// holds value k of sample i (0 time in ms, 1 actual and 2 requested position
// x 100, 3 PI, 4 PA, 5 DP in mbar, 6 and 7 spare). The count of samples held
// is gNumPuntiFix (mainwin/run_state.h).
extern std::array<std::array<int32_t, 301>, 8> gPuntiFix;

// Pressure unit settings of the position graph.
struct PosGraphUnits {
    QString unit;        // "bar" or "PSI"
    double readFactor;   // read-outs: bar to the unit
    QString readFormat;  // read-outs
    QString labelFormat; // axis labels
    double k;            // drawing factor of the pressure curves
    // Bar for measurement units 0, PSI for any other value.
    static PosGraphUnits of(int measUnits);
};

class PosGraph {
public:
    explicit PosGraph(PlotCanvas &canvas) : canvas_(canvas) {}

    PlotCanvas &canvas() { return canvas_; }
    PosGraphUnits units = PosGraphUnits::of(0);
    // Curves 1..7: drawn when the box is ticked, in the swatch's colour
    // (0x00BBGGRR). Unset: every curve black.
    std::function<bool(int curve)> curveDrawn;
    std::function<uint32_t(int curve)> curveColor;

    // First sample of the next incremental pass; 0: the plot is empty and
    // the next pass draws the grid first.
    int16_t LastIndexSonda = 0;

    // Grid step in seconds for a view span in ms.
    static double gridStep(double span);
    void DisegnaGriglia();
    // Draws the segments that arrived since the last pass, every ipasso-th
    // (at least 1; the caller's value is corrected too).
    void DisegnaCurva(int16_t &ipasso);
    void DisegnaCurva(int ipasso)
    {
        int16_t s = int16_t(ipasso);
        DisegnaCurva(s);
    }
    // Clears the plot and draws grid and curves anew.
    void RefreshView() { RefreshViewGrezza(1); }
    void RefreshViewGrezza(int16_t iStep);

    // Views. Each ends with RefreshView.
    void ZoomAll();
    void ZoomAllVert();
    void ZoomIn() { zoomBy(1.0 / 1.2); }
    void ZoomOut() { zoomBy(1.2); }
    // Arrow keys (VB key codes 37 left, 38 up, 39 right, 40 down); false for
    // any other key, which does nothing.
    bool ArrowKey(int keyCode);

    // Read-out texts.
    QString cursorX(double x) const;
    QString cursorPercent(double y) const;
    QString cursorPressure(double y) const;
    static QString deltaTime(double x, double x0);
    static QString deltaPercent(double y, double y0);
    QString deltaPressure(double y, double y0) const;

private:
    void zoomBy(double f);
    double textH() const;
    double textW(const QString &t) const;
    bool drawn(int c) const { return curveDrawn ? curveDrawn(c) : true; }
    uint32_t colour(int c) const { return curveColor ? curveColor(c) : 0; }

    PlotCanvas &canvas_;
};
