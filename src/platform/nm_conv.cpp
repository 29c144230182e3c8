/*
 * Converts numbers to and from big-endian bytes, and calendar dates to and from two serial forms:
 * seconds from 2000-01-01 and days with a fraction from 1899-12-30. The byte functions go through
 * putBE and getBE, which check the span length first. The date functions go through secondsFrom
 * and partsOf, which work in whole 64-bit seconds relative to an epoch given as a day number.
 * Failures are thrown as VbError.
 */
#include "platform/nm_conv.h"

#include "common/vb.h"

#include <bit>
#include <cmath>

namespace nmconv_detail {
void throwSubscript() { throw VbError(vb::ErrSubscript); }
} // namespace nmconv_detail

namespace {

// Runs before the first byte is touched, so a span that is too short is never partly written. A
// longer span is accepted and its extra bytes are left alone.
void need(size_t have, size_t want)
{
    if (have < want)
        nmconv_detail::throwSubscript();
}

void putBE(uint32_t v, std::span<uint8_t> out, int n)
{
    need(out.size(), size_t(n));
    // The highest byte goes first: 0x1234 with n = 2 is shifted by 8 to give 0x12, then by 0 to
    // give 0x34.
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = uint8_t(v >> (8 * (n - 1 - i)));
}

uint32_t getBE(std::span<const uint8_t> in, int n)
{
    need(in.size(), size_t(n));
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | in[size_t(i)];
    return v;
}

// Days from 1 March of year 0 style civil calendar (proleptic Gregorian)
// to 1970-01-01; see H. Hinnant's public domain date algorithms.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no other month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil, with the same eras and March-based years.
void civilFromDays(int64_t z, int64_t &y, int64_t &m, int64_t &d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. On the last day of an era,
    // 146096, they give 145999 / 365 = 399; without the final term the result would be 400, a year
    // too far.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// Day 0 of the date serial (seconds) and of the day serial.
const int64_t kSerialEpoch = daysFromCivil(2000, 1, 1);
const int64_t kDayEpoch = daysFromCivil(1899, 12, 30);

} // namespace

// Only the low 16 bits are sent: 65541 is written as 5 and -1 as FF FF.
void getBytesUShortIeeeINV(const int32_t &value, std::span<uint8_t> out) { putBE(uint32_t(value) & 0xFFFF, out, 2); }

void getBytesShortIeeeINV(int16_t value, std::span<uint8_t> out) { putBE(uint16_t(value), out, 2); }

void getBytesLongDIeeeINV(const double &value, std::span<uint8_t> out)
{
    // Tested before CLng, so a short span raises the subscript error even when the value would
    // also overflow.
    need(out.size(), 4);
    const int32_t v = CLng(value); // halves to even, overflow outside the range
    putBE(uint32_t(v), out, 4);
}

void getBytesSingleIeeeINV(const float &value, std::span<uint8_t> out) { putBE(std::bit_cast<uint32_t>(value), out, 4); }

void getUShortIeeeINV(std::span<const uint8_t> in, int32_t &result) { result = int32_t(getBE(in, 2)); }

// The bytes are taken as two's complement, so FF FE gives -2, where getUShortIeeeINV gives 65534.
void getShortIeeeINV(std::span<const uint8_t> in, int16_t &result) { result = int16_t(uint16_t(getBE(in, 2))); }

void getLongDIeeeINV(std::span<const uint8_t> in, double &result) { result = double(int32_t(getBE(in, 4))); }

void getULongDIeeeINV(std::span<const uint8_t> in, double &result) { result = double(getBE(in, 4)); }

void getSingleIeeeINV(std::span<const uint8_t> in, float &result) { result = std::bit_cast<float>(getBE(in, 4)); }

namespace {

// Seconds of the calendar date and time from day 0 of the given epoch; parts
// out of range roll over as a calendar does.
int64_t secondsFrom(int64_t epochDays, int16_t day, int16_t month, int16_t year, int16_t hour, int16_t minute,
                    int16_t second)
{
    const int64_t m0 = int64_t(month) - 1;
    // Rounds down for negative month offsets as well: month 14 becomes month 2 of the next year,
    // and month 0 becomes month 12 of the year before.
    const int64_t y = int64_t(year) + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
    const int64_t m = m0 - (y - year) * 12 + 1;
    // The day is added to the first of the month, so 31 April becomes 1 May and day 0 the last day
    // of the previous month.
    const int64_t days = daysFromCivil(y, m, 1) + (int64_t(day) - 1) - epochDays;
    return days * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + int64_t(second);
}

void partsOf(int64_t epochDays, int64_t secs, int16_t &day, int16_t &month, int16_t &year, int16_t &hour,
             int16_t &minute, int16_t &second)
{
    // Rounds down so that the remaining time is not negative: -1 second gives day -1 and 86399
    // seconds, which is 23:59:59 on the day before the epoch.
    int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    secs -= days * 86400;
    int64_t y = 0, m = 0, d = 0;
    civilFromDays(days + epochDays, y, m, d);
    // Tested on the 64-bit value, because the cast below would silently wrap a year outside the
    // 16-bit range.
    if (y < -32768 || y > 32767)
        throw VbError(vb::ErrOverflow);
    year = int16_t(y);
    month = int16_t(m);
    day = int16_t(d);
    hour = int16_t(secs / 3600);
    minute = int16_t((secs % 3600) / 60);
    second = int16_t(secs % 60);
}

// 32767-12-31 is about 11.6 million days from either epoch.
constexpr double kMaxDays = 12.0e6;

} // namespace

void DT2DTSerial(int16_t day, int16_t month, int16_t year, int16_t hour, int16_t minute, int16_t second, double &serial)
{
    serial = double(secondsFrom(kSerialEpoch, day, month, year, hour, minute, second));
}

void DTSerial2DT(int16_t &day, int16_t &month, int16_t &year, int16_t &hour, int16_t &minute, int16_t &second,
                 double serial)
{
    // Keeps the conversion to int64_t below within range. The bound is coarse, and partsOf makes
    // the exact check on the year.
    if (!std::isfinite(serial) || std::fabs(serial) > kMaxDays * 86400.0)
        throw VbError(vb::ErrOverflow);
    partsOf(kSerialEpoch, int64_t(std::nearbyint(serial)), day, month, year, hour, minute, second);
}

void DT2DaySerial(int16_t day, int16_t month, int16_t year, int16_t hour, int16_t minute, int16_t second,
                  double &serial)
{
    const int64_t secs = secondsFrom(kDayEpoch, day, month, year, hour, minute, second);
    // Whole days (rounded down) and the time of day as the fraction.
    const int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    // The fraction counts forward from midnight even before the epoch: 18:00 on 1899-12-29 is day
    // -1 plus 0.75, so the serial is -0.25.
    serial = double(days) + double(secs - days * 86400) / 86400.0;
}

void DaySerial2DT(int16_t &day, int16_t &month, int16_t &year, int16_t &hour, int16_t &minute, int16_t &second,
                  double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > kMaxDays)
        throw VbError(vb::ErrOverflow);
    const int64_t days = int64_t(std::floor(serial));
    // Rounding to whole seconds absorbs the inexact fraction. It can yield a full 86400, which
    // partsOf carries into the next day because days and seconds are added together first.
    const int64_t secs = int64_t(std::nearbyint((serial - double(days)) * 86400.0));
    partsOf(kDayEpoch, days * 86400 + secs, day, month, year, hour, minute, second);
}

// Milliseconds are dropped, so a trip through dateTimeOfDaySerial returns whole seconds.
double daySerialOf(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    double serial = 0;
    DT2DaySerial(int16_t(d.day()), int16_t(d.month()), int16_t(d.year()), int16_t(tm.hour()), int16_t(tm.minute()),
                 int16_t(tm.second()), serial);
    return serial;
}

QDateTime dateTimeOfDaySerial(double serial)
{
    int16_t d, m, y, h, n, s;
    DaySerial2DT(d, m, y, h, n, s, serial);
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

float getNmDLLVersion() { return 1.0f; }
