// What the main window's parameter editing shares with the other windows
// that edit parameters: event helpers, the entry dialog's showing, the
// interface state and the trend windows' limit lines.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;
class QDialog;

// Calls f when the mouse button is released over the widget (the main
// window's commit gesture on a field).
void onMouseRelease(QWidget *w, std::function<void()> f);
// Calls f on a double click of the widget.
void onDoubleClick(QWidget *w, std::function<void()> f);
// Shows an entry dialog without blocking; one already shown is brought to
// the front and set up again from what its caller just put into it.
void showEntryDialog(QDialog &dlg);
// The service mode selected in the main window and the password level
// handed to SetStatoInterfaccia.
void RefreshStatoInterfaccia();
// Both trend windows redraw their limit lines.
void AggiornaLimitiGrafici();
