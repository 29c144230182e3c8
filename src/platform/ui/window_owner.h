// The owner of a window already on screen. The window system reads a
// window's owner (the window it keeps it above) when the window is shown;
// Qt passes a new transient parent on only at the next showing. On X11 the
// owner of a mapped window is changed in place by rewriting its
// WM_TRANSIENT_FOR property, which the window manager follows.
#pragma once

class QWindow;

// Makes owner the owner of window, which is on screen, without hiding it.
// False where the window system offers no way to (a build without the X11
// headers, or a platform other than X11): the caller then shows the window
// again for its new owner, or leaves it.
bool setOwnerOfShownWindow(QWindow &window, QWindow &owner);
