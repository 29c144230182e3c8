// "Change Password": changes the password of the current level.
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
};
