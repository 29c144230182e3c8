// "Board Type": the store of the device's board type (byte, device code
// 207). Its options keep the last value; the choice is also shown in the
// calibration window.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

class FrmBoardType : public QDialog {
    Q_OBJECT
public:
    explicit FrmBoardType(QWidget *parent = nullptr);

    QRadioButton *Option0 = nullptr;   // "HW rev. 1", board type 0
    QRadioButton *Option1 = nullptr;   // "HW rev. 4", board type 1
    QRadioButton *OptionUnk = nullptr; // any other value
    QPushButton *CmdSend = nullptr;
    QPushButton *CmdCancel = nullptr;

    // Selects the option of board type b (0, 1, anything else "Unknown")
    // and shows its caption in FrmCalibration.TBoardType.
    void SetBordType(uint8_t b);
    // True with b set to 0 or 1 when one of the two board types is
    // selected; otherwise False and b unchanged.
    bool GetBoardType(uint8_t &b) const;

    // Writes the selected board type (command 132, code 207) and hides the
    // dialog once the device took it; with "Unknown" nothing happens.
    void CmdSend_Click();
    void CmdCancel_Click();

private:
    QButtonGroup *group_ = nullptr;
};
