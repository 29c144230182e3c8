// The device variables (position, set-point, input current, pressures,
// temperature) as last received, and their display in the main window's
// device-variable rows, the calibration window and the position bars, in
// the units the user chose (bar or PSI, degrees C or F). Two derived values,
// the elaborated variables, are shown beside them: the position error in
// the main window (0) and the current supply pressure on the wizard's
// supply-pressure page (1).
#pragma once

#include <QString>
#include <cstdint>

// The last shown value of device variable 5, in bar (read by the valve
// signature test).
extern float gDeltaP;

// Empties the eight value boxes and labels the pressure rows 3..5 "bar" or
// "PSI" and the temperature row "°C" or "°F".
void InitDevVarDisplay();
// After the user switched units: every row that shows a value shows it
// again in the new units, and the unit labels follow.
void ShowDevVarUnits();
// Stores device variable n (0..7) as received (gDevVar) and shows it; other
// numbers are ignored.
void SetDevVar(int16_t n, float value);
// Row 2: the value box enabled or not; row 5: shown or hidden (with the draw
// boxes of curve 5 in the graph windows); other rows: nothing.
void ShowDevVarRow(int16_t n, bool show);

void ClearElabVar();
QString GetElabVar(int32_t n);          // "" for any other n
void SetElabVar(int16_t n, double value); // "0.00" for 0, "0.0" for 1
