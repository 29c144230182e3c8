// The fixed "Position Graph": one fast capture of the device, at most 300
// samples of eight values.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <span>

// Fast-sample buffer: eight channels, indexes 0..300; channel k at index i
// holds value k of sample i.
extern std::array<std::array<int32_t, 301>, 8> gPuntiFix;

class FrmGrafFix : public QWidget {
    Q_OBJECT
public:
    explicit FrmGrafFix(QWidget *parent = nullptr);

    // Stores values 0..7 of a sample at index gNumPuntiFix when that is
    // 0..299 (the caller advances the count).
    void AddPoint(std::span<const int32_t> Valori);
};
