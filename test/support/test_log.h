// A test window's log as its messages.
#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

// A test window's log lines without their time stamps ("date time: message").
inline QStringList logMessages(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
        const QString line = list.item(i)->text();
        const int at = line.indexOf(QStringLiteral(": "));
        out << (at >= 0 ? line.mid(at + 2) : line);
    }
    return out;
}
