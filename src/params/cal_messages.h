// Texts of the codes with which the device reports its procedures: the
// calibration state (parameter 36, code 111), the self-tune progress or
// error (parameter 37, code 162) and the calibration data source
// (parameter 39, code 90); and the last self-tune code received.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// Calibration state 0xGIIS (G group, II item, S state 1 completed,
// 2 in progress, 15 failed): its text; 0 gives "", 15 "Operation failed",
// any other code (or one that is not a whole number) "Unknown state".
QString GetCalibStateMsg(double code);
// Self-tune code: 0 "", 1 to 999 "Calibration in progress (step n)", 1000
// and above "Calibration completed", below 0
// the error text of the table or "Error " and the number.
QString GetAutoConfigMsg(double code);
// Calibration data source text; "Unknown" for codes not in the table.
QString GetCalDataSourceMsg(uint8_t code);

// The last self-tune code received (0 at start and after clearing).
extern double gAutoConfigResult;
void ClearAutoConfigResult();
void SetAutoConfigResult(double code);
double GetAutoConfigResult();

// The last calibration state received (0 at start), and whether a state
// says that a self tune is in progress (0x20n2: a self-tune code with the
// in-progress state). A device that restarted reports no procedure at all.
void SetCalibStateCode(double code);
double GetCalibStateCode();
bool IsSelfTuneInProgress(double state);

// What the calibration texts read from the main window, which installs it.
struct CalMessageHooks {
    // The text the pressure-sensor calibration list shows
    // (CmbPressSensCalib): the name of the items 0x105..0x10C of the
    // calibration state; empty, the text is "".
    std::function<QString()> pressSensCalibText;
};
CalMessageHooks &calMessageHooks();
