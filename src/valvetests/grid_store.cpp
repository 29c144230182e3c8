/*
 * Keeps a grid's cells in one row-major vector with spare rows and repaints them through hooks
 * that a subclass overrides. A typical setter checks its indexes, changes the store, calls
 * PaintGrid and then sends propertyChangedNotice. PaintGrid lets paintCells draw and count what
 * fits, then sets the scroll bars from those counts. Column widths come from row 0 and row heights
 * from column 0, and both drawing and hit tests start at firstCol_ and firstRow_, so they must
 * walk the cells alike. cell() relies on stride_ and capacity_ matching cols_ and rows_, so a
 * change of size must be followed by a rebuild or resize of the store.
 */
#include "valvetests/grid_store.h"

#include "common/vb.h"

namespace {

constexpr int kErrInvalidProperty = 380;

// Ends each failed range check. As it never returns, callers need no else branch after it.
[[noreturn]] void invalidProperty() { throw VbError(kErrInvalidProperty); }

// The leading decimal number of a cell text, "," read as ".", blanks
// skipped, in single precision; nothing when it is beyond any double.
std::optional<float> parseCellNumber(const QString &text)
{
    QString s = text;
    s.replace(u',', u'.');
    const std::optional<double> v = tryVal(s);
    if (!v)
        return std::nullopt;
    return float(*v);
}

} // namespace

QString FormatCellText(const QString &text, const QString &format)
{
    if (format.isEmpty())
        return text;
    // An empty formatted cell shows zero; any other text that is not a number
    // stays as typed so that a check of the table can report it.
    if (text.isEmpty())
        return Format(0.0, format);
    // IsNumeric comes first because parseCellNumber reads just a leading number: without the test,
    // a text such as "12abc" could be shown as 12 and hide the typing error. A text such as "12,5"
    // becomes 12.5 and goes to the pattern as that value.
    const std::optional<float> v = IsNumeric(text, true) ? parseCellNumber(text) : std::nullopt;
    if (!v)
        return text;
    return Format(double(*v), format);
}

QVariant GridPropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    // The first entry with the name wins, while WriteProperty always appends. Saving twice into
    // one bag would therefore keep returning the older values, so each save needs a fresh bag.
    for (const auto &e : entries_)
        if (e.first == name)
            return e.second;
    return defaultValue;
}

GridStore::GridStore()
    : backColor_(RGB(255, 255, 255)), backColorFixed_(sysColor(15)), backColorSelected_(RGB(255, 255, 255)),
      backColorContainer_(sysColor(12)), foreColor_(0), foreColorFixed_(0), foreColorSelected_(0),
      gridColor_(RGB(192, 192, 192)), gridColorFixed_(0)
{
    // The store must exist before the first paint, which reads cell (0, 0). During construction
    // the virtual hooks resolve to the empty ones of this class, so a widget's own overrides see
    // neither this paint nor the creation of the default font.
    InitCellStore();
    PaintGrid();
}

// ---------------------------------------------------------------- store

const GridFont &GridStore::fontObject()
{
    // The font is created on first use. hasFont_ is set before fontChanged() so that an override
    // which reads Font() gets the stored object instead of entering this branch again.
    if (!hasFont_) {
        font_ = GridFont();
        hasFont_ = true;
        fontChanged();
    }
    return font_;
}

GridFont GridStore::Font() { return fontObject(); }

// Moves the cells into a vector of the new shape and keeps the part common to both. Each cell is
// re-indexed, because its offset depends on the stride: with 3 columns (stride 4) cell (2, 1) is
// at 9, with 4 columns (stride 5) it is at 11. Cells outside the old shape keep the GridCell
// defaults, so the caller has to initialise them.
void GridStore::resizeStore(int32_t capacity, int32_t cols)
{
    std::vector<GridCell> fresh(size_t(capacity + 1) * size_t(cols + 1));
    const int32_t keepRows = std::min(capacity, capacity_);
    const int32_t keepCols = std::min(cols, stride_ - 1);
    if (!cells_.empty())
        for (int32_t r = 0; r <= keepRows; ++r)
            for (int32_t c = 0; c <= keepCols; ++c)
                fresh[size_t(r) * size_t(cols + 1) + size_t(c)] = std::move(cells_[size_t(r) * size_t(stride_) + size_t(c)]);
    cells_ = std::move(fresh);
    capacity_ = capacity;
    stride_ = cols + 1;
}

// Rebuilds the store from nothing: texts, formats, colours and tooltips are lost and the view
// scrolls back to the first cell. The selection is left as it was. rows_ and cols_ must already
// hold the new size.
void GridStore::InitCellStore()
{
    firstCol_ = 1;
    firstRow_ = 1;
    cells_.clear();
    // Room for rows 0 to rows_ + 50: with 10 rows the store holds 61, and capacity_, the highest
    // valid row index, is 60. AddRow can then run 50 times before the vector has to be
    // reallocated.
    cells_.assign(size_t(rows_ + 51) * size_t(cols_ + 1), GridCell());
    capacity_ = rows_ + 50;
    stride_ = cols_ + 1;
    InitCells(0);
}

// Gives the rows from firstRow to the last one empty text and the standard look. Column 0 is
// right-aligned and not editable, as it holds the row headers. The font flags are copied from the
// control's font at this moment, so a later setFont does not change cells that already exist.
void GridStore::InitCells(int32_t firstRow)
{
    const GridFont &f = fontObject();
    for (int32_t r = firstRow; r <= rows_; ++r)
        for (int32_t c = 0; c <= cols_; ++c) {
            GridCell &cl = cellRef(r, c);
            cl.Text.clear();
            cl.Editable = c > 0;
            cl.Align = c == 0 ? 1 : 0;
            cl.FontBold = f.Bold;
            cl.FontItalic = f.Italic;
            cl.FontName = f.Name;
            cl.FontUnderline = f.Underline;
            cl.Height = 20;
            cl.Width = 70;
        }
}

// The row limit is capacity_, not rows_, so spare rows can be read here without an error. Code
// that must stay inside the visible grid uses checkCell, which stops at rows_ and raises the
// property error instead of the subscript one.
const GridCell &GridStore::cell(int32_t row, int32_t col) const
{
    if (row < 0 || row > capacity_ || col < 0 || col > cols_)
        throw VbError(vb::ErrSubscript);
    return cells_[size_t(row) * size_t(stride_) + size_t(col)];
}

GridCell &GridStore::cellRef(int32_t row, int32_t col) { return const_cast<GridCell &>(cell(row, col)); }

void GridStore::checkCell(int32_t row, int32_t col) const
{
    if (row < 0 || col < 0 || row > rows_ || col > cols_)
        invalidProperty();
}

// ----------------------------------------------------------- properties

void GridStore::setRowFixedData(int32_t v)
{
    rowFixedData_ = v;
    PaintGrid();
    propertyChangedNotice(QStringLiteral("RowFixedData"));
}

// Changing the number of columns empties the whole grid, since the store is rebuilt. AddCol is the
// way to widen a grid and keep its contents. setRows behaves the same way, with AddRow as its
// counterpart.
void GridStore::setCols(int32_t v)
{
    if (v < 1)
        invalidProperty();
    cols_ = v;
    InitCellStore();
    PaintGrid();
    propertyChangedNotice(QStringLiteral("Cols"));
}

void GridStore::setRows(int32_t v)
{
    if (v < 1)
        invalidProperty();
    rows_ = v;
    InitCellStore();
    PaintGrid();
    propertyChangedNotice(QStringLiteral("Rows"));
}

QString GridStore::data(int32_t row, int32_t col) const { return cell(row, col).Text; }

// Writing to the last row appends another one while autoAddNextRow_ is set: with Rows() at 1, a
// write to row 1 leaves Rows() at 2. A loop that fills rows up to Rows() and reads it again at
// each turn would chase a moving end, so take the bound first or switch the option off.
void GridStore::setData(int32_t row, int32_t col, const QString &text)
{
    if (row < 0 || row > rows_ || col < 0 || col > cols_)
        invalidProperty();
    cellRef(row, col).Text = text;
    if (row == rows_ && autoAddNextRow_)
        AddRow();
    PaintGrid();
    propertyChangedNotice(QStringLiteral("Data"));
}

// Common body of the colour setters. The field is a reference to the member, so it must be
// assigned before PaintGrid, which reads the members and not the argument.
void GridStore::setColor(uint32_t &field, uint32_t c, const char *name)
{
    field = c;
    PaintGrid();
    propertyChangedNotice(QString::fromLatin1(name));
}

void GridStore::setBackColor(uint32_t c) { setColor(backColor_, c, "BackColor"); }
void GridStore::setBackColorFixed(uint32_t c) { setColor(backColorFixed_, c, "BackColorFixed"); }
void GridStore::setBackColorSelected(uint32_t c) { setColor(backColorSelected_, c, "BackColorSelected"); }
void GridStore::setBackColorContainer(uint32_t c) { setColor(backColorContainer_, c, "BackColorContainer"); }
void GridStore::setForeColor(uint32_t c) { setColor(foreColor_, c, "ForeColor"); }
void GridStore::setForeColorFixed(uint32_t c) { setColor(foreColorFixed_, c, "ForeColorFixed"); }
void GridStore::setForeColorSelected(uint32_t c) { setColor(foreColorSelected_, c, "ForeColorSelected"); }
void GridStore::setGridColor(uint32_t c) { setColor(gridColor_, c, "GridColor"); }
void GridStore::setGridColorFixed(uint32_t c) { setColor(gridColorFixed_, c, "GridColorFixed"); }

// Sends the editor away but does not repaint. Since paintCells uses the selection colours only in
// an editable grid, the selected cell changes its look at the next repaint.
void GridStore::setEditable(bool v)
{
    editable_ = v;
    hideEditor();
    propertyChangedNotice(QStringLiteral("Editable"));
}

void GridStore::setAutoAddNextRow(bool v)
{
    autoAddNextRow_ = v;
    propertyChangedNotice(QStringLiteral("AutoAddNextRow"));
}

void GridStore::setSizable(bool v)
{
    sizable_ = v;
    propertyChangedNotice(QStringLiteral("Sizable"));
}

void GridStore::setFont(const GridFont &f)
{
    font_ = f;
    hasFont_ = true;
    fontChanged();
    PaintGrid();
    propertyChangedNotice(QStringLiteral("Font"));
}

// The value is not checked: a row outside the grid simply matches no cell when painting, and 0,
// the initial value, selects no data row.
void GridStore::setSelectedRow(int32_t v)
{
    selectedRow_ = v;
    PaintGrid();
    propertyChangedNotice(QStringLiteral("SelectedRow"));
}

void GridStore::setSelectedCol(int32_t v)
{
    selectedCol_ = v;
    PaintGrid();
    propertyChangedNotice(QStringLiteral("SelectedCol"));
}

int32_t GridStore::FldAlign(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).Align;
}

// The setters for alignment and font attributes share this order: check the cell, store the value,
// pass it to the editor if the cell is the selected one, then repaint. Without the editor step, an
// open editor would keep the old look over the repainted cell. The 8-bit check comes before the
// cast, which would otherwise turn 256 into 0, left alignment.
void GridStore::setFldAlign(int32_t row, int32_t col, int32_t v)
{
    checkCell(row, col);
    if (v < 0 || v > 255)
        throw VbError(vb::ErrOverflow);
    cellRef(row, col).Align = uint8_t(v);
    if (row == selectedRow_ && col == selectedCol_)
        setEditorAlign(uint8_t(v));
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldAlign"));
}

bool GridStore::FldFontBold(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).FontBold;
}

void GridStore::setFldFontBold(int32_t row, int32_t col, bool v)
{
    checkCell(row, col);
    cellRef(row, col).FontBold = v;
    if (row == selectedRow_ && col == selectedCol_)
        setEditorFontBold(v);
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldFontBold"));
}

bool GridStore::FldFontItalic(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).FontItalic;
}

void GridStore::setFldFontItalic(int32_t row, int32_t col, bool v)
{
    checkCell(row, col);
    cellRef(row, col).FontItalic = v;
    if (row == selectedRow_ && col == selectedCol_)
        setEditorFontItalic(v);
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldFontItalic"));
}

bool GridStore::FldFontUnderline(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).FontUnderline;
}

void GridStore::setFldFontUnderline(int32_t row, int32_t col, bool v)
{
    checkCell(row, col);
    cellRef(row, col).FontUnderline = v;
    if (row == selectedRow_ && col == selectedCol_)
        setEditorFontUnderline(v);
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldFontUnderline"));
}

QString GridStore::FldFontName(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).FontName;
}

void GridStore::setFldFontName(int32_t row, int32_t col, const QString &v)
{
    checkCell(row, col);
    cellRef(row, col).FontName = v;
    if (row == selectedRow_ && col == selectedCol_)
        setEditorFontName(v);
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldFontName"));
}

QString GridStore::FldTooltip(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).Tooltip;
}

void GridStore::setFldTooltip(int32_t row, int32_t col, const QString &v)
{
    checkCell(row, col);
    cellRef(row, col).Tooltip = v;
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldToolTip"));
}

int32_t GridStore::FldWidth(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).Width;
}

void GridStore::setFldWidth(int32_t row, int32_t col, int32_t v)
{
    checkCell(row, col);
    if (v < 5)
        invalidProperty();
    cellRef(row, col).Width = v;
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldWidth"));
}

int32_t GridStore::FldHeight(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).Height;
}

void GridStore::setFldHeight(int32_t row, int32_t col, int32_t v)
{
    checkCell(row, col);
    if (v < 5)
        invalidProperty();
    cellRef(row, col).Height = v;
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldHeight"));
}

void GridStore::setFldFormat(int32_t row, int32_t col, const QString &StrFormat)
{
    checkCell(row, col);
    cellRef(row, col).Format = StrFormat;
    PaintGrid();
    propertyChangedNotice(QStringLiteral("FldFormat"));
}

double GridStore::FldFillColor(int32_t row, int32_t col) const
{
    checkCell(row, col);
    return cell(row, col).FillColor;
}

// The colour is stored unconverted, and 0 stands for the grid's own back colour. Conversion takes
// place in paintCells, so a value that does not fit fails when the cell is drawn. No change notice
// is sent here.
void GridStore::setFldFillColor(int32_t row, int32_t col, double fc)
{
    checkCell(row, col);
    cellRef(row, col).FillColor = fc;
    PaintGrid();
}

// --------------------------------------------------------------- methods

void GridStore::AddRow()
{
    ++rows_;
    if (capacity_ < rows_)
        resizeStore(rows_ + 50, cols_);
    InitCells(rows_);
    PaintGrid();
    processPendingEvents();
}

void GridStore::InsertRow(int32_t rtoins)
{
    if (rtoins < INT16_MIN || rtoins > INT16_MAX)
        throw VbError(vb::ErrOverflow);
    // The index is checked before the row is added, so a bad one changes
    // nothing (the row after the last one is a valid place).
    if (rtoins > rows_ + 1)
        throw VbError(vb::ErrSubscript);
    AddRow();
    if (rtoins < 0)
        return;
    // Runs from the bottom up so that no row is overwritten before it has been copied. Inserting
    // at 2 in a grid of 3 rows copies 3 to 4, 2 to 3 and 1 to 2; clearing the texts of row 2 then
    // leaves it with the attributes of row 1. At index 0 nothing is copied into row 0, whose texts
    // are just cleared.
    for (int32_t r = rows_; r >= rtoins; --r)
        if (r > 0)
            for (int32_t c = 0; c <= cols_; ++c)
                cellRef(r, c) = cell(r - 1, c);
    for (int32_t c = 0; c <= cols_; ++c)
        cellRef(rtoins, c).Text.clear();
    PaintGrid();
}

void GridStore::DeleteRow(int32_t rtodel)
{
    if (rtodel < INT16_MIN || rtodel > INT16_MAX)
        throw VbError(vb::ErrOverflow);
    if (rtodel < 0)
        return;
    if (rtodel > rows_)
        throw VbError(vb::ErrSubscript);
    // Runs from the top down, the reverse of InsertRow, so each row is read before it is replaced.
    // Deleting row 2 of 4 copies 3 to 2 and 4 to 3, and the count drops to 3. The capacity stays,
    // and the count can reach 0 when the only data row is deleted.
    for (int32_t r = rtodel; r <= rows_ - 1; ++r)
        for (int32_t c = 0; c <= cols_; ++c)
            cellRef(r, c) = cell(r + 1, c);
    if (rows_ >= 1)
        --rows_;
    PaintGrid();
}

void GridStore::AddCol()
{
    // Between this line and resizeStore, cols_ and stride_ disagree, so no cell may be accessed in
    // between. The resize is needed even with spare rows, because a wider row moves every cell
    // after the first row.
    ++cols_;
    resizeStore(capacity_, cols_);
    const QString name = fontObject().Name;
    for (int32_t r = 0; r <= rows_; ++r) {
        GridCell &cl = cellRef(r, cols_);
        cl = GridCell();
        cl.FontName = name;
        cl.Editable = r > 0;
        cl.Height = 20;
        cl.Width = 70;
    }
    PaintGrid();
    processPendingEvents();
}

// --------------------------------------------------------------- repaint

void GridStore::PaintGrid()
{
    // With AutoRedraw off, neither the visible counts nor the scroll bars are updated. Turning it
    // on again does not paint, so a batch of changes has to end with Redraw().
    if (!autoRedraw_)
        return;
    visibleCols_ = 0;
    visibleRows_ = 0;
    beginPaint();
    // A failure while drawing (a fill colour that is no 32-bit value) still
    // closes the surface before it reaches the caller.
    try {
        paintCells();
    } catch (...) {
        endPaint();
        throw;
    }
    endPaint();

    // Scroll bars (16-bit values: a larger grid raises an overflow here).
    if (visibleCols_ - 1 >= cols_)
        setHorizBar(false, 0, 0, 0);
    else
        setHorizBar(true, 1, CInt(cols_), CInt(firstCol_));
    if (visibleRows_ >= rows_)
        setVertBar(false, 0, 0, 0);
    else
        setVertBar(true, 1, CInt(rows_), CInt(firstRow_));
    resizeCellsEvent();
}

// Draws in three passes: data cells, header row, row-header column. The last two also count the
// visible columns and rows, so PaintGrid must have set both counts to zero. Positions are 64-bit
// while they add up and are narrowed for the drawing hooks.
void GridStore::paintCells()
{
    const int64_t W = surfaceWidth();
    const int64_t H = surfaceHeight();
    clearSurface(backColorContainer_);
    setEditorColors(backColorSelected_, foreColorSelected_);
    uint32_t fill = backColor_;
    uint32_t text = foreColor_;

    // Data area.
    int64_t y = cell(0, 0).Height;
    for (int32_t r = firstRow_; r <= rows_; ++r) {
        const int64_t h = cell(r, 0).Height;
        int64_t x = cell(0, 0).Width;
        for (int32_t c = firstCol_; c <= cols_; ++c) {
            const int64_t w = cell(0, c).Width;
            GridCell &cl = cellRef(r, c);
            setDrawFont(cl);
            if (r == selectedRow_ && c == selectedCol_ && editable_) {
                fill = backColorSelected_;
                text = foreColorSelected_;
                // Records where the selected cell lies, in surface pixels. It is updated only when
                // the cell is reached by this loop, so after scrolling the selection out of view
                // the old rectangle remains.
                cellRect_ = {int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)};
            } else {
                text = foreColor_;
                fill = cl.FillColor == 0 ? backColor_ : uint32_t(CLng(cl.FillColor));
            }
            drawCellRect(int(x), int(y), int(x + w), int(y + h), gridColor_, fill);
            const int64_t left = x;
            x += w;
            // A column that crosses the right edge gets its rectangle but no text, and its number
            // is not rewritten in the cell's format until a repaint in which it fits.
            if (x > W)
                break;
            // A number is kept as shown in the cell's format; an empty cell
            // shows zero but stays empty, so that reading the table for a
            // run reports it instead of taking it for zero.
            const QString shown = cl.Format.isEmpty() ? cl.Text : FormatCellText(cl.Text, cl.Format);
            if (!cl.Text.isEmpty())
                cl.Text = shown;
            drawCellText(int(left + 2), int(y + 2), int(left + w - 2), int(y + h - 2), shown, cl.Align, text);
        }
        y += h;
        if (y > H)
            break;
    }

    // Header row.
    fill = backColorFixed_;
    text = foreColorFixed_;
    {
        int64_t x = 0;
        const int64_t h = cell(0, 0).Height;
        // Column 0 is always drawn, then the walk jumps to the scroll position: with firstCol_ at
        // 3 and 5 columns it visits 0, 3, 4 and 5.
        for (int32_t c = 0; c <= cols_; c = (c == 0 ? firstCol_ : c + 1)) {
            const int64_t w = cell(0, c).Width;
            ++visibleCols_;
            const GridCell &cl = cell(0, c);
            setDrawFont(cl);
            drawCellRect(int(x), 0, int(x + w), int(h), gridColorFixed_, fill);
            drawCellText(int(x + 2), 2, int(x + w - 2), int(h - 2), cl.Text, cl.Align, text);
            x += w;
            // A column counts as visible only if it ends before the space of the vertical bar,
            // though it has been drawn by then. The row pass below applies the same rule with the
            // horizontal bar.
            if (x > W - vertBarWidth()) {
                --visibleCols_;
                break;
            }
        }
    }

    // Row-header column.
    {
        int64_t y2 = cell(0, 0).Height;
        const int64_t w = cell(0, 0).Width;
        for (int32_t r = firstRow_; r <= rows_; ++r) {
            const int64_t h = cell(r, 0).Height;
            ++visibleRows_;
            const GridCell &cl = cell(r, 0);
            setDrawFont(cl);
            drawCellRect(0, int(y2), int(w), int(y2 + h), gridColorFixed_, fill);
            QString label;
            // The label depends on the mode: 0 shows the stored text, 1 the row number, 2 an
            // asterisk on the selected row, and another value leaves the header blank. Only mode 0
            // reads the texts of column 0.
            switch (rowFixedData_) {
            case 0: label = cl.Text; break;
            case 1: label = r > 0 ? QStringLiteral(" ") + QString::number(r) : QString(); break;
            case 2: label = (r == selectedRow_ && r >= 1) ? QStringLiteral("*") : QString(); break;
            default: break;
            }
            drawCellText(2, int(y2 + 2), int(w - 2), int(y2 + h - 2), label, cl.Align, text);
            y2 += h;
            if (y2 > H - horizBarHeight()) {
                --visibleRows_;
                break;
            }
        }
    }
}

// ------------------------------------------------------------ hit tests

int32_t GridStore::ColFromX(int32_t x)
{
    const int64_t w0 = cell(0, 0).Width;
    if (x >= 0 && x <= w0) {
        cellRect_.Left = 0;
        cellRect_.Right = int32_t(w0);
        return 0;
    }
    int64_t e = w0;
    for (int32_t c = firstCol_; c <= cols_; ++c) {
        const int64_t w = cell(0, c).Width;
        if (e <= x && x <= e + w) {
            cellRect_.Left = int32_t(e);
            cellRect_.Right = int32_t(e + w);
            return c;
        }
        e += w;
    }
    return -1;
}

int32_t GridStore::RowFromY(int32_t y)
{
    const int64_t h0 = cell(0, 0).Height;
    if (y >= 0 && y <= h0) {
        cellRect_.Top = 0;
        cellRect_.Bottom = int32_t(h0);
        return 0;
    }
    int64_t e = h0;
    for (int32_t r = firstRow_; r <= rows_; ++r) {
        const int64_t h = cell(r, 0).Height;
        if (e <= y && y <= e + h) {
            cellRect_.Top = int32_t(e);
            cellRect_.Bottom = int32_t(e + h);
            return r;
        }
        e += h;
    }
    return -1;
}

// Finds a right border within 2 pixels. With widths of 70, x from 68 to 72 gives column 0, 73 to
// 137 gives -1, and 138 to 142 gives column 1 with resizeLeft_ at 70. Reaching 2 pixels into the
// next column lets a border be caught from both sides. RowBorderFromY does the same for bottom
// borders.
int32_t GridStore::ColBorderFromX(int32_t x)
{
    const int64_t w0 = cell(0, 0).Width;
    if (w0 - 2 <= x && x <= w0 + 2) {
        resizeLeft_ = 0;
        return 0;
    }
    if (x >= 0 && x < w0 - 2)
        return -1;
    int64_t e = w0;
    for (int32_t c = firstCol_; c <= cols_; ++c) {
        const int64_t w = cell(0, c).Width;
        if (e <= x && x <= e + w + 2) {
            if (x < e + w - 2)
                return -1;
            resizeLeft_ = int32_t(e);
            return c;
        }
        e += w;
    }
    return -1;
}

int32_t GridStore::RowBorderFromY(int32_t y)
{
    const int64_t h0 = cell(0, 0).Height;
    if (h0 - 2 <= y && y <= h0 + 2) {
        resizeTop_ = 0;
        return 0;
    }
    if (y >= 0 && y < h0 - 2)
        return -1;
    int64_t e = h0;
    for (int32_t r = firstRow_; r <= rows_; ++r) {
        const int64_t h = cell(r, 0).Height;
        if (e <= y && y <= e + h + 2) {
            if (y < e + h - 2)
                return -1;
            resizeTop_ = int32_t(e);
            return r;
        }
        e += h;
    }
    return -1;
}

// Adds the widths of the columns before c: with widths of 70, column 3 starts at 210. Past the
// last column the result stays at the total width.
int64_t GridStore::ColumnLeft(int32_t c) const
{
    int64_t x = 0;
    for (int32_t i = 0; i < c && i <= cols_; ++i)
        x += cell(0, i).Width;
    return x;
}

int64_t GridStore::RowTop(int32_t r) const
{
    int64_t y = 0;
    // Stops at capacity_, the last row that cell() accepts, so a larger r yields the height of the
    // whole store instead of an error.
    for (int32_t i = 0; i < r && i <= capacity_; ++i)
        y += cell(i, 0).Height;
    return y;
}

// ------------------------------------------------------ saved settings

void GridStore::ReadProperties(const GridPropertyBag &bag)
{
    // Numbers are read as 64-bit because a system colour has its top bit set: sysColor(15) is
    // 2147483663, more than a signed 32-bit value holds.
    auto readInt = [&](const char *name, int64_t def) { return bag.ReadProperty(QString::fromLatin1(name), qlonglong(def)).toLongLong(); };
    auto readBool = [&](const char *name, bool def) { return bag.ReadProperty(QString::fromLatin1(name), def).toBool(); };
    // Both sizes are checked in local variables first, so a bad bag throws before the grid has
    // changed.
    const int32_t rows = int32_t(readInt("Rows", 1));
    const int32_t cols = int32_t(readInt("Cols", 1));
    if (rows < 1 || cols < 1)
        invalidProperty();
    rows_ = rows;
    cols_ = cols;
    backColor_ = uint32_t(readInt("BackColor", RGB(255, 255, 255)));
    backColorFixed_ = uint32_t(readInt("BackColorFixed", sysColor(15)));
    backColorSelected_ = uint32_t(readInt("BackColorSelected", RGB(255, 255, 255)));
    backColorContainer_ = uint32_t(readInt("BackColorContainer", sysColor(12)));
    foreColor_ = uint32_t(readInt("ForeColor", 0));
    foreColorFixed_ = uint32_t(readInt("ForeColorFixed", 0));
    foreColorSelected_ = uint32_t(readInt("ForeColorSelected", 0));
    gridColor_ = uint32_t(readInt("GridColor", RGB(192, 192, 192)));
    gridColorFixed_ = uint32_t(readInt("GridColorFixed", 0));
    editable_ = readBool("Editable", true);
    sizable_ = readBool("Sizable", true);
    autoAddNextRow_ = readBool("AutoAddNextRow", true);
    autoRedraw_ = readBool("AutoRedraw", true);
    rowFixedData_ = int32_t(readInt("RowFixedData", 2));
    const QVariant f = bag.ReadProperty(QStringLiteral("Font"), QVariant());
    // The font must be in place before InitCellStore, which copies its name and flags into each
    // cell. The members are set directly, not through the setters, so the store is rebuilt once
    // and no change notices are sent.
    font_ = f.canConvert<GridFont>() ? f.value<GridFont>() : ambientFont();
    hasFont_ = true;
    fontChanged();
    InitCellStore();
    PaintGrid();
}

// Saves the settings but not the cells, so a grid read back starts empty. Names and types must
// match those in ReadProperties, where a missing name falls back to its default. Not const, as
// fontObject() may have to create the font.
void GridStore::WriteProperties(GridPropertyBag &bag)
{
    bag.WriteProperty(QStringLiteral("Rows"), rows_);
    bag.WriteProperty(QStringLiteral("Cols"), cols_);
    bag.WriteProperty(QStringLiteral("BackColor"), qint64(backColor_));
    bag.WriteProperty(QStringLiteral("BackColorFixed"), qint64(backColorFixed_));
    bag.WriteProperty(QStringLiteral("BackColorSelected"), qint64(backColorSelected_));
    bag.WriteProperty(QStringLiteral("BackColorContainer"), qint64(backColorContainer_));
    bag.WriteProperty(QStringLiteral("ForeColor"), qint64(foreColor_));
    bag.WriteProperty(QStringLiteral("ForeColorFixed"), qint64(foreColorFixed_));
    bag.WriteProperty(QStringLiteral("ForeColorSelected"), qint64(foreColorSelected_));
    bag.WriteProperty(QStringLiteral("GridColor"), qint64(gridColor_));
    bag.WriteProperty(QStringLiteral("GridColorFixed"), qint64(gridColorFixed_));
    bag.WriteProperty(QStringLiteral("Editable"), editable_);
    bag.WriteProperty(QStringLiteral("Sizable"), sizable_);
    bag.WriteProperty(QStringLiteral("AutoAddNextRow"), autoAddNextRow_);
    bag.WriteProperty(QStringLiteral("AutoRedraw"), autoRedraw_);
    bag.WriteProperty(QStringLiteral("RowFixedData"), rowFixedData_);
    bag.WriteProperty(QStringLiteral("Font"), QVariant::fromValue(fontObject()));
}
