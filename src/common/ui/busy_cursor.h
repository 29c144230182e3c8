// The busy cursor over the whole program while a long operation runs.
#pragma once

#include <Qt>

// Shows the cursor (on) or takes back the last one shown (off). Without a
// QApplication (window-free tests) it does nothing.
void setBusyCursor(bool on, Qt::CursorShape shape = Qt::BusyCursor);
// Takes back every cursor shown, however many.
void restoreAllCursors();

// Shows the cursor for the length of a scope, however the scope ends.
class BusyCursorScope {
public:
    explicit BusyCursorScope(Qt::CursorShape shape = Qt::BusyCursor) { setBusyCursor(true, shape); }
    ~BusyCursorScope() { setBusyCursor(false); }
    BusyCursorScope(const BusyCursorScope &) = delete;
    BusyCursorScope &operator=(const BusyCursorScope &) = delete;
};
