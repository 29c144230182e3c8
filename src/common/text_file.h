// Text files of the tool: Windows-1252, CR LF line ends, written whole to a
// temporary name and renamed over the target, so a failure never leaves
// half a file behind.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;
class QFileDevice;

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

// The largest file each reader of the tool takes. Every kind holds far less
// than its bound (a configuration file some kilobytes, a graph of a million
// samples under 100 MB); a file beyond it was picked by mistake and is
// refused before it is read, so it neither freezes the window nor fills
// the memory.
struct TextFileKind {
    const char *name; // for the message: "a configuration file", ...
    qint64 maxBytes;
};
inline constexpr TextFileKind kIniFileKind{"an ini file", qint64(1) << 20};
inline constexpr TextFileKind kSettingsFileKind{"a settings file", qint64(1) << 20};
inline constexpr TextFileKind kConfigFileKind{"a configuration file", qint64(16) << 20};
inline constexpr TextFileKind kCurveTableKind{"a curve table", qint64(1) << 20};
inline constexpr TextFileKind kTheoreticalCurveKind{"a theoretical curve", qint64(1) << 20};
inline constexpr TextFileKind kProbeValuesKind{"a probe values file", qint64(64) << 20};
inline constexpr TextFileKind kGraphFileKind{"a graph file", qint64(512) << 20};

// The message for a file larger than its kind takes: "<file>: <size> bytes,
// more than <kind> holds (at most <max> bytes)".
QString fileTooLargeText(const QString &path, qint64 size, const TextFileKind &kind);
// Opens a file for reading and checks its size against its kind. On
// failure error is the message for the user ("<file>: <reason>") and
// notFound tells a missing file from one that exists.
bool openWithin(QFile &f, const TextFileKind &kind, QString &error, bool *notFound = nullptr);
// Reads at most kind.maxBytes of an open file, a block at a time; a file
// that grows beyond it while read (a pipe, a file being written) is refused
// with the same message, so memory and time stay bounded.
bool readWithin(QFile &f, const TextFileKind &kind, QByteArray &bytes, QString &error);

// Reads a whole text file of a kind; lines end at CR LF, LF or CR (none is
// kept). A file larger than its kind takes, or a line longer than
// kMaxTextLine, fails the read; error is then "<file>: <reason>" (naming
// the size or the line), and notFound is set only when the file does not
// exist.
bool readTextFileLines(const QString &path, const TextFileKind &kind, QStringList &lines, QString *error = nullptr,
                       bool *notFound = nullptr);

// Writes all of bytes to a file open for writing (a QFile, a QSaveFile)
// and flushes them. A short write, or a flush that writes only part of
// what is buffered, is followed by another, so that a full disk comes back
// with its reason ("<file>: No space left on device") and not as a short
// count without one.
TextFileResult writeWhole(QFileDevice &f, const QByteArray &bytes);
