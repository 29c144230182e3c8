// The grid control on screen: selection, the in-cell editor, arrow keys,
// border dragging, tooltips, scroll bars, events and review pictures.
#include "common/msg_box_mng.h"
#include "common/vb.h"
#include "support/step_table.h"
#include "test_support.h"
#include "valvetests/ui/uc_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

// Readable texts in failure messages.
namespace {

// Drives a ucGrid inside a shown host window with made-up mouse and key events, and writes its
// signals into a list of texts so that tests can compare content and order. A test usually calls
// table(), then click() or keyUp(), then reads the selection, the editor or the picture. Row 0 and
// column 0 are headers; data cells count from 1, and with the default sizes each cell is 70 wide
// and 20 high.
class UcGridTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(420, 260);
        // The host is the parent and owns the grid: resetting the host deletes it, so this pointer
        // must not be used after that.
        grid = new ucGrid(host.get());
        grid->setGeometry(0, 0, 420, 260);
        host->show();
        QApplication::setActiveWindow(host.get());
        grid->setFocus();
        QCoreApplication::processEvents();
        // Connected last, after the pending events have run, so that signals raised while the
        // window comes up are not recorded.
        connect();
    }
    void TearDown() override
    {
        // Destroys the host and the grid while the event list still exists, since the recorders
        // write into it.
        host.reset();
        NmqzTest::TearDown();
    }
    // Whether a window becomes active is up to the platform. Checks that depend on the keyboard
    // focus ask this first.
    bool active() const { return QApplication::activeWindow() == host.get(); }

    void connect()
    {
        // The last two arguments are references a handler may change. This recorder is connected
        // first, so it logs the values the grid proposed, before a handler added by a test alters
        // them.
        QObject::connect(grid, &ucGrid::SelectionChanged, [this](int lr, int lc, int &nr, int &nc) {
            events << QStringLiteral("SelectionChanged %1 %2 %3 %4").arg(lr).arg(lc).arg(nr).arg(nc);
        });
        QObject::connect(grid, &ucGrid::CellChanged, [this](int &r, int &c) {
            events << QStringLiteral("CellChanged %1 %2").arg(r).arg(c);
        });
        QObject::connect(grid, &ucGrid::DataConfirmed, [this](int &r, int &c) {
            events << QStringLiteral("DataConfirmed %1 %2").arg(r).arg(c);
        });
        // The last two values are the column and the row of the cell for MouseDown, but pixels for
        // MouseUp: a click on cell (2,2) gives "2 2" here and "175 50" there.
        QObject::connect(grid, &ucGrid::MouseDown, [this](int b, int s, float x, float y) {
            events << QStringLiteral("MouseDown %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
        });
        QObject::connect(grid, &ucGrid::MouseUp, [this](int b, int s, float x, float y) {
            events << QStringLiteral("MouseUp %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
        });
        // Moves are counted, not logged, because each click() starts with one and they would crowd
        // the list.
        QObject::connect(grid, &ucGrid::MouseMove, [this](int, int, float, float) { ++moves; });
        QObject::connect(grid, &ucGrid::DblClick, [this] { events << QStringLiteral("DblClick"); });
        QObject::connect(grid, &ucGrid::ScrollColumnsToEnd, [this] { events << QStringLiteral("ScrollColumnsToEnd"); });
        QObject::connect(grid, &ucGrid::ScrollRowsToEnd, [this] { events << QStringLiteral("ScrollRowsToEnd"); });
        QObject::connect(grid, &ucGrid::ResizeCells, [this] { ++resizeCells; });
    }

    // Mouse events go through the window, as the user's do: the child under
    // the pointer receives them and a press moves the focus.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint p, Qt::MouseButtons held = Qt::NoButton)
    {
        // Callers give points in grid coordinates; the event needs them relative to the host
        // window and to the screen.
        const QPointF w = QPointF(grid->mapTo(host.get(), p));
        QMouseEvent e(type, w, w, grid->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(host->windowHandle(), &e);
    }
    void move(QPoint p, Qt::MouseButtons held = Qt::NoButton) { mouse(QEvent::MouseMove, Qt::NoButton, p, held); }
    // Qt reports the buttons held after the event, so a press includes its own button and a
    // release does not.
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, b, p, b); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, b, p); }
    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        // The move refreshes which border is under the pointer. Without it the press could act on
        // a border found by an earlier move.
        move(p);
        press(p, b);
        release(p, b);
    }
    // Key release where the focus is (the editor or the grid).
    void keyUp(int key)
    {
        // Falls back to the grid when no widget has the focus, as on a platform that does not
        // activate windows.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        // Just the release is sent, since that is what the grid navigates on. The caret therefore
        // stays where the test put it.
        QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // Centre of a data cell with the default sizes and no scrolling.
    static QPoint at(int row, int col) { return QPoint(col * 70 + 35, row * 20 + 10); }
    // A 4 x 3 table of texts "r,c".
    void table(int rows = 4, int cols = 3)
    {
        // Redrawing is off so that filling the cells does not repaint for each one. Automatic rows
        // are off because writing into the last row would append another.
        grid->setAutoRedraw(false);
        grid->setAutoAddNextRow(false);
        grid->setRows(rows);
        grid->setCols(cols);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                grid->setData(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        grid->setAutoRedraw(true);
        grid->Redraw();
        // Drops what the set-up raised. The two counters are not reset here, so tests that read
        // them do it themselves.
        events.clear();
    }
    // isHidden() looks at the editor's own flag, so the answer does not depend on whether the host
    // is on screen.
    bool editorShown() const { return !grid->txtEdit->isHidden(); }

    std::unique_ptr<QWidget> host;
    ucGrid *grid = nullptr;
    QStringList events;
    int moves = 0;
    int resizeCells = 0;
    ScriptedMsgBox boxes;
};

TEST_F(UcGridTest, ReleaseOnADataCellSelectsItAndOpensTheEditor)
{
    table();
    grid->setFldAlign(2, 2, 0);
    click(at(2, 2));
    EXPECT_EQ(grid->SelectedRow(), 2);
    EXPECT_EQ(grid->SelectedCol(), 2);
    ASSERT_TRUE(editorShown());
    // The cell spans x 140 to 210 and y 40 to 60. The editor starts 2 pixels in from the left and
    // top and ends at the cell's edge: 70 - 2 = 68 wide, 20 - 2 = 18 high.
    EXPECT_EQ(grid->txtEdit->geometry(), QRect(142, 42, 68, 18));
    EXPECT_EQ(grid->txtEdit->text(), QStringLiteral("2,2"));
    // The whole text is selected on opening, so the first character typed replaces it.
    EXPECT_EQ(grid->txtEdit->selectedText(), QStringLiteral("2,2"));
    // Right aligned whatever the cell's own alignment, until FldAlign says otherwise.
    EXPECT_EQ(grid->EditorAlign(), 1);
    EXPECT_EQ(grid->CellRect(), (GridRect{140, 40, 210, 60}));
    if (active()) {
        EXPECT_TRUE(grid->txtEdit->hasFocus());
    }
    grid->setFldAlign(2, 2, 2);
    EXPECT_EQ(grid->EditorAlign(), 2);
    // The first pair is the old selection, 0 0 on a new grid, the second pair the new one.
    EXPECT_EQ(events.filter(QStringLiteral("SelectionChanged")), QStringList{QStringLiteral("SelectionChanged 0 0 2 2")});
    EXPECT_EQ(events.filter(QStringLiteral("MouseDown")), QStringList{QStringLiteral("MouseDown 1 0 2 2")});
    EXPECT_EQ(events.last(), QStringLiteral("MouseUp 1 0 175 50"));
}

// The first press on a fresh resizable grid, with no move over it before
// (a touch, a window brought up under the pointer), selects: no border is
// under the pointer until a move finds one.
TEST_F(UcGridTest, FirstPressOnAFreshGridSelectsInsteadOfResizing)
{
    table();
    ASSERT_TRUE(grid->Sizable());
    // -1 stands for no border. 0 could not, because it is the index of the header column and row.
    EXPECT_EQ(grid->ColUnderResize(), -1);
    EXPECT_EQ(grid->RowUnderResize(), -1);
    // Column 0 is the one a drag would resize if index 0 were taken for a border, so its width is
    // watched.
    const int32_t width = grid->FldWidth(0, 0);
    press(at(2, 2));
    EXPECT_FALSE(grid->ResizeInProgress());
    move(at(3, 3), Qt::LeftButton);
    // The drag passes over cell (3,3) but ends on (2,2), and the cell under the release is the one
    // selected.
    release(at(2, 2));
    EXPECT_EQ(grid->FldWidth(0, 0), width);
    EXPECT_EQ(grid->SelectedRow(), 2);
    EXPECT_EQ(grid->SelectedCol(), 2);
    EXPECT_TRUE(editorShown());
}

TEST_F(UcGridTest, ReleaseOutsideCellsOrOnHeadersOpensNoEditor)
{
    table();
    // The table ends at x = 4 * 70 = 280 and y = 5 * 20 = 100. A point beyond one edge gives -1
    // for that direction and a normal index for the other: (400, 50) is row 2, column -1.
    const struct { QPoint p; int row, col; } cases[] = {
        {QPoint(400, 50), 2, -1}, // right of the last column
        {QPoint(100, 200), -1, 1}, // below the last row
        {at(0, 2), 0, 2},          // header row
        {at(3, 0), 3, 0},          // row-header column
    };
    for (const auto &c : cases) {
        events.clear();
        click(c.p);
        EXPECT_EQ(grid->SelectedRow(), c.row);
        EXPECT_EQ(grid->SelectedCol(), c.col);
        EXPECT_FALSE(editorShown()) << c.row << "," << c.col;
        // Just the new position at the end of the text is compared, since the old one depends on
        // the case before. value(0) gives an empty text if there was no event, so the check fails
        // without a bad index.
        EXPECT_TRUE(events.filter(QStringLiteral("SelectionChanged")).value(0).endsWith(
            QStringLiteral("%1 %2").arg(c.row).arg(c.col)));
    }
    // The editor flag of the header cell does not matter: headers never edit.
    EXPECT_TRUE(grid->cell(0, 2).Editable);
}

TEST_F(UcGridTest, SelectionChangedHandlerMovesTheSelection)
{
    table();
    // Connected after the recorder; what it writes into the two references becomes the selection.
    QObject::connect(grid, &ucGrid::SelectionChanged, [](int, int, int &nr, int &nc) {
        nr = 1;
        nc = 3;
    });
    click(at(2, 1));
    EXPECT_EQ(grid->SelectedRow(), 1);
    EXPECT_EQ(grid->SelectedCol(), 3);
    // The editor opens over the rectangle the release hit.
    EXPECT_EQ(grid->txtEdit->text(), QStringLiteral("1,3"));
    // The text comes from cell (1,3), the place from the clicked cell (2,1): 70 + 2 and 40 + 2.
    EXPECT_EQ(grid->txtEdit->geometry().topLeft(), QPoint(72, 42));
}

TEST_F(UcGridTest, EveryEditorChangeReachesTheCell)
{
    table(2, 2);
    // table() switched this off. Edits in row 1 must still add nothing, since the last row is row
    // 2.
    grid->setAutoAddNextRow(true);
    click(at(1, 1));
    events.clear();
    // Typing.
    grid->txtEdit->setFocus();
    // The click left "1,1" selected, so the 7 replaces the whole text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QApplication::sendEvent(grid->txtEdit, &press);
    EXPECT_EQ(grid->data(1, 1), QStringLiteral("7"));
    // Paste.
    QApplication::clipboard()->setText(QStringLiteral("5"));
    // Puts the caret at the end without a selection, so the pasted 5 is appended and gives "75".
    grid->txtEdit->end(false);
    grid->txtEdit->paste();
    EXPECT_EQ(grid->data(1, 1), QStringLiteral("75"));
    // Input method commit.
    QInputMethodEvent im;
    im.setCommitString(QStringLiteral(",5"));
    QApplication::sendEvent(grid->txtEdit, &im);
    EXPECT_EQ(grid->data(1, 1), QStringLiteral("75,5"));
    // One event each for the typed key, the paste and the input method commit.
    EXPECT_EQ(events.filter(QStringLiteral("CellChanged")).size(), 3);
    EXPECT_EQ(events.filter(QStringLiteral("CellChanged")).value(0), QStringLiteral("CellChanged 1 1"));
    EXPECT_EQ(grid->Rows(), 2);

    // Typing into the last row appends one row at the first change.
    click(at(2, 2));
    // Replaces the selected "2,2" with "a". Row 2 is then no longer the last, which is why the "b"
    // below adds no row.
    grid->txtEdit->insert(QStringLiteral("a"));
    EXPECT_EQ(grid->Rows(), 3);
    grid->txtEdit->insert(QStringLiteral("b"));
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->data(2, 2), QStringLiteral("ab"));
}

TEST_F(UcGridTest, FormattedCellKeepsAWrongEntryAsTyped)
{
    table(2, 2);
    grid->setFldFormat(1, 1, QStringLiteral("0.00"));
    grid->setFldFormat(2, 1, QStringLiteral("0.00"));
    click(at(1, 1));
    grid->txtEdit->selectAll();
    // The comma counts as a decimal sign: with the format "0.00" the cell ends up as "1.50".
    grid->txtEdit->insert(QStringLiteral("1,5"));
    click(at(2, 1));
    grid->txtEdit->selectAll();
    grid->txtEdit->insert(QStringLiteral("x2"));
    // Leaves cell (2,1) too, so that both entries have been through the end of editing before they
    // are checked.
    click(at(2, 2));
    EXPECT_EQ(grid->data(1, 1), QStringLiteral("1.50"));
    EXPECT_EQ(grid->data(2, 1), QStringLiteral("x2"));
}

TEST_F(UcGridTest, LosingTheFocusConfirmsTheEditedCell)
{
    // The confirmation checked here comes from the editor losing the focus, which needs an active
    // window.
    if (!active())
        GTEST_SKIP() << "the platform does not activate windows";
    table();
    click(at(2, 3));
    events.clear();
    // A click elsewhere: the edited cell is confirmed before the new selection.
    click(at(3, 1));
    ASSERT_FALSE(events.isEmpty());
    // The confirmation must come before any event of the new click, so that a handler still gets
    // the cell that was edited.
    EXPECT_EQ(events.first(), QStringLiteral("DataConfirmed 2 3"));
    // A right press hides the editor, which confirms, then raises MouseDown.
    events.clear();
    // The recorded values are button 2, no modifier, column 0 and row 3.
    press(at(3, 0), Qt::RightButton);
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(events, (QStringList{QStringLiteral("DataConfirmed 3 1"), QStringLiteral("MouseDown 2 0 0 3")}));
    // The right release does nothing.
    events.clear();
    release(at(3, 0), Qt::RightButton);
    EXPECT_TRUE(events.isEmpty());
    // The right click on column 0 did not move the selection, which is still the cell of the last
    // left click.
    EXPECT_EQ(grid->SelectedRow(), 3);
    EXPECT_EQ(grid->SelectedCol(), 1);
}

TEST_F(UcGridTest, LeftAndRightArrowsFollowTheCaret)
{
    table();
    grid->setData(2, 2, QStringLiteral("abcd"));
    // Without a selection, Left leaves the cell from caret 0 or 1 and stays from 2; Right leaves
    // from 4, the length of "abcd", and stays from 3. With some text selected, either key leaves
    // the cell wherever the caret is.
    const struct { int key; int caret; int selLen; int col; } cases[] = {
        {Qt::Key_Left, 2, 0, 2}, {Qt::Key_Left, 1, 0, 1}, {Qt::Key_Left, 0, 0, 1}, {Qt::Key_Left, 3, 1, 1},
        {Qt::Key_Right, 3, 0, 2}, {Qt::Key_Right, 4, 0, 3}, {Qt::Key_Right, 0, 2, 3},
    };
    for (const auto &c : cases) {
        // Clicking again brings the selection back to (2,2) and reopens the editor, since the case
        // before may have moved to a neighbour.
        click(at(2, 2));
        if (c.selLen)
            grid->txtEdit->setSelection(c.caret, c.selLen);
        else
            grid->txtEdit->setCursorPosition(c.caret);
        keyUp(c.key);
        EXPECT_EQ(grid->SelectedCol(), c.col) << c.key << " caret " << c.caret << " sel " << c.selLen;
        EXPECT_EQ(grid->SelectedRow(), 2);
    }
}

TEST_F(UcGridTest, ArrowsMoveWithinTheDataCellsAndReopenTheEditor)
{
    table();
    click(at(1, 1));
    keyUp(Qt::Key_Up); // row 1: no move
    EXPECT_EQ(grid->SelectedRow(), 1);
    events.clear();
    keyUp(Qt::Key_Down);
    EXPECT_EQ(grid->SelectedRow(), 2);
    ASSERT_TRUE(editorShown());
    if (active()) { // leaving the cell confirms it
        EXPECT_EQ(events, QStringList{QStringLiteral("DataConfirmed 1 1")});
    }
    EXPECT_EQ(grid->txtEdit->text(), QStringLiteral("2,1"));
    EXPECT_EQ(grid->txtEdit->selectedText(), QStringLiteral("2,1"));
    // The editor follows the selection to row 2, column 1: 70 + 2 and 40 + 2.
    EXPECT_EQ(grid->txtEdit->geometry().topLeft(), QPoint(72, 42));
    keyUp(Qt::Key_Down);
    keyUp(Qt::Key_Down);
    keyUp(Qt::Key_Down); // row 4 is the last
    EXPECT_EQ(grid->SelectedRow(), 4);
    // The reopened editor has its whole text selected, so the caret does not hold the key back;
    // the column limit does.
    keyUp(Qt::Key_Left); // column 1: no move
    EXPECT_EQ(grid->SelectedCol(), 1);
    // Key moves raise no selection event and do not scroll.
    EXPECT_TRUE(events.filter(QStringLiteral("SelectionChanged")).isEmpty());
    EXPECT_EQ(grid->FirstRow(), 1);
    // Other keys are not navigation.
    keyUp(Qt::Key_Home);
    EXPECT_EQ(grid->SelectedRow(), 4);
}

TEST_F(UcGridTest, ArrowsDoNothingOutsideTheDataCells)
{
    table();
    // Covers -1 for outside, 0 for the headers and 9 for an index past the 4 x 3 table, each once
    // as row and once as column.
    const struct { int row, col; } from[] = {{-1, 2}, {2, -1}, {0, 2}, {2, 0}, {9, 2}, {2, 9}};
    for (const auto &f : from) {
        grid->setSelectedRow(f.row);
        grid->setSelectedCol(f.col);
        // keyUp() sends to the widget with the focus, so the grid has to take it for the keys to
        // arrive there.
        grid->setFocus();
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            keyUp(key);
            EXPECT_EQ(grid->SelectedRow(), f.row);
            EXPECT_EQ(grid->SelectedCol(), f.col);
            EXPECT_FALSE(editorShown());
        }
    }
    // No error box came up either, not even for the indices past the end of the table.
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(UcGridTest, ArrowsWithoutEditingMoveTheSelectionOnly)
{
    table();
    grid->setSelectedRow(2);
    grid->setSelectedCol(2);
    grid->setEditable(false);
    grid->setFocus();
    // With no editor there is no caret to consider, so one key is one step: column 2 to 3, then
    // row 2 to 3.
    keyUp(Qt::Key_Right);
    keyUp(Qt::Key_Down);
    EXPECT_EQ(grid->SelectedRow(), 3);
    EXPECT_EQ(grid->SelectedCol(), 3);
    EXPECT_FALSE(editorShown());
    // Releases are ignored while not editable.
    click(at(1, 1));
    EXPECT_EQ(grid->SelectedRow(), 3);
    EXPECT_TRUE(events.filter(QStringLiteral("MouseUp")).isEmpty());
}

TEST_F(UcGridTest, ArrowToAnUnseenCellReusesTheLastRectangle)
{
    // At 250 pixels column 3, from 210 to 280, is cut off, and column 4, from 280 on, is not drawn
    // at all.
    grid->resize(250, 200);
    table(4, 6);
    click(at(1, 2));
    keyUp(Qt::Key_Right); // column 3 (ends at 280, partly visible)
    keyUp(Qt::Key_Right); // column 4: not drawn, the rectangle stays
    EXPECT_EQ(grid->SelectedCol(), 4);
    // The key moved the selection without scrolling, so column 4 remains out of view.
    EXPECT_EQ(grid->FirstCol(), 1);
    // Still the place of column 3 in row 1: 210 + 2 and 20 + 2.
    EXPECT_EQ(grid->txtEdit->geometry().topLeft(), QPoint(212, 22));
}

TEST_F(UcGridTest, DraggingAColumnBorderResizesTheColumn)
{
    table();
    move(QPoint(139, 10)); // right border of column 1 at 140
    // The pointer value is 9 over a column border, 7 over a row border and 0 elsewhere.
    EXPECT_EQ(grid->MousePointer(), 9);
    // A border belongs to the column on its left, which is the one a drag changes.
    EXPECT_EQ(grid->ColUnderResize(), 1);
    EXPECT_EQ(grid->RowUnderResize(), -1);
    press(QPoint(139, 10));
    EXPECT_TRUE(grid->ResizeInProgress());
    move(QPoint(180, 10), Qt::LeftButton);
    // The width is the pointer position less the left edge of the column: 180 - 70 = 110. The
    // guide line stands at the pointer itself.
    EXPECT_EQ(grid->FldWidth(0, 1), 110);
    EXPECT_FALSE(grid->mLine1->isHidden());
    EXPECT_EQ(grid->mLine1->geometry().left(), 180);
    move(QPoint(79, 10), Qt::LeftButton);  // 9 pixels: too narrow, kept
    move(QPoint(73, 10), Qt::LeftButton);
    EXPECT_EQ(grid->FldWidth(0, 1), 110);
    move(QPoint(80, 10), Qt::LeftButton);
    // 80 - 70 = 10 is the smallest width accepted; 9 and 3 pixels above left the column at 110.
    EXPECT_EQ(grid->FldWidth(0, 1), 10);
    release(QPoint(73, 10));
    EXPECT_FALSE(grid->ResizeInProgress());
    EXPECT_TRUE(grid->mLine1->isHidden());
    EXPECT_FALSE(editorShown());
    // The release ended the drag without selecting.
    EXPECT_TRUE(events.filter(QStringLiteral("SelectionChanged")).isEmpty());
    // Column 1 now ends at 70 + 10 = 80, so x = 81 falls into column 2. The release at 73 did not
    // narrow it further.
    EXPECT_EQ(grid->ColFromX(81), 2);
}

TEST_F(UcGridTest, DraggingARowBorderResizesTheRow)
{
    table();
    move(QPoint(100, 41)); // bottom border of row 1 at 40, inside column 1
    EXPECT_EQ(grid->MousePointer(), 7);
    press(QPoint(100, 41));
    move(QPoint(100, 60), Qt::LeftButton);
    release(QPoint(100, 60));
    // Row 1 starts at y = 20, so a drag to 60 makes it 60 - 20 = 40 high.
    EXPECT_EQ(grid->FldHeight(1, 0), 40);
    // Row 1 now runs from 20 to 60, so y = 30 is well away from its borders.
    move(QPoint(100, 30));
    EXPECT_EQ(grid->MousePointer(), 0);
    // A column border wins over a row border.
    move(QPoint(140, 100));
    EXPECT_EQ(grid->MousePointer(), 9);
}

TEST_F(UcGridTest, FixedSizeGridShowsTooltipsButNeverResizes)
{
    table();
    grid->setSizable(false);
    grid->setFldTooltip(2, 2, QStringLiteral("Range between 0 and 100"));
    // Reset because the counter is compared with 0 below and table() does not clear it.
    moves = 0;
    move(QPoint(139, 10));
    EXPECT_EQ(grid->MousePointer(), 0);
    press(QPoint(139, 10));
    EXPECT_FALSE(grid->ResizeInProgress());
    release(QPoint(139, 10));
    move(at(2, 2));
    // A grid of fixed size raises no MouseMove, yet the same move still brings up the tooltip.
    EXPECT_EQ(moves, 0);
    ASSERT_FALSE(grid->txtToolTip->isHidden());
    EXPECT_EQ(grid->txtToolTip->text(), QStringLiteral("Range between 0 and 100"));
    // 5 pixels right of the column's left edge: 2 * 70 + 5. Its lower edge lies 5 pixels above the
    // cell's top at y = 40.
    EXPECT_EQ(grid->txtToolTip->x(), 145);
    EXPECT_EQ(grid->txtToolTip->y(), 40 - 5 - grid->txtToolTip->height());
    move(at(2, 1));
    EXPECT_TRUE(grid->txtToolTip->isHidden());
}

TEST_F(UcGridTest, TooltipStaysAtTheUnscrolledPlaceOfItsColumn)
{
    grid->resize(250, 200);
    table(3, 6);
    grid->setFldTooltip(1, 4, QStringLiteral("tip"));
    // Column 4 becomes the first one after the header, so the point used for cell (1,1) now hits
    // cell (1,4).
    grid->scrHoriz->setValue(4); // column 4 now follows column 0
    move(at(1, 1));
    ASSERT_FALSE(grid->txtToolTip->isHidden());
    // Worked out from the column's index and width, 4 * 70 + 5 = 285, without the scroll position.
    EXPECT_EQ(grid->txtToolTip->x(), 4 * 70 + 5);
}

// A row removed and added again reuses the spare row: the new last row keeps
// the tooltip of the row that was last before the removal, and the pointer
// over it shows it. With AutoAddNextRow on, writing "c" into the last row
// added a fourth row first; then that empty row is the reused one, and the
// tooltip moved up with its row "c".
TEST_F(UcGridTest, ReusedSpareRowShowsItsTooltip)
{
    const struct {
        bool autoAdd;
        int rowsAfter;
        int tipRow;  // row whose tooltip is "t" at the end
        int bareRow; // row without a tooltip at the end
    } cases[] = {{false, 3, 3, 0}, {true, 4, 2, 3}};
    for (const auto &c : cases) {
        // Adds the flag to failure messages, since both cases run through the same lines on the
        // same grid.
        SCOPED_TRACE(c.autoAdd);
        grid->setAutoRedraw(false);
        grid->setAutoAddNextRow(c.autoAdd);
        grid->setRows(3);
        grid->setCols(1);
        for (int r = 1; r <= 3; ++r)
            grid->setData(r, 1, QString(QChar(u'a' + r - 1)));
        grid->setAutoRedraw(true);
        // Set once the texts are in, so with automatic rows on it belongs to row 3, holding "c",
        // and not to the empty row 4.
        grid->setFldTooltip(3, 1, QStringLiteral("t"));
        grid->DeleteRow(1);
        grid->AddRow();
        ASSERT_EQ(grid->Rows(), c.rowsAfter);
        EXPECT_EQ(grid->data(c.tipRow, 1), c.autoAdd ? QStringLiteral("c") : QString());
        EXPECT_EQ(grid->FldTooltip(c.tipRow, 1), QStringLiteral("t"));
        // Goes to another cell first, so that the next move enters the row under test and looks
        // its tooltip up afresh.
        move(at(1, 1));
        move(at(c.tipRow, 1));
        ASSERT_FALSE(grid->txtToolTip->isHidden());
        EXPECT_EQ(grid->txtToolTip->text(), QStringLiteral("t"));
        // 0 means the case has no such row to check.
        if (c.bareRow) {
            EXPECT_EQ(grid->FldTooltip(c.bareRow, 1), QString());
            move(at(c.bareRow, 1));
            EXPECT_TRUE(grid->txtToolTip->isHidden());
        }
    }
}

TEST_F(UcGridTest, NotEditableGridDoesNotEndADragOnRelease)
{
    table();
    // While the grid is not editable it ignores releases, and with them the one that would end the
    // drag.
    grid->setEditable(false);
    move(QPoint(139, 10));
    press(QPoint(139, 10));
    move(QPoint(170, 10), Qt::LeftButton);
    release(QPoint(170, 10));
    EXPECT_TRUE(grid->ResizeInProgress());
    // No button is held, yet the drag is still on and the column follows: 190 - 70 = 120.
    move(QPoint(190, 10));
    EXPECT_EQ(grid->FldWidth(0, 1), 120);
    EXPECT_FALSE(grid->mLine1->isHidden());
    grid->setEditable(true);
    // Once the grid is editable again, the next release of the left button ends the drag.
    press(QPoint(190, 10));
    release(QPoint(190, 10));
    EXPECT_FALSE(grid->ResizeInProgress());
    EXPECT_TRUE(grid->mLine1->isHidden());
}

TEST_F(UcGridTest, RightPressOnABorderStartsAResize)
{
    table();
    move(QPoint(139, 10));
    press(QPoint(139, 10), Qt::RightButton);
    EXPECT_TRUE(grid->ResizeInProgress());
    // The right button can start a drag but its release is ignored, so the drag stays on until
    // another button is released, here the middle one.
    release(QPoint(139, 10), Qt::RightButton);
    EXPECT_TRUE(grid->ResizeInProgress());
    press(QPoint(139, 10), Qt::MiddleButton);
    release(QPoint(139, 10), Qt::MiddleButton);
    EXPECT_FALSE(grid->ResizeInProgress());
}

TEST_F(UcGridTest, ScrollBarsScrollAndReportTheEnd)
{
    // The table needs 7 * 70 = 490 by 11 * 20 = 220 pixels, so both scroll bars must appear.
    grid->resize(250, 120);
    table(10, 6);
    EXPECT_FALSE(grid->scrHoriz->isHidden());
    EXPECT_FALSE(grid->scrVert->isHidden());
    // The range runs up to the number of columns, and likewise of rows, so the last one can be
    // scrolled right next to the header.
    EXPECT_EQ(grid->scrHoriz->maximum(), 6);
    EXPECT_EQ(grid->scrVert->maximum(), 10);
    click(at(1, 1));
    ASSERT_TRUE(editorShown());
    events.clear();
    // Scrolling moves the cells away from under the editor, so the editor closes and the focus
    // goes to the corner label.
    grid->scrHoriz->setValue(3);
    EXPECT_EQ(grid->FirstCol(), 3);
    EXPECT_FALSE(editorShown());
    if (active()) {
        EXPECT_TRUE(grid->lblCorner->hasFocus());
    }
    // x = 75 lies just right of the 70 pixel header column, in the first scrolled column.
    EXPECT_EQ(grid->ColFromX(75), 3);
    EXPECT_TRUE(events.filter(QStringLiteral("ScrollColumnsToEnd")).isEmpty());
    grid->scrHoriz->setValue(6);
    grid->scrVert->setValue(10);
    EXPECT_EQ(events.filter(QStringLiteral("End")),
              (QStringList{QStringLiteral("ScrollColumnsToEnd"), QStringLiteral("ScrollRowsToEnd")}));
    // y = 30 is in the first line below the header row, which now shows row 10.
    EXPECT_EQ(grid->RowFromY(30), 10);

    // Deleting rows below the scroll position brings the bar and the grid back.
    for (int i = 0; i < 6; ++i)
        grid->DeleteRow(1);
    // Of 10 rows 4 are left while the bar stood at 10. The bar and the first row must both come
    // back into range and agree, or the picture and the hit test would start at a row that is
    // gone.
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_LE(grid->FirstRow(), 4);
    EXPECT_EQ(grid->scrVert->value(), grid->FirstRow());
    EXPECT_EQ(grid->RowFromY(30), grid->FirstRow());
}

TEST_F(UcGridTest, DoubleClickAndRepaintEvents)
{
    table();
    // Sent straight to the grid and without a press or release around it, so DblClick must be the
    // only event recorded.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at(1, 1)), grid->mapToGlobal(QPointF(at(1, 1))), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &dbl);
    EXPECT_EQ(events, QStringList{QStringLiteral("DblClick")});
    resizeCells = 0;
    grid->Redraw();
    grid->setBackColor(RGB(250, 250, 250));
    // One repaint from Redraw() and one from the colour change. With automatic redrawing off, even
    // an explicit Redraw() raises nothing.
    EXPECT_EQ(resizeCells, 2);
    grid->setAutoRedraw(false);
    grid->Redraw();
    EXPECT_EQ(resizeCells, 2);
}

TEST_F(UcGridTest, RepaintDrawsIntoTheBackBuffer)
{
    table();
    grid->setFldFillColor(2, 2, double(RGB(255, 50, 50)));
    const QImage &img = grid->picture();
    ASSERT_EQ(img.size(), grid->size());
    // The offset moves from the centre (175, 50) to (200, 55), near the lower right corner, to
    // read the fill and not the text.
    EXPECT_EQ(img.pixelColor(at(2, 2) + QPoint(25, 5)), QColor(255, 50, 50));
    EXPECT_EQ(img.pixelColor(at(3, 2) + QPoint(25, 5)), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(QPoint(140, 50)), QColor(192, 192, 192)); // shared border line
    EXPECT_EQ(img.pixelColor(QPoint(400, 200)), QColor(171, 171, 171)); // container
    EXPECT_EQ(img.pixelColor(QPoint(35, 15)), grid->translateColor(sysColor(15)));
}

TEST_F(UcGridTest, ErrorsInTheGridsOwnHandlingAreReportedNotThrown)
{
    table();
    // A fill colour that is no 32-bit value fails every repaint.
    EXPECT_THROW(grid->setFldFillColor(2, 2, 3e9), VbError);
    // The setter threw but the value stayed in the cell, so the repaint during the click fails
    // again. There it happens inside an event handler, where the grid shows a message box instead
    // of letting the exception out.
    click(at(1, 1));
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Error 6 in Sub ucGrid.UserControl_MouseUp")));
    // The surface was closed: the next repaint draws again.
    grid->setFldFillColor(2, 2, 0);
    // Overwriting the bad value lets repaints succeed again; painting another cell proves that the
    // picture is really updated.
    grid->setFldFillColor(3, 3, double(RGB(0, 255, 0)));
    EXPECT_EQ(grid->picture().pixelColor(at(3, 3) + QPoint(25, 5)), QColor(0, 255, 0));
}

// The step table as the test window sets it up: headers, formatted values,
// labelled rows.
void stepTable(ucGrid &g)
{
    // Off while the cells are filled, so that the table is painted once, at the end.
    g.setAutoRedraw(false);
    step_table::initTable(g);
    const char *rows[][3] = {{"20", "--", "5"}, {"40", "2", "10"}, {"60,5", "1.5", "10"}, {"120", "3", "1200"}, {"abc", "0", "5"}};
    for (int r = 1; r <= 5; ++r) {
        // Row 1 is there after initTable; the other four are appended one at a time.
        if (r > 1)
            g.AddRow();
        g.setData(r, 0, r == 1 ? QStringLiteral(" Start Pos. ") : QStringLiteral(" Step %1").arg(r - 1));
        g.setFldAlign(r, 0, 0);
        for (int c = 1; c <= 3; ++c) {
            g.setFldAlign(r, c, 1);
            // Set before the text, because setData applies the format: "60,5" is stored as
            // "60.50", while "--" and "abc" are not numbers and stay as they are.
            g.setFldFormat(r, c, QStringLiteral("0.00"));
            g.setData(r, c, QString::fromLatin1(rows[r - 1][c - 1]));
        }
    }
    g.setAutoRedraw(true);
    g.Redraw();
}

TEST_F(UcGridTest, ReviewPicturesOfAStepTable)
{
    grid->setFont(GridFont{QStringLiteral("MS Sans Serif"), 8.25, false, false, false, false});
    grid->resize(400, 170);
    stepTable(*grid);
    EXPECT_EQ(grid->data(3, 1), QStringLiteral("60.50"));
    EXPECT_EQ(grid->data(1, 2), QStringLiteral("--"));
    EXPECT_EQ(grid->data(5, 1), QStringLiteral("abc"));
    // The picture is meant to be looked at; the test itself checks just that it could be saved.
    ASSERT_TRUE(grid->picture().save(picturePath(QStringLiteral("uc_grid_step_table.png"))));

    // Range marking: out-of-range cells filled and given a tooltip.
    const uint32_t error = RGB(255, 50, 50);
    grid->setAutoRedraw(false);
    // Row 4 holds 120 and 1200, above the limits of 100 and 1000 given in the two tooltips.
    grid->setFldFillColor(4, 1, error);
    grid->setFldTooltip(4, 1, QStringLiteral("Range between 0 and 100"));
    grid->setFldFillColor(4, 3, error);
    grid->setFldTooltip(4, 3, QStringLiteral("Range between 0 and 1000"));
    grid->setAutoRedraw(true);
    grid->Redraw();
    grid->setFocus();
    // Header column 70, column 1 85 and column 2 97 wide, then 50 pixels into column 3. y = 50 is
    // row 2.
    click(QPoint(70 + 85 + 97 + 50, 2 * 20 + 10)); // editor open on row 2, wait time
    move(QPoint(70 + 40, 4 * 20 + 10));          // tooltip of the marked target
    ASSERT_FALSE(grid->txtToolTip->isHidden());
    EXPECT_EQ(grid->picture().pixelColor(QPoint(70 + 60, 4 * 20 + 15)), QColor(255, 50, 50));
    // grab() renders the child widgets too, so the open editor and the tooltip are in this
    // picture; picture() is just the grid's own drawing buffer.
    ASSERT_TRUE(grid->grab().save(picturePath(QStringLiteral("uc_grid_range_marking.png"))));
}

} // namespace

namespace {

TEST_F(UcGridTest, ReviewPictureOfAScrolledGrid)
{
    grid->resize(300, 150);
    table(12, 6);
    grid->setRowFixedData(1);
    grid->scrHoriz->setValue(3);
    grid->scrVert->setValue(5);
    click(at(2, 2)); // row 6, column 4 after scrolling
    // The first place after the headers shows row 5 and column 3, so the second place in each
    // direction is row 6 and column 4.
    EXPECT_EQ(grid->SelectedRow(), 6);
    EXPECT_EQ(grid->SelectedCol(), 4);
    EXPECT_FALSE(grid->scrHoriz->isHidden());
    EXPECT_FALSE(grid->scrVert->isHidden());
    // The bars are 17 pixels thick and each stops 17 short of the far edge, leaving a 17 x 17
    // square at (283, 133) for the corner label.
    EXPECT_EQ(grid->scrVert->geometry(), QRect(300 - 17, 0, 17, 150 - 17));
    EXPECT_EQ(grid->scrHoriz->geometry(), QRect(0, 150 - 17, 300 - 17, 17));
    EXPECT_EQ(grid->lblCorner->geometry(), QRect(300 - 17, 150 - 17, 17, 17));
    ASSERT_TRUE(grid->grab().save(picturePath(QStringLiteral("uc_grid_scrolled.png"))));
}

} // namespace
