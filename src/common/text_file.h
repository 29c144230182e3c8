// Text files of the tool: Windows-1252, CR LF line ends, written whole to a
// temporary name and renamed over the target, so a failure never leaves
// half a file behind.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

struct TextFileResult {
    bool ok = false;
    QString error; // when not ok, the message for the user: "<file>: <reason>"
};

// Writes the lines, each followed by CR LF.
TextFileResult writeTextFileLines(const QString &path, const QStringList &lines);
// Writes the text as it is (the caller's line ends are kept).
TextFileResult writeTextFile(const QString &path, const QString &text);
TextFileResult writeBinaryFile(const QString &path, const QByteArray &bytes);
// Appends one line and CR LF (log files), creating the file when absent.
// The line reaches the file whole or not at all.
TextFileResult appendTextLine(const QString &path, const QString &line);
// Appends bytes to an open file whole or not at all: a write that fails
// part of the way is cut back off the file (best open Unbuffered, so the
// failure is seen here and not at a later flush).
TextFileResult appendBytesWhole(QFile &f, const QByteArray &bytes);

// Lines of the tool's text files are short; a longer one is no such file.
inline constexpr qsizetype kMaxTextLine = 65536;

// Reads a whole text file; lines end at CR LF, LF or CR (none is kept). A
// line longer than kMaxTextLine fails the read (error names the line).
bool readTextFileLines(const QString &path, QStringList &lines, QString *error = nullptr);
bool readTextFile(const QString &path, QString &text, QString *error = nullptr);
