// The program's own icon resources, drawn here: "StdForm" (the window icon
// of every window), "CLEAR" and "EXIT" (picture buttons of the event log),
// and the valve test windows' buttons "START", "STOP", "OPEN", "SAVE",
// "REPORT", "TESTEDIT", "GRAPH" and "LOG".
#pragma once

#include <QIcon>
#include <QString>

// The icon of the given resource name; an empty icon for an unknown name.
QIcon LoadResIcon(const QString &name);
