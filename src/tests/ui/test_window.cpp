/*
 * Builds the header controls that the valve test windows share, as children of the window, leaving
 * their placement to each window.
 */
#include "tests/ui/test_window.h"

namespace {
// The parent owns the new control and deletes it with itself. The object name repeats the member's
// name, so findChild can reach it.
template <class T> T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TestWindow::TestWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    LbValDeadBand = named<QLabel>(this, "LbValDeadBand");
    LbDate = named<QLabel>(this, "LbDate");
    LbSTime = named<QLabel>(this, "LbSTime");
    LbETime = named<QLabel>(this, "LbETime");
    LbTag = named<QLabel>(this, "LbTag");
    LbSerialNumber = named<QLabel>(this, "LbSerialNumber");
    LbDesc = named<QLabel>(this, "LbDesc");
    LbMessage = named<QLabel>(this, "LbMessage");
    TTestDescription = named<QPlainTextEdit>(this, "TTestDescription");
    ListEvents = named<QListWidget>(this, "ListEvents");
}
