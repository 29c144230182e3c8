/*
 * Prepares a chart for the position windows and builds the curve panel beside it.
 * BindPositionChart attaches the plot and captions, while SetPositionCurves defines the curves for
 * the device family, taking colours and ticks from the configuration dialog and the live trend
 * window, and SetPressureAxes fits the right axis to the chosen units. In the panel a partly
 * checked box marks a curve that is not offered. Two event filters redraw captions and chart when
 * their surface is resized.
 */
#include "graphs/ui/position_chart_setup.h"

#include "chart/ui/plot_surface.h"
#include "common/ui/forms.h"
#include "common/units.h"
#include "common/ui/named_widget.h"
#include "common/ui/vb_color.h"
#include "graphs/ui/curve_check_box.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "params/sw_version.h"

#include "chart/ui/graph_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QObject>
#include <algorithm>

namespace {

// Made as a child of the surface it watches, so Qt deletes it with the surface and nobody has to
// keep the pointer. The caption is not owned and must stay alive as long as the surface can be
// resized.
class CaptionRepainter : public QObject {
public:
    CaptionRepainter(QWidget *surface, LogoCaptionControl *caption) : QObject(surface), caption_(caption)
    {
        surface->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A resize that comes before the logo has a drawing object is skipped. Returning false
        // below lets the surface handle the event as well.
        if (e->type() == QEvent::Resize && caption_->logo().DrawingObject())
            caption_->logo().Draw();
        return false;
    }

private:
    LogoCaptionControl *caption_;
};

// Belongs to the plot in the same way; the chart is held by reference and must outlive the plot's
// resize events.
class ChartRedrawer : public QObject {
public:
    ChartRedrawer(PlotSurface *plot, clsGraph &g) : QObject(plot), g_(g) { plot->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            g_.RefreshView();
        return false;
    }

private:
    clsGraph &g_;
};

} // namespace

void BindPositionChart(clsGraph &g, PlotSurface *plot, GraphCaptionPicture *capX, GraphCaptionPicture *capY,
                       int numCurves)
{
    // The ring holds the trend buffer's points ("#npgraph="); the chart's
    // own default of 10 samples would show no more than a third of a second.
    g.MaxPunti(std::max<int32_t>(gNpGraph, 10));
    g.SetPicture(plot);
    g.SetCurveDeadBand(2, gBandaMorta, 0);
    g.SetNumCurve(numCurves, 0);
    g.Scorrimento(true);
    g.SetCoordPicture(capX, capY, 3);
    g.SetXMUNameExt(0, QStringLiteral("Time (s)"));
}

void SetPositionCurves(clsGraph &g, std::span<const PositionChartUnit> leftUnits)
{
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    const int family = gDeviceSWVersion.Family;
    const char *names[5] = {"ActPosition", "ReqPosition", "PI", "PA", "DP"};
    // "DP" of its own only on QZ; QZM computes it as curve 8.
    const int last = family == FamilyQZ ? 5 : 4;
    // Curve numbers start at 1 and the name table at 0, hence names[n - 1]. The configuration
    // dialog must have a swatch and a box for each n reached here.
    for (int n = 1; n <= last; ++n) {
        g.SetCurveName(n, QString::fromLatin1(names[n - 1]));
        g.SetCurveType(n, CurveData, 0, 0);
        g.SetCurveColor(n, toVbColor(cfg.PicColor(n)->palette().color(QPalette::Window)));
        g.SetCurveEnabled(n, CheckValue(cfg.CkDraw(n)) == 1);
        // Only curve 5 is shifted, so that a difference of zero lies on the line at 5000 and
        // negative differences stay visible below it.
        g.SetCurveOffset(n, n == 5 ? 5000 : 0);
        g.SetCurveScale(n, 1.0);
    }
    g.SetYScale(0);
    SetUnitsErrAndStatusCurves(g, leftUnits, family);
    // Curve 7 is free for this family, because SetUnitsErrAndStatusCurves uses it for the status
    // bits on QZ only.
    if (family == FamilyQZM) {
        FrmGraf &trend = form<FrmGraf>();
        for (int n = 7; n <= 9; ++n) {
            g.SetCurveColor(n, toVbColor(trend.PicColor(n)->palette().color(QPalette::Window)));
            g.SetCurveEnabled(n, CheckValue(trend.CkDraw(n)) == 1);
        }
        g.SetCurveName(7, QStringLiteral("Spool position"));
        g.SetCurveType(7, CurveData, 0, 0);
        g.SetCurveOffset(7, 0);
        // Stretches 0 to 255 over 0 to 10000: a value of 51 is drawn at 2000.
        g.SetCurveScale(7, 10000.0 / 255);
        g.SetCurveName(8, QStringLiteral("DP"));
        g.SetCurveType(8, CurveDifference, 4, 5);
        g.SetCurveOffset(8, 5000);
        g.SetCurveScale(8, 1.0);
        g.SetCurveName(9, QStringLiteral("PWM position"));
        g.SetCurveType(9, CurveData, 0, 0);
        // The offset is written as 149 steps of the scale 100, which makes -14900; the two lines
        // must be changed together.
        g.SetCurveOffset(9, -149 * 100);
        g.SetCurveScale(9, 100.0);
    }
    g.Clear();
    g.ZoomAll(30000);
    g.Scorrimento(true);
}

void SetUnitsErrAndStatusCurves(clsGraph &g, std::span<const PositionChartUnit> leftUnits, int family)
{
    for (const PositionChartUnit &u : leftUnits) {
        g.SetMUName(u.n, QString::fromLatin1(u.name));
        g.SetMUScale(u.n, u.scale);
        g.SetMUOffset(u.n, u.offset);
        g.SetMUForm(u.n, QString::fromLatin1(u.form), QString::fromLatin1(u.um));
    }
    g.SetCurveName(6, QStringLiteral("Err"));
    g.SetCurveType(6, CurveDifference, 1, 2, 0);
    g.SetCurveEnabled(6, false);
    g.SetCurveOffset(6, 5000);
    g.SetCurveScale(6, 1.0);
    if (family == FamilyQZ) {
        g.SetCurveEnabled(7, true);
        // The type is set once for each curve set, so the status bits are defined for the compared
        // data as well as for the live data.
        g.SetCurveType(7, CurveStatusBits, 0, 0, CurveSetLive);
        g.SetCurveType(7, CurveStatusBits, 0, 0, CurveSetCompare);
        g.SetCurveName(7, QStringLiteral("status"));
    }
}

// The cell is a child of parent, and the swatch and box are children of the cell, so all are
// deleted with parent. The caller still has to place the returned cell in a layout.
QWidget *AddCurvePanelCell(QWidget *parent, QObject *owner, ControlArray<QFrame> &PicColor,
                           ControlArray<QCheckBox> &CkDraw, int i, const char *caption, uint32_t colour)
{
    auto *cell = new QWidget(parent);
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    auto *swatch = namedElement(PicColor, cell, QStringLiteral("PicColor"), i);
    swatch->setToolTip(QStringLiteral("Set Curve Color"));
    swatch->setFrameShape(QFrame::Box);
    swatch->setFixedSize(14, 14);
    // Without this the frame would not fill itself with the palette's Window colour, which is what
    // shows the curve's colour here.
    swatch->setAutoFillBackground(true);
    // A QFrame has no click signal, so owner has to pick the mouse events out in its own
    // eventFilter.
    swatch->installEventFilter(owner);
    if (colour != 0) {
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, vbColor(colour));
        swatch->setPalette(pal);
    }
    auto *box = namedWidget<CurveCheckBox>(cell, arrayElementName(QStringLiteral("CkDraw"), i),
                                           QString::fromLatin1(caption));
    // The box is made as a CurveCheckBox and entered in the array by hand; the later look-ups by
    // CkDraw(i) depend on it.
    CkDraw.add(i, box);
    box->setToolTip(QStringLiteral("Curve Enable/Disable"));
    box->setCheckState(i <= 2 ? Qt::Checked : Qt::Unchecked);
    h->addWidget(swatch);
    h->addWidget(box);
    h->addStretch(1);
    return cell;
}

void SetCurveBoxOffered(ControlArray<QCheckBox> &CkDraw, ControlArray<QFrame> &PicColor, int16_t Index, bool flg)
{
    if (Index < 1 || Index > 5)
        return;
    // The partly checked state is the mark HideGreyCurveBoxes looks for. A curve offered again
    // comes back unticked, whatever its state was before.
    CkDraw(Index)->setCheckState(flg ? Qt::Unchecked : Qt::PartiallyChecked);
    for (QWidget *w : {static_cast<QWidget *>(CkDraw(Index)), static_cast<QWidget *>(PicColor(Index))}) {
        w->setEnabled(flg);
        w->setVisible(flg);
    }
}

void KeepCaptionsPainted(std::initializer_list<std::pair<QWidget *, LogoCaptionControl *>> captions)
{
    for (const auto &[surface, caption] : captions)
        new CaptionRepainter(surface, caption);
}

void RedrawChartOnResize(PlotSurface *plot, clsGraph &g) { new ChartRedrawer(plot, g); }

QString SetPressureAxes(clsGraph &g)
{
    const bool psi = units::imperial(gMeasUnits);
    const QString u = units::pressureUnit(gMeasUnits);
    // 1000 data units read 15 PSI; the pressure curves are drawn with the
    // unit's curve factor so that they still meet the axis.
    const double scale = units::pressureAxisScale(gMeasUnits);
    const QString form = psi ? QStringLiteral("0.0") : QStringLiteral("0.00");
    g.SetDxMUNameExt(0, QStringLiteral("  Pressure (") + u + QStringLiteral(" )"));
    g.SetDxMUNameExt(1, QStringLiteral("  Delta Pressure (") + u + QStringLiteral(" )"));
    for (int n = 0; n <= 1; ++n) {
        g.SetDxMUScale(n, scale);
        g.SetDxMUForm(n, form, u);
    }
    g.SetDxMUOffset(0, 0);
    // Moves the read-out's zero to the line at 5000 where the difference curve is centred: at 1000
    // units for 15 PSI, 5000 units are 75 PSI, and 75 - 75 reads 0.
    g.SetDxMUOffset(1, psi ? -75 : -5);
    for (int n = 3; n <= 5; ++n)
        g.SetCurveScale(n, units::pressureCurveFactor(gMeasUnits), 0);
    g.RefreshView();
    return u;
}

void HideGreyCurveBoxes(ControlArray<QCheckBox> &CkDraw, ControlArray<QFrame> &PicColor, int count)
{
    for (int i = 1; i <= count; ++i) {
        // CheckValue 2 is the partly checked state; boxes that are ticked or unticked keep their
        // state and stay visible.
        if (CheckValue(CkDraw(i)) != 2)
            continue;
        // This also removes the mark, so a second call skips the box, which stays hidden and
        // disabled.
        CkDraw(i)->setCheckState(Qt::Unchecked);
        for (QWidget *w : {static_cast<QWidget *>(CkDraw(i)), static_cast<QWidget *>(PicColor(i))}) {
            w->setEnabled(false);
            w->setVisible(false);
        }
    }
}
