// PlotSurface: the picture box of the graph windows. It keeps its drawing in
// an image (like a picture box that keeps its drawing), draws the
// PlotCanvas operations into it with QPainter and shows it. It works hidden
// at any size: a hidden surface resized to 600 x 350 draws a report picture
// the same way a visible one draws the window's plot.
//
// Resizing keeps the user scale and the drawing where it fits; new parts
// take the background colour. Mouse and key events are delivered in user
// units to the event sink (PlotCanvas::setEventSink) and as signals.
// Lines are drawn between pixel centres without smoothing, so an inverting
// pen (DrawMode 10) restores the picture when a figure is drawn twice.
#pragma once

#include "chart/plot_canvas.h"
#include "common/text_file.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QWidget>
#include <memory>

class PlotSurface : public QWidget, public PlotCanvas {
    Q_OBJECT
public:
    explicit PlotSurface(QWidget *parent = nullptr);
    ~PlotSurface() override;

    int pixelWidth() const override { return width(); }
    int pixelHeight() const override { return height(); }
    double Left() const override { return x(); }
    double Top() const override { return y(); }
    double Width() const override { return width(); }
    double Height() const override { return height(); }

    // A copy of the drawing, the widget's size.
    QImage image();
    // The drawing as a Windows bitmap file's bytes.
    QByteArray bmpData();
    // Puts the drawing on the clipboard as a bitmap.
    void copyToClipboard();
    // Writes the drawing as a bitmap file (whole or not at all); when the
    // file cannot be written the result says which and why.
    TextFileResult SavePicture(const QString &path);

    void BeginBusy() override;
    void EndBusy() override;

    QSize sizeHint() const override { return QSize(400, 250); }

signals:
    // Buttons 1 left, 2 right, 4 middle; shift bits 1 Shift, 2 Ctrl, 4 Alt;
    // positions in user units.
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    void dblClick();
    void mouseLost();
    void keyDown(int keyCode, int shift);

protected:
    // PlotCanvas device operations.
    void drawCls() override;
    void drawLine(double x1, double y1, double x2, double y2, uint32_t color) override;
    void drawLines(const PlotSegment *segs, size_t n, uint32_t color) override;
    void drawBox(double x1, double y1, double x2, double y2, uint32_t color, bool fill) override;
    void drawPoint(double x, double y, uint32_t color) override;
    void drawCircle(double x, double y, double radius, uint32_t color) override;
    void drawText(double x, double y, const QString &text) override;
    double textPixelWidth(const QString &text) const override;
    double textPixelHeight() const override;
    void fontChanged() override;

    // Widget events.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPainter &painter();
    void endPainting();
    void ensureImage();
    void applyPen(uint32_t color);
    void changed();
    // Only the pixels in rect (and the pen's reach around it) changed.
    void changed(const QRect &rect);
    void loseMouse();
    void deliver(int kind, int button, int shift, const QPointF &pos);

    QImage image_;
    std::unique_ptr<QPainter> painter_;
    QFont qfont_;
    bool updatePending_ = false;
    int heldButtons_ = 0;
    int busy_ = 0;
    QPointer<QWidget> watchedWindow_;
    // Pen last given to the painter.
    QPen pen_;
    uint32_t penColor_ = 0xFFFFFFFFu;
    int penWidth_ = -1, penStyle_ = -1, penMode_ = -1;
};

// VB key code of a Qt key (0 when the key has none).
int vbKeyCode(int qtKey);
// VB shift state of Qt modifiers: 1 Shift, 2 Ctrl, 4 Alt.
int vbShiftState(Qt::KeyboardModifiers modifiers);
