// "Miscellaneus Parameters": two device values written by the answer
// decoder (elements 1000: device code 87, 1001: start-up mode).
#pragma once

#include "common/ui/control_array.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

class FrmMiscPar : public QDialog {
    Q_OBJECT
public:
    explicit FrmMiscPar(QWidget *parent = nullptr);

    ControlArray<QLabel> LCfg_Param;    // captions, elements 1000 and 1001
    ControlArray<QLineEdit> TCfg_Param; // values, elements 1000 and 1001
};
