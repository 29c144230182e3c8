// Set-up wizard, page 5: booster or quick exhaust.
#pragma once

#include "common/ui/control_array.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

class FrmSetupBoostType : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetupBoostType(QWidget *parent = nullptr);

    QFrame *ShapeBoostTypeCfg = nullptr;        // background panel, coloured by configuration state
    QLabel *LCfg_Param_85_Gen = nullptr;        // the booster question
    ControlArray<QRadioButton> OptCfg_Param_85; // options 0 (No) and 1 (Yes)
    ControlArray<QLabel> LCfg_Param_85;         // their captions 0 and 1
    QPushButton *CmdNext = nullptr;

    bool DatiModificati = false; // the user changed the page's value

private:
    QButtonGroup *group_ = nullptr;
};
