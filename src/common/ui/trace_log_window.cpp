/*
 * Adds pausing and a refresh switch to the text log through three menu actions. DebugEnabled
 * belongs to each window, while bAutoRefresh lives in the main window and is shared, so its
 * caption is read again at load and at each show.
 */
#include "common/ui/trace_log_window.h"

#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "mainwin/ui/frm_main.h"

#include <QMenuBar>

TraceLogWindow::TraceLogWindow(const QString &caption, int widthTwips, int heightTwips, QWidget *parent)
    : TextLogWindow(caption, widthTwips, heightTwips, parent)
{
    mnuDebug = named(menuBar()->addAction(QStringLiteral("Clear")), QStringLiteral("mnuDebug"));
    Pause = named(menuBar()->addAction(QStringLiteral("Pause")), QStringLiteral("Pause"));
    mnuAutoRef = named(menuBar()->addAction(QStringLiteral("StopAutoRef")), QStringLiteral("mnuAutoRef"));
    connect(mnuDebug, &QAction::triggered, this, [this] { ClearText(); });
    connect(Pause, &QAction::triggered, this, [this] { Pause_Click(); });
    connect(mnuAutoRef, &QAction::triggered, this, [this] { mnuAutoRef_Click(); });
}

// AppendLine is virtual, and a base constructor would not reach a derived override; hence this
// start is a separate step after construction.
void TraceLogWindow::load()
{
    updateAutoRefCaption();
    StartLog();
}

void TraceLogWindow::StartLog()
{
    DebugEnabled = true;
    Pause->setText(QStringLiteral("Pause"));
    AppendLine(QStringLiteral("-- Log Started --"));
}

void TraceLogWindow::PauseLog()
{
    DebugEnabled = false;
    Pause->setText(QStringLiteral("Run"));
    // Still written although DebugEnabled is already false, as TextLogWindow::AppendLine does not
    // look at the flag.
    AppendLine(QStringLiteral("-- Log Paused --"));
}

void TraceLogWindow::Pause_Click()
{
    if (DebugEnabled)
        PauseLog();
    else
        StartLog();
}

void TraceLogWindow::mnuAutoRef_Click()
{
    frmMain &m = form<frmMain>();
    // The branch follows the shared flag, not the caption, which may be out of date. The lines
    // logged read like those of StartLog and PauseLog, but DebugEnabled stays as it is.
    if (m.bAutoRefresh) {
        m.bAutoRefresh = false;
        mnuAutoRef->setText(QStringLiteral("StartAutoRef"));
        AppendLine(QStringLiteral("-- Log Paused --"));
    } else {
        m.bAutoRefresh = true;
        mnuAutoRef->setText(QStringLiteral("StopAutoRef"));
        AppendLine(QStringLiteral("-- Log Started --"));
    }
}

void TraceLogWindow::updateAutoRefCaption()
{
    // The caption follows the main window's switch, which the other trace
    // window may have changed meanwhile. A main window that does not exist
    // yet is not created for this.
    if (!formLoaded<frmMain>())
        return;
    // The caption names what a click will do, not the present state.
    mnuAutoRef->setText(form<frmMain>().bAutoRefresh ? QStringLiteral("StopAutoRef") : QStringLiteral("StartAutoRef"));
}

void TraceLogWindow::showEvent(QShowEvent *e)
{
    updateAutoRefCaption();
    TextLogWindow::showEvent(e);
}
