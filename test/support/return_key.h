// Return pressed on a window as the user's key reaches it: the window made
// the active one, the key pressed and released on the widget that has the
// focus (the window itself when nothing has).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

inline void pressReturnIn(QWidget &window)
{
    QApplication::setActiveWindow(&window);
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.focusWidget();
    if (!focus)
        focus = &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(focus, &release);
}
