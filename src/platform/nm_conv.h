// The number and date conversions of the device protocol: numbers travel
// most significant byte first, and dates are kept as date serials.
//
// Byte arguments are spans that start at the first byte concerned; a span
// shorter than the bytes needed raises run-time error 9 (subscript out of
// range), so no conversion ever reads or writes outside its array. Use
// bytesAt() to start a span at an index of an array with the same check.
//
// Choices of this library:
// - getBytesLongDIeeeINV brings a fractional value to the nearest integer,
//   a half going to the even neighbour; a value outside the 32-bit signed
//   range (or not a number) raises run-time error 6 (overflow).
// - getBytesUShortIeeeINV keeps the low 16 bits of its 32-bit argument.
// - The date serial (DT2DTSerial, DTSerial2DT) counts seconds from
//   1 January 2000, 00:00:00 (serial 0), as a double holding whole seconds;
//   earlier moments are negative. The charts add elapsed seconds to it and
//   round. DTSerial2DT rounds to the nearest second.
// - The day serial (DT2DaySerial, DaySerial2DT) is the date format of the
//   graph data file: days since 30 December 1899 (day 0) with the time of
//   day as the fraction, the convention of the Windows date type. Negative
//   serials count days backwards with the fraction still measured forward
//   from midnight (-0.25 is 29 December 1899, 18:00). DaySerial2DT rounds to
//   the nearest second.
#pragma once

#include <QDateTime>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nmconv_detail {
[[noreturn]] void throwSubscript();
}

// A span of the array from index on; an index outside 0..N raises
// run-time error 9.
template <size_t N>
std::span<uint8_t> bytesAt(std::array<uint8_t, N> &a, int index)
{
    if (index < 0 || size_t(index) > N)
        nmconv_detail::throwSubscript();
    return std::span<uint8_t>(a).subspan(size_t(index));
}
template <size_t N>
std::span<const uint8_t> bytesAt(const std::array<uint8_t, N> &a, int index)
{
    if (index < 0 || size_t(index) > N)
        nmconv_detail::throwSubscript();
    return std::span<const uint8_t>(a).subspan(size_t(index));
}

// Numbers to device bytes (most significant byte first).
void getBytesUShortIeeeINV(const int32_t &value, std::span<uint8_t> out);  // low 16 bits
void getBytesShortIeeeINV(int16_t value, std::span<uint8_t> out);          // two's complement
void getBytesLongDIeeeINV(const double &value, std::span<uint8_t> out);    // 32-bit signed
void getBytesSingleIeeeINV(const float &value, std::span<uint8_t> out);    // IEEE single

// Device bytes to numbers.
void getUShortIeeeINV(std::span<const uint8_t> in, int32_t &result);  // unsigned 16-bit
void getShortIeeeINV(std::span<const uint8_t> in, int16_t &result);   // signed 16-bit
void getLongDIeeeINV(std::span<const uint8_t> in, double &result);    // signed 32-bit
void getULongDIeeeINV(std::span<const uint8_t> in, double &result);   // unsigned 32-bit
void getSingleIeeeINV(std::span<const uint8_t> in, float &result);    // IEEE single

// Date and time to a date serial (seconds from 1 January 2000) and back.
// Out-of-range parts roll over as a calendar does (month 13 is January of
// the next year). A serial that is not a number, or whose year leaves the
// 16-bit range, raises run-time error 6.
void DT2DTSerial(int16_t day, int16_t month, int16_t year, int16_t hour, int16_t minute, int16_t second,
                 double &serial);
void DTSerial2DT(int16_t &day, int16_t &month, int16_t &year, int16_t &hour, int16_t &minute, int16_t &second,
                 double serial);

// The same for the day serial of the graph data file (days since
// 30 December 1899, time of day as the fraction).
void DT2DaySerial(int16_t day, int16_t month, int16_t year, int16_t hour, int16_t minute, int16_t second,
                  double &serial);
void DaySerial2DT(int16_t &day, int16_t &month, int16_t &year, int16_t &hour, int16_t &minute, int16_t &second,
                  double serial);
// A local date and time as a day serial (whole seconds) and back.
double daySerialOf(const QDateTime &t);
QDateTime dateTimeOfDaySerial(double serial);

// Version of this conversion library (shown with the pattern "0.000").
float getNmDLLVersion();
