// The result window of a long operation: one line and "OK", placed by its
// caller over the operation's progress window and shown without blocking.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>


class frmOK : public QDialog {
    Q_OBJECT
public:
    explicit frmOK(QWidget *parent = nullptr);

    QLabel *LblStato = nullptr;
    QPushButton *CmdOK = nullptr; // "OK"

    void CmdOK_Click();
    // Places the window where the given window is, with the result line,
    // and shows it without blocking (a window already shown takes the new
    // text).
    void ShowOver(const QWidget &progressWindow, const QString &result);
};
