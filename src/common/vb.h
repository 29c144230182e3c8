// Number and text rules of the earlier Windows tool that stored files, the
// device conversation and the windows rely on: integer conversion with
// halves to even and overflow errors, Val/Str/Format, hexadecimal text,
// the run-time error type and a few twips and colour conversions.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace vb {

// Run-time error numbers the tool relies on.
enum ErrNo : int {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrSubscript = 9,
    ErrDivByZero = 11,
    ErrTypeMismatch = 13,
    ErrFileNotFound = 53,
    ErrFileAlreadyOpen = 55,
    ErrDiskFull = 61,
    ErrPathFile = 75,
    ErrPathNotFound = 76,
    ErrControlArray = 340,
    ErrNoEntryPoint = 453,
};

} // namespace vb

// A run-time error as the original platform raised it: a number and a
// description. Helpers that emulate the platform's checks throw it; the
// error handlers of procedures catch it and report it through ErroreInSub.
struct VbError : std::exception {
    int number = 0;
    QString description;
    VbError(int n, QString d) : number(n), description(std::move(d)), what_(description.toStdString()) {}
    explicit VbError(int n);
    const char *what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

// Standard description of a run-time error number ("Overflow", ...).
QString vbErrorDescription(int number);

// Integer conversions: nearest integer, a half going to the even neighbour;
// a value outside the target range (or NaN) throws VbError 6 "Overflow".
int16_t CInt(double v);
int32_t CLng(double v);
uint8_t CByte(double v);
// Single-precision conversion; overflow when outside the float range.
float CSng(double v);
// Round half to even without range check, as double.
double roundHalfEven(double v);

// Val: the leading number of a text. Blanks, tabs and line feeds are
// skipped anywhere; "." is the only decimal point; an exponent (E or D) and
// the prefixes &H and &O are understood; reading stops at the first
// character that cannot continue the number; 0 when there is none.
double Val(const QString &text);
// Val, or nothing where the text's number is beyond any double ("1E400"),
// where Val raises an overflow.
std::optional<double> tryVal(const QString &text);

// True when the whole text (blanks around allowed) is a decimal number as a
// user may type it: optional sign, digits, optional "." and decimals, and
// optional exponent. decimalComma accepts "," as the decimal point as well.
bool IsNumeric(const QString &text, bool decimalComma = false);

// Str: the number as text with a leading blank when not negative; doubles
// keep 15 significant digits, singles 7 (StrSingle).
QString Str(double v);
QString StrSingle(float v);
// CStr of a number: as Str without the leading blank, with the locale's
// decimal separator as the original did.
QString CStr(double v);
QString CStrSingle(float v);

// Format of a number with a digit pattern: "0", "#", "." and "," grouping
// are understood, with literal text before and after (for example "0.00",
// "00", "#0.0", "0.000 bar"). A "%" in the literal text multiplies the
// value by 100 ("0.0%" shows 0.125 as "12.5%"). The value's decimal form at
// 15 significant digits is rounded half away from zero at the last shown
// decimal, as the original Format did (2.675 with "0.00" shows 2.68,
// 2147483647 with "0" shows 2147483647). The decimal separator is that of
// the user's locale (QLocale()), unless dot is set, then always ".".
QString Format(double v, const QString &pattern, bool dot = false);
// Format of a date and time with the original's date patterns: yyyy, yy,
// mm (month, or minutes after h/hh), dd, hh, nn, ss, and "/" ":" as
// separators ("yyyy-mm-dd hh:mm:ss", "mm/dd/yyyy", "hh:mm:ss").
QString FormatDate(const QDateTime &t, const QString &pattern);

// The regional short-date and long-time text of a moment ("Now" as text).
QString NowText(const QDateTime &t = QDateTime::currentDateTime());

// Hex(v): upper-case hexadecimal of the value's two's-complement bits.
QString Hex(int64_t v);

// Text functions with the original's semantics.
QString Left(const QString &s, int n);
QString Right(const QString &s, int n);
QString Mid(const QString &s, int start1, int len = -1);
QString Trim(const QString &s); // removes blanks only (not tabs)
QString LTrim(const QString &s);
QString RTrim(const QString &s);

// The text a caption shows on a label without a shortcut: the original's
// labels wrote "&&" for one ampersand and "&" before a shortcut letter
// ("Date && time" shows "Date & time").
QString ShownCaption(const QString &caption);

// Twips to pixels at 96 dpi (15 twips a pixel).
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

// A colour of the original platform: 0x00BBGGRR (QColor conversion in
// common/ui/vb_color.h).
constexpr uint32_t RGB(int r, int g, int b) { return uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16); }
