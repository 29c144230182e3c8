// The INI text of the settings store's file, read and written as Qt's own
// INI store reads and writes it, so the file stays the same file for the
// program and for any earlier or other build that opens it.
//
// Keys are whole ("Group/Key"); a key without a group is written in the
// section [General]. Text values are read back as the same text (spaces at
// either end, separators, quotes, control characters and any Unicode
// character included); a value written as a comma-separated list reads back
// as a QStringList, and the forms "@ByteArray(...)", "@Variant(...)",
// "@Invalid()" and their kin as the values Qt gives them.
#pragma once

#include <QByteArray>
#include <QSettings>

namespace iniText {

// The keys and values of an INI text. Lines that are neither a section nor
// "key=value" (comments, blank lines, stray text) are passed over; a key
// given twice keeps its last value.
QSettings::SettingsMap parse(const QByteArray &text);

// The INI text of the keys and values, one section a group, LF line ends.
QByteArray serialize(const QSettings::SettingsMap &map);

} // namespace iniText
