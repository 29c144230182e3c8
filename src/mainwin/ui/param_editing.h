// What the main window's parameter editing shares with the other windows
// that edit parameters: event helpers, the entry dialog's showing, the
// interface state and the trend windows' limit lines.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;
class QDialog;
class QLineEdit;

// Calls f when the mouse button is released over the widget (the main
// window's commit gesture on a field).
void onMouseRelease(QWidget *w, std::function<void()> f);
// Calls f on a double click of the widget.
void onDoubleClick(QWidget *w, std::function<void()> f);
// A field committed through an entry dialog takes no typing of its own (it
// is made read-only), so that it shows only what the device or a loaded
// file holds. A key that would type into it or confirm it (a printable
// character, Return, Enter) opens its dialog as the commit gesture does
// (open); a character then goes on to the dialog's text field (entry, which
// gives that field while the dialog is shown, or nullptr for a dialog that
// has none) and starts its value, and later keys in the field go on to it
// while the dialog stays open for this field.
void commitOnKey(QLineEdit *field, std::function<void()> open, std::function<QLineEdit *()> entry);
// entry for the value entry dialog FrmSendPar.
std::function<QLineEdit *()> sendParEntry();
// Shows an entry dialog without blocking; one already shown is brought to
// the front and set up again from what its caller just put into it. For the
// value entry dialog FrmSendPar, offlineTarget is where a value confirmed
// with no device connected goes (see FrmSendPar::OfflineTarget); a caller
// that gives none has it dropped, as before.
void showEntryDialog(QDialog &dlg, std::function<void(double deviceValue)> offlineTarget = {});
// The service mode selected in the main window and the password level
// handed to SetStatoInterfaccia.
void RefreshStatoInterfaccia();
// Both trend windows redraw their limit lines.
void AggiornaLimitiGrafici();
