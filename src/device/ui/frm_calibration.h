// "CALIBRATION": the device's raw calibration points and the live readings
// they are captured from. Its text fields are the tool's store of these
// values: the answer decoder writes them, the configuration file and the
// upload read them.
#pragma once

#include "common/ui/control_array.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class FrmCalibration : public QDialog {
    Q_OBJECT
public:
    explicit FrmCalibration(QWidget *parent = nullptr);

    // Frames (their captions head sections of the diagnostic report).
    QGroupBox *FrmSensorPos = nullptr; // position sensor calibration
    QGroupBox *FrmLoopCal = nullptr;   // inner-loop calibration

    // Calibration points (device code in brackets).
    QLineEdit *TMinSensPos = nullptr;  // (60) position sensor lower end
    QLineEdit *TMaxSensPos = nullptr;  // (61) position sensor upper end
    QLineEdit *TPB0bar = nullptr;      // (81) port B / differential sensor, 0 bar
    QLineEdit *TPB3bar = nullptr;      // (82) port B / differential sensor, upper point
    QLineEdit *TPI0bar = nullptr;      // (83) supply sensor, 0 bar
    QLineEdit *TPI3bar = nullptr;      // (84) supply sensor, upper point
    QLineEdit *TPA0bar = nullptr;      // (85) port A sensor, 0 bar
    QLineEdit *TPA3bar = nullptr;      // (86) port A sensor, upper point
    QLineEdit *TPIL0bar = nullptr;     // (87) inner-loop drive, 0 bar
    QLineEdit *TPIL3bar = nullptr;     // (88) inner-loop drive, spool 0 bar
    QLineEdit *T4mAAdc = nullptr;      // (77) input current, 4 mA
    QLineEdit *T20mAAdc = nullptr;     // (78) input current, 20 mA
    QLineEdit *T4mAOutDac = nullptr;   // (147) analog output, 4 mA
    QLineEdit *T20mAOutDac = nullptr;  // (148) analog output, 20 mA
    QLineEdit *TSerialNr = nullptr;    // (156) serial number, decimal
    QLabel *LbSerialNr = nullptr;      // serial number in hexadecimal
    QLineEdit *TILDacOffset = nullptr; // (203) inner-loop DAC offset
    QLineEdit *TSpoolCorrection = nullptr; // (206) spool correction
    QLineEdit *TBoardType = nullptr;   // (207) board type as text

    // Live readings.
    QLineEdit *TActmAInp = nullptr;   // input ADC
    QLineEdit *TPBRaw = nullptr;      // port B sensor
    QLineEdit *TPIRaw = nullptr;      // supply sensor
    QLineEdit *TPARaw = nullptr;      // port A sensor
    QLineEdit *TPILRaw = nullptr;     // inner-loop reading
    QLineEdit *TActSensPos = nullptr; // position sensor
    QLineEdit *TActPos = nullptr;     // actual position, %
    QLineEdit *TmAInput = nullptr;    // input current, mA
    ControlArray<QLineEdit> TDEVVAR;  // device variables 3..5 (pressures)
    ControlArray<QLabel> LDEVVARUI;   // their unit labels 3..5

    // Captions the diagnostic report reads.
    QLabel *LbIL0bar = nullptr;
    QLabel *LbILDacOffset = nullptr;
    QLabel *LbIL3bar = nullptr;
    QLabel *LbSpoolCorrection = nullptr;
    QLabel *LbBoardType = nullptr;

    // Captures through the command register (the device stores its present
    // reading as the point) and copies of a live value.
    QPushButton *CmdCopyActPosToMin = nullptr;
    QPushButton *CmdCopyActPosToMax = nullptr;
    QPushButton *CopyActTo4mA = nullptr;
    QPushButton *CopyActTo20mA = nullptr;
    QPushButton *CopyPB0bar = nullptr;
    QPushButton *CopyPB3bar = nullptr;
    QPushButton *CopyPA0bar = nullptr;
    QPushButton *CopyPA3bar = nullptr;
    QPushButton *CopyPI0bar = nullptr;
    QPushButton *CopyPI3bar = nullptr;
    QPushButton *CopyIL0bar = nullptr;
    // Output DAC steps.
    QPushButton *Cmd4mAOutDacDec = nullptr;
    QPushButton *Cmd4mAOutDacInc = nullptr;
    QPushButton *Cmd20mAOutDacDec = nullptr;
    QPushButton *Cmd20mAOutDacInc = nullptr;
    QPushButton *CmdSetFactoryDef = nullptr;
    QPushButton *CmdEsc = nullptr;
    QLabel *PictureWarningOos = nullptr;
    QLabel *LbWarningOos = nullptr;

    // Enabling of the calibration controls from the service mode last
    // decoded (usable neither In Service nor before the mode was read).
    void UpdateCalibEnabling();
    void SetCalibEnabled(bool enabled);
    // The fields that only some devices have.
    void UpdateOptionalFields();

    // Commit gesture on an editable field: the value entry dialog for it.
    void EditField(QLineEdit *field);
    // A "copy" button of the input and pressure groups: capture code into
    // the command register, then the point read back.
    void Capture(int32_t code, int32_t point);
    // A "copy" of a live value: the live code read, its value written to
    // the point.
    void CopyLive(QLineEdit *actual, int32_t liveCode, int32_t point);
    // An output DAC step of delta on the point code (147 or 148).
    void StepDac(int32_t code, int delta);
    void CmdSetFactoryDef_Click();
    void CmdEsc_Click();
    void TBoardType_Click();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    struct Editable {
        QLineEdit *field;
        double limInf, limSup;
        const char *caption; // nullptr: the main window's label of the parameter
        int16_t mainLabel;
        int32_t code;
    };
    std::vector<Editable> editable_;
};
