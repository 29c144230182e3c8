/*
 * Pins the number, text and date functions to Visual Basic's rules, which differ from those of C++
 * and Qt in rounding, overflow and text form. Nearly every test is a table of inputs and expected
 * results, and the failing input is printed with the check. CInt rounds halves to even, while
 * Format rounds them away from zero, so the two must not be swapped. Locale-dependent results are
 * tested by changing the process-wide default locale and putting it back.
 */
#include "common/vb.h"

#include <gtest/gtest.h>

TEST(VbRules, CIntRoundsHalvesToEven)
{
    // A half goes to the even neighbour: 1.5 and 2.5 both give 2, while 2.5001 is past the half
    // and gives 3. The range applies to the rounded value, so 32767.4 still fits.
    const struct { double in; int out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {-32768.0, -32768},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CInt(c.in), c.out) << c.in;
}

TEST(VbRules, ConversionsOutsideTheRangeRaiseOverflow)
{
    // 32767.5 rounds to the even 32768, one past the largest 16-bit value, and -32768.6 rounds to
    // -32769. NaN raises the same error instead of yielding some integer.
    const double bad16[] = {32767.5, -32768.6, 1e10, std::nan("")};
    for (double v : bad16) {
        try {
            CInt(v);
            ADD_FAILURE() << v;
        } catch (const VbError &e) {
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(e.description, QStringLiteral("Overflow"));
        }
    }
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_THROW(CLng(2147483647.5), VbError);
    EXPECT_EQ(CLng(-2147483648.0), INT32_MIN);
    EXPECT_THROW(CByte(-1), VbError);
    EXPECT_EQ(CByte(255.4), 255);
}

TEST(VbRules, ValReadsTheLeadingNumber)
{
    // Blanks between digits are skipped, so "1 000" is 1000, but a comma or a second point ends
    // the number. D works as an exponent letter like E, and an exponent without digits is ignored.
    // &HFFFF is read as a signed 16-bit value, hence -1.
    const struct { const char *in; double out; } cases[] = {
        {"  12.5", 12.5},  {"12.5 bar", 12.5}, {"1 000", 1000}, {"3.5 bar", 3.5}, {"abc", 0},
        {"", 0},           {"-7", -7},         {"+.5", 0.5},    {"12,5", 12},     {"1.2.3", 1.2},
        {"1e3", 1000},     {"2D2", 200},       {"&HFF", 255},   {"&HFFFF", -1},   {"&O17", 15},
        {"\t 4x", 4},      {"-", 0},           {"1E", 1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.in)), c.out) << c.in;
    EXPECT_THROW(Val(QStringLiteral("1e999")), VbError);
}

TEST(VbRules, StrGivesALeadingBlankToNonNegatives)
{
    // The blank stands where a minus sign would be, and the zero before the decimal point is
    // dropped. CStr, checked below, adds no blank and keeps that zero.
    const struct { double in; const char *out; } cases[] = {
        {5, " 5"}, {-5, "-5"}, {0, " 0"}, {0.5, " .5"}, {-0.25, "-.25"}, {12.75, " 12.75"}, {1e20, " 1E+20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(c.in), QString::fromLatin1(c.out)) << c.in;
    // The digits are those of a single; widened to double, the value would show as 0.10000000149.
    EXPECT_EQ(StrSingle(0.1f), QStringLiteral(" .1"));
    EXPECT_EQ(CStr(0.5), QStringLiteral("0.5"));
}

TEST(VbRules, FormatPatterns)
{
    // A 0 in the pattern forces a digit and a # does not, so 0.25 with "#.##" starts at the point.
    // A value that rounds to zero loses its minus sign, as -0.001 does. Text after the digits is
    // copied.
    const struct { double v; const char *pattern; const char *out; } cases[] = {
        {3.14159, "0", "3"},       {2.5, "0", "3"},           {-2.5, "0", "-3"},       {3.14159, "0.0", "3.1"},
        {0.05, "0.0", "0.1"},      {2.675, "0.00", "2.68"},   {7, "0.00", "7.00"},     {-0.001, "0.00", "0.00"},
        {5, "00", "05"},           {123, "00", "123"},        {0.5, "#0.00", "0.50"},  {1234.5, "#0.00", "1234.50"},
        {3.2, "0.0 bar", "3.2 bar"}, {12.345, "0.000 s", "12.345 s"}, {0.25, "#.##", ".25"},
        {1.23456, "0.000s", "1.235s"}, {-3.04, "0.0db", "-3.0db"}, {0.5, "0.000sec", "0.500sec"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(c.v, QString::fromLatin1(c.pattern), true), QString::fromLatin1(c.out))
            << c.v << " " << c.pattern;
}

// Rounding works on the value's decimal digits: large values keep every
// digit, halves go away from zero, and binary error never shows.
TEST(VbRules, FormatRoundsTheDecimalFormWithoutANudge)
{
    // 1.005 is stored slightly below its decimal form, yet gives 1.01 because the decimal digits
    // are rounded. A percent sign multiplies by 100 first: -0.0125 becomes -1.25. With "#.##" the
    // point stays even when no decimals follow. 16777217 doesn't fit in a float and is already
    // 16777216 before the call.
    const struct { double v; const char *pattern; const char *out; } cases[] = {
        {2000000000, "0", "2000000000"},       {2147483647, "0", "2147483647"},    {-2147483648.0, "0", "-2147483648"},
        {993048.594477, "0.00", "993048.59"},  {12345678, "0.00", "12345678.00"},  {12345678.125, "0.00", "12345678.13"},
        {99999999.995, "0.00", "100000000.00"}, {1e20, "0", "100000000000000000000"}, {123456789012.345, "0.0", "123456789012.3"},
        {2.675, "0.00", "2.68"},               {1.005, "0.00", "1.01"},            {-1.005, "0.00", "-1.01"},
        {0.5, "0", "1"},                       {1.5, "0", "2"},                    {-0.5, "0", "-1"},
        {0.045, "0.0", "0.0"},                 {0.05, "0.0", "0.1"},               {0.000125, "0.0000", "0.0001"},
        {1e-20, "0.00", "0.00"},               {9.995, "0.00", "10.00"},           {0.995, "#.##", "1."},
        {16777217.0f, "0", "16777216"},        {0.1f, "0.000000000", "0.100000001"},
        {0.125, "0.0%", "12.5%"},              {0.5, "0%", "50%"},                 {-0.0125, "0.00 %", "-1.25 %"},
        {1, "0%", "100%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(c.v, QString::fromLatin1(c.pattern), true).toStdString(), c.out) << c.v << " " << c.pattern;
}

TEST(VbRules, ShownCaptionOfALabel)
{
    // A doubled ampersand shows as one and a single one vanishes: in "&&&x" the first two give "&"
    // and the third is dropped before the x.
    const struct { const char *caption, *shown; } cases[] = {
        {"Date && time", "Date & time"}, {"&Password:", "Password:"}, {"a && b && c", "a & b & c"},
        {"plain", "plain"},              {"end&", "end"},              {"&&&x", "&x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShownCaption(QString::fromLatin1(c.caption)).toStdString(), c.shown) << c.caption;
}

TEST(VbRules, FormatUsesTheLocaleDecimalSeparatorUnlessAskedForADot)
{
    // A default-constructed QLocale takes the current default, so this must come before the first
    // setDefault.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Format(3.14159, QStringLiteral("0.00")), QStringLiteral("3,14"));
    EXPECT_EQ(Format(3.14159, QStringLiteral("0.00"), true), QStringLiteral("3.14"));
    EXPECT_EQ(CStr(0.5), QStringLiteral("0,5"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Format(3.14159, QStringLiteral("0.00")), QStringLiteral("3.14"));
    // The default locale is shared by the whole process; without this, later tests would inherit
    // US English.
    QLocale::setDefault(saved);
}

TEST(VbRules, DateFormatAndTextFunctions)
{
    // Single-digit month, day, hour, minute and second, so that the padding shows. In the patterns
    // mm is the month beside the year or day, and the minutes after hh.
    const QDateTime t(QDate(2024, 3, 9), QTime(7, 5, 4));
    EXPECT_EQ(FormatDate(t, QStringLiteral("yyyy-mm-dd hh:mm:ss")), QStringLiteral("2024-03-09 07:05:04"));
    EXPECT_EQ(FormatDate(t, QStringLiteral("mm/dd/yyyy")), QStringLiteral("03/09/2024"));
    // Positions count from 1: a start past the end gives an empty text, but a start of 0 raises an
    // error.
    EXPECT_EQ(Mid(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
    EXPECT_EQ(Mid(QStringLiteral("abc"), 5), QString());
    EXPECT_THROW(Mid(QStringLiteral("abc"), 0), VbError);
    // Only blanks are trimmed, so the tab stays and protects what is before it.
    EXPECT_EQ(Trim(QStringLiteral("  a b \t ")), QStringLiteral("a b \t"));
    EXPECT_EQ(Left(QStringLiteral("abc"), -1), QString());
    EXPECT_EQ(Hex(-1), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(Hex(255), QStringLiteral("FF"));
}
