// "Miscellaneus Parameters": two device values written by the answer
// decoder (elements 1000: device code 87, 1001: device code 49). Closing
// hides it, so the values stay.
#pragma once

#include "common/ui/control_array.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>

class FrmMiscPar : public QDialog {
    Q_OBJECT
public:
    explicit FrmMiscPar(QWidget *parent = nullptr);

    ControlArray<QLabel> LCfg_Param;    // captions, elements 1000 and 1001
    ControlArray<QLineEdit> TCfg_Param; // values, elements 1000 and 1001
    ControlArray<QCheckBox> CkShowInReport; // elements 1000 and 1001

    // The number of parameters this window adds: 1.
    int16_t TotMiscPar() const { return 1; }
};
