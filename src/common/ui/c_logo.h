// cLogo: paints a colour gradient band with a one-line caption onto a
// picture surface, the axis titles of the graph windows.
//
// Horizontal bands run from the start colour on the left to the end colour
// on the right, the caption written normally; vertical bands run from the
// start colour at the bottom to the end colour at the top, the caption
// turned by 90 degrees so that it reads upwards along the left edge. The
// caption is written from x = 0 with its top 16 pixels above the bottom
// edge; captions carry their own leading blanks.
//
// The surface is any widget. The painter keeps what it paints in an image
// attached to the widget (shared by every painter of that widget) and the
// widget shows that image in place of its own painting, like a picture box
// that keeps its drawing. Owners repaint (Caption, Draw) when the title or
// the widget's size changes.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

class cLogo {
public:
    cLogo();

    // The caption to write. Nothing is repainted.
    void Caption(const QString &text) { caption_ = text; }
    QString Caption() const { return caption_; }

    // The surface to paint on. Nothing is repainted.
    void DrawingObject(QWidget *surface) { surface_ = surface; }
    QWidget *DrawingObject() const { return surface_.data(); }

    // Colours as the original platform gave them: 0x00BBGGRR, or a system
    // colour with the high bit set (0x8000000F is the button face). A new
    // value is resolved to its RGB value at once and repaints when a surface
    // is set; the same value again does nothing.
    uint32_t StartColor() const { return startColor_; }
    void StartColor(uint32_t color);
    uint32_t EndColor() const { return endColor_; }
    void EndColor(uint32_t color);

    // Scale mode of the surface's container: 1 (twips) sets the factors to
    // the screen's twips per pixel, any other value to 1. Nothing is
    // repainted.
    void FormScaleMode(int16_t mode);

    // Paints the band and its caption now (vertical when the direction is
    // 2, horizontal when 1, nothing otherwise).
    void Draw();
    void SetDirHor() { direction_ = 1; }
    void SetDirVer() { direction_ = 2; }

    int16_t direction() const { return direction_; }
    int16_t horizontalFactor() const { return factorX_; }
    int16_t verticalFactor() const { return factorY_; }
    // Resolved colours (0x00BBGGRR) the band starts and ends with.
    uint32_t startRgb() const { return RGB(startR_, startG_, startB_); }
    uint32_t endRgb() const { return RGB(endR_, endG_, endB_); }

    // The RGB value (0x00BBGGRR) of a colour of the original platform, as
    // OleTranslateColor gives it without a palette: plain RGB values as
    // they are, system colours (0x80000000 + index) from the current palette,
    // anything that cannot be translated as black.
    static uint32_t translateColor(uint32_t color);

    // The image the painters of a widget paint into (null before the first
    // painting). For tests and owners that save the picture.
    static QImage surfaceImage(const QWidget *surface);

private:
    void DrawHor();
    void DrawVert();
    struct Band;
    bool beginBand(Band &band);
    void writeCaption(Band &band, int escapement, int x, int y);
    void finishBand(Band &band);

    static constexpr uint32_t RGB(int r, int g, int b)
    {
        return uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16);
    }

    QPointer<QWidget> surface_;
    QString caption_;
    int16_t startR_ = 0, startG_ = 0, startB_ = 0;
    uint32_t startColor_ = 0;
    int16_t endR_ = 0, endG_ = 0, endB_ = 0;
    uint32_t endColor_ = 0x8000000F;
    int16_t direction_ = 2;
    int16_t factorX_ = 1;
    int16_t factorY_ = 1;
};
