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

    // Probe values file: dead band gBandaMorta, the curve panel of the graph
    // configuration and samples 0..gNumPuntiFix-1. Errors are reported
    // through ErroreInSub; both return whether they succeeded.
    bool SalvaValoriSonda(const QString &FileName);
    // Reads and checks the whole file first (at most 301 samples); on
    // success the panel (when line 1 holds it) and the buffer are replaced,
    // on failure nothing changes.
    bool CaricaValoriSonda(const QString &FileName);
};
