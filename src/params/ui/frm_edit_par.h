// "Parameter Edit": the value entry dialog that only checks and scales a
// value and hands it back to its caller, without any device exchange.
// Calling contract: hide LbErr; set LbNomePar, the limits, FatMolt,
// FatSlider, FormatStr and the text of TParGen; show it modal; read
// bConferma and, when True, Valore; then unload it.
#pragma once

#include "params/ui/frm_send_par.h"

class FrmEditPar : public ParEntryDialog {
    Q_OBJECT
public:
    explicit FrmEditPar(QWidget *parent = nullptr);

    float Valore = 0;       // the accepted value times FatMolt (single precision)
    bool bConferma = false; // the user confirmed a valid value

    void CmdInvia_Click() override;
    void CmdAnnulla_Click() override;
};

class QLineEdit;

// The dialog as a bound field uses it: name, limits and format given, the
// field's text as the start value, shown modal. On confirmation the field
// takes the accepted text and the result is true; the caller then reads the
// field again and unloads the dialog.
bool EditFieldValue(QLineEdit &box, const QString &name, double limInf, double limSup, const QString &format);
