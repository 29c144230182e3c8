// The data side of the editable grid control ucGrid: the cell store, the
// control's properties with their range checks, the row and column
// operations, the hit tests and the repaint algorithm. Drawing, the editor,
// the scroll bars and the events are reached through virtual hooks that
// the widget (tests/ui/uc_grid.h) fills in, so all of it runs and is tested
// without a display.
//
// Rows are numbered from 0 (the header row) to Rows(), columns from 0 (the
// row-header column) to Cols(); data cells are rows 1..Rows(), columns
// 1..Cols(). Positions are pixels of the control's surface.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

// The font object of the grid: face, size and style flags.
struct GridFont {
    QString Name = QStringLiteral("MS Sans Serif");
    double Size = 8.25;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    bool operator==(const GridFont &) const = default;
};
Q_DECLARE_METATYPE(GridFont)

// One cell of the store.
struct GridCell {
    QString Text;
    bool Editable = false;
    int32_t Width = 70;   // used for row 0 only: the width of the column
    int32_t Height = 20;  // used for column 0 only: the height of the row
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    QString FontName;
    uint8_t Align = 0;    // 0 left, 1 right, 2 centred, other: no text
    QString Format;       // number pattern; empty = text shown as stored
    double FillColor = 0; // 0 = BackColor
    QString Tooltip;
};

struct GridRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const GridRect &) const = default;
};

// Saved design settings of a grid: named entries in the order written.
class GridPropertyBag {
public:
    void WriteProperty(const QString &name, const QVariant &value) { entries_.append({name, value}); }
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const;
    const QList<QPair<QString, QVariant>> &entries() const { return entries_; }

private:
    QList<QPair<QString, QVariant>> entries_;
};

// Colours are 0x00BBGGRR, or a system colour reference (top bit set, the
// system colour index in the lowest byte).
constexpr uint32_t kSysColorFlag = 0x80000000u;
constexpr uint32_t sysColor(int index) { return kSysColorFlag | uint32_t(index & 255); }

// The text a cell with a number format shows: a numeric text ("," or "."
// as decimal point) read in single precision and formatted with the
// pattern; any other text (empty included) is kept as it is, so a wrong
// entry stays visible to the checks that read the table.
QString FormatCellText(const QString &text, const QString &format);

class GridStore {
public:
    GridStore();
    virtual ~GridStore() = default;
    GridStore(const GridStore &) = delete;
    GridStore &operator=(const GridStore &) = delete;

    // Properties. Range errors throw VbError 380 (6 for an alignment that
    // does not fit 8 bits, 9 for a data read outside the store).
    int32_t RowFixedData() const { return rowFixedData_; }
    void setRowFixedData(int32_t v);
    int32_t Cols() const { return cols_; }
    void setCols(int32_t v);
    int32_t Rows() const { return rows_; }
    void setRows(int32_t v);
    QString data(int32_t row, int32_t col) const;
    void setData(int32_t row, int32_t col, const QString &text);

    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t c);
    uint32_t BackColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(uint32_t c);
    uint32_t BackColorSelected() const { return backColorSelected_; }
    void setBackColorSelected(uint32_t c);
    uint32_t BackColorContainer() const { return backColorContainer_; }
    void setBackColorContainer(uint32_t c);
    uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(uint32_t c);
    uint32_t ForeColorFixed() const { return foreColorFixed_; }
    void setForeColorFixed(uint32_t c);
    uint32_t ForeColorSelected() const { return foreColorSelected_; }
    void setForeColorSelected(uint32_t c);
    uint32_t GridColor() const { return gridColor_; }
    void setGridColor(uint32_t c);
    uint32_t GridColorFixed() const { return gridColorFixed_; }
    void setGridColorFixed(uint32_t c);

    bool Editable() const { return editable_; }
    void setEditable(bool v);
    bool AutoAddNextRow() const { return autoAddNextRow_; }
    void setAutoAddNextRow(bool v);
    bool Sizable() const { return sizable_; }
    void setSizable(bool v);
    // The font object; reading it before one was stored creates a default.
    GridFont Font();
    void setFont(const GridFont &f);
    int32_t SelectedRow() const { return selectedRow_; }
    void setSelectedRow(int32_t v);
    int32_t SelectedCol() const { return selectedCol_; }
    void setSelectedCol(int32_t v);

    int32_t FldAlign(int32_t row, int32_t col) const;
    void setFldAlign(int32_t row, int32_t col, int32_t v);
    bool FldFontBold(int32_t row, int32_t col) const;
    void setFldFontBold(int32_t row, int32_t col, bool v);
    bool FldFontItalic(int32_t row, int32_t col) const;
    void setFldFontItalic(int32_t row, int32_t col, bool v);
    bool FldFontUnderline(int32_t row, int32_t col) const;
    void setFldFontUnderline(int32_t row, int32_t col, bool v);
    QString FldFontName(int32_t row, int32_t col) const;
    void setFldFontName(int32_t row, int32_t col, const QString &v);
    QString FldTooltip(int32_t row, int32_t col) const;
    void setFldTooltip(int32_t row, int32_t col, const QString &v);
    int32_t FldWidth(int32_t row, int32_t col) const;
    void setFldWidth(int32_t row, int32_t col, int32_t v);
    int32_t FldHeight(int32_t row, int32_t col) const;
    void setFldHeight(int32_t row, int32_t col, int32_t v);
    void setFldFormat(int32_t row, int32_t col, const QString &StrFormat);
    double FldFillColor(int32_t row, int32_t col) const;
    void setFldFillColor(int32_t row, int32_t col, double fc);
    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool v) { autoRedraw_ = v; }

    // Methods.
    void AddRow();
    // Inserts an empty row at rtoins taking the attributes of the row above
    // (negative: appends). An index past the row after the last throws
    // VbError 9 before anything changes. The index is a 16-bit value (6,
    // overflow, outside it), as for DeleteRow.
    void InsertRow(int32_t rtoins);
    // Removes row rtodel (negative: nothing). An index past the last row
    // throws VbError 9 before anything changes.
    void DeleteRow(int32_t rtodel);
    void AddCol();
    void Redraw() { PaintGrid(); }

    // The repaint: draws the visible cells through the surface hooks, sets
    // the scroll bars and raises ResizeCells. Nothing while AutoRedraw is
    // False.
    void PaintGrid();

    // Hit tests (-1 when nothing is found). A cell found overwrites the
    // matching two values of the cell rectangle; the border tests set the
    // left edge of the column / top edge of the row under resize.
    int32_t ColFromX(int32_t x);
    int32_t RowFromY(int32_t y);
    int32_t ColBorderFromX(int32_t x);
    int32_t RowBorderFromY(int32_t y);
    // Left edge of column c and top edge of row r counted from column and
    // row 0, whatever the scroll position.
    int64_t ColumnLeft(int32_t c) const;
    int64_t RowTop(int32_t r) const;

    // Saved design settings.
    void ReadProperties(const GridPropertyBag &bag);
    void WriteProperties(GridPropertyBag &bag);

    // State the control and its tests look at.
    int32_t RowCapacity() const { return capacity_; }
    int32_t FirstCol() const { return firstCol_; }
    int32_t FirstRow() const { return firstRow_; }
    const GridRect &CellRect() const { return cellRect_; }
    int16_t VisibleCols() const { return visibleCols_; }
    int16_t VisibleRows() const { return visibleRows_; }
    const GridCell &cell(int32_t row, int32_t col) const;
    // True for a cell of rows 1..Rows, columns 1..Cols.
    bool isDataCell(int32_t row, int32_t col) const { return row >= 1 && row <= rows_ && col >= 1 && col <= cols_; }

protected:
    GridCell &cellRef(int32_t row, int32_t col);
    // Drawing surface and child controls, filled in by the widget.
    virtual int surfaceWidth() const { return 0; }
    virtual int surfaceHeight() const { return 0; }
    virtual int vertBarWidth() const { return 17; }
    virtual int horizBarHeight() const { return 17; }
    virtual void beginPaint() {}
    virtual void endPaint() {}
    virtual void clearSurface(uint32_t color) {}
    virtual void setEditorColors(uint32_t back, uint32_t fore) {}
    // The drawing font: the control's font with the cell's face and flags.
    virtual void setDrawFont(const GridCell &cell) {}
    virtual void drawCellRect(int x1, int y1, int x2, int y2, uint32_t outline, uint32_t fill) {}
    virtual void drawCellText(int x1, int y1, int x2, int y2, const QString &text, uint8_t align, uint32_t color) {}
    virtual void setHorizBar(bool visible, int16_t min, int16_t max, int16_t value) {}
    virtual void setVertBar(bool visible, int16_t min, int16_t max, int16_t value) {}
    virtual void resizeCellsEvent() {}
    virtual void propertyChangedNotice(const QString &name) {}
    virtual void processPendingEvents() {}
    virtual void hideEditor() {}
    virtual void setEditorAlign(uint8_t align) {}
    virtual void setEditorFontBold(bool v) {}
    virtual void setEditorFontItalic(bool v) {}
    virtual void setEditorFontUnderline(bool v) {}
    virtual void setEditorFontName(const QString &v) {}
    // The host's font, used when the saved settings hold none.
    virtual GridFont ambientFont() const { return GridFont(); }
    // Called whenever the font object changes.
    virtual void fontChanged() {}

    // Scroll position, selection and resize state, also moved by the
    // widget's mouse, key and scroll handling.
    int32_t firstCol_ = 1;
    int32_t firstRow_ = 1;
    int32_t selectedRow_ = 0;
    int32_t selectedCol_ = 0;
    GridRect cellRect_;
    int32_t colUnderResize_ = -1; // no border under the pointer until a move finds one
    int32_t rowUnderResize_ = -1;
    bool resizeInProgress_ = false;
    int32_t resizeLeft_ = 0;
    int32_t resizeTop_ = 0;

    // The applied default settings (creation), then the store rebuild.
    void InitCellStore();

private:
    void InitCells(int32_t firstRow);
    void paintCells();
    void checkCell(int32_t row, int32_t col) const;
    void setColor(uint32_t &field, uint32_t c, const char *name);
    void resizeStore(int32_t capacity, int32_t cols);
    const GridFont &fontObject();

    std::vector<GridCell> cells_; // (capacity_ + 1) x (cols_ + 1), row major
    int32_t stride_ = 2;          // columns in the store
    int32_t rows_ = 1;
    int32_t cols_ = 1;
    int32_t capacity_ = 51;
    int16_t visibleCols_ = 0;
    int16_t visibleRows_ = 0;
    int32_t rowFixedData_ = 2;
    uint32_t backColor_;
    uint32_t backColorFixed_;
    uint32_t backColorSelected_;
    uint32_t backColorContainer_;
    uint32_t foreColor_;
    uint32_t foreColorFixed_;
    uint32_t foreColorSelected_;
    uint32_t gridColor_;
    uint32_t gridColorFixed_;
    bool editable_ = true;
    bool autoAddNextRow_ = true;
    bool sizable_ = true;
    bool autoRedraw_ = true;
    bool hasFont_ = false;
    GridFont font_;
};
