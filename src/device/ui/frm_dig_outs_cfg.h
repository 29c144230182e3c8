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
#include <QPushButton>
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
    QGroupBox *FrameDI = nullptr;           // events of both outputs (family QZ only)
    QGroupBox *FramePosError = nullptr;     // OUT1 bits 7 and 8
    QGroupBox *Frame1 = nullptr;            // unused bits 9..15, never shown
    QPushButton *CmdInvia = nullptr;        // send the masks
    QPushButton *CmdAnnulla = nullptr;      // cancel
    QPushButton *CmdHelp = nullptr;         // help picture
    QLabel *LbStatus = nullptr;             // after a send cut part way: what the device now holds

    // Set by a click on an event box, cleared by InitForm; only a set flag
    // makes "send" write the masks.
    bool bModificato = false;

    // Reads the digital-output parameters the tool lacks from the device
    // (unless the values come from a configuration file) and fills the window.
    // False when one of those reads was not answered (a device that says it
    // lacks the parameter did answer); the reads stop at it.
    bool InitForm();
    // Ticks the event boxes of output ind (1 or 2) from the stored event mask.
    void Data2Form(int16_t ind);
    // Enables the controls for the service mode and password level.
    void SetAbilitazioni(int16_t mode, int16_t Level);
    // Caption and mask frames by device family (on every activation).
    void Form_Activate();

    void CmdInvia_Click();
    void CmdAnnulla_Click();
    void CmdHelp_Click();
    // A click of the user on event box bit of output ind.
    void CckCfg_Param_Click(int16_t ind, int16_t bit);
    // A click of the user on the pressure safety shut-down.
    // Asks, then writes code 201 at once. A write the device refuses puts
    // the box back and reads the device's setting into it.
    void CkPressureSSD_Click();
    // The commit gesture on limit field k (1..3): the entry dialog.
    void TCfg_Param_72_74_MouseUp(int16_t k);

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    // The mask of output ind built from its event boxes.
    int32_t Form2Data(int16_t ind) const;
    bool inSetAbilitazioni_ = false;
};
