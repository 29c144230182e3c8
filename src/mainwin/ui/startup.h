// The program's start-up sequence Main: reads the ini file, creates the
// packet object, then offers the link dialog until a device has been
// chosen offline or a port has been opened, the device identified and its
// configuration downloaded; then shows the main window and returns.
//
// InstallStartup connects the start-up and main-window code of this area
// to the rest of the tool (refresh cycle, version adaptation, display
// helpers used by the answer decoder, ...). Main calls it; window tests
// call it in their set-up.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class FrmSelezione;
class frmSelectDevice;

// The start-up sequence. False when the program is to end at once (a
// dialog closed without confirming); True when the main window is shown.
bool Main();

void InstallStartup();

// The program's command line after the program name, as one text ("RV"
// turns the trace mode on). Set by main(); empty by default.
QString &gCommandLine();

// Ways to show the modal dialogs of start-up. Empty members run the
// dialog's own event loop (exec); tests put a step here that works the
// dialog through its members and closes it, so nothing ever waits for a
// person.
struct StartupDialogHooks {
    std::function<void(FrmSelezione &)> selezione;
    std::function<void(frmSelectDevice &)> selectDevice;
    // FrmDownload shown modally: the download runs while it is up.
    std::function<void()> download;
};
StartupDialogHooks &startupDialogHooks();

