// The chart set-up that the position trend window and the historic graph
// share: the same curves of the device variables, coloured and switched by
// the graph configuration dialog, on a scrolling time axis.
#pragma once

#include "chart/cls_graph.h"

#include <QString>
#include <cstdint>
#include <span>
#include <utility>

class LogoCaptionControl;
class QCheckBox;
class QFrame;
class QObject;
template <class T> class ControlArray;
class PlotSurface;
class QWidget;

// One entry of the left unit table.
struct PositionChartUnit {
    int n;
    const char *name;
    double scale, offset;
    const char *form, *um;
};

// Binds the chart to its plot and axis captions with numCurves curves in
// curve set 0 (curve 2 with the device's dead band), scrolling with time,
// the ring as long as the trend buffer and the X caption "Time (s)".
void BindPositionChart(clsGraph &g, PlotSurface *plot, GraphCaptionPicture *capX, GraphCaptionPicture *capY,
                       int numCurves);

// The curves for the connected device's family: 1 "ActPosition" to 4 "PA"
// (and 5 "DP" around the 5 bar line for QZ) from the graph configuration
// dialog, the left unit table (entry 0 selected), 6 "Err" (difference of 1
// and 2, not drawn), then for QZ the status bits as curve 7 in both sets,
// for QZM "Spool position", "DP" and "PWM position" as 7 to 9 from the live
// trend window's panel. Then the chart is emptied and shows everything.
void SetPositionCurves(clsGraph &g, std::span<const PositionChartUnit> leftUnits);

// What the live trend and the position charts set alike: the left unit
// table, curve 6 "Err" (difference of 1 and 2 around 5000, not drawn) and,
// for QZ, the status bits as curve 7 in the live and the compared set.
void SetUnitsErrAndStatusCurves(clsGraph &g, std::span<const PositionChartUnit> leftUnits, int family);

// The right axis of the pressure curves in the chosen units (gMeasUnits):
// "Pressure" and "Delta Pressure" (around the 5 bar line) captions and
// read-outs, and the pressure curves 3 to 5 drawn with the unit's factor so
// that they meet the axis. Returns the unit's name.
QString SetPressureAxes(clsGraph &g);

// One cell of a graph window's curve panel, made in parent: the colour
// swatch PicColor(i) ("Set Curve Color", its mouse watched by owner) and
// the box CkDraw(i) with its caption ("Curve Enable/Disable", ticked for
// curves 1 and 2). colour 0 leaves the swatch's own palette.
QWidget *AddCurvePanelCell(QWidget *parent, QObject *owner, ControlArray<QFrame> &PicColor,
                           ControlArray<QCheckBox> &CkDraw, int i, const char *caption, uint32_t colour);

// Curve box Index (1 to 5) offered or not: offered, unticked and shown;
// not offered, grey and hidden with its swatch.
void SetCurveBoxOffered(ControlArray<QCheckBox> &CkDraw, ControlArray<QFrame> &PicColor, int16_t Index, bool flg);

// Curve boxes 1 to count left grey (partly checked: their curve is not
// offered) are unticked and hidden with their swatches.
void HideGreyCurveBoxes(ControlArray<QCheckBox> &CkDraw, ControlArray<QFrame> &PicColor, int count);

// The caption painter keeps an image of the size it painted: paints each
// band's caption again whenever its surface changes size.
void KeepCaptionsPainted(std::initializer_list<std::pair<QWidget *, LogoCaptionControl *>> captions);

// The chart drawn anew whenever its plot changes size, so that nothing
// drawn at the old size stays.
void RedrawChartOnResize(PlotSurface *plot, clsGraph &g);
