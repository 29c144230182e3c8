/*
 * Pushes and pops cursors on Qt's application-wide override stack, so each showing needs its own
 * removal.
 */
#include "common/ui/busy_cursor.h"

#include <QApplication>
#include <QCursor>

// The cast also fails for a plain QCoreApplication, which has no cursors.
static bool haveWindows() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

void setBusyCursor(bool on, Qt::CursorShape shape)
{
    if (!haveWindows())
        return;
    if (on)
        QApplication::setOverrideCursor(QCursor(shape));
    else
        QApplication::restoreOverrideCursor();
}

void restoreAllCursors()
{
    if (!haveWindows())
        return;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
