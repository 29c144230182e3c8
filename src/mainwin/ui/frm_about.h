// The version window "Versions Info": the versions that matter for
// compatibility (tool, conversion library, device firmware and the minimum
// tool version the firmware asks for), the device and HART revisions, the
// calibration data source, the actuator type and the live-graph setting,
// with the messages of the compatibility check. When the check found a
// better-suited tool beside the program, "Run" ends this tool and starts it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    QLineEdit *txtTitle = nullptr;
    QLabel *LbNMVersion = nullptr;
    QLineEdit *txtNMVersion = nullptr;
    QLabel *LbNMlibVersion = nullptr;
    QLineEdit *txtNMlibVersion = nullptr;
    QLabel *LCfg_Param_83 = nullptr;  // caption follows the device family
    QLineEdit *TCfg_Param_83 = nullptr; // device firmware version text
    QLabel *LCfg_Param_90 = nullptr;
    QLineEdit *TCfg_Param_90 = nullptr; // minimum tool version the device requires
    QLabel *LbDeviceRevision = nullptr;
    QLineEdit *TDeviceRevision = nullptr;
    QLabel *LbHARTRevision = nullptr;
    QLineEdit *THARTRevision = nullptr;
    QLabel *LbClDataSource = nullptr;
    QLineEdit *TClDataSource = nullptr;
    QLabel *LbActuatorType = nullptr;
    QLineEdit *TActuatorType = nullptr;
    QLabel *LbGraphLegth = nullptr;
    QLineEdit *TGraphLegth = nullptr;
    QLabel *LbRecommNMExeName = nullptr;
    QLineEdit *txtRecommNMExeName = nullptr; // bare file name of the recommended tool
    QLabel *LbWarningMessage = nullptr;
    QListWidget *LstMessage = nullptr; // compatibility messages
    QPushButton *cmdRUN = nullptr;
    QPushButton *cmdOK = nullptr;

    // Hides the window.
    void cmdOK_Click();
    // Records the recommended tool to start at exit and starts the exit
    // activity; reports a missing file.
    void cmdRUN_Click();
    // Fills the live-graph setting and the actuator type.
    void Form_Activate();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
};
