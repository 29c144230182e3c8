// "Transfer Function Curve": the characterization curve editor. The 16
// points live in the texts of the X and Y fields.
#pragma once

#include "common/ui/control_array.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

class FrmTable : public QWidget {
    Q_OBJECT
public:
    explicit FrmTable(QWidget *parent = nullptr);

    QMenuBar *MenuBar = nullptr;
    QMenu *MnuFile = nullptr;               // "File" menu
    QGroupBox *FrameTranFuncCurve = nullptr; // "Curve Data"
    QLabel *LabelX = nullptr;               // row caption of the X fields
    QLabel *LCfg_Param_51_66 = nullptr;     // row caption of the Y fields; names the curve in data checks
    ControlArray<QLineEdit> TX;             // input positions of points 1..16, %
    ControlArray<QLineEdit> TY;             // outputs of points 1..16, %
    QPushButton *CmdInvia = nullptr;        // send the curve
    QLabel *LbSetPoint = nullptr;
    QLineEdit *TReqPos = nullptr;           // set-point as echoed by the device
    QLabel *LbProbeValue = nullptr;
    QLineEdit *TProbe = nullptr;            // position sensor reading, % of the sensor limits

    bool MfyPoint = false;  // mouse editing of the points allowed
    int16_t TipoCurva = 0;  // curve type shown (program parameter 26)

    // Reloads the Y fields for the current curve type and redraws.
    void FormActivate();
    // The value the editor accepts for point ip (1..16) of the curve: y
    // kept at least half a percent inside its neighbours.
    float PuntoYVerificato(int16_t ip, float y) const;
    // Raw position sensor limits, for the probe display.
    void SetPosLimitInf(double d);
    void SetPosLimitSup(double d);
    // A position sensor reading: while the editor is shown, TProbe shows it
    // as a percentage of the sensor limits (the raw reading when the limits
    // are not known or too close).
    void SetProbePosition(double d);

private:
    double limitInf_ = -1; // -1 until received
    double limitSup_ = -1;
    double pointValue(const ControlArray<QLineEdit> &row, int i) const;
};
