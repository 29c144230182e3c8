// Set-up wizard, page 8: end of the wizard.
#pragma once

#include <QDialog>
#include <QLabel>

class FrmSetupEnd : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetupEnd(QWidget *parent = nullptr);

    QLabel *LabelTipoTune = nullptr; // which self tune completed
};
