/*
 * Gives Visual Basic style conversions, number and date formatting and string functions on Qt
 * types. Failures are thrown as VbError with a numbered error, which tryVal turns into an empty
 * optional. Number output runs along two paths: Str and CStr share shortest, which picks the
 * digits itself, while Format takes its digits from roundedDecimal and then fits them to a
 * pattern. Val and Str work with a point as the decimal sign, whereas CStr, NowText and, unless
 * dot is set, Format follow the default QLocale, so their text can differ between machines.
 */
#include "common/vb.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <limits>

VbError::VbError(int n) : VbError(n, vbErrorDescription(n)) {}

// Numbers without a case of their own get the general text of the default branch, so the result is
// never empty.
QString vbErrorDescription(int number)
{
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 70: return QStringLiteral("Permission denied");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 340: return QStringLiteral("Control array element does not exist");
    case 380: return QStringLiteral("Invalid property value");
    case 453: return QStringLiteral("Can't find DLL entry point");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The result relies on the
// floating-point rounding mode being left at its default.
double roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    return std::nearbyint(v); // default rounding mode: to nearest, ties to even
}

// The range is tested after rounding, so for CInt 32767.4 passes as 32767, while 32767.5 rounds to
// 32768 and overflows. At the other end -32768.5 still passes, because the tie goes to the even
// -32768. Infinities come through the rounding unchanged and fail the range test.
static double checkedRound(double v, double lo, double hi)
{
    // NaN needs its own test: both range comparisons below are false for it, and casting it to an
    // integer is undefined.
    if (std::isnan(v))
        throw VbError(vb::ErrOverflow);
    const double r = roundHalfEven(v);
    if (r < lo || r > hi)
        throw VbError(vb::ErrOverflow);
    return r;
}

int16_t CInt(double v) { return static_cast<int16_t>(checkedRound(v, -32768.0, 32767.0)); }
int32_t CLng(double v) { return static_cast<int32_t>(checkedRound(v, -2147483648.0, 2147483647.0)); }
uint8_t CByte(double v) { return static_cast<uint8_t>(checkedRound(v, 0.0, 255.0)); }

// Only a finite value beyond the float range is an overflow; infinities and NaN are passed on as
// they are.
float CSng(double v)
{
    if (std::isfinite(v) && std::fabs(v) > double(std::numeric_limits<float>::max()))
        throw VbError(vb::ErrOverflow);
    return static_cast<float>(v);
}

static bool isValBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Reads the longest number at the start of the text and ignores what follows: "12 abc" gives 12,
// and text that starts with no number gives 0. As blanks are dropped first, "1 2" reads as 12. The
// decimal sign is the point in every locale.
double Val(const QString &text)
{
    // Gather the characters that Val reads, dropping blanks anywhere.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isValBlank(c))
            s.append(c);
    int i = 0;
    const int n = int(s.size());
    if (i + 1 < n && s[i] == u'&') {
        const QChar k = s[i + 1].toUpper();
        int base = k == u'H' ? 16 : (k == u'O' ? 8 : 0);
        if (base) {
            i += 2;
            int64_t acc = 0;
            int digits = 0;
            while (i < n) {
                // For a character that is no digit of the base, toInt gives 0; the test below ends
                // the loop before that value is used.
                const int d = QString(s[i]).toInt(nullptr, base);
                const bool ok = (base == 16 ? QString("0123456789ABCDEFabcdef").contains(s[i]) : (s[i] >= u'0' && s[i] <= u'7'));
                if (!ok)
                    break;
                acc = acc * base + d;
                ++digits;
                ++i;
                if (acc > 0xFFFFFFFFLL)
                    break;
            }
            if (!digits)
                return 0;
            // Hex and octal literals are read as 16-bit when they fit, else 32-bit.
            if (acc <= 0xFFFF)
                return double(int16_t(uint16_t(acc)));
            return double(int32_t(uint32_t(acc)));
        }
    }
    QString num;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        num.append(s[i++]);
    bool digits = false, dot = false;
    while (i < n) {
        if (s[i].isDigit() && s[i].unicode() < 128) {
            num.append(s[i]);
            digits = true;
        } else if (s[i] == u'.' && !dot) {
            num.append(u'.');
            dot = true;
        } else
            break;
        ++i;
    }
    if (!digits)
        return 0;
    if (i < n && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
        QString exp = QStringLiteral("e");
        int j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            exp.append(s[j++]);
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            exp.append(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            num.append(exp);
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    // The syntax has been checked by now, so what arrives here is a number too large for a double,
    // such as "1E400".
    if (!ok || !std::isfinite(v))
        throw VbError(vb::ErrOverflow);
    return v;
}

// Empty means that Val threw. Text without a number is no failure here and gives 0; IsNumeric is
// the test for that.
std::optional<double> tryVal(const QString &text)
{
    try {
        return Val(text);
    } catch (const VbError &) {
        return std::nullopt;
    }
}

// Stricter than Val: the whole text must be one number, so "12 abc" and "1 2" fail, and so does a
// "D" exponent. Blanks around the number are allowed, and "5." and ".5" both pass, but a lone "."
// does not. With decimalComma the point is still accepted next to the comma.
bool IsNumeric(const QString &text, bool decimalComma)
{
    QString s = text.trimmed();
    if (decimalComma)
        s.replace(u',', u'.');
    if (s.isEmpty())
        return false;
    int i = 0;
    const int n = int(s.size());
    if (s[i] == u'+' || s[i] == u'-')
        ++i;
    int intDigits = 0, fracDigits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; ++intDigits; }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; ++fracDigits; }
    }
    if (intDigits + fracDigits == 0)
        return false;
    if (i < n && (s[i] == u'E' || s[i] == u'e')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        int e = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; ++e; }
        if (!e)
            return false;
    }
    // Anything left over makes the text non-numeric, for instance the second comma of "1,2,3",
    // which the digit loops do not take.
    return i == n;
}

// The 'g' format drops trailing zeros and changes to exponent form for very large or small values.
// 0.5 becomes ".5", -0.5 becomes "-.5" and 0.00001 becomes "1E-05". The early return for zero also
// keeps a negative zero from showing its sign.
static QString shortest(double v, int significant)
{
    if (v == 0)
        return QStringLiteral("0");
    QString t = QString::number(v, 'g', significant);
    // Numbers written in exponent form keep the original's "E+nn" look.
    if (t.contains(u'e')) {
        const int e = int(t.indexOf(u'e'));
        QString mant = t.left(e);
        int expo = t.mid(e + 1).toInt();
        t = mant + QStringLiteral("E") + (expo < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
            QStringLiteral("%1").arg(std::abs(expo), 2, 10, QLatin1Char('0'));
        return t;
    }
    // Drop the leading zero of proper fractions as the original did (".5").
    if (t.startsWith(QStringLiteral("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QStringLiteral("-0.")))
        t.remove(1, 1);
    return t;
}

// The leading space holds the place of the sign: 5 gives " 5" and -5 gives "-5".
QString Str(double v) { return (v >= 0 ? QStringLiteral(" ") : QString()) + shortest(v, 15); }
QString StrSingle(float v) { return (v >= 0 ? QStringLiteral(" ") : QString()) + shortest(double(v), 7); }

static QString localised(QString t)
{
    const QString dp = QLocale().decimalPoint();
    if (dp != QStringLiteral("."))
        t.replace(u'.', dp);
    return t;
}

// Puts back the zero that shortest removes, so 0.5 reads "0.5", or "0,5" in a locale with a
// decimal comma. This must come before localised, as the tests look for a point.
QString CStr(double v)
{
    QString t = shortest(v, 15);
    if (t.startsWith(u'.'))
        t.prepend(u'0');
    else if (t.startsWith(QStringLiteral("-.")))
        t.insert(1, u'0');
    return localised(t);
}

// Seven significant digits suit a float: 0.1f shows as "0.1", where 15 digits would bring out its
// binary error.
QString CStrSingle(float v)
{
    QString t = shortest(double(v), 7);
    if (t.startsWith(u'.'))
        t.prepend(u'0');
    else if (t.startsWith(QStringLiteral("-.")))
        t.insert(1, u'0');
    return localised(t);
}

// The decimal text of a non-negative value with exactly decimals digits
// after the point (none and no point for 0). The value is first taken as
// its decimal form at 15 significant digits, so binary representation error
// never shows (2.675 is 2.675, not 2.67499...), and that decimal text is
// rounded half away from zero digit by digit: no arithmetic on the scaled
// double, which would lose digits of large values.
static QString roundedDecimal(double a, int decimals)
{
    if (!std::isfinite(a))
        return QString::number(a);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", a);
    // buf: d.dddddddddddddde[+-]xx
    std::string digits;
    const char *p = buf;
    // Picking out the digits alone skips the decimal sign, whichever one the C locale prints.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Integer digits before the point: exponent + 1 (may be 0 or negative
    // for values below 1). Leading zeros make the point position positive.
    int intDigits = exponent + 1;
    // For 0.05 the exponent is -2, so two zeros go in front and the digits start "005", with one
    // integer digit. At one decimal two digits are kept, the 5 rounds up and the result is "0.1".
    if (intDigits < 1) {
        digits.insert(0, size_t(1 - intDigits), '0');
        intDigits = 1;
    }
    const size_t keep = size_t(intDigits + decimals);
    if (digits.size() > keep) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            size_t i = keep;
            while (i > 0) {
                --i;
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    break;
                }
                // The carry has run through every kept digit: 9.96 at one decimal goes from "99"
                // to "00", then to "100" with two integer digits, and reads "10.0".
                if (i == 0) {
                    digits.insert(digits.begin(), '1');
                    ++intDigits;
                }
            }
        }
    } else {
        digits.append(keep - digits.size(), '0');
    }
    // Drop leading zeros of the integer part, keeping one.
    size_t lead = 0;
    while (lead + 1 < size_t(intDigits) && digits[lead] == '0')
        ++lead;
    std::string out = digits.substr(lead, size_t(intDigits) - lead);
    if (decimals > 0)
        out += '.' + digits.substr(size_t(intDigits));
    return QString::fromLatin1(out.c_str());
}

// Worked example with dot set: 1234.5 in "#,##0.00" has one required integer digit and two
// required decimals. roundedDecimal gives "1234.50", and grouping makes it "1,234.50". In the same
// way 0.256 in "0.0%" is scaled to 25.6 and reads "25.6%".
QString Format(double v, const QString &pattern, bool dot)
{
    // Split the pattern into literal prefix, digit part and literal suffix.
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'0' || c == u'#' || ((c == u'.' || c == u',') && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        // No digit placeholder: the original printed the pattern itself, or
        // the plain number for an empty pattern.
        if (pattern.isEmpty())
            return dot ? CStr(v).replace(QLocale().decimalPoint(), QStringLiteral(".")) : CStr(v);
        return pattern;
    }
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    // A "%" among the literal text shows the value as a percentage.
    const bool percent = prefix.contains(u'%') || suffix.contains(u'%');
    const QString digits = pattern.mid(first, last - first + 1);
    const int dotPos = int(digits.indexOf(u'.'));
    const QString intPart = dotPos >= 0 ? digits.left(dotPos) : digits;
    const QString fracPart = dotPos >= 0 ? digits.mid(dotPos + 1) : QString();
    const bool grouping = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = int(fracPart.count(u'0') + fracPart.count(u'#'));

    const bool neg = v < 0;
    const QString body = roundedDecimal(percent ? std::fabs(v) * 100.0 : std::fabs(v), maxFrac);
    QString ip = body, fp;
    const int bd = int(body.indexOf(u'.'));
    if (bd >= 0) {
        ip = body.left(bd);
        fp = body.mid(bd + 1);
    }
    // Decimals beyond the required ones go when they are zero: 1.5 in "0.##" is rounded to "1.50"
    // and shown as "1.5".
    while (fp.size() > minFrac && fp.endsWith(u'0'))
        fp.chop(1);
    // Without a "0" in the integer part a zero there is not shown, so 0.5 in "#.0" reads ".5".
    if (ip == QStringLiteral("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(u'0');
    // Grouping follows the zero padding, so padded zeros are grouped too: 7 in "0,000" reads
    // "0,007". Working from the right keeps the positions still to come valid after each
    // insertion.
    if (grouping) {
        const QString sep = dot ? QStringLiteral(",") : QLocale().groupSeparator();
        for (int k = int(ip.size()) - 3; k > 0; k -= 3)
            ip.insert(k, sep);
    }
    QString out = ip;
    if (dotPos >= 0 && (!fp.isEmpty() || minFrac > 0))
        out += (dot ? QStringLiteral(".") : QString(QLocale().decimalPoint())) + fp;
    else if (dotPos >= 0 && fp.isEmpty() && maxFrac > 0)
        out += dot ? QStringLiteral(".") : QString(QLocale().decimalPoint());
    // The sign is decided on the rounded text, so -0.001 in "0.00" reads "0.00" without a minus.
    const bool allZero = std::none_of(out.begin(), out.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (neg && !allZero)
        out.prepend(u'-');
    return prefix + out + suffix;
}

// Letters are matched in either case and a run of one letter forms one field. There is no escape,
// so a field letter within literal text is replaced as well.
QString FormatDate(const QDateTime &t, const QString &pattern)
{
    QString out;
    const QString p = pattern;
    bool lastWasHour = false;
    int i = 0;
    auto run = [&](QChar c) {
        int k = i;
        while (k < p.size() && p[k].toLower() == c)
            ++k;
        return k - i;
    };
    while (i < p.size()) {
        const QChar c = p[i].toLower();
        int n = 1;
        if (c == u'y') {
            n = run(u'y');
            out += n >= 3 ? QString::number(t.date().year()).rightJustified(4, u'0')
                          : QString::number(t.date().year() % 100).rightJustified(2, u'0');
            lastWasHour = false;
        } else if (c == u'm') {
            n = run(u'm');
            // An "m" run means minutes when the last field was the hour, otherwise the month.
            // Separators leave lastWasHour alone, so in "dd.mm.yyyy hh:mm" the first is the month
            // and the second the minutes.
            const int val = lastWasHour ? t.time().minute() : t.date().month();
            out += n >= 2 ? QString::number(val).rightJustified(2, u'0') : QString::number(val);
            lastWasHour = false;
        } else if (c == u'n') {
            n = run(u'n');
            out += n >= 2 ? QString::number(t.time().minute()).rightJustified(2, u'0') : QString::number(t.time().minute());
        } else if (c == u'd') {
            n = run(u'd');
            out += n >= 2 ? QString::number(t.date().day()).rightJustified(2, u'0') : QString::number(t.date().day());
            lastWasHour = false;
        } else if (c == u'h') {
            n = run(u'h');
            out += n >= 2 ? QString::number(t.time().hour()).rightJustified(2, u'0') : QString::number(t.time().hour());
            lastWasHour = true;
        } else if (c == u's') {
            n = run(u's');
            out += n >= 2 ? QString::number(t.time().second()).rightJustified(2, u'0') : QString::number(t.time().second());
            lastWasHour = false;
        } else {
            out += p[i];
        }
        i += n;
    }
    return out;
}

QString NowText(const QDateTime &t)
{
    const QLocale loc;
    return loc.toString(t.date(), QLocale::ShortFormat) + QStringLiteral(" ") + loc.toString(t.time(), QLocale::LongFormat);
}

// Negative values in the 32-bit range show as eight digits, so -1 gives "FFFFFFFF"; below that
// range the 64-bit pattern is shown.
QString Hex(int64_t v)
{
    if (v >= INT32_MIN && v <= INT32_MAX)
        return QString::number(uint32_t(int32_t(v)), 16).toUpper();
    return QString::number(uint64_t(v), 16).toUpper();
}

// The test for n matters because QString::left and right return the whole string for a negative
// count.
QString Left(const QString &s, int n) { return n <= 0 ? QString() : s.left(n); }
QString Right(const QString &s, int n) { return n <= 0 ? QString() : s.right(n); }
// start1 counts from 1, and a start below that throws. A start past the end gives an empty string,
// and a negative len takes the rest of the text.
QString Mid(const QString &s, int start1, int len)
{
    if (start1 < 1)
        throw VbError(vb::ErrInvalidCall);
    if (start1 > s.size())
        return QString();
    return len < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, len);
}

QString LTrim(const QString &s)
{
    int i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString RTrim(const QString &s)
{
    int i = int(s.size());
    while (i > 0 && s[i - 1] == u' ')
        --i;
    return s.left(i);
}

// Only spaces are removed; tabs and line breaks stay, unlike with QString::trimmed.
QString Trim(const QString &s) { return LTrim(RTrim(s)); }

// Gives the caption as it appears with its mnemonic marks resolved: "&File" becomes "File" and "A
// && B" becomes "A & B". A single "&" at the end is dropped.
QString ShownCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out.append(u'&');
            ++i;
            if (i < caption.size() && caption[i] != u'&')
                out.append(caption[i]);
            continue;
        }
        out.append(caption[i]);
    }
    return out;
}

// Fifteen twips make one pixel, and halves round away from zero: 22.5 twips give 2 pixels.
// Converting back therefore restores whole pixels only.
int twipsToPixels(double twips) { return int(std::lround(twips / 15.0)); }
double pixelsToTwips(int pixels) { return pixels * 15.0; }
