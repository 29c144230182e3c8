/*
 * Checks the RTF writer from single characters up to files on disk. Expected strings are spelled
 * out in full, so a change in spacing or escaping shows at once. The first tests look at the text
 * held in memory; the last one saves a built document, appends it again and compares the bytes
 * read back.
 */
#include "common/rtf_writer.h"

#include "test_support.h"

#include <QFile>

TEST(RtfWriter, EscapesBracesBackslashesAndCharactersAbove127)
{
    struct Case {
        QString in;
        QString out;
    };
    // The euro sign U+20AC becomes \'80, its Windows-1252 byte, while omega has no byte there and
    // falls back to its decimal code, 0x3A9 = 937, with ? for readers that lack Unicode. CR LF
    // gives a single \line, and the control character 0x01 is dropped.
    const Case cases[] = {
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
        {QStringLiteral("a\\b{c}d"), QStringLiteral("a\\\\b\\{c\\}d")},
        {QStringLiteral("{\\rtf1 injected}"), QStringLiteral("\\{\\\\rtf1 injected\\}")},
        {QString::fromUtf8("\xc3\xa8 \xe2\x82\xac \xc2\xb0"), QStringLiteral("\\'e8 \\'80 \\'b0")},
        {QString::fromUtf8("\xce\xa9"), QStringLiteral("\\u937?")},
        {QStringLiteral("a\tb\r\nc\x01"), QStringLiteral("a\\tab b\\line c")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RtfEscape(c.in), c.out) << c.in.toStdString();
}

TEST(RtfWriter, TextIsSetApartFromTheControlWordBeforeIt)
{
    RtfWriter w;
    // Four blanks are expected: a reader swallows the first as the end of \par, so the text keeps
    // its three.
    w.raw(QStringLiteral("\\par")).text(QStringLiteral("   three blanks"));
    // Without the separating blank this would read as \fs225 followed by " bar".
    w.raw(QStringLiteral("\\fs22")).text(QStringLiteral("5 bar"));
    // The control word already has its blank; a second would show up as text.
    w.raw(QStringLiteral("\\b ")).text(QStringLiteral("x"));
    w.raw(QStringLiteral("}")).text(QStringLiteral("y"));
    w.raw(QStringLiteral("\\li-70")).text(QStringLiteral("z"));
    w.text(QString()); // nothing, not even a blank
    EXPECT_EQ(w.rtf(), QStringLiteral("\\par    three blanks\\fs22 5 bar\\b x}y\\li-70 z"));

    EXPECT_TRUE(RtfEndsWithControlWord(QStringLiteral("{\\f2")));
    EXPECT_FALSE(RtfEndsWithControlWord(QStringLiteral("a \\\\par"))); // an escaped backslash and text
    EXPECT_FALSE(RtfEndsWithControlWord(QStringLiteral("\\'e8")));
    EXPECT_FALSE(RtfEndsWithControlWord(QStringLiteral("\\par ")));
}

TEST(RtfWriter, EmbedsPngPicturesAsHexData)
{
    // A 1 x 1 PNG (signature and IHDR are what the writer reads).
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000000200000003080600000072b6"
                                               "0d240000000b4944415478da63600002000005000155da2a4d000000004945"
                                               "4e44ae426082");
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(png, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);

    RtfWriter doc;
    ASSERT_TRUE(doc.picturePng(png, 3000, 4500));
    EXPECT_TRUE(doc.rtf().startsWith(QStringLiteral("{\\pict\\pngblip\\picw2\\pich3\\picwgoal3000\\pichgoal4500\r\n")));
    EXPECT_TRUE(doc.rtf().contains(QStringLiteral("89504e470d0a1a0a")));
    EXPECT_TRUE(doc.rtf().endsWith(QStringLiteral("}\r\n")));

    // A refused picture must leave the document untouched, with no half-written group.
    RtfWriter none;
    EXPECT_FALSE(none.picturePng(QByteArray("GIF89a not a png at all....")));
    EXPECT_TRUE(none.rtf().isEmpty());
}

class RtfWriterFile : public NmqzTest {};

TEST_F(RtfWriterFile, SavesWholeAndAppendsAfterExistingContent)
{
    RtfWriter w;
    w.beginDocument(QStringLiteral("Title {x}")).text(QString::fromUtf8("caf\xc3\xa9")).par().pageBreak().endDocument();
    EXPECT_TRUE(w.rtf().contains(QStringLiteral("{\\title Title \\{x\\}}")));
    const QString path = tempPath(QStringLiteral("r.rtf"));
    ASSERT_TRUE(w.save(path).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    EXPECT_TRUE(first.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(first.contains("caf\\'e9\\par \\page "));

    ASSERT_TRUE(w.append(path).ok);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Appending adds the complete document again, header included, and keeps the earlier bytes.
    EXPECT_EQ(f.readAll(), first + first);

    EXPECT_FALSE(w.save(tempPath(QStringLiteral("missing/folder/r.rtf"))).ok);
}
