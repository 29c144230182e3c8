// The main window. Its controls are public members named as the rest of
// the tool refers to them; parameter controls are arrays indexed by
// parameter index.
#pragma once

#include "common/ui/control_array.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);

    // Parameter controls by parameter index.
    ControlArray<QLineEdit> TCfg_Param;
    ControlArray<QCheckBox> CckCfg_Param;
    ControlArray<QComboBox> CmbCfg_Param;
    ControlArray<QLabel> LCfg_Param;

    QLineEdit *TFailPosition = nullptr;
    QLineEdit *T4mAPosition = nullptr;

    // Event-log button and its two pictures: 0 normal, 1 alert.
    QPushButton *CmdDiag = nullptr;
    ControlArray<QLabel> ImgCmdDiag;

    // Polling wanted (switched by the trace windows' menu).
    bool bAutoRefresh = true;
};
