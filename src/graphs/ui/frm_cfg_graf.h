// "Graph Configuration": the draw check box and colour swatch of each curve,
// shared by the graph windows.
#pragma once

#include "common/ui/control_array.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <cstdint>

class FrmCfgGraf : public QDialog {
    Q_OBJECT
public:
    explicit FrmCfgGraf(QWidget *parent = nullptr);

    ControlArray<QCheckBox> CkDraw; // curves 1..8: 0 not drawn, 1 drawn, 2 grayed (not offered)
    ControlArray<QFrame> PicColor;  // curve colour swatches 1..8

    // Offers (flg True, unticked) or withdraws (grayed, hidden) curve Index
    // 1..7; other indexes change nothing.
    void SetCkDraw(int16_t Index, bool flg);
};
