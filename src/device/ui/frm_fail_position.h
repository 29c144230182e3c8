// "Fail Position": the action of the valve on signal failure.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

class frmFailPosition : public QDialog {
    Q_OBJECT
public:
    explicit frmFailPosition(QWidget *parent = nullptr);

    QComboBox *CmbOption = nullptr; // "Close" (0), "Open" (1)
    QPushButton *CmdInvia = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    // Preselects the list from gFailPosition (-1 clears the selection;
    // other invalid values leave it as it is).
    void Data2Form();
};
