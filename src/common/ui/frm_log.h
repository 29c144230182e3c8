// The event log: one line per event-logged report, newest last, written by
// ScriviLog. The main window's event-log button shows it beside the other
// windows, which stay usable; its "Close" button also puts that button's
// normal picture back.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// The title the window shows when the last event had none.
inline const QString kEventLogTitle = QStringLiteral("Event Log");

class FrmLog : public QDialog {
    Q_OBJECT
public:
    explicit FrmLog(QWidget *parent = nullptr);

    QListWidget *ListEvents = nullptr;
    QLabel *LbListEvents = nullptr; // "EVENT LOG"
    QPushButton *CmdClear = nullptr; // "Clear History Events"
    QPushButton *CmdOK = nullptr;    // "Close Tests Log"

    void CmdClear_Click();
    void CmdOK_Click();
};
