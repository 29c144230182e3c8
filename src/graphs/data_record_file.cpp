/*
 * Formats device variables as CSV text and appends them to a file one record at a time. A
 * successful open() stores the clock's reading in start_, from which elapsed() measures; failures
 * come back as false with a text.
 */
#include "graphs/data_record_file.h"

#include "common/text_file.h"
#include "common/vb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>

namespace {

QString plainSingle(float v)
{
    // The single's plain text (7 significant digits, "0.25" not ".25"),
    // with "." for whatever decimal separator the locale gave it.
    QString s = CStrSingle(v);
    // A comma left as decimal separator would split the value into two fields.
    s.replace(QLocale().decimalPoint(), QStringLiteral("."));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

double monotonicSeconds()
{
    // The origin is the first call, so only differences between readings mean anything.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

QString dataRecordLine(double elapsedSeconds, const std::array<float, 8> &devVar)
{
    // At 1.25 s, variables 50, 50.25, 1.5, 2, 3, 4 give "1.250, 50, 50.25, 0.25, 1.5, 2.00, 3.00,
    // 4.00, "; the last two array elements are not written.
    const QString sep = QStringLiteral(", ");
    QString line = Format(elapsedSeconds, QStringLiteral("0.000"), true) + sep;
    line += plainSingle(devVar[0]) + sep;
    line += plainSingle(devVar[1]) + sep;
    line += plainSingle(devVar[1] - devVar[0]) + sep;
    line += plainSingle(devVar[2]) + sep;
    for (size_t k = 3; k <= 5; ++k)
        line += Format(double(devVar[k]), QStringLiteral("0.00"), true) + sep;
    return line;
}

QString dataRecordPath(const QString &name)
{
    const QString n = name.trimmed();
    if (QDir::isAbsolutePath(n))
        return n;
    return QDir::cleanPath(QDir::current().filePath(n));
}

DataRecordFile::DataRecordFile() : clock_(monotonicSeconds) {}

bool DataRecordFile::open(const QString &path, QString &error)
{
    // QFile must not be given a new name while it is open.
    close();
    file_.setFileName(path);
    // Unbuffered: each record goes to the file at its write, so a full disk
    // is seen at that record and the record can be taken back whole.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file_.errorString();
        return false;
    }
    // Taken only after success, so a failed open leaves the earlier start time.
    start_ = clock_();
    return true;
}

bool DataRecordFile::write(double seconds, const std::array<float, 8> &devVar, QString &error)
{
    if (!file_.isOpen()) {
        error = vbErrorDescription(52);
        return false;
    }
    // The line end is part of the same bytes, so a record and its end are appended together.
    const QByteArray bytes = (dataRecordLine(seconds, devVar) + QStringLiteral("\r\n")).toLatin1();
    const TextFileResult r = appendBytesWhole(file_, bytes);
    if (!r.ok) {
        error = r.error;
        return false;
    }
    return true;
}

void DataRecordFile::close()
{
    if (file_.isOpen())
        file_.close();
}

// The clock must stay the same after open(), or two different origins are subtracted.
double DataRecordFile::elapsed() const { return clock_() - start_; }
