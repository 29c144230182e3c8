// Who asks a window to close. The user's close (the close box of the title
// bar, the system menu, Alt+F4) comes from the window system; a close the
// program gives in its own code does not. Windows that answer the user's
// close differently (a running test is stopped through its handlers, the
// main window asks about the test windows) tell them apart here.
#pragma once

class QCloseEvent;
class QWidget;

// Whether the close event w handles is the user's: one from the window
// system, or one given through closeAsUser.
bool closedByUser(const QWidget &w, const QCloseEvent &e);

// Closes w as the user's close does (through its close event, which reads
// closedByUser as true); false when the window kept itself open.
bool closeAsUser(QWidget &w);
