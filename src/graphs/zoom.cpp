/*
 * Keeps the state of one mouse drag on the plot and applies its result. A ZoomStart function notes
 * the press point and sets the mode; ZoomProcessaMouse must then be called as the mouse moves and
 * once more after the release, which ends the drag. The canvas comes from zoomTarget, and without
 * one the pan and the zoom window change nothing.
 */
#include "graphs/zoom.h"

#include "chart/mouse_state.h"
#include "common/run_state_reset.h"

int16_t ZoomStato = 0;
int16_t ZoomModo = 0;
double ZoomX0 = 0, ZoomY0 = 0;
double ZoomX1 = 0, ZoomY1 = 0;
double ZoomXPrec = 0, ZoomYPrec = 0;
bool ZoomRettDisegnato = false;
bool ZoomLineaDisegnata = false;

namespace {

const RunStateReset resetZoom([] {
    ZoomStato = ZoomModo = 0;
    ZoomX0 = ZoomY0 = ZoomX1 = ZoomY1 = ZoomXPrec = ZoomYPrec = 0;
    ZoomRettDisegnato = ZoomLineaDisegnata = false;
    zoomTarget() = {};
});

void overlayChanged()
{
    if (zoomTarget().overlayChanged)
        zoomTarget().overlayChanged();
}

void startDrag(int16_t mode)
{
    // A release left over from an earlier click would otherwise end the new drag at its first
    // ZoomProcessaMouse.
    gMouseUp = false;
    ZoomStato = 100;
    ZoomModo = mode;
    overlayChanged();
}

} // namespace

ZoomTarget &zoomTarget()
{
    static ZoomTarget target;
    return target;
}

void ZoomStartFinestra()
{
    ZoomX0 = gMouseX;
    ZoomY0 = gMouseY;
    ZoomRettDisegnato = false;
    startDrag(1);
}

void ZoomStartDist()
{
    ZoomX0 = gMouseX;
    ZoomY0 = gMouseY;
    ZoomLineaDisegnata = false;
    startDrag(2);
}

void ZoomStartPan()
{
    // The pan measures its way from gMouseUpX and gMouseUpY, not from ZoomX0 and ZoomY0, so the
    // press point is put there.
    gMouseUpX = gMouseX;
    gMouseUpY = gMouseY;
    ZoomRettDisegnato = false;
    startDrag(3);
}

void ZoomProcessaMouse()
{
    if (ZoomStato != 100)
        return;
    switch (ZoomModo) {
    case 1: ZoomRettangolo(gMouseX, gMouseY); break;
    case 2: ZoomLineaDist(gMouseX, gMouseY); break;
    case 3: ZoomApplicaPan(double(gMouseX) - gMouseUpX, double(gMouseY) - gMouseUpY); break;
    default: break;
    }
    if (gMouseUp) {
        ZoomX1 = gMouseUpX;
        ZoomY1 = gMouseUpY;
        if (ZoomModo == 1)
            ZoomApplicaFinestra(ZoomX0, ZoomY0, ZoomX1, ZoomY1);
        // Set to idle before the repaint is asked for, so that ZoomShowsRectangle and
        // ZoomShowsLine already answer false.
        ZoomStato = 0;
        overlayChanged();
    }
}

void ZoomRettangolo(double x, double y)
{
    if (ZoomStato != 100)
        return;
    ZoomXPrec = x;
    ZoomYPrec = y;
    ZoomRettDisegnato = true;
    overlayChanged();
}

void ZoomLineaDist(double x, double y)
{
    if (ZoomStato != 100)
        return;
    ZoomXPrec = x;
    ZoomYPrec = y;
    ZoomLineaDisegnata = true;
    overlayChanged();
}

void ZoomApplicaPan(double dx, double dy)
{
    PlotCanvas *c = zoomTarget().canvas;
    if (!c || (dx == 0 && dy == 0))
        return;
    c->ScaleTop(c->ScaleTop() - dy);
    // With the press at x 100 and the mouse at 130, dx is 30 and a left edge of 0 becomes -30, so
    // the drawing follows the mouse.
    c->ScaleLeft(c->ScaleLeft() - dx);
    c->Cls();
    if (zoomTarget().disegnaGriglia)
        zoomTarget().disegnaGriglia();
}

void ZoomApplicaFinestra(double x0, double y0, double x1, double y1)
{
    PlotCanvas *c = zoomTarget().canvas;
    if (!c)
        return;
    // ScaleHeight is negative because y grows upwards. A view at most 501 wide and 51 high is not
    // zoomed further; the extra unit leaves room for rounding around the minimum of 500 by 50 set
    // below.
    if (c->ScaleWidth() <= 501 && c->ScaleHeight() >= -51)
        return;
    // Only a rectangle drawn to the right and downwards counts; a plain click or another direction
    // leaves the view alone.
    if (!(x1 > x0 && y0 > y1))
        return;
    // A window smaller than the minimum grows from its top left corner: y0 200 and y1 180 give y1
    // 150, thus a ScaleHeight of -50.
    if (y0 - y1 < 50)
        y1 = y0 - 50;
    if (x1 - x0 < 500)
        x1 = x0 + 500;
    c->ScaleTop(y0);
    c->ScaleHeight(y1 - y0);
    c->ScaleWidth(x1 - x0);
    c->ScaleLeft(x0);
    c->Cls();
}

bool ZoomShowsRectangle() { return ZoomStato == 100 && ZoomModo == 1 && ZoomRettDisegnato; }
bool ZoomShowsLine() { return ZoomStato == 100 && ZoomModo == 2 && ZoomLineaDisegnata; }
