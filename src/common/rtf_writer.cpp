/*
 * Composes an RTF document piece by piece in one string, buf_, which becomes Windows-1252 bytes
 * when it is saved or appended. Calls follow the order of the document: beginDocument opens the
 * outer brace, the body calls add to the string, and endDocument closes it. Plain text is escaped
 * and checked against the tail of buf_, while raw and line add theirs unchanged; tables, pictures
 * and the header are built from these calls.
 */
#include "common/rtf_writer.h"

#include "common/cp1252.h"

#include <QFile>

QString RtfEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u == u'\n') {
            out += QStringLiteral("\\line ");
        } else if (u < 32 || u == 127) {
            // CR and other control characters have no place in the text.
        } else if (u < 127) {
            out += c;
        } else {
            // A character of the document's set as \'hh; anything else as
            // its Unicode value with "?" for readers that do not know \u.
            QString one(c);
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                one += text[++i];
            const QByteArray b = toCp1252(one);
            // A real question mark took the branch above, so a ? here is taken to mean that the
            // set lacks the character.
            if (one.size() == 1 && b.size() == 1 && b[0] != '?') {
                out += QStringLiteral("\\'%1").arg(uint8_t(b[0]), 2, 16, QLatin1Char('0'));
            } else {
                for (const QChar part : one)
                    out += QStringLiteral("\\u%1?").arg(int16_t(part.unicode()));
            }
        }
    }
    return out;
}

bool RtfEndsWithControlWord(const QString &rtf)
{
    // Walks back over digits, sign and letters to the backslash: \fs24 ends in a control word,
    // \'e9 does not, since an apostrophe stands before its letter.
    qsizetype i = rtf.size();
    while (i > 0 && rtf[i - 1].isDigit() && rtf[i - 1].unicode() < 128)
        --i;
    if (i > 0 && rtf[i - 1] == u'-' && i < rtf.size())
        --i;
    const qsizetype lettersEnd = i;
    while (i > 0 && ((rtf[i - 1] >= u'a' && rtf[i - 1] <= u'z') || (rtf[i - 1] >= u'A' && rtf[i - 1] <= u'Z')))
        --i;
    if (i == lettersEnd || i == 0 || rtf[i - 1] != u'\\')
        return false;
    // An escaped backslash before it ("\\par" as text) is no control word.
    qsizetype slashes = 0;
    // An odd run leaves one backslash to start the word: three before par are an escaped one and
    // then \par.
    for (qsizetype j = i - 1; j >= 0 && rtf[j] == u'\\'; --j)
        ++slashes;
    return slashes % 2 == 1;
}

bool PngSize(const QByteArray &png, int &width, int &height)
{
    static const char sig[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1A), '\n'};
    // 24 bytes reach just to the end of the height: signature 8, chunk length 4, IHDR 4, width 4,
    // height 4.
    if (png.size() < 24 || png.left(8) != QByteArray(sig, 8) || png.mid(12, 4) != "IHDR")
        return false;
    auto be32 = [&](int at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    const uint32_t w = be32(16), h = be32(20);
    // The bound keeps both sizes within int, also after picturePng multiplies them by 15.
    if (w == 0 || h == 0 || w > 100000 || h > 100000)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

RtfWriter &RtfWriter::raw(const QString &rtf)
{
    buf_ += rtf;
    return *this;
}

RtfWriter &RtfWriter::line(const QString &rtf)
{
    buf_ += rtf;
    buf_ += QStringLiteral("\r\n");
    return *this;
}

RtfWriter &RtfWriter::text(const QString &plain)
{
    const QString e = RtfEscape(plain);
    if (e.isEmpty())
        return *this;
    // After \b, the text Total must become \b Total; without the blank a reader would see the word
    // \bTotal.
    if (RtfEndsWithControlWord(buf_))
        buf_ += u' ';
    buf_ += e;
    return *this;
}

RtfWriter &RtfWriter::par() { return raw(QStringLiteral("\\par ")); }

RtfWriter &RtfWriter::pageBreak() { return raw(QStringLiteral("\\page ")); }

RtfWriter &RtfWriter::tableRow(const QList<RtfCell> &cells, int heightTwips)
{
    QString def = QStringLiteral("\\trowd \\trgaph70\\trleft-70");
    if (heightTwips > 0)
        def += QStringLiteral("\\trrh%1").arg(heightTwips);
    def += QStringLiteral(" ");
    for (const RtfCell &c : cells)
        def += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                              "\\clbrdrr\\brdrs\\brdrw10 \\cellx%1")
                   .arg(c.rightEdgeTwips);
    line(def);
    for (const RtfCell &c : cells) {
        // The braces confine \b to its cell, so the next cell does not start bold.
        raw(QStringLiteral("\\pard\\intbl {"));
        if (c.bold)
            raw(QStringLiteral("\\b"));
        text(c.text);
        line(QStringLiteral("\\cell }"));
    }
    return line(QStringLiteral("\\row \\pard "));
}

bool RtfWriter::picturePng(const QByteArray &png, int goalWidthTwips, int goalHeightTwips)
{
    int w = 0, h = 0;
    if (!PngSize(png, w, h))
        return false;
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so 200 pixels give 3000; each side falls back by
    // itself.
    if (goalWidthTwips <= 0)
        goalWidthTwips = w * 15;
    if (goalHeightTwips <= 0)
        goalHeightTwips = h * 15;
    // The line break also ends the number after \pichgoal, which the first hex digits could
    // otherwise continue.
    line(QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4")
             .arg(w)
             .arg(h)
             .arg(goalWidthTwips)
             .arg(goalHeightTwips));
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        line(QString::fromLatin1(hex.mid(i, 128)));
    line(QStringLiteral("}"));
    return true;
}

RtfWriter &RtfWriter::beginDocument(const QString &title)
{
    line(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1040"));
    line(QStringLiteral("{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}"
                        "{\\f2\\fmodern\\fcharset0\\fprq1 Courier New;}}"));
    if (!title.isEmpty()) {
        raw(QStringLiteral("{\\info{\\title"));
        text(title);
        line(QStringLiteral("}}"));
    }
    return line(QStringLiteral("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134 "
                               "\\sectd \\pard\\plain \\f0\\fs24 "));
}

RtfWriter &RtfWriter::endDocument() { return line(QStringLiteral("\\par }")); }

QByteArray RtfWriter::bytes() const { return toCp1252(buf_); }

TextFileResult RtfWriter::save(const QString &path) const { return writeBinaryFile(path, bytes()); }

// A missing file counts as empty, so the result then equals save; one that cannot be opened
// returns its error before anything is written.
TextFileResult RtfWriter::append(const QString &path) const
{
    QByteArray existing;
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return {false, f.errorString()};
        existing = f.readAll();
        f.close();
    }
    return writeBinaryFile(path, existing + bytes());
}
