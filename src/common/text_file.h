// Text files of the tool: Windows-1252, CR LF line ends, written whole to a
// temporary name and renamed over the target, so a failure never leaves
// half a file behind.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TextFileResult {
    bool ok = false;
    QString error; // the reason, for the user's message, when not ok
};

// Writes the lines, each followed by CR LF.
TextFileResult writeTextFileLines(const QString &path, const QStringList &lines);
// Writes the text as it is (the caller's line ends are kept).
TextFileResult writeTextFile(const QString &path, const QString &text);
TextFileResult writeBinaryFile(const QString &path, const QByteArray &bytes);
// Appends one line and CR LF (log files), creating the file when absent.
TextFileResult appendTextLine(const QString &path, const QString &line);

// Reads a whole text file; lines end at CR LF, LF or CR (none is kept).
bool readTextFileLines(const QString &path, QStringList &lines, QString *error = nullptr);
bool readTextFile(const QString &path, QString &text, QString *error = nullptr);
