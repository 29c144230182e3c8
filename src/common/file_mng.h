// File tests before reading a file and before saving one.
#pragma once

#include "common/text_file.h"

#include <QString>

// True when the name is not blank and the file can be opened for reading
// (it is opened and closed again at once); False on any failure.
bool FileApribile(const QString &name);
// True when something (a file or a folder) exists under the name.
bool EsisteFile(const QString &name);
// Checks a name chosen for saving. A blank name gives False silently. For
// an existing file the user is asked "File Already Exist, OverWrite?" and
// the answer decides. For a new name a probe file is created and removed
// again, so nothing is left behind when the save is then cancelled; a name
// that cannot be written (or names a folder) is reported as
// "Invalid file name" and gives False.
bool VerificaNuovoFile(const QString &name);
// Whether a file of this name can be made where it is to go, asked before
// anything is written: an existing file can (it is replaced); for a new
// name a file is created and removed again, so a name longer than the file
// system takes, a missing folder or one that cannot be written is found
// here. The failure as "<file>: <reason>".
TextFileResult ProbeNewFile(const QString &name);
