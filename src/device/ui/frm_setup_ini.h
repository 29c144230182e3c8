// Set-up wizard, page 1: welcome and the action on signal failure.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class FrmSetupIni : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetupIni(QWidget *parent = nullptr);

    QLabel *LCfg_Param_48 = nullptr;      // caption of the signal-fail action
    QComboBox *CmbCfg_Param_48 = nullptr; // fail position list (0 Close, 1 Open)
    QPushButton *CmdNext = nullptr;

    bool DatiModificati = false; // the user changed the page's value
};
