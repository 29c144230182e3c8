// Whether a log window's list wraps a long line: its second row, a line
// longer than the list is wide, is laid out on several rows inside the list,
// with no horizontal scrolling, and shows every word. Checked at the
// window's own width and at a narrow one.
#pragma once

#include <QCoreApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

inline void expectSecondRowWrapped(QWidget &window, QListWidget &l)
{
    for (const int width : {window.width(), 360}) {
        SCOPED_TRACE(width);
        window.resize(width, window.height());
        QCoreApplication::processEvents();
        const QRect shortRow = l.visualItemRect(l.item(0));
        const QRect longRow = l.visualItemRect(l.item(1));
        const QFontMetrics fm(l.font());
        ASSERT_GT(fm.horizontalAdvance(l.item(1)->text()), l.viewport()->width()) << "the line is longer than the list";
        EXPECT_EQ(l.horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(longRow.right(), l.viewport()->rect().right());
        EXPECT_GE(longRow.height(), 2 * shortRow.height()) << "the line is on more than one row";
        // The wrapped text takes all the words: laid out in the row's width
        // it needs no more height than the row has.
        const QRect needed =
            fm.boundingRect(QRect(0, 0, longRow.width() - 8, 10000), Qt::TextWordWrap, l.item(1)->text());
        EXPECT_LE(needed.height(), longRow.height()) << "every word is shown";
    }
}
