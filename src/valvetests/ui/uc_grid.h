// ucGrid: the program's editable grid control. A table of text cells with a
// fixed header row and row-header column, drawn by the control into its own
// back buffer (it keeps its picture between repaints), with an in-cell
// editor, arrow-key and mouse navigation, two scroll bars, column and row
// resizing by dragging a border, per-cell tooltips and ten events.
//
// The cell store, the properties and the repaint algorithm live in
// GridStore (window-free); this class supplies the surface, the child
// controls and the user's mouse and key handling.
//
// A window gives a grid its saved design settings with ReadProperties, for
// example a bag holding "Cols" = 7 and a "Font" (GridFont); entries left
// out take their defaults, the font that of the window.
#pragma once

#include "valvetests/grid_store.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollBar;
class QFrame;

class ucGrid : public QWidget, public GridStore {
    Q_OBJECT
public:
    explicit ucGrid(QWidget *parent = nullptr);
    ~ucGrid() override;
    // The cell text property (QWidget has a member of the same name).
    using GridStore::data;
    // setFont(GridFont) is the grid's Font property; setFont(QFont) the
    // widget's own font.
    using GridStore::setFont;
    using QWidget::setFont;

    // Child controls.
    QLineEdit *txtEdit = nullptr;   // in-cell editor
    QLabel *txtToolTip = nullptr;   // tooltip shown over a cell
    QScrollBar *scrHoriz = nullptr; // scrolls columns
    QScrollBar *scrVert = nullptr;  // scrolls rows
    QWidget *lblCorner = nullptr;   // corner between the bars; takes the focus after scrolling
    QFrame *mLine1 = nullptr;       // guide line while a border is dragged

    QSize sizeHint() const override { return QSize(300, 200); }

    // The back buffer the repaint draws into.
    const QImage &picture() const { return buffer_; }
    // Mouse pointer shown: 0 default, 7 north-south resize, 9 west-east resize.
    int MousePointer() const { return mousePointer_; }
    bool ResizeInProgress() const { return resizeInProgress_; }
    int32_t ColUnderResize() const { return colUnderResize_; }
    int32_t RowUnderResize() const { return rowUnderResize_; }
    // Editor alignment: 0 left, 1 right, 2 centred.
    int EditorAlign() const { return editorAlign_; }
    // Converts a colour of the grid (RGB or system colour reference) for
    // drawing.
    QColor translateColor(uint32_t c) const;

signals:
    // The row and column arguments passed by reference are the grid's own
    // SelectedRow and SelectedCol: a handler that assigns them moves the
    // selection.
    void SelectionChanged(int LastRow, int LastColumn, int &NewRow, int &NewColumn);
    void DblClick();
    void CellChanged(int &ChangedRow, int &ChangedColumn);
    // x and y carry the column and row of the cell under the pointer (-1
    // when none), not pixels.
    void MouseDown(int Button, int Shift, float x, float y);
    void MouseUp(int Button, int Shift, float x, float y);
    void MouseMove(int Button, int Shift, float x, float y);
    void DataConfirmed(int &ChangedRow, int &ChangedColumn);
    void ScrollColumnsToEnd();
    void ScrollRowsToEnd();
    void ResizeCells();
    // Change notice after a successful property write ("Rows", "Data", ...).
    void PropertyChanged(const QString &name);

protected:
    // Surface and child-control hooks of the store.
    int surfaceWidth() const override { return width(); }
    int surfaceHeight() const override { return height(); }
    int vertBarWidth() const override;
    int horizBarHeight() const override;
    void beginPaint() override;
    void endPaint() override;
    void clearSurface(uint32_t color) override;
    void setEditorColors(uint32_t back, uint32_t fore) override;
    void setDrawFont(const GridCell &cell) override;
    void drawCellRect(int x1, int y1, int x2, int y2, uint32_t outline, uint32_t fill) override;
    void drawCellText(int x1, int y1, int x2, int y2, const QString &text, uint8_t align, uint32_t color) override;
    void setHorizBar(bool visible, int16_t min, int16_t max, int16_t value) override;
    void setVertBar(bool visible, int16_t min, int16_t max, int16_t value) override;
    void resizeCellsEvent() override { emit ResizeCells(); }
    void propertyChangedNotice(const QString &name) override { emit PropertyChanged(name); }
    void processPendingEvents() override;
    void hideEditor() override;
    void setEditorAlign(uint8_t align) override;
    void setEditorFontBold(bool v) override;
    void setEditorFontItalic(bool v) override;
    void setEditorFontUnderline(bool v) override;
    void setEditorFontName(const QString &v) override;
    GridFont ambientFont() const override;
    void fontChanged() override;

    // Qt notifications.
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void onMouseDown(int button, int shift, int32_t x, int32_t y);
    void onMouseMove(int button, int shift, int32_t x, int32_t y);
    void onMouseUp(int button, int shift, int32_t x, int32_t y);
    void onArrowKey(int key);
    void onEditorEdited();
    void onScroll(bool horizontal, int value);
    void ShowEditor();
    void placeEditor();
    void setPointer(int pointer);
    void layoutChildren();
    void guarded(const char *proc, const std::function<void()> &body);

    QImage buffer_;
    QPainter painter_;
    QFont baseFont_;
    QFont drawFont_;
    int mousePointer_ = 0;
    int editorAlign_ = 0;
};
