// What the curve set's tests share: the colours, a set of curves in a
// ring, and a recorded plot with a known scale.
#pragma once

#include "chart/cls_data_graph.h"
#include "chart/recording_canvas.h"
#include "common/vb.h"

namespace {

constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kGreen = RGB(0, 200, 0);
constexpr uint32_t kBlue = RGB(0, 0, 255);
constexpr uint32_t kGrey = RGB(128, 128, 128);

// A set of nCurves data curves in a ring of size slots.
void configure(clsDataGraph &s, int size, int nCurves)
{
    s.MaxPunti(size);
    s.NumCurve(nCurves);
    for (int k = 1; k <= nCurves; ++k) {
        s.SetCurveScale(k, 1);
        s.SetCurveEnabled(k, true);
    }
}

// A plot 1000 x 550 pixels over X 0..100000 (100 units a pixel) and Y
// 10500 down to -500 (20 units a pixel); a text line is 10 pixels (-200
// units), a character 6 pixels (600 units): the label column ends at 3000.
struct Plot {
    RecordingCanvas canvas{1000, 550};
    Plot()
    {
        canvas.setLineHeight(10);
        canvas.setCharWidth(6);
        canvas.ScaleLeft(0);
        canvas.ScaleWidth(100000);
        canvas.ScaleTop(10500);
        canvas.ScaleHeight(-11000);
    }
};

} // namespace
