// A key that the window system hands to the program, queued as a platform
// plugin queues the keys it reads: it waits in Qt's queue of window-system
// events until a pass of the event loop takes the user's input (a pass that
// excludes user input, as an exchange's keep-alive does, leaves it there),
// and then goes through the shortcuts as a user's key does. Qt Gui exports
// the call its platform plugins use for that; the distribution installs no
// header for it, so it is declared here as Qt 6 declares it.
#pragma once

#include <QEvent>
#include <QString>
#include <QWindow>

class QWindowSystemInterface {
public:
    struct SynchronousDelivery {};
    struct AsynchronousDelivery {};
    template <typename Delivery>
    static bool handleKeyEvent(QWindow *window, ulong timestamp, QEvent::Type type, int key,
                               Qt::KeyboardModifiers modifiers, const QString &text, bool autoRepeat, ushort count);
};

// Escape pressed and released on window, as the window system reports it
// at timestamp (its own milliseconds; never 0): queued, or (delivered) at
// once, whatever the event loop is doing.
template <typename Delivery> void escapeFromWindowSystem(QWindow *window, ulong timestamp)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<Delivery>(window, timestamp, type, Qt::Key_Escape, Qt::NoModifier,
                                                         QString(), false, 1);
}
inline void queueEscapeFromWindowSystem(QWindow *window, ulong timestamp)
{
    escapeFromWindowSystem<QWindowSystemInterface::AsynchronousDelivery>(window, timestamp);
}
inline void deliverEscapeFromWindowSystem(QWindow *window, ulong timestamp)
{
    escapeFromWindowSystem<QWindowSystemInterface::SynchronousDelivery>(window, timestamp);
}
