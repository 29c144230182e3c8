// The characterization curve plot: grid and labels, the 16 points, the
// theoretical curve and the close and open levels with the effective
// curve, drawn on any canvas in the editor's fixed user scale (x -6..107,
// y 104..-8; the curve area is 0..100 on both axes).
#pragma once

#include "device/curve_editor.h"

class PlotCanvas;

namespace curve {

struct PlotInput {
    const CurvePoints *points = nullptr;
    int16_t type = 0;                                 // curve type shown
    std::vector<std::pair<float, float>> theoretical; // red, when two or more
    float xLeft = 0, xRight = 100;                    // X-axis end labels
    QString unit;                                     // "mA", "%" or empty: no end labels
    LevelInput levels;                                // not used for type 15
};

// The plot's user scale.
void SetPlotScale(PlotCanvas &c);
// Clears the plot and draws everything.
void DisegnaTabella(PlotCanvas &c, const PlotInput &in);
void DisegnaGrigliaTabella(PlotCanvas &c, const PlotInput &in);
// The levels and the effective curve; returns what it computed.
EffectiveCurve DisegnaCutOff(PlotCanvas &c, const PlotInput &in);

constexpr uint32_t kGridColour = 0xDCDCDC;   // (220, 220, 220)
constexpr uint32_t kTheoryColour = 0x0000FF; // red
constexpr uint32_t kLevelColour = 0xFF0000;  // blue
constexpr double kCircleRadius = 0.4;

} // namespace curve
