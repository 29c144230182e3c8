/*
 * Exercises GridStore without a window by deriving a recorder from it that stands in for the
 * drawing surface, scroll bars and cell editor. A test calls the public setters, which store a
 * value, send a notice and repaint while AutoRedraw is on, then compares the stored cells or the
 * recorded rectangles and texts. The recorder keeps just the latest paint, while notices and
 * counters add up until a test clears them or compares against an earlier count. Changing the
 * surface size or the scroll position directly paints nothing, so those tests call Redraw before
 * looking at the drawing. Errors arrive as VbError exceptions and are compared by number.
 */
#include "valvetests/grid_store.h"

#include "common/vb.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A grid on a recording surface of a chosen size.
class RecGrid : public GridStore {
public:
    struct Rect { int x1, y1, x2, y2; uint32_t outline, fill; };
    // The font and bold flag are not arguments of the text call; they are copied from the last
    // setDrawFont, so each record shows the font in force when its text was drawn.
    struct Text { int x1, y1, x2, y2; QString text; int align; uint32_t color; QString font; bool bold; };
    struct Bar { bool visible = false; int min = 0, max = 0, value = 0; };

    // The store asks for these through surfaceWidth and surfaceHeight. Assigning them raises no
    // event, so a test has to call Redraw before a new size shows in the bars or the visible
    // counts.
    int W = 400, H = 300;
    std::vector<Rect> rects;
    std::vector<Text> texts;
    std::vector<QString> notices;
    Bar horiz, vert;
    int paints = 0;
    int resizeEvents = 0;
    int editorHides = 0;
    // Starts at -1, which a uint8_t argument cannot deliver, so a value of 0 or more proves that
    // setEditorAlign was called.
    int editorAlign = -1;
    bool editorBold = false;
    QString editorFont;

    // Setting the font sends a notice, which is cleared so that tests start with an empty list.
    // The cells already stored keep their font name; Arial reaches them once setRows or setCols
    // rebuilds the store.
    RecGrid() { setFont(GridFont{QStringLiteral("Arial"), 8.25, false, false, false, false}); notices.clear(); }
    // Writes the scroll position of the store directly, without a repaint or a range check. Hit
    // tests see it at once, the drawing only after a Redraw.
    void scrollTo(int col, int row) { firstCol_ = col; firstRow_ = row; }
    void clearRecord() { rects.clear(); texts.clear(); }
    // The text drawn inside the rectangle whose top left corner is (x, y) + 2.
    const Text *textAt(int x, int y) const
    {
        // Texts are drawn 2 pixels inside their cell, so the cell at (70, 0) is found by a text
        // starting at (72, 2). The result is null when the cell drew no text, and it points into
        // the vector, so the next repaint makes it stale.
        for (const auto &t : texts)
            if (t.x1 == x + 2 && t.y1 == y + 2)
                return &t;
        return nullptr;
    }
    const Rect *rectAt(int x, int y) const
    {
        // Keeps the last match instead of the first: a later rectangle at the same corner covers
        // an earlier one, so the last is what a user would see.
        const Rect *found = nullptr;
        for (const auto &r : rects)
            if (r.x1 == x && r.y1 == y)
                found = &r;
        return found;
    }

protected:
    int surfaceWidth() const override { return W; }
    int surfaceHeight() const override { return H; }
    // Dropping the old records here makes rects and texts describe one paint, so a test can also
    // prove that something was not drawn.
    void beginPaint() override { ++paints; clearRecord(); }
    QString curFont;
    bool curBold = false;
    // Remembered for the drawCellText calls that follow; the store has to set the font before it
    // draws the text.
    void setDrawFont(const GridCell &c) override { curFont = c.FontName; curBold = c.FontBold; }
    void drawCellRect(int x1, int y1, int x2, int y2, uint32_t o, uint32_t f) override { rects.push_back({x1, y1, x2, y2, o, f}); }
    void drawCellText(int x1, int y1, int x2, int y2, const QString &t, uint8_t a, uint32_t c) override
    {
        // Alignments 0 to 2 are the ones that show text. A cell with align 3 therefore leaves a
        // rectangle but no text record.
        if (a <= 2)
            texts.push_back({x1, y1, x2, y2, t, a, c, curFont, curBold});
    }
    // The limits are 16 bit, so a count above 32767 cannot be passed on; the overflow test near
    // the end depends on this.
    void setHorizBar(bool v, int16_t mn, int16_t mx, int16_t val) override { horiz = {v, mn, mx, val}; }
    void setVertBar(bool v, int16_t mn, int16_t mx, int16_t val) override { vert = {v, mn, mx, val}; }
    void resizeCellsEvent() override { ++resizeEvents; }
    void propertyChangedNotice(const QString &n) override { notices.push_back(n); }
    void hideEditor() override { ++editorHides; }
    void setEditorAlign(uint8_t a) override { editorAlign = a; }
    void setEditorFontBold(bool v) override { editorBold = v; }
    void setEditorFontName(const QString &v) override { editorFont = v; }
};

// Returns the number of the VbError that f raises, or 0 if it returns normally. Exceptions of
// other types pass through and fail the test in GoogleTest.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const VbError &e) {
        return e.number;
    }
    return 0;
}

// Everything a grid holds for its data, as one comparable text.
QString snapshot(const GridStore &g)
{
    // Covers rows 0 to Rows() + 1, so a stray write into the first spare row shows up too. That
    // extra row can be read because the store holds spare rows beyond Rows(). The chained arg
    // calls replace the lowest marker left, so cell texts used with this must not contain markers
    // such as %1 themselves.
    QString s = QStringLiteral("%1x%2 sel %3,%4|").arg(g.Rows()).arg(g.Cols()).arg(g.SelectedRow()).arg(g.SelectedCol());
    for (int r = 0; r <= g.Rows() + 1; ++r)
        for (int c = 0; c <= g.Cols(); ++c) {
            const GridCell &x = g.cell(r, c);
            s += QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9;")
                     .arg(x.Text)
                     .arg(x.Editable)
                     .arg(x.Width)
                     .arg(x.Height)
                     .arg(x.Align)
                     .arg(x.Format)
                     .arg(x.FillColor)
                     .arg(x.Tooltip)
                     .arg(x.FontName + QString::number(x.FontBold));
        }
    return s;
}

void fill(GridStore &g)
{
    // Appending must be off while filling: writing the last row would add another one, Rows()
    // would grow with r, and the loop would never reach its end.
    const bool add = g.AutoAddNextRow();
    // Saves a repaint for each cell. Switching it back on does not paint by itself, so tests that
    // look at the drawing after a fill call Redraw.
    g.setAutoRedraw(false);
    g.setAutoAddNextRow(false);
    for (int r = 0; r <= g.Rows(); ++r)
        for (int c = 0; c <= g.Cols(); ++c)
            g.setData(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    g.setAutoAddNextRow(add);
    g.setAutoRedraw(true);
}

} // namespace

TEST(GridStore, StartsWithOneDataCellAndTheDefaultSettings)
{
    RecGrid g;
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.Cols(), 1);
    // The capacity is the highest row index the store can hold: 1 row plus 50 spare ones, with row
    // 0 on top of that.
    EXPECT_EQ(g.RowCapacity(), 51);
    EXPECT_EQ(g.RowFixedData(), 2);
    EXPECT_EQ(g.SelectedRow(), 0);
    EXPECT_EQ(g.SelectedCol(), 0);
    EXPECT_EQ(g.BackColor(), RGB(255, 255, 255));
    EXPECT_EQ(g.BackColorFixed(), 0x8000000Fu);
    EXPECT_EQ(g.BackColorContainer(), 0x8000000Cu);
    EXPECT_EQ(g.GridColor(), RGB(192, 192, 192));
    EXPECT_EQ(g.GridColorFixed(), 0u);
    EXPECT_TRUE(g.Editable());
    EXPECT_TRUE(g.AutoAddNextRow());
    EXPECT_TRUE(g.Sizable());
    EXPECT_TRUE(g.AutoRedraw());
    // Column 0 is right aligned and not editable, data columns left and editable.
    EXPECT_EQ(g.FldAlign(1, 0), 1);
    EXPECT_FALSE(g.cell(1, 0).Editable);
    EXPECT_EQ(g.FldAlign(1, 1), 0);
    EXPECT_TRUE(g.cell(1, 1).Editable);
    EXPECT_EQ(g.FldWidth(1, 1), 70);
    EXPECT_EQ(g.FldHeight(1, 1), 20);
    // The recorder has set Arial by now, yet the cell still has the name it was created with,
    // because setFont leaves stored cells alone.
    EXPECT_EQ(g.FldFontName(1, 1), QStringLiteral("MS Sans Serif"));
}

// Each failing call must leave the grid as it was, so the checks have to come before the first
// change to a cell or a count.
TEST(GridStore, BadValuesRaiseTheirErrorAndChangeNothing)
{
    RecGrid g;
    g.setRows(3);
    g.setCols(2);
    fill(g);
    // With 3 rows and 2 columns, bad property values and writes outside the grid give 380, reads
    // and row operations outside their range give 9, and numbers too large for their type give 6.
    // Writes are checked against Rows, but data reads against the capacity, so row 4 can be read
    // and not written. When both the cell and the value are bad, the cell is checked first: align
    // 256 at row 4 gives 380, not 6.
    const struct {
        const char *what;
        std::function<void(GridStore &)> op;
        int error;
    } cases[] = {
        {"Rows 0", [](GridStore &x) { x.setRows(0); }, 380},
        {"Rows -1", [](GridStore &x) { x.setRows(-1); }, 380},
        {"Cols 0", [](GridStore &x) { x.setCols(0); }, 380},
        {"data row -1", [](GridStore &x) { x.setData(-1, 0, QStringLiteral("x")); }, 380},
        {"data row past Rows", [](GridStore &x) { x.setData(4, 1, QStringLiteral("x")); }, 380},
        {"data col past Cols", [](GridStore &x) { x.setData(1, 3, QStringLiteral("x")); }, 380},
        {"data read past store", [](GridStore &x) { x.data(x.RowCapacity() + 1, 0); }, 9},
        {"data read row -1", [](GridStore &x) { x.data(-1, 0); }, 9},
        {"data read col past Cols", [](GridStore &x) { x.data(0, 3); }, 9},
        {"FldAlign 256", [](GridStore &x) { x.setFldAlign(1, 1, 256); }, 6},
        {"FldAlign -1", [](GridStore &x) { x.setFldAlign(1, 1, -1); }, 6},
        {"FldAlign bad cell first", [](GridStore &x) { x.setFldAlign(4, 1, 256); }, 380},
        {"FldWidth 4", [](GridStore &x) { x.setFldWidth(0, 1, 4); }, 380},
        {"FldHeight 4", [](GridStore &x) { x.setFldHeight(1, 0, 4); }, 380},
        {"InsertRow past the end", [](GridStore &x) { x.InsertRow(5); }, 9},
        {"DeleteRow past the end", [](GridStore &x) { x.DeleteRow(4); }, 9},
        {"InsertRow past 16 bits", [](GridStore &x) { x.InsertRow(40000); }, 6},
        {"DeleteRow past 16 bits", [](GridStore &x) { x.DeleteRow(-40000); }, 6},
    };
    // Taken once for the whole table; this works because no case may change the grid, so every
    // case starts from the same state.
    const QString before = snapshot(g);
    for (const auto &c : cases) {
        EXPECT_EQ(errorOf([&] { c.op(g); }), c.error) << c.what;
        EXPECT_EQ(snapshot(g), before) << c.what;
    }
    // 4 was refused above and 5 is accepted, which fixes the smallest width at 5.
    EXPECT_EQ(errorOf([&] { g.setFldWidth(0, 1, 5); }), 0);
    EXPECT_EQ(g.FldWidth(0, 1), 5);
}

TEST(GridStore, EveryPerCellPropertyChecksItsCellOnReadAndWrite)
{
    RecGrid g;
    g.setRows(2);
    g.setCols(2);
    // Valid indexes here are 0 to 2 in both directions, header row and column included, so these
    // pairs step just outside each of the four sides.
    const std::pair<int, int> bad[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}};
    const QString before = snapshot(g);
    for (auto [r, c] : bad) {
        // The values written are acceptable ones, such as width 50 and align 0, so the cell index
        // alone can cause the error. Unlike data, which gives 9 on a bad read, these give 380 for
        // reads and writes alike.
        const std::function<void()> ops[] = {
            [&] { g.FldAlign(r, c); }, [&] { g.setFldAlign(r, c, 0); },
            [&] { g.FldFontBold(r, c); }, [&] { g.setFldFontBold(r, c, true); },
            [&] { g.FldFontItalic(r, c); }, [&] { g.setFldFontItalic(r, c, true); },
            [&] { g.FldFontUnderline(r, c); }, [&] { g.setFldFontUnderline(r, c, true); },
            [&] { g.FldFontName(r, c); }, [&] { g.setFldFontName(r, c, QStringLiteral("x")); },
            [&] { g.FldTooltip(r, c); }, [&] { g.setFldTooltip(r, c, QStringLiteral("x")); },
            [&] { g.FldWidth(r, c); }, [&] { g.setFldWidth(r, c, 50); },
            [&] { g.FldHeight(r, c); }, [&] { g.setFldHeight(r, c, 50); },
            [&] { g.setFldFormat(r, c, QStringLiteral("0.00")); },
            [&] { g.FldFillColor(r, c); }, [&] { g.setFldFillColor(r, c, 255); },
        };
        int i = 0;
        for (const auto &op : ops)
            EXPECT_EQ(errorOf(op), 380) << r << "," << c << " op " << i++;
    }
    EXPECT_EQ(snapshot(g), before);
}

// Pins the names and their order, one notice for each call. Setting a value that is already in
// place, such as Editable true, still sends its notice.
TEST(GridStore, SettersNotifyTheirPropertyNames)
{
    RecGrid g;
    g.setRows(2);
    g.setCols(2);
    g.notices.clear();
    g.setRowFixedData(1);
    // Row 1 of 2 is not the last row, so this write appends nothing and the grid keeps its size
    // for the calls below.
    g.setData(1, 1, QStringLiteral("a"));
    g.setBackColor(1);
    g.setBackColorFixed(1);
    g.setBackColorSelected(1);
    g.setBackColorContainer(1);
    g.setForeColor(1);
    g.setForeColorFixed(1);
    g.setForeColorSelected(1);
    g.setGridColor(1);
    g.setGridColorFixed(1);
    g.setEditable(true);
    g.setAutoAddNextRow(true);
    g.setSizable(true);
    g.setFont(GridFont());
    g.setSelectedRow(1);
    g.setSelectedCol(1);
    g.setFldAlign(1, 1, 1);
    g.setFldFontBold(1, 1, true);
    g.setFldFontItalic(1, 1, true);
    g.setFldFontUnderline(1, 1, true);
    g.setFldFontName(1, 1, QStringLiteral("Arial"));
    g.setFldTooltip(1, 1, QStringLiteral("t"));
    g.setFldWidth(1, 1, 10);
    g.setFldHeight(1, 1, 10);
    g.setFldFormat(1, 1, QString());
    g.setFldFillColor(1, 1, 5);
    g.setAutoRedraw(true);
    g.setCols(2);
    g.setRows(2);
    // setFldFillColor and setAutoRedraw are called above but have no entry here, as they send no
    // notice. The tooltip name is spelled FldToolTip, with a capital T that the method name lacks.
    const std::vector<QString> expected = {
        "RowFixedData", "Data", "BackColor", "BackColorFixed", "BackColorSelected", "BackColorContainer", "ForeColor",
        "ForeColorFixed", "ForeColorSelected", "GridColor", "GridColorFixed", "Editable", "AutoAddNextRow", "Sizable",
        "Font", "SelectedRow", "SelectedCol", "FldAlign", "FldFontBold", "FldFontItalic", "FldFontUnderline",
        "FldFontName", "FldToolTip", "FldWidth", "FldHeight", "FldFormat", "Cols", "Rows"};
    EXPECT_EQ(g.notices, expected);
}

TEST(GridStore, SelectedCellAttributesFollowToTheEditor)
{
    RecGrid g;
    g.setRows(2);
    g.setCols(2);
    g.setSelectedRow(2);
    g.setSelectedCol(1);
    g.setFldAlign(2, 1, 2);
    g.setFldFontBold(2, 1, true);
    g.setFldFontName(2, 1, QStringLiteral("Courier"));
    EXPECT_EQ(g.editorAlign, 2);
    EXPECT_TRUE(g.editorBold);
    EXPECT_EQ(g.editorFont, QStringLiteral("Courier"));
    g.setFldAlign(1, 1, 0); // not the selected cell
    EXPECT_EQ(g.editorAlign, 2);
    // Compared with a count taken here because earlier calls may already have hidden the editor.
    const int hides = g.editorHides;
    g.setEditable(false);
    EXPECT_EQ(g.editorHides, hides + 1);
}

TEST(GridStore, RowsAndColsRebuildTheStore)
{
    RecGrid g;
    g.setRows(3);
    g.setCols(2);
    g.setData(2, 2, QStringLiteral("x"));
    g.setFldFormat(2, 2, QStringLiteral("0.00"));
    // Moves the scroll position away from 1, 1 so that the reset done by setRows can be seen.
    g.scrollTo(2, 2);
    // A new row count throws away all cells, so the text and the format are both gone, and the
    // capacity becomes 4 + 50 = 54.
    g.setRows(4);
    EXPECT_EQ(g.data(2, 2), QString());
    EXPECT_EQ(g.cell(2, 2).Format, QString());
    EXPECT_EQ(g.FirstCol(), 1);
    EXPECT_EQ(g.FirstRow(), 1);
    EXPECT_EQ(g.RowCapacity(), 54);
}

TEST(GridStore, WritingTheLastRowAppendsARowWhenAsked)
{
    RecGrid g;
    g.setRows(2);
    g.setCols(2);
    g.setFldAlign(2, 1, 2);
    // Row 2 is the last row, so the write adds row 3. The new row gets default attributes: align 2
    // from row 2 is not carried over, in contrast to InsertRow.
    g.setData(2, 1, QStringLiteral("x"));
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.data(3, 1), QString());
    EXPECT_EQ(g.FldAlign(3, 1), 0);
    EXPECT_EQ(g.FldAlign(3, 0), 1);
    EXPECT_TRUE(g.cell(3, 1).Editable);
    g.setAutoAddNextRow(false);
    g.setData(3, 1, QStringLiteral("y"));
    EXPECT_EQ(g.Rows(), 3);
}

TEST(GridStore, InsertRowMovesRowsDownAndCopiesTheAttributesAbove)
{
    RecGrid g;
    g.setRows(3);
    g.setCols(2);
    fill(g);
    g.setFldAlign(1, 1, 2);
    g.setFldFormat(1, 2, QStringLiteral("0.00"));
    g.setFldFillColor(1, 1, 99);
    // Old rows 2 and 3 become 3 and 4. The new row 2 takes alignment, format and fill colour from
    // row 1 but starts with empty text.
    g.InsertRow(2);
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.data(2, 0), QString());
    EXPECT_EQ(g.data(2, 1), QString());
    EXPECT_EQ(g.FldAlign(2, 1), 2);
    EXPECT_EQ(g.cell(2, 2).Format, QStringLiteral("0.00"));
    EXPECT_EQ(g.FldFillColor(2, 1), 99);
    EXPECT_EQ(g.data(1, 1), QStringLiteral("r1c1"));
    EXPECT_EQ(g.data(3, 1), QStringLiteral("r2c1"));
    EXPECT_EQ(g.data(4, 1), QStringLiteral("r3c1"));

    g.InsertRow(-1); // appends
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.data(4, 1), QStringLiteral("r3c1"));
    EXPECT_EQ(g.data(5, 1), QString());

    g.InsertRow(6); // the place after the last row
    EXPECT_EQ(g.Rows(), 6);
}

TEST(GridStore, DeleteRowKeepsTheOldLastRowAsASpareRow)
{
    RecGrid g;
    g.setRows(3);
    g.setCols(1);
    fill(g);
    g.setFldFormat(3, 1, QStringLiteral("0.00"));
    g.setFldTooltip(3, 1, QStringLiteral("tip"));
    g.setFldWidth(3, 1, 33);
    // Rows 2 and 3 move up to 1 and 2 and the count drops to 2. Row 3 is not wiped, so it still
    // holds its text as a spare row.
    g.DeleteRow(1);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.data(1, 1), QStringLiteral("r2c1"));
    EXPECT_EQ(g.data(2, 1), QStringLiteral("r3c1"));
    // The spare row reads as it was left.
    EXPECT_EQ(g.data(3, 1), QStringLiteral("r3c1"));
    // Takes the spare row 3 back into the grid. Text and width are reset, the width from 33 to 70,
    // while the format and tooltip left there stay.
    g.AddRow();
    // Empty and formatted: drawn as zero, but still empty when read.
    EXPECT_EQ(g.data(3, 1), QString());
    EXPECT_EQ(g.FldWidth(3, 1), 70);
    EXPECT_EQ(g.cell(3, 1).Format, QStringLiteral("0.00"));
    EXPECT_EQ(g.FldTooltip(3, 1), QStringLiteral("tip"));

    // For InsertRow -1 means append, but here it removes nothing and raises no error.
    g.DeleteRow(-1);
    EXPECT_EQ(g.Rows(), 3);
    g.DeleteRow(3); // the last row: nothing moves
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.data(2, 1), QStringLiteral("r3c1"));
}

TEST(GridStore, DeleteRowZeroMovesTheHeaderAwayAndRowsStopAtZero)
{
    RecGrid g;
    g.setRows(2);
    g.setCols(1);
    fill(g);
    // Row 0 is treated like any other row: row 1 moves over the header, so its text r1c1 becomes
    // the new heading.
    g.DeleteRow(0);
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.data(0, 1), QStringLiteral("r1c1"));
    g.DeleteRow(0);
    EXPECT_EQ(g.Rows(), 0);
    // With no rows left this is accepted and the count stays at 0 instead of going negative. Row 1
    // is then past the end and gives error 9. setRows itself refuses 0, so deleting is how this
    // test gets there.
    g.DeleteRow(0);
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_EQ(errorOf([&] { g.DeleteRow(1); }), 9);
    EXPECT_EQ(g.Rows(), 0);
}

TEST(GridStore, AddColKeepsTheCellsAndInitialisesTheNewColumn)
{
    RecGrid g;
    g.setRows(2);
    g.setCols(1);
    fill(g);
    g.setFldAlign(1, 1, 2);
    g.setFldFontBold(1, 0, true);
    // Set after the cells were filled and in bold, to show what the new column takes from the
    // current font: its name but not its weight.
    g.setFont(GridFont{QStringLiteral("Courier"), 10, true, false, false, false});
    // Unlike setCols, which rebuilds the store, this keeps the texts and attributes of the
    // existing columns.
    g.AddCol();
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.data(1, 1), QStringLiteral("r1c1"));
    EXPECT_EQ(g.data(2, 0), QStringLiteral("r2c0"));
    EXPECT_EQ(g.FldAlign(1, 1), 2);
    EXPECT_TRUE(g.FldFontBold(1, 0));
    for (int r = 0; r <= 2; ++r) {
        EXPECT_EQ(g.data(r, 2), QString());
        EXPECT_EQ(g.FldFontName(r, 2), QStringLiteral("Courier"));
        EXPECT_FALSE(g.FldFontBold(r, 2)); // only the name comes from the font
        EXPECT_EQ(g.cell(r, 2).Editable, r > 0);
        EXPECT_EQ(g.FldAlign(r, 2), 0);
        EXPECT_EQ(g.FldWidth(r, 2), 70);
    }
    // The store keeps growing in blocks of 50 spare rows with its contents.
    for (int i = 0; i < 60; ++i)
        g.AddRow();
    EXPECT_EQ(g.Rows(), 62);
    // setRows(2) gave a capacity of 52. Adding row 53 raises it to 53 + 50 = 103, which is enough
    // for the remaining rows up to 62.
    EXPECT_EQ(g.RowCapacity(), 103); // grown when row 53 passed 52
    EXPECT_EQ(g.data(2, 1), QStringLiteral("r2c1"));
}

TEST(GridStore, FontChangeLeavesTheStoredCellAttributes)
{
    RecGrid g;
    // Looks redundant with one row already there, but it rebuilds the store so that the cells take
    // Arial from the recorder's font.
    g.setRows(1);
    g.setFldFontBold(1, 1, true);
    g.setFont(GridFont{QStringLiteral("Courier"), 12, false, true, false, false});
    EXPECT_TRUE(g.FldFontBold(1, 1));
    EXPECT_FALSE(g.FldFontItalic(1, 1));
    EXPECT_EQ(g.FldFontName(1, 1), QStringLiteral("Arial"));
    EXPECT_EQ(g.Font().Size, 12);
}

TEST(GridStore, HitTestsFindCellsAndBorders)
{
    RecGrid g;
    g.setRows(3);
    g.setCols(3);
    g.setFldWidth(0, 0, 50); // columns 0..3: 50, 70, 70, 70 -> borders 50, 120, 190, 260
    g.setFldHeight(0, 0, 25); // rows: 25, then 20 each -> borders 25, 45, 65, 85
    // A column includes its right edge: x 50 is still column 0. A border is hit up to 2 pixels to
    // either side, so 48 to 52 find border 0 while 47 and 53 find none. The two answers are
    // independent: 262 lies past the last column, which ends at 260, yet still hits border 3.
    const struct { int x; int col; int left, right; int border; } xs[] = {
        {0, 0, 0, 50, -1},   {47, 0, 0, 50, -1}, {48, 0, 0, 50, 0},  {50, 0, 0, 50, 0},   {52, 1, 50, 120, 0},
        {53, 1, 50, 120, -1}, {117, 1, 50, 120, -1}, {118, 1, 50, 120, 1}, {120, 1, 50, 120, 1}, {121, 2, 120, 190, 1},
        {260, 3, 190, 260, 3}, {262, -1, -1, -1, 3}, {263, -1, -1, -1, -1}, {-1, -1, -1, -1, -1},
    };
    for (const auto &c : xs) {
        const GridRect before = g.CellRect();
        // A hit also stores the left and right edges of the column in CellRect; a miss leaves the
        // rectangle as it was, which is why it was copied first.
        EXPECT_EQ(g.ColFromX(c.x), c.col) << c.x;
        if (c.col >= 0) {
            EXPECT_EQ(g.CellRect().Left, c.left) << c.x;
            EXPECT_EQ(g.CellRect().Right, c.right) << c.x;
        } else {
            EXPECT_EQ(g.CellRect(), before) << c.x;
        }
        EXPECT_EQ(g.ColBorderFromX(c.x), c.border) << c.x;
    }
    const struct { int y; int row; int top, bottom; int border; } ys[] = {
        {0, 0, 0, 25, -1}, {25, 0, 0, 25, 0}, {26, 1, 25, 45, 0}, {30, 1, 25, 45, -1},
        {44, 1, 25, 45, 1}, {85, 3, 65, 85, 3}, {86, -1, -1, -1, 3}, {88, -1, -1, -1, -1},
    };
    for (const auto &c : ys) {
        // The same rules apply downwards, with Top and Bottom as the edges stored: y 86 is below
        // the last row, which ends at 85, but within 2 pixels of its border.
        EXPECT_EQ(g.RowFromY(c.y), c.row) << c.y;
        if (c.row >= 0) {
            EXPECT_EQ(g.CellRect().Top, c.top) << c.y;
            EXPECT_EQ(g.CellRect().Bottom, c.bottom) << c.y;
        }
        EXPECT_EQ(g.RowBorderFromY(c.y), c.border) << c.y;
    }
    // Scrolled to column 3 and row 2: they follow column 0 and row 0.
    g.scrollTo(3, 2);
    EXPECT_EQ(g.ColFromX(60), 3);
    EXPECT_EQ(g.CellRect().Left, 50);
    EXPECT_EQ(g.ColFromX(125), -1);
    EXPECT_EQ(g.RowFromY(30), 2);
    // These two ignore the scroll position and add up all sizes before the index: 50 + 70 + 70 =
    // 190 and 25 + 20 = 45.
    EXPECT_EQ(g.ColumnLeft(3), 190);
    EXPECT_EQ(g.RowTop(2), 45);
}

TEST(GridStore, FormattedCellsShowNumbersAndKeepOtherTexts)
{
    // A comma or a point serves as the decimal sign, outer spaces are dropped and an empty text
    // counts as zero. Halves round away from zero, so -0.125 gives -0.13. Text that is not a
    // number as a whole comes back unchanged.
    const struct { const char *in; const char *out; } cases[] = {
        {"1,5", "1.50"}, {"1.5", "1.50"}, {" 12 ", "12.00"}, {"-0.125", "-0.13"}, {"1e2", "100.00"},
        {"", "0.00"}, {"abc", "abc"}, {"--", "--"}, {"1.5x", "1.5x"}, {"1.2.3", "1.2.3"},
        {"1E400", "1E400"}, // beyond any number: kept for the table check to report
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatCellText(QString::fromLatin1(c.in), QStringLiteral("0.00")), QString::fromLatin1(c.out)) << c.in;
    // Without a format even a readable number keeps its spelling, comma included.
    EXPECT_EQ(FormatCellText(QStringLiteral("1,5"), QString()), QStringLiteral("1,5"));

    RecGrid g;
    g.setRows(2);
    g.setCols(1);
    g.setFldFormat(1, 1, QStringLiteral("0.00"));
    g.setData(1, 1, QStringLiteral("1,5"));
    // The formatted text replaces the one in the store; it is not just a way of drawing it.
    EXPECT_EQ(g.data(1, 1), QStringLiteral("1.50"));
    // A second repaint reads the formatted text back to the same number.
    g.Redraw();
    EXPECT_EQ(g.data(1, 1), QStringLiteral("1.50"));
}

// No Redraw is needed here, since AutoRedraw is on and the setters repaint; each check sees the
// paint of the last setter before it.
TEST(GridStore, RepaintDrawsCellsTextsAndRowHeaders)
{
    RecGrid g;
    g.setRows(3);
    g.setCols(2);
    g.setData(0, 1, QStringLiteral("Head"));
    g.setData(2, 1, QStringLiteral("a"));
    g.setData(3, 0, QStringLiteral("own"));
    g.setFldAlign(2, 2, 3);
    g.setData(2, 2, QStringLiteral("hidden"));
    g.setFldFillColor(1, 2, double(RGB(255, 50, 50)));
    g.setFldFontBold(2, 1, true);

    // Header cell (0, 1) at x 70; data cell (2, 1) at (70, 40).
    ASSERT_TRUE(g.textAt(70, 0));
    EXPECT_EQ(g.textAt(70, 0)->text, QStringLiteral("Head"));
    // The text rectangle is 2 pixels smaller on each side: a cell from 70 to 140 and 0 to 20 gives
    // 72 to 138 and 2 to 18.
    EXPECT_EQ(g.textAt(70, 0)->x2, 70 + 70 - 2);
    EXPECT_EQ(g.textAt(70, 0)->y2, 20 - 2);
    ASSERT_TRUE(g.textAt(70, 40));
    EXPECT_EQ(g.textAt(70, 40)->text, QStringLiteral("a"));
    EXPECT_TRUE(g.textAt(70, 40)->bold);
    EXPECT_EQ(g.textAt(70, 40)->font, QStringLiteral("Arial"));
    // Align 3: the rectangle without its text.
    EXPECT_TRUE(g.rectAt(140, 40));
    EXPECT_FALSE(g.textAt(140, 40));
    // Fill colours: data, marked, header.
    EXPECT_EQ(g.rectAt(70, 40)->fill, RGB(255, 255, 255));
    EXPECT_EQ(g.rectAt(70, 40)->outline, RGB(192, 192, 192));
    EXPECT_EQ(g.rectAt(140, 20)->fill, RGB(255, 50, 50));
    EXPECT_EQ(g.rectAt(0, 20)->fill, 0x8000000Fu);
    EXPECT_EQ(g.rectAt(0, 20)->outline, 0u);

    // Only row 0 gives column widths and column 0 row heights.
    g.setFldWidth(2, 1, 200);
    g.setFldHeight(2, 1, 90);
    // Cell (2, 2) still starts at x 140 and row 3 at y 60, so the width 200 and height 90 stored
    // in row 2 had no effect on the layout.
    EXPECT_TRUE(g.textAt(140, 40) == nullptr && g.rectAt(140, 40) && g.rectAt(140, 60));

    // Row headers by RowFixedData.
    auto rowHeader = [&](int r) { const auto *t = g.textAt(0, 20 * r); return t ? t->text : QStringLiteral("<none>"); };
    EXPECT_EQ(rowHeader(1), QString()); // 2: "*" only in the selected row, none selected
    g.setSelectedRow(2);
    EXPECT_EQ(rowHeader(2), QStringLiteral("*"));
    EXPECT_EQ(rowHeader(1), QString());
    // -1 is accepted and means that no row is selected, so the star disappears.
    g.setSelectedRow(-1);
    EXPECT_EQ(rowHeader(2), QString());
    // Mode 1 numbers the rows, with a space before the number, and draws them with align 1.
    g.setRowFixedData(1);
    EXPECT_EQ(rowHeader(1), QStringLiteral(" 1"));
    EXPECT_EQ(rowHeader(3), QStringLiteral(" 3"));
    EXPECT_EQ(g.textAt(0, 20)->align, 1);
    g.setRowFixedData(0);
    EXPECT_EQ(rowHeader(3), QStringLiteral("own"));
    g.setRowFixedData(7);
    EXPECT_EQ(rowHeader(3), QString());
}

TEST(GridStore, SelectedCellIsHighlightedOnlyWhileEditable)
{
    RecGrid g;
    g.setRows(2);
    g.setCols(2);
    g.setBackColorSelected(RGB(0, 0, 255));
    g.setForeColorSelected(RGB(255, 255, 0));
    g.setSelectedRow(2);
    g.setSelectedCol(2);
    EXPECT_EQ(g.rectAt(140, 40)->fill, RGB(0, 0, 255));
    // Painting the selected cell leaves its edges in CellRect: columns of 70 and rows of 20 put
    // cell (2, 2) at 140 to 210 and 40 to 60.
    EXPECT_EQ(g.CellRect(), (GridRect{140, 40, 210, 60}));
    g.setData(2, 2, QStringLiteral("s"));
    EXPECT_EQ(g.textAt(140, 40)->color, RGB(255, 255, 0));

    // Both calls hit cell (0, 0) and set the rectangle to 0, 0, 70, 20. If it still holds that
    // after the repaint, painting did not treat any cell as selected.
    g.ColFromX(5); // the rectangle now holds another cell's edges
    g.RowFromY(5);
    g.setEditable(false);
    g.Redraw();
    EXPECT_EQ(g.rectAt(140, 40)->fill, RGB(255, 255, 255));
    EXPECT_EQ(g.textAt(140, 40)->color, 0u);
    EXPECT_EQ(g.CellRect(), (GridRect{0, 0, 70, 20}));
}

TEST(GridStore, VisibleColumnsDecideTheHorizontalBar)
{
    RecGrid g;
    // Four columns of 70 end at 280, which fits even after 17 pixels are taken off for a bar: 300
    // - 17 = 283.
    g.W = 300;
    g.setRows(1);
    g.setCols(3);
    EXPECT_EQ(g.VisibleCols(), 4);
    EXPECT_FALSE(g.horiz.visible);

    // Now 290 - 17 = 273 is less than 280, so the last column no longer counts although it would
    // fit in 290. The visible count includes column 0, but the bar runs from 1 to Cols because
    // column 0 does not scroll.
    g.W = 290;
    g.Redraw();
    EXPECT_EQ(g.VisibleCols(), 3);
    EXPECT_TRUE(g.horiz.visible);
    EXPECT_EQ(g.horiz.min, 1);
    EXPECT_EQ(g.horiz.max, 3);
    EXPECT_EQ(g.horiz.value, 1);
    EXPECT_EQ(g.resizeEvents > 0, true);
}

TEST(GridStore, PartlyVisibleLastColumnAndRow)
{
    RecGrid g;
    g.W = 250; // columns end at 70, 140, 210, 280
    g.H = 70;  // rows end at 20, 40, 60, 80
    g.setRows(5);
    g.setCols(3);
    fill(g);
    g.Redraw();
    // The cut data column: rectangle, no text; the cut header cell keeps its text.
    EXPECT_TRUE(g.rectAt(210, 20));
    EXPECT_FALSE(g.textAt(210, 20));
    ASSERT_TRUE(g.textAt(210, 0));
    EXPECT_EQ(g.textAt(210, 0)->text, QStringLiteral("r0c3"));
    // The cut data row (60..80) is drawn completely, the next one not at all.
    ASSERT_TRUE(g.textAt(70, 60));
    EXPECT_FALSE(g.rectAt(70, 80));
    // Rows: row 2 ends at 60, past 70 - 17 = 53, so only row 1 counts.
    EXPECT_EQ(g.VisibleRows(), 1);
    EXPECT_TRUE(g.vert.visible);
    EXPECT_EQ(g.vert.max, 5);
}

TEST(GridStore, ScrolledGridDrawsFromTheFirstScrolledColumn)
{
    RecGrid g;
    g.setRows(2);
    g.setCols(5);
    fill(g);
    // Columns 1 and 2 are skipped: column 0 stays at x 0 and column 3 is drawn next to it at 70.
    g.scrollTo(3, 1);
    g.Redraw();
    EXPECT_EQ(g.textAt(0, 0)->text, QStringLiteral("r0c0"));
    EXPECT_EQ(g.textAt(70, 0)->text, QStringLiteral("r0c3"));
    EXPECT_EQ(g.textAt(140, 0)->text, QStringLiteral("r0c4"));
    EXPECT_EQ(g.textAt(70, 20)->text, QStringLiteral("r1c3"));
    // Texts end in their column number, so the suffix alone shows whether a cell of a skipped
    // column was drawn, wherever it landed.
    for (const auto &t : g.texts)
        EXPECT_FALSE(t.text.endsWith(QStringLiteral("c1")) || t.text.endsWith(QStringLiteral("c2"))) << t.text.toStdString();
}

TEST(GridStore, AutoRedrawFalseLeavesSurfaceBarsAndEvents)
{
    RecGrid g;
    g.setRows(2);
    g.setAutoRedraw(false);
    const int paints = g.paints, events = g.resizeEvents;
    g.setData(1, 1, QStringLiteral("x"));
    g.setBackColor(5);
    g.setRows(40);
    // Even an explicit call does nothing while AutoRedraw is off. The bar stays hidden too,
    // although 40 rows of 20 are far taller than the surface of 300.
    g.Redraw();
    EXPECT_EQ(g.paints, paints);
    EXPECT_EQ(g.resizeEvents, events);
    EXPECT_FALSE(g.vert.visible);
    g.setAutoRedraw(true);
    g.Redraw();
    // Exactly one more paint, which comes from Redraw: switching AutoRedraw back on adds none.
    EXPECT_EQ(g.paints, paints + 1);
    EXPECT_TRUE(g.vert.visible);
}

TEST(GridStore, BarsThatCannotHoldTheRowCountOverflowAfterDrawing)
{
    RecGrid g;
    g.setAutoRedraw(false);
    // Goes through because drawing is off and the bars are not set yet; the row count itself may
    // exceed 16 bits.
    g.setRows(40000);
    g.setAutoRedraw(true);
    const int paints = g.paints;
    // The cells are painted before the bar limits are converted, so the paint is counted although
    // the call ends in error 6.
    EXPECT_EQ(errorOf([&] { g.Redraw(); }), 6);
    EXPECT_EQ(g.paints, paints + 1);
}

TEST(GridStore, SavedSettingsRoundTripInTheirOrder)
{
    RecGrid a;
    a.setCols(7);
    a.setEditable(false);
    a.setGridColor(RGB(1, 2, 3));
    a.setFont(GridFont{QStringLiteral("MS Sans Serif"), 8.25, true, false, false, false});
    GridPropertyBag bag;
    a.WriteProperties(bag);
    QStringList names;
    for (const auto &e : bag.entries())
        names << e.first;
    // The order of the entries is part of the saved form. Cell texts and attributes are not saved,
    // and neither is the selection.
    EXPECT_EQ(names.join(u','), QStringLiteral("Rows,Cols,BackColor,BackColorFixed,BackColorSelected,BackColorContainer,"
                                               "ForeColor,ForeColorFixed,ForeColorSelected,GridColor,GridColorFixed,"
                                               "Editable,Sizable,AutoAddNextRow,AutoRedraw,RowFixedData,Font"));
    RecGrid b;
    // Writing the only row also appends a second one, so reading the settings has to bring the row
    // count back to 1 as well as drop the text.
    b.setData(1, 1, QStringLiteral("gone"));
    b.ReadProperties(bag);
    EXPECT_EQ(b.Cols(), 7);
    EXPECT_EQ(b.Rows(), 1);
    EXPECT_FALSE(b.Editable());
    EXPECT_EQ(b.GridColor(), RGB(1, 2, 3));
    EXPECT_EQ(b.BackColorFixed(), 0x8000000Fu);
    EXPECT_TRUE(b.Font().Bold);
    EXPECT_TRUE(b.FldFontBold(1, 1)); // the store is rebuilt with the font read
    EXPECT_EQ(b.data(1, 1), QString());

    // Missing entries take their defaults.
    RecGrid c;
    // Differs from the default of 1, so the check below proves that a missing entry resets the
    // value instead of leaving it.
    c.setRows(5);
    c.ReadProperties(GridPropertyBag());
    EXPECT_EQ(c.Rows(), 1);
    EXPECT_EQ(c.RowFixedData(), 2);
    EXPECT_TRUE(c.Editable());
}
