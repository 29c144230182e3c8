/*
 * Shows a sixteen-point transfer curve as a plot and as rows of text fields, lets the user edit
 * it, and sends it to the device. The fields hold the curve: points() takes a snapshot of them,
 * the curve functions work on the snapshot, and the result is written back to the fields.
 * TipoCurva decides what may be edited: all Y values for type 3, points 2 to 15 for type 15, none
 * otherwise. Activation loads the Y fields from the curve table, and deactivation or closing
 * stores them again for types 3 and 15. TabellaNonInviata follows edits that the device has not
 * received, and closing asks first while it is set.
 */
#include "device/ui/frm_table.h"

#include "chart/ui/plot_surface.h"
#include "common/cp1252.h"
#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/ui/window_place.h"
#include "common/vb.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/curve_check.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/param_editing.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/text_helpers.h"
#include "params/ui/frm_send_par.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// The low byte is red, so 0x00FFFF is yellow here, where the RRGGBB order would make it cyan.
constexpr uint32_t kYellow = 0x00FFFF; // (255, 255, 0)
const QString kTblFilter = QStringLiteral("Formato TBL (*.tbl) |*.tbl");
const QString kTxtFilter = QStringLiteral("Formato TXT (*.txt) |*.txt");

// The two-decimal text also serves for comparing: a drag that moves a point by less than the
// second decimal shows gives the same text and does not count as an edit.
QString fmt2(double v) { return Format(v, QStringLiteral("0.00")); }

// A read-only field still shows its text normally and can take the focus. CommitY and
// PicCrv_MouseMove test the read-only state, so locking here also stops edits through the plot.
void setLocked(QLineEdit *e, bool locked, bool border)
{
    e->setReadOnly(locked);
    e->setFrame(border);
}

} // namespace

FrmTable::DialogHooks &FrmTable::dialogHooks()
{
    // Built at the first call, so the hooks exist even when they are first asked for during static
    // initialisation.
    static DialogHooks h;
    return h;
}

// Tests start without any hook installed.
static const RunStateReset reset_dialogHooks([] { FrmTable::dialogHooks() = {}; });

// The Y fields are created without text; they get their values when showEvent runs FormActivate
// for the first time.
FrmTable::FrmTable(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Transfer Function Curve"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *layout = new QVBoxLayout(this);
    MenuBar = namedWidget<QMenuBar>(this, QStringLiteral("MenuBar"));
    MnuFile = namedWidget<QMenu>(MenuBar, QStringLiteral("MnuFile"), QStringLiteral("File"));
    MnuLoad = MnuFile->addAction(QStringLiteral("Load Table"));
    MnuLoad->setObjectName(QStringLiteral("MnuLoad"));
    MnuSave = MnuFile->addAction(QStringLiteral("Save Table"));
    MnuSave->setObjectName(QStringLiteral("MnuSave"));
    MnuTCurve = MnuFile->addAction(QStringLiteral("Load Theoric Curve"));
    MnuTCurve->setObjectName(QStringLiteral("MnuTCurve"));
    MenuBar->addMenu(MnuFile);
    layout->setMenuBar(MenuBar);
    connect(MnuLoad, &QAction::triggered, this, [this] { MnuLoad_Click(); });
    connect(MnuSave, &QAction::triggered, this, [this] { MnuSave_Click(); });
    connect(MnuTCurve, &QAction::triggered, this, [this] { MnuTCurve_Click(); });

    MnuPoint = namedWidget<QMenu>(this, QStringLiteral("MnuPoint"));
    MnuSetPoint = MnuPoint->addAction(QStringLiteral("Set"));
    MnuSetPoint->setObjectName(QStringLiteral("MnuSetPoint"));
    // The two actions are not in an exclusive group, so PicCrv_MouseUp has to keep exactly one of
    // them checked.
    MnuSetPoint->setCheckable(true);
    MnuAutoPoint = MnuPoint->addAction(QStringLiteral("Auto"));
    MnuAutoPoint->setObjectName(QStringLiteral("MnuAutoPoint"));
    MnuAutoPoint->setCheckable(true);

    // The plot with its two caption strips.
    auto *plotRow = new QGridLayout;
    picAsseY = namedWidget<QWidget>(this, QStringLiteral("picAsseY"));
    picAsseY->setFixedWidth(22);
    PicCrv = named(new PlotSurface(this), QStringLiteral("PicCrv"));
    PicCrv->setMinimumSize(500, 350);
    PicAsseX = namedWidget<QWidget>(this, QStringLiteral("PicAsseX"));
    PicAsseX->setFixedHeight(22);
    plotRow->addWidget(picAsseY, 0, 0);
    plotRow->addWidget(PicCrv, 0, 1);
    plotRow->addWidget(PicAsseX, 1, 1);
    layout->addLayout(plotRow, 1);
    logoX_.DrawingObject(PicAsseX);
    logoX_.SetDirHor();
    logoY_.DrawingObject(picAsseY);
    logoY_.SetDirVer();

    auto *mouseRow = new QHBoxLayout;
    LbX = namedWidget<QLabel>(this, QStringLiteral("LbX"));
    LbY = namedWidget<QLabel>(this, QStringLiteral("LbY"));
    LbDialog = namedWidget<QLabel>(this, QStringLiteral("LbDialog"));
    mouseRow->addWidget(LbX);
    mouseRow->addWidget(LbY);
    mouseRow->addWidget(LbDialog, 1);
    layout->addLayout(mouseRow);

    FrameTranFuncCurve = namedWidget<QGroupBox>(this, QStringLiteral("FrameTranFuncCurve"), QStringLiteral("Curve Data"));
    FrameTranFuncCurve->setAutoFillBackground(true);
    auto *grid = new QGridLayout(FrameTranFuncCurve);
    grid->setSpacing(2);
    LabelX = namedWidget<QLabel>(FrameTranFuncCurve, QStringLiteral("LabelX"), QStringLiteral("X %"));
    LabelX->setAutoFillBackground(true);
    LCfg_Param_51_66 = namedWidget<QLabel>(FrameTranFuncCurve, QStringLiteral("LCfg_Param_51_66"), QStringLiteral("Y %"));
    LCfg_Param_51_66->setAutoFillBackground(true);
    LbUsr = namedWidget<QLabel>(FrameTranFuncCurve, QStringLiteral("LbUsr"), QStringLiteral("Usr"));
    grid->addWidget(LabelX, 0, 0);
    grid->addWidget(LCfg_Param_51_66, 1, 0);
    grid->addWidget(LbUsr, 2, 0);
    // TabellaCurva only lends its space for the X texts here. FormActivate later overwrites it
    // with the Y values of the selected type. Its entries are used from 1 to 16, like the field
    // arrays.
    GetCurveTable(0, TabellaCurva);
    for (int i = 1; i <= 16; ++i) {
        // The X positions are those of the linear curve until a table file
        // is loaded; they are never edited by hand.
        auto *x = namedElement(TX, FrameTranFuncCurve, QStringLiteral("TX"), i, fmt2(TabellaCurva[size_t(i)]));
        x->setReadOnly(true);
        auto *y = namedElement(TY, FrameTranFuncCurve, QStringLiteral("TY"), i);
        y->setReadOnly(true);
        auto *u = namedElement(TXUsr, FrameTranFuncCurve, QStringLiteral("TXUsr"), i);
        for (QLineEdit *e : {x, y, u})
            e->setMinimumWidth(44);
        grid->addWidget(x, 0, i);
        grid->addWidget(y, 1, i);
        grid->addWidget(u, 2, i);
        y->installEventFilter(this);
        // The signal fires for setText as well as for typing. eventFilter clears the flag on
        // FocusIn, so CommitY can tell whether the text changed since the field got the focus.
        connect(y, &QLineEdit::textChanged, this, [this] { TestoModificato = true; });
    }
    layout->addWidget(FrameTranFuncCurve);

    auto *bottom = new QGridLayout;
    LbSetPoint = namedWidget<QLabel>(this, QStringLiteral("LbSetPoint"), QStringLiteral("Manual Setpoint"));
    TReqPos = namedWidget<QLineEdit>(this, QStringLiteral("TReqPos"));
    LbProbeValue = namedWidget<QLabel>(this, QStringLiteral("LbProbeValue"), QStringLiteral("Probe Value"));
    TProbe = namedWidget<QLineEdit>(this, QStringLiteral("TProbe"));
    TProbe->setReadOnly(true);
    bottom->addWidget(LbSetPoint, 0, 0);
    bottom->addWidget(TReqPos, 0, 1);
    bottom->addWidget(LbProbeValue, 1, 0);
    bottom->addWidget(TProbe, 1, 1);
    CmdFbLWz = namedWidget<QPushButton>(this, QStringLiteral("CmdFbLWz"), QStringLiteral("FB Lin. Wizard"));
    CmdInvia = namedWidget<QPushButton>(this, QStringLiteral("CmdInvia"), QStringLiteral("Send"));
    CmdEsc = namedWidget<QPushButton>(this, QStringLiteral("CmdEsc"), QStringLiteral("Close"));
    LbNonInviata =
        namedWidget<QLabel>(this, QStringLiteral("LbNonInviata"), QStringLiteral("Table not sent to the device"));
    LbNonInviata->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    LbNonInviata->setVisible(false);
    TReqPos->setMaximumWidth(90);
    TProbe->setMaximumWidth(90);
    bottom->setColumnStretch(2, 1);
    bottom->addWidget(CmdFbLWz, 0, 3);
    bottom->addWidget(CmdInvia, 0, 4);
    bottom->addWidget(CmdEsc, 0, 5);
    bottom->addWidget(LbNonInviata, 1, 3, 1, 3, Qt::AlignRight);
    layout->addLayout(bottom);
    connect(CmdInvia, &QPushButton::clicked, this, [this] { CmdInvia_Click(); });
    connect(CmdFbLWz, &QPushButton::clicked, this, [this] { CmdFbLWz_Click(); });
    connect(CmdEsc, &QPushButton::clicked, this, [this] { CmdEsc_Click(); });
    // Releasing the mouse on the field opens the entry dialog, with the field's text as its
    // preset.
    onMouseRelease(TReqPos, [this] { TReqPos_Commit(); });

    // The plot takes the keys it has the focus for: its Escape is the
    // window's too.
    connect(PicCrv, &PlotSurface::keyDown, this, [this](int code, int shift) {
        if (code == 27 && shift == 0)
            pressClose();
    });
    connect(PicCrv, &PlotSurface::mouseDown, this,
            [this](int b, int s, double x, double y) { PicCrv_MouseDown(b, s, x, y); });
    connect(PicCrv, &PlotSurface::mouseMove, this,
            [this](int b, int s, double x, double y) { PicCrv_MouseMove(b, s, x, y); });
    connect(PicCrv, &PlotSurface::mouseUp, this,
            [this](int b, int s, double x, double y) { PicCrv_MouseUp(b, s, x, y); });

    PuntoImpostato.fill(true);
    curve::SetPlotScale(*PicCrv);
    PicCrv->BackColor(kWhite);
    logoY_.Caption(QStringLiteral("Requested Position (%)"));
    logoX_.Caption(QStringLiteral("     Signal Position (%)"));
    MostraControlliFbLin(false);
}

// The values are copied as text, not as numbers, so that callers can compare the ty of two
// snapshots to learn whether a step changed anything that is shown. Index 0 is not filled.
curve::CurvePoints FrmTable::points() const
{
    curve::CurvePoints p;
    for (int i = 1; i <= 16; ++i) {
        p.tx[size_t(i)] = TX(i)->text();
        p.ty[size_t(i)] = TY(i)->text();
        p.set[size_t(i)] = PuntoImpostato[size_t(i)];
    }
    return p;
}

// Writes back the Y texts and the Set marks only; a change to the X texts of the snapshot would be
// lost.
void FrmTable::setPoints(const curve::CurvePoints &p)
{
    for (int i = 1; i <= 16; ++i) {
        // Setting an equal text would still clear the field's selection and undo history and move
        // its cursor.
        if (TY(i)->text() != p.ty[size_t(i)])
            TY(i)->setText(p.ty[size_t(i)]);
        PuntoImpostato[size_t(i)] = p.set[size_t(i)];
    }
}

curve::PlotInput FrmTable::plotInput(const curve::CurvePoints &p) const
{
    curve::PlotInput in;
    // The result keeps the address of p, so the caller's snapshot must outlive it. Passing the
    // temporary from points() directly into a stored PlotInput would leave a dangling pointer.
    in.points = &p;
    in.type = TipoCurva;
    in.theoretical = CurvaTeorica;
    in.xLeft = AsseXSinistra;
    in.xRight = AsseXDestra;
    in.unit = AsseXUnita;
    if (formLoaded<frmMain>()) {
        frmMain &m = form<frmMain>();
        in.levels.closeMode = GetCmbCfgParamValue(79);
        in.levels.openMode = GetCmbCfgParamValue(80);
        // A level is handed on only when its field exists and holds a number; otherwise the flag
        // and the level keep their defaults.
        if (m.TCfg_Param.exists(77) && IsNumeroPunto(m.TCfg_Param(77)->text())) {
            in.levels.closeIsNumber = true;
            in.levels.closeLevel = ValPuntoSingle(m.TCfg_Param(77)->text());
        }
        if (m.TCfg_Param.exists(78) && IsNumeroPunto(m.TCfg_Param(78)->text())) {
            in.levels.openIsNumber = true;
            in.levels.openLevel = ValPuntoSingle(m.TCfg_Param(78)->text());
        }
    }
    return in;
}

// Changing a field or a mark does not redraw the plot by itself, so the handlers call this after
// their edits.
void FrmTable::DisegnaTabella()
{
    const curve::CurvePoints p = points();
    curve::DisegnaTabella(*PicCrv, plotInput(p));
}

void FrmTable::paintCaptions()
{
    logoX_.Draw();
    logoY_.Draw();
}

// Hiding keeps the gauge texts, and CmdFbLWz_Click offers the first and the last of them as
// presets.
void FrmTable::MostraControlliFbLin(bool show)
{
    for (QWidget *w : std::initializer_list<QWidget *>{CmdFbLWz, LbSetPoint, TReqPos, LbProbeValue, TProbe, LbUsr})
        w->setVisible(show);
    for (int i = 1; i <= 16; ++i)
        TXUsr(i)->setVisible(show);
}

// Runs when the window is shown and again when it becomes active, so one opening can run it twice.
// Edits of types 3 and 15 survive the reload because Form_Deactivate has stored them before.
void FrmTable::FormActivate()
{
    const int16_t type = GetCmbCfgParamValue(26);
    // The Set marks are the user's work: they survive returning from the
    // entry dialogs, and go when the window was closed or the type changed.
    const bool clearMarks = hiddenSinceActivate_ || type != shownType_;
    TipoCurva = type;
    GetCurveTable(TipoCurva, TabellaCurva);
    for (int i = 1; i <= 16; ++i) {
        TY(i)->setText(fmt2(TabellaCurva[size_t(i)]));
        if (clearMarks)
            PuntoImpostato[size_t(i)] = false;
    }
    hiddenSinceActivate_ = false;
    shownType_ = type;
    // A fixed curve shows the device's own table again: nothing of the
    // user's is left unsent. The user curve keeps its edits through the
    // store, and with them their mark.
    if (TipoCurva != 3 && TipoCurva != 15)
        setNonInviata(false);
    // Must follow the loading loop: for type 15 it replaces the loaded end values with the fixed
    // ones.
    ImpostaTipoCurva();
    DisegnaTabella();
}

// Takes over a changed split range or inversion from the main window. For type 15 the axis stays
// at 0 to 100 and only the redraw happens.
void FrmTable::AggiornaAsseX()
{
    asseXDaFinestra();
    DisegnaTabella();
}

void FrmTable::asseXDaFinestra()
{
    if (TipoCurva != 15 && formLoaded<frmMain>()) {
        frmMain &m = form<frmMain>();
        // Turns a percentage of the signal range into mA: 25 gives 4 + 16 * 25 / 100 = 8, and 100
        // gives 20. A missing field or a text that is no number gives the end passed as none.
        auto limit = [&m](int index, double none) {
            if (!m.TCfg_Param.exists(index) || !IsNumeroPunto(m.TCfg_Param(index)->text()))
                return none;
            return 4 + 16 * ValPunto(m.TCfg_Param(index)->text()) / 100;
        };
        AsseXSinistra = float(limit(33, 4));
        AsseXDestra = float(limit(34, 20));
        // With inversion the ends change places: 8 on the left and 20 on the right become 20 and
        // 8.
        if (m.maInversion())
            std::swap(AsseXSinistra, AsseXDestra);
    }
}

// Sets captions, axis, locks and visible controls for TipoCurva. It also drops the selected point,
// a begun straight line and the status text, so a caller that still needs the selection must copy
// it first.
void FrmTable::ImpostaTipoCurva()
{
    showStatus(Status::None);
    PuntoSelezionato = -1;
    InizioRetta = -1;
    FineRetta = -1;
    const bool fb = TipoCurva == 15;
    if (fb) {
        logoX_.Caption(QStringLiteral("     Ext Reference Position (%)"));
        logoY_.Caption(QStringLiteral("Actual Position (%)"));
        AsseXSinistra = 0;
        AsseXDestra = 100;
        AsseXUnita = QStringLiteral("%");
    } else {
        logoX_.Caption(QStringLiteral("     Signal Position (%)"));
        logoY_.Caption(gAsseXTabella.isEmpty() ? QStringLiteral("Requested Position (%)") : gAsseXTabella);
        AsseXUnita = QStringLiteral("mA");
        // These ends remain when the main window is not loaded; otherwise asseXDaFinestra replaces
        // them at the end of this method.
        AsseXSinistra = 4;
        AsseXDestra = 20;
    }
    const uint32_t band = fb ? kYellow : kWhite;
    for (cLogo *l : {&logoX_, &logoY_}) {
        // Equal start and end colours give a plain band without a gradient.
        l->StartColor(band);
        l->EndColor(band);
    }
    paintCaptions();
    MostraControlliFbLin(fb);
    FrameTranFuncCurve->setMinimumHeight(fb ? 100 : 80);
    {
        EventBlock block; // the program writes the fixed ends
        for (int i = 1; i <= 16; ++i) {
            if (fb)
                setLocked(TY(i), i == 1 || i == 16, i != 1 && i != 16);
            else
                setLocked(TY(i), TipoCurva != 3, TipoCurva == 3);
        }
        // Points 1 and 16 of this curve are fixed, so whatever the store or a loaded file put
        // there gives way to 0 and 100.
        if (fb) {
            TY(1)->setText(QStringLiteral("0.0"));
            TY(16)->setText(QStringLiteral("100.0"));
        }
    }
    // The end labels follow the main window's split range.
    asseXDaFinestra();
}

// Tests y against the fields as they stand now and returns the value to use, which may differ from
// y. Nothing is written; the caller sets the field.
float FrmTable::PuntoYVerificato(int16_t ip, float y) const { return curve::neighbourRule(points(), TipoCurva, ip, y); }

void FrmTable::GeneraRetta(int16_t &iStart, int16_t &iEnd)
{
    curve::CurvePoints p = points();
    curve::straightLine(p, iStart, iEnd);
    setPoints(p);
}

void FrmTable::RicalcolaPuntiAuto()
{
    // PicCrv_MouseUp offers the choice between Set and Auto for type 15 only, so the points of the
    // other types are left alone.
    if (TipoCurva != 15)
        return;
    curve::CurvePoints p = points();
    curve::recomputeAutoPoints(p);
    setPoints(p);
}

// A plain click selects a point for dragging or for the menu. The first Shift click marks the
// start of a straight line and the next one its end. The start is kept, so further Shift clicks
// draw again from the same point until a plain click clears it.
void FrmTable::SelezionaPunto(double x, double y, int shift)
{
    PuntoSelezionato = -1;
    // The old selection is already gone here, so without MfyPoint a drag finds no point to move.
    if (!MfyPoint)
        return;
    for (int16_t i = 1; i <= 16; ++i) {
        // Taken anew for each point, because a line drawn in an earlier pass may have moved the
        // points still to be tested.
        const curve::CurvePoints p = points();
        const double dx = x - p.x(i), dy = y - p.y(i);
        // The reach is the square root of 5, about 2.2 plot units. A click 1 across and 1.5 up
        // from a point gives 1 + 2.25 = 3.25 and hits; 2 across and 1 up gives exactly 5 and
        // misses. The loop goes on after a hit, so of two points in reach a plain click selects
        // the one with the higher index.
        if (dx * dx + dy * dy < 5) {
            if (shift == 1) {
                if (InizioRetta == -1) {
                    InizioRetta = i;
                } else {
                    FineRetta = i;
                    // A line through points that already lie on it changes no text and does not
                    // count as an unsent edit.
                    const auto before = points().ty;
                    GeneraRetta(InizioRetta, FineRetta);
                    if (points().ty != before)
                        setNonInviata(true);
                    DisegnaTabella();
                }
            } else {
                PuntoSelezionato = i;
                InizioRetta = -1;
                FineRetta = -1;
            }
        }
    }
}

// Any button selects, and PicCrv_MouseUp depends on that: its menu for button 2 acts on the point
// selected here.
void FrmTable::PicCrv_MouseDown(int button, int shift, double x, double y)
{
    Q_UNUSED(button);
    SelezionaPunto(x, y, shift);
    DisegnaTabella();
}

void FrmTable::PicCrv_MouseMove(int button, int shift, double x, double y)
{
    Q_UNUSED(shift);
    // A drag can leave the plot while the button is held, so the position is limited to the 0 to
    // 100 range before it is used.
    x = std::clamp(x, 0.0, 100.0);
    y = std::clamp(y, 0.0, 100.0);
    // Points move only up and down. The read-only test keeps the fixed curves and the two fixed
    // ends of type 15 from being dragged.
    if (button == 1 && PuntoSelezionato >= 1 && PuntoSelezionato <= 16 && !TY(PuntoSelezionato)->isReadOnly()) {
        const float v = PuntoYVerificato(PuntoSelezionato, float(y));
        if (TY(PuntoSelezionato)->text() != fmt2(v))
            setNonInviata(true);
        TY(PuntoSelezionato)->setText(fmt2(v));
        DisegnaTabella();
    }
    // These labels show the limited mouse position, not the value the neighbour rule gave the
    // dragged point.
    LbX->setText(QStringLiteral("X") + fmt2(x));
    LbY->setText(QStringLiteral("Y") + fmt2(y));
}

void FrmTable::PicCrv_MouseUp(int button, int shift, double x, double y)
{
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    // Points 1 and 16 have no menu because their values are fixed.
    if (button != 2 || TipoCurva != 15 || PuntoSelezionato < 2 || PuntoSelezionato > 15)
        return;
    // The copy is needed because the menu runs its own event loop, in which a change of activation
    // can call ImpostaTipoCurva and reset the selection to -1.
    const int16_t sel = PuntoSelezionato;
    MnuSetPoint->setChecked(PuntoImpostato[size_t(sel)]);
    MnuAutoPoint->setChecked(!PuntoImpostato[size_t(sel)]);
    QAction *chosen = callHookElse(
        dialogHooks().popup, [](QMenu &m) { return m.exec(QCursor::pos()); }, *MnuPoint);
    // Choosing a checkable action toggles it, so choosing "Set" on a point that is already Set
    // would uncheck it. Both checks are therefore written from the choice. A menu closed without a
    // choice leaves the checks, and so the mark, as they were.
    if (chosen == MnuSetPoint || chosen == MnuAutoPoint) {
        MnuSetPoint->setChecked(chosen == MnuSetPoint);
        MnuAutoPoint->setChecked(chosen == MnuAutoPoint);
    }
    PuntoImpostato[size_t(sel)] = MnuSetPoint->isChecked();
    const curve::CurvePoints before = points();
    // Puts the fixed ends back before the Auto points are recomputed, and ends the selection.
    ImpostaTipoCurva();
    RicalcolaPuntiAuto();
    // Only Y values go to the device, so a changed mark that moves no point leaves nothing unsent.
    if (points().ty != before.ty)
        setNonInviata(true);
    DisegnaTabella();
}

void FrmTable::CommitY(int i)
{
    // While sending, CmdInvia_Click moves the focus from field to field. Each FocusOut arrives
    // here and would otherwise rewrite the field and mark the table as edited.
    if (gAttInviaTabella || !TY.exists(i))
        return;
    QLineEdit *f = TY(i);
    if (!f->isEnabled() || f->isReadOnly())
        return;
    const float typed = ValPuntoSingle(f->text());
    const float y = PuntoYVerificato(int16_t(i), typed);
    // The status line says why the value shown is not the value typed.
    const QString why = curve::neighbourRuleReason(points(), TipoCurva, int16_t(i), typed);
    // Only a message of the neighbour rule is cleared when the value fits; the text of a failed
    // send stays readable.
    if (!why.isEmpty())
        showStatus(Status::PointRule, why);
    else if (status_ == Status::PointRule)
        showStatus(Status::None);
    f->setText(fmt2(y));
    // A typed value makes the point a Set point. Leaving a field that was not changed keeps its
    // mark.
    if (TestoModificato) {
        PuntoImpostato[size_t(i)] = true;
        setNonInviata(true);
    }
    DisegnaTabella();
}

void FrmTable::keyPressEvent(QKeyEvent *e)
{
    // Escape that no control of the window used presses "Close".
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        pressClose();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Going through the button gives Escape the same question as a click, and does nothing while the
// button is disabled.
void FrmTable::pressClose()
{
    if (CmdEsc->isEnabled())
        CmdEsc->click();
}

// Watches the Y fields: FocusIn starts a new edit, while FocusOut and Enter commit it. Enter is
// consumed, so neither the field nor the window sees it; other events go on to the field as usual.
bool FrmTable::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 1; i <= 16; ++i) {
        if (watched != TY(i))
            continue;
        if (event->type() == QEvent::FocusIn) {
            TestoModificato = false;
        } else if (event->type() == QEvent::FocusOut) {
            CommitY(i);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitY(i);
                return true;
            }
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmTable::Form_Deactivate()
{
    // The fixed curves cannot be edited, and storing them would overwrite the user's curve with
    // their values.
    if (TipoCurva != 3 && TipoCurva != 15)
        return;
    for (int16_t i = 1; i <= 16; ++i)
        SetUserCurvePoint(i, ValPuntoSingle(TY(i)->text()));
}

void FrmTable::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormActivate();
}

// Only switching the mark on clears an earlier success message. CmdInvia_Click can therefore show
// its success first and then switch the mark off without losing the text.
void FrmTable::setNonInviata(bool on)
{
    TabellaNonInviata = on;
    LbNonInviata->setVisible(on);
    // A success of an earlier send no longer speaks for the table shown.
    if (on && status_ == Status::SendCompleted)
        showStatus(Status::None);
}

void FrmTable::showStatus(Status status, const QString &text)
{
    // The kind is remembered beside the text so that setNonInviata and CommitY can remove just the
    // message that is out of date. The text argument counts only for PointRule and SendFailed.
    status_ = status;
    switch (status) {
    case Status::None: LbDialog->clear(); break;
    case Status::Sending: LbDialog->setText(QStringLiteral("Table Sending...")); break;
    case Status::SendCompleted: LbDialog->setText(QStringLiteral("Sending completed successfully")); break;
    case Status::PointRule:
    case Status::SendFailed: LbDialog->setText(text); break;
    }
}

// Returns whether the window was hidden, which closeEvent needs to know. "No" is the default
// button, so a hasty Enter keeps the window open. After "Yes", hideEvent still stores a curve of
// type 3 or 15, and its unsent mark stays for the next opening.
bool FrmTable::CmdEsc_Click()
{
    if (TabellaNonInviata && MsgBoxMessage(QStringLiteral("The table shown has not been sent to the device.") + gCrLf +
                                               QStringLiteral("Close the window all the same?"),
                                           vbYesNo | vbDefaultButton2, QStringLiteral("User Curve")) != vbYes)
        return false;
    hide();
    return true;
}

void FrmTable::closeEvent(QCloseEvent *e)
{
    // The close box asks as Close does; the program's own closing does not.
    if (e->spontaneous() && TabellaNonInviata && !CmdEsc_Click()) {
        // An ignored close event keeps the window open.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void FrmTable::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // A spontaneous hide comes from the window system, for instance on minimising. It does not
    // count as closing, so the Set marks are kept.
    if (!e->spontaneous()) {
        Form_Deactivate();
        hiddenSinceActivate_ = true;
    }
}

void FrmTable::changeEvent(QEvent *e)
{
    // An entry dialog that takes the activation makes this window store its curve, and the return
    // loads it again. Hidden windows are left to hideEvent.
    QWidget::changeEvent(e);
    // While the curve is being sent the fields are what is being written:
    // nothing reloads or stores them half way.
    if (e->type() != QEvent::ActivationChange || !isVisible() || gAttInviaTabella)
        return;
    if (isActiveWindow())
        FormActivate();
    else
        Form_Deactivate();
}

void FrmTable::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    paintCaptions();
}

void FrmTable::SetPosLimitInf(double d) { limitInf_ = d; }

void FrmTable::SetPosLimitSup(double d) { limitSup_ = d; }

void FrmTable::SetProbePosition(double d)
{
    if (!isVisible())
        return;
    // Scales the raw position to percent of the travel between the limits: with 200 and 1000, 600
    // becomes 400 * 100 / 800 = 50. Limits in reverse order work too, since both differences
    // change sign. With a limit not above 0, or a span of 1 or less, the raw value is shown, which
    // also avoids a division by zero.
    if (limitInf_ > 0 && limitSup_ > 0 && std::fabs(limitSup_ - limitInf_) > 1)
        d = (d - limitInf_) * 100 / (limitSup_ - limitInf_);
    TProbe->setText(fmt2(d));
}

// ---- sending and the gauge wizard ----------------------------------------

void FrmTable::CmdInvia_Click()
{
    // Every point passes the upload's data check first; a failure sends
    // nothing.
    for (int16_t i = 1; i <= 16; ++i) {
        if (!VerificaPuntoCurva(i, NomePuntoCurva(i), ValPuntoSingle(TY(i)->text()))) {
            showStatus(Status::SendFailed, QStringLiteral("Sending failed"));
            return;
        }
    }
    // Has to come before the loop, which runs only while gAttInviaTabella is set. The check above
    // returns before this point and so has no activity to stop.
    StartActivity(ActCurveSend);
    bool ok = true;
    int16_t sent = 0; // points the device confirmed, from point 1
    MultiExchangeOutcome loss;
    {
        MultiExchangeCommand multi;
        BusyCursorScope busy(Qt::WaitCursor);
        showStatus(Status::Sending);
        // Parameters 51 to 66 are points 1 to 16. The loop ends at the first failed exchange or
        // when gAttInviaTabella is cleared, so the device may then hold new values up to point
        // sent and its former ones after it.
        for (int16_t p = 51; p <= 66 && ok && gAttInviaTabella; ++p) {
            const int16_t i = int16_t(p - 50);
            // The focus shows the user which point is being written.
            TY(i)->setFocus();
            SetUserCurvePoint(i, ValPuntoSingle(TY(i)->text()));
            // The value sent is read back from the store, not taken from the field, so the device
            // gets what the program keeps.
            const float v = GetUserCurvePoint(i) * 100.0f;
            ok = SendCommand(130, GetParCode(p), DataText(double(CSng(v))), 5);
            if (ok)
                sent = i;
        }
        loss = multi.outcome();
    }
    // Comes after the block has ended, so the busy cursor is gone before anything is reported.
    SayPortLoss(loss);
    // Read before StopActivity ends the activity, while a cleared flag still means that the send
    // was interrupted.
    const bool aborted = !gAttInviaTabella;
    if (ok && !aborted) {
        showStatus(Status::SendCompleted);
        setNonInviata(false);
    } else {
        showStatus(Status::SendFailed, curve::partialSendText(sent, !ok));
    }
    if (aborted)
        SegnalaErrore(QStringLiteral("Table Sending aborted"), vbExclamation, QStringLiteral("User Curve"), false,
                      false, true);
    StopActivity(ActCurveSend);
}

void FrmTable::CmdFbLWz_Click()
{
    auto dialog = [](const QString &name, const QString &preset) {
        FrmSendPar &dlg = form<FrmSendPar>();
        dlg.FatMolt = 1;
        dlg.FatSlider = 10;
        dlg.FormatStr = QStringLiteral("0.0");
        dlg.LbNomePar->setText(name);
        // No command and no parameter code: the entry is wanted only as text for the gauge row,
        // unlike in TReqPos_Commit.
        dlg.HARTsetcmd = -1;
        dlg.HARTparcmd = -1;
        dlg.LimInf = -1000;
        dlg.LimSup = 1000;
        dlg.bUseOff = false;
        dlg.TParGen->setText(preset);
        // The dialog unloads itself on confirm and on cancel alike; only a
        // confirmed entry counts, a cancelled one leaves the gauge row as
        // it was.
        bool confirmed = false;
        // Slots run in the order of connection, so this one follows those the dialog connected
        // while it was built. If the dialog is still visible by then, the entry was not accepted
        // and does not count.
        QObject::connect(dlg.CmdInvia, &QPushButton::clicked, &dlg,
                         [&confirmed, d = &dlg] { confirmed = !d->isVisible(); });
        QObject::connect(dlg.CmdAnnulla, &QPushButton::clicked, &dlg, [&confirmed] { confirmed = false; });
        dlg.exec();
        // A null string means cancelled, as distinct from an empty one. A gaugeEntry hook must
        // keep to this, because the callers test isNull().
        return confirmed ? gSendParText : QString();
    };
    auto entry = [&dialog](const QString &name, const QString &preset) {
        return callHookElse(dialogHooks().gaugeEntry, dialog, name, preset);
    };
    const QString a = entry(QStringLiteral("Starting Value on Gauge"), TXUsr(1)->text());
    if (a.isNull())
        return;
    const QString b = entry(QStringLiteral("Final Value on Gauge"), TXUsr(16)->text());
    if (b.isNull())
        return;
    // A value beyond any double ("1E400") gives no row, as a span below 1.
    const std::optional<double> start = tryValWithDot(a), final = tryValWithDot(b);
    if (!start || !final)
        return;
    const std::vector<QString> row = curve::gaugeRow(*start, *final);
    // Nothing is written before both entries are known to be valid. Entry k goes to field k + 1,
    // and an empty row leaves the gauge fields as they were.
    for (size_t k = 0; k < row.size(); ++k)
        TXUsr(int(k) + 1)->setText(row[k]);
}

void FrmTable::TReqPos_Commit()
{
    // With a negative code there is nothing to address, so the dialog is not opened.
    const int32_t code = GetParCode(38);
    if (code < 0)
        return;
    FrmSendPar &dlg = form<FrmSendPar>();
    dlg.LimInf = -20;
    dlg.LimSup = 120;
    dlg.FatMolt = 100;
    dlg.FatSlider = 100;
    dlg.FormatStr = QStringLiteral("0.00");
    dlg.bUseOff = false;
    if (formLoaded<frmMain>() && form<frmMain>().LCfg_Param.exists(38))
        dlg.LbNomePar->setText(form<frmMain>().LCfg_Param(38)->text());
    dlg.TParGen->setText(TReqPos->text());
    // The dialog gets command 130, the same one CmdInvia_Click uses for the points, and the code
    // of parameter 38.
    dlg.HARTsetcmd = 130;
    dlg.HARTparcmd = code;
    // Puts the dialog a third across and three sevenths down this window: at (100, 100) with a
    // size of 900 by 700 that is (400, 400).
    placeWindow(dlg, QPoint(x() + width() / 3, y() + height() * 3 / 7));
    showEntryDialog(dlg);
}

// ---- files ------------------------------------------------------------------

void FrmTable::fileMenu(int kind)
{
    // A second request while a file dialog is open is dropped.
    if (gAttFileDialog)
        return;
    StartActivity(ActFileDialog);
    // Without this, a mouse move after the dialog could go on dragging the point selected before
    // it.
    PuntoSelezionato = -1;
    // Nothing thrown may skip StopActivity below, or the file activity would stay open.
    try {
        const QString name = form<frmMain>().ShowFileDialog(kind == 2 ? kTxtFilter : kTblFilter, kind == 1);
        if (!name.isEmpty()) {
            if (kind == 0) {
                CaricaCurvaHV(name);
                DisegnaTabella();
            } else if (kind == 1) {
                SalvaCurvaHV(name);
            } else {
                CaricaCurvaTeorica(name);
                DisegnaTabella();
            }
        }
    } catch (...) {
        // Each file operation reports its own errors.
    }
    StopActivity(ActFileDialog);
}

void FrmTable::MnuLoad_Click() { fileMenu(0); }
void FrmTable::MnuSave_Click() { fileMenu(1); }
void FrmTable::MnuTCurve_Click() { fileMenu(2); }

// Writes the table as the fields show it. The unsent mark stays as it is, since it speaks of the
// device and not of the file.
void FrmTable::SalvaCurvaHV(const QString &FileName)
{
    const TextFileResult r = writeBinaryFile(FileName, curve::curveTableBytes(points()));
    if (!r.ok)
        ErroreInSub(QStringLiteral("SalvaCurvaHV"), vb::ErrPathFile, r.error);
}

namespace {

// The file's bytes, refused unread when far larger than its kind; error
// number and text for the report otherwise ("File not found" only for a
// file that is not there).
bool readWhole(const QString &name, const TextFileKind &kind, QByteArray &bytes, int &number, QString &error)
{
    QFile f(name);
    QString why;
    bool notFound = false;
    // Only opening can report a missing file; a file that opens but cannot be read within its
    // limits gets the path error.
    if (openWithin(f, kind, why, &notFound) && readWithin(f, kind, bytes, why))
        return true;
    number = notFound ? vb::ErrFileNotFound : vb::ErrPathFile;
    error = vbErrorDescription(number) + QStringLiteral(" (") + why + QStringLiteral(")");
    return false;
}

} // namespace

// The fields are touched only after the file has been both read and parsed, so a bad file leaves
// the shown table as it was.
void FrmTable::CaricaCurvaHV(const QString &FileName)
{
    QByteArray bytes;
    QString error;
    int number = 0;
    if (!readWhole(FileName, kCurveTableKind, bytes, number, error)) {
        ErroreInSub(QStringLiteral("CaricaCurvaHV"), number, error);
        return;
    }
    const curve::FileRead r = curve::parseCurveTable(bytes, FileName);
    if (!r.ok) {
        ErroreInSub(QStringLiteral("CaricaCurvaHV"), r.errorNumber, r.error);
        return;
    }
    EventBlock block;
    // Line k fills field k + 1, and fields past the last line keep their texts. The X texts from
    // the file stay when FormActivate reloads the Y values.
    for (size_t k = 0; k < r.lines.size(); ++k) {
        TX(int(k) + 1)->setText(r.lines[k].x);
        TY(int(k) + 1)->setText(r.lines[k].y);
    }
    // A loaded table counts as unsent even when its values equal the former ones.
    setNonInviata(true);
}

void FrmTable::CaricaCurvaTeorica(const QString &FileName)
{
    QByteArray bytes;
    QString error;
    int number = 0;
    if (!readWhole(FileName, kTheoreticalCurveKind, bytes, number, error)) {
        ErroreInSub(QStringLiteral("CaricaCurvaTeorica"), number, error);
        return;
    }
    const curve::FileRead r = curve::parseTheoreticalCurve(bytes, FileName);
    if (!r.ok) {
        ErroreInSub(QStringLiteral("CaricaCurvaTeorica"), r.errorNumber, r.error);
        return;
    }
    // This curve is only drawn for comparison, through plotInput: it changes no field and no
    // unsent mark. After a failed load the earlier one stays.
    CurvaTeorica = r.theoretical;
}
