// Where top-level windows go. Every window is placed by its frame (the
// title bar and borders that the window system adds around it) on the
// available area of its screen (the screen less task bars and panels), so
// that no title bar ends up above the screen or under a panel, where the
// window could no longer be moved.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner for a frame of frameSize wanted at wanted, moved as
// little as needed to lie inside area. A frame wider or taller than the
// area keeps its left or top edge on the area's.
QPoint frameTopLeftInArea(QPoint wanted, QSize frameSize, const QRect &area);

// The frame margins of a top-level window: as the window system reports
// them once the window has been shown; before that a title bar of the
// style's height is assumed (the window system has not framed it yet).
QMargins windowFrameMargins(const QWidget &w);

// The available area of the screen that holds point (the primary screen
// when none does); an empty rectangle without any screen.
QRect availableAreaAt(QPoint point);

// Tests stand in a screen of their own: the available area every window
// is placed on; an empty rectangle puts the real screens back.
void setAvailableAreaForTest(const QRect &area);

// Places a top-level window so that its frame starts at frameTopLeft, kept
// on the available area of the screen that point lies on. A window larger
// than that area is made smaller first (down to its minimum size). The
// client area is placed inside the frame; until the window system has
// framed the window its frame is estimated, and the window is placed again
// by its real frame as soon as that is known.
void placeWindow(QWidget &w, QPoint frameTopLeft);

// The main window owns every other top-level window of the program: the
// window system keeps an owned window above its owner (a click on the main
// window does not hide it). An owned window opens where it was when last
// closed (unless the program places it anew), the first time (unless the
// program placed it) centred on the main window, and always with its whole
// frame on the screen. Pop-ups,
// tool tips and windows with a parent are left alone.
void setOwnerWindow(QWidget *owner);
QWidget *ownerWindow();

// A box (a message, the result of an operation) is owned by the window the
// user works in when it opens: the modal window on screen, else the active
// window, else the main window; so the window system keeps it above that
// window. A box on screen becomes the box of a modal window that opens
// after it (which would otherwise cover and block it), and when the window
// that owns it closes it goes back to the window that one was opened from.
void markAsBox(QWidget &box);

// The width a window needs to show its whole title in the title bar: the
// title in a bold face of the window's font, beside the window system's
// icon and three buttons.
int titleBarWidthFor(const QWidget &w);
