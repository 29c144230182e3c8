/*
 * Keeps a read-only, scrolling text log in a window that hides instead of closing. AppendLine and
 * AppendText both go through appendRaw, which turns line ends into the single line feeds the text
 * area works with; Text turns them back into CR LF. Only AppendLine reads and moves the time
 * stamp.
 */
#include "common/ui/text_log_window.h"

#include "common/ui/named_widget.h"
#include "common/ui/res_icons.h"
#include "common/util.h"
#include "common/vb.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

TextLogWindow::TextLogWindow(const QString &caption, int widthTwips, int heightTwips, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(caption);
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(3, 3, 3, 3);
    RTBox = named(new QPlainTextEdit(central), QStringLiteral("RTBox"));
    RTBox->setReadOnly(true);
    RTBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    RTBox->setUndoRedoEnabled(false);
    // One block more than the lines kept: the text always ends with an
    // empty line after the last line end.
    RTBox->setMaximumBlockCount(kMaxLogLines + 1);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    RTBox->setFont(f);
    layout->addWidget(RTBox);
    setCentralWidget(central);
    resize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

void TextLogWindow::appendRaw(const QString &t)
{
    QString s = t;
    // Pairs go first: were lone CRs replaced before them, "a\r\nb" would become "a\n\nb", with an
    // extra empty line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    QScrollBar *bar = RTBox->verticalScrollBar();
    // Must be read before the insertion, which can raise the maximum. A reader who has scrolled up
    // is left where they are.
    const bool atEnd = bar->value() >= bar->maximum();
    QTextCursor c(RTBox->document());
    c.movePosition(QTextCursor::End);
    c.insertText(s);
    if (atEnd)
        bar->setValue(bar->maximum());
}

void TextLogWindow::AppendLine(const QString &t)
{
    const int32_t ms = ElapsedMs(lastLineTime_);
    appendRaw(t + QStringLiteral("   msec:") + QString::number(ms) + QStringLiteral("\r\n"));
    // Stamped after the append, so the time spent writing this line is not counted in the next
    // line's figure.
    lastLineTime_ = GetTickCount();
}

void TextLogWindow::AppendText(const QString &t) { appendRaw(t); }

QString TextLogWindow::Text() const
{
    QString out = RTBox->toPlainText();
    out.replace(u'\n', QStringLiteral("\r\n"));
    return out;
}

void TextLogWindow::ClearText() { RTBox->clear(); }

void TextLogWindow::closeEvent(QCloseEvent *e)
{
    // The log lives as long as the program: closing only hides it.
    e->ignore();
    hide();
}

void TextLogWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Goes through closeEvent, so the window is only hidden.
        close();
        return;
    }
    QMainWindow::keyPressEvent(e);
}
