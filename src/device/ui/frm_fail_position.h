// "Fail Position": the action of the valve on signal failure (program
// parameter 48, 0 Close, 1 Open).
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class frmFailPosition : public QDialog {
    Q_OBJECT
public:
    explicit frmFailPosition(QWidget *parent = nullptr);

    QLabel *LCfg_Param_48 = nullptr; // "signal fail valve open or close ?"
    QLabel *Label7 = nullptr;        // the large "?"
    QComboBox *CmbOption = nullptr;  // "Close" (0), "Open" (1)
    QPushButton *CmdInvia = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    // Preselects the list from gFailPosition (-1 clears the selection;
    // other invalid values leave it as it is).
    void Data2Form();

    // Writes the chosen fail action and hides the window; refuses without
    // a choice.
    void CmdInvia_Click();
    void CmdAnnulla_Click();
};
