/*
 * Shows a grid of cells drawn into an off-screen image and lets the user select, edit, scroll and
 * resize them with mouse and keyboard. Drawing goes between beginPaint and endPaint, and
 * paintEvent only copies the finished image to the screen. Qt events are turned into button, shift
 * and pixel numbers, and the handlers then change the shared state: the selected cell, the first
 * visible row and column, and the border under the pointer. One line edit serves whichever cell is
 * selected; it writes edits back to that cell and reports it as confirmed when it loses the focus.
 * Row 0 and column 0 are headers and also carry the column widths and row heights, so data cells
 * count from 1.
 */
#include "valvetests/ui/uc_grid.h"

#include "common/msg_box_mng.h"
#include "common/ui/vb_color.h"
#include "common/vb.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPalette>
#include <QScrollBar>

namespace {

// Thickness of the scroll bars: the standard 255 twips.
int barThickness() { return twipsToPixels(255); }

int vbButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The held buttons are added up as bits, so left and right together give 3, where vbButton names
// the single button that was pressed or released.
int vbButtons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

// Shift counts 1, Control 2 and Alt 4; Control with Alt gives 6, and other modifiers are dropped.
int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// The pointer position as whole pixels (nearest, halves to even).
int32_t pixel(double v) { return CLng(v); }

} // namespace

ucGrid::ucGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ucGrid"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is down, and neither the cell
    // tooltips nor the resize pointer over a border would appear on hovering.
    setMouseTracking(true);
    // Qt no longer erases the widget before a paint, so paintEvent has to fill the exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    txtEdit = new QLineEdit(this);
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit->setFrame(false);
    txtEdit->hide();
    txtEdit->installEventFilter(this);
    // textEdited fires for user edits but not for setText, so loading a cell's text into the
    // editor does not write it back or emit CellChanged.
    connect(txtEdit, &QLineEdit::textEdited, this, [this] { guarded("txtEdit_Change", [this] { onEditorEdited(); }); });

    txtToolTip = new QLabel(QStringLiteral("Tooltip"), this);
    txtToolTip->setObjectName(QStringLiteral("txtToolTip"));
    txtToolTip->setFrameShape(QFrame::Box);
    txtToolTip->setLineWidth(1);
    txtToolTip->setIndent(2);
    txtToolTip->setAutoFillBackground(true);
    txtToolTip->setBackgroundRole(QPalette::ToolTipBase);
    txtToolTip->setForegroundRole(QPalette::ToolTipText);
    txtToolTip->setFixedHeight(QFontMetrics(txtToolTip->font()).height() + 4);
    // The tip overlaps the cells, so mouse events must pass through it to the grid below.
    txtToolTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    txtToolTip->hide();

    scrHoriz = new QScrollBar(Qt::Horizontal, this);
    scrHoriz->setObjectName(QStringLiteral("scrHoriz"));
    scrVert = new QScrollBar(Qt::Vertical, this);
    scrVert->setObjectName(QStringLiteral("scrVert"));
    for (QScrollBar *bar : {scrHoriz, scrVert}) {
        // Bar positions are 1-based like the data columns and rows. They are set up before
        // valueChanged is connected, so this setup does not run onScroll.
        bar->setRange(1, 1);
        bar->setValue(1);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->hide();
        bar->installEventFilter(this);
    }
    connect(scrHoriz, &QScrollBar::valueChanged, this, [this](int v) { onScroll(true, v); });
    connect(scrVert, &QScrollBar::valueChanged, this, [this](int v) { onScroll(false, v); });

    auto *corner = new QLabel(this);
    corner->setAutoFillBackground(true);
    corner->setFocusPolicy(Qt::ClickFocus);
    lblCorner = corner;
    lblCorner->setObjectName(QStringLiteral("lblCorner"));
    // onScroll moves the focus to this box, and the filter hands arrow keys released there to
    // onArrowKey.
    lblCorner->installEventFilter(this);

    mLine1 = new QFrame(this);
    mLine1->setObjectName(QStringLiteral("mLine1"));
    mLine1->setAutoFillBackground(true);
    QPalette lp = mLine1->palette();
    lp.setColor(QPalette::Window, Qt::black);
    mLine1->setPalette(lp);
    mLine1->setAttribute(Qt::WA_TransparentForMouseEvents);
    mLine1->hide();

    resize(300, 200);
    // A widget that is not yet shown gets its resize event only later, so the children are placed
    // here directly. They must exist by now, since the layout uses them.
    layoutChildren();
    // A control placed on a window takes the window's saved settings; with
    // none saved, the defaults and the host's font.
    guarded("UserControl_ReadProperties", [this] { ReadProperties(GridPropertyBag()); });
}

ucGrid::~ucGrid() = default;

// Runs a handler's body and stops whatever it throws, so that no exception travels into Qt's event
// loop. The error is reported under the joined name, such as "ucGrid.UserControl_MouseUp". The
// rest of the body is skipped, and what it had already changed stays changed.
void ucGrid::guarded(const char *proc, const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        ErroreInSub(QStringLiteral("ucGrid.") + QString::fromLatin1(proc));
    }
}

QColor ucGrid::translateColor(uint32_t c) const
{
    // Without the flag the value is a plain colour. With it, the low byte is an index into the
    // system colours, so the flag with 15 gives the palette's button colour; an index not listed
    // below falls back to the window colour.
    if (!(c & kSysColorFlag))
        return vbColor(c);
    const QPalette &p = palette();
    switch (c & 255) {
    case 5: return p.color(QPalette::Base);         // window
    case 8: return p.color(QPalette::Text);         // window text
    // QPalette has no role for this colour, so it is a fixed grey that does not follow the theme.
    case 12: return QColor(171, 171, 171);          // application workspace
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);      // button face
    case 16: return p.color(QPalette::Dark);        // button shadow
    case 18: return p.color(QPalette::ButtonText);
    case 20: return p.color(QPalette::Light);       // button highlight
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    default: return p.color(QPalette::Window);
    }
}

// -------------------------------------------------------------- surface

int ucGrid::vertBarWidth() const { return scrVert ? scrVert->width() : barThickness(); }
// The bar's height is returned whether or not the bar is shown; the nominal thickness stands in
// until the bar exists.
int ucGrid::horizBarHeight() const { return scrHoriz ? scrHoriz->height() : barThickness(); }

void ucGrid::beginPaint()
{
    // The buffer holds device pixels; drawing is in the control's pixels.
    const qreal dpr = devicePixelRatioF();
    // At least one pixel each way, because an empty image is null and the painter could not begin
    // on it.
    const QSize logical = size().expandedTo(QSize(1, 1));
    if (buffer_.isNull() || buffer_.devicePixelRatio() != dpr || buffer_.deviceIndependentSize().toSize() != logical) {
        // At a scale of 1.5 a grid of 300 by 200 gets an image of 450 by 300 device pixels, while
        // drawing still uses 0 to 300. A new image has undefined content, so the whole surface
        // must be painted after a resize.
        buffer_ = QImage(logical * dpr, QImage::Format_RGB32);
        buffer_.setDevicePixelRatio(dpr);
    }
    painter_.begin(&buffer_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

void ucGrid::endPaint()
{
    if (painter_.isActive())
        painter_.end();
    // This only schedules a paint event; the screen changes when the event loop delivers it.
    update();
}

void ucGrid::clearSurface(uint32_t color)
{
    const QColor c = translateColor(color);
    if (painter_.isActive())
        painter_.fillRect(QRectF(QPointF(0, 0), buffer_.deviceIndependentSize()), c);
    // The corner box belongs to the surface outside the cells.
    QPalette p = lblCorner->palette();
    // The palette is set only when the colour differs, which spares the box a palette change and
    // repaint on each clearing.
    if (p.color(QPalette::Window) != c) {
        p.setColor(QPalette::Window, c);
        lblCorner->setPalette(p);
    }
}

void ucGrid::setEditorColors(uint32_t back, uint32_t fore)
{
    QPalette p = txtEdit->palette();
    p.setColor(QPalette::Base, translateColor(back));
    p.setColor(QPalette::Text, translateColor(fore));
    txtEdit->setPalette(p);
}

void ucGrid::setDrawFont(const GridCell &cell)
{
    // Each cell starts again from the base font, so the style of the cell drawn before does not
    // leak into this one. The size and a missing family come from the base font. drawFont_ keeps
    // the last result, which the tooltip also uses.
    QFont f = baseFont_;
    if (!cell.FontName.isEmpty())
        f.setFamily(cell.FontName);
    f.setBold(cell.FontBold);
    f.setItalic(cell.FontItalic);
    f.setUnderline(cell.FontUnderline);
    drawFont_ = f;
    if (painter_.isActive())
        painter_.setFont(f);
}

void ucGrid::drawCellRect(int x1, int y1, int x2, int y2, uint32_t outline, uint32_t fill)
{
    if (!painter_.isActive())
        return;
    // Width 0 makes a cosmetic pen, one device pixel wide at any scale of the buffer.
    painter_.setPen(QPen(translateColor(outline), 0));
    painter_.setBrush(translateColor(fill));
    // Outline on both edges: neighbouring cells share their border line.
    painter_.drawRect(x1, y1, x2 - x1, y2 - y1);
}

void ucGrid::drawCellText(int x1, int y1, int x2, int y2, const QString &text, uint8_t align, uint32_t color)
{
    // An alignment code above 2, an empty text or a rectangle without area draws nothing. The
    // codes are 0 left, 1 right and 2 centred, the same as in setEditorAlign.
    if (!painter_.isActive() || align > 2 || text.isEmpty() || x2 <= x1 || y2 <= y1)
        return;
    int flags = Qt::AlignTop;
    flags |= align == 0 ? Qt::AlignLeft : align == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    QString t = text;
    // The pair must be replaced before the single carriage return, or each line end of that kind
    // would become two breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    painter_.setPen(translateColor(color));
    painter_.drawText(QRect(x1, y1, x2 - x1, y2 - y1), flags, t);
}

void ucGrid::setHorizBar(bool visible, int16_t min, int16_t max, int16_t value)
{
    if (!visible) {
        scrHoriz->hide();
        return;
    }
    scrHoriz->show();
    // The range goes first because setValue clamps to it. Each of these three calls can change the
    // bar's value and so run onScroll, which repaints the grid and closes the editor.
    scrHoriz->setMinimum(min);
    scrHoriz->setMaximum(max);
    scrHoriz->setValue(value);
}

void ucGrid::setVertBar(bool visible, int16_t min, int16_t max, int16_t value)
{
    if (!visible) {
        scrVert->hide();
        return;
    }
    scrVert->show();
    scrVert->setMinimum(min);
    scrVert->setMaximum(max);
    scrVert->setValue(value);
}

// Queued events run inside this call, so the selection, the scroll position or the size may have
// changed when it returns.
void ucGrid::processPendingEvents() { QCoreApplication::processEvents(); }

// When the editor has the focus, taking it away makes eventFilter emit DataConfirmed with the
// selection as it is at that moment. A caller that moves the selection by key must therefore call
// this before it changes selectedRow_ and selectedCol_.
void ucGrid::hideEditor()
{
    // The focus stays with the grid, so the arrow keys keep working; the
    // editor still loses it (DataConfirmed).
    if (txtEdit->hasFocus())
        setFocus(Qt::OtherFocusReason);
    txtEdit->hide();
}

void ucGrid::setEditorAlign(uint8_t align)
{
    if (align > 2)
        return;
    editorAlign_ = align;
    txtEdit->setAlignment(align == 0 ? Qt::AlignLeft : align == 1 ? Qt::AlignRight : Qt::AlignHCenter);
}

// Like the setters below, this changes one attribute of the editor's present font and keeps the
// rest. Bold, italic and underline last until placeEditor next copies them from the cell.
void ucGrid::setEditorFontBold(bool v)
{
    QFont f = txtEdit->font();
    f.setBold(v);
    txtEdit->setFont(f);
}

void ucGrid::setEditorFontItalic(bool v)
{
    QFont f = txtEdit->font();
    f.setItalic(v);
    txtEdit->setFont(f);
}

void ucGrid::setEditorFontUnderline(bool v)
{
    QFont f = txtEdit->font();
    f.setUnderline(v);
    txtEdit->setFont(f);
}

void ucGrid::setEditorFontName(const QString &v)
{
    QFont f = txtEdit->font();
    f.setFamily(v);
    txtEdit->setFont(f);
}

GridFont ucGrid::ambientFont() const
{
    const QFont f = font();
    GridFont g;
    g.Name = f.family();
    // pointSizeF is -1 for a font whose size was given in pixels; 8.25 points is used then.
    g.Size = f.pointSizeF() > 0 ? f.pointSizeF() : 8.25;
    g.Bold = f.bold();
    g.Italic = f.italic();
    g.Underline = f.underline();
    g.Strikethrough = f.strikeOut();
    return g;
}

// Replaces the base font, the drawing font and the editor's font together. Nothing is repainted
// here, so cells already drawn keep their old look until the next PaintGrid.
void ucGrid::fontChanged()
{
    const GridFont g = Font();
    QFont f(g.Name);
    f.setPointSizeF(g.Size);
    f.setBold(g.Bold);
    f.setItalic(g.Italic);
    f.setUnderline(g.Underline);
    f.setStrikeOut(g.Strikethrough);
    baseFont_ = f;
    drawFont_ = f;
    txtEdit->setFont(f);
    txtToolTip->setFixedHeight(QFontMetrics(f).height() + 4);
}

// --------------------------------------------------------- notifications

void ucGrid::paintEvent(QPaintEvent *e)
{
    // The picture is the back buffer as last drawn; an expose never redraws
    // the cells.
    QPainter p(this);
    // The background covers what the image does not reach, such as the whole control before the
    // first drawing.
    p.fillRect(e->rect(), translateColor(BackColorContainer()));
    if (!buffer_.isNull())
        p.drawImage(QPointF(0, 0), buffer_);
}

void ucGrid::layoutChildren()
{
    const int t = barThickness();
    const int W = width(), H = height();
    // With a thickness of 17, a grid of 300 by 200 gets a horizontal bar 283 wide at y 183, a
    // vertical bar 183 high at x 283, and the corner box at 283, 183. The lower limit of 0 keeps a
    // control smaller than a bar from giving negative lengths.
    scrHoriz->setGeometry(0, H - t, std::max(0, W - t), t);
    scrVert->setGeometry(W - t, 0, t, std::max(0, H - t));
    lblCorner->setGeometry(scrHoriz->width(), scrVert->height(), t, t);
}

void ucGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutChildren();
    // Windows lay their controls out after creating them, so the grid is
    // drawn again at its new size rather than left blank.
    guarded("UserControl_Resize", [this] { PaintGrid(); });
}

void ucGrid::mousePressEvent(QMouseEvent *e)
{
    const int button = vbButton(e->button());
    const int shift = vbShift(e->modifiers());
    const QPointF p = e->position();
    guarded("UserControl_MouseDown", [&] { onMouseDown(button, shift, pixel(p.x()), pixel(p.y())); });
}

void ucGrid::mouseMoveEvent(QMouseEvent *e)
{
    const int buttons = vbButtons(e->buttons());
    const int shift = vbShift(e->modifiers());
    const QPointF p = e->position();
    guarded("UserControl_MouseMove", [&] { onMouseMove(buttons, shift, pixel(p.x()), pixel(p.y())); });
}

void ucGrid::mouseReleaseEvent(QMouseEvent *e)
{
    const int button = vbButton(e->button());
    const int shift = vbShift(e->modifiers());
    const QPointF p = e->position();
    guarded("UserControl_MouseUp", [&] { onMouseUp(button, shift, pixel(p.x()), pixel(p.y())); });
}

void ucGrid::mouseDoubleClickEvent(QMouseEvent *)
{
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so
    // onMouseDown does not run for it, while its release still reaches onMouseUp.
    guarded("UserControl_DblClick", [this] { emit DblClick(); });
}

void ucGrid::keyReleaseEvent(QKeyEvent *e)
{
    // Holding a key down produces repeated releases; dropping them leaves one move for each real
    // release.
    if (e->isAutoRepeat())
        return;
    const int key = e->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
        guarded("UserControl_KeyUp", [&] { onArrowKey(key); });
    else
        e->ignore();
}

bool ucGrid::eventFilter(QObject *watched, QEvent *e)
{
    // Key preview: arrow keys released in a child control reach the grid.
    if (e->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(e);
        const int key = k->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            if (!k->isAutoRepeat())
                guarded("UserControl_KeyUp", [&] { onArrowKey(key); });
            // The release is consumed even when it is a repeat. Passed on, it could travel from
            // the child up to keyReleaseEvent and move the selection a second time.
            return true;
        }
    } else if (watched == txtEdit && e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // Switching to another application or opening a menu is no confirmation.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            guarded("txtEdit_LostFocus", [this] { emit DataConfirmed(selectedRow_, selectedCol_); });
    }
    return QWidget::eventFilter(watched, e);
}

// ------------------------------------------------------------- handling

void ucGrid::setPointer(int pointer)
{
    mousePointer_ = pointer;
    // 7 is the pointer for a row border and 9 the one for a column border; any other code, such as
    // 0, gives the control its parent's cursor again.
    if (pointer == 7)
        setCursor(Qt::SizeVerCursor);
    else if (pointer == 9)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void ucGrid::onMouseDown(int button, int shift, int32_t x, int32_t y)
{
    if (button == 2)
        hideEditor();
    // The border comes from the last onMouseMove, where -1 stands for none; a press on it turns
    // the following moves into a resize.
    if ((colUnderResize_ > -1 || rowUnderResize_ > -1) && Sizable())
        resizeInProgress_ = true;
    const int32_t row = RowFromY(y);
    const int32_t col = ColFromX(x);
    // This signal carries the cell's column and row, while MouseMove and MouseUp carry pixel
    // positions.
    emit MouseDown(button, shift, float(col), float(row));
}

void ucGrid::onMouseMove(int button, int shift, int32_t x, int32_t y)
{
    const int32_t row = RowFromY(y);
    const int32_t col = ColFromX(x);
    if (row > 0 && col > 0 && !cell(row, col).Tooltip.isEmpty()) {
        const QString tip = cell(row, col).Tooltip;
        txtToolTip->setText(tip);
        txtToolTip->setFont(drawFont_);
        const int w = QFontMetrics(drawFont_).horizontalAdvance(tip) + 5;
        // The tip sits five pixels above the row: with the row's top at 100 and a height of 20 it
        // runs from 75 to 95.
        txtToolTip->setGeometry(int(ColumnLeft(col) + 5), int(RowTop(row) - 5 - txtToolTip->height()), w,
                                txtToolTip->height());
        txtToolTip->show();
        txtToolTip->raise();
    } else {
        txtToolTip->hide();
    }
    if (!Sizable()) {
        setPointer(0);
        return;
    }
    if (resizeInProgress_) {
        if (colUnderResize_ > -1) {
            mLine1->setGeometry(x, 0, 1, cell(0, 0).Height + 1);
            mLine1->show();
            mLine1->raise();
            // A column's width is kept in its header cell. With the left edge at 100, x 175 gives
            // a width of 75, while x 105 would give 5 and leaves the last accepted width. The
            // handler itself moves only the marker line; onMouseUp repaints the cells.
            if (int64_t(x) - resizeLeft_ >= 10)
                cellRef(0, colUnderResize_).Width = x - resizeLeft_;
        } else if (rowUnderResize_ > -1) {
            mLine1->setGeometry(0, y, cell(0, 0).Width + 1, 1);
            mLine1->show();
            mLine1->raise();
            if (int64_t(y) - resizeTop_ >= 10)
                cellRef(rowUnderResize_, 0).Height = y - resizeTop_;
        }
    } else {
        colUnderResize_ = ColBorderFromX(x);
        rowUnderResize_ = RowBorderFromY(y);
        // The column border wins where both are near, and the row index is cleared, so that a
        // following press resizes one thing only.
        if (colUnderResize_ == -1) {
            setPointer(rowUnderResize_ != -1 ? 7 : 0);
        } else {
            setPointer(9);
            rowUnderResize_ = -1;
        }
    }
    emit MouseMove(button, shift, float(x), float(y));
}

void ucGrid::onMouseUp(int button, int shift, int32_t x, int32_t y)
{
    if (button == 2 || !Editable())
        return;
    if (resizeInProgress_) {
        resizeInProgress_ = false;
        mLine1->hide();
        // The editor still has the place and size from before the resize, so it is closed rather
        // than left beside its cell.
        hideEditor();
    } else {
        const int32_t lastRow = selectedRow_;
        const int32_t lastCol = selectedCol_;
        selectedRow_ = RowFromY(y);
        selectedCol_ = ColFromX(x);
        // The signal also goes out when the same cell is clicked again or a header is clicked. It
        // is emitted before the editor opens, and the test below reads Editable and the cell
        // afresh, so changes a listener makes here count.
        emit SelectionChanged(lastRow, lastCol, selectedRow_, selectedCol_);
        hideEditor();
        // Only data cells are edited: the header row and the row-header
        // column never open the editor.
        if (Editable() && isDataCell(selectedRow_, selectedCol_) && cell(selectedRow_, selectedCol_).Editable) {
            setEditorAlign(1);
            placeEditor();
        }
    }
    PaintGrid();
    emit MouseUp(button, shift, float(x), float(y));
}

void ucGrid::placeEditor()
{
    const GridRect &r = cellRect_;
    // The editor is set inside the cell's border lines: for a cell from 60 to 120 it starts at 62
    // and is 58 wide, ending at 119.
    txtEdit->setGeometry(r.Left + 2, r.Top + 2, std::max(0, r.Right - r.Left - 2), std::max(0, r.Bottom - r.Top - 2));
    const GridCell &cl = cell(selectedRow_, selectedCol_);
    txtEdit->setText(cl.Text);
    // The whole text is selected, so the first character typed replaces it.
    txtEdit->setSelection(0, int(cl.Text.size()));
    txtEdit->show();
    txtEdit->raise();
    txtEdit->setFocus(Qt::OtherFocusReason);
    QFont f = txtEdit->font();
    f.setBold(cl.FontBold);
    if (!cl.FontName.isEmpty())
        f.setFamily(cl.FontName);
    f.setItalic(cl.FontItalic);
    f.setUnderline(cl.FontUnderline);
    txtEdit->setFont(f);
}

void ucGrid::ShowEditor()
{
    if (Editable() && isDataCell(selectedRow_, selectedCol_) && cell(selectedRow_, selectedCol_).Editable)
        placeEditor();
}

void ucGrid::onArrowKey(int key)
{
    // Keys move between data cells only: from outside them (nothing
    // selected, a header cell) nothing moves.
    if (!isDataCell(selectedRow_, selectedCol_))
        return;
    // isHidden tells whether the editor itself was hidden; isVisible would also be false while the
    // window is not shown.
    const bool editorShown = !txtEdit->isHidden();
    const int caret = txtEdit->cursorPosition();
    const int selLength = txtEdit->hasSelectedText() ? int(txtEdit->selectedText().size()) : 0;
    const int selStart = txtEdit->hasSelectedText() ? txtEdit->selectionStart() : caret;
    int32_t row = selectedRow_, col = selectedCol_;
    switch (key) {
    case Qt::Key_Left:
        // Column 1 is the last stop, since column 0 is the header. With the editor open, the key
        // press has already moved the caret by the time of this release: from position 3 it stands
        // at 2 and the cell is kept, and the next stroke brings it to 1 and leaves the cell.
        // Selected text also lets the key leave.
        if (col <= 1 || (editorShown && !(selLength > 0 || selStart <= 1)))
            return;
        --col;
        break;
    case Qt::Key_Right:
        // Here the caret must stand at the end: in "12.5" a stroke from position 3 arrives at 4,
        // the text's length, and moves on to the next column.
        if (col >= Cols() || (editorShown && !(selStart == txtEdit->text().size() || selLength > 0)))
            return;
        ++col;
        break;
    case Qt::Key_Up:
        // Up and down have no use in a one-line editor, so the caret does not matter and only the
        // first and last data rows stop them.
        if (row <= 1)
            return;
        --row;
        break;
    case Qt::Key_Down:
        if (row >= Rows())
            return;
        ++row;
        break;
    default:
        return;
    }
    // The editor closes while the old cell is still selected, so DataConfirmed names the cell that
    // was edited and not the one moved to.
    hideEditor();
    selectedRow_ = row;
    selectedCol_ = col;
    // ShowEditor loads the text only for an editable cell; setting it here keeps the hidden editor
    // from holding the previous cell's text.
    txtEdit->setText(cell(row, col).Text);
    PaintGrid();
    ShowEditor();
}

void ucGrid::onEditorEdited()
{
    // Every change of the editor's text (typing, paste, input method)
    // reaches the selected cell.
    if (!isDataCell(selectedRow_, selectedCol_))
        return;
    cellRef(selectedRow_, selectedCol_).Text = txtEdit->text();
    // An edit in the last row asks for a further row. The text is stored before this and
    // CellChanged follows it, so a listener finds both the new text and the outcome of AddRow.
    if (selectedRow_ == Rows() && AutoAddNextRow())
        AddRow();
    emit CellChanged(selectedRow_, selectedCol_);
}

void ucGrid::onScroll(bool horizontal, int value)
{
    // Every step goes on whatever failed before it.
    try {
        // The bar's value is the number of the first scrolled column or row; the limit of 1 keeps
        // the header out of it.
        if (horizontal)
            firstCol_ = std::max(1, value);
        else
            firstRow_ = std::max(1, value);
    } catch (...) {
    }
    try {
        PaintGrid();
    } catch (...) {
    }
    try {
        // The cells have moved under the editor, so it is closed; if it had the focus, its cell is
        // reported as confirmed first.
        hideEditor();
        lblCorner->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
    try {
        QScrollBar *bar = horizontal ? scrHoriz : scrVert;
        // The bar is asked again instead of using the passed value, so a position or range changed
        // during the repaint counts. Moves made through setHorizBar and setVertBar arrive by the
        // same signal and can report the end as well.
        if (bar->value() == bar->maximum()) {
            if (horizontal)
                emit ScrollColumnsToEnd();
            else
                emit ScrollRowsToEnd();
        }
    } catch (...) {
    }
}
