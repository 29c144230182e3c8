// Connects the window-free report routing to the windows that show the
// reports: the message box, the message log, the event log, the system
// message box and the HART trace window. The program calls it once at
// start-up; window tests call it in their set-up.
#pragma once

#include <cstdint>
#include <QString>

void installReportWindows();

// The plain system message box (style bits of the original message-box
// flags: buttons 0..5, icons 16/32/48/64); returns 1 OK, 2 Cancel, 3 Abort,
// 4 Retry, 5 Ignore, 6 Yes, 7 No.
int32_t systemMessageBox(const QString &text, int32_t style, const QString &title);
