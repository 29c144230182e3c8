/*
 * Records drawing calls as a list instead of painting them, so that tests can check what was drawn
 * and in which pen state. The draw methods take a stamped PlotOp, fill in geometry and colour and
 * append it to ops; the filters return copies in drawing order.
 */
#include "chart/recording_canvas.h"

RecordingCanvas::RecordingCanvas(int pixelWidth, int pixelHeight) : pixelW_(pixelWidth), pixelH_(pixelHeight) {}

PlotOp RecordingCanvas::stamp(PlotOp::Kind kind) const
{
    // The pen state is copied at the moment of drawing, so later pen changes leave recorded
    // operations as they were.
    PlotOp op;
    op.kind = kind;
    op.width = DrawWidth();
    op.style = DrawStyle();
    op.mode = DrawMode();
    op.transparent = FontTransparent();
    return op;
}

void RecordingCanvas::drawCls()
{
    ops.clear();
    // Unlike ops, the count survives the clear, so repeated clears can still be told apart.
    ++clsCount;
    PlotOp op = stamp(PlotOp::Cls);
    op.color = BackColor();
    ops.push_back(op);
}

void RecordingCanvas::drawLine(double x1, double y1, double x2, double y2, uint32_t color)
{
    PlotOp op = stamp(PlotOp::Line);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color;
    ops.push_back(op);
}

void RecordingCanvas::drawBox(double x1, double y1, double x2, double y2, uint32_t color, bool fill)
{
    PlotOp op = stamp(PlotOp::Box);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color;
    op.fill = fill;
    ops.push_back(op);
}

void RecordingCanvas::drawCircle(double x, double y, double radius, uint32_t color)
{
    PlotOp op = stamp(PlotOp::Circle);
    op.x1 = x;
    op.y1 = y;
    // A length here, not a coordinate: centre (3, 4) with radius 2 is stored as 3, 4, 2, 4.
    op.x2 = radius;
    op.y2 = y;
    op.color = color;
    ops.push_back(op);
}

void RecordingCanvas::drawPoint(double x, double y, uint32_t color)
{
    PlotOp op = stamp(PlotOp::PSet);
    op.x1 = op.x2 = x;
    op.y1 = op.y2 = y;
    op.color = color;
    ops.push_back(op);
}

void RecordingCanvas::drawText(double x, double y, const QString &text)
{
    PlotOp op = stamp(PlotOp::Print);
    op.x1 = x;
    op.y1 = y;
    op.color = ForeColor();
    op.text = text;
    ops.push_back(op);
}

double RecordingCanvas::textPixelWidth(const QString &text) const
{
    double w = 0;
    // A width set for a character wins over the common one: with 6 in common and 10 for b, abc
    // measures 6 + 10 + 6 = 22. Empty text gives 0.
    for (QChar c : text)
        w += charWidths_.value(c, charWidth_);
    return w;
}

std::vector<PlotOp> RecordingCanvas::opsOf(PlotOp::Kind kind) const
{
    std::vector<PlotOp> r;
    for (const PlotOp &op : ops)
        if (op.kind == kind)
            r.push_back(op);
    return r;
}

std::vector<PlotOp> RecordingCanvas::linesOf(uint32_t color) const
{
    std::vector<PlotOp> r;
    // The colour must match exactly, and box outlines do not count as lines.
    for (const PlotOp &op : ops)
        if (op.kind == PlotOp::Line && op.color == color)
            r.push_back(op);
    return r;
}

std::vector<PlotOp> RecordingCanvas::pointsOf(uint32_t color) const
{
    std::vector<PlotOp> r;
    for (const PlotOp &op : ops)
        if (op.kind == PlotOp::PSet && op.color == color)
            r.push_back(op);
    return r;
}

std::vector<QString> RecordingCanvas::texts() const
{
    std::vector<QString> r;
    for (const PlotOp &op : ops)
        if (op.kind == PlotOp::Print)
            r.push_back(op.text);
    return r;
}
