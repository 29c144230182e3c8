// The RTF writer fed any text: a report whose title, paragraphs and table
// cells are the input's texts.
//
// Input: UTF-16 code units (lone surrogates included); the unit 0xFFFF
// separates the texts. The first is the title; the others go in turn after
// a bold switch, into a paragraph after a font size, and into table cells.
//
// Properties: the document is ASCII; its braces balance and never close
// more than they opened; it holds exactly the control words of the same
// report with empty texts, apart from those the escaping itself writes
// (\tab, \line, \u) - so no text adds, ends or continues a control word;
// and each escaped text reads back as the text (control characters other
// than tab and line feed are left out).
#include "fuzz_support.h"

#include "common/cp1252.h"
#include "common/rtf_writer.h"

#include <QList>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

namespace {

using ControlWord = std::pair<QString, QString>; // name, parameter

bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Walks the document: checks the braces and returns its control words
// without those the escaping writes.
std::vector<ControlWord> controlWords(const QString &rtf)
{
    std::vector<ControlWord> words;
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            --depth;
            FUZZ_CHECK(depth >= 0);
        } else if (c == u'\\') {
            FUZZ_CHECK(i + 1 < rtf.size());
            const QChar n = rtf[i + 1];
            if (!isLetter(n)) {
                i += (n == u'\'') ? 3 : 1; // control symbol; \'hh with its two digits
                continue;
            }
            qsizetype j = i + 1;
            while (j < rtf.size() && isLetter(rtf[j]))
                ++j;
            const QString name = rtf.mid(i + 1, j - i - 1);
            const qsizetype p = j;
            if (j < rtf.size() && rtf[j] == u'-')
                ++j;
            while (j < rtf.size() && isDigit(rtf[j]))
                ++j;
            const QString param = rtf.mid(p, j - p);
            if (name != u"tab" && name != u"line" && name != u"u")
                words.emplace_back(name, param);
            i = (j < rtf.size() && rtf[j] == u' ') ? j : j - 1;
        }
    }
    FUZZ_CHECK(depth == 0);
    return words;
}

// Reads escaped text back (what RtfEscape writes).
QString unescape(const QString &e)
{
    QString out;
    for (qsizetype i = 0; i < e.size(); ++i) {
        const QChar c = e[i];
        FUZZ_CHECK(c != u'{' && c != u'}');
        if (c != u'\\') {
            out += c;
            continue;
        }
        FUZZ_CHECK(i + 1 < e.size());
        const QChar n = e[++i];
        if (n == u'\\' || n == u'{' || n == u'}') {
            out += n;
        } else if (n == u'\'') {
            FUZZ_CHECK(i + 2 < e.size());
            bool ok = false;
            const int b = e.mid(i + 1, 2).toInt(&ok, 16);
            FUZZ_CHECK(ok);
            out += fromCp1252(QByteArray(1, char(b)));
            i += 2;
        } else if (e.mid(i, 4) == u"tab ") {
            out += u'\t';
            i += 3;
        } else if (e.mid(i, 5) == u"line ") {
            out += u'\n';
            i += 4;
        } else {
            FUZZ_CHECK(n == u'u');
            qsizetype j = i + 1;
            if (j < e.size() && e[j] == u'-')
                ++j;
            while (j < e.size() && isDigit(e[j]))
                ++j;
            bool ok = false;
            const int v = e.mid(i + 1, j - i - 1).toInt(&ok);
            FUZZ_CHECK(ok && v >= -32768 && v <= 32767);
            FUZZ_CHECK(j < e.size() && e[j] == u'?');
            out += QChar(char16_t(uint16_t(int16_t(v))));
            i = j;
        }
    }
    return out;
}

// The text with the characters the escaping leaves out removed.
QString expectedText(const QString &t)
{
    QString out;
    for (QChar c : t)
        if (!(c.unicode() < 32 || c.unicode() == 127) || c == u'\t' || c == u'\n')
            out += c;
    return out;
}

QString report(const QStringList &texts)
{
    RtfWriter w;
    w.beginDocument(texts.value(0));
    for (qsizetype i = 1; i < texts.size(); ++i) {
        switch (i % 3) {
        case 0:
            w.raw(QStringLiteral("\\b")).text(texts[i]).raw(QStringLiteral("\\b0"));
            break;
        case 1:
            w.raw(QStringLiteral("\\fs20")).text(texts[i]).par();
            break;
        default:
            w.tableRow({RtfCell{1500, texts[i], true}, RtfCell{3000, texts[i], false}});
            break;
        }
    }
    return w.endDocument().rtf();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QStringList texts = in.restUtf16().split(QChar(char16_t(0xFFFF)));

    const QString doc = report(texts);
    for (QChar c : doc)
        FUZZ_CHECK(c.unicode() < 128);
    // The same report with empty texts (a title, when there is one, of
    // plain letters: the title's group is only written with a title).
    QStringList empty;
    for (qsizetype i = 0; i < texts.size(); ++i)
        empty << (i == 0 && !texts[0].isEmpty() ? QStringLiteral("T") : QString());
    FUZZ_CHECK(controlWords(doc) == controlWords(report(empty)));

    for (const QString &t : texts) {
        const QString e = RtfEscape(t);
        FUZZ_CHECK(unescape(e) == expectedText(t));
    }
    fuzz::endInput();
    return 0;
}
