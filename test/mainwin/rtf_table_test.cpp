/*
 * Compares the RTF text that CreaTabellaRtf returns with an expected string joined from fixed
 * pieces. Those pieces are a head, the title, the end of the title cell, one paragraph per label
 * and value pair, and a tail that closes the table row. The pieces only fit in this order, because
 * each one closes a brace group that the one before it left open. The remaining tests cover empty
 * input, escaping and a value list shorter than the label list.
 */
#include "mainwin/rtf_table.h"

#include "common/vb.h"

#include <gtest/gtest.h>

namespace {

// Ends in a control word with its group still open, so a title needs a blank in front: "T" is
// expected as " T". An empty title adds nothing, since the brace that opens kAfterTitle ends the
// control word.
const QString kHead = QStringLiteral(
    "{\\f2\\fs22\\lang2057\\langfe1040\\langnp2057\r\n"
    "\\par }{\\b\\f2\\lang2057\\langfe1040\\langnp2057    }{\\f2\\lang2057\\langfe1040\\langnp2057");
const QString kAfterTitle =
    QStringLiteral("}{\\lang2057\\langfe1040\\langnp2057  \\cell }{\\f2\\fs22\\lang2057\\langfe1040\\langnp2057\r\n");
const QString kTail = QStringLiteral(
    "\\par }{\\ul\\lang2057\\langfe1040\\langnp2057 \\cell }\\pard \\ql \\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum"
    "\\faauto\\adjustright\\rin0\\lin0 {\\ul\\lang2057\\langfe1040\\langnp2057 \\trowd \\trgaph70\\trrh709\\trleft-70"
    "\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 \\trbrdrb\r\n"
    "\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 \\trftsWidth1"
    "\\trautofit1\\trpaddl70\\trpaddr70\\trpaddfl3\\trpaddfr3 \\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs"
    "\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10\r\n"
    "\\cltxlrtb\\clftsWidth3\\clwWidth3310 \\cellx3240\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 "
    "\\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 \\cltxlrtb\\clftsWidth3\\clwWidth6468 \\cellx9708\\row }"
    "\\pard\r\n"
    "\\ql \\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0 ");
// The last blank only ends the control word, so a value keeps its own leading blank: " Cut Off" is
// expected after two blanks.
const QString kValueOpen = QStringLiteral("}{\\i\\f2\\fs22\\lang2057\\langfe1040\\langnp2057 ");
const QString kValueClose = QStringLiteral("}{\\f2\\fs22\\lang2057\\langfe1040\\langnp2057 \r\n");

// Starts and ends inside an open plain group, which lets lines follow each other in any number.
// The label must already carry the blank that ends \par.
QString line(const QString &label, const QString &value)
{
    return QStringLiteral("\\par") + label + QStringLiteral("\r\n") + kValueOpen + value + kValueClose;
}

} // namespace

TEST(CreaTabellaRtf, TravelControlRowExactly)
{
    const QStringList labels{QStringLiteral("      Function     : "), QString(), QString(),
                             QStringLiteral("      At position  : ")};
    const QStringList values{QStringLiteral(" Cut Off"), QString(), QStringLiteral(" 12.50%"), QString()};
    // the title after its blank separator
    const QString expected = kHead + QStringLiteral("  TRAVEL CONTROL") + kAfterTitle +
                             // a label after \par gets the blank that ends the control word
                             line(QStringLiteral("       Function     : "), QStringLiteral(" Cut Off")) +
                             QStringLiteral("\\par\r\n") +
                             // only a value: no label, no blank
                             line(QString(), QStringLiteral(" 12.50%")) +
                             // a label with an empty value: an empty italic group
                             line(QStringLiteral("       At position  : "), QString()) + kTail;
    EXPECT_EQ(CreaTabellaRtf(QStringLiteral(" TRAVEL CONTROL"), labels, values).toStdString(), expected.toStdString());
}

TEST(CreaTabellaRtf, OneEmptyPairAndEmptyTitle)
{
    // One pair of empty strings still gives a bare paragraph, while empty lists give none.
    EXPECT_EQ(CreaTabellaRtf(QString(), {QString()}, {QString()}),
              kHead + kAfterTitle + QStringLiteral("\\par\r\n") + kTail);
    EXPECT_EQ(CreaTabellaRtf(QStringLiteral("T"), {}, {}), kHead + QStringLiteral(" T") + kAfterTitle + kTail);
}

TEST(CreaTabellaRtf, TextsAreEscaped)
{
    // The two UTF-8 bytes c2 b0 are one character, the degree sign, and come out as the single
    // escape \'b0.
    const QString got = CreaTabellaRtf(QStringLiteral("A{B}"), {QStringLiteral("\\par evil}{\\b")},
                                       {QString::fromUtf8("3\xc2\xb0 {x}\\")});
    EXPECT_EQ(got, kHead + QStringLiteral(" A\\{B\\}") + kAfterTitle +
                       line(QStringLiteral(" \\\\par evil\\}\\{\\\\b"), QStringLiteral("3\\'b0 \\{x\\}\\\\")) + kTail);
}

TEST(CreaTabellaRtf, FewerValuesThanLabelsIsSubscriptError)
{
    try {
        CreaTabellaRtf(QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1")});
        // Reached only if nothing was thrown; an exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "no error";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, 9);
    }
}
