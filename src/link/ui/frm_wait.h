// "Waiting": shown while a long device operation runs. Abort clears the
// run flags that the operation's loops and the command transaction check;
// the operation then ends itself.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

class FrmWait : public QDialog {
    Q_OBJECT
public:
    explicit FrmWait(QWidget *parent = nullptr);

    QLabel *lblAttivita = nullptr;            // text of the running activity
    QProgressBar *ProgressBarWait = nullptr;  // 0..100
    QLabel *Label1 = nullptr;
    QPushButton *CmdAbort = nullptr;

    void CmdAbort_Click();

protected:
    // Esc and the close box do nothing: hiding the window would leave the
    // operation running without its Abort; the operation hides it when it
    // ends.
    void reject() override {}
};
