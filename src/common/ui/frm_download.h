// The configuration download window: shown modal, it runs one download of
// the whole configuration while its progress bar advances, then hides
// itself, so the modal showing returns when the download has ended.
#pragma once

#include "link/download_outcome.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

// The download this window runs: the device link sets it to the
// configuration download with its result shown, tests to a scripted one;
// when empty the window runs nothing and hides again.
struct DownloadWindowHooks {
    std::function<DownloadOutcome()> download;
};
DownloadWindowHooks &downloadWindowHooks();

class FrmDownload : public QDialog {
    Q_OBJECT
public:
    explicit FrmDownload(QWidget *parent = nullptr);

    QLabel *lblAttivita = nullptr;
    QProgressBar *ProgressBarWait = nullptr; // 0 to 100
    QLabel *Label1 = nullptr;
    QPushButton *CmdAbort = nullptr;

    // Clears the download's activity flag; the download checks it after
    // every parameter and ends early.
    void CmdAbort_Click();

    bool downloadRunning() const { return running_; }
    // How the download of the last showing ended (not run until it has).
    const DownloadOutcome &outcome() const { return outcome_; }

protected:
    void showEvent(QShowEvent *e) override;
    // The close box does nothing while the download runs: the window hides
    // itself when it ends. Escape then presses Abort (keyPressEvent).
    void reject() override;
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    void Form_Activate();

    bool pending_ = false; // this showing has not run its download yet
    bool running_ = false;
    DownloadOutcome outcome_;
};
