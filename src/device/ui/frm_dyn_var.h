// HART dynamic-variable assignment: which device variables the positioner
// reports as PV, SV, TV and QV.
#pragma once

#include "common/ui/control_array.h"

#include <QDialog>
#include <QLabel>
#include <cstdint>
#include <span>

class frmDynVar : public QDialog {
    Q_OBJECT
public:
    explicit frmDynVar(QWidget *parent = nullptr);

    ControlArray<QLabel> lbVar;    // row captions 0..3: PV, SV, TV, QV
    ControlArray<QLabel> lbActual; // assignment read from the device, rows 0..3

    // Shows the assignment of a command 50 answer (data bytes with response
    // code and status first; bytes 2..5 are the codes of PV..QV). A row whose
    // byte is missing is left as it is.
    void MostraAssegnamento(std::span<const uint8_t> rxdata);
};
