// RecordingCanvas: a PlotCanvas without pixels that records every drawing
// operation with the pen state it was drawn with, for tests. Its text
// metrics are fixed: every character is charWidth pixels wide (a width per
// character may be set) and a line is lineHeight pixels high, so text
// measurements in user units are exact numbers.
#pragma once

#include "chart/plot_canvas.h"

#include <QHash>
#include <vector>

struct PlotOp {
    enum Kind { Cls, Line, Box, PSet, Print, Circle };
    Kind kind = Line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // user units (PSet, Print: x1, y1; Circle: centre, x2 radius)
    uint32_t color = 0;                      // Print: the ForeColor
    int width = 1;                           // DrawWidth
    int style = 0;                           // DrawStyle
    int mode = 13;                           // DrawMode
    bool fill = false;                       // Box
    bool transparent = true;                 // Print: FontTransparent
    QString text;                            // Print
};

class RecordingCanvas : public PlotCanvas {
public:
    explicit RecordingCanvas(int pixelWidth = 1000, int pixelHeight = 500);

    int pixelWidth() const override { return pixelW_; }
    int pixelHeight() const override { return pixelH_; }
    double Left() const override { return left_; }
    double Top() const override { return top_; }
    double Width() const override { return pixelW_; }
    double Height() const override { return pixelH_; }
    void setPixelSize(int w, int h) { pixelW_ = w; pixelH_ = h; }
    void setPosition(double left, double top) { left_ = left; top_ = top; }

    // Text metrics in pixels.
    void setCharWidth(double px) { charWidth_ = px; }
    void setCharWidth(QChar c, double px) { charWidths_.insert(c, px); }
    void setLineHeight(double px) { lineHeight_ = px; }

    void BeginBusy() override { ++busyDepth; ++busyBegins; }
    void EndBusy() override { --busyDepth; }

    // Everything drawn since the last Cls or clearOps (Cls itself is kept
    // as the first operation).
    std::vector<PlotOp> ops;
    int clsCount = 0;
    int busyDepth = 0;  // BeginBusy not yet ended
    int busyBegins = 0; // BeginBusy calls so far
    // Drops the recorded operations (not the state).
    void clearOps() { ops.clear(); }

    // Filters of the recorded operations.
    std::vector<PlotOp> opsOf(PlotOp::Kind kind) const;
    std::vector<PlotOp> linesOf(uint32_t color) const;
    std::vector<PlotOp> pointsOf(uint32_t color) const;
    std::vector<QString> texts() const;

protected:
    void drawCls() override;
    void drawLine(double x1, double y1, double x2, double y2, uint32_t color) override;
    void drawBox(double x1, double y1, double x2, double y2, uint32_t color, bool fill) override;
    void drawPoint(double x, double y, uint32_t color) override;
    void drawCircle(double x, double y, double radius, uint32_t color) override;
    void drawText(double x, double y, const QString &text) override;
    double textPixelWidth(const QString &text) const override;
    double textPixelHeight() const override { return lineHeight_; }

private:
    PlotOp stamp(PlotOp::Kind kind) const;

    int pixelW_, pixelH_;
    double left_ = 0, top_ = 0;
    double charWidth_ = 6;
    double lineHeight_ = 13;
    QHash<QChar, double> charWidths_;
};
