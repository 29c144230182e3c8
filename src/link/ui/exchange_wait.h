// Keeps the windows alive while a device exchange waits for its answer and
// while a long job runs: they repaint and answer the window system, the
// busy cursor shows, and nothing else of the program runs meanwhile. How
// and why it cannot re-enter: docs/architecture.md, "The exchange wait".
#pragma once

#include <functional>

class QShortcut;

// Installs the wait handler in the port library (the program does this at
// start-up). Installing twice does nothing.
void installExchangeWait();
void uninstallExchangeWait();

// A long job on the user-interface thread (a report, a large file load):
// for the scope's length the busy cursor shows and keepWindowsAlive()
// repaints; clicks, keys, window closes and timers wait until the outermost
// scope (or exchange) ends, then run in the order made.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// Repaints and answers the window system if the last time was more than a
// few milliseconds ago; cheap to call often. Outside a BusyScope or an
// exchange it does nothing.
void keepWindowsAlive();

// Runs work on a helper thread while this thread keeps the windows alive
// inside a BusyScope; returns when work has ended and rethrows what it
// threw. Only for window-free work that touches no state of the program
// (reading and checking a file into plain data).
void runKeepingWindowsAlive(const std::function<void()> &work);

// Off, the wait neither repaints nor holds anything: every exchange blocks
// the windows for its whole length (benchmarks measure the difference).
// On by default.
void setExchangeWaitKeepsAlive(bool on);

// What a window shows only while an exchange waits long enough for the
// windows to be painted (an emptied field before a try's outcome): done
// just before the wait first services the windows, and dropped when
// cancelled first, so a fast exchange costs nothing for it. One at a time;
// setting another replaces it.
void beforeWindowsServiced(std::function<void()> show);
void cancelBeforeWindowsServiced();

// A key that must act at once though an exchange waits (a running test's
// Escape, whose stop question is to come up while the exchange goes on).
// While armed() holds for one of them, the keep-alive also takes the user's
// input from the window system: it is held and posted again after the wait
// as a window close is, so that no handler runs inside the exchange. When
// the shortcut's own event is among it, now() runs at once, inside the
// wait; it must not wait for anything (it shows, it does not ask). When it
// returns true, the shortcut is activated after the wait, in its turn with
// the rest, and its handler asks what now() showed; false drops the key (it
// came while what it shows was already up). A shortcut that goes away is
// forgotten.
void actDuringExchanges(QShortcut *shortcut, std::function<bool()> armed, std::function<bool()> now);

// How many times the wait let the windows paint and answer the window
// system (tests).
int exchangeWaitPumpCount();
