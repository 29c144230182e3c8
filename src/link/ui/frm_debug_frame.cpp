/*
 * Shows the bytes of sent and received HART frames in two panes, one row per byte with index, hex
 * and decimal, and ends the capture when the chosen stop condition holds. Frames come in through
 * the link's debug hooks and are drawn only while Capture is ticked; showFrame then empties the
 * pane, rebuilds its rows and lays out the scroll bars. Scrolling moves the row labels themselves,
 * and the pane's offset records how far. Row 0 is never deleted, because the other rows are placed
 * relative to where it now stands.
 */
#include "common/ui/window_place.h"
#include "link/ui/frm_debug_frame.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Row geometry of a pane, from the window's design in twips.
const int kIndexLeft = twipsToPixels(50);
// Smallest left edges of the value columns; the constructor moves them right when the font makes
// the column before them wider.
const int kHexLeft = twipsToPixels(500);
const int kDecLeft = twipsToPixels(950);
const int kRowTop = twipsToPixels(120);
const int kIndexWidth = twipsToPixels(270);
const int kValueWidth = twipsToPixels(405);
const int kRowHeight = twipsToPixels(255);
const int kIndexHeight = twipsToPixels(195);
const int kRowGap = twipsToPixels(25);
const int kBarRightGap = twipsToPixels(50);
const int kScrollStep = 10; // ten pixels per arrow click and per page click

// Stop-condition entries in code order (code 3 is the program's own
// receive-timer time-out).
const char *const kStopEntries[] = {"Any", "Command", "Byte Timeout", "Timer Timeout", "CRC Err", "Gen. Err", "Wrong Data"};

// Two digits with a leading zero, so 10 gives 0A and the column keeps an even width.
QString hexByte(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// One pane: its picture area, its three label arrays, its scroll bar and
// timer, and its state.
struct FrmDebugFrame::Pane {
    // The pane owns none of these: the widgets are Qt children of the window or of the box, and
    // the arrays are members of the window.
    QFrame *box = nullptr;
    ControlArray<QLabel> *index = nullptr;
    ControlArray<QLabel> *hex = nullptr;
    ControlArray<QLabel> *dec = nullptr;
    QScrollBar *bar = nullptr;
    QTimer *timer = nullptr;
    int rows = 1;          // rows shown, at least 1
    int offset = 0;        // scroll bar value now applied to the rows
    int homeTop = 0;       // top of row 0 (its decimal label) at load
    int contentHeight = 0; // scroll range of the pane
    // Label sizes: the design's, widened where the font needs more room.
    int indexWidth = 0, valueWidth = 0, rowHeight = 0, indexHeight = 0;
    // Worked out once in the constructor, then used for each row showFrame adds, so that later
    // rows line up with row 0.
    int hexLeft = 0, decLeft = 0;
};

// Builds the controls, binds each pane to its widgets, creates the permanent row 0, and connects
// the signals last, so that filling the lists runs no handler. The frame hooks are installed at
// the very end, when both panes can take a frame.
FrmDebugFrame::FrmDebugFrame(QWidget *parent) : QWidget(parent), tx_(new Pane), rx_(new Pane)
{
    setWindowTitle(QStringLiteral("Frame Debugger"));
    setObjectName(QStringLiteral("FrmDebugFrame"));

    Frame1 = new QGroupBox(this);
    CkCapture = new QCheckBox(QStringLiteral("Capture"), Frame1);
    CmbWhat = new TaggedComboBox(Frame1);
    CmbNrCmd = new TaggedComboBox(Frame1);
    LbErr = new QLabel(Frame1);
    LbErr->setMinimumWidth(twipsToPixels(975));
    CmbWhat->setMinimumWidth(twipsToPixels(1935));
    CmbNrCmd->setMinimumWidth(twipsToPixels(975));
    auto *frameRow = new QHBoxLayout(Frame1);
    frameRow->addWidget(CkCapture);
    frameRow->addWidget(CmbWhat);
    frameRow->addWidget(CmbNrCmd);
    frameRow->addWidget(LbErr);
    frameRow->addStretch(1);

    auto makeTitle = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    LbTxFrame = makeTitle(QStringLiteral("Sent Frame"));
    LbRxFrame = makeTitle(QStringLiteral("Received Frame"));
    CopyTx = new QPushButton(QStringLiteral("Copy"), this);
    CopyRx = new QPushButton(QStringLiteral("Copy"), this);
    PicBoxTx = new QFrame(this);
    PicBoxRx = new QFrame(this);
    VScrollTx = new QScrollBar(Qt::Vertical, PicBoxTx);
    VScrollRx = new QScrollBar(Qt::Vertical, PicBoxRx);
    TmrScrollTx = new QTimer(this);
    TmrScrollRx = new QTimer(this);

    auto *panes = new QHBoxLayout;
    panes->setSpacing(2 * twipsToPixels(240));
    // Both columns get the same stretch, so the two panes share the window's width equally.
    for (auto [title, copy, box] : {std::tuple{LbTxFrame, CopyTx, PicBoxTx}, std::tuple{LbRxFrame, CopyRx, PicBoxRx}}) {
        auto *column = new QVBoxLayout;
        column->setSpacing(twipsToPixels(90));
        auto *head = new QHBoxLayout;
        head->addWidget(title);
        head->addStretch(1);
        head->addWidget(copy);
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        copy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->addLayout(head);
        column->addWidget(box, 1);
        panes->addLayout(column, 1);
        box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        box->setMinimumSize(twipsToPixels(1200), twipsToPixels(900));
    }
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(twipsToPixels(240), twipsToPixels(60), twipsToPixels(240), twipsToPixels(600) - twipsToPixels(360));
    top->addWidget(Frame1);
    top->addLayout(panes, 1);
    resize(twipsToPixels(6270), twipsToPixels(5775));

    // The loop below works only through these pointers, so they must all be set before it.
    tx_->box = PicBoxTx;
    tx_->index = &LbTxIndex;
    tx_->hex = &LbTxHex;
    tx_->dec = &LbTxDec;
    tx_->bar = VScrollTx;
    tx_->timer = TmrScrollTx;
    rx_->box = PicBoxRx;
    rx_->index = &LbRxIndex;
    rx_->hex = &LbRxHex;
    rx_->dec = &LbRxDec;
    rx_->bar = VScrollRx;
    rx_->timer = TmrScrollRx;

    for (Pane *p : {tx_, rx_}) {
        const QFontMetrics fm(p->box->font());
        // Byte values need up to three digits, so a column is never narrower than 000 in the
        // pane's font plus a small margin.
        p->indexWidth = std::max(kIndexWidth, fm.horizontalAdvance(QStringLiteral("000")) + 2);
        p->valueWidth = std::max(kValueWidth, fm.horizontalAdvance(QStringLiteral("000")) + 4);
        p->rowHeight = std::max(kRowHeight, fm.height());
        p->indexHeight = std::max(kIndexHeight, fm.height());
        // Each column starts at least 4 pixels after the one before it: an index column at 3 that
        // is 40 wide puts the hex column at 47 or further right.
        p->hexLeft = std::max(kHexLeft, kIndexLeft + p->indexWidth + 4);
        p->decLeft = std::max(kDecLeft, p->hexLeft + p->valueWidth + 4);

        auto *i0 = new QLabel(QStringLiteral("0"), p->box);
        auto *h0 = new QLabel(p->box);
        auto *d0 = new QLabel(p->box);
        i0->setGeometry(kIndexLeft, kRowTop, p->indexWidth, p->indexHeight);
        h0->setGeometry(p->hexLeft, kRowTop, p->valueWidth, p->rowHeight);
        d0->setGeometry(p->decLeft, kRowTop, p->valueWidth, p->rowHeight);
        p->index->add(0, i0);
        p->hex->add(0, h0);
        p->dec->add(0, d0);
        p->rows = 1;
        p->offset = 0;
        // The unscrolled position of row 0. Later code compares against it to tell whether the
        // pane is scrolled.
        p->homeTop = d0->y();

        p->bar->move(p->bar->x(), 0);
        p->bar->setRange(0, 0);
        p->bar->setValue(0);
        p->bar->setTracking(false); // a drag re-positions through the timer
        p->bar->hide();
        p->timer->setInterval(100);
        p->timer->setSingleShot(false);
        // The bar is placed by hand and not by a layout, so the window has to see the box's
        // resizes to move it.
        p->box->installEventFilter(this);

        // With tracking off this comes when a drag ends, or at once for arrow and page clicks. If
        // the timer has already applied the final position, the difference is 0 and no row moves.
        connect(p->bar, &QScrollBar::valueChanged, this, [this, p](int value) { scrollPane(*p, value); });
        // Starts the timer only when it is idle, so the many moves of a drag become at most one
        // repositioning per 100 ms, while a steady drag still cannot put it off.
        connect(p->bar, &QScrollBar::sliderMoved, this, [p](int) {
            if (!p->timer->isActive())
                p->timer->start();
        });
        // Reads sliderPosition and not value, since value keeps its old number until the slider is
        // released.
        connect(p->timer, &QTimer::timeout, this, [this, p] {
            p->timer->stop();
            scrollPane(*p, p->bar->sliderPosition());
        });
    }
    connect(CopyTx, &QPushButton::clicked, this, [this] { copyPane(*tx_); });
    connect(CopyRx, &QPushButton::clicked, this, [this] { copyPane(*rx_); });

    // The list index is used as the stop code, so the entries must stay in code order.
    for (const char *entry : kStopEntries)
        CmbWhat->addItem(QString::fromLatin1(entry));
    CmbNrCmd->addItem(QStringLiteral("151"));
    CmbNrCmd->addItem(QStringLiteral("152"));
    CmbWhat->setCurrentIndex(0);
    CmbNrCmd->setCurrentIndex(0);
    CmbNrCmd->Tag = QStringLiteral("0");
    // Called directly because the signal is not connected yet; it sets the Tag that stopCode reads
    // and hides the command list.
    onWhatSelected(0);
    connect(CmbWhat, &QComboBox::currentIndexChanged, this, [this](int i) { onWhatSelected(i); });
    connect(CmbNrCmd, &QComboBox::currentIndexChanged, this, [this](int i) { CmbNrCmd->Tag = QString::number(i); });
    connect(CkCapture, &QCheckBox::stateChanged, this, [this](int) { onCaptureChanged(); });

    installFrameDebugger();
}

// Frees only the two state records; the labels, bars and timers go with the window as its Qt
// children.
FrmDebugFrame::~FrmDebugFrame()
{
    delete tx_;
    delete rx_;
}

FrmDebugFrame::Pane &FrmDebugFrame::pane(bool tx) { return tx ? *tx_ : *rx_; }
const FrmDebugFrame::Pane &FrmDebugFrame::pane(bool tx) const { return tx ? *tx_ : *rx_; }

int FrmDebugFrame::rowCount(bool tx) const { return pane(tx).rows; }
int FrmDebugFrame::scrollOffset(bool tx) const { return pane(tx).offset; }
int FrmDebugFrame::contentHeight(bool tx) const { return pane(tx).contentHeight; }
int FrmDebugFrame::homeTop(bool tx) const { return pane(tx).homeTop; }

bool FrmDebugFrame::Capturing() const { return CkCapture->isChecked(); }

// The code comes from the Tag that onWhatSelected writes, not from the list itself, so the two
// must be kept in step.
int FrmDebugFrame::stopCode() const { return static_cast<int>(Val(CmbWhat->Tag)); }

// Clamped before it is narrowed to 16 bits: 40000 becomes 32767, where a plain cast would wrap it
// to a negative code.
QString FrmDebugFrame::statusText(int errCode)
{
    return QString::fromLatin1(FrameVerdictText(static_cast<int16_t>(std::clamp(errCode, -32768, 32767))));
}

void FrmDebugFrame::onWhatSelected(int index)
{
    CmbWhat->Tag = QString::number(index);
    CmbNrCmd->setVisible(index == StopCommand);
}

void FrmDebugFrame::onCaptureChanged()
{
    if (!CkCapture->isChecked())
        return; // ending a capture keeps what is on screen
    emptyPane(*tx_);
    emptyPane(*rx_);
    LbErr->clear();
}

// Removes every row but row 0 and blanks row 0's values. The scroll offset
// stays applied to row 0.
void FrmDebugFrame::emptyPane(Pane &p)
{
    // Deletes from the last row down: with 5 rows, rows 4, 3, 2 and 1 go and rows ends at 1.
    while (p.rows >= 2) {
        --p.rows;
        delete (*p.index)(p.rows);
        delete (*p.hex)(p.rows);
        delete (*p.dec)(p.rows);
    }
    // Row 0's labels are fetched before the arrays are replaced, then put back. Replacing the
    // arrays drops the pointers to the rows just deleted.
    QLabel *i0 = (*p.index)(0);
    QLabel *h0 = (*p.hex)(0);
    QLabel *d0 = (*p.dec)(0);
    *p.index = ControlArray<QLabel>();
    *p.hex = ControlArray<QLabel>();
    *p.dec = ControlArray<QLabel>();
    p.index->add(0, i0);
    p.hex->add(0, h0);
    p.dec->add(0, d0);
    h0->clear();
    d0->clear();
    updateScrollVisibility(p);
}

// Draws one frame into a pane, replacing what was there. A length of 0 leaves a single row with
// blank values; a length of 1 uses row 0 alone and adds no labels.
void FrmDebugFrame::showFrame(Pane &p, std::span<const uint8_t> bytes, int l)
{
    // The count never reaches past the bytes the caller's buffer holds.
    l = std::clamp(l, 0, static_cast<int>(std::min<size_t>(bytes.size(), 100000)));
    emptyPane(p);
    if (l >= 2) {
        const QLabel *h0 = (*p.hex)(0);
        const int pitch = h0->height() + kRowGap;
        for (int i = 1; i < l; ++i) {
            // Counted from where row 0 stands now, so new rows match a scrolled pane: with row 0
            // at -32 and a pitch of 20, row 3 goes to 28.
            const int top = h0->y() + i * pitch;
            auto *li = new QLabel(QString::number(i), p.box);
            auto *lh = new QLabel(p.box);
            auto *ld = new QLabel(p.box);
            li->setGeometry(kIndexLeft, top, p.indexWidth, p.indexHeight);
            lh->setGeometry(p.hexLeft, top, p.valueWidth, p.rowHeight);
            ld->setGeometry(p.decLeft, top, p.valueWidth, p.rowHeight);
            // A child created after its parent is on screen stays hidden until it is shown
            // explicitly.
            li->show();
            lh->show();
            ld->show();
            p.index->add(i, li);
            p.hex->add(i, lh);
            p.dec->add(i, ld);
            p.rows = i + 1;
        }
        // Measured from row 0's home position, so that a scrolled pane
        // does not shrink (or turn negative) its own range; held in an int,
        // so the longest frames scroll over their whole length.
        p.contentHeight = pitch * (p.rows + 1) + p.homeTop;
        // Must follow the new contentHeight, which becomes the bar's maximum.
        layoutPanes();
    }
    for (int i = 0; i < l; ++i) {
        (*p.dec)(i)->setText(QString::number(bytes[size_t(i)]));
        (*p.hex)(i)->setText(hexByte(bytes[size_t(i)]));
    }
}

void FrmDebugFrame::VisualizzaTxFrame(std::span<const uint8_t> Txf, int l) { showFrame(*tx_, Txf, l); }

void FrmDebugFrame::VisualizzaRxFrame(std::span<const uint8_t> Rxf, int l, const QString &StrErr)
{
    LbErr->setText(StrErr);
    showFrame(*rx_, Rxf, l);
}

// Ends the capture only once the sent pane holds a frame of two bytes or more; until then a stop
// condition passes without effect. Unticking the box leaves both panes as they are.
void FrmDebugFrame::StopCapture()
{
    if (tx_->rows > 1)
        CkCapture->setChecked(false);
}

// The frame is drawn before the capture stops, so the one that met the condition is the last on
// screen.
void FrmDebugFrame::ShowParsedFrame(const HartFrameRec &rec)
{
    if (!Capturing())
        return;
    const bool stop = FrameStopConditionHolds(stopCode(), rec, static_cast<int>(Val(CmbNrCmd->currentText())));
    VisualizzaRxFrame(rec.RxBuf, rec.RxCount, statusText(rec.ErrCode));
    if (stop)
        StopCapture();
}

// Checks measured values against fixed limits, and acts only under the Any and Wrong Data
// conditions. Both limits are allowed values: a requested position of 4998 passes, 4997 stops the
// capture.
void FrmDebugFrame::DebugValori(std::span<const int32_t> valgraf)
{
    if (!Capturing())
        return;
    const int code = stopCode();
    if (code != StopAny && code != StopWrongData)
        return;
    struct Range { size_t element; int32_t low, high; };
    static const Range ranges[] = {
        {1, 1000, 9000},   // actual position, 0.01 %
        {2, 4998, 5002},   // requested position, 0.01 %
        {3, 0, 10000},     // supply pressure
        {4, 0, 10000},     // first actuator pressure
        {5, -1000, 10000}, // second actuator pressure
    };
    // Elements the caller did not supply are skipped. Several values out of range do no harm, as
    // unticking an unticked box changes nothing.
    for (const Range &r : ranges) {
        if (r.element >= valgraf.size())
            continue;
        const int32_t v = valgraf[r.element];
        if (v < r.low || v > r.high)
            StopCapture();
    }
}

// Places the window only when it was hidden, so one already open stays where the user moved it.
void FrmDebugFrame::showAtScreenCorner()
{
    const bool wasVisible = isVisible();
    show(); // first, so that the outer size includes the window frame
    if (wasVisible)
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The bottom-right corner of the area the panels leave free.
    const QRect area = screen->availableGeometry();
    const QMargins m = windowFrameMargins(*this);
    const QSize outer = size().grownBy(m);
    placeWindow(*this, QPoint(area.left() + area.width() - outer.width(),
                              area.top() + area.height() - outer.height() - twipsToPixels(450)));
}

// One line per row with index, tab, decimal value, tab and CR LF; the hex column is left out. An
// empty pane still gives one line, for row 0.
QString FrmDebugFrame::paneText(bool tx) const
{
    const Pane &p = pane(tx);
    QString text;
    for (int i = 0; i < p.rows; ++i)
        text += QString::number(i) + QLatin1Char('\t') + (*p.dec)(i)->text() + QStringLiteral("\t\r\n");
    return text;
}

void FrmDebugFrame::copyPane(const Pane &p)
{
    try {
        QClipboard *clip = QGuiApplication::clipboard();
        clip->clear();
        clip->setText(paneText(&p == tx_));
    } catch (...) {
        ErroreInSub(&p == tx_ ? QStringLiteral("CopyTx_Click") : QStringLiteral("CopyRx_Click"));
    }
}

// Scroll bars of both panes: shown when rows lie outside the pane, placed
// along the pane's right edge, range over the pane's content.
void FrmDebugFrame::layoutPanes()
{
    layoutScrollBar(*tx_);
    layoutScrollBar(*rx_);
}

// Decides visibility first, then places the bar only if it is wanted.
void FrmDebugFrame::layoutScrollBar(Pane &p)
{
    updateScrollVisibility(p);
    // Asked relative to the box, because isVisible would be false for as long as the window itself
    // is hidden.
    if (!p.bar->isVisibleTo(p.box))
        return;
    const int barWidth = std::max(1, p.bar->sizeHint().width());
    const int left = p.box->width() - barWidth - kBarRightGap;
    const int height = p.box->height();
    if (left < 0 || height <= 0)
        return; // a window made too small: nothing to place
    p.bar->setGeometry(left, 0, barWidth, height);
    // Qt pulls the value into a shrunken range and signals the change, which would move the rows.
    // With an offset of 300 and a content height of 120, the maximum therefore stays 300.
    p.bar->setMinimum(0);
    // The offset now applied stays in range: a shorter frame shown while the
    // pane is scrolled keeps its rows where they are until the user scrolls.
    p.bar->setMaximum(std::max(p.contentHeight, p.offset));
    p.bar->setSingleStep(kScrollStep);
    p.bar->setPageStep(kScrollStep);
}

// The bar shows when the last row ends below the pane or when row 0 is above its home. The second
// test keeps it there for a short frame in a scrolled pane, so the user can scroll back.
void FrmDebugFrame::updateScrollVisibility(Pane &p)
{
    const QLabel *last = (*p.dec)(p.rows - 1);
    const QLabel *first = (*p.dec)(0);
    const bool outside = last->y() + last->height() > p.box->height() || first->y() < p.homeTop;
    p.bar->setVisible(outside);
}

// Moves the labels by the difference from the offset already applied: going from 0 to 40 gives
// -40, so the rows move up.
void FrmDebugFrame::scrollPane(Pane &p, int value)
{
    const int delta = p.offset - value;
    if (delta != 0) {
        for (int i = 0; i < p.rows; ++i)
            for (ControlArray<QLabel> *column : {p.index, p.hex, p.dec}) {
                QLabel *l = (*column)(i);
                l->move(l->x(), l->y() + delta);
            }
    }
    // Recorded after the move, because the next call works out its difference from this value.
    p.offset = value;
    updateScrollVisibility(p);
}

// Only watches: the event is passed on, so the box still handles its own resize.
bool FrmDebugFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == PicBoxTx || watched == PicBoxRx))
        layoutScrollBar(watched == PicBoxTx ? *tx_ : *rx_);
    return QWidget::eventFilter(watched, event);
}

void FrmDebugFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        layoutPanes();
    QWidget::changeEvent(event);
}

void FrmDebugFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutPanes();
}

// Largest frame a sender hands over through the link's send hook, which
// passes no buffer size: a long HART frame with its preambles and 255 data
// bytes stays below it.
static constexpr int kMaxSentFrame = 300;

// Connects the link's two frame hooks to the window. Exceptions are caught and reported inside
// each hook, so a display error does not break off the exchange that called it. Running it again
// just sets the same hooks.
void installFrameDebugger()
{
    FrameDebugHooks &sink = frameDebugHooks();
    sink.rx = [](const HartFrameRec &rec) {
        // A debugger that was never opened does not capture.
        if (!formLoaded<FrmDebugFrame>())
            return;
        try {
            form<FrmDebugFrame>().ShowParsedFrame(rec);
        } catch (...) {
            ErroreInSub(QStringLiteral("FrameToDebug"));
        }
    };
    sink.tx = [](const uint8_t *bytes, int len) {
        if (!bytes || !formLoaded<FrmDebugFrame>())
            return;
        try {
            FrmDebugFrame &w = form<FrmDebugFrame>();
            // Tested here because VisualizzaTxFrame draws without asking; on the receive side
            // ShowParsedFrame makes this test itself.
            if (!w.Capturing())
                return;
            // Limited before the conversion to size_t, where a negative length would become huge:
            // -1 gives 0 and 500 gives 300. The sender's buffer must hold at least that many
            // bytes.
            const int count = std::clamp(len, 0, kMaxSentFrame);
            w.VisualizzaTxFrame(std::span(bytes, size_t(count)), count);
        } catch (...) {
            ErroreInSub(QStringLiteral("VisualizzaTxFrame"));
        }
    };
}
