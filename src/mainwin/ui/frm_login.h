// "Login": the login dialog. PasswordLevel is the current password level
// (0 not logged in, 1 user, 2 advanced, 3 advanced extra) that the whole
// tool reads.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The current password level: the process-wide gPasswordLevel, so that
    // window-free code and this dialog agree; it outlives the dialog.
    int16_t &PasswordLevel;
};
