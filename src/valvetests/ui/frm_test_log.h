// "Tests Log": the time-stamped lines of every valve test run since the
// program started, and the writer that also adds each line to the list of
// the test window in view.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

class FrmTestLog : public QWidget {
    Q_OBJECT
public:
    explicit FrmTestLog(QWidget *parent = nullptr);

    QLabel *LbListEvents = nullptr; // "TESTS  EVENT  LOG"
    QListWidget *ListEvents = nullptr;
    QPushButton *CmdClear = nullptr; // "Clear History Events"
    QPushButton *CmdOK = nullptr;    // "Close Tests Log"

    void CmdClear_Click();
    void CmdOK_Click();
    // Places the list, its caption and the buttons from the window size.
    void Form_Resize();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Escape closes the log, as "Close Tests Log" does.
    void keyPressEvent(QKeyEvent *e) override;
};

// Adds "now: message" to the tests log and to the list of the first
// visible test window (step response, valve signature, wave, in that
// order), keeping that list's newest line in view. Never reports an error.
void AggiungiEventoTest(const QString &message);

// Shows the tests log beside the test window frm: a hidden log is first
// placed at the screen's right edge at the height of frm.
void MostraLogTest(QWidget &frm);
