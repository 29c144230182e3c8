// "Device Selection": device family and actuator kind of an offline device.
// Shown modally by start-up; gDeviceChosen tells whether a device was chosen.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

class frmSelectDevice : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectDevice(QWidget *parent = nullptr);

    QRadioButton *opQZ = nullptr;  // family QZ (preselected)
    QRadioButton *opQZM = nullptr; // family QZM
    QRadioButton *opSNG = nullptr; // single effect (preselected)
    QRadioButton *opDBL = nullptr; // double effect
    QPushButton *CmdOK = nullptr;

    // OK: applies the chosen family and actuator kind as the offline device
    // (ApplyOfflineDevice), sets gDeviceChosen and hides the dialog.
    void CmdOK_Click();

private:
    // Icon; QZ and single effect preselected.
    void Form_Load();
};
