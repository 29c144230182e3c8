// "Change Password": changes the password of the current login level. The
// old password must match, the new one must have at least 5 characters and
// be typed twice alike; it is stored at once (as a hash, see passwords.h).
#pragma once

#include "common/ui/control_array.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class frmChPwd : public QDialog {
    Q_OBJECT
public:
    explicit frmChPwd(QWidget *parent = nullptr);

    ControlArray<QLineEdit> txtPassword; // 0 old, 1 new, 2 new retyped
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    // The dialog became active: caption with the level, fields cleared,
    // focus in the old-password field.
    void Form_Activate();

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;
};
