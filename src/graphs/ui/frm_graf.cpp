/*
 * Builds the position chart window and ties its widgets to the chart object Grafico, which holds
 * the samples and draws them. Samples enter through AddPoint, which feeds the chart, a few shared
 * globals and the value labels. m_TipoVista holds the view shown (0 time, 1 valve signature, 2
 * error) and steers scales, zooms and limit lines, so a view routine sets it before calling the
 * helpers that read it. The curve boxes and colour swatches are the store of the curves' look;
 * RiconfiguraGrafico pushes their state to the chart. The manager window FrmGrafMng starts and
 * stops the acquisition.
 */
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"

#include "chart/ui/plot_surface.h"
#include "common/units.h"
#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/ui/vb_color.h"
#include "common/util.h"
#include "common/vb.h"
#include "graphs/ui/curve_check_box.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "graphs/ui/position_chart_setup.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/frm_main.h"
#include "params/features.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/text_helpers.h"
#include "params/ui/dev_var_display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kAxisWidth = 48;   // width of the two Y caption pictures
constexpr int kAxisXHeight = 26; // height of the X caption picture
constexpr int kZoomButton = 30;  // size of the zoom buttons of the right column

} // namespace

// The hooks sit in a function-local static, so they are built at first use and do not depend on
// the order in which static objects are initialised. Callers get a reference and may replace
// single hooks.
FrmGrafHooks &frmGrafHooks()
{
    static FrmGrafHooks h;
    return h;
}

// Assigning a default-built object empties the hooks together, so a field added to the struct
// later is reset without a change here.
static const RunStateReset reset_frmGrafHooks([] { frmGrafHooks() = {}; });

// Gives the tri-state box as a number: 0 clear, 1 ticked, 2 grey. Callers that test for 1
// therefore treat a grey box as a curve not shown.
int CheckValue(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

// The inverse of CheckValue; a value other than 1 or 2 clears the box. Qt signals a change only
// when the state really differs, so setting the same value again triggers nothing.
void FrmGraf::setBox(QCheckBox *b, int value)
{
    b->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// The order matters: the widgets and adapters must exist before the default colours are written to
// the swatches, and the colours before InizializzaGrafico, which may read them. The curve boxes
// are connected after that, so the set-up's own changes to them do not reach RiconfiguraGrafico.
FrmGraf::FrmGraf(QWidget *parent) : GraphWindow(parent)
{
    setWindowTitle(QStringLiteral("Position Graph"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    buildControls();

    // Load position and size: top 0, 15000 x 11000 twips, a quarter of the
    // free screen width from the left.
    const int w = twipsToPixels(15000), h = twipsToPixels(11000);
    // With a window 1000 pixels wide on a 1920 pixel screen, left is (1920 - 1000) / 4 = 230. On a
    // screen narrower than the window the maximum keeps it at 0, so the title bar does not start
    // off screen.
    int left = 0;
    if (QScreen *s = QGuiApplication::primaryScreen())
        left = std::max(0, (s->geometry().width() - w) / 4);
    setGeometry(left, 0, w, h);

    m_bInterfaceEnabled = true;
    m_bCmdMove = false;
    m_bTextPos = false;
    m_TipoVista = 0;
    ImpostaColoriDefault();
    InizializzaGrafico();
    m_bAggiornaCk = false;
    connectCurveBoxes();
    InstallGraphFileMenu(*this);
}

// This body runs before the members are destroyed and before the QWidget base deletes the child
// widgets, so the adapters and the plot are still valid while the chart lets go of them.
FrmGraf::~FrmGraf()
{
    // The chart keeps pointers to the adapters and the plot: unbind first.
    Grafico.SetPicture(nullptr);
    Grafico.SetDxMUCombo(nullptr);
}

// Works in three stages: the widgets, then the adapters that take pointers to them, then the
// signal connections. Connecting last means that filling and positioning the widgets here runs no
// handler.
void FrmGraf::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MenuBar = namedWidget<QMenuBar>(this, QStringLiteral("MenuBar"));
    // The menu is placed in the window's own layout, so it must not move to the system-wide menu
    // bar that some platforms offer.
    MenuBar->setNativeMenuBar(false);
    QMenu *file = MenuBar->addMenu(QStringLiteral("File"));
    mnuSaveImage = file->addAction(QStringLiteral("Save Image"));
    mnuSaveGraph = file->addAction(QStringLiteral("Save Graph"));
    mnuLoadGraph = file->addAction(QStringLiteral("Load Graph"));
    mnuGraphCompare = file->addAction(QStringLiteral("Graph Compare"));
    outer->addWidget(MenuBar);
    Client = namedWidget<QWidget>(this, QStringLiteral("Client"));
    outer->addWidget(Client, 1);
    // Client has no layout of its own: its resize events reach eventFilter, which has
    // DisponiControlliGrafico place the chart controls by hand.
    Client->installEventFilter(this);

    // Plot, axis captions and the chart's read-outs and text boxes: placed
    // by DisponiControlliGrafico.
    PicCrv = namedWidget<PlotSurface>(Client, QStringLiteral("PicCrv"));
    // The sizes are only a start, but the left and top edges last: DisponiControlliGrafico reads
    // the plot's x and y back and changes just its width and height.
    PicCrv->setGeometry(kAxisWidth, 0, 860, 520);
    PicAsseX = namedWidget<QWidget>(Client, QStringLiteral("PicAsseX"));
    PicAsseX->setGeometry(kAxisWidth, 521, 860, kAxisXHeight);
    picAsseY1 = namedWidget<QWidget>(Client, QStringLiteral("picAsseY1"));
    picAsseY1->setGeometry(0, 0, kAxisWidth, 522);
    picAsseY2 = namedWidget<QWidget>(Client, QStringLiteral("picAsseY2"));
    picAsseY2->setGeometry(kAxisWidth + 860, 0, kAxisWidth, 522);
    txtToolTipX = namedWidget<QLineEdit>(Client, QStringLiteral("txtToolTipX"));
    txtToolTipY = namedWidget<QLineEdit>(Client, QStringLiteral("txtToolTipY"));
    for (QLineEdit *t : {txtToolTipX, txtToolTipY}) {
        t->setReadOnly(true);
        // Without focus, a click on a read-out does not take the keyboard from the plot, whose
        // keys are passed to the chart.
        t->setFocusPolicy(Qt::NoFocus);
        t->hide();
    }
    // These boxes count from 0 while the matching tick boxes CkT count from 1: txtTrip(0) carries
    // DI1 and belongs to CkT(1).
    for (int i = 0; i <= 1; ++i) {
        auto *t = namedElement(txtTrip, Client, QStringLiteral("txtTrip"), i, QStringLiteral("DI%1").arg(i + 1));
        t->setToolTip(QStringLiteral("Trip %1").arg(i + 1));
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setGeometry(kAxisWidth + 4, 0, 40, 18);
        t->hide();
    }

    // Right column of zoom buttons.
    auto zoomButton = [this](const char *name, const char *caption, const char *tip) {
        auto *b = namedWidget<QPushButton>(Client, QString::fromLatin1(name), QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(tip));
        b->setFixedSize(kZoomButton, kZoomButton);
        return b;
    };
    CmdZall = zoomButton("CmdZall", "[ ]", "Zoom All");
    CmdZallVert = zoomButton("CmdZallVert", "[|]", "Zoom All Vertical");
    CmdZallHor = zoomButton("CmdZallHor", "[-]", "Zoom All Horizontal");
    cmdZoomIn = zoomButton("cmdZoomIn", "+", "Zoom In");
    cmdZoomOut = zoomButton("cmdZoomOut", "-", "Zoom Out");
    CmdRefresh = zoomButton("CmdRefresh", "R", "Refresh");
    {
        int top = 0;
        for (QPushButton *b : {CmdZall, CmdZallVert, CmdZallHor, cmdZoomIn, cmdZoomOut, CmdRefresh}) {
            // The tops set here (0, 34, 68 and so on, 30 for the button plus a gap of 4) are kept;
            // a later layout moves the buttons only sideways.
            b->move(width() - kZoomButton - 2, top);
            top += kZoomButton + 4;
        }
    }

    // Lower frame: the curve boxes with their values, the commands and the
    // lists.
    FrMain = namedWidget<QFrame>(Client, QStringLiteral("FrMain"));
    auto *grid = new QGridLayout(FrMain);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    // Curve n takes entry n - 1. "DP" stands twice because the pressure difference is curve 5 for
    // one family and curve 8 for another; AdattaControlliCurve shows the right box and renames the
    // fourth and fifth.
    const char *captions[9] = {"Act. Pos", "Req. Pos.", "PI", "PA", "DP", "Err", "Spool", "DP", "PWM"};
    // The first six are placeholders that ImpostaColoriDefault replaces; the last three stay as
    // the starting colours of curves 7 to 9.
    const uint32_t designColours[9] = {0, 0, 0, 0, 0, 0, RGB(0, 192, 192), RGB(0, 255, 0), RGB(255, 128, 128)};
    auto valueLabel = [this](const char *name) {
        auto *l = namedWidget<QLabel>(FrMain, QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(52);
        return l;
    };
    LbActPosition = valueLabel("LbActPosition");
    LbReqPosition = valueLabel("LbReqPosition");
    LbPi = valueLabel("LbPi");
    LbPb = valueLabel("LbPb");
    LbDP = valueLabel("LbDP");
    LberrPos = valueLabel("LberrPos");
    LbSpola = valueLabel("LbSpola");
    LBDp2 = valueLabel("LBDp2");
    LbPWM = valueLabel("LbPWM");
    QLabel *values[9] = {LbActPosition, LbReqPosition, LbPi, LbPb, LbDP, LberrPos, LbSpola, LBDp2, LbPWM};
    for (int i = 1; i <= 9; ++i) {
        QWidget *cell = AddCurvePanelCell(FrMain, this, PicColor, CkDraw, i, captions[i - 1], designColours[i - 1]);
        grid->addWidget(cell, 0, i - 1);
        grid->addWidget(values[i - 1], 1, i - 1);
    }
    {
        // The dead band's legend: a dotted stroke in the chart's dead-band
        // colour and its name, in the Req. Pos. cell.
        LbDeadBand = new QWidget(FrMain);
        LbDeadBand->setObjectName(QStringLiteral("LbDeadBand"));
        auto *h = new QHBoxLayout(LbDeadBand);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(3);
        QPixmap stroke(22, 14);
        stroke.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is copied into the label; a
            // pixmap should not be used elsewhere while a painter is still active on it.
            QPainter p(&stroke);
            p.setPen(QPen(QColor(0, 255, 0), 1, Qt::DotLine));
            p.drawLine(0, 7, 21, 7);
        }
        auto *icon = new QLabel(LbDeadBand);
        icon->setPixmap(stroke);
        h->addWidget(icon);
        h->addWidget(new QLabel(QStringLiteral("Dead Band"), LbDeadBand));
        // The cast gives null if the cell is not arranged by a box layout. The legend is then left
        // out of the cell, still owned by FrMain.
        auto *reqCell = qobject_cast<QBoxLayout *>(CkDraw(2)->parentWidget()->layout());
        if (reqCell)
            reqCell->insertWidget(2, LbDeadBand);
        LbDeadBand->hide();
    }
    {
        auto *cell = new QWidget(FrMain);
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        LabelTrip = namedWidget<QLabel>(cell, QStringLiteral("LabelTrip"), QStringLiteral("DI"));
        h->addWidget(LabelTrip);
        for (int i = 1; i <= 2; ++i) {
            auto *t = namedElement(CkT, cell, QStringLiteral("CkT"), i, QString::number(i));
            t->setToolTip(QStringLiteral("Curve Enable/Disable"));
            h->addWidget(t);
        }
        // Column 9 follows the nine curve cells in columns 0 to 8; the cell spans both the row of
        // boxes and the row of values. The command rows below span all ten columns.
        grid->addWidget(cell, 0, 9, 2, 1);
    }

    // Commands.
    auto *row = new QWidget(FrMain);
    auto *hr = new QHBoxLayout(row);
    hr->setContentsMargins(0, 0, 0, 0);
    hr->setSpacing(4);
    CmdStartGraf = namedWidget<QPushButton>(row, QStringLiteral("CmdStartGraf"), QStringLiteral("Start"));
    CmdClear = namedWidget<QPushButton>(row, QStringLiteral("CmdClear"), QStringLiteral("Clear"));
    TPosGraf = namedWidget<QLineEdit>(row, QStringLiteral("TPosGraf"));
    TPosGraf->setMaximumWidth(60);
    CmdMove = namedWidget<QPushButton>(row, QStringLiteral("CmdMove"), QStringLiteral("Move"));
    CmdNormalView = namedWidget<QPushButton>(row, QStringLiteral("CmdNormalView"), QStringLiteral("Time View"));
    CmdVsView = namedWidget<QPushButton>(row, QStringLiteral("CmdVsView"), QStringLiteral("VS View"));
    CmdErrView = namedWidget<QPushButton>(row, QStringLiteral("CmdErrView"), QStringLiteral("Err View"));
    CkAllinea = namedWidget<QCheckBox>(row, QStringLiteral("CkAllinea"), QStringLiteral("Roll"));
    CkInverted = namedWidget<QCheckBox>(row, QStringLiteral("CkInverted"), QStringLiteral(" 0 - Top"));
    CmdProvaPolling = namedWidget<QPushButton>(row, QStringLiteral("CmdProvaPolling"), QStringLiteral("Gr.Panel"));
    CmdEsc = namedWidget<QPushButton>(row, QStringLiteral("CmdEsc"), QStringLiteral("Exit Graph"));
    CmdEsc->setIcon(LoadResIcon(QStringLiteral("EXIT")));
    for (QWidget *w :
         std::initializer_list<QWidget *>{CmdStartGraf, CmdClear, TPosGraf, CmdMove, CmdNormalView, CmdVsView,
                                          CmdErrView, CkAllinea, CkInverted, CmdProvaPolling, CmdEsc})
        hr->addWidget(w);
    grid->addWidget(row, 2, 0, 1, 10);

    auto *row2 = new QWidget(FrMain);
    auto *h2 = new QHBoxLayout(row2);
    h2->setContentsMargins(0, 0, 0, 0);
    h2->setSpacing(4);
    LbUmX = namedWidget<QLabel>(row2, QStringLiteral("LbUmX"), QStringLiteral("X - AXIS"));
    CmbUmXGraph = namedWidget<QComboBox>(row2, QStringLiteral("CmbUmXGraph"));
    CmbUmDelta = namedWidget<QComboBox>(row2, QStringLiteral("CmbUmDelta"));
    LbUmDx = namedWidget<QLabel>(row2, QStringLiteral("LbUmDx"), QStringLiteral("Y - AXIS"));
    CmbYDxUmGraph = namedWidget<QComboBox>(row2, QStringLiteral("CmbYDxUmGraph"));
    CmbYDxUmGraph->setMinimumWidth(170);
    LbX = namedWidget<QLabel>(row2, QStringLiteral("LbX"));
    LbY = namedWidget<QLabel>(row2, QStringLiteral("LbY"));
    LbY2 = namedWidget<QLabel>(row2, QStringLiteral("LbY2"));
    LbDelta = namedWidget<QLabel>(row2, QStringLiteral("LbDelta"));
    for (QLabel *l : {LbX, LbY, LbY2, LbDelta}) {
        l->setMinimumWidth(90);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{LbUmX, CmbUmXGraph, CmbUmDelta, LbUmDx, CmbYDxUmGraph, LbX, LbY,
                                                       LbY2, LbDelta})
        h2->addWidget(w);
    grid->addWidget(row2, 3, 0, 1, 10);
    // FrMain is not part of a layout, so it takes its size from its grid here.
    // DisponiControlliGrafico later centres it by this width.
    FrMain->adjustSize();

    TmrEndResize = new QTimer(this);
    TmrEndResize->setObjectName(QStringLiteral("TmrEndResize"));
    // A full redraw waits until the size has rested for 250 ms: each resize stops and restarts
    // this single-shot timer, so dragging the border does not redraw the curves at every step.
    TmrEndResize->setInterval(250);
    TmrEndResize->setSingleShot(true);
    connect(TmrEndResize, &QTimer::timeout, this, [this] {
        TmrEndResize->stop();
        Grafico.RefreshView();
    });
    TmrEndResize->start();

    // Chart adapters.
    m_CapX = std::make_unique<LogoCaptionControl>(PicAsseX);
    m_CapY1 = std::make_unique<LogoCaptionControl>(picAsseY1);
    m_CapY2 = std::make_unique<LogoCaptionControl>(picAsseY2);
    // Light bands, so the black axis captions stay legible at the start.
    for (LogoCaptionControl *c : {m_CapX.get(), m_CapY1.get(), m_CapY2.get()})
        c->logo().StartColor(RGB(255, 255, 255));
    m_LbX = std::make_unique<LabelControl>(LbX);
    m_LbY = std::make_unique<LabelControl>(LbY);
    m_LbY2 = std::make_unique<LabelControl>(LbY2);
    m_TipX = std::make_unique<TextBoxControl>(txtToolTipX);
    m_TipY = std::make_unique<TextBoxControl>(txtToolTipY);
    m_Trip0 = std::make_unique<TextBoxControl>(txtTrip(0));
    m_Trip1 = std::make_unique<TextBoxControl>(txtTrip(1));
    m_UmDx = std::make_unique<UnitListControl>(CmbYDxUmGraph);

    // Events.
    connect(CmdStartGraf, &QPushButton::clicked, this, [this] { CmdStartGraf_Click(); });
    connect(CmdClear, &QPushButton::clicked, this, [this] { ClearGraph(); });
    connect(CmdRefresh, &QPushButton::clicked, this, [this] { RefreshGraph(); });
    // The request goes to the manager and not straight to EseguiMovimento, because a move asked
    // while the graph runs has to wait for its next tick.
    connect(CmdMove, &QPushButton::clicked, this, [] { form<FrmGrafMng>().RichiediMovimento(); });
    connect(CmdNormalView, &QPushButton::clicked, this, [this] { CmdNormalView_Click(); });
    connect(CmdVsView, &QPushButton::clicked, this, [this] { CmdVsView_Click(); });
    connect(CmdErrView, &QPushButton::clicked, this, [this] { CmdErrView_Click(); });
    connect(CmdZall, &QPushButton::clicked, this, [this] { ZoomAll(); });
    connect(CmdZallHor, &QPushButton::clicked, this, [this] { ZoomAllHor(); });
    connect(CmdZallVert, &QPushButton::clicked, this, [this] { ZoomAllVert(); });
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { ZoomPiu(); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { ZoomMeno(); });
    connect(CmdEsc, &QPushButton::clicked, this, [this] { ChiudiGrafico(); });
    exitOnEscape(this, CmdEsc);
    connect(CkAllinea, &QCheckBox::stateChanged, this, [this] { Grafico.Scorrimento(CkAllinea->isChecked()); });
    // The clicked signal comes from the user's own clicks and not from setCheckState, so code can
    // change this box without switching the view.
    connect(CkInverted, &QCheckBox::clicked, this, [this] { CkInverted_Click(); });
    // Unlike clicked, this signal also follows changes made by code. That is why the routines that
    // refill the lists block signals, and why selectXAxis can rely on it.
    connect(CmbUmXGraph, &QComboBox::currentIndexChanged, this, [this] { CmbUmXGraph_Click(); });
    connect(CmbUmDelta, &QComboBox::currentIndexChanged, this, [this] { CmbUmDelta_Click(); });
    connect(CmdProvaPolling, &QPushButton::clicked, this, [this] { form<FrmGrafMng>().ShowBeside(*this); });
    connect(PicCrv, &PlotSurface::keyDown, this, [this](int key, int) { Grafico.KeyMng(key); });
}

void FrmGraf::connectCurveBoxes()
{
    // Also when code changes a box (as the original's Click did); the view
    // routines set m_bAggiornaCk around their own changes.
    for (int i = 1; i <= 9; ++i)
        connect(CkDraw(i), &QCheckBox::stateChanged, this, [this] {
            // A view switch changes several boxes in a row. With the flag set they are changed
            // silently, and the view then calls RiconfiguraGrafico once itself, instead of once
            // for each box with half the new choice in place.
            if (!m_bAggiornaCk)
                RiconfiguraGrafico();
        });
    for (int i = 1; i <= 2; ++i)
        connect(CkT(i), &QCheckBox::stateChanged, this, [this] { RiconfiguraGrafico(); });
}

// Writes the colour to the swatch's palette, the place swatchColour reads it from; no separate
// copy of the curve colour is kept in this window. The chart learns of it when the curves are next
// configured.
void FrmGraf::ImpostaColoriDefault()
{
    const uint32_t c[6] = {RGB(0, 0, 255),   RGB(255, 0, 0),  RGB(255, 216, 0),
                           RGB(23, 114, 69), RGB(150, 75, 0), RGB(79, 79, 79)};
    for (int i = 1; i <= 6; ++i) {
        QPalette pal = PicColor(i)->palette();
        pal.setColor(QPalette::Window, vbColor(c[i - 1]));
        PicColor(i)->setPalette(pal);
    }
}

// The result has red in the low byte, then green, then blue, the order in which RiconfiguraGrafico
// takes it apart.
uint32_t FrmGraf::swatchColour(int i) const { return toVbColor(PicColor(i)->palette().color(QPalette::Window)); }

// The loaded test comes first, so asking whether the graph runs does not touch the manager window
// before it exists.
bool FrmGraf::running() const { return formLoaded<FrmGrafMng>() && form<FrmGrafMng>().m_bGrafRunning; }

// A gTipoTestInCorso of 0 means that no test runs. SetNormalView copies the same number to
// m_GrafTestType, where 0 again stands for no test.
bool FrmGraf::testRunning() const { return callHookOr(gTipoTestInCorso != 0, frmGrafHooks().testInCorso); }

// ---------------------------------------------------------------- set-up

void FrmGraf::InizializzaGrafico()
{
    // Runs at construction and again from SetSwVersion when another device version is found, so
    // each step must bear repeating. The boxes are adapted to the family first, and
    // SetActuatorType comes last because it has the final word on the fifth curve's controls.
    AdattaControlliCurve();
    Grafico.MaxPunti(gNpGraph);
    m_DeadBand[0] = 0;
    m_DeadBand[1] = 0;
    ConfiguraCurveGrafico(Grafico, true);
    Grafico.SetLabelStatus(m_Trip0.get(), 0);
    Grafico.SetLabelStatus(m_Trip1.get(), 1);
    Grafico.SetDxCoordPicture(m_CapY2.get(), 3);
    Grafico.SetDxMUCombo(m_UmDx.get());
    Grafico.SetDxMUName(0, QStringLiteral("Press"));
    Grafico.SetDxMUName(1, QStringLiteral("Delta Press"));
    ImpostaUnitaPressione();
    Grafico.SetY2CoordLabel(m_LbY2.get());
    Grafico.ZoomAll(30000);
    {
        // Clearing and refilling would move the selection and run CmbUmXGraph_Click midway. The
        // index is left at -1 so that the selection after this block is a real change.
        const QSignalBlocker block(CmbUmXGraph);
        CmbUmXGraph->clear();
        CmbUmXGraph->addItems({QStringLiteral("Time"), QStringLiteral("Position"), QStringLiteral("Req Position")});
        CmbUmXGraph->setCurrentIndex(-1);
    }
    // Going from -1 to 0 signals once, which puts the chart on the time axis through
    // CmbUmXGraph_Click.
    CmbUmXGraph->setCurrentIndex(0);
    for (int n = 1; n <= 2; ++n) {
        Grafico.SetXMUScale(n, 10);
        Grafico.SetXMUForm(n, QStringLiteral("0.00"), QStringLiteral("%"));
    }
    CmbYDxUmGraph->setCurrentIndex(0);
    Grafico.CurveSet(0)->DeltaTFisso(64);
    Grafico.SetToolTipX(m_TipX.get());
    Grafico.SetToolTipY(m_TipY.get());
    SetActuatorType();
}

// Sets up names, colours, scales and axis units on the chart passed in, which need not be this
// window's own; bindLabels says whether this window's X and Y read-outs are bound to it. It ends
// by clearing g, so points it held are lost: call it for an empty chart or when they may go.
void FrmGraf::ConfiguraCurveGrafico(clsGraph &g, bool bindLabels)
{
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    const int family = m_SwVersion.Family;
    // Curves 8 and 9 are configured only for QZM. RiconfiguraGrafico still addresses nine curves
    // for each family, which is one reason it shields its calls one by one.
    const int nc = family == FamilyQZ ? 7 : 9;
    g.SetPicture(PicCrv);
    g.SetCurveDeadBand(2, gBandaMorta, 0);
    g.SetNumCurve(nc, 0);
    g.Scorrimento(true);
    g.SetCoordPicture(m_CapX.get(), m_CapY1.get(), 3);
    g.SetXMUNameExt(0, QStringLiteral("Time (s)"));
    if (bindLabels)
        g.SetCoordLabel(m_LbX.get(), m_LbY.get());
    auto cfgColour = [&cfg](int n) { return toVbColor(cfg.PicColor(n)->palette().color(QPalette::Window)); };
    // Only a full tick counts as shown; a grey box gives 2 and leaves the curve off.
    auto cfgShown = [&cfg](int n) { return CheckValue(cfg.CkDraw(n)) == 1; };
    g.SetCurveName(1, QStringLiteral("ActPosition"));
    g.SetCurveName(2, QStringLiteral("ReqPosition"));
    for (int n = 1; n <= 2; ++n) {
        g.SetCurveColor(n, cfgColour(n));
        g.SetCurveEnabled(n, cfgShown(n));
        g.SetCurveOffset(n, 0);
        g.SetCurveScale(n, 1.0);
    }
    g.SetCurveName(3, QStringLiteral("PI"));
    for (int n = 3; n <= 4; ++n) {
        g.SetCurveColor(n, cfgColour(n));
        g.SetCurveEnabled(n, cfgShown(n));
        g.SetCurveOffset(n, 0);
        g.SetCurveScale(n, units::pressureCurveFactor(gMeasUnits));
    }
    if (family == FamilyQZ || family == FamilyQZM) {
        const bool qz = family == FamilyQZ;
        g.SetCurveName(4, qz ? QStringLiteral("PA") : QStringLiteral("POut2"));
        g.SetCurveName(5, qz ? QStringLiteral("DP") : QStringLiteral("PB"));
        g.SetCurveColor(5, cfgColour(5));
        g.SetCurveEnabled(5, cfgShown(5));
        // With QZ the fifth curve is a pressure difference and can be negative, so it is drawn
        // around 5000. Axis entry 6 undoes this: a drawn 6200 reads 6200 x 0.001 - 5 = 1.2 bar.
        // With QZM it is a plain pressure and starts at 0.
        g.SetCurveOffset(5, qz ? 5000 : 0);
        g.SetCurveScale(5, units::pressureCurveFactor(gMeasUnits));
    } else {
        // Other families name neither pressure (a rebuild from a known
        // family must not leave its names behind).
        g.SetCurveName(4, QString());
        g.SetCurveName(5, QString());
    }
    g.SetYScale(0);
    // The pressure curves are drawn with the unit's curve factor, so the PSI
    // entries read them with the pressure axis's scale. Entry 7 reads a
    // pressure difference drawn around 5000 back as a difference, like its
    // bar twin: 5000 x scale + offset = 0.
    const double psiScale = units::pressureAxisScale(1);
    // Each row gives index, title, scale, offset, number format and unit; the axis shows drawn
    // value x scale + offset. Entry 5 belongs to the inverted position: a drawn 2500 reads 100 -
    // 25 = 75 %. Entry 8 is centred: 5000 reads 0 and 5500 reads 10. The indexes are the ones
    // SetVSView and ImpostaScalaPosizione pass to SetSxUm, so they must stay in step.
    const PositionChartUnit units[] = {
        {0, "Position (%)", 0.01, 0, "0.00", "%"},
        {1, "Pressure (bar)", 0.001, 0, "0.00", "bar"},
        {2, "Pressure (PSI)", psiScale, 0, "0.00", "PSI"},
        {5, "Position (%)", -0.01, 100, "0.00", "%"},
        {6, "Delta Pressure (bar)", 0.001, -5, "0.00", "bar"},
        {7, "Delta Pressure (PSI)", psiScale, -5000 * psiScale, "0.00", "PSI"},
        {8, "Error", 0.02, -100, "0.0", "%"},
    };
    SetUnitsErrAndStatusCurves(g, units, family);
    // Must follow the common set-up, since it gives curve 7 another role: here it is the spool
    // position, while with QZ the digital input boxes switch it.
    if (family == FamilyQZM) {
        for (int n = 7; n <= 9; ++n) {
            g.SetCurveColor(n, swatchColour(n));
            g.SetCurveEnabled(n, CheckValue(CkDraw(n)) == 1);
        }
        g.SetCurveName(7, QStringLiteral("Spool position"));
        g.SetCurveType(7, CurveData, 0, 0);
        g.SetCurveOffset(7, 0);
        // Stretches the raw range to 10000, the height of a position of 100 %. The range is 0 to
        // 4095 when command 202 is used and 0 to 255 otherwise: 2048 of 4095 is drawn at about
        // 5001, 128 of 255 at about 5020.
        g.SetCurveScale(7, UsesGraphCmd202() ? 10000.0 / 4095 : 10000.0 / 255);
        g.SetCurveName(8, QStringLiteral("DP"));
        // This curve is worked out from curves 4 and 5 and not read from a field of the sample.
        // The offset of 5000 leaves room for negative differences and matches axis entries 6 and
        // 7.
        g.SetCurveType(8, CurveDifference, 4, 5);
        g.SetCurveOffset(8, 5000);
        g.SetCurveScale(8, 1.0);
        g.SetCurveName(9, QStringLiteral("PWM position"));
        g.SetCurveType(9, CurveData, 0, 0);
        // Builds before 2.2.17 need the shift: with the factor of 100, a raw 149 is drawn at 14900
        // - 14900 = 0 and a raw 249 at 10000. From that build on, raw 0 to 100 covers the same
        // height without a shift.
        g.SetCurveOffset(9, DeviceSWBuildAtLeast(2, 2, 17) ? 0 : -14900);
        g.SetCurveScale(9, 100.0);
    }
    g.Clear();
    g.ZoomAll(30000);
    g.Scorrimento(true);
}

void FrmGraf::AdattaControlliCurve()
{
    // A family other than these three leaves the controls as they were, instead of guessing which
    // curves apply.
    const int family = m_SwVersion.Family;
    if (family != FamilyQZ && family != FamilyQZM && family != FamilyPZ)
        return;
    // The box of the fourth curve (PA, POut2) and the digital inputs: the
    // Compact has neither (SetActuatorType does the fifth).
    for (QWidget *w :
         {static_cast<QWidget *>(CkDraw(4)), static_cast<QWidget *>(PicColor(4)), static_cast<QWidget *>(LbPb)})
        w->setVisible(family != FamilyPZ);
    if (family == FamilyPZ) {
        for (QWidget *w :
             {static_cast<QWidget *>(CkT(1)), static_cast<QWidget *>(CkT(2)), static_cast<QWidget *>(LabelTrip),
              static_cast<QWidget *>(PicColor(8)), static_cast<QWidget *>(CkDraw(8)), static_cast<QWidget *>(LBDp2)})
            w->setVisible(false);
        GraphDIEnabled = false;
        return;
    }
    const bool qz = family == FamilyQZ;
    for (QWidget *w :
         {static_cast<QWidget *>(CkT(1)), static_cast<QWidget *>(CkT(2)), static_cast<QWidget *>(LabelTrip)})
        w->setVisible(qz);
    // QZM computes the pressure difference as curve 8, because its curve 5 holds a second
    // pressure. QZ has the difference in curve 5 and hides these controls.
    for (QWidget *w :
         {static_cast<QWidget *>(PicColor(8)), static_cast<QWidget *>(CkDraw(8)), static_cast<QWidget *>(LBDp2)})
        w->setVisible(!qz);
    // QZ does not touch the flag here: whether its digital inputs are on is decided by
    // EnableDICurve and DisableDICurve, and this method runs at every reconfiguration.
    if (!qz)
        GraphDIEnabled = false;
    CkDraw(4)->setText(qz ? QStringLiteral("PA") : QStringLiteral("POut2"));
    if (qz)
        CkDraw(5)->setText(QStringLiteral("DP"));
    else if (m_SwVersion.ActType == 1)
        CkDraw(5)->setVisible(false);
    else
        CkDraw(5)->setText(QStringLiteral("POut1"));
    // Both conditions are needed: the family must be QZM and the device must offer these two
    // curves. The boxes, swatches and value labels are switched together so that no lone label
    // remains.
    const bool spool = !qz && HasSpoolPwmCurves();
    for (QWidget *w :
         {static_cast<QWidget *>(CkDraw(7)), static_cast<QWidget *>(PicColor(7)), static_cast<QWidget *>(LbSpola),
          static_cast<QWidget *>(PicColor(9)), static_cast<QWidget *>(CkDraw(9)), static_cast<QWidget *>(LbPWM)})
        w->setVisible(spool);
}

// Compares the fields that count as another device for the chart. A difference in some other field
// of the version does not lead to a rebuild.
bool FrmGraf::SWVersionDiversa(const SWVersion &a, const SWVersion &b)
{
    return a.ActType != b.ActType || a.Family != b.Family || a.Major != b.Major || a.Minor != b.Minor ||
           a.Build != b.Build || a.VerType != b.VerType;
}

void FrmGraf::SetSwVersion()
{
    if (!SWVersionDiversa(m_SwVersion, gDeviceSWVersion))
        return;
    // The copy must come before the set-up, which takes the family and actuator type from
    // m_SwVersion and not from the global.
    m_SwVersion = gDeviceSWVersion;
    InizializzaGrafico();
}

void FrmGraf::AggiornaAbilitazioniCampi() {}

// Keeps the texts as the main window shows them at this moment; a device change afterwards does
// not alter them until this is called again.
void FrmGraf::GetDatiProdotto()
{
    frmMain &m = form<frmMain>();
    m_Tag = m.LbTag->text();
    m_Serial = m.LbSerialNumber->text();
    m_Desc = m.LbDesc->text();
    m_Msg = m.LbMessage->text();
}

// ---------------------------------------------------------------- samples

void FrmGraf::AddPoint(std::span<const int32_t> Valori)
{
    // Works on a copy, since the input is read-only and may be short; missing fields count as 0
    // and extra ones are kept. Fields 1 and 2 are positions in hundredths of a percent (7512 shows
    // as 75.12), 3 to 5 are pressures in mbar, and 7 and 9 are shown as raw numbers.
    std::vector<int32_t> v(Valori.begin(), Valori.end());
    if (v.size() < 11)
        v.resize(11, 0);
    // Done before the sample is used anywhere, so that for a single effect the chart, gDeltaP and
    // the label of the difference all see field 4 minus 0.
    if (m_SwVersion.Family == FamilyQZM && m_SwVersion.ActType == 1)
        v[5] = 0;
    Grafico.AddPoint(v, 0);
    gActPosition = float(v[1]) / 100.0f;
    gReqPosition = float(v[2]) / 100.0f;
    // Converts mbar to bar whatever unit is displayed: 4200 and 1700 give 2.5. The labels below
    // convert to the chosen unit separately.
    gDeltaP = float(v[4] - v[5]) / 1000.0f;
    SetDevVar(0, gActPosition);
    SetDevVar(1, gReqPosition);
    const auto pressure = [](double mbar) { return units::pressureFromMbar(mbar, gMeasUnits); };
    const QString fmt = QStringLiteral("0.00");
    LbActPosition->setText(Format(gActPosition, fmt));
    LbReqPosition->setText(Format(v[2] / 100.0, fmt));
    LbPi->setText(Format(pressure(v[3]), fmt));
    LbPb->setText(Format(pressure(v[4]), fmt));
    LbDP->setText(Format(pressure(v[5]), fmt));
    // The error of the two numbers as shown, so the three labels agree.
    const double act = Format(gActPosition, fmt, true).toDouble();
    const double req = Format(v[2] / 100.0, fmt, true).toDouble();
    LberrPos->setText(Format(act - req, fmt));
    LBDp2->setText(Format(pressure(v[4] - v[5]), fmt));
    LbSpola->setText(QString::number(v[7]));
    LbPWM->setText(QString::number(v[9]));
}

void FrmGraf::PulisciNumeriGrafico()
{
    for (QLabel *l : {LbActPosition, LbReqPosition, LbPi, LbPb, LbDP, LberrPos, LbSpola, LbPWM})
        l->clear();
    VisualizzaNumeriGrafico(false);
}

void FrmGraf::VisualizzaNumeriGrafico(bool SiNo)
{
    for (QLabel *l : {LbActPosition, LbReqPosition, LbPi, LbPb, LbDP, LberrPos, LbSpola, LbPWM})
        l->setEnabled(SiNo);
}

// ---------------------------------------------------------------- curve controls

void FrmGraf::RiconfiguraGrafico()
{
    // Every statement runs even when one fails.
    auto step = [](auto &&fn) {
        // Each step is shielded on its own, so a curve index the present family does not have
        // cannot keep the later curves, the legend or the final redraw from being updated. Errors
        // are dropped without a message.
        try {
            fn();
        } catch (...) {
        }
    };
    step([&] { AdattaControlliCurve(); });
    // The two curve sets of the chart get the same colours and choice of curves, so a curve looks
    // alike in both.
    for (int i = 1; i <= 9; ++i)
        for (int s = 0; s <= 1; ++s) {
            step([&] { Grafico.SetCurveColor(i, swatchColour(i), s); });
            step([&] { Grafico.SetCurveEnabled(i, CheckValue(CkDraw(i)) == 1, s); });
        }
    // Must follow the loop above, which has just set curve 7 from CkDraw(7): where the digital
    // input boxes are offered, the curve is theirs and this overrides it. isHidden reads the box's
    // own flag, whereas isVisible would also be false while the whole window is closed.
    step([&] {
        if (!CkT(1)->isHidden() || !CkT(2)->isHidden()) {
            const bool on = CkT(1)->isChecked() || CkT(2)->isChecked();
            for (int s = 0; s <= 1; ++s)
                step([&] { Grafico.SetCurveEnabled(7, on, s); });
        }
    });
    // Each pressure curve the signature view can show (PA of a single
    // effect, DP of a double effect, the QZM's DP) gets a second, lighter
    // colour, so that its closing stroke is told from its opening one.
    for (int n : {4, 5, 8})
        step([&] {
            // Adds 100 to each channel, capped at 255 so that it cannot spill into its neighbour.
            // The default of curve 4, RGB(23, 114, 69), becomes RGB(123, 214, 169).
            const uint32_t c = swatchColour(n);
            const int r = std::min(255, int(c & 255) + 100);
            const int gr = std::min(255, int((c >> 8) & 255) + 100);
            const int b = std::min(255, int((c >> 16) & 255) + 100);
            for (int s = 0; s <= 1; ++s)
                step([&] { Grafico.CurveSet(s)->SetCurveAdvancedColor(n, c, RGB(r, gr, b)); });
        });
    step([&] { SegnalaConfigurazioneTrips(); });
    step([&] { AggiornaLegendaBandaMorta(); });
    step([&] { Grafico.RefreshView(); });
}

// A cancelled dialog returns no colour and the swatch keeps its own. Otherwise the new colour goes
// to the palette first, since RiconfiguraGrafico reads it from there.
void FrmGraf::PicColor_Click(int i)
{
    const QColor current = PicColor(i)->palette().color(QPalette::Window);
    const std::optional<QColor> chosen = ChooseCurveColour(this, current);
    if (chosen) {
        QPalette pal = PicColor(i)->palette();
        pal.setColor(QPalette::Window, *chosen);
        PicColor(i)->setPalette(pal);
    }
    RiconfiguraGrafico();
    Grafico.RefreshView();
}

void FrmGraf::SetCkDraw(int16_t Index, bool flg)
{
    SetCurveBoxOffered(CkDraw, PicColor, Index, flg);
}

void FrmGraf::NascondiCurveDisabilitate()
{
    HideGreyCurveBoxes(CkDraw, PicColor, 7);
}

void FrmGraf::ImpostaUnitaPressione()
{
    m_UmPressione = SetPressureAxes(Grafico);
}

void FrmGraf::ImpostaDidascaliaPosizione()
{
    // The position title belongs to the time view's position scale: the
    // signature and error views title their left axis by their own unit
    // (pressure, error), which an activation must not overwrite.
    if (m_TipoVista != 0)
        return;
    const int k = CheckValue(CkInverted) != 0 ? 1 : 0;
    // An empty caption leaves the title the chart already has.
    if (!gAsseXGrafico[size_t(k)].isEmpty())
        Grafico.SetMUNameExt(0, gAsseXGrafico[size_t(k)]);
}

// ---------------------------------------------------------------- command states

void FrmGraf::AggiornaStatoComandi()
{
    // Works the states out afresh from the flags, the view and the running acquisition, so callers
    // change a flag and call this instead of switching buttons one by one.
    const bool run = running();
    // The manager updates the commands when it starts and when it stops the
    // acquisition. When a test's acquisition has stopped, the chart shows
    // the whole run (not the time range it last scrolled to).
    if (m_bVistoInCorso && !run && m_GrafTestType != 0 && Grafico.NumPunti() > 0)
        ZoomAll();
    // Stored before the early return, so that a stop that happens while the window is hidden is
    // noted too. The zoom above therefore answers only a change from running to stopped, not each
    // later call.
    m_bVistoInCorso = run;
    // The buttons of a hidden window may be out of date; Form_Activate calls this again when the
    // window comes up.
    if (!isVisible())
        return;
    // For commands that would alter the view or the curves: refused during an acquisition and
    // while a test holds the interface.
    const bool e = !run && m_bInterfaceEnabled;
    // Looking at the chart (zooms, pan, read-outs) changes nothing of what
    // was recorded: it is open whenever the acquisition stands, also while a
    // test window holds the other commands for a test that has ended.
    const bool view = !run;
    CmdMove->setEnabled(gTipoGrafico >= 2 && m_bCmdMove && m_bInterfaceEnabled);
    TPosGraf->setEnabled(m_bTextPos);
    // Does not depend on run, because the same button also stops the acquisition.
    CmdStartGraf->setEnabled(m_TipoVista == 0 && gTipoGrafico >= 2 && m_bInterfaceEnabled);
    CmdClear->setEnabled(m_bInterfaceEnabled);
    CmdProvaPolling->setVisible(gTipoGrafico >= 2 && (gDebugMode || InIDE()));
    mnuLoadGraph->setEnabled(m_bInterfaceEnabled);
    for (QWidget *w : std::initializer_list<QWidget *>{CmdNormalView, CmdErrView, CmdVsView, CkInverted})
        w->setEnabled(e);
    for (QWidget *w :
         std::initializer_list<QWidget *>{CmdZall, CmdZallVert, CmdZallHor, cmdZoomOut, cmdZoomIn, CmdRefresh, CkAllinea})
        w->setEnabled(view);
    for (int i = 1; i <= 6; ++i) {
        CkDraw(i)->setEnabled(e);
        PicColor(i)->setEnabled(e);
    }
    Grafico.EnableInterface(view);
}

void FrmGraf::EnableInterface(bool bEnable)
{
    m_bInterfaceEnabled = bEnable;
    AggiornaStatoComandi();
}

// The flags are permissions, not the final state: the Move button also needs gTipoGrafico of at
// least 2 and an enabled interface, while the text box follows bTextPos alone.
void FrmGraf::EnableManualMove(bool bCmdMove, bool bTextPos)
{
    m_bCmdMove = bCmdMove;
    m_bTextPos = bTextPos;
    AggiornaStatoComandi();
}

void FrmGraf::CmdStartGraf_Click()
{
    // The version is taken over only when the click starts an acquisition; a click that stops one
    // leaves the version the samples were read with.
    if (!running())
        m_SwVersion = gDeviceSWVersion;
    form<FrmGrafMng>().StartStopGraf();
    // Cleared after the call, so an update of the commands made within it still sees the type of
    // the test that is ending.
    m_GrafTestType = 0;
}

// While a test runs, the acquisition goes on and only the window goes away; the hook tells the
// rest of the program. Otherwise the acquisition stops first. The window is hidden, not destroyed,
// so its curves are still there when it is shown again.
void FrmGraf::ChiudiGrafico()
{
    if (!testRunning()) {
        form<FrmGrafMng>().StopGrafico();
        PulisciNumeriGrafico();
    } else {
        callHook(frmGrafHooks().mostraTestAttivo);
    }
    hide();
    // The acquisition's panel (opened from this window) goes with it.
    if (formLoaded<FrmGrafMng>())
        form<FrmGrafMng>().hide();
}

// ---------------------------------------------------------------- zoom wrappers

void FrmGraf::ZoomAll() { Grafico.ZoomAll(m_TipoVista == 0 ? 10000 : 5000); }
void FrmGraf::ZoomAllHor() { Grafico.ZoomAllHor(m_TipoVista == 0 ? 4000 : 5000); }
void FrmGraf::ZoomAllVert() { Grafico.ZoomAllVert(); }
void FrmGraf::ZoomPiu() { Grafico.ZoomPiu(); }
void FrmGraf::ZoomMeno() { Grafico.ZoomMeno(); }
void FrmGraf::RefreshGraph() { Grafico.RefreshView(); }

// A rotation of 0 or less zooms out, a positive one zooms in.
void FrmGraf::MouseWheel(int32_t Rotation)
{
    if (Rotation < 1)
        ZoomMeno();
    else
        ZoomPiu();
    Grafico.RefreshView();
    // Lets the redraw appear between two wheel steps. Other pending events run here as well, so
    // timers and handlers of this window may be entered before the method returns.
    QCoreApplication::processEvents();
}

float FrmGraf::GetGrafDeadBand(int nSet)
{
    // The range is tested before the conversion to size_t, which would turn a negative index into
    // a huge one.
    if (nSet < 0 || nSet > 2)
        throw VbError{9, QStringLiteral("Subscript out of range")};
    return float(m_DeadBand[size_t(nSet)]);
}

// Keeps the value for GetGrafDeadBand and the limit lines, and hands it to curve 2, the requested
// position, around which the band is drawn. The legend follows because a band of 0 is not drawn.
void FrmGraf::SetGrafDeadBand(float dband, int nSet)
{
    if (nSet < 0 || nSet > 2)
        throw VbError{9, QStringLiteral("Subscript out of range")};
    m_DeadBand[size_t(nSet)] = dband;
    Grafico.SetCurveDeadBand(2, dband, nSet);
    AggiornaLegendaBandaMorta();
}

void FrmGraf::AggiornaLegendaBandaMorta()
{
    const clsDataGraph &s = *Grafico.CurveSet(0);
    // The legend shows only when there is a band to explain: curve 2 must exist, be enabled and
    // have a band other than 0 in set 0. When curve 2 supplies the X axis, as in the error view,
    // it is not drawn against itself.
    const bool drawn = s.NumCurve() >= 2 && s.CurveEnabled(2) && s.CurveDeadBand(2) != 0 &&
                       !(s.BaseCurve() != 0 && s.BaseCurve() == 2);
    LbDeadBand->setVisible(drawn);
}

// ---------------------------------------------------------------- views

void FrmGraf::CmdNormalView_Click() { SetNormalView(); }
void FrmGraf::CmdVsView_Click() { SetVSView(); }
void FrmGraf::CmdErrView_Click() { SetErrView(); }
// The other views hide this box, so rebuilding the time view is enough; ImpostaScalaPosizione
// reads the new state there.
void FrmGraf::CkInverted_Click() { CmdNormalView_Click(); }

// The list index doubles as the number of the curve that supplies X: 0 time, 1 actual position, 2
// requested position. It also resets the zoom, so a caller that wants its own zoom window must set
// it afterwards.
void FrmGraf::CmbUmXGraph_Click()
{
    const int i = CmbUmXGraph->currentIndex();
    if (i < 0)
        return;
    Grafico.SetBaseCurve(i);
    if (i == 1 || i == 2) {
        Grafico.SetXScale(1);
        Grafico.ZoomAll(100);
    } else {
        Grafico.SetXScale(0);
        Grafico.ZoomAll(30000);
    }
}

// QComboBox signals only when the index really changes, so for an entry already selected the
// handler is called directly. Either way it runs once.
void FrmGraf::selectXAxis(int i)
{
    // Selecting runs the list's Click, also when the entry is already shown.
    if (CmbUmXGraph->currentIndex() == i)
        CmbUmXGraph_Click();
    else
        CmbUmXGraph->setCurrentIndex(i);
}

void FrmGraf::CmbUmDelta_Click()
{
    if (CmbUmDelta->currentIndex() >= 0)
        Grafico.SetDeltaMode(CmbUmDelta->currentIndex());
}

// Rebuilds the list because its third entry exists only for test type 3 and carries that wave's
// frequency and amplitude, which are handed to the chart as well.
void FrmGraf::CmbUmDeltaReload()
{
    const int kept = CmbUmDelta->currentIndex();
    {
        const QSignalBlocker block(CmbUmDelta);
        CmbUmDelta->clear();
        CmbUmDelta->addItem(QStringLiteral("Position"));
        CmbUmDelta->addItem(QStringLiteral("Pressure"));
        if (m_GrafTestType == 3) {
            const float f = callHook(frmGrafHooks().waveFrequency);
            const float a = callHook(frmGrafHooks().waveAmplitude);
            CmbUmDelta->addItem(QStringLiteral("Wave  (") + Format(f, QStringLiteral("0.0")) + QStringLiteral("Hz  ") +
                                Format(a, QStringLiteral("0")) + QStringLiteral("%)"));
            Grafico.SetRefWave(f, a);
        }
        // With the index at -1, restoring the choice below is a change in each case, so
        // CmbUmDelta_Click runs and the chart's mode agrees with the list.
        CmbUmDelta->setCurrentIndex(-1);
    }
    // A choice the new list lacks falls back to the first entry: index 2, the wave, is out of
    // range once only two entries are left.
    CmbUmDelta->setCurrentIndex(kept >= 0 && kept < CmbUmDelta->count() ? kept : 0);
}

// Only ticks boxes; the caller sets m_bAggiornaCk around it and runs RiconfiguraGrafico
// afterwards. The time view gets the two positions, with a pressure curve only for test type 2.
// The signature view gets the pressure curve without the positions.
void FrmGraf::aggiornaBoxVista(bool vsView)
{
    const bool single = m_SwVersion.ActType == 1;
    const bool qzm = m_SwVersion.Family == FamilyQZM;
    if (!vsView) {
        setBox(CkDraw(1), 1);
        setBox(CkDraw(2), 1);
        setBox(CkDraw(3), 0);
        setBox(CkDraw(6), 0);
        if (m_GrafTestType != 2) {
            setBox(CkDraw(4), 0);
            setBox(CkDraw(5), 0);
            return;
        }
    } else {
        setBox(CkDraw(1), 0);
        setBox(CkDraw(2), 0);
        setBox(CkDraw(3), 0);
        setBox(CkDraw(6), 0);
    }
    // A single effect is judged by pressure curve 4, a double effect by the pressure difference.
    // The difference is curve 5, except with QZM, where it is curve 8.
    if (!qzm) {
        setBox(CkDraw(4), single ? 1 : 0);
        setBox(CkDraw(5), single ? 0 : 1);
    } else if (!single) {
        setBox(CkDraw(4), 0);
        setBox(CkDraw(5), 0);
        setBox(CkDraw(8), 1);
    } else {
        setBox(CkDraw(4), 1);
        setBox(CkDraw(5), 0);
        if (vsView)
            setBox(CkDraw(8), 0);
    }
}

void FrmGraf::SetNormalView()
{
    // Taken over before the boxes are set, because aggiornaBoxVista adds the pressure curve by
    // this type.
    if (testRunning())
        m_GrafTestType = gTipoTestInCorso;
    CmdStartGraf->setEnabled(m_bInterfaceEnabled);
    for (QWidget *w : std::initializer_list<QWidget *>{CkInverted, LbUmDx, CmbYDxUmGraph, picAsseY2, LbY2})
        w->setVisible(true);
    Grafico.MUDxEnabled(true);
    m_bAggiornaCk = true;
    aggiornaBoxVista(false);
    m_bAggiornaCk = false;
    // m_TipoVista must be 0 before the calls that follow: ImpostaScalaPosizione and
    // ImpostaDidascaliaPosizione both branch on it. The axis and zoom are set again further down,
    // since this block is skipped when the time view is already shown.
    if (m_TipoVista != 0) {
        selectXAxis(0);
        m_TipoVista = 0;
    }
    ImpostaScalaPosizione();
    SetActuatorType();
    ImpostaDidascaliaPosizione();
    Grafico.SetXMUNameExt(0, QStringLiteral("Time (s)"));
    Grafico.SetBaseCurve(0);
    Grafico.SetXScale(0);
    Grafico.ZoomAll(30000);
    AggiornaVisualizzazioneLimiti();
    RiconfiguraGrafico();
}

void FrmGraf::SetVSView()
{
    // Always the valve-signature mode, also straight after the error view,
    // so the position curve that gives X keeps its true scale.
    m_TipoVista = 1;
    // For this view it restores scale 1 and offset 0 on the position curves and leaves the left
    // axis alone; the pressure unit is chosen below.
    ImpostaScalaPosizione();
    for (QWidget *w : std::initializer_list<QWidget *>{CkInverted, LbUmDx, CmbYDxUmGraph, picAsseY2, LbY2})
        w->setVisible(false);
    // During an acquisition the button is left as it is, since it is also the one that stops it.
    if (!running())
        CmdStartGraf->setEnabled(false);
    selectXAxis(1);
    Grafico.SetBaseCurve(1);
    Grafico.SetXScale(1);
    Grafico.MUDxEnabled(false);
    Grafico.SetXMUNameExt(0, QStringLiteral("Actual Position"));
    const bool single = m_SwVersion.ActType == 1;
    // Picks the entry of the unit table that fits the curve shown: 1 bar or 2 PSI for the pressure
    // of a single effect, 6 bar or 7 PSI for the difference of a double effect.
    if (units::imperial(gMeasUnits))
        Grafico.SetSxUm(single ? 2 : 7);
    else
        Grafico.SetSxUm(single ? 1 : 6);
    m_bAggiornaCk = true;
    aggiornaBoxVista(true);
    m_bAggiornaCk = false;
    RiconfiguraGrafico();
    SetActuatorType();
    double ymax = -500;
    // Must come after selectXAxis, whose handler applies a zoom of its own and would undo this
    // window.
    Grafico.ZoomFinestra(-3000, 10500, 13000, ymax);
    AggiornaVisualizzazioneLimiti();
    Grafico.RefreshView();
}

void FrmGraf::SetErrView()
{
    for (QWidget *w : std::initializer_list<QWidget *>{CkInverted, LbUmDx, CmbYDxUmGraph, picAsseY2, LbY2})
        w->setVisible(false);
    if (!running())
        CmdStartGraf->setEnabled(false);
    m_TipoVista = 2;
    selectXAxis(2);
    Grafico.SetBaseCurve(2);
    Grafico.MUDxEnabled(false);
    Grafico.SetXScale(1);
    m_bAggiornaCk = true;
    for (int i = 1; i <= 5; ++i)
        setBox(CkDraw(i), 0);
    // The error is the one measured curve ticked among the first six; the request gives X, so a
    // curve of its own would say nothing.
    setBox(CkDraw(6), 1);
    m_bAggiornaCk = false;
    RiconfiguraGrafico();
    Grafico.SetXMUNameExt(0, QStringLiteral("Request Position"));
    // Runs once m_TipoVista is 2, so that it halves and centres the position curves and puts the
    // error unit on the left axis.
    ImpostaScalaPosizione();
    SetActuatorType();
    double ymax = -500;
    Grafico.ZoomFinestra(-2000, 10500, 12000, ymax);
    AggiornaVisualizzazioneLimiti();
    Grafico.RefreshView();
}

// ---------------------------------------------------------------- manual move

bool FrmGraf::GetTPosGraf(float &Position)
{
    // Position is written as soon as the text proves numeric, before the range test, so the caller
    // may use it only when the result is true.
    try {
        // These limits hold for each setting not listed below, including 4, where EseguiMovimento
        // multiplies by 100. Both ends are allowed values.
        float lo = -20, hi = 120;
        switch (GetCmbCfgParamValue(18)) {
        case 2:
            lo = -10000;
            hi = 10000;
            break;
        case 1:
            lo = 0;
            hi = 1023;
            break;
        case 5:
            lo = 0;
            hi = 4096;
            break;
        default: break;
        }
        const QString title = QStringLiteral("Manual SetPoint");
        const QString text = TPosGraf->text();
        if (!IsNumeric(text, true)) {
            SegnalaErrore(QStringLiteral("Manual Setpoint must be a number"), 64, title, false, false, true);
            return false;
        }
        Position = ValPuntoSingle(text);
        if (Position < lo || Position > hi) {
            SegnalaErrore(QStringLiteral("Manual Setpoint is out of range (") + CStr(lo) + QStringLiteral("-") +
                              CStr(hi) + QStringLiteral(")"),
                          64, title, false, false, true);
            return false;
        }
        return true;
    } catch (...) {
        // An exception counts as a refusal whether or not it is reported, so no command is sent
        // for a setpoint that could not be checked.
        if (gOnError)
            ErroreInSub(QStringLiteral("GetTPosGraf"));
        return false;
    }
}

void FrmGraf::EseguiMovimento()
{
    // Also a move asked while the graph ran and carried out at its next tick.
    if (RifiutaDuranteSelfTune(QStringLiteral("Move")))
        return;
    float position = 0;
    if (!GetTPosGraf(position))
        return;
    int32_t code = 0;
    float value = 0;
    // Setting 4 writes to another parameter and in hundredths: an entry of 52.5 is sent as 5250.
    // The other settings send the number as typed.
    if (GetCmbCfgParamValue(18) == 4) {
        code = GetParCode(38);
        value = position * 100.0f;
    } else {
        code = GetParCode(47);
        value = position;
    }
    SendCommand(130, code, CStrSingle(value), 5);
}

// ---------------------------------------------------------------- limits and layout

void FrmGraf::LeggiLimitiDaMain()
{
    // The percentages are multiplied by 100 to match the height at which positions are drawn: a
    // limit of 2.5 becomes 250. They are the values the main window shows now.
    frmMain &m = form<frmMain>();
    m_LimInf = float(ValPunto(m.TCfg_Param(77)->text()) * 100);
    m_LimSup = float(ValPunto(m.TCfg_Param(78)->text()) * 100);
    m_QExitInf = float(ValPunto(m.TQuickExit0->text()) * 100);
    m_QExitSup = float(ValPunto(m.TQuickExit100->text()) * 100);
    m_QExitInfEnabled = m.CkQExit0->checkState() == Qt::Checked;
    m_QExitSupEnabled = m.CkQExit100->checkState() == Qt::Checked;
    // A list without a selection gives -1, which AggiornaVisualizzazioneLimiti treats like any
    // unknown option and draws no line.
    m_optionInf = int16_t(m.CmbCfg_Param(79)->currentIndex());
    m_optionSup = int16_t(m.CmbCfg_Param(80)->currentIndex());
    m_TransferCurve = GetCmbCfgParamValue(26);
}

void FrmGraf::AggiornaVisualizzazioneLimiti()
{
    // Limits and dead band are read again only while the chart is empty. Once it holds points, the
    // lines stay with the settings in force for those points, even if the main window changes.
    if (Grafico.NumPunti() == 0) {
        LeggiLimitiDaMain();
        SetGrafDeadBand(float(gBandaMorta), 0);
    }
    float limInf = m_LimInf, limSup = m_LimSup, qInf = m_QExitInf, qSup = m_QExitSup;
    // Mirrors the lines like the curves of the inverted view: a limit at 250 moves to 9750. The
    // other views do not invert, so the box is ignored there.
    if (m_TipoVista == 0 && CkInverted->checkState() == Qt::Checked) {
        limInf = 10000 - m_LimInf;
        limSup = 10000 - m_LimSup;
        qInf = 10000 - m_QExitInf;
        qSup = 10000 - m_QExitSup;
    }
    // In these two views position runs along X, so a limit is a vertical line; in the time view it
    // is a horizontal one.
    const bool xy = m_TipoVista == 1 || m_TipoVista == 2;
    // Each end owns three lines from base on: the limit, a companion and the quick exit, so the
    // lower end uses 0 to 2 and the upper end 3 to 5. The option picks the label and whether the
    // limit shows. A quick exit needs a cutoff option (2 or 3) and its own box ticked.
    auto end = [&](int base, int16_t option, bool qEnabled, float lim, float companion, float qExit, bool upper) {
        QString label;
        bool limOn = false, qOn = false;
        switch (option) {
        case 1:
            label = QStringLiteral(" Limit ");
            limOn = true;
            break;
        case 2:
            label = QStringLiteral(" CutOff ");
            limOn = true;
            qOn = qEnabled;
            break;
        case 3:
            label = QStringLiteral(" Soft CutOff ");
            limOn = true;
            qOn = qEnabled;
            break;
        default: break;
        }
        const QString quick = QStringLiteral(" Quick Exit ");
        Grafico.SetCurveHor(base, lim, label, true);
        Grafico.SetCurveHor(base + 1, companion, QString(), true);
        Grafico.SetCurveHor(base + 2, qExit, quick, true);
        Grafico.SetCurveVer(base, lim, label);
        Grafico.SetCurveVer(base + 1, companion, QString());
        Grafico.SetCurveVer(base + 2, qExit, quick);
        // Both directions have just received position and label; here only the one that fits the
        // view is enabled, and the other is switched off so that no line of the former view
        // remains.
        Grafico.SetCurveHorEn(base, !xy && limOn);
        Grafico.SetCurveHorEn(base + 1, false);
        Grafico.SetCurveHorEn(base + 2, !xy && qOn);
        Grafico.SetCurveVerEn(base, xy && limOn);
        Grafico.SetCurveVerEn(base + 1, false);
        Grafico.SetCurveVerEn(base + 2, xy && qOn);
        (void)upper;
        // The higher line has its label above and the lower one below, so the texts do not meet
        // between close lines. With a limit at 250 and a quick exit at 100, the limit's label goes
        // up and the other down.
        const bool limAbove = lim > qExit;
        Grafico.SetCurveLabelUp(base, limAbove);
        Grafico.SetCurveLabelUp(base + 2, !limAbove);
    };
    end(0, m_optionInf, m_QExitInfEnabled, limInf, limInf + float(m_DeadBand[0]), qInf, false);
    end(3, m_optionSup, m_QExitSupEnabled, limSup, limSup - float(m_DeadBand[0]), qSup, true);
    if (isVisible())
        Grafico.RefreshView();
}

// Sets the position curves so that drawn value = position x scale + offset. Inverted, 2500 is
// drawn at 7500, and axis entry 5 reads it back as 100 - 75 = 25 %. In the error view 0 to 10000
// shrinks to 2500 to 7500. In the signature view the unit stays -1, which leaves the left axis to
// the caller.
void FrmGraf::ImpostaScalaPosizione()
{
    double scale = 1.0;
    int offset = 0;
    int unit = -1;
    if (m_TipoVista == 0) {
        const bool inverted = CkInverted->checkState() == Qt::Checked;
        scale = inverted ? -1.0 : 1.0;
        offset = inverted ? 10000 : 0;
        unit = inverted ? 5 : 0;
    } else if (m_TipoVista == 2) {
        scale = 0.5;
        offset = 2500;
        unit = 8;
    }
    for (int n = 1; n <= 2; ++n)
        for (int s = 0; s <= 1; ++s) {
            Grafico.SetCurveScale(n, scale, s);
            Grafico.SetCurveOffset(n, offset, s);
        }
    if (unit >= 0)
        Grafico.SetSxUm(unit);
}

void FrmGraf::SetActuatorType()
{
    const int family = m_SwVersion.Family;
    if (family != FamilyQZ && family != FamilyQZM && family != FamilyPZ)
        return;
    const bool single = m_SwVersion.ActType == 1;
    // The Compact has no valve pressures: no fifth curve to offer.
    for (QWidget *w :
         {static_cast<QWidget *>(CkDraw(5)), static_cast<QWidget *>(PicColor(5)), static_cast<QWidget *>(LbDP)})
        w->setVisible(!single && family != FamilyPZ);
    // Unticking a ticked box runs RiconfiguraGrafico through its signal, so the curve leaves the
    // chart together with its controls.
    if (single)
        CkDraw(5)->setCheckState(Qt::Unchecked);
    else if (family == FamilyQZ)
        CkDraw(5)->setText(QStringLiteral("DP"));
    else if (family == FamilyQZM)
        CkDraw(5)->setText(QStringLiteral("POut1"));
}

// The sets are emptied first, because the limit lines are read afresh from the main window only
// when the chart holds no points.
void FrmGraf::ClearGraph()
{
    Grafico.CurveSet(0)->Clear();
    Grafico.CurveSet(1)->Clear();
    Grafico.RefreshView();
    AggiornaVisualizzazioneLimiti();
}

void FrmGraf::SegnalaConfigurazioneTrips()
{
    if (m_SwVersion.Family == FamilyQZM)
        return;
    int mask = 0;
    // Input i sets bits i - 1 and i + 3: input 1 gives 1 + 16 = 17, input 2 gives 2 + 32 = 34,
    // both give 51.
    for (int i = 1; i <= 2; ++i)
        if (CkT(i)->isChecked())
            mask |= (1 << (i - 1)) | (1 << (i + 3));
    Grafico.SetCurveVisibleMask(mask, 0);
    Grafico.SetCurveVisibleMask(mask, 1);
}

// Unticking comes with a signal, so the chart drops the traces at once. The boxes stay in place,
// greyed.
void FrmGraf::DisableDICurve()
{
    for (int i = 1; i <= 2; ++i) {
        CkT(i)->setCheckState(Qt::Unchecked);
        CkT(i)->setEnabled(false);
    }
    LabelTrip->setEnabled(false);
    GraphDIEnabled = false;
}

// Makes the boxes usable again but does not tick them, so no trace appears until the user asks for
// it. Other families do not offer these boxes.
void FrmGraf::EnableDICurve()
{
    if (m_SwVersion.Family != FamilyQZ)
        return;
    CkT(1)->setEnabled(true);
    CkT(2)->setEnabled(true);
    LabelTrip->setEnabled(true);
    GraphDIEnabled = true;
}

void FrmGraf::DisponiControlliGrafico()
{
    // Stopped here and started again at the end, which puts the redraw off until resizing pauses.
    // A hidden window is not laid out; Form_Activate does it once the window shows.
    TmrEndResize->stop();
    if (!isVisible())
        return;
    // A size that would be negative in a very small window is not applied:
    // the control keeps the last size that could be.
    auto setH = [](QWidget *w, int h) {
        if (h >= 0)
            w->resize(w->width(), h);
    };
    auto setW = [](QWidget *w, int wd) {
        if (wd >= 0)
            w->resize(wd, w->height());
    };
    const int scaleW = Client->width(), scaleH = Client->height();
    // Keeps 130 pixels below the plot for the X captions and the lower frame. For a client height
    // of 700, bottom is 570, the X strip lies at 571 and the frame at 571 + 26 + 2 = 599.
    const int bottom = int(CInt(scaleH - 130.0));
    setH(picAsseY1, bottom + 2);
    setH(picAsseY2, bottom + 2);
    PicAsseX->move(PicAsseX->x(), bottom + 1);
    FrMain->move(FrMain->x(), PicAsseX->y() + PicAsseX->height() + 2);
    // Leaves room for the right caption strip and the zoom buttons. At a client width of 1000,
    // right is 1000 - 30 - 48 - 4 = 918; the strip ends at 966 and the buttons start at 968.
    const int right = int(CInt(double(scaleW - CmdZall->width() - picAsseY2->width() - 4)));
    setH(PicCrv, bottom - PicCrv->y());
    setW(PicCrv, right - PicCrv->x());
    setW(PicAsseX, right - PicAsseX->x());
    picAsseY2->move(right, picAsseY2->y());
    {
        const int left = scaleW - CmdZall->width() - 2;
        for (QPushButton *b : {CmdZall, CmdZallVert, CmdZallHor, cmdZoomIn, cmdZoomOut, CmdRefresh})
            b->move(left, b->y());
    }
    // Centres the frame, but a client area narrower than it gets it at the left edge, so that the
    // first curve boxes stay reachable.
    FrMain->move(std::max(0, int(CInt((scaleW - FrMain->width()) / 2.0))), FrMain->y());
    Grafico.RedrawCoordPicture();
    TmrEndResize->start();
}

// ---------------------------------------------------------------- window events

void FrmGraf::Form_Activate()
{
    // Bound again at each activation, since ConfiguraCurveGrafico ties the same plot to whichever
    // chart it is given and may have left it with another.
    Grafico.SetPicture(PicCrv);
    Grafico.ResetInterfaceStatus();
    AggiornaStatoComandi();
    ImpostaUnitaPressione();
    ImpostaDidascaliaPosizione();
    // A new device version rebuilds the chart and clears it, so this is done only when there are
    // no points to lose.
    if (Grafico.NumPunti() == 0)
        SetSwVersion();
    VisualizzaNumeriGrafico(false);
    DisponiControlliGrafico();
    CmbUmDeltaReload();
}

bool FrmGraf::eventFilter(QObject *watched, QEvent *e)
{
    // Returns false so that Client still handles its own resize after the chart controls have been
    // placed.
    if (watched == Client && e->type() == QEvent::Resize) {
        DisponiControlliGrafico();
        return false;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        for (int i = 1; i <= 9; ++i)
            if (PicColor.exists(i) && watched == PicColor(i)) {
                // A disabled swatch swallows the press without opening the colour dialog, so
                // colours cannot change during an acquisition.
                if (PicColor(i)->isEnabled())
                    PicColor_Click(i);
                return true;
            }
    }
    return QWidget::eventFilter(watched, e);
}
