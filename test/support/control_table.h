// Checks a window against a table of the controls it must have: each found
// by its object name, once, of its kind where one is given, with its
// caption where one is given.
#pragma once

#include "mainwin/ui/frm_main.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// What a control may be asked to be. A new value needs its own case in hasKind, or every control
// listed with it fails.
enum class Kind { Any, Edit, Label, Check, Combo, Button, Menu, Action, Timer, Progress, Slider, Text, List, Lamp, Frame, Tabs };

// With only a name, an entry checks that exactly one such object exists. An empty caption is still
// compared and asks for an empty text; nullptr alone skips the comparison.
struct ExpectedControl {
    const char *name;
    const char *caption = nullptr; // nullptr: no caption to compare
    Kind kind = Kind::Any;
};

struct ExpectedWindow {
    const char *window;              // for messages
    // Called once per pass over the table; checkWindows does not delete the window it gets.
    std::function<QWidget *()> make; // form<T>()
    // Unlike a control's caption this one is always compared, so it must not be nullptr.
    const char *caption;
    std::vector<ExpectedControl> controls;
};

// The casts accept derived classes as well, and a null result turns into false.
inline bool hasKind(QObject *o, Kind k)
{
    switch (k) {
    case Kind::Any: return true;
    case Kind::Edit: return qobject_cast<QLineEdit *>(o);
    case Kind::Label: return qobject_cast<QLabel *>(o);
    case Kind::Check: return qobject_cast<QCheckBox *>(o);
    case Kind::Combo: return qobject_cast<QComboBox *>(o);
    case Kind::Button: return qobject_cast<QPushButton *>(o);
    case Kind::Menu: return qobject_cast<QMenu *>(o);
    case Kind::Action: return qobject_cast<QAction *>(o);
    case Kind::Timer: return qobject_cast<QTimer *>(o);
    case Kind::Progress: return qobject_cast<QProgressBar *>(o);
    case Kind::Slider: return qobject_cast<QSlider *>(o);
    case Kind::Text: return qobject_cast<QPlainTextEdit *>(o);
    case Kind::List: return qobject_cast<QListWidget *>(o);
    case Kind::Lamp: return qobject_cast<ShapeLamp *>(o);
    // QGroupBox does not derive from QFrame, hence the second cast. QLabel, QPlainTextEdit and
    // QListWidget do, so they pass as Frame too.
    case Kind::Frame: return qobject_cast<QFrame *>(o) || qobject_cast<QGroupBox *>(o);
    case Kind::Tabs: return qobject_cast<QTabWidget *>(o);
    }
    return false;
}

// For a field the caption is its present content, for a combo box the chosen entry. Other types,
// such as a slider or a timer, give false and leave text untouched.
inline bool controlCaption(QObject *o, QString &text)
{
    if (auto *w = qobject_cast<QLabel *>(o))
        text = w->text();
    else if (auto *w = qobject_cast<QAbstractButton *>(o))
        text = w->text();
    else if (auto *w = qobject_cast<QGroupBox *>(o))
        text = w->title();
    else if (auto *w = qobject_cast<QLineEdit *>(o))
        text = w->text();
    else if (auto *w = qobject_cast<QComboBox *>(o))
        text = w->currentText();
    else if (auto *w = qobject_cast<QMenu *>(o))
        text = w->title();
    else if (auto *w = qobject_cast<QAction *>(o))
        text = w->text();
    else if (auto *w = qobject_cast<QPlainTextEdit *>(o))
        text = w->toPlainText();
    else
        return false;
    return true;
}

inline void expectControls(QObject *window, const std::vector<ExpectedControl> &controls)
{
    for (const ExpectedControl &c : controls) {
        SCOPED_TRACE(c.name);
        const QList<QObject *> found = window->findChildren<QObject *>(QString::fromLatin1(c.name));
        // The search goes through all descendants, so a name used twice, even in different panels,
        // gives 2 and fails. A failed ASSERT returns from this function, leaving the window's
        // later controls unchecked, while a wrong kind or caption lets the loop go on.
        ASSERT_EQ(found.size(), 1) << "control " << c.name;
        QObject *o = found.front();
        EXPECT_TRUE(hasKind(o, c.kind)) << c.name << " is a " << o->metaObject()->className();
        if (!c.caption)
            continue;
        QString text;
        ASSERT_TRUE(controlCaption(o, text)) << "control " << c.name << " has no caption";
        EXPECT_EQ(text.toStdString(), std::string(c.caption)) << "control " << c.name;
    }
}

inline void checkWindows(const std::vector<ExpectedWindow> &table)
{
    for (const ExpectedWindow &e : table) {
        SCOPED_TRACE(e.window);
        QWidget *w = e.make();
        // A null window ends the whole table here, but a failed ASSERT inside expectControls
        // returns only from that call, and the next window is still checked.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle().toStdString(), std::string(e.caption));
        EXPECT_FALSE(w->isVisible()) << "created hidden";
        expectControls(w, e.controls);
    }
}
