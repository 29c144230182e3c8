#include "common/ini_text.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <cstring>

namespace iniText {

namespace {

bool isHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

QByteArray hexOf(uint code, int digits) { return QByteArray::number(code, 16).toUpper().rightJustified(digits, '0'); }

// --- keys and section names ---------------------------------------------
// Letters, digits, '_', '-' and '.' stand as they are; '/' becomes '\';
// any other character is "%XX" (up to U+00FF) or "%UXXXX".

void appendKey(QByteArray &out, QStringView key)
{
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == '/')
            out += '\\';
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
                 u == '.')
            out += char(u);
        else if (u <= 0xFF)
            out += '%' + hexOf(u, 2);
        else
            out += "%U" + hexOf(u, 4);
    }
}

// A '%' that does not start a whole escape stays as it is.
QString keyOf(QByteArrayView raw)
{
    const QString s = QString::fromUtf8(raw);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c == u'%' && i + 1 < s.size()) {
            const bool wide = s.at(i + 1) == u'U';
            const qsizetype from = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            bool ok = false;
            const ushort code = from + digits <= s.size() ? QStringView(s).sliced(from, digits).toUShort(&ok, 16) : 0;
            if (ok) {
                out += QChar(code);
                i = from + digits;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The group a section line names, with its closing '/' ("" for the
// top-level keys). "[General]" holds the top-level keys, so a group of
// that name is written "[%General]".
QString groupOf(QByteArrayView header)
{
    qsizetype end = header.indexOf(']');
    if (end < 0)
        end = header.size();
    const QByteArrayView name = header.sliced(1, end - 1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + u'/';
    return keyOf(name) + u'/';
}

QByteArray sectionLine(const QString &group)
{
    QByteArray name;
    appendKey(name, group);
    if (name.isEmpty())
        return "[General]";
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return "[%" + name + ']';
    return '[' + name + ']';
}

// --- values ---------------------------------------------------------------
// A value is written on one line: '\' escapes (\n, \t, \", \\, \xHH, ...),
// in double quotes when it holds ';', ',' or '=' or starts or ends with a
// space. A comma outside quotes separates the items of a list.

void appendText(QByteArray &out, const QString &text)
{
    const qsizetype start = out.size();
    // The byte forms keep each character as one byte: above ASCII as \xHH.
    const bool bytes = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
                       text.startsWith(QLatin1String("@DateTime("));
    bool quote = false;
    // After a numeric escape a hex digit would be read as part of it.
    bool numberOpen = false;
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ';' || u == ',' || u == '=')
            quote = true;
        if (numberOpen && isHexDigit(u)) {
            out += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        numberOpen = false;
        static constexpr char kNamed[] = "\aa\bb\ff\nn\rr\tt\vv\"\"\\\\";
        const char *named = u != 0 && u < 0x80 ? std::strchr(kNamed, char(u)) : nullptr;
        if (u == 0) {
            out += "\\0";
            numberOpen = true;
        } else if (named && (named - kNamed) % 2 == 0) {
            out += '\\';
            out += named[1];
        } else if (u < 0x20 || (bytes && u >= 0x7F)) {
            out += "\\x" + QByteArray::number(u, 16);
            numberOpen = true;
        } else if (bytes) {
            out += char(u);
        } else {
            out += utf8(QStringView(&c, 1));
        }
    }
    if (quote || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// The text of one value; a list when it holds a comma outside quotes.
// Blanks around an unquoted item are dropped; a quoted one keeps them.
bool readValue(QByteArrayView v, QString &text, QStringList &list)
{
    static constexpr char kNamed[] = "a\ab\bf\fn\nr\rt\tv\v\"\"?\?''\\\\";
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype keep = 0; // blanks before this length of text are kept
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < v.size() && isBlank(v[i]))
            ++i;
        keep = text.size();
    };
    const auto dropBlanks = [&] {
        if (!quoted)
            while (text.size() > keep && (text.back() == u' ' || text.back() == u'\t'))
                text.chop(1);
    };
    bool endsInBackslash = false;
    skipBlanks();
    while (i < v.size()) {
        const char c = v[i];
        if (c == '\\') {
            if (++i >= v.size()) {
                endsInBackslash = true;
                break;
            }
            const char e = v[i++];
            const char *named = std::strchr(kNamed, e);
            if (e != 0 && named && (named - kNamed) % 2 == 0) {
                text += QLatin1Char(named[1]);
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                const bool hex = e == 'x';
                if (!hex || (i < v.size() && isHexDigit(uchar(v[i])))) {
                    char16_t code = hex ? 0 : char16_t(e - '0');
                    for (; i < v.size() && (hex ? isHexDigit(uchar(v[i])) : v[i] >= '0' && v[i] <= '7'); ++i)
                        code = char16_t(code * (hex ? 16 : 8) + hexValue(v[i]));
                    text += QChar(code);
                }
            } else if (e == '\n' || e == '\r') {
                // A line continued on the next.
                if (i < v.size() && (v[i] == '\n' || v[i] == '\r') && v[i] != e)
                    ++i;
            }
            // Any other escaped character is dropped.
            keep = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            dropBlanks();
            if (!isList)
                list.clear();
            isList = true;
            list << text;
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype j = i + 1;
            while (j < v.size() && v[j] != '\\' && v[j] != '"' && v[j] != ',')
                ++j;
            text += utf8(v.sliced(i, j - i));
            i = j;
        }
    }
    if (!endsInBackslash)
        dropBlanks();
    if (isList)
        list << text;
    return isList;
}

QVariant streamed(QStringView inner, QDataStream::Version version)
{
    QByteArray bytes = inner.toLatin1();
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(version);
    QVariant v;
    in >> v;
    return v;
}

QByteArray streamText(const QVariant &v, QDataStream::Version version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out << v;
    return bytes;
}

// The value a text stands for: "@Type(...)" forms are decoded, a leading
// "@@" stands for a text that starts with '@'.
QVariant valueOf(const QString &s)
{
    if (!s.startsWith(u'@'))
        return s;
    if (s.endsWith(u')')) {
        const auto inner = [&s](qsizetype head) { return QStringView(s).sliced(head).chopped(1); };
        const auto numbers = [&](qsizetype head) {
            QList<int> out;
            for (const QStringView part : inner(head).split(u' '))
                out << part.toInt();
            return out;
        };
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return inner(11).toLatin1();
        if (s.startsWith(QLatin1String("@String(")))
            return inner(8).toString();
        if (s.startsWith(QLatin1String("@Variant(")))
            return streamed(inner(9), QDataStream::Qt_4_0);
        if (s.startsWith(QLatin1String("@DateTime(")))
            return streamed(inner(10), QDataStream::Qt_5_6);
        if (s.startsWith(QLatin1String("@Rect("))) {
            if (const QList<int> n = numbers(6); n.size() == 4)
                return QRect(n[0], n[1], n[2], n[3]);
        } else if (s.startsWith(QLatin1String("@Size("))) {
            if (const QList<int> n = numbers(6); n.size() == 2)
                return QSize(n[0], n[1]);
        } else if (s.startsWith(QLatin1String("@Point("))) {
            if (const QList<int> n = numbers(7); n.size() == 2)
                return QPoint(n[0], n[1]);
        } else if (s == QLatin1String("@Invalid()")) {
            return {};
        }
    }
    return s.startsWith(QLatin1String("@@")) ? QVariant(s.mid(1)) : QVariant(s);
}

// A list stays a QStringList unless an item is in an "@" form: then every
// item is decoded and the list is a QVariantList.
QVariant listOf(const QStringList &items)
{
    QStringList texts = items;
    for (QString &text : texts) {
        if (!text.startsWith(u'@'))
            continue;
        if (!text.startsWith(QLatin1String("@@"))) {
            QVariantList values;
            for (const QString &item : items)
                values << valueOf(item);
            return values;
        }
        text.remove(0, 1);
    }
    return texts;
}

// "@Form(" inner ")".
QString inForm(const char *head, const QString &inner) { return QString::fromLatin1(head) + inner + QLatin1Char(')'); }

// The text that stands for a value (valueOf's converse).
QString textOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType: return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: return inForm("@ByteArray(", QLatin1String(v.toByteArray()));
    case QMetaType::QString:
    case QMetaType::QKeySequence:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString t = v.toString();
        if (t.contains(QChar::Null))
            return inForm("@String(", t);
        return t.startsWith(u'@') ? QLatin1Char('@') + t : t;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: return QStringLiteral("@Size(%1 %2)").arg(v.toSize().width()).arg(v.toSize().height());
    case QMetaType::QPoint: return QStringLiteral("@Point(%1 %2)").arg(v.toPoint().x()).arg(v.toPoint().y());
    case QMetaType::QDateTime: return inForm("@DateTime(", QLatin1String(streamText(v, QDataStream::Qt_5_6)));
    default: return inForm("@Variant(", QLatin1String(streamText(v, QDataStream::Qt_4_0)));
    }
}

void appendValue(QByteArray &out, const QVariant &v)
{
    const int type = v.metaType().id();
    if (type != QMetaType::QStringList && (type != QMetaType::QVariantList || v.toList().size() == 1)) {
        appendText(out, textOf(v));
        return;
    }
    const QVariantList items = v.toList();
    // An empty list is told from a list of one empty text.
    if (items.isEmpty())
        out += "@Invalid()";
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendText(out, textOf(items[i]));
    }
}

// --- lines ------------------------------------------------------------------
// A line ends at a line break outside quotes and not escaped, or at a ';'
// outside quotes (the rest is a comment). Lines that start with ';' are
// comments; leading blanks and empty lines are passed over.
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1; // the first '=' outside quotes, or -1
};

bool nextLine(QByteArrayView d, qsizetype &pos, Line &line)
{
    qsizetype start = pos;
    while (start < d.size() && isLineSpace(d[start]))
        ++start;
    line.equals = -1;
    bool inQuotes = false;
    qsizetype i = start;
    while (i < d.size()) {
        const char c = d[i++];
        if (c == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < d.size()) {
                const char e = d[i++];
                if (i < d.size() && ((e == '\n' && d[i] == '\r') || (e == '\r' && d[i] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < d.size() && d[i] != '\n' && d[i] != '\r')
                    ++i;
                while (i < d.size() && isLineSpace(d[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.end = i;
    return i > start;
}

} // namespace

QSettings::SettingsMap parse(const QByteArray &text)
{
    QByteArrayView d(text);
    if (d.startsWith("\xEF\xBB\xBF"))
        d = d.sliced(3);
    QSettings::SettingsMap map;
    QString group;
    qsizetype pos = 0;
    for (Line line; nextLine(d, pos, line);) {
        const QByteArrayView whole = d.sliced(line.start, line.end - line.start);
        if (whole.startsWith('[')) {
            group = groupOf(whole);
            continue;
        }
        if (line.equals < 0)
            continue;
        qsizetype keyEnd = line.equals;
        while (keyEnd > line.start && isBlank(d[keyEnd - 1]))
            --keyEnd;
        const QString key = keyOf(d.sliced(line.start, keyEnd - line.start));
        if (key.isEmpty()) // "=value": no key to read it by
            continue;
        QString value;
        QStringList items;
        const bool isList = readValue(d.sliced(line.equals + 1, line.end - line.equals - 1), value, items);
        map.insert(group + key, isList ? listOf(items) : valueOf(value));
    }
    return map;
}

QByteArray serialize(const QSettings::SettingsMap &map)
{
    // Each group's lines; the top-level keys ("" sorts first) lead.
    QMap<QString, QByteArray> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        QByteArray &lines = sections[slash < 0 ? QString() : it.key().left(slash)];
        appendKey(lines, slash < 0 ? QStringView(it.key()) : QStringView(it.key()).sliced(slash + 1));
        lines += '=';
        appendValue(lines, it.value());
        lines += '\n';
    }
    QByteArray out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty())
            out += '\n';
        out += sectionLine(it.key()) + '\n' + it.value();
    }
    return out;
}

} // namespace iniText
