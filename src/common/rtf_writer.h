// RTF documents written as text: every report of the tool (the diagnostic
// report, the test reports) is composed here piece by piece and written
// whole to its file. Texts from outside the program (captions, a device's
// tag, descriptor or message, field values) always go through text(),
// which escapes "\", "{", "}" and every character above 127, so such a text
// can neither break the document nor add RTF of its own. The program's own
// RTF goes through raw().
#pragma once

#include "common/text_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The text as RTF: "\", "{" and "}" escaped, characters of the Windows-1252
// set above 127 as \'hh, any other character as \uN? , a tab as \tab, a
// line feed as \line, other control characters (and CR) left out. Control
// words that the escape itself puts in carry their delimiting blank.
QString RtfEscape(const QString &text);

// True when the RTF text ends with a control word (a backslash, letters,
// an optional signed number) that the next character would continue.
bool RtfEndsWithControlWord(const QString &rtf);

// Width and height in pixels of PNG data; false when it is no PNG.
bool PngSize(const QByteArray &png, int &width, int &height);

// One cell of a table row: its right edge in twips from the left margin
// and its text (escaped when written).
struct RtfCell {
    int rightEdgeTwips = 0;
    QString text;
    bool bold = false;
};

class RtfWriter {
public:
    // The program's own RTF, as it is.
    RtfWriter &raw(const QString &rtf);
    // The program's own RTF followed by CR LF (RTF ignores the line break;
    // it keeps the file readable).
    RtfWriter &line(const QString &rtf);
    // A text: escaped, and separated by a blank from a control word that
    // ends what was written before, so it can never continue that word.
    RtfWriter &text(const QString &plain);
    // Paragraph end, page break.
    RtfWriter &par();
    RtfWriter &pageBreak();
    // A table row of bordered cells with their texts, then the row end.
    RtfWriter &tableRow(const QList<RtfCell> &cells, int heightTwips = 0);
    // A picture embedded in the document as PNG data (\pict\pngblip), shown
    // at the given size in twips (0: its size in pixels at 96 dpi). False,
    // and nothing written, when the data is no PNG.
    bool picturePng(const QByteArray &png, int goalWidthTwips = 0, int goalHeightTwips = 0);

    // A plain document frame for reports: header with the fonts 0 "Times
    // New Roman" and 2 "Courier New" in the Windows-1252 set, A4 page; and
    // the closing brace.
    RtfWriter &beginDocument(const QString &title = QString());
    RtfWriter &endDocument();

    const QString &rtf() const { return buf_; }
    // The document as file bytes (Windows-1252; after escaping it is ASCII).
    QByteArray bytes() const;
    // Writes the document whole through a temporary name; append adds it to
    // the end of an existing file (written whole again the same way).
    TextFileResult save(const QString &path) const;
    TextFileResult append(const QString &path) const;

private:
    QString buf_;
};
