// "GraphMng": the block acquisition manager of the live trend window; its
// form is a small diagnostic panel with answer counters.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class FrmGrafMng : public QWidget {
    Q_OBJECT
public:
    explicit FrmGrafMng(QWidget *parent = nullptr);

    QLineEdit *TCRCOk = nullptr;  // answers with a good checksum
    QLineEdit *TCrcErr = nullptr; // checksum mismatches
    QLineEdit *Terr = nullptr;    // answers with any error
    QPushButton *CmdDbgFrame = nullptr; // shows the frame debugger

    // One-shot request: the next checksum compare of the raw frame parser
    // fails (the parser clears it).
    bool m_bSimulateCrcFail = false;
};

// Connects the raw frame parser's counters and one-shot checksum fault to
// this window's fields (frameRxHooks), creating the window when the
// parser first counts. Called at start-up and by tests; the window also
// calls it when it is created.
void installGrafMngCounters();
