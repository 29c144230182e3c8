// "Digital Outputs Configuration": the events that drive the two digital
// outputs, the warning limits and the pressure safety shut-down. Its limit
// fields are the tool's store of parameter indexes 72 to 74.
#pragma once

#include "common/ui/control_array.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>

class FrmDigOutsCfg : public QDialog {
    Q_OBJECT
public:
    explicit FrmDigOutsCfg(QWidget *parent = nullptr);

    QFrame *ShapeDigOutsCfg = nullptr;     // background panel, coloured by configuration state
    QLabel *LCfg_Param_68 = nullptr;       // column caption of OUT1
    QLabel *LCfg_Param_69 = nullptr;       // column caption of OUT2
    ControlArray<QLabel> LCfg_Param_68_69; // event row captions, by event bit 0..15
    ControlArray<QCheckBox> CckCfg_Param_68; // OUT1 event bits 0..15 (ticked: the event drives OUT1)
    ControlArray<QCheckBox> CckCfg_Param_69; // OUT2 event bits 0..15
    ControlArray<QLabel> LCfg_Param_72_74;   // captions of the limits 1..3
    ControlArray<QLineEdit> TCfg_Param_72_74; // 1 position limit 1, 2 position limit 2, 3 min. supply pressure
    QCheckBox *CkPressureSSD = nullptr;     // pressure safety shut-down (device code 201)
    QLabel *LbPressureSSD = nullptr;        // its caption

    // Reads the digital-output parameters from the device and fills the window.
    void InitForm();
    // Ticks the event boxes of output ind (1 or 2) from the stored event mask.
    void Data2Form(int16_t ind);
    // Enables the controls for the service mode and password level.
    void SetAbilitazioni(int16_t mode, int16_t Level);
};
