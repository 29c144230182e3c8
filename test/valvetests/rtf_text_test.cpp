/*
 * Checks RtfPlainText, which turns the bytes of an RTF document into plain text, on small
 * documents, on damaged ones and on a help file from the source tree. The first two tests walk a
 * table of inputs and expected texts; a failing row prints its name and the rest still run. The
 * tests share no state, so their order does not matter.
 */
#include "valvetests/rtf_text.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(RtfText, DocumentsBecomePlainText)
{
    const struct {
        const char *name;
        QByteArray in;
        QString out;
    } cases[] = {
        {"paragraphs, tabs, cells",
         R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\b Bold\b0\tab x\par next\line l\cell c\row })",
         QStringLiteral("Bold\tx\nnext\nl\tc")},
        {"escapes", R"({\rtf1 a\\b\{c\}d\'e8\'80 \~x})", QStringLiteral("a\\b{c}d\u00e8\u20ac \u00a0x")},
        {"unicode with its stand-in", R"({\rtf1\uc1 \u8364?\u-3937?x\uc0 \u233 y})",
         QStringLiteral("\u20ac\uf09fx\u00e9y")},
        {"stand-in as hex", R"({\rtf1 \u960\'b9 z})", QStringLiteral("\u03c0 z")},
        {"skipped destinations", R"({\rtf1{\colortbl;\red0;}{\*\generator Me;}{\info{\title T}}{\pict 0a0b}keep})",
         QStringLiteral("keep")},
        {"unknown optional destination", R"({\rtf1 a{\*\unknown b{c}}d})", QStringLiteral("ad")},
        {"blank after a word belongs to it", R"({\rtf1 \b  two})", QStringLiteral(" two")},
        {"binary data skipped", QByteArray("{\\rtf1 a\\bin3 {}\\b}", 19), QStringLiteral("ab")},
        {"leading blanks", "\r\n  {\\rtf1 x}", QStringLiteral("x")},
        {"not RTF: as it is", "Dead time \xe8\r\n{not rtf}", QStringLiteral("Dead time \u00e8\r\n{not rtf}")},
        {"empty", "", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtfPlainText(c.in), c.out) << c.name;
}

TEST(RtfText, DamagedDocumentsGiveWhatWasRead)
{
    // A \bin count past the end of the data swallows what is left, the closing brace too, while a
    // negative one skips nothing, so the q survives.
    const struct {
        const char *name;
        QByteArray in;
        QString out;
    } cases[] = {
        {"unclosed", "{\\rtf1 open {x", QStringLiteral("open x")},
        {"too many closing", "{\\rtf1 a}}}b}", QStringLiteral("ab")},
        {"cut escape", "{\\rtf1 a\\'e", QStringLiteral("ae")},
        {"cut word", "{\\rtf1 a\\", QStringLiteral("a")},
        {"absurd numbers", "{\\rtf1 \\u99999999999999999999?\\uc999999999999 \\bin-5 q}", QStringLiteral("q")},
        {"huge bin", "{\\rtf1 a\\bin999999999999 xyz}", QStringLiteral("a")},
        {"long word", "{\\rtf1 \\" + QByteArray(5000, 'a') + " t}", QStringLiteral("t")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtfPlainText(c.in), c.out) << c.name;
    // Deep nesting needs no stack.
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "}";
    EXPECT_EQ(RtfPlainText(deep), QStringLiteral("deep"));
}

TEST(RtfText, SuppliedHelpTextReads)
{
    QFile f(QStringLiteral(NMQZ_TEST_SOURCE_DIR "/../resources/help/Help001.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = RtfPlainText(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Step Response Test: Analysis definitions\n")));
    for (const char *line : {"\n\nDead T [sec]\nDead time: ", "\n\nT63 [sec]\n", "\n\nT86 [sec]\n", "\n\nTStep [sec]\n",
                             "\n\nOverSh. [%]\nOvershoot: ", "\n\nError [%]\n", "\n\nR.Step [%] At [sec]\n",
                             "\n\nGz\nGain: ", "shown as \"--\"."})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    // A font name here would mean that the font table was read as text.
    EXPECT_FALSE(text.contains(QStringLiteral("Arial")));
}
