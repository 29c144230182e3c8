// The window side of the software versions: the version window frmAbout
// shows the device firmware text, the tool version, the minimum tool version
// the device asks for and the compatibility verdict with its colours,
// messages and the recommended tool (params/sw_version.h computes them).
#pragma once

#include "params/sw_version.h"

class QLineEdit;

// Background of a version field by the verdict's colour.
void ApplySWFieldColour(QLineEdit *field, const SWFieldColour &colour);
// Shows a verdict in frmAbout: tool and device field colours, the message
// list (visible only with lines), the recommended name with its caption and
// the Run button (visible and enabled only with a name).
void ShowSWCompatibility(const SWCompatibility &verdict);
// Hides the version window and shows it again, non-modal, so that it comes
// up in front.
void BringAboutToFront();

// Installs the hooks of swVersionHooks() that write frmAbout (the main
// window's adaptation hook is left to the main window's code).
void InstallSWVersionWindows();
