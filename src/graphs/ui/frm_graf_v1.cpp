/*
 * Builds the position trend window in code, ties its widgets to the chart Grafico, and moves data
 * between the device's settings, the chart and files. Samples enter through AddPoint into curve
 * set 0; set 1 holds a comparison loaded from a file. Positions travel in hundredths of a percent,
 * so 10000 is full scale. RiconfiguraGrafico is the hub: it pushes the panel's boxes and colours
 * and the inversion to both sets, then has the limits redrawn. Those limits are read from the main
 * window while the chart is empty and are then held, so code that wants fresh ones clears the
 * chart first.
 */
#include "graphs/ui/frm_graf_v1.h"

#include "chart/ui/plot_surface.h"
#include "common/units.h"
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/ui/vb_color.h"
#include "common/util.h"
#include "common/vb.h"
#include "graphs/ui/curve_check_box.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_slow.h"
#include "graphs/ui/graph_file_dialog.h"
#include "graphs/ui/position_chart_setup.h"
#include "graphs/probe_values_file.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/window_placeholders.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/startup.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/sw_version.h"
#include "params/text_helpers.h"
#include "params/ui/dev_var_display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

constexpr int kAxisWidth = 48;
constexpr int kAxisXHeight = 26;
constexpr int kZoomButton = 30;

} // namespace

// The order matters. buildControls creates the widgets and adapters whose pointers PreparaGrafico
// hands to the chart, and the curve boxes are connected last, so changes to them during set-up do
// not run RiconfiguraGrafico on a chart that is not yet bound.
FrmGrafV1::FrmGrafV1(QWidget *parent) : GraphWindow(parent)
{
    setWindowTitle(QStringLiteral("Position Graph"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    buildControls();
    // A twip is 1/1440 inch, so at 96 dpi this is about 1000 by 733 pixels.
    resize(twipsToPixels(15000), twipsToPixels(11000));
    PreparaGrafico();
    CmbUmDeltaReload();
    // Also when code changes a box, as the curve panel's Click did.
    for (int i = 1; i <= 7; ++i)
        connect(CkDraw(i), &QCheckBox::stateChanged, this, [this] { RiconfiguraGrafico(); });
}

// Members are destroyed in reverse order of declaration. The adapters, declared after Grafico,
// therefore go while the chart still exists, and it must not hold pointers to them by then. The
// plot widget is a child of this window and goes later still, with the QWidget base.
FrmGrafV1::~FrmGrafV1()
{
    // The chart keeps pointers to the adapters and the plot: unbind first.
    Grafico.SetPicture(nullptr);
    Grafico.SetDxMUCombo(nullptr);
}

// Creates every widget as a child of the window or of the curve panel, so Qt's parent ownership
// frees them and the raw pointers need no delete. The adapters come after the widgets they wrap,
// and the signals are connected at the end.
void FrmGrafV1::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    MakePositionFileMenu(*this, *outer, MenuBar, MnuFile, MnuSaveGraf, MnuSaveValues, MnuLoadValues);
    MnuMergeValues = MnuFile->addAction(QStringLiteral("Graph Compare"));

    // Plot with its axis captions and the zoom column.
    auto *plotRow = new QGridLayout;
    plotRow->setSpacing(0);
    PicCrv = namedWidget<PlotSurface>(this, QStringLiteral("PicCrv"));
    PicCrv->setMinimumSize(400, 250);
    PicAsseX = namedWidget<QWidget>(this, QStringLiteral("PicAsseX"));
    PicAsseX->setFixedHeight(kAxisXHeight);
    picAsseY1 = namedWidget<QWidget>(this, QStringLiteral("picAsseY1"));
    picAsseY1->setFixedWidth(kAxisWidth);
    picAsseY2 = namedWidget<QWidget>(this, QStringLiteral("picAsseY2"));
    picAsseY2->setFixedWidth(kAxisWidth);
    plotRow->addWidget(picAsseY1, 0, 0);
    plotRow->addWidget(PicCrv, 0, 1);
    plotRow->addWidget(picAsseY2, 0, 2);
    plotRow->addWidget(PicAsseX, 1, 1);
    auto *zoomCol = new QVBoxLayout;
    zoomCol->setSpacing(4);
    auto zoomButton = [this, zoomCol](const char *name, const char *caption, const char *tip) {
        auto *b = namedWidget<QPushButton>(this, QString::fromLatin1(name), QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(tip));
        b->setFixedSize(kZoomButton, kZoomButton);
        zoomCol->addWidget(b);
        return b;
    };
    CmdZall = zoomButton("CmdZall", "[ ]", "Zoom All");
    CmdZallVert = zoomButton("CmdZallVert", "[|]", "Zoom All Vertical");
    CmdZallHor = zoomButton("CmdZallHor", "[-]", "Zoom All Horizontal");
    cmdZoomIn = zoomButton("cmdZoomIn", "+", "Zoom In");
    cmdZoomOut = zoomButton("cmdZoomOut", "-", "Zoom Out");
    CmdRefresh = zoomButton("CmdRefresh", "R", "Refresh");
    zoomCol->addStretch(1);
    // Spans both rows, so the zoom column stands beside the plot and the X caption strip alike.
    plotRow->addLayout(zoomCol, 0, 3, 2, 1);
    // Spare space goes to column 1 and row 0, the plot's cell. The caption strips have fixed
    // sizes, so enlarging the window enlarges the plot.
    plotRow->setColumnStretch(1, 1);
    plotRow->setRowStretch(0, 1);
    outer->addLayout(plotRow, 1);

    txtToolTipX = namedWidget<QLineEdit>(this, QStringLiteral("txtToolTipX"));
    txtToolTipY = namedWidget<QLineEdit>(this, QStringLiteral("txtToolTipY"));
    // These stay hidden here and reach the chart through m_TipX and m_TipY. Without a focus policy
    // they cannot take the keyboard focus by click or Tab.
    for (QLineEdit *t : {txtToolTipX, txtToolTipY}) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->hide();
    }

    // Curve panel: box, swatch and value of each curve.
    FrGrCfg = namedWidget<QFrame>(this, QStringLiteral("FrGrCfg"));
    FrGrCfg->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(FrGrCfg);
    grid->setContentsMargins(2, 1, 2, 1);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    // Both tables count from 0 while curves count from 1, so curve i uses entry i - 1. The
    // captions do not match the label names: PI stands above LbPa and PA above LbPb.
    const char *captions[7] = {"Act. Pos", "Req. Pos.", "PI", "PA", "DP", "Free 6", "Free 7"};
    const uint32_t colours[7] = {RGB(0, 0, 255),     RGB(255, 0, 0),   RGB(255, 255, 128), RGB(255, 192, 128),
                                 RGB(192, 192, 255), RGB(192, 192, 0), RGB(255, 128, 128)};
    auto valueLabel = [this](const char *name) {
        auto *l = namedWidget<QLabel>(FrGrCfg, QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(52);
        // Hidden values keep their place: the plot keeps its size.
        QSizePolicy keep = l->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        l->setSizePolicy(keep);
        return l;
    };
    LbActPosition = valueLabel("LbActPosition");
    LbReqPosition = valueLabel("LbReqPosition");
    LbPa = valueLabel("LbPa");
    LbPb = valueLabel("LbPb");
    LbDP = valueLabel("LbDP");
    QLabel *values[5] = {LbActPosition, LbReqPosition, LbPa, LbPb, LbDP};
    // Row 0 of the grid takes the box and swatch, row 1 the value label. There are five labels for
    // seven curves, hence the bound on values[i - 1].
    for (int i = 1; i <= 7; ++i) {
        QWidget *cell = AddCurvePanelCell(FrGrCfg, this, PicColor, CkDraw, i, captions[i - 1], colours[i - 1]);
        grid->addWidget(cell, 0, i - 1);
        if (i <= 5)
            grid->addWidget(values[i - 1], 1, i - 1);
        // The fast capture fills curves 1 to 5 only: the two free curves
        // would draw a line at zero, so they are not offered.
        if (i >= 6)
            cell->hide();
    }
    outer->addWidget(FrGrCfg);

    // Commands.
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    CmdStartGraf = namedWidget<QPushButton>(this, QStringLiteral("CmdStartGraf"), QStringLiteral("Start"));
    CmdClear = namedWidget<QPushButton>(this, QStringLiteral("CmdClear"), QStringLiteral("Clear"));
    TPosGraf = namedWidget<QLineEdit>(this, QStringLiteral("TPosGraf"));
    TPosGraf->setMaximumWidth(60);
    CmdMove = namedWidget<QPushButton>(this, QStringLiteral("CmdMove"), QStringLiteral("Move"));
    CkAllinea = namedWidget<QCheckBox>(this, QStringLiteral("CkAllinea"), QStringLiteral("Roll"));
    CkInverted = namedWidget<QCheckBox>(this, QStringLiteral("CkInverted"), QStringLiteral(" 0 - Top"));
    CmdEsc = namedWidget<QPushButton>(this, QStringLiteral("CmdEsc"));
    CmdEsc->setIcon(LoadResIcon(QStringLiteral("EXIT")));
    CmdEsc->setToolTip(QStringLiteral("Exit Graph"));
    LbErrRunGraph = namedWidget<QLabel>(this, QStringLiteral("LbErrRunGraph"));
    // The list type is spelled out because the pointers have different classes, and a bare braced
    // list could not deduce a common one.
    for (QWidget *w :
         std::initializer_list<QWidget *>{CmdStartGraf, CmdClear, TPosGraf, CmdMove, CkAllinea, CkInverted, CmdEsc})
        row->addWidget(w);
    row->addWidget(LbErrRunGraph, 1);
    outer->addLayout(row);

    // Lists and read-outs.
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(4);
    auto caption = [this](const char *text) { return new QLabel(QString::fromLatin1(text), this); };
    CmbUmXGraph = namedWidget<QComboBox>(this, QStringLiteral("CmbUmXGraph"));
    CmbUmDelta = namedWidget<QComboBox>(this, QStringLiteral("CmbUmDelta"));
    CmbYDxUmGraph = namedWidget<QComboBox>(this, QStringLiteral("CmbYDxUmGraph"));
    CmbYDxUmGraph->setMinimumWidth(120);
    LbX = namedWidget<QLabel>(this, QStringLiteral("LbX"));
    LbY = namedWidget<QLabel>(this, QStringLiteral("LbY"));
    LbY2 = namedWidget<QLabel>(this, QStringLiteral("LbY2"));
    LbYMin = namedWidget<QLabel>(this, QStringLiteral("LbYMin"));
    LbDelta = namedWidget<QLabel>(this, QStringLiteral("LbDelta"), QStringLiteral("DELTA"));
    for (QLabel *l : {LbX, LbY, LbY2, LbYMin}) {
        l->setMinimumWidth(80);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    row2->addWidget(caption("X - AXIS"));
    row2->addWidget(CmbUmXGraph);
    row2->addWidget(caption("Y - AXIS"));
    row2->addWidget(CmbYDxUmGraph);
    row2->addWidget(LbDelta);
    row2->addWidget(CmbUmDelta);
    row2->addWidget(caption("CURSOR"));
    for (QLabel *l : {LbX, LbY, LbY2, LbYMin})
        row2->addWidget(l);
    row2->addStretch(1);
    outer->addLayout(row2);

    // Chart adapters.
    m_CapX = std::make_unique<LogoCaptionControl>(PicAsseX);
    m_CapY1 = std::make_unique<LogoCaptionControl>(picAsseY1);
    m_CapY2 = std::make_unique<LogoCaptionControl>(picAsseY2);
    for (LogoCaptionControl *c : {m_CapX.get(), m_CapY1.get(), m_CapY2.get()})
        c->logo().StartColor(RGB(255, 255, 255));
    KeepCaptionsPainted({{PicAsseX, m_CapX.get()}, {picAsseY1, m_CapY1.get()}, {picAsseY2, m_CapY2.get()}});
    RedrawChartOnResize(PicCrv, Grafico);
    m_LbX = std::make_unique<LabelControl>(LbX);
    m_LbY = std::make_unique<LabelControl>(LbY);
    m_LbY2 = std::make_unique<LabelControl>(LbY2);
    m_TipX = std::make_unique<TextBoxControl>(txtToolTipX);
    m_TipY = std::make_unique<TextBoxControl>(txtToolTipY);
    m_UmDx = std::make_unique<UnitListControl>(CmbYDxUmGraph);

    // Events.
    connect(MnuSaveGraf, &QAction::triggered, this, [this] { MnuSaveGraf_Click(); });
    connect(MnuSaveValues, &QAction::triggered, this, [this] { MnuSaveValues_Click(); });
    connect(MnuLoadValues, &QAction::triggered, this, [this] { MnuLoadValues_Click(); });
    connect(MnuMergeValues, &QAction::triggered, this, [this] { MnuMergeValues_Click(); });
    connect(CmdStartGraf, &QPushButton::clicked, this, [this] { CmdStartGraf_Click(); });
    connect(CmdMove, &QPushButton::clicked, this, [this] { CmdMove_Click(); });
    connect(CmdClear, &QPushButton::clicked, this, [this] { CmdClear_Click(); });
    connect(CmdRefresh, &QPushButton::clicked, this, [this] { Grafico.DisegnaCurve(); });
    connect(CmdEsc, &QPushButton::clicked, this, [this] { ChiudiGrafico(); });
    exitOnEscape(this, CmdEsc);
    connect(CmdZall, &QPushButton::clicked, this, [this] { Grafico.ZoomAll(30000); });
    connect(CmdZallHor, &QPushButton::clicked, this, [this] { Grafico.ZoomAllHor(4000); });
    connect(CmdZallVert, &QPushButton::clicked, this, [this] { Grafico.ZoomAllVert(); });
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { Grafico.ZoomPiu(); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { Grafico.ZoomMeno(); });
    // clicked is not emitted by setChecked. Code that ticks this box or the next one must
    // therefore call the matching chart function or handler itself, unlike the curve boxes, which
    // are wired to stateChanged.
    connect(CkAllinea, &QCheckBox::clicked, this,
            [this] { Grafico.Scorrimento(CkAllinea->checkState() == Qt::Checked); });
    connect(CkInverted, &QCheckBox::clicked, this, [this] { CkInverted_Click(); });
    // activated reports a choice made by the user. Selecting an entry from code does not reach the
    // chart through this connection or the next one.
    connect(CmbUmDelta, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            Grafico.SetDeltaMode(i);
    });
    connect(CmbUmXGraph, &QComboBox::activated, this, [this] { CmbUmXGraph_Click(); });
    connect(PicCrv, &PlotSurface::keyDown, this, [this](int key, int) { Grafico.KeyMng(key); });
}

// The swatch's palette is where the window keeps a curve's colour. The colour dialog and the file
// loader write it there, and RiconfiguraGrafico and SalvaValoriSonda read it back through this
// function.
uint32_t FrmGrafV1::swatchColour(int i) const { return toVbColor(PicColor(i)->palette().color(QPalette::Window)); }

// ---------------------------------------------------------------- chart set-up

void FrmGrafV1::PreparaGrafico()
{
    // Starts all three curve sets without a dead band; the real value for set 0 arrives when
    // AggiornaVisualizzazioneLimiti finds the chart empty.
    m_DeadBand = {0, 0, 0};
    InizializzaCurve(true);
    Grafico.SetDxCoordPicture(m_CapY2.get(), 3);
    Grafico.SetDxMUCombo(m_UmDx.get());
    Grafico.SetDxMUName(0, QStringLiteral("Press"));
    Grafico.SetDxMUName(1, QStringLiteral("Delta Press"));
    Grafico.EnableInterface(true);
    ImpostaUnitaDx();
    Grafico.SetY2CoordLabel(m_LbY2.get());
    Grafico.ZoomAll(30000);
    {
        const QSignalBlocker block(CmbUmXGraph);
        CmbUmXGraph->clear();
        // The order of the entries is a contract with CmbUmXGraph_Click, which passes the index on
        // as the base curve: 0 is time, 1 is curve 1, the actual position.
        CmbUmXGraph->addItems({QStringLiteral("Time"), QStringLiteral("Position")});
        CmbUmXGraph->setCurrentIndex(0);
    }
    Grafico.SetXMUScale(1, 10);
    Grafico.SetXMUForm(1, QStringLiteral("0.00"), QStringLiteral("%"));
    CmbYDxUmGraph->setCurrentIndex(0);
    Grafico.CurveSet(0)->DeltaTFisso(64);
    Grafico.SetToolTipX(m_TipX.get());
    Grafico.SetToolTipY(m_TipY.get());
}

// Binds the plot and its axes, then defines the position units and curves. bFirst adds the cursor
// read-outs. An unknown device, with a negative family, is treated like FamilyQZ.
void FrmGrafV1::InizializzaCurve(bool bFirst)
{
    const int family = gDeviceSWVersion.Family;
    BindPositionChart(Grafico, PicCrv, m_CapX.get(), m_CapY1.get(), family == FamilyQZ || family < 0 ? 7 : 9);
    if (bFirst)
        Grafico.SetCoordLabel(m_LbX.get(), m_LbY.get());
    // Unit 0 reads a chart value of 2500 as 25.00 %. Unit 5 serves the inverted view: there the
    // curve is drawn at 10000 - 2500 = 7500, and 7500 * -0.01 + 100 gives 25.00 % again, so the
    // axis still names the true position.
    static constexpr PositionChartUnit units[] = {{0, "Position (%)", 0.01, 0, "0.00", "%"},
                                                  {5, "Position (%)", -0.01, 100, "0.00", "%"}};
    SetPositionCurves(Grafico, units);
}

void FrmGrafV1::ImpostaUnitaDx()
{
    // Runs at set-up and again from Form_Activate. The unit text it returns is kept for
    // UnitText().
    m_UmPressione = SetPressureAxes(Grafico);
}

void FrmGrafV1::AggiornaEtichettaPosizione()
{
    // Entry 1 of the caption pair belongs to the inverted axis, entry 0 to the normal one. If the
    // chosen text is empty, the captions and m_AzioneValvola both keep their previous values.
    const int k = CheckValue(CkInverted) != 0 ? 1 : 0;
    const QString text = gAsseXGrafico[size_t(k)];
    if (text.isEmpty())
        return;
    // Both position units carry the caption: the curve panel and the limits
    // select unit 0 or 5 again (SetSxUm), which repaints that unit's caption.
    Grafico.SetMUNameExt(5, text);
    Grafico.SetMUNameExt(0, text);
    m_AzioneValvola = GetCmbCfgParamValue(48);
}

void FrmGrafV1::RiconfiguraGrafico()
{
    // Both sets get the same colours and visibility, so a comparison curve follows the box of its
    // live counterpart. Curves 6 and 7 are not offered and are left alone.
    for (int k = 1; k <= 5; ++k)
        for (int s = 0; s <= 1; ++s) {
            // A disabled box switches its curve off whatever its tick. For an enabled one the test
            // is for exactly 1, so the grey state 2 also hides the curve.
            if (CkDraw(k)->isEnabled()) {
                Grafico.SetCurveColor(k, swatchColour(k), s);
                Grafico.SetCurveEnabled(k, CheckValue(CkDraw(k)) == 1, s);
            } else {
                Grafico.SetCurveEnabled(k, false, s);
            }
        }
    // Just the position curves 1 and 2 are mirrored; the pressures keep their scale. With the box
    // ticked, 2500 becomes -2500 + 10000 = 7500. The left axis must switch to unit 5 in the same
    // call, or its figures would no longer match the curves.
    const bool inverted = CheckValue(CkInverted) == 1;
    for (int s = 0; s <= 1; ++s)
        for (int n = 1; n <= 2; ++n) {
            Grafico.SetCurveScale(n, inverted ? -1.0 : 1.0, s);
            Grafico.SetCurveOffset(n, inverted ? 10000 : 0, s);
        }
    Grafico.SetSxUm(inverted ? 5 : 0);
    Grafico.RefreshView();
    // Comes after the inversion so that the limit lines are mirrored together with the curves.
    AggiornaVisualizzazioneLimiti();
}

// ---------------------------------------------------------------- samples and labels

void FrmGrafV1::AddPoint(std::span<const int32_t> Valori)
{
    // Works on a copy padded with zeros to 11 values: a sample of 6 gains five zeros. This keeps
    // the reads of v[1] to v[5] below within bounds for a short or even empty sample. Longer
    // samples pass unchanged.
    std::vector<int32_t> v(Valori.begin(), Valori.end());
    if (v.size() < 11)
        v.resize(11, 0);
    Grafico.AddPoint(v, 0);
    // The pressures in the unit system the rest of the tool shows.
    const auto pressure = [](double mbar) { return units::pressureFromMbar(mbar, gMeasUnits); };
    const QString fmt = QStringLiteral("0.00");
    // A raw 2500 shows as 25.00. The labels give the true position even when the axis is inverted,
    // since the inversion lives in the chart's curve scale and not in the samples.
    LbActPosition->setText(Format(v[1] / 100.0, fmt));
    LbReqPosition->setText(Format(v[2] / 100.0, fmt));
    LbPa->setText(Format(pressure(v[3]), fmt));
    LbPb->setText(Format(pressure(v[4]), fmt));
    // The difference is taken from the sample itself, not computed from the two labels before it.
    LbDP->setText(Format(pressure(v[5]), fmt));
}

void FrmGrafV1::PulisciNumeriGrafico()
{
    // Clearing as well as hiding means that the next start shows blank labels until AddPoint fills
    // them, rather than the last values of the previous run.
    for (QLabel *l : {LbActPosition, LbReqPosition, LbPa, LbPb, LbDP})
        l->clear();
    VisualizzaNumeriGrafico(false);
}

void FrmGrafV1::VisualizzaNumeriGrafico(bool SiNo)
{
    for (QLabel *l : {LbActPosition, LbReqPosition, LbPa, LbPb, LbDP})
        l->setVisible(SiNo);
}

void FrmGrafV1::SetCkDraw(int16_t Index, bool flg)
{
    SetCurveBoxOffered(CkDraw, PicColor, Index, flg);
}

void FrmGrafV1::CheckCkDraw()
{
    HideGreyCurveBoxes(CkDraw, PicColor, 7);
}

void FrmGrafV1::AggiornaLog(const QString &Messaggio, bool flag)
{
    // The log is written before anything is shown. If the write fails, the user sees the write
    // error in place of Messaggio, whatever flag says.
    const QString title = QStringLiteral("Log Message");
    const TextFileResult r = appendTextLine(gFileLog, Messaggio + QStringLiteral(" ") + NowText());
    if (!r.ok) {
        MsgBoxMessage(QStringLiteral("Error %1 in Sub 'AggiornaLog'").arg(int(vb::ErrPathFile)) + gCrLf + r.error,
                      vbExclamation, title);
        return;
    }
    if (flag)
        MsgBoxMessage(Messaggio, vbExclamation, title);
}

void FrmGrafV1::CmbUmDeltaReload()
{
    // An empty list reports index -1, which falls back to entry 0; on a later reload a choice of 1
    // stays 1.
    const int kept = CmbUmDelta->currentIndex();
    const QSignalBlocker block(CmbUmDelta);
    CmbUmDelta->clear();
    CmbUmDelta->addItems({QStringLiteral("Position"), QStringLiteral("Pressure")});
    CmbUmDelta->setCurrentIndex(kept >= 0 && kept < CmbUmDelta->count() ? kept : 0);
}

// ---------------------------------------------------------------- limits

void FrmGrafV1::AggiornaVisualizzazioneLimiti()
{
    // The main window's fields are consulted only while the chart has no points. Once samples are
    // in, the limits stay as they were, so edits to the settings do not move the lines under a
    // recorded trend. The texts are percentages: 85 becomes 8500.
    if (Grafico.NumPunti() == 0) {
        frmMain &m = form<frmMain>();
        m_LimInf = ValPunto(m.TCfg_Param(77)->text()) * 100;
        m_LimSup = ValPunto(m.TCfg_Param(78)->text()) * 100;
        m_DeadBand[0] = ValPunto(m.TDeadBand->text()) * 100;
        m_optionInf = int16_t(m.CmbCfg_Param(79)->currentIndex());
        m_optionSup = int16_t(m.CmbCfg_Param(80)->currentIndex());
        // Writes m_DeadBand[0] and the chart together, so the band used below and the one saved to
        // a file agree with what the chart holds.
        SetGrafDeadBand(float(gBandaMorta), 0);
    }
    double yInf = m_LimInf, ySup = m_LimSup;
    // Mirrors the limits just as RiconfiguraGrafico mirrors curves 1 and 2: a lower limit of 500
    // is drawn at 9500. Change one and the other must follow.
    if (CheckValue(CkInverted) == 1) {
        yInf = 10000 - m_LimInf;
        ySup = 10000 - m_LimSup;
    }
    // Options 1 to 3 give a captioned line. Any other value, including the -1 of a list without a
    // selection, gives an empty caption, and the shown test below turns the line off.
    auto caption = [](int16_t option) {
        if (option == 1)
            return QStringLiteral("Limit");
        if (option == 2 || option == 3)
            return QStringLiteral("CutOff");
        return QString();
    };
    auto shown = [](int16_t option) { return option >= 1 && option <= 3; };
    const double band = m_DeadBand[0];
    Grafico.SetCurveHor(0, float(yInf), caption(m_optionInf), true);
    Grafico.SetCurveHorEn(0, shown(m_optionInf));
    Grafico.SetCurveHor(1, float(yInf + band), QString(), true);
    Grafico.SetCurveHorEn(1, false);
    Grafico.SetCurveVer(0, float(yInf), QString());
    Grafico.SetCurveVer(1, float(yInf + band), QString());
    Grafico.SetCurveVerEn(0, false);
    Grafico.SetCurveVerEn(1, false);
    Grafico.SetCurveHor(2, float(ySup), caption(m_optionSup), true);
    Grafico.SetCurveHorEn(2, shown(m_optionSup));
    Grafico.SetCurveHor(3, float(ySup - band), QString(), true);
    Grafico.SetCurveHorEn(3, false);
    Grafico.SetCurveVer(2, float(ySup), QString());
    Grafico.SetCurveVer(3, float(ySup - band), QString());
    Grafico.SetCurveVerEn(2, false);
    Grafico.SetCurveVerEn(3, false);
    // This also runs while the window is still hidden, when there is nothing to repaint.
    if (isVisible())
        Grafico.RefreshView();
}

void FrmGrafV1::SetGrafDeadBand(float dband, int nSet)
{
    // The array has three entries and operator[] does not check its index, so the range is tested
    // here. The error is thrown before anything is written; CaricaValoriSonda catches it and logs
    // it.
    if (nSet < 0 || nSet > 2)
        throw VbError{9, QStringLiteral("Subscript out of range")};
    m_DeadBand[size_t(nSet)] = dband;
    Grafico.SetCurveDeadBand(2, dband, nSet);
}

// ---------------------------------------------------------------- commands

bool FrmGrafV1::GetTPosGraf(float &Position)
{
    const QString title = QStringLiteral("Manual SetPoint");
    const QString text = TPosGraf->text();
    // Position is written only on success, so the caller's variable is untouched after a refusal.
    // Each refusal has already told the user why.
    if (!IsNumeric(text, true)) {
        MsgBoxMessage(QStringLiteral("Manual Setpoint must be a number"), vbInformation, title);
        return false;
    }
    const float value = ValPuntoSingle(text);
    // Both ends are allowed: -20 and 120 pass, 120.5 is refused.
    if (value < -20 || value > 120) {
        MsgBoxMessage(QStringLiteral("Manual Setpoint is out of range (") + CStr(-20) + QStringLiteral("-") +
                          CStr(120) + QStringLiteral(")"),
                      vbInformation, title);
        return false;
    }
    Position = value;
    return true;
}

void FrmGrafV1::CmdStartGraf_Click()
{
    // One button does both jobs, and bGraphRunning decides which. The stop branch resets the same
    // state as ChiudiGrafico but leaves the window and its trend on screen.
    if (bGraphRunning) {
        StopGrafico();
        PulisciNumeriGrafico();
        bGraphRunning = false;
        CmdStartGraf->setText(QStringLiteral("Start"));
        return;
    }
    // Clearing must come first: the limits are read afresh from the main window only when the
    // chart has no points.
    Grafico.Clear();
    AggiornaVisualizzazioneLimiti();
    Grafico.ZoomStartTime(30000);
    StartGrafico();
    // The button and the values follow what the device did: a refused
    // start (HART modem, no answer) leaves the window ready to start.
    if (!gAttGrafico)
        return;
    CmdStartGraf->setText(QStringLiteral("Stop"));
    bGraphRunning = true;
    VisualizzaNumeriGrafico(true);
}

void FrmGrafV1::CmdMove_Click()
{
    // With gModCom other than 0 the command ends silently, before the self-tune check is made.
    if (gModCom != 0 || RifiutaDuranteSelfTune(QStringLiteral("Move")))
        return;
    const int32_t code = GetParCode(38);
    float position = 0;
    // A negative code means there is no parameter to write. It is tested first, so the user is not
    // told about a bad number when the move could not be sent anyway.
    if (code < 0 || !GetTPosGraf(position))
        return;
    // The set-point goes out in hundredths of a percent: 45.5 is sent as 4550.
    SendCommand(130, code, CStrSingle(position * 100.0f), 5);
}

void FrmGrafV1::CmdClear_Click()
{
    // Empties the live and the comparison set but does not stop a running graph, so new samples
    // keep arriving. With the points gone, the limits call below picks up the current settings.
    Grafico.CurveSet(0)->Clear();
    Grafico.CurveSet(1)->Clear();
    Grafico.RefreshView();
    AggiornaVisualizzazioneLimiti();
}

void FrmGrafV1::CkInverted_Click()
{
    // The box selects both the scaling and the caption text, so both have to be refreshed.
    RiconfiguraGrafico();
    AggiornaEtichettaPosizione();
}

void FrmGrafV1::PicColor_DblClick(int i)
{
    const QColor current = PicColor(i)->palette().color(QPalette::Window);
    // A cancelled dialog keeps the swatch's colour.
    if (const std::optional<QColor> chosen = ChooseCurveColour(this, current)) {
        QPalette pal = PicColor(i)->palette();
        pal.setColor(QPalette::Window, *chosen);
        PicColor(i)->setPalette(pal);
    }
    // Also runs after a cancelled dialog, when it applies the unchanged colours once more.
    RiconfiguraGrafico();
    Grafico.RefreshView();
}

void FrmGrafV1::CmbUmXGraph_Click()
{
    const int i = CmbUmXGraph->currentIndex();
    if (i < 0)
        return;
    // Base, X scale and zoom must change together, since the zoom argument depends on the axis:
    // 30000 for time, as at set-up, and 100 for position.
    Grafico.SetBaseCurve(i);
    if (i >= 1) {
        Grafico.SetXScale(1);
        Grafico.ZoomAll(100);
    } else {
        Grafico.SetXScale(0);
        Grafico.ZoomAll(30000);
    }
}

void FrmGrafV1::MouseWheel(int32_t Rotation)
{
    // Zero counts as zooming out here; wheelEvent filters it out and passes only 1 or -1.
    if (Rotation < 1)
        Grafico.ZoomMeno();
    else
        Grafico.ZoomPiu();
    Grafico.RefreshView();
    // Lets the repaint happen at once during fast wheel turns. Other pending events are handled
    // here too, so the window's state may have changed when this returns.
    QCoreApplication::processEvents();
}

void FrmGrafV1::ChiudiGrafico()
{
    // The stop runs even if this window did not start the graph. The chart is not cleared, so the
    // trend is still there when the window is shown again.
    StopGrafico();
    PulisciNumeriGrafico();
    bGraphRunning = false;
    CmdStartGraf->setText(QStringLiteral("Start"));
    hide();
}

// ---------------------------------------------------------------- probe values file and File menu

bool FrmGrafV1::SalvaValoriSonda(const QString &FileName)
{
    ProbeValues v;
    v.deadBand = m_DeadBand[0];
    // All seven curves are stored, including the two hidden ones, because loading restores seven.
    // Index 0 of both arrays is left unused to match the numbering of the boxes.
    for (int k = 1; k <= 7; ++k) {
        v.check[size_t(k)] = CheckValue(CkDraw(k));
        v.colour[size_t(k)] = int32_t(swatchColour(k));
    }
    probeSamplesFromCurveSet(*Grafico.CurveSet(CurveSetLive), v);
    const TextFileResult r = saveProbeValuesFile(FileName, v);
    if (!r.ok)
        AggiornaLog(QStringLiteral("Error %1 in Sub 'SalvaValoriSonda'").arg(int(vb::ErrPathFile)) + gCrLf + r.error,
                    true);
    return r.ok;
}

bool FrmGrafV1::CaricaValoriSonda(const QString &FileName, int16_t nSet)
{
    ProbeValues v;
    ProbeLoadError err;
    bool ok = loadProbeValuesFile(FileName, 0, v, err);
    // Checked after the file has been read but before the chart or the panel is touched. Sets 0
    // and 1 can be loaded, a narrower range than the three that have a dead band.
    if (ok && (nSet < 0 || nSet > 1)) {
        ok = false;
        err.number = 9;
        err.description = vbErrorDescription(9);
    }
    if (!ok) {
        AggiornaLog(QStringLiteral("Error %1 in Sub 'CaricaValoriSonda'").arg(err.number) + gCrLf + err.description,
                    true);
        return false;
    }
    try {
        if (nSet == CurveSetLive) {
            // The file's dead band and panel; a file without the panel's 15
            // numbers keeps the panel as it is.
            const double band = QFileInfo(FileName).size() > 0 ? v.deadBand : m_DeadBand[0];
            // The band was fixed before this loop for a reason: setCheckState on a box that
            // changes fires RiconfiguraGrafico, which on an empty chart overwrites m_DeadBand[0]
            // with the device's value.
            if (v.hasPanel) {
                for (int k = 1; k <= 7; ++k) {
                    const int32_t box = v.check[size_t(k)];
                    CkDraw(k)->setCheckState(box == 1 ? Qt::Checked : box == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
                    QPalette pal = PicColor(k)->palette();
                    pal.setColor(QPalette::Window, vbColor(uint32_t(v.colour[size_t(k)])));
                    PicColor(k)->setPalette(pal);
                }
            }
            CheckCkDraw();
            // The old samples go first, so the call below refreshes the limits. That call is
            // needed even though the boxes trigger it themselves: a box fires before its own
            // swatch has the file's colour, so the last colour set would otherwise not reach the
            // chart.
            Grafico.Clear();
            RiconfiguraGrafico();
            // After the limits that an empty chart takes from the device, so
            // that the file's dead band is the one shown and saved again.
            SetGrafDeadBand(float(band), CurveSetLive);
        } else {
            // A comparison: the panel, the live set and its dead band stay.
            SetGrafDeadBand(float(v.deadBand), nSet);
        }
        // Samples go in after the chart was cleared and set up; with points present, the limits
        // would no longer be re-read.
        probeSamplesToCurveSet(v, *Grafico.CurveSet(nSet));
        Grafico.ZoomAll(30000);
    } catch (const VbError &e) {
        AggiornaLog(QStringLiteral("Error %1 in Sub 'CaricaValoriSonda'").arg(e.number) + gCrLf + e.description,
                    true);
        return false;
    }
    return true;
}

void FrmGrafV1::MnuSaveGraf_Click()
{
    RunFileMenuCommand(QStringLiteral("MnuSaveGraf_Click"), [this] {
        const TextFileResult r = SaveImageThroughDialog(*this, *PicCrv);
        if (!r.ok)
            AggiornaLog(QStringLiteral("Error %1 in Sub 'MnuSaveGraf_Click'").arg(int(vb::ErrPathFile)) + gCrLf +
                            vbErrorDescription(vb::ErrPathFile) + QStringLiteral(" (") + r.error + QStringLiteral(")"),
                        true);
    });
}

void FrmGrafV1::MnuSaveValues_Click()
{
    // The result can be ignored, because SalvaValoriSonda has already logged and shown a failure.
    RunFileMenuCommand(QStringLiteral("MnuSaveValues_Click"),
                       [this] { SaveValuesThroughDialog(*this, [this](const QString &n) { SalvaValoriSonda(n); }); });
}

void FrmGrafV1::MnuLoadValues_Click()
{
    RunFileMenuCommand(QStringLiteral("MnuLoadValues_Click"), [this] {
        LoadValuesThroughDialog(*this, [this](const QString &n) {
            CaricaValoriSonda(n, CurveSetLive);
            // Follows the load whether or not it succeeded. It sits inside the callback, so it
            // depends on a file having been chosen.
            Grafico.StopGraf();
        });
    });
}

void FrmGrafV1::MnuMergeValues_Click()
{
    RunFileMenuCommand(QStringLiteral("MnuMergeValues_Click"), [this] {
        // These three steps come before the dialog opens and so take effect even if it is
        // cancelled. The copy is what gives the comparison its curve settings, since loading into
        // set 1 leaves the panel alone.
        Grafico.CurveSet(CurveSetCompare)->Clear();
        Grafico.CopyCurveSet(CurveSetCompare, CurveSetLive);
        Grafico.SetTimeOffset(100, CurveSetCompare);
        LoadValuesThroughDialog(*this, [this](const QString &n) { CaricaValoriSonda(n, CurveSetCompare); });
        Grafico.RefreshView();
    });
}

// ---------------------------------------------------------------- window events

void FrmGrafV1::Form_Activate()
{
    // Brings the window up to date with settings that may have changed while it was in the
    // background: pressure unit, limits and axis caption. The limits are re-read only if the chart
    // is empty.
    Grafico.ResetInterfaceStatus();
    ImpostaUnitaDx();
    AggiornaVisualizzazioneLimiti();
    AggiornaEtichettaPosizione();
    VisualizzaNumeriGrafico(false);
}

// The wheel over the window zooms the chart: away from the user zooms in.
void FrmGrafV1::wheelEvent(QWheelEvent *e)
{
    // Only the sign counts, so one event is one zoom step however large its delta. A purely
    // horizontal wheel gives 0 and does not zoom, but the event is still accepted and does not
    // travel on to a parent.
    const int d = e->angleDelta().y();
    if (d != 0)
        MouseWheel(d > 0 ? 1 : -1);
    e->accept();
}

bool FrmGrafV1::eventFilter(QObject *watched, QEvent *e)
{
    // QFrame has no double-click signal, so the swatches are watched here. The event is consumed
    // even for a disabled swatch, which then simply does nothing; everything else goes to the base
    // class.
    if (e->type() == QEvent::MouseButtonDblClick) {
        for (int i = 1; i <= 7; ++i)
            if (watched == PicColor(i)) {
                if (PicColor(i)->isEnabled())
                    PicColor_DblClick(i);
                return true;
            }
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- links

void RedrawGraficoV1() { form<FrmGrafV1>().Grafico.DisegnaCurve(); }

void InstallFrmGrafV1()
{
    // The loaded check comes first, so a request to close a window that is not loaded does
    // nothing.
    pendingWindowHooks().chiudiGraficoV1 = [] {
        if (formLoaded<FrmGrafV1>())
            form<FrmGrafV1>().ChiudiGrafico();
    };
    CfgGrafHooks &c = cfgGrafHooks();
    c.riconfiguraGrafV1 = [] {
        FrmGrafV1 &g = form<FrmGrafV1>();
        g.RiconfiguraGrafico();
        g.Grafico.RefreshView();
    };
    // Chained here so that one call installs the links of the slow graph as well.
    InstallFrmGrafSlow();
}
