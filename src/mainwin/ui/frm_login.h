// "Login": the login dialog. PasswordLevel is the current password level
// (0 not logged in, 1 user, 2 advanced, 3 advanced extra) that the whole
// tool reads. OK logs in with the typed password (a wrong one logs out),
// Cancel logs out; either way the new level is applied to the main window.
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

    void cmdOK_Click();
    void cmdCancel_Click();
    // The dialog became active: the focus goes to the password field.
    void Form_Activate();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override; // Escape presses "Cancel"
    void reject() override;                    // the close box hides without logging out

private:
    void ApplyPwdLevel();
};
