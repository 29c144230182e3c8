// The event-log line writer: adds one line to the event log window and
// puts the main window's event-log button into its alert state.
#pragma once

#include <QString>
#include <cstdint>

// Lines kept by the event log: when it holds this many, the oldest goes
// before a new one is added.
constexpr int kEventLogLines = 101;

// Adds "Err: " (style 16), "War: " (48) or "Inf: " (any other), the date and
// time as "yyyy-mm-dd hh:mm:ss", a blank and text to FrmLog.ListEvents,
// selects it and sets the window's caption to title.
void ScriviLog(const QString &text, int16_t style, const QString &title);
