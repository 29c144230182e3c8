// A key pressed on a window as the user's key reaches it: the window made
// the active one, the key pressed and released on the widget that has the
// focus (the window itself when nothing has); a key that widget does not
// use goes on to its parents.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

inline void pressKeyIn(QWidget &window, int key)
{
    QApplication::setActiveWindow(&window);
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.focusWidget();
    if (!focus)
        focus = &window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(focus, &release);
}

inline void pressReturnIn(QWidget &window) { pressKeyIn(window, Qt::Key_Return); }
