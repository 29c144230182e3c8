// How GoogleTest prints a QString in a failed assertion: its text in
// quotes, not "2-byte object <74-00>". Every test program's sources see it
// (the test programs' precompiled headers include it, and test_support.h
// does too).
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
