/*
 * Keeps the event log of the valve tests in a window of its own and writes to it.
 * AggiungiEventoTest stamps a message with the time, adds it to this log and then to the list of a
 * test window that is showing; MostraLogTest brings the log up beside a test window. The button,
 * Escape and the title bar only hide the window, so its lines stay until CmdClear_Click empties
 * the list. Form_Resize holds the layout and runs at construction, on show and on resize.
 */
#include "valvetests/ui/frm_test_log.h"

#include "common/ui/window_place.h"

#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
#include "common/vb.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

FrmTestLog::FrmTestLog(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmTestLog"));
    setWindowTitle(QStringLiteral("Tests Log"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    resize(twipsToPixels(7800), twipsToPixels(6300));
    LbListEvents = new QLabel(QStringLiteral("TESTS  EVENT  LOG"), this);
    LbListEvents->setObjectName(QStringLiteral("LbListEvents"));
    LbListEvents->setAlignment(Qt::AlignCenter);
    ListEvents = new QListWidget(this);
    ListEvents->setObjectName(QStringLiteral("ListEvents"));
    // A line longer than the list is wrapped at its words, so that a run's
    // verdict is read whole without scrolling sideways.
    ListEvents->setWordWrap(true);
    ListEvents->setTextElideMode(Qt::ElideNone);
    ListEvents->setResizeMode(QListView::Adjust);
    ListEvents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CmdClear = new QPushButton(QStringLiteral("Clear History Events"), this);
    CmdClear->setObjectName(QStringLiteral("CmdClear"));
    CmdClear->setIcon(LoadResIcon(QStringLiteral("CLEAR")));
    CmdOK = new QPushButton(QStringLiteral("Close Tests Log"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setIcon(LoadResIcon(QStringLiteral("EXIT")));
    const int bw = twipsToPixels(2200), bh = twipsToPixels(500);
    CmdClear->resize(bw, bh);
    CmdOK->resize(bw, bh);
    ListEvents->move(twipsToPixels(350), twipsToPixels(600));
    // The width of 10 is a placeholder that Form_Resize replaces with the list's width; x, y and
    // height set here are kept.
    LbListEvents->setGeometry(ListEvents->x(), twipsToPixels(250), 10, twipsToPixels(300));
    connect(CmdClear, &QPushButton::clicked, this, &FrmTestLog::CmdClear_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmTestLog::CmdOK_Click);
    // Qt holds back the resize event of a window not yet shown, so the first layout is asked for
    // here, once the controls exist.
    Form_Resize();
}

void FrmTestLog::CmdClear_Click() { ListEvents->clear(); }

void FrmTestLog::CmdOK_Click() { hide(); }

void FrmTestLog::Form_Resize()
{
    // Lengths in twips as the window was drawn; a window smaller than the
    // margins leaves the controls where they were.
    const int w = width(), h = height();
    const int lw = w - twipsToPixels(700), lh = h - twipsToPixels(2000);
    if (lw <= 0 || lh <= 0)
        return;
    ListEvents->resize(lw, lh);
    LbListEvents->setGeometry(ListEvents->x(), LbListEvents->y(), lw, LbListEvents->height());
    // At the opening size of 7800 by 6300 twips the list is 4300 high and ends at 600 + 4300 =
    // 4900; the buttons start at 6300 - 500 - 700 = 5100, 200 below it.
    const int top = h - CmdOK->height() - twipsToPixels(700);
    CmdOK->move(ListEvents->x() + lw - CmdOK->width(), top);
    CmdClear->move(CmdOK->x() - CmdClear->width() - twipsToPixels(200), top);
}

void FrmTestLog::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Form_Resize();
}

void FrmTestLog::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FrmTestLog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        CmdOK_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FrmTestLog::closeEvent(QCloseEvent *e)
{
    // Closing only hides: the lines are kept for the program's life (the
    // window registry destroys it at the end).
    e->ignore();
    hide();
}

namespace {
QString logLine(const QString &message) { return NowText() + QStringLiteral(": ") + message; }

template <class T> QListWidget *visibleList()
{
    // Asked before form<T>(), so that a window that is not loaded is passed over; a loaded but
    // hidden one gives null as well.
    if (!formLoaded<T>())
        return nullptr;
    T &w = form<T>();
    return w.isVisible() ? w.ListEvents : nullptr;
}
} // namespace

void AggiungiEventoTest(const QString &message)
{
    try {
        // The tests log is written first, so the line is kept there even when no test window is in
        // view.
        form<FrmTestLog>().ListEvents->addItem(logLine(message));
        QListWidget *target = visibleList<FrmStepResponse>();
        if (!target)
            target = visibleList<FrmValveSignature>();
        if (!target)
            target = visibleList<FrmTestFreq>();
        if (!target)
            return;
        target->addItem(logLine(message));
        target->setCurrentRow(target->count() - 1);
        target->scrollToItem(target->item(target->count() - 1));
        // The row was made current only to bring it into view; dropping it again leaves no line
        // highlighted.
        target->setCurrentRow(-1);
        target->clearSelection();
    } catch (...) {
        // the log never interrupts a test
    }
}

void MostraLogTest(QWidget &frm)
{
    FrmTestLog &log = form<FrmTestLog>();
    if (!log.isVisible()) {
        // At the right edge of the screen's free area, by its frame.
        const QRect area = availableAreaAt(frm.frameGeometry().center());
        const QMargins m = windowFrameMargins(log);
        const int frameWidth = log.width() + m.left() + m.right();
        // With a free area 1920 wide from 0, a log of 520 and side margins of 8 each, the frame is
        // 536 and its left edge goes to 1384.
        placeWindow(log, QPoint(area.left() + area.width() - frameWidth, frm.frameGeometry().top()));
    }
    log.show();
    log.raise();
    log.activateWindow();
}
