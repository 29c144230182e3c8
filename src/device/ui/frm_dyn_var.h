// HART dynamic-variable assignment: which device variables the positioner
// reports as PV, SV, TV and QV (read with command 50); the user chooses TV
// and QV and sends them with command 51. PV and SV stay the actual and the
// requested position.
#pragma once

#include "common/ui/control_array.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <span>

class frmDynVar : public QDialog {
    Q_OBJECT
public:
    explicit frmDynVar(QWidget *parent = nullptr);

    ControlArray<QLabel> lbVar;       // row captions 0..3: PV, SV, TV, QV
    ControlArray<QComboBox> CmbVar;   // new assignment, rows 0..3 (0 and 1 fixed)
    ControlArray<QLabel> lbActual;    // assignment read from the device, rows 0..3
    QLabel *lbStatus = nullptr;       // outcome of the last read or send
    QPushButton *CmdRefresh = nullptr; // "Refresh": read again
    QPushButton *CmdInvia = nullptr;   // "Send"
    QPushButton *CmdAnnulla = nullptr; // "Exit"

    // Shows the assignment of a command 50 answer (data bytes with response
    // code and status first; bytes 2..5 are the codes of PV..QV). A row whose
    // byte is missing is left as it is.
    void MostraAssegnamento(std::span<const uint8_t> rxdata);

    // Command 50; the answer reaches the window through MostraAssegnamento.
    void ReadAssignment();
    // Command 51 with PV 0, SV 1 and the TV and QV chosen. The status says
    // why a send failed: a row not chosen (nothing sent), the device's
    // refusal, no answer.
    void SendAssignment();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void InitCombos();
    // Why the last exchange failed, in words.
    static QString FailureReason();
    std::array<QString, 7> VarNames;
    bool loaded_ = false; // the first display reads the assignment
};
