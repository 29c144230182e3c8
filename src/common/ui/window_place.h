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
// than that area is made smaller first (down to its minimum size).
void placeWindow(QWidget &w, QPoint frameTopLeft);
