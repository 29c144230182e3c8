// The Windows-1252 character set of the files the earlier tool wrote and
// read. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the set leaves
// undefined, map to the control characters of the same value, so that any
// byte sequence survives a round trip unchanged.
#pragma once

#include <QByteArray>
#include <QString>

QString fromCp1252(const QByteArray &bytes);
// Characters the set cannot hold become "?".
QByteArray toCp1252(const QString &text);
