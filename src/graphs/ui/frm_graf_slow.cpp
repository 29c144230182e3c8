/*
 * Builds a window around one history chart and feeds it with scaled device variables. The
 * constructor creates the widgets first and configures the chart last, since the binding needs the
 * drawing surface and both axis captions. Samples enter through AddPoint, which turns gDevVar
 * readings into integers; the factors of the unit table turn them back into displayed values. The
 * buttons act on the chart directly, while the periodic redraw and the configuration dialog reach
 * it through two hooks that test gStoricoAttivo first.
 */
#include "graphs/ui/frm_graf_slow.h"

#include "chart/ui/plot_surface.h"
#include "common/units.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/vb_color.h"
#include "common/vb.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/position_chart_setup.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/sw_version.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

using units::kPsiPerMbar;

} // namespace

FrmGrafSlow::FrmGrafSlow(QWidget *parent) : GraphWindow(parent)
{
    setWindowTitle(QStringLiteral("Historic Graph"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    auto *plot = new QGridLayout;
    plot->setSpacing(0);
    PicCrv = namedWidget<PlotSurface>(this, QStringLiteral("PicCrv"));
    PicCrv->setMinimumSize(400, 250);
    PicAsseX = namedWidget<QWidget>(this, QStringLiteral("PicAsseX"));
    PicAsseX->setFixedHeight(26);
    picAsseY = namedWidget<QWidget>(this, QStringLiteral("picAsseY"));
    picAsseY->setFixedWidth(48);
    plot->addWidget(picAsseY, 0, 0);
    plot->addWidget(PicCrv, 0, 1);
    plot->addWidget(PicAsseX, 1, 1);
    plot->setColumnStretch(1, 1);
    plot->setRowStretch(0, 1);
    outer->addLayout(plot, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // The order of the calls is the order on screen, as each one appends to the row; a null tip
    // leaves the button without a tooltip.
    auto button = [this, row](const char *name, const char *caption, const char *tip) {
        auto *b = namedWidget<QPushButton>(this, QString::fromLatin1(name), QString::fromLatin1(caption));
        if (tip)
            b->setToolTip(QString::fromLatin1(tip));
        row->addWidget(b);
        return b;
    };
    CmdGraphCfg = button("CmdGraphCfg", "Graph Cfg", nullptr);
    CmdRefresh = button("CmdRefresh", "R", "Refresh");
    CmdZall = button("CmdZall", "[ ]", "Zoom All");
    CmdZallVert = button("CmdZallVert", "[|]", "Zoom All Vertical");
    cmdZoomIn = button("cmdZoomIn", "+", "Zoom In");
    cmdZoomOut = button("cmdZoomOut", "-", "Zoom Out");
    CkSliding = namedWidget<QCheckBox>(this, QStringLiteral("CkSliding"), QStringLiteral("Sliding"));
    CkSliding->setChecked(true);
    row->addWidget(CkSliding);
    row->addWidget(new QLabel(QStringLiteral("Y - AXIS"), this));
    CmbUmGraph = namedWidget<QComboBox>(this, QStringLiteral("CmbUmGraph"));
    row->addWidget(CmbUmGraph);
    row->addStretch(1);
    CmdClose = button("CmdClose", "Close", nullptr);
    outer->addLayout(row);

    m_CapX = std::make_unique<LogoCaptionControl>(PicAsseX);
    m_CapY = std::make_unique<LogoCaptionControl>(picAsseY);
    for (LogoCaptionControl *c : {m_CapX.get(), m_CapY.get()})
        c->logo().StartColor(RGB(255, 255, 255));
    KeepCaptionsPainted({{PicAsseX, m_CapX.get()}, {picAsseY, m_CapY.get()}});
    RedrawChartOnResize(PicCrv, GraficoSlow);

    // DatiModificati is cleared before the dialog is shown, so an edit flag left from an earlier
    // use does not carry over.
    connect(CmdGraphCfg, &QPushButton::clicked, this, [] {
        FrmCfgGraf &cfg = form<FrmCfgGraf>();
        cfg.DatiModificati = false;
        cfg.show();
        cfg.raise();
    });
    connect(CmdClose, &QPushButton::clicked, this, [this] { hide(); });
    connect(CmdRefresh, &QPushButton::clicked, this, [this] { GraficoSlow.RefreshView(); });
    connect(CmdZall, &QPushButton::clicked, this, [this] { GraficoSlow.ZoomAll(30000); });
    connect(CmdZallVert, &QPushButton::clicked, this, [this] { GraficoSlow.ZoomAllVert(); });
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { GraficoSlow.ZoomPiu(); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { GraficoSlow.ZoomMeno(); });
    // clicked fires for the user's action only, so a setChecked from code changes the box without
    // reaching the chart.
    connect(CkSliding, &QCheckBox::clicked, this,
            [this] { GraficoSlow.Scorrimento(CkSliding->checkState() == Qt::Checked); });
    connect(PicCrv, &PlotSurface::keyDown, this, [this](int key, int) { GraficoSlow.KeyMng(key); });

    resize(900, 520);
    InizializzaGraficoSlow();
}

// Detaches the chart from its surface while both still exist: GraficoSlow is destroyed right after
// this body, PicCrv only later, with the child widgets of the QWidget base.
FrmGrafSlow::~FrmGrafSlow() { GraficoSlow.SetPicture(nullptr); }

void FrmGrafSlow::InizializzaGraficoSlow() { ConfiguraGraficoSlow(GraficoSlow, false); }

// Whatever chart is passed as g gets this window's own surface and captions. The device family is
// read here, and the only call comes from the constructor, so the choice between 9 and 7 is fixed
// when the window is created.
void FrmGrafSlow::ConfiguraGraficoSlow(clsGraph &g, bool bindLabels)
{
    (void)bindLabels; // this window has no cursor read-outs
    const int family = gDeviceSWVersion.Family;
    BindPositionChart(g, PicCrv, m_CapX.get(), m_CapY.get(), family == FamilyQZM || family == FamilyPZ ? 9 : 7);
    // The two numbers of a row act as factor and offset on the stored integer. A stored 2500 reads
    // 25 % in row 0 and 100 - 25 = 75 % in row 5; a stored 5000 is the zero of rows 6, 7 and 8. A
    // changed factor must stay matched to the scaling in AddPoint.
    static constexpr PositionChartUnit units[] = {
        {0, "Position (%)", 0.01, 0, "0.00", "%"},
        {1, "Pressure (bar)", 0.001, 0, "0.00", "bar"},
        {2, "Pressure (PSI)", kPsiPerMbar, 0, "0.00", "PSI"},
        {5, "Position (%)", -0.01, 100, "0.00", "%"},
        {6, "Delta Pressure (bar)", 0.001, -5, "0.00", "bar"},
        {7, "Delta Pressure (PSI)", kPsiPerMbar, -5000 * kPsiPerMbar, "0.00", "PSI"},
        {8, "Error", 0.02, -100, "0.0", "%"},
    };
    SetPositionCurves(g, units);
    // The left band shows the selected unit's caption.
    g.SetSxUm(0);
}

// Curves beyond the chart's own count, and numbers for which the dialog has no box, are left as
// they are.
void FrmGrafSlow::RiconfiguraGraficoSlow()
{
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    const int nc = GraficoSlow.CurveSet(0)->NumCurve();
    for (int n = 1; n <= 8 && n <= nc; ++n) {
        if (!cfg.CkDraw.exists(n))
            continue;
        // A disabled box switches its curve off even when ticked, and the curve keeps its previous
        // colour.
        if (cfg.CkDraw(n)->isEnabled()) {
            GraficoSlow.SetCurveColor(n, toVbColor(cfg.PicColor(n)->palette().color(QPalette::Window)));
            GraficoSlow.SetCurveEnabled(n, CheckValue(cfg.CkDraw(n)) == 1);
        } else {
            GraficoSlow.SetCurveEnabled(n, false);
        }
    }
}

// Does not test gStoricoAttivo itself. Slot 0 is the time, and slots 6 to 10 stay zero.
void FrmGrafSlow::AddPoint(float t)
{
    try {
        std::vector<int32_t> v(11, 0);
        v[0] = CLng(double(t));
        // Two decimals survive in slots 1 and 2, three in slots 3 to 5: 45.67 is stored as 4567,
        // and 1.5 as 1500, which the bar row shows as 1.50.
        v[1] = CLng(double(gDevVar[0]) * 100);
        v[2] = CLng(double(gDevVar[1]) * 100);
        v[3] = CLng(double(gDevVar[3]) * 1000);
        v[4] = CLng(double(gDevVar[4]) * 1000);
        v[5] = CLng(double(gDevVar[5]) * 1000);
        GraficoSlow.AddPoint(v, 0);
    } catch (...) {
        ErroreInSub(QStringLiteral("GrafSlow.AddPoint"));
    }
}

void InstallFrmGrafSlow()
{
    // The switch is tested before form is called, so with the history off neither hook touches the
    // window.
    pendingWindowHooks().redrawHistory = [] {
        if (gStoricoAttivo)
            form<FrmGrafSlow>().GraficoSlow.DisegnaCurve();
    };
    cfgGrafHooks().riconfiguraGrafSlow = [] {
        if (!gStoricoAttivo)
            return;
        FrmGrafSlow &g = form<FrmGrafSlow>();
        // The curves are set before the refresh, so the redrawn view already has the new colours
        // and visibility.
        g.RiconfiguraGraficoSlow();
        g.GraficoSlow.RefreshView();
    };
}
