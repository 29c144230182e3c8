// "Parameter enabling condition": tells the user under which conditions a
// quick-exit parameter can be changed; the caller ticks the status boxes
// and shows it modally.
#pragma once

#include "common/ui/control_array.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class FrmQExit100En : public QDialog {
    Q_OBJECT
public:
    explicit FrmQExit100En(QWidget *parent = nullptr);

    QLabel *LabelTitle = nullptr;
    ControlArray<QLabel> LbCondition; // condition texts 1..5
    ControlArray<QCheckBox> CkStatus; // condition met, 1..5 (set by the caller only)
    QPushButton *CmdOk = nullptr;     // closes the window
};
