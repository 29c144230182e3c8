// Escape pressed as the user presses it: the window shown and made the
// active one, then a key click through Qt's test library on a widget in it
// (the window itself when none is given), so that the window's shortcuts
// see the key before that widget does, as they see the user's key.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

inline void pressEscapeIn(QWidget &window, QWidget *on = nullptr)
{
    window.show();
    window.raise();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);
    if (on)
        on->setFocus();
    QTest::keyClick(on ? on : &window, Qt::Key_Escape);
}
