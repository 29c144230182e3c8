// Rubber-band zoom, distance line and pan of the position graph's plot,
// driven by the shared mouse variables (chart/mouse_state.h). The rectangle
// and the line are not drawn into the plot: they are an overlay the window
// paints from the state below while a drag runs (ZoomStato 100), so the
// release, which redraws the plot, leaves nothing behind.
#pragma once

#include "chart/plot_canvas.h"

#include <cstdint>
#include <functional>

extern int16_t ZoomStato;           // 100 while a drag runs, 0 idle
extern int16_t ZoomModo;            // 1 zoom window, 2 distance line, 3 pan
extern double ZoomX0, ZoomY0;       // press point of a zoom window or distance line
extern double ZoomX1, ZoomY1;       // release point
extern double ZoomXPrec, ZoomYPrec; // far corner (or line end) shown last
extern bool ZoomRettDisegnato;      // a rubber-band rectangle is shown
extern bool ZoomLineaDisegnata;     // a distance line is shown

// The plot the module works on: its surface, its grid drawing (for the pan)
// and the repaint of the overlay. Set by the position graph window.
struct ZoomTarget {
    PlotCanvas *canvas = nullptr;
    std::function<void()> disegnaGriglia;
    std::function<void()> overlayChanged;
};
ZoomTarget &zoomTarget();

void ZoomStartFinestra();
void ZoomStartDist();
void ZoomStartPan();
void ZoomProcessaMouse();
void ZoomRettangolo(double x, double y);
void ZoomLineaDist(double x, double y);
void ZoomApplicaPan(double dx, double dy);
void ZoomApplicaFinestra(double x0, double y0, double x1, double y1);

// What the overlay shows now.
bool ZoomShowsRectangle();
bool ZoomShowsLine();
