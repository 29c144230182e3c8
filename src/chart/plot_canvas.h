// PlotCanvas: the picture operations every chart draws with, in the user
// scale of the picture. The GUI's PlotSurface (chart/ui/plot_surface.h)
// draws them into an image with QPainter; RecordingCanvas
// (chart/recording_canvas.h) records them for tests.
//
// User scale: ScaleLeft is the X of the left edge, ScaleWidth the X span,
// ScaleTop the Y of the top edge, ScaleHeight the Y span; a negative
// ScaleHeight makes Y grow upward. A new canvas has the pixel scale
// (0, 0, width, height). Resizing keeps the user scale: the same user window
// then covers the new pixel size.
//
// Pen and text state, as the original picture boxes kept it:
// - DrawWidth: pen width in pixels (1 or more). DrawStyle: 0 solid,
//   1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 invisible; a pen wider
//   than 1 pixel always draws solid (styles 1 to 4 need width 1).
// - DrawMode: 13 copy pen, 10 not-xor pen (pixel = NOT (pen XOR pixel):
//   drawing the same figure twice restores the picture), 7 xor pen,
//   6 invert; any other value draws as 13.
// - ForeColor: colour of lines drawn without a colour and of printed text;
//   BackColor: colour of Cls and of the text background when
//   FontTransparent is false. Colours are 0x00BBGGRR.
// - CurrentX/CurrentY: the current point. Line and LineTo leave it at the
//   end point, PSet at the point, Cls at (ScaleLeft, ScaleTop).
// - Print writes a text with its top left corner at the current point. With
//   continueLine the current X moves to the right end of the text and the
//   current Y stays; otherwise the current point moves to ScaleLeft, one
//   text line lower.
// - TextWidth/TextHeight measure in user units and carry the sign of the
//   scale: on an upward axis TextHeight is negative.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// One line of a batch (PlotCanvas::Lines), in user units.
struct PlotSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The font of a canvas. Size in points (96 dpi: 8.25 pt is 11 pixels).
struct PlotFont {
    QString Name = QStringLiteral("MS Sans Serif");
    double Size = 8.25;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const PlotFont &) const = default;
};

// Receives the mouse and key events of a canvas, in the canvas's user units.
// Buttons: 1 left, 2 right, 4 middle (the button that changed; for moves
// the buttons held). Shift state bits: 1 Shift, 2 Ctrl, 4 Alt.
class PlotEventSink {
public:
    virtual ~PlotEventSink() = default;
    virtual void PlotMouseDown(int button, int shift, double x, double y) = 0;
    virtual void PlotMouseMove(int button, int shift, double x, double y) = 0;
    virtual void PlotMouseUp(int button, int shift, double x, double y) = 0;
    virtual void PlotDblClick() = 0;
    // The canvas lost the mouse: hidden, focus or capture lost, or a modal
    // box opened while a button was held. No MouseUp follows.
    virtual void PlotMouseLost() = 0;
    // A key went down while the canvas had the focus: VB key code (37 left,
    // 38 up, 39 right, 40 down arrow; letters and digits their upper-case
    // character code) and the shift state.
    virtual void PlotKeyDown(int keyCode, int shift) {}
};

class PlotCanvas {
public:
    // Colour argument meaning "the current ForeColor".
    static constexpr uint32_t kForeColor = 0xFFFFFFFFu;

    PlotCanvas() = default;
    virtual ~PlotCanvas();
    PlotCanvas(const PlotCanvas &) = delete;
    PlotCanvas &operator=(const PlotCanvas &) = delete;

    // ---- size of the drawing area in pixels, and its place in the form
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    // Geometry of the picture in its container (the form), in pixels.
    virtual double Left() const = 0;
    virtual double Top() const = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;

    // ---- user scale
    double ScaleLeft() const { return scaleLeft_; }
    double ScaleTop() const { return scaleTop_; }
    double ScaleWidth() const { return sw(); }
    double ScaleHeight() const { return sh(); }
    void ScaleLeft(double v) { scaleLeft_ = v; }
    void ScaleTop(double v) { scaleTop_ = v; }
    // A width or height of 0 is refused as the original refused it
    // (run-time error 380 "Invalid property value"); the value is kept.
    void ScaleWidth(double v);
    void ScaleHeight(double v);
    // Back to the pixel scale (0, 0, pixelWidth, pixelHeight).
    void ScalePixels();

    // User units to pixel coordinates (fractional) and back.
    double toPixelX(double x) const;
    double toPixelY(double y) const;
    double fromPixelX(double px) const;
    double fromPixelY(double py) const;
    // The pixel column and row a user point is drawn in (the rounding that
    // Line and PSet use).
    int pixelColumn(double x) const;
    int pixelRow(double y) const;

    // The pixel rounding of pixelColumn and pixelRow: the nearest pixel,
    // halves up; points far outside the picture are kept within the 32-bit
    // range so that the rounding is always defined.
    static int roundToPixel(double p)
    {
        if (!(p > -1e9))
            return -1000000000;
        if (p > 1e9)
            return 1000000000;
        const double q = p + 0.5;
        const int i = int(q); // toward zero; one less below zero for floor
        return double(i) > q ? i - 1 : i;
    }
    // pixelColumn for many points of one scale: taken once, it maps X
    // without a call per point (a drawing pass maps every sample).
    struct ColumnMap {
        double left = 0, pixels = 1, width = 1;
        int operator()(double x) const { return roundToPixel((x - left) * pixels / width); }
    };
    ColumnMap columnMap() const { return {scaleLeft_, double(pixelWidth()), sw()}; }

    // ---- pen and text state
    int DrawWidth() const { return drawWidth_; }
    void DrawWidth(int w) { drawWidth_ = w < 1 ? 1 : w; }
    int DrawStyle() const { return drawStyle_; }
    void DrawStyle(int s) { drawStyle_ = s; }
    int DrawMode() const { return drawMode_; }
    void DrawMode(int m) { drawMode_ = m; }
    uint32_t ForeColor() const { return foreColor_; }
    void ForeColor(uint32_t c) { foreColor_ = c & 0xFFFFFFu; }
    uint32_t BackColor() const { return backColor_; }
    void BackColor(uint32_t c) { backColor_ = c & 0xFFFFFFu; }
    bool FontTransparent() const { return fontTransparent_; }
    void FontTransparent(bool t) { fontTransparent_ = t; }
    const PlotFont &Font() const { return font_; }
    void Font(const PlotFont &f) { font_ = f; fontChanged(); }
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void CurrentX(double v) { currentX_ = v; }
    void CurrentY(double v) { currentY_ = v; }

    // ---- drawing
    void Cls();
    void Line(double x1, double y1, double x2, double y2, uint32_t color = kForeColor);
    // The line on from the current point.
    void LineTo(double x2, double y2, uint32_t color = kForeColor);
    // n lines of one colour with the present pen: the same pixels as a Line
    // for each in turn (the current point ends at the last one's end); a
    // surface may draw them in one go.
    void Lines(const PlotSegment *segs, size_t n, uint32_t color = kForeColor);
    // A rectangle with corners (x1, y1) and (x2, y2): its outline, or filled
    // with the colour when fill is set (the original's "B" and "BF").
    void Box(double x1, double y1, double x2, double y2, uint32_t color = kForeColor, bool fill = false);
    void PSet(double x, double y, uint32_t color = kForeColor);
    // A round circle (not filled) around (x, y); the radius is in units of
    // the X axis, as the original's Circle measured it. The current point
    // moves to the centre.
    void Circle(double x, double y, double radius, uint32_t color = kForeColor);
    void Print(const QString &text, bool continueLine = false);
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;

    // ---- the busy pointer of the whole screen while a long pass draws.
    // Each BeginBusy is paired with one EndBusy by its caller.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}

    // ---- mouse and key events
    void setEventSink(PlotEventSink *sink) { sink_ = sink; }
    PlotEventSink *eventSink() const { return sink_; }

protected:
    // Device operations in user units; the pen state is read from the
    // getters above. color is already resolved (never kForeColor).
    virtual void drawCls() = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, uint32_t color) = 0;
    // A batch of lines; by default one drawLine each.
    virtual void drawLines(const PlotSegment *segs, size_t n, uint32_t color);
    virtual void drawBox(double x1, double y1, double x2, double y2, uint32_t color, bool fill) = 0;
    virtual void drawPoint(double x, double y, uint32_t color) = 0;
    // A circle; the radius in X units. By default drawn as 32 line segments.
    virtual void drawCircle(double x, double y, double radius, uint32_t color);
    // One line of text with its top left corner at (x, y) in user units.
    virtual void drawText(double x, double y, const QString &text) = 0;
    // Text metrics of one line in pixels.
    virtual double textPixelWidth(const QString &text) const = 0;
    virtual double textPixelHeight() const = 0;
    virtual void fontChanged() {}

private:
    double scaleLeft_ = 0, scaleTop_ = 0;
    double scaleWidth_ = 0, scaleHeight_ = 0; // 0: pixel scale until set
    int drawWidth_ = 1;
    int drawStyle_ = 0;
    int drawMode_ = 13;
    uint32_t foreColor_ = 0;
    uint32_t backColor_ = 0xFFFFFFu;
    bool fontTransparent_ = true;
    PlotFont font_;
    double currentX_ = 0, currentY_ = 0;
    PlotEventSink *sink_ = nullptr;

    double sw() const;
    double sh() const;
};
