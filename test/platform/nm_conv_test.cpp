/*
 * Checks the numeric conversions by fixed byte patterns and by round trips: 16-bit, 32-bit and
 * single values go into byte arrays high byte first and are read back. Calendar parts are turned
 * into two kinds of serial, one in days from 30/12/1899 and one in seconds from 1/1/2000, and back
 * again. Unrepresentable values and arrays that are too short must raise VbError rather than give
 * a wrong result or touch memory outside the array.
 */
#include "common/vb.h"
#include "platform/nm_conv.h"

#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <cmath>
#include <vector>

using Bytes4 = std::array<uint8_t, 4>;

TEST(NmConv, NumbersToBytesAndBack)
{
    std::array<uint8_t, 4> b{};
    // Only the low 16 bits are kept: 0x12345 loses its leading 1 and is stored as 23 45.
    getBytesUShortIeeeINV(0x12345, b);
    EXPECT_EQ(b[0], 0x23);
    EXPECT_EQ(b[1], 0x45);
    int32_t u = 0;
    getUShortIeeeINV(b, u);
    EXPECT_EQ(u, 0x2345);
    // The sign is lost on purpose here: -1 is stored as FF FF, which the unsigned read returns as
    // 65535.
    getBytesUShortIeeeINV(-1, b);
    getUShortIeeeINV(b, u);
    EXPECT_EQ(u, 65535);

    struct ShortCase {
        int16_t v;
        uint8_t hi, lo;
    };
    for (const auto &c : {ShortCase{-2, 0xFF, 0xFE}, ShortCase{300, 0x01, 0x2C}, ShortCase{-32768, 0x80, 0x00}}) {
        getBytesShortIeeeINV(c.v, b);
        EXPECT_EQ(b[0], c.hi);
        EXPECT_EQ(b[1], c.lo);
        int16_t s = 0;
        getShortIeeeINV(b, s);
        EXPECT_EQ(s, c.v);
    }

    struct LongCase {
        double v;
        Bytes4 bytes;
        double back;
    };
    // The third field differs from the first only where a fraction was rounded away. 70000 is
    // 65536 + 0x1170, hence 00 01 11 70.
    const std::vector<LongCase> longs = {
        {-1, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {70000, {0x00, 0x01, 0x11, 0x70}, 70000},
        {1234.5, {0x00, 0x00, 0x04, 0xD2}, 1234},   // half to even
        {1235.5, {0x00, 0x00, 0x04, 0xD4}, 1236},
        {-2147483648.0, {0x80, 0x00, 0x00, 0x00}, -2147483648.0},
    };
    for (const auto &c : longs) {
        getBytesLongDIeeeINV(c.v, b);
        EXPECT_EQ(b, c.bytes) << c.v;
        double d = 0;
        getLongDIeeeINV(b, d);
        EXPECT_EQ(d, c.back);
    }
    // The signed range is not symmetric: -2147483648 is accepted above, but 2147483648 is one past
    // the maximum and must throw instead of wrapping.
    EXPECT_THROW(getBytesLongDIeeeINV(2147483648.0, b), VbError);
    EXPECT_THROW(getBytesLongDIeeeINV(std::nan(""), b), VbError);

    double ud = 0;
    getULongDIeeeINV(Bytes4{0xFF, 0xFF, 0xFF, 0xFF}, ud);
    EXPECT_EQ(ud, 4294967295.0);
    // An asymmetric pattern proves the byte order: read low byte first it would give 4294967040.
    getULongDIeeeINV(Bytes4{0x00, 0xFF, 0xFF, 0xFF}, ud);
    EXPECT_EQ(ud, 16777215.0);

    for (float f : {1.5f, -0.1f, 0.0f, 3.4e38f, -1e-30f}) {
        getBytesSingleIeeeINV(f, b);
        float g = 0;
        getSingleIeeeINV(b, g);
        // Exact equality is intended even for -0.1f, since moving the four bytes there and back
        // may not change the value.
        EXPECT_EQ(g, f);
    }
    getBytesSingleIeeeINV(1.5f, b);
    EXPECT_EQ(b, (Bytes4{0x3F, 0xC0, 0x00, 0x00}));
    getBytesSingleIeeeINV(-2.0f, b);
    EXPECT_EQ(b, (Bytes4{0xC0, 0x00, 0x00, 0x00}));
}

TEST(NmConv, NeverOutsideTheArray)
{
    std::array<uint8_t, 201> data{};
    data[199] = 0x12;
    data[200] = 0x34;
    int32_t u = 0;
    // Indexes 199 and 200 are the last two, so a two-byte read just fits, while the four-byte read
    // below would need 201 and 202.
    getUShortIeeeINV(bytesAt(data, 199), u);
    EXPECT_EQ(u, 0x1234);
    double d = 0;
    EXPECT_THROW(getLongDIeeeINV(bytesAt(data, 199), d), VbError);
    EXPECT_THROW(bytesAt(data, 202), VbError);
    EXPECT_THROW(bytesAt(data, -1), VbError);
    std::array<uint8_t, 3> small{};
    EXPECT_THROW(getBytesSingleIeeeINV(1.0f, small), VbError);
    // EXPECT_THROW checks only the exception type, so the error number needs a catch of its own.
    try {
        getBytesLongDIeeeINV(1.0, small);
        FAIL();
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, vb::ErrSubscript);
    }
}

TEST(NmConv, DaySerials)
{
    // Starts away from the expected 0, so a call that wrote nothing would fail.
    double s = -1;
    DT2DaySerial(30, 12, 1899, 0, 0, 0, s);
    EXPECT_EQ(s, 0.0);
    DT2DaySerial(1, 1, 1900, 12, 0, 0, s);
    EXPECT_DOUBLE_EQ(s, 2.5);
    DT2DaySerial(31, 12, 2020, 18, 30, 15, s);
    EXPECT_NEAR(s, 44196 + (18 * 3600 + 30 * 60 + 15) / 86400.0, 1e-9);
    // Month 13 rolls into the next year, day 0 is the day before the 1st.
    double t = 0;
    DT2DaySerial(1, 13, 2020, 0, 0, 0, t);
    DT2DaySerial(1, 1, 2021, 0, 0, 0, s);
    EXPECT_EQ(t, s);
    DT2DaySerial(0, 3, 2024, 0, 0, 0, t);
    DT2DaySerial(29, 2, 2024, 0, 0, 0, s);
    EXPECT_EQ(t, s);

    struct Moment {
        int16_t d, m, y, h, n, sec;
    };
    for (const auto &mo : {Moment{31, 12, 2020, 18, 30, 15}, Moment{29, 2, 2024, 23, 59, 59}, Moment{1, 1, 1800, 6, 0, 1},
                           Moment{29, 12, 1899, 18, 0, 0}, Moment{15, 7, 2150, 0, 0, 0}}) {
        double serial = 0;
        DT2DaySerial(mo.d, mo.m, mo.y, mo.h, mo.n, mo.sec, serial);
        int16_t d, m, y, h, n, sec;
        DaySerial2DT(d, m, y, h, n, sec, serial);
        EXPECT_EQ(d, mo.d);
        EXPECT_EQ(m, mo.m);
        EXPECT_EQ(y, mo.y);
        EXPECT_EQ(h, mo.h);
        EXPECT_EQ(n, mo.n);
        EXPECT_EQ(sec, mo.sec);
    }
    // Negative serial: days before the epoch, the fraction forward from midnight.
    int16_t d, m, y, h, n, sec;
    // The day is rounded down, not toward zero: -0.25 is day -1 plus 0.75, so 29/12/1899 at 18:00.
    DaySerial2DT(d, m, y, h, n, sec, -0.25);
    EXPECT_EQ(QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", d, m, y, h, n, sec),
              QStringLiteral("29/12/1899 18:00:00"));
    // Rounding to the second across midnight.
    DaySerial2DT(d, m, y, h, n, sec, 1.0 - 0.1 / 86400.0);
    // A tenth of a second before midnight rounds up to 24:00:00, which has to carry into the next
    // date.
    EXPECT_EQ(QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", d, m, y, h, n, sec),
              QStringLiteral("31/12/1899 00:00:00"));
    EXPECT_THROW(DaySerial2DT(d, m, y, h, n, sec, std::nan("")), VbError);
    EXPECT_THROW(DaySerial2DT(d, m, y, h, n, sec, 1e12), VbError);
    // The QDateTime helpers agree with the parts.
    EXPECT_DOUBLE_EQ(daySerialOf(QDateTime(QDate(1900, 1, 1), QTime(12, 0, 0))), 2.5);
    EXPECT_EQ(dateTimeOfDaySerial(44196.75), QDateTime(QDate(2020, 12, 31), QTime(18, 0, 0)));
}

static QString partsText(double serial)
{
    int16_t d, m, y, h, n, sec;
    DTSerial2DT(d, m, y, h, n, sec, serial);
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", d, m, y, h, n, sec);
}

TEST(NmConv, DateSerialsCountSecondsFrom2000)
{
    struct Case {
        int16_t d, m, y, h, n, sec;
        double serial;
    };
    // 1/1/2024 is 8766 days after the start (24 years, six leap days), times 86400 gives
    // 757382400. Month 13 of 2023 must give the same value.
    for (const Case &c : {Case{1, 1, 2000, 0, 0, 0, 0}, Case{1, 1, 2000, 0, 0, 1, 1}, Case{2, 1, 2000, 0, 0, 0, 86400},
                          Case{31, 12, 1999, 23, 59, 59, -1}, Case{1, 1, 2024, 0, 0, 0, 757382400},
                          Case{19, 1, 2068, 3, 14, 7, 2147483647}, Case{1, 13, 2023, 0, 0, 0, 757382400}}) {
        double serial = -99;
        DT2DTSerial(c.d, c.m, c.y, c.h, c.n, c.sec, serial);
        EXPECT_EQ(serial, c.serial) << c.d << "/" << c.m << "/" << c.y;
    }
    // Round trips, also before 2000 and far ahead.
    for (const double serial : {0.0, -1.0, 757382400.0, 2147483647.0, -3155760000.0, 5000000000.0}) {
        int16_t d, m, y, h, n, sec;
        DTSerial2DT(d, m, y, h, n, sec, serial);
        double back = 0;
        DT2DTSerial(d, m, y, h, n, sec, back);
        EXPECT_EQ(back, serial);
    }
    // The charts add elapsed seconds to a start and read the parts back.
    double start = 0;
    DT2DTSerial(1, 1, 2024, 0, 0, 0, start);
    EXPECT_EQ(partsText(start + 3), QStringLiteral("01/01/2024 00:00:03"));
    // Parts are rounded to the nearest second, not cut off: truncating would show 31/12/2023
    // 23:59:59 here, and 23:59:59 instead of the next day below.
    EXPECT_EQ(partsText(start - 0.4), QStringLiteral("01/01/2024 00:00:00"));
    EXPECT_EQ(partsText(start + 86399.6), QStringLiteral("02/01/2024 00:00:00"));
    EXPECT_EQ(partsText(-1), QStringLiteral("31/12/1999 23:59:59"));
    int16_t d, m, y, h, n, sec;
    EXPECT_THROW(DTSerial2DT(d, m, y, h, n, sec, std::nan("")), VbError);
    EXPECT_THROW(DTSerial2DT(d, m, y, h, n, sec, 1e18), VbError);
}

TEST(NmConv, LibraryVersion)
{
    // Compared as text with three decimals, so a tiny floating-point difference does not matter.
    EXPECT_EQ(Format(getNmDLLVersion(), QStringLiteral("0.000"), true), QStringLiteral("1.000"));
}
