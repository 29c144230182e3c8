// A picture of the active window into the clipboard, and the name of the
// operating system.
#pragma once

#include <QString>

extern bool gWinNT5;       // the system version has been read as a modern one
extern bool gWinVerLetta;  // the system version has been read
extern QString gWinNome;   // the system's name, "Unknown" when it has none

// Puts a picture of the active window on the clipboard at once; nothing
// happens when no window of the program is active.
void CopyActiveWindowToClipboard();
// Reads the system's name into gWinNome (once).
void ReadOSVersion();
// gWinNome, read first when needed.
QString GetOSName();
