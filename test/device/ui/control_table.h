// Checks a window against a table of the controls it must have: each found
// by its object name, with its caption where one is given.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include <vector>

// Each table row makes a window, compares its title, checks that it is still hidden and looks up
// every listed control by object name. A wrong title or caption is recorded and the check goes on.
// A null window, a control not found exactly once or a control without a readable caption ends
// checkWindows() at once, so later rows are not checked.
struct ExpectedControl {
    const char *name;
    const char *caption = nullptr; // nullptr: no caption to compare
};

struct ExpectedWindow {
    const char *window;              // for messages
    std::function<QWidget *()> make; // form<T>()
    const char *caption;
    std::vector<ExpectedControl> controls;
};

// Which text counts as the caption depends on the widget class: a title, a label or the present
// content. For other classes it returns false and leaves text untouched.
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
    else if (auto *w = qobject_cast<QPlainTextEdit *>(o))
        text = w->toPlainText();
    else
        return false;
    return true;
}

inline void checkWindows(const std::vector<ExpectedWindow> &table)
{
    for (const ExpectedWindow &e : table) {
        SCOPED_TRACE(e.window);
        QWidget *w = e.make();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle().toStdString(), std::string(e.caption));
        EXPECT_FALSE(w->isVisible()) << "created hidden";
        for (const ExpectedControl &c : e.controls) {
            // The search goes through all levels below the window. Exactly one hit is required, so
            // a doubled name fails just as an absent one does.
            const QList<QObject *> found = w->findChildren<QObject *>(QString::fromLatin1(c.name));
            ASSERT_EQ(found.size(), 1) << "control " << c.name;
            // A null caption still demands that the control exists; an empty string is compared
            // like other text.
            if (!c.caption)
                continue;
            QString text;
            ASSERT_TRUE(controlCaption(found.front(), text)) << "control " << c.name << " has no caption";
            EXPECT_EQ(text.toStdString(), std::string(c.caption)) << "control " << c.name;
        }
    }
}
