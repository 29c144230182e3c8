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
};
