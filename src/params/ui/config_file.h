// The configuration file (".qzk") to and from the windows: the writer
// takes the values as they stand in the main window's parameter fields, the
// digital-output, calibration and board type windows and the parameter
// stores; the reader puts them back. Neither talks to the device.
//
// The reader reads and checks the whole file first: a file that cannot be
// read or holds a bad line is reported (naming the file and the line) and
// leaves every window and store as it was. Loading changes what is shown,
// never the connected device's actuator type in gDeviceSWVersion.
#pragma once

#include "params/config_file_data.h"

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

// Writes the file whole (through a temporary name). False after an error,
// which is reported as "Error N in Sub SalvaParametriQZ".
bool SalvaParametriQZ(const QString &fileName);
// Reads the file into the windows and stores. True when the whole file was
// read; errors are reported as "Error N in Sub CaricaParametriQZK".
bool CaricaParametriQZK(const QString &fileName);

// The values the writer takes from the windows, and the reader's step that
// puts read values into them (both public for tests).
ConfigFileValues CollectConfigFileValues();
void ApplyConfigFileValues(const ConfigFileValues &values);
