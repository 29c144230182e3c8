// "Position Graph": the live trend window of graph kind 2, fed block by
// block by the acquisition manager.
#pragma once

#include "common/ui/control_array.h"

#include <QCheckBox>
#include <QFrame>
#include <QWidget>
#include <cstdint>
#include <span>

class FrmGraf : public QWidget {
    Q_OBJECT
public:
    explicit FrmGraf(QWidget *parent = nullptr);

    ControlArray<QCheckBox> CkDraw; // curve enable boxes 1..9 (0, 1, 2 grayed)
    ControlArray<QFrame> PicColor;  // curve colour swatches 1..9

    // Adds one sample to the chart.
    void AddPoint(std::span<const int32_t> Valori);
    // Redraws the limit, cut-off and quick-exit lines from the parameters.
    void AggiornaVisualizzazioneLimiti();
    // Manual move of the valve.
    void EseguiMovimento();
    // Offers (flg True, unticked) or withdraws (grayed, hidden) curve Index
    // 1..5; other indexes change nothing.
    void SetCkDraw(int16_t Index, bool flg);
};
