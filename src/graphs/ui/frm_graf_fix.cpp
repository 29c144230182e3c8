/*
 * Runs the window for a fast capture held in the globals gPuntiFix and gNumPuntiFix. Samples enter
 * through AddPoint or from a values file, and the PosGraph object graph_ does the drawing on the
 * plot. Mouse events go to the zoom module through the shared gMouse globals and the one zoom
 * target, and a transparent overlay paints the drag above the curves. Hooks installed at the end
 * let the graph timer, a capture start and the configuration window reach the form. The widgets
 * must exist before graph_, and graph_ before any filter or signal that draws.
 */
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/graph_window.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "graphs/probe_values_file.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "chart/mouse_state.h"
#include "chart/ui/plot_surface.h"
#include "common/run_state_reset.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf_v1.h"
#include "graphs/ui/graph_file_dialog.h"
#include "graphs/zoom.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/text_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A sample beyond the buffer is reported once per capture.
bool gOverflowReported = false;
// A second way to clear the flag, besides AddPoint clearing it when a sample arrives at index 0.
const RunStateReset resetOverflow([] { gOverflowReported = false; });

// The rubber-band rectangle and the distance line of a drag, painted over
// the plot from the zoom module's state; the plot's own drawing is untouched.
class ZoomOverlay : public QWidget {
public:
    // As a child of the plot, the overlay lies above it and is deleted with it. The filter on the
    // plot keeps both the same size, since no layout manages the overlay.
    explicit ZoomOverlay(PlotSurface *plot) : QWidget(plot), plot_(plot)
    {
        // Without this the overlay, which covers the whole plot, would take the presses and moves
        // meant for the plot beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt then fills no background, so the curves stay visible around the rectangle or line.
        setAttribute(Qt::WA_NoSystemBackground);
        plot->installEventFilter(this);
        setGeometry(plot->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == plot_ && e->type() == QEvent::Resize)
            setGeometry(plot_->rect());
        // False lets the resize go on to the plot; the overlay only listens.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        // With neither shape active nothing is painted, which is how an update after a drag wipes
        // the last shape. Should both be active, the rectangle wins.
        const bool rect = ZoomShowsRectangle(), line = ZoomShowsLine();
        if (!rect && !line)
            return;
        QPainter p(this);
        p.setPen(QPen(vbColor(plot_->ForeColor()), 1));
        // Both ends are kept in user units and converted at each paint, so the shape fits the
        // plot's current scale and size.
        const QPointF a(plot_->toPixelX(ZoomX0), plot_->toPixelY(ZoomY0));
        const QPointF b(plot_->toPixelX(ZoomXPrec), plot_->toPixelY(ZoomYPrec));
        // A drag to the left or upwards gives a negative width or height; normalized() swaps the
        // corners so that the rectangle is valid.
        if (rect)
            p.drawRect(QRectF(a, b).normalized());
        else
            p.drawLine(a, b);
    }

private:
    // Not owned: the plot is this widget's parent and owner.
    PlotSurface *plot_;
};

QLabel *readOut(QWidget *parent, const char *name, const QString &text)
{
    // The minimum width keeps the row from jumping as texts change between empty and a few digits.
    auto *l = namedWidget<QLabel>(parent, QString::fromLatin1(name), text);
    l->setMinimumWidth(80);
    return l;
}

} // namespace

FrmGrafFix::FrmGrafFix(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Position Graph"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    resize(820, 560);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    MakePositionFileMenu(*this, *top, MenuBar, MnuFile, MnuSaveGraf, MnuSaveValues, MnuLoadValues);

    // Buttons and the manual set-point.
    auto *bar = new QHBoxLayout;
    CmdStartGraf = namedWidget<QPushButton>(this, QStringLiteral("CmdStartGraf"), QStringLiteral("Start"));
    CmdStartMoveGraf = namedWidget<QPushButton>(this, QStringLiteral("CmdStartMoveGraf"), QStringLiteral("Start+Move"));
    TPosGraf = namedWidget<QLineEdit>(this, QStringLiteral("TPosGraf"), QStringLiteral("0"));
    TPosGraf->setMaximumWidth(60);
    CmdCfg = namedWidget<QPushButton>(this, QStringLiteral("CmdCfg"), QStringLiteral("Graph Cfg"));
    CmdClear = namedWidget<QPushButton>(this, QStringLiteral("CmdClear"), QStringLiteral("Clear"));
    CkClear = namedWidget<QCheckBox>(this, QStringLiteral("CkClear"), QStringLiteral("Clear"));
    CkContinuo = namedWidget<QCheckBox>(this, QStringLiteral("CkContinuo"), QStringLiteral("Ciclic"));
    // Shared by the four zoom buttons, whose captions are mere symbols; the tool tip carries the
    // meaning.
    auto zoomButton = [this](const char *name, const char *caption, const char *tip) {
        auto *b = namedWidget<QPushButton>(this, QString::fromLatin1(name), QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(tip));
        b->setFixedSize(28, 24);
        return b;
    };
    CmdZall = zoomButton("CmdZall", "[ ]", "Zoom All");
    CmdZallVert = zoomButton("CmdZallVert", "[|]", "Zoom All Vertical");
    cmdZoomIn = zoomButton("cmdZoomIn", "+", "Zoom In");
    cmdZoomOut = zoomButton("cmdZoomOut", "-", "Zoom Out");
    CmdEsc = namedWidget<QPushButton>(this, QStringLiteral("CmdEsc"));
    CmdEsc->setIcon(LoadResIcon(QStringLiteral("EXIT")));
    CmdEsc->setToolTip(QStringLiteral("Exit"));
    for (QWidget *w : std::initializer_list<QWidget *>{CmdStartGraf, CmdStartMoveGraf, TPosGraf, CmdCfg, CmdClear,
                                                       CkClear, CkContinuo})
        bar->addWidget(w);
    bar->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{CmdZall, CmdZallVert, cmdZoomIn, cmdZoomOut, CmdEsc})
        bar->addWidget(w);
    top->addLayout(bar);

    // Plot with its three axis surfaces.
    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    picAsseY1 = namedWidget<QWidget>(this, QStringLiteral("picAsseY1"));
    picAsseY1->setFixedWidth(22);
    picAsseY2 = namedWidget<QWidget>(this, QStringLiteral("picAsseY2"));
    picAsseY2->setFixedWidth(22);
    PicAsseX = namedWidget<QWidget>(this, QStringLiteral("PicAsseX"));
    PicAsseX->setFixedHeight(22);
    PicCrv = namedWidget<PlotSurface>(this, QStringLiteral("PicCrv"));
    PicCrv->BackColor(0xFFFFFF);
    // From here the plot reports mouse and keys to the Plot... methods below, with positions in
    // user units.
    PicCrv->setEventSink(this);
    // Strong focus lets a click or Tab give the plot the keyboard, so arrow keys arrive through
    // PlotKeyDown.
    PicCrv->setFocusPolicy(Qt::StrongFocus);
    overlay_ = new ZoomOverlay(PicCrv);
    // The axis strips have a fixed width or height, so any growth of the window goes to the plot
    // in the middle.
    grid->addWidget(picAsseY1, 0, 0);
    grid->addWidget(PicCrv, 0, 1);
    grid->addWidget(picAsseY2, 0, 2);
    grid->addWidget(PicAsseX, 1, 1);
    top->addLayout(grid, 1);

    // Read-outs.
    auto *reads = new QHBoxLayout;
    reads->addWidget(new QLabel(QStringLiteral("CURSOR"), this));
    LbX = readOut(this, "LbX", QString());
    LbY1 = readOut(this, "LbY1", QString());
    LbY2 = readOut(this, "LbY2", QString());
    reads->addWidget(LbX);
    reads->addWidget(LbY1);
    reads->addWidget(LbY2);
    reads->addSpacing(20);
    reads->addWidget(new QLabel(QStringLiteral("DELTA"), this));
    LbDTime = readOut(this, "LbDTime", QStringLiteral("0.000 sec"));
    LbDPerc = readOut(this, "LbDPerc", QString());
    LbDPres = readOut(this, "LbDPres", QStringLiteral("10.0 bar"));
    reads->addWidget(LbDTime);
    reads->addWidget(LbDPerc);
    reads->addWidget(LbDPres);
    LbYMin = readOut(this, "LbYMin", QString());
    reads->addWidget(LbYMin);
    reads->addStretch(1);
    top->addLayout(reads);
    LbErrRunGraph = namedWidget<QLabel>(this, QStringLiteral("LbErrRunGraph"));
    top->addWidget(LbErrRunGraph);

    // graph_ keeps drawing on this plot. As a member it is destroyed before the QWidget base
    // deletes its children, so the plot outlives it.
    graph_ = std::make_unique<PosGraph>(*PicCrv);
    // Asks the configuration window at the time of the call, so no copy of the choice can go
    // stale. A missing box or a partially checked one counts as not drawn.
    graph_->curveDrawn = [](int c) {
        QCheckBox *b = form<FrmCfgGraf>().CkDraw(c);
        return b && b->checkState() == Qt::Checked;
    };
    // The colour is the frame's background in the configuration window; without a frame it is 0,
    // which is black.
    graph_->curveColor = [](int c) {
        QFrame *f = form<FrmCfgGraf>().PicColor(c);
        return f ? toVbColor(f->palette().color(QPalette::Window)) : 0u;
    };

    connect(MnuSaveGraf, &QAction::triggered, this, [this] { MnuSaveGraf_Click(); });
    connect(MnuSaveValues, &QAction::triggered, this, [this] { MnuSaveValues_Click(); });
    connect(MnuLoadValues, &QAction::triggered, this, [this] { MnuLoadValues_Click(); });
    connect(CmdStartGraf, &QPushButton::clicked, this, [this] { CmdStartGraf_Click(); });
    connect(CmdStartMoveGraf, &QPushButton::clicked, this, [this] { CmdStartMoveGraf_Click(); });
    connect(CmdClear, &QPushButton::clicked, this, [this] { CmdClear_Click(); });
    connect(CmdCfg, &QPushButton::clicked, this, [this] { CmdCfg_Click(); });
    connect(CmdEsc, &QPushButton::clicked, this, [this] { CmdEsc_Click(); });
    exitOnEscape(this, CmdEsc);
    // clicked follows the user's action only; setting the box from code does not start a capture.
    connect(CkContinuo, &QCheckBox::clicked, this, [this] { CkContinuo_Click(); });
    connect(CmdZall, &QPushButton::clicked, this, [this] { ZoomAll(); });
    connect(CmdZallVert, &QPushButton::clicked, this, [this] { ZoomAllVert(); });
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { ZoomIn(); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { ZoomOut(); });
    // Installed only now because eventFilter calls RefreshView, which needs graph_. The cast gives
    // the braced list a single element type.
    for (QWidget *w : {picAsseY1, PicAsseX, picAsseY2, static_cast<QWidget *>(PicCrv)})
        w->installEventFilter(this);

    // Load.
    applyUnits();
    // The caption bands run from white, so that their black captions read.
    for (cLogo *l : {&logoY1_, &logoX_, &logoY2_})
        l->StartColor(RGB(255, 255, 255));
    logoY1_.DrawingObject(picAsseY1);
    logoY1_.SetDirVer();
    logoY1_.Caption(QStringLiteral("  Position (%)"));
    logoX_.DrawingObject(PicAsseX);
    logoX_.SetDirHor();
    logoX_.Caption(QStringLiteral("  Time (s)"));
    logoY2_.DrawingObject(picAsseY2);
    logoY2_.SetDirVer();
    // The unit text comes from graph_->units, so applyUnits must have run before this line.
    logoY2_.Caption(QStringLiteral("  Pressure (") + units().unit + QStringLiteral(" )"));
    // Matches the caption just set, so Activate rebuilds it only once the units change.
    rememberedUnits_ = gMeasUnits;
    rememberedAction_ = -48;
    bindZoom();
    ZoomAll();
}

// The zoom target is shared and its callbacks capture this window, so they must not outlive it. It
// is cleared only while it still points at this plot; another window's binding stays.
FrmGrafFix::~FrmGrafFix()
{
    if (zoomTarget().canvas == PicCrv)
        zoomTarget() = {};
}

// Makes this window the receiver of the zoom module's callbacks. The last caller wins, so it is
// called again on each show and on each mouse press, in case another window has taken the target
// since.
void FrmGrafFix::bindZoom()
{
    ZoomTarget &t = zoomTarget();
    t.canvas = PicCrv;
    t.disegnaGriglia = [this] { DisegnaGriglia(); };
    t.overlayChanged = [this] { overlay_->update(); };
}

void FrmGrafFix::applyUnits() { graph_->units = PosGraphUnits::of(gMeasUnits); }

void FrmGrafFix::paintCaptions()
{
    logoY1_.Draw();
    logoX_.Draw();
    logoY2_.Draw();
}

// Brings the units and captions up to date before a capture may start. Everything is caught here
// because showEvent calls this, and an exception must not escape through Qt's event handling.
void FrmGrafFix::Activate()
{
    try {
        applyUnits();
        // Units are applied on each activation, but the caption and the plot are redrawn only
        // after a change.
        if (gMeasUnits != rememberedUnits_) {
            logoY2_.Caption(QStringLiteral("  Pressure (") + units().unit + QStringLiteral(" )"));
            logoY2_.Draw();
            RefreshView();
            rememberedUnits_ = gMeasUnits;
        }
        const int action = GetCmbCfgParamValue(48);
        // The value is remembered only once a caption text was there to use. While
        // gAsseXGrafico[0] is empty, each activation tries again.
        if (action != rememberedAction_ && !gAsseXGrafico[0].isEmpty()) {
            logoY1_.Caption(gAsseXGrafico[0]);
            logoY1_.SetDirVer();
            logoY1_.Draw();
            rememberedAction_ = action;
        }
        StartGraficoSeAbilitato();
    } catch (...) {
        ErroreInSub(QStringLiteral("GrafFix.Activate"));
    }
}

void FrmGrafFix::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    bindZoom();
    Activate();
}

void FrmGrafFix::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    paintCaptions();
}

bool FrmGrafFix::eventFilter(QObject *watched, QEvent *e)
{
    // A plot drawn at another size is drawn anew for the new one.
    if (e->type() == QEvent::Resize && watched == PicCrv)
        RefreshView();
    if (e->type() == QEvent::Resize && (watched == picAsseY1 || watched == PicAsseX || watched == picAsseY2)) {
        // Qt has stored the new size before it sends the resize event, so drawing from the filter
        // already uses the new dimensions.
        cLogo &l = watched == picAsseY1 ? logoY1_ : watched == PicAsseX ? logoX_ : logoY2_;
        l.Draw();
    }
    return QWidget::eventFilter(watched, e);
}

// Stops the capture before the window closes. CmdEsc_Click must stop it too, since hide() sends no
// close event.
void FrmGrafFix::closeEvent(QCloseEvent *e)
{
    StopGrafico();
    QWidget::closeEvent(e);
}

// Writes one sample at index gNumPuntiFix without advancing it, so a caller that does not count up
// overwrites the same slot.
void FrmGrafFix::AddPoint(std::span<const int32_t> Valori)
{
    if (gNumPuntiFix < 0 || gNumPuntiFix > 299) {
        // Not stored; one report per capture, whatever the number of
        // samples that follow.
        if (!gOverflowReported) {
            // Set before the report, so that a sample arriving while the report runs would not
            // raise a second one.
            gOverflowReported = true;
            ErroreInSub(QStringLiteral("GrafFix.AddPoint"), 9, QStringLiteral("Subscript out of range"));
        }
        return;
    }
    if (gNumPuntiFix == 0)
        gOverflowReported = false;
    // Fills each curve's slot. With five values, curves 0 to 4 take them and the rest get 0, so
    // nothing of an earlier capture shows through; surplus values are ignored.
    for (size_t k = 0; k < gPuntiFix.size(); ++k)
        gPuntiFix[k][size_t(gNumPuntiFix)] = k < Valori.size() ? Valori[k] : 0;
}

// Chosen for an int16_t variable. A literal such as 1 cannot bind to this reference and takes the
// int overload in the class, which catches nothing.
void FrmGrafFix::DisegnaCurva(int16_t &ipasso)
{
    try {
        graph_->DisegnaCurva(ipasso);
    } catch (...) {
        ErroreInSub(QStringLiteral("GrafFix.DisegnaCurva"));
    }
}

// Position is left alone when the text is no number, but is already overwritten when the range
// check fails, so callers must go by the return value. Both limits, -20 and 120, are accepted.
bool FrmGrafFix::GetTPosGraf(float &Position)
{
    const QString title = QStringLiteral("Manual SetPoint");
    const QString text = TPosGraf->text();
    if (!IsNumeric(text, true)) {
        SegnalaErrore(QStringLiteral("Manual Setpoint must be a number"), vbInformation, title, false, false, true);
        return false;
    }
    Position = ValPuntoSingle(text);
    if (Position >= -20 && Position <= 120)
        return true;
    SegnalaErrore(QStringLiteral("Manual Setpoint is out of range (-20-120)"), vbInformation, title, false, false,
                  true);
    return false;
}

// The distance is measured from x0_, the point of the last mouse press.
void FrmGrafFix::ScriviDeltaX(double x) { LbDTime->setText(PosGraph::deltaTime(x, x0_)); }

void FrmGrafFix::ScriviDeltaY(double y)
{
    LbDPerc->setText(PosGraph::deltaPercent(y, y0_));
    LbDPres->setText(graph_->deltaPressure(y, y0_));
}

// Any value below 1 zooms out, 0 included, so the caller must filter out a zero rotation.
void FrmGrafFix::MouseWheel(int32_t Rotation)
{
    if (Rotation >= 1)
        ZoomIn();
    else
        ZoomOut();
}

// Running the event loop shows the new view at once, even during a quick series of steps. Other
// pending events, further clicks among them, may therefore be handled before this returns.
void FrmGrafFix::ZoomIn()
{
    graph_->ZoomIn();
    QCoreApplication::processEvents();
}

void FrmGrafFix::ZoomOut()
{
    graph_->ZoomOut();
    QCoreApplication::processEvents();
}

void FrmGrafFix::KeyDown(int keyCode) { graph_->ArrowKey(keyCode); }

void FrmGrafFix::keyPressEvent(QKeyEvent *e)
{
    const int code = vbKeyCode(e->key());
    // 37 to 40 are VB's codes for left, up, right and down. Other keys go to the base class so
    // that their usual handling still works.
    if (code >= 37 && code <= 40) {
        KeyDown(code);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// No range check here: the code goes to graph_->ArrowKey as it comes.
void FrmGrafFix::PlotKeyDown(int keyCode, int) { KeyDown(keyCode); }

void FrmGrafFix::wheelEvent(QWheelEvent *e)
{
    // Only the direction counts: a delta of 120 and one of 15 both make one step. A purely
    // horizontal turn has y = 0 and does nothing.
    const int d = e->angleDelta().y();
    if (d != 0)
        MouseWheel(d > 0 ? 1 : -1);
    // Accepted even without a zoom, so the event is not passed on to a parent widget.
    e->accept();
}

void FrmGrafFix::CmdStartGraf_Click() { StartGrafico(); }

// Sends the set-point first and starts the capture only if the command succeeded.
void FrmGrafFix::CmdStartMoveGraf_Click()
{
    try {
        if (gModCom != 0 || RifiutaDuranteSelfTune(QStringLiteral("Move")))
            return;
        const int32_t code = GetParCode(38);
        float position = 0;
        // The code is tested first, so with a negative one the text box is not read and no message
        // about it appears.
        if (code < 0 || !GetTPosGraf(position))
            return;
        // The position goes out in hundredths of a percent: 45.5 is sent as 4550, and the accepted
        // range becomes -2000 to 12000.
        if (SendCommand(130, code, CStrSingle(position * 100), 5))
            StartGrafico();
    } catch (...) {
        ErroreInSub(QStringLiteral("GrafFix.CmdStartMoveGraf_Click"));
    }
}

// Empties the graph by its count alone; the old samples stay in the buffer until new ones
// overwrite them.
void FrmGrafFix::CmdClear_Click()
{
    gNumPuntiFix = 0;
    LastIndexSonda(0);
    RefreshView();
}

void FrmGrafFix::CmdCfg_Click()
{
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    cfg.DatiModificati = false;
    cfg.show();
    // Brings the window to the front when it was already open behind others.
    cfg.raise();
}

void FrmGrafFix::CmdEsc_Click()
{
    StopGrafico();
    hide();
}

void FrmGrafFix::CkContinuo_Click() { StartGraficoSeAbilitato(); }

// Starts a drag by VB button code: 1 (left) for the zoom window, 2 (right) for the distance line,
// 4 (middle) for the pan. The start functions take no arguments, so gMouseX and gMouseY must be
// set before the call.
void FrmGrafFix::PlotMouseDown(int button, int, double x, double y)
{
    bindZoom();
    switch (button) {
    case 1:
        distance_ = false;
        gMouseX = float(x);
        gMouseY = float(y);
        ZoomStartFinestra();
        break;
    case 2:
        distance_ = true;
        gMouseX = float(x);
        gMouseY = float(y);
        ZoomStartDist();
        break;
    case 4:
        gMouseX = float(x);
        gMouseY = float(y);
        ZoomStartPan();
        break;
    default: break;
    }
    // Kept as double for the delta read-outs, while the zoom globals hold the same point as float.
    x0_ = x;
    y0_ = y;
}

// The cursor read-outs follow each move, with or without a button; the delta read-outs change only
// while a distance drag is on.
void FrmGrafFix::PlotMouseMove(int, int, double x, double y)
{
    gMouseX = float(x);
    gMouseY = float(y);
    LbX->setText(graph_->cursorX(x));
    LbY1->setText(graph_->cursorPercent(y));
    LbY2->setText(graph_->cursorPressure(y));
    ZoomProcessaMouse();
    if (distance_) {
        ScriviDeltaX(x);
        ScriviDeltaY(y);
    }
}

void FrmGrafFix::PlotMouseUp(int, int, double x, double y)
{
    // The release point is the pointer's last position too: a pan then
    // ends where the pointer is instead of repeating its last step.
    gMouseX = float(x);
    gMouseY = float(y);
    // The release must be flagged and its point stored before ZoomProcessaMouse, which takes no
    // arguments and is called for moves and releases alike.
    gMouseUp = true;
    gMouseUpX = float(x);
    gMouseUpY = float(y);
    ZoomProcessaMouse();
    RefreshView();
    // Only the flag is dropped; the delta labels keep the last measured values for reading.
    distance_ = false;
    overlay_->update();
}

void FrmGrafFix::PlotMouseLost()
{
    // No release follows: the drag ends where it is, nothing left shown.
    if (ZoomStato == 100) {
        // Unlike a release, this does not call ZoomProcessaMouse, so an unfinished rectangle is
        // not turned into a zoom.
        ZoomStato = 0;
        RefreshView();
    }
    distance_ = false;
    overlay_->update();
}

void InstallFrmGrafFix()
{
    PendingWindowHooks &a = pendingWindowHooks();
    // The graph timer's redraw for both fast-capture windows; another kind's
    // redraw put here before is kept for that kind.
    auto other = a.redrawLiveGraph;
    // Kind 0 draws here, kind 1 in the V1 window, and any other kind goes to the earlier function,
    // if there was one. That function is captured by value, because the hook it came from is
    // overwritten by this assignment.
    a.redrawLiveGraph = [other] {
        if (gTipoGrafico == 0)
            form<FrmGrafFix>().DisegnaCurva(1);
        else if (gTipoGrafico == 1)
            RedrawGraficoV1();
        else if (other)
            other();
    };
    // The last index is always reset, but the view is redrawn only when the Clear box is ticked;
    // otherwise this hook leaves the drawing as it is.
    a.resetPositionGraph = [] {
        FrmGrafFix &g = form<FrmGrafFix>();
        g.LastIndexSonda(0);
        if (g.CkClear->isChecked())
            g.RefreshView();
    };
    // Does nothing while the window is not loaded; it then draws the current settings when it next
    // refreshes.
    cfgGrafHooks().refreshGrafFix = [] {
        if (formLoaded<FrmGrafFix>())
            form<FrmGrafFix>().RefreshView();
    };
}

namespace {
// Gives VB's check box values 0, 1 and 2. CaricaValoriSonda maps them back, so the two must be
// changed together.
int32_t checkValue(Qt::CheckState s)
{
    return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
}
} // namespace

bool FrmGrafFix::SalvaValoriSonda(const QString &FileName)
{
    ProbeValues v;
    v.deadBand = gBandaMorta;
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    // Curves are numbered from 1 to 7 here; entry 0 of both arrays is not filled in by this loop.
    for (int k = 1; k <= 7; ++k) {
        v.check[size_t(k)] = checkValue(cfg.CkDraw(k)->checkState());
        v.colour[size_t(k)] = int32_t(toVbColor(cfg.PicColor(k)->palette().color(QPalette::Window)));
    }
    probeSamplesFromFix(gPuntiFix, gNumPuntiFix, v);
    const TextFileResult r = saveProbeValuesFile(FileName, v);
    if (!r.ok)
        ErroreInSub(QStringLiteral("SalvaValoriSonda"), 75, r.error);
    return r.ok;
}

bool FrmGrafFix::CaricaValoriSonda(const QString &FileName)
{
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    ProbeValues v;
    ProbeLoadError err;
    // Everything is read into the local v, so a failed load returns before the panel or the buffer
    // is touched.
    if (!loadProbeValuesFile(FileName, kProbeFixMaxSamples, v, err)) {
        ErroreInSub(QStringLiteral("CaricaValoriSonda"), err.number, err.description);
        return false;
    }
    if (v.hasPanel) {
        // Lives until the end of this block and so spans all the changes to the boxes and colours.
        EventBlock block;
        for (int k = 1; k <= 7; ++k) {
            const int32_t box = v.check[size_t(k)];
            // Any value other than 1 or 2 leaves the box unchecked, so an odd number in the file
            // cannot give an invalid state.
            cfg.CkDraw(k)->setCheckState(box == 1 ? Qt::Checked : box == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
            QPalette pal = cfg.PicColor(k)->palette();
            pal.setColor(QPalette::Window, vbColor(uint32_t(v.colour[size_t(k)])));
            cfg.PicColor(k)->setPalette(pal);
        }
    }
    // Curves that came in grey are not offered.
    cfg.CheckCkDraw();
    // Cleared first, so a file shorter than the previous capture leaves no old samples behind. The
    // count must come from the copy itself to match what the buffer holds.
    gPuntiFix = {};
    gNumPuntiFix = probeSamplesToFix(v, gPuntiFix);
    RefreshView();
    return true;
}

void FrmGrafFix::MnuSaveGraf_Click()
{
    RunFileMenuCommand(QStringLiteral("MnuSaveGraf_Click"), [this] {
        const TextFileResult r = SaveImageThroughDialog(*this, *PicCrv);
        if (!r.ok)
            ErroreInSub(QStringLiteral("MnuSaveGraf_Click"), vb::ErrPathFile,
                        vbErrorDescription(vb::ErrPathFile) + QStringLiteral(" (") + r.error + QStringLiteral(")"));
    });
}

void FrmGrafFix::MnuSaveValues_Click()
{
    // The inner function runs with the chosen file name. Its result is dropped because
    // SalvaValoriSonda has already reported any error itself.
    RunFileMenuCommand(QStringLiteral("MnuSaveValues_Click"),
                       [this] { SaveValuesThroughDialog(*this, [this](const QString &n) { SalvaValoriSonda(n); }); });
}

void FrmGrafFix::MnuLoadValues_Click()
{
    RunFileMenuCommand(QStringLiteral("MnuLoadValues_Click"),
                       [this] { LoadValuesThroughDialog(*this, [this](const QString &n) { CaricaValoriSonda(n); }); });
}
