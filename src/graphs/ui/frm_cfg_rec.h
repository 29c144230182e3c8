// "Data Recording": CSV recording of the polled device variables.
#pragma once

#include <QDialog>
#include <cstdint>

class FrmCfgRec : public QDialog {
    Q_OBJECT
public:
    explicit FrmCfgRec(QWidget *parent = nullptr);

    // View shown: 1 recording status, 2 start/stop.
    int16_t OptionRec = 0;
};
