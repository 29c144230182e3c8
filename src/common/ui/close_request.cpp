#include "common/ui/close_request.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

namespace {
// The window closeAsUser is closing (none outside that call).
QPointer<QWidget> gClosingAsUser;
} // namespace

bool closedByUser(const QWidget &w, const QCloseEvent &e) { return e.spontaneous() || gClosingAsUser == &w; }

bool closeAsUser(QWidget &w)
{
    const QPointer<QWidget> before = gClosingAsUser;
    gClosingAsUser = &w;
    const bool closed = w.close();
    gClosingAsUser = before;
    return closed;
}
