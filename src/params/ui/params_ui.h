// Installs every window side of the parameter model: the option lists, the
// version window's fields and the texts the core reads from the main
// window. The start-up sequence calls it once before the main window is
// initialised; the tests call it in their set-up.
#pragma once

void InstallParamsWindows();
