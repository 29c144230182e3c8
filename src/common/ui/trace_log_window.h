// The common part of the trace windows "Hart Log" and "Graf Log": a text
// log that can be paused and restarted, and a menu that switches the main
// window's automatic refresh (polling) for the whole program.
#pragma once

#include "common/ui/text_log_window.h"

#include <QAction>

class TraceLogWindow : public TextLogWindow {
    Q_OBJECT
public:
    // The trace is running: frame traces are written only while it is set
    // and the window is visible. The window sets it when it is created.
    bool DebugEnabled = false;

    QAction *mnuDebug = nullptr;   // "Clear"
    QAction *Pause = nullptr;      // "Pause" while running, "Run" while paused
    QAction *mnuAutoRef = nullptr; // "StopAutoRef" / "StartAutoRef"

    void StartLog();
    void PauseLog();
    void Pause_Click();
    void mnuAutoRef_Click();

protected:
    TraceLogWindow(const QString &caption, int widthTwips, int heightTwips, QWidget *parent);
    // Runs the load of the window (the trace starts); called by the
    // constructor of each window once it is complete.
    void load();
    void showEvent(QShowEvent *e) override;

private:
    void updateAutoRefCaption();
};
