// A real X display with a window manager for the window tests that check
// what a user sees: a virtual X server (Xvfb) on a free display number and
// the openbox window manager on it, with the X tools the checks ask
// (xprop, xwininfo, xdotool). When any of it is missing or does not start,
// the reason says which.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

struct WmSession {
    bool ok = false;
    QString reason;  // why there is no display (when !ok)
    QString display; // ":N"

    // Starts the server and the window manager; first display number
    // tried: the variable NMQZ_WM_DISPLAY, else 90.
    void start();
    void stop();
};

WmSession &wmSession();

// Whether a test must fail rather than skip without a display (the
// variable NMQZ_REQUIRE_DISPLAY is set to 1; CI does).
bool displayRequired();

// Runs an X tool on the session's display; its standard output (empty
// when it failed).
QString xTool(const QString &program, const QStringList &args);

// A window's frame as the window manager reports it: the client area's
// place on the root window (xwininfo) grown by the frame extents the
// manager sets (_NET_FRAME_EXTENTS). Empty when the window is unknown or
// not framed yet.
QRect wmFrame(unsigned long window);

// The available area the window manager reports (_NET_WORKAREA of the
// first desktop).
QRect wmWorkArea();

// Client windows bottom to top, as the window manager stacks them
// (_NET_CLIENT_LIST_STACKING).
QList<unsigned long> wmStacking();
