// Set-up wizard, page 6: nominal supply pressure. Its fields also hold the
// current and the nominal supply pressure when the page itself is skipped.
#pragma once

#include "common/ui/control_array.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class FrmSetupNSupplyPress : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetupNSupplyPress(QWidget *parent = nullptr);

    QLabel *LCfg_Param_82 = nullptr;    // caption of the nominal supply pressure
    QLineEdit *TCfg_Param_82 = nullptr; // nominal supply pressure, bar
    ControlArray<QLineEdit> TELABVAR;   // element 1: current supply pressure, bar
    QPushButton *CmdNext = nullptr;

    bool DatiModificati = false; // the user changed the page's value
    bool FormDaSaltare = false;  // skip this page (the supply pressure is measured instead)
};
