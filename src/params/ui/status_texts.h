// Status lines of the additional-status answer (HART command 48): five
// status bytes become readable lines in the main window's status box
// TxtInfo_uiStatus03, followed by the calibration-state and self-tune
// messages, and the digital input and output lamps are lit.
//
// The answer decoder calls, for each answer and in this order:
// DecodeLatchedStatus0, DecodeInstErrors, DecodeLatchedErrors,
// DecodeStatusBytes. The first starts a fresh pending text
// (frmMain.StrInfo_uiStatus03), the last shows it.
#pragma once

#include <QString>
#include <cstdint>

// Instantaneous error byte of the last decoded answer (0 at start).
extern int32_t gInstErrors;

void DecodeLatchedStatus0(int32_t status0);
void DecodeInstErrors(int32_t status1);
// Leaves out every bit that gInstErrors also has set: an error active now
// is reported once, as instantaneous.
void DecodeLatchedErrors(int32_t status2);
void DecodeStatusBytes(uint8_t operating, uint8_t inputsOutputs);
// Pending text := pending text & line & CR LF.
void AppendStatusLine(const QString &line);
// TxtInfo_uiStatus03 := pending text; pending text := empty. The box holds
// its lines separated by line feeds.
void FlushStatusText();
