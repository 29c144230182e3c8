// Set-up wizard, page 4: actuator type.
#pragma once

#include "common/ui/control_array.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

class FrmSetupActType : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetupActType(QWidget *parent = nullptr);

    QFrame *ShapeActTypeCfg = nullptr;          // background panel, coloured by configuration state
    ControlArray<QRadioButton> OptCfg_Param_81; // actuator type options 1..3
    ControlArray<QLabel> LCfg_Param_81;         // their captions 1..3
    QPushButton *CmdNext = nullptr;

    bool DatiModificati = false; // the user changed the page's value

private:
    QButtonGroup *group_ = nullptr;
};
