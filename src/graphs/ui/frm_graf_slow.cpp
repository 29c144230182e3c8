#include "graphs/ui/frm_graf_slow.h"

#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/vb_color.h"
#include "common/vb.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf.h"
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

constexpr double kPsiPerMbar = 0.014503774389728313;

int checkValue(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

} // namespace

FrmGrafSlow::FrmGrafSlow(QWidget *parent) : QWidget(parent)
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
    connect(CkSliding, &QCheckBox::clicked, this,
            [this] { GraficoSlow.Scorrimento(CkSliding->checkState() == Qt::Checked); });
    connect(PicCrv, &PlotSurface::keyDown, this, [this](int key, int) { GraficoSlow.KeyMng(key); });

    resize(900, 520);
    InizializzaGraficoSlow();
}

FrmGrafSlow::~FrmGrafSlow() { GraficoSlow.SetPicture(nullptr); }

void FrmGrafSlow::InizializzaGraficoSlow() { ConfiguraGraficoSlow(GraficoSlow, false); }

void FrmGrafSlow::ConfiguraGraficoSlow(clsGraph &g, bool bindLabels)
{
    (void)bindLabels; // this window has no cursor read-outs
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    const int family = gDeviceSWVersion.Family;
    const int nc = family == FamilyQZM || family == FamilyPZ ? 9 : 7;
    const bool known = family == FamilyQZ || family == FamilyQZM;
    // The ring holds the trend buffer's points ("#npgraph="), not the
    // chart's default of 10 samples.
    g.MaxPunti(std::max<int32_t>(gNpGraph, 10));
    g.SetPicture(PicCrv);
    g.SetCurveDeadBand(2, gBandaMorta, 0);
    g.SetNumCurve(nc, 0);
    g.Scorrimento(true);
    g.SetCoordPicture(m_CapX.get(), m_CapY.get(), 3);
    g.SetXMUNameExt(0, QStringLiteral("Time (s)"));
    auto fromCfg = [&g, &cfg](int n) {
        g.SetCurveColor(n, toVbColor(cfg.PicColor(n)->palette().color(QPalette::Window)));
        g.SetCurveEnabled(n, checkValue(cfg.CkDraw(n)) == 1);
    };
    const char *names[5] = {"ActPosition", "ReqPosition", "PI", "PA", "DP"};
    for (int n = 1; n <= 5; ++n) {
        if (n == 5 && family != FamilyQZ)
            break; // "DP" of its own only on QZ; QZM computes it as curve 8
        g.SetCurveName(n, QString::fromLatin1(names[n - 1]));
        g.SetCurveType(n, CurveData, 0, 0);
        fromCfg(n);
        g.SetCurveOffset(n, n == 5 ? 5000 : 0);
        g.SetCurveScale(n, 1.0);
    }
    g.SetYScale(0);
    struct Unit {
        int n;
        const char *name;
        double scale, offset;
        const char *form, *um;
    };
    const Unit units[] = {
        {0, "Position (%)", 0.01, 0, "0.00", "%"},
        {1, "Pressure (bar)", 0.001, 0, "0.00", "bar"},
        {2, "Pressure (PSI)", kPsiPerMbar, 0, "0.00", "PSI"},
        {5, "Position (%)", -0.01, 100, "0.00", "%"},
        {6, "Delta Pressure (bar)", 0.001, -5, "0.00", "bar"},
        {7, "Delta Pressure (PSI)", kPsiPerMbar, -5000 * kPsiPerMbar, "0.00", "PSI"},
        {8, "Error", 0.02, -100, "0.0", "%"},
    };
    for (const Unit &u : units) {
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
    if (known && family == FamilyQZ) {
        g.SetCurveName(7, QStringLiteral("status"));
        g.SetCurveType(7, CurveStatusBits, 0, 0, CurveSetLive);
        g.SetCurveType(7, CurveStatusBits, 0, 0, CurveSetCompare);
        g.SetCurveEnabled(7, true);
    } else if (family == FamilyQZM) {
        FrmGraf &trend = form<FrmGraf>();
        for (int n = 7; n <= 9; ++n) {
            g.SetCurveColor(n, toVbColor(trend.PicColor(n)->palette().color(QPalette::Window)));
            g.SetCurveEnabled(n, CheckValue(trend.CkDraw(n)) == 1);
        }
        g.SetCurveName(7, QStringLiteral("Spool position"));
        g.SetCurveType(7, CurveData, 0, 0);
        g.SetCurveOffset(7, 0);
        g.SetCurveScale(7, 10000.0 / 255);
        g.SetCurveName(8, QStringLiteral("DP"));
        g.SetCurveType(8, CurveDifference, 4, 5);
        g.SetCurveOffset(8, 5000);
        g.SetCurveScale(8, 1.0);
        g.SetCurveName(9, QStringLiteral("PWM position"));
        g.SetCurveType(9, CurveData, 0, 0);
        g.SetCurveOffset(9, -14900);
        g.SetCurveScale(9, 100.0);
    }
    g.Clear();
    g.ZoomAll(30000);
    g.Scorrimento(true);
}

void FrmGrafSlow::RiconfiguraGraficoSlow()
{
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    const int nc = GraficoSlow.CurveSet(0)->NumCurve();
    for (int n = 1; n <= 8 && n <= nc; ++n) {
        if (!cfg.CkDraw.exists(n))
            continue;
        if (cfg.CkDraw(n)->isEnabled()) {
            GraficoSlow.SetCurveColor(n, toVbColor(cfg.PicColor(n)->palette().color(QPalette::Window)));
            GraficoSlow.SetCurveEnabled(n, checkValue(cfg.CkDraw(n)) == 1);
        } else {
            GraficoSlow.SetCurveEnabled(n, false);
        }
    }
}

void FrmGrafSlow::AddPoint(float t)
{
    try {
        std::vector<int32_t> v(11, 0);
        v[0] = CLng(double(t));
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

bool FrmGrafSlow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        GraficoSlow.ResetInterfaceStatus();
    return QWidget::event(e);
}

void FrmGrafSlow::closeEvent(QCloseEvent *e)
{
    e->ignore();
    hide();
}

void FrmGrafSlow::keyPressEvent(QKeyEvent *e)
{
    const int code = vbKeyCode(e->key());
    if (code != 0)
        GraficoSlow.KeyMng(code);
    QWidget::keyPressEvent(e);
}

void InstallFrmGrafSlow()
{
    pendingWindowHooks().redrawHistory = [] {
        if (gStoricoAttivo)
            form<FrmGrafSlow>().GraficoSlow.DisegnaCurve();
    };
    cfgGrafHooks().riconfiguraGrafSlow = [] {
        if (!gStoricoAttivo)
            return;
        FrmGrafSlow &g = form<FrmGrafSlow>();
        g.RiconfiguraGraficoSlow();
        g.GraficoSlow.RefreshView();
    };
}
