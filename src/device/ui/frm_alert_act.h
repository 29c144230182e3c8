// "Alert": confirmation of a fixed device action (save as default, position
// sensor adjustment, restore factory settings).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

class FrmAlertAct : public QDialog {
    Q_OBJECT
public:
    explicit FrmAlertAct(QWidget *parent = nullptr);

    // 1 save as default, 2 position sensor adjustment, 3 restore factory settings.
    int16_t NumAlertAct = 0;

    QLabel *LbActivity = nullptr; // the action asked about
    QLabel *LbWarning = nullptr;
    QPushButton *CmdYes = nullptr;
    QPushButton *CmdNo = nullptr;
};
