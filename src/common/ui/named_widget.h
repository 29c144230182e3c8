// Small builders for window designs: every control gets the object name the
// rest of the tool (and the window tests) know it by. Elements of a control
// array are named "Name(index)".
#pragma once

#include "common/ui/control_array.h"

#include <QFrame>
#include <QString>
#include <QWidget>
#include <utility>

// Names an object made elsewhere (a control, a menu, an action, a timer)
// and returns it.
template <class T> T *named(T *object, const QString &name)
{
    object->setObjectName(name);
    return object;
}

// Creates a T with the given constructor arguments followed by the parent,
// and names it.
template <class T, class... A> T *namedWidget(QWidget *parent, const QString &name, A &&...args)
{
    T *w = new T(std::forward<A>(args)..., parent);
    w->setObjectName(name);
    return w;
}

inline QString arrayElementName(const QString &array, int index)
{
    return array + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

// Creates element `index` of a control array, names it and adds it.
template <class T, class... A>
T *namedElement(ControlArray<T> &array, QWidget *parent, const QString &name, int index, A &&...args)
{
    T *w = namedWidget<T>(parent, arrayElementName(name, index), std::forward<A>(args)...);
    array.add(index, w);
    return w;
}

// A coloured background panel (the designs' shapes): other controls may be
// laid on it; its background colour is set through its palette.
inline QFrame *namedShape(QWidget *parent, const QString &name)
{
    auto *f = namedWidget<QFrame>(parent, name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setAutoFillBackground(true);
    return f;
}
