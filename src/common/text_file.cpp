#include "common/text_file.h"

#include "common/cp1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The message for the user: the file and the reason.
TextFileResult failed(const QString &path, const QString &reason)
{
    return {false, QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason};
}

// Writes all of bytes; a short write is followed by another, so that a full
// disk comes back as its error and not as a short count without a reason.
// The same for the flush of a buffered file: one that wrote part of the
// buffer is tried again until it fails with its reason.
bool writeAll(QFileDevice &f, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 w = f.write(bytes.constData() + done, bytes.size() - done);
        if (w <= 0)
            return false;
        done += w;
    }
    for (qint64 left = f.bytesToWrite(); !f.flush();) {
        const qint64 now = f.bytesToWrite();
        if (now == 0 || now >= left)
            return false;
        left = now;
    }
    return f.error() == QFileDevice::NoError;
}

} // namespace

TextFileResult writeBinaryFile(const QString &path, const QByteArray &bytes)
{
    // Unbuffered, so a failed write is seen at the write and not first at
    // the flush inside commit (which Qt does not report); every step is
    // checked, and a failure before commit removes the temporary file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(path, f.errorString());
    if (!writeAll(f, bytes)) {
        const TextFileResult r = failed(path, f.errorString());
        f.cancelWriting();
        return r;
    }
    if (!f.commit())
        return failed(path, f.errorString());
    return {true, {}};
}

TextFileResult writeTextFile(const QString &path, const QString &text) { return writeBinaryFile(path, toCp1252(text)); }

TextFileResult writeTextFileLines(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    return writeTextFile(path, text);
}

TextFileResult writeWhole(QFileDevice &f, const QByteArray &bytes)
{
    if (writeAll(f, bytes))
        return {true, {}};
    return failed(f.fileName(), f.errorString());
}

TextFileResult appendBytesWhole(QFile &f, const QByteArray &bytes)
{
    const qint64 before = f.size();
    if (writeAll(f, bytes))
        return {true, {}};
    const QString reason = f.errorString();
    // Take back what part of it reached the file, so no torn line stays.
    f.resize(before);
    f.seek(before);
    return failed(f.fileName(), reason);
}

TextFileResult appendTextLine(const QString &path, const QString &line)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failed(path, f.errorString());
    const TextFileResult r = appendBytesWhole(f, toCp1252(line + QStringLiteral("\r\n")));
    f.close();
    return r;
}

QString fileTooLargeText(const QString &path, qint64 size, const TextFileKind &kind)
{
    return failed(path, QStringLiteral("%1 bytes, more than %2 holds (at most %3 bytes)")
                            .arg(size)
                            .arg(QLatin1String(kind.name))
                            .arg(kind.maxBytes))
        .error;
}

bool openWithin(QFile &f, const TextFileKind &kind, QString &error, bool *notFound)
{
    if (notFound)
        *notFound = false;
    if (!f.open(QIODevice::ReadOnly)) {
        if (notFound)
            *notFound = !f.exists();
        error = failed(f.fileName(), f.errorString()).error;
        return false;
    }
    // A file of known size is refused at once, before a byte of it is read.
    if (!f.isSequential() && f.size() > kind.maxBytes) {
        error = fileTooLargeText(f.fileName(), f.size(), kind);
        f.close();
        return false;
    }
    return true;
}

bool readWithin(QFile &f, const TextFileKind &kind, QByteArray &bytes, QString &error)
{
    constexpr qint64 kBlock = qint64(1) << 20;
    bytes.clear();
    if (!f.isSequential())
        bytes.reserve(qsizetype(std::min(f.size(), kind.maxBytes)));
    for (;;) {
        const qint64 want = std::min<qint64>(kBlock, kind.maxBytes + 1 - bytes.size());
        const qsizetype had = bytes.size();
        bytes.resize(had + qsizetype(want));
        const qint64 got = f.read(bytes.data() + had, want);
        bytes.resize(had + std::max<qint64>(got, 0));
        if (got < 0) {
            error = failed(f.fileName(), f.errorString()).error;
            return false;
        }
        if (bytes.size() > kind.maxBytes) {
            // Grown past its bound while read: its size is at least this.
            error =
                fileTooLargeText(f.fileName(), std::max<qint64>(f.isSequential() ? 0 : f.size(), bytes.size()), kind);
            bytes.clear();
            return false;
        }
        if (got == 0)
            return true;
    }
}

bool readTextFileLines(const QString &path, const TextFileKind &kind, QStringList &lines, QString *error,
                       bool *notFound)
{
    QFile f(path);
    QString why;
    QByteArray bytes;
    if (!openWithin(f, kind, why, notFound) || !readWithin(f, kind, bytes, why)) {
        if (error)
            *error = why;
        return false;
    }
    f.close();
    // Every line's length is checked on the bytes first, so a file with a
    // huge line is refused at once, before any of it becomes text.
    QList<std::pair<qsizetype, qsizetype>> spans;
    const char *base = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        const auto *lf = static_cast<const char *>(std::memchr(base + at, '\n', size_t(size - at)));
        const char *end = lf ? lf : base + size;
        if (const auto *cr = static_cast<const char *>(std::memchr(base + at, '\r', size_t(end - (base + at)))))
            end = cr;
        const qsizetype len = (end - base) - at;
        if (len > kMaxTextLine) {
            if (error)
                *error =
                    failed(
                        path,
                        QStringLiteral("line %1 is longer than %2 characters").arg(spans.size() + 1).arg(kMaxTextLine))
                        .error;
            return false;
        }
        spans.append({at, len});
        at += len;
        if (at < size && base[at] == '\r' && at + 1 < size && base[at + 1] == '\n')
            at += 2;
        else if (at < size)
            ++at;
    }
    lines.clear();
    lines.reserve(spans.size());
    for (const auto &[at, len] : spans)
        lines << fromCp1252(QByteArray::fromRawData(base + at, len));
    return true;
}
