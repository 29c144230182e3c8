// The data recording file: one CSV line per record of the polled device
// variables, every field followed by ", ", "." as the decimal point
// whatever the regional settings. Each record is flushed to the file as it
// is written, so a crash loses nothing already recorded; a record that
// cannot be written whole (a full disk) leaves no part of it in the file.
#pragma once

#include <QFile>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// Records a recording holds at most.
inline constexpr int32_t kDataRecMaxRecords = 50000;

// One line (without its line end): elapsed seconds "0.000", variables 0
// and 1, 1 minus 0, variable 2 as the plain single-precision text, then
// variables 3, 4 and 5 as "0.00".
QString dataRecordLine(double elapsedSeconds, const std::array<float, 8> &devVar);

// A relative name lives in the working folder the program was started from.
QString dataRecordPath(const QString &name);

// The open recording: elapsed time from a monotonic clock (seconds, double
// precision), so midnight or a clock change never makes it jump.
class DataRecordFile {
public:
    // Seconds from any fixed origin; a monotonic clock unless a test sets one.
    using Clock = std::function<double()>;
    DataRecordFile();
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Creates or empties the file and starts the elapsed time. False with
    // error filled when it cannot be opened (nothing recorded then).
    bool open(const QString &path, QString &error);
    // Writes one record whole, at the elapsed time of now or at the given
    // seconds; False with error ("<file>: <reason>") when it cannot, and
    // then nothing of that record is in the file.
    bool write(const std::array<float, 8> &devVar, QString &error) { return write(elapsed(), devVar, error); }
    bool write(double seconds, const std::array<float, 8> &devVar, QString &error);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    // Seconds since open.
    double elapsed() const;

private:
    QFile file_;
    Clock clock_;
    double start_ = 0;
};
