// The program's own icon resources, drawn here: "StdForm" (the window icon
// of every window), "CLEAR" and "EXIT" (picture buttons of the event log).
#pragma once

#include <QIcon>
#include <QString>

// The icon of the given resource name; an empty icon for an unknown name.
QIcon LoadResIcon(const QString &name);
