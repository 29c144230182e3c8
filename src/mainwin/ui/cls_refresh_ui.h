// The window side of the refresh list: the main window's polling cycle
// (frmMain::RefreshStdVariabili, RefreshAllVariabili) and the fields and
// wizard pages the list reads and writes.
#pragma once

// Connects the refresh list to the windows and the refresh timer's tick to
// the polling cycle. Called by InstallStartup.
void InstallRefreshWindows();

// frmMain.MnuDownload_Click as the polling cycle and the self-tune use it.
void DownloadAgain();
