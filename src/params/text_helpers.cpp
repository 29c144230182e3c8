/*
 * Converts between number texts and values, takes values out of key lines, splits words and starts
 * programs. Conversions to a number pass through withDot, so a comma and a point mean the same.
 * The key-line readers share valueAfterKey, and the numeric ones test the text with IsNumeroPunto
 * before they convert it, so the caller's variable keeps its old value when a reader returns
 * False.
 */
#include "params/text_helpers.h"

#include "common/msg_box_mng.h"
#include "common/vb.h"

#include <QProcess>
#include <cmath>

static QString withDot(const QString &text)
{
    QString s = text;
    // Every comma changes, so a grouping comma counts as a decimal point: "1,234" reads as 1.234.
    s.replace(u',', u'.');
    return s;
}

double ValPunto(const QString &text) { return Val(withDot(text)); }

std::optional<double> tryValWithDot(const QString &text) { return tryVal(withDot(text)); }

float ValPuntoSingle(const QString &text) { return CSng(ValPunto(text)); }

bool IsNumeroPunto(const QString &text) { return IsNumeric(text, true); }

QString FormatPunto(const QString &text, const QString &pattern)
{
    if (!IsNumeroPunto(text))
        return QString();
    if (pattern.isEmpty())
        return withDot(text);
    // The outer withDot also changes commas that come from literal text in the pattern.
    return withDot(Format(ValPunto(text), pattern, true));
}

QString FormatPuntoLarghezza(const QString &text, const QString &pattern, int16_t width)
{
    // A negative width counts as 0 and gives an empty text.
    const int w = std::max<int>(0, width);
    if (!IsNumeroPunto(text))
        return QString(w, u' ');
    const QString s = FormatPunto(text, pattern);
    // Cutting keeps the left part: "12345.67" at width 6 becomes "12345.".
    if (s.size() > w)
        return s.left(w);
    return s.rightJustified(w, u' ');
}

// The value text when the line begins with the key.
static bool valueAfterKey(const QString &line, const QString &key, QString &value)
{
    if (key.isEmpty() || !line.startsWith(key, Qt::CaseSensitive))
        return false;
    value = line.mid(key.size());
    return true;
}

bool LeggiIntDaRiga(const QString &line, const QString &key, int16_t &value)
{
    QString v;
    if (!valueAfterKey(line, key, v))
        return false;
    // Leading blanks must go first, or the search below would stop at position 0 and leave an
    // empty word. The rest " 12 mA" becomes "12 mA" and then "12".
    v = LTrim(v);
    const qsizetype blank = v.indexOf(u' ');
    if (blank >= 0)
        v = v.left(blank);
    if (!IsNumeroPunto(v))
        return false;
    // CInt raises its overflow error before the assignment, so value is unchanged then too.
    value = CInt(ValPunto(v));
    return true;
}

bool LeggiLongDaRiga(const QString &line, const QString &key, int32_t &value)
{
    QString v;
    if (!valueAfterKey(line, key, v) || !IsNumeroPunto(v))
        return false;
    value = CLng(ValPunto(v));
    return true;
}

bool LeggiDoubleDaRiga(const QString &line, const QString &key, double &value)
{
    QString v;
    if (!valueAfterKey(line, key, v) || !IsNumeroPunto(v))
        return false;
    value = ValPunto(v);
    return true;
}

bool LeggiStrDaRiga(const QString &line, const QString &key, QString &value)
{
    QString v;
    if (!valueAfterKey(line, key, v))
        return false;
    value = v;
    return true;
}

void DividiParole(const QString &text, std::vector<QString> &words, int16_t &count)
{
    // The vector is never resized here; an index past its end raises the error, even for the first
    // word of an empty vector.
    auto word = [&words](int i) -> QString & {
        if (i < 0 || size_t(i) >= words.size())
            throw VbError(vb::ErrSubscript);
        return words[size_t(i)];
    };
    int n = 1;
    word(0).clear();
    bool previousBlank = false;
    for (QChar c : text) {
        if (c == u' ') {
            if (!previousBlank) {
                // The first blank of a run opens the next word at once, so "a " already needs two
                // slots. Further blanks of the run add nothing.
                word(n).clear();
                ++n;
            }
            previousBlank = true;
        } else {
            word(n - 1).append(c);
            previousBlank = false;
        }
    }
    count = CInt(n);
}

QStringList DividiParole(const QString &text)
{
    // One slot more than there are blanks is always enough: "a  b" gets three slots and uses two.
    std::vector<QString> words(size_t(text.count(u' ')) + 1);
    int16_t count = 0;
    DividiParole(text, words, count);
    return QStringList(words.begin(), words.begin() + count);
}

QString FormatOreMinSecText(double seconds)
{
    // For 3725 seconds h is 1, the remaining 125 seconds give m = 2, and s is 5.
    const double h = std::floor(seconds / 3600.0);
    const double m = std::floor((seconds - 3600.0 * h) / 60.0);
    const double s = roundHalfEven(seconds - 3600.0 * h - 60.0 * m);
    return Format(h, QStringLiteral("0"), true) + QStringLiteral("h ") + Format(m, QStringLiteral("00"), true) +
           QStringLiteral("m ") + Format(s, QStringLiteral("00"), true) + QStringLiteral("s");
}

bool EseguiComando(const QString &path)
{
    // The path is handed over as the program itself, with no arguments and
    // no shell, so blanks in folder names stay part of it and nothing in it
    // can become a further command.
    if (!path.isEmpty() && QProcess::startDetached(path, QStringList()))
        return true;
    // An empty path comes here without a start being tried.
    SegnalaErrore(QStringLiteral("Error in CreateProcess ") + path, vbOKOnly, QString(), false, false, true);
    return false;
}
