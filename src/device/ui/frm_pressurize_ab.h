// "Position Sensor Adjustement": manual pressurization of the two output
// ports, to drive the valve by hand.
#pragma once

#include <QDialog>

class FrmPressurizeAB : public QDialog {
    Q_OBJECT
public:
    explicit FrmPressurizeAB(QWidget *parent = nullptr);
};
