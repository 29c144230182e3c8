// "Position Graph": the live trend window of graph kind 1 (firmware older
// than 1.7), fed one fast-capture sample at a time.
#pragma once

#include <QWidget>
#include <cstdint>
#include <span>

class FrmGrafV1 : public QWidget {
    Q_OBJECT
public:
    explicit FrmGrafV1(QWidget *parent = nullptr);

    // Shows the sample's values and adds it to the chart.
    void AddPoint(std::span<const int32_t> Valori);
    // Redraws the limit, cut-off and quick-exit lines from the parameters.
    void AggiornaVisualizzazioneLimiti();
};
