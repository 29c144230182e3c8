// "4mA Position": whether the valve position at 4 mA is the same as the
// signal-fail position or its reverse, with a warning for the reverse.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class frm4mAPosition : public QDialog {
    Q_OBJECT
public:
    explicit frm4mAPosition(QWidget *parent = nullptr);

    QComboBox *CmbOption = nullptr; // "Close" (0), "Open" (1)
    QLabel *Label1 = nullptr;       // shown when the position is the same as the fail position
    QLabel *LbPericoloGrave = nullptr;    // warning for the reverse position
    QLabel *ImagePericoloGrave = nullptr; // its picture
    QPushButton *CmdInvia = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    // Preselects the list from g4mAPosition and gFailPosition and shows the
    // matching warning.
    void Data2Form();
    // Shows the warning when the selected entry is the reverse of the fail
    // position, else the "same" label.
    void ShowReverseWarning();

    // Writes device code 46 (0 same as the fail position, 1 reverse) when
    // the fail position is known, and hides the window; refuses without a
    // choice.
    void CmdInvia_Click();
    void CmdAnnulla_Click();

protected:
    void showEvent(QShowEvent *e) override;
};
