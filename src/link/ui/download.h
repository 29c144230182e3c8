// Identification of the device, download of its whole configuration into
// the windows, and upload of what the windows show back into the device.
// The download runs inside the download window FrmDownload, the upload in
// the wait window FrmWait; both can be aborted and end with a one-line
// result window (frmOK): "Download ok", "Download failed", "Download
// aborted", "Upload ok", "Upload failed", "Upload aborted".
#pragma once

#include "link/download_outcome.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

// The start-up reads: HART message (12), tag, descriptor and date (13), the
// firmware version text (135 with the code of parameter index 83) and,
// from firmware 1.8 or for QZM, the byte parameter of code 192. Runs under
// activity 1 and leaves it on every path. True when the first three reads
// succeeded.
bool IdentificaDispositivo();

// The configuration download; the result window is shown at the end when
// showResult is not 0, and then holds the port's loss as well (no box).
// Every read is checked: the download stops at the first read the device
// does not give (one it answers as not implemented is a parameter it
// lacks) and fails, naming that value and how many it left unread
// (DownloadOutcome::notRead). A failed or aborted first download (start-up)
// closes the port and the tool goes on without a device link (gPortCom
// -1), so the link dialog comes again. Once a download has succeeded the
// link is kept: a later download that fails (the device silent again, or
// the user's abort) leaves the port number and the port as they are, so
// the polling goes on and the device is found again when it answers.
DownloadOutcome DownloadConfigurazione(int16_t showResult);
// Whether the last download succeeded (false before the first).
bool LastDownloadSucceeded();

// The configuration upload; completo not 0 adds the calibration data. Any
// write that fails makes the upload fail ("Upload failed"), and then the
// configuration state is kept as it was. A calibration field that is empty
// or not a number is not written and counts as a failed write.
bool UploadConfigurazione(int16_t completo);

// Whether the upload writes what the field shows (on a device that has the
// parameter): never the dead band, the 4 mA position, nor a main window's
// parameter field outside the upload's ranges (the set-point, the
// pressure); any other field it does.
bool UploadWritesField(const QWidget *field);

// The download window runs DownloadConfigurazione(1) when it is shown.
void InstallDownload();
