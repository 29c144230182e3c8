/*
 * Overwrites the owner property through Qt's own X11 connection, then updates Qt's record; without
 * such a connection it returns false with neither window touched.
 */
#include "platform/ui/window_owner.h"

#include <QWindow>

#ifdef NMQZ_HAVE_XCB
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#endif

bool setOwnerOfShownWindow(QWindow &window, QWindow &owner)
{
#ifdef NMQZ_HAVE_XCB
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_window_t ownerId = xcb_window_t(owner.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &ownerId);
    // xcb only queues the request, so without the flush the change could sit unsent; true means
    // sent, not confirmed by the server.
    xcb_flush(connection);
    // Qt's own record, so that its modality and the next showing agree.
    window.setTransientParent(&owner);
    return true;
#else
    (void)window;
    (void)owner;
    return false;
#endif
}
