// Set-up wizard, page 3: actuator volume.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QSlider>

class FrmSetupActSize : public QDialog {
    Q_OBJECT
public:
    explicit FrmSetupActSize(QWidget *parent = nullptr);

    QFrame *ShapeActSizeCfg = nullptr;   // background panel, coloured by configuration state
    QSlider *SliCfg_Param_84 = nullptr;  // actuator size 1..10; its tool tip is the size class
    QCheckBox *CckCfg_Param_84 = nullptr; // "Don't know": states 0, 1, 2 (grayed)
    QPushButton *CmdNext = nullptr;

    bool DatiModificati = false; // the user changed the page's value
};
