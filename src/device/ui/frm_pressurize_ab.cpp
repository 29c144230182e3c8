#include "device/ui/frm_pressurize_ab.h"

FrmPressurizeAB::FrmPressurizeAB(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Position Sensor Adjustement"));
}
