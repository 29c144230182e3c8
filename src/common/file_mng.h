// File tests before reading a file and before saving one.
#pragma once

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
