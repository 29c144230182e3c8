// Start-up state that needs no window: the ini file "NMQZ.ini" beside the
// program with the live-graph settings, and the run-state variables that
// the start-up sequence and its two dialogs hand over to each other.
#pragma once

#include <QString>
#include <cstdint>

// --- Ini file values ---------------------------------------------------------
extern int32_t gNpGraph;    // points of the live trend buffer ("#npgraph=", 30000)
extern int16_t gTGraph232;  // live-graph poll rate factor on RS232 ("#tgraph232=", 2)
extern int16_t gTGraphHart; // live-graph poll rate factor on the HART modem ("#tgraphhart=", 11)

// --- Start-up hand-over --------------------------------------------------------
extern bool gDeviceChosen;       // an offline device was chosen in "Device Selection"
extern bool gSelezioneAnnullata; // the link dialog was closed without Confirm

// Full path of the ini file: the program's folder and "NMQZ.ini".
QString IniFileName();

// Sets the three values to their defaults, then reads the ini file; a
// missing or empty file is written anew with the defaults.
// A value that is not a number, or is 0 or below, keeps the default; a
// number too large for its variable ends the reading at that line (the
// values read before it stay). Never raises. A file that cannot be written,
// or one far larger than an ini file (left as it is), leaves the defaults
// in force and is reported (the file and the reason). Read once a run, by
// the start-up before its first dialog.
void LeggiIni();

// Writes the three key lines with the current values (CR LF, replacing the
// file). False when the file could not be written, with "<file>: <reason>"
// in error.
bool ScriviIniDefault(const QString &fileName, QString *error = nullptr);
