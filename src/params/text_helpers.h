// Number texts that read "," or "." as the decimal point and always write
// ".", the key-line readers of the tool's text files (a key followed
// directly by its value), the word splitter, the duration text and the
// program starter used at exit.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The leading number of the text after every "," became "." (blanks
// anywhere skipped); 0 when there is none.
double ValPunto(const QString &text);
float ValPuntoSingle(const QString &text);
// ValPunto, or nothing where the number is beyond any double ("1E400").
std::optional<double> tryValWithDot(const QString &text);
// True when the text is a decimal number as a user may type it, with "."
// or "," as the decimal point and blanks around.
bool IsNumeroPunto(const QString &text);
// Empty when the text is not a number. With an empty pattern, the text with
// "," made "."; otherwise its value formatted with the pattern ("0", "#",
// "." and literal text), with "." as the decimal point.
QString FormatPunto(const QString &text, const QString &pattern);
// FormatPunto cut to width characters or padded with blanks on the left to
// width; width blanks when the text is not a number.
QString FormatPuntoLarghezza(const QString &text, const QString &pattern, int16_t width);

// Key-line readers: each does nothing and returns False unless the line
// begins with the key exactly (an empty key never matches); the value text
// is the rest of the line. A number beyond the target's range raises
// overflow error 6.
//
// The first word of the value (leading blanks removed) rounded to an
// integer, halves to even.
bool LeggiIntDaRiga(const QString &line, const QString &key, int16_t &value);
// The whole value text as a 32-bit integer.
bool LeggiLongDaRiga(const QString &line, const QString &key, int32_t &value);
// The whole value text as a number.
bool LeggiDoubleDaRiga(const QString &line, const QString &key, double &value);
// The value text as it is.
bool LeggiStrDaRiga(const QString &line, const QString &key, QString &value);

// Splits the text at runs of blanks into words[0 .. count-1]. A text that
// starts (ends) with a blank gets an empty first (last) word; an empty text
// gives one empty word. More words than words holds raises error 9.
void DividiParole(const QString &text, std::vector<QString> &words, int16_t &count);
// The same into a list that grows as needed.
QStringList DividiParole(const QString &text);

// A duration as hours, "h ", minutes "00", "m ", seconds "00" and "s"
// (3725 gives "1h 02m 05s").
QString FormatOreMinSecText(double seconds);

// Starts the program at the full path (no arguments, the whole path is the
// program, never a command line) and returns at once; a failure is
// reported as a message box. Returns whether it started.
bool EseguiComando(const QString &path);
