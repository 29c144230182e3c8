/*
 * Checks the line format of configuration files in both directions. BuildConfigFileLines turns a
 * ConfigFileValues into lines, and ParseConfigFileLines fills one from lines, guided by a context
 * that decides which family lines count. The tests go from the writer alone, through single lines
 * and files on disk, to a round trip. A value that is not set gives no line, and a refused read
 * reports an error and leaves the caller's values as they were.
 */
#include "params/config_file_data.h"

#include "common/text_file.h"
#include "common/vb.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// NMQZ_TEST_SOURCE_DIR has to be a string literal, because it is joined to the path by placing the
// two literals side by side.
QString dataFile(const char *name)
{
    // The fixtures lie in the source tree, whatever folder the tests run in.
    return QStringLiteral(NMQZ_TEST_SOURCE_DIR "/params/data/") + QLatin1String(name);
}

// For lines that are expected to be accepted. A refusal is recorded as a test failure, but the
// function still returns, with values that hold nothing from the lines. The default context is the
// one that reads the QZ lines and skips the QZM ones. Tests that expect a refusal call
// ParseConfigFileLines themselves.
ConfigFileValues parseLines(const QStringList &lines, ConfigReadContext ctx = {true, false})
{
    ConfigFileValues v;
    ConfigReadError e;
    EXPECT_TRUE(ParseConfigFileLines(lines, ctx, v, e)) << e.text.toStdString();
    return v;
}

} // namespace

TEST(ConfigFileData, WriterFormsEveryKindOfValue)
{
    ConfigFileValues v;
    // Field texts are made clean but not reformatted: "12,5" becomes 12.5, "n/a" becomes an empty
    // value and "0.50" keeps its last zero.
    v.fields[0] = QStringLiteral("12,5");
    v.fields[1] = QStringLiteral("n/a");
    v.fields[6] = QStringLiteral("0.50");
    v.checks[23] = 1;
    v.lists[26] = {3, QStringLiteral("User curve")};
    v.lists[79] = {-1, QStringLiteral("")};
    // The sixteen curve values go to the indices from 51 on, so curve[1] is written as
    // Cfg_Param-52 = 12.50. They are written with two decimals.
    for (int i = 0; i < 16; ++i)
        v.curve[i] = i == 1 ? 12.5f : 0.0f;
    // The first mask goes to index 68 and the second to 69. 65536 needs more than 16 bits and must
    // be written in full.
    v.masks = {65536, 5};
    // Unlike the field texts, these limits are brought to two decimals: "10" is written as 10.00
    // and "2,5" as 2.50, while an empty text stays empty.
    v.digOutLimits = {QStringLiteral("10"), QStringLiteral(""), QStringLiteral("2,5")};
    v.options[81] = {2, QStringLiteral("Double Acting")};
    v.actSize = CfgCodeText{0, QStringLiteral("Don't Know")};
    v.fourMaPosition = CfgCodeText{1, QStringLiteral("Open")};
    // OFF is written as an empty value, which the reader takes back as an empty text.
    v.stability = QStringLiteral("OFF");
    v.pressureFallBack = -1;
    v.calib[60] = QStringLiteral("100");
    v.calib[203] = QStringLiteral("");
    v.dynOffMap = 1;
    v.actType = 2;
    v.verSwStr = QStringLiteral("QZ_2.4.000");

    const QStringList lines = BuildConfigFileLines(v);
    // The lists are compared whole, so the order of the lines counts as well as their content. It
    // is the writer's own order and not that of assignment or index: Cfg_ParamID-203 comes before
    // Cfg_ParamID-193, and ActType and the version close the file.
    const QStringList expected{
        QStringLiteral("Cfg_Param-0 = 12.5"),
        QStringLiteral("Cfg_Param-1 = "),
        QStringLiteral("Cfg_Param-6 = 0.50"),
        QStringLiteral("Cfg_Param-23 = 1"),
        QStringLiteral("Cfg_Param-26 = 3  - User curve"),
        QStringLiteral("Cfg_Param-51 = 0.00"),
        QStringLiteral("Cfg_Param-52 = 12.50"),
        QStringLiteral("Cfg_Param-53 = 0.00"),
        QStringLiteral("Cfg_Param-54 = 0.00"),
        QStringLiteral("Cfg_Param-55 = 0.00"),
        QStringLiteral("Cfg_Param-56 = 0.00"),
        QStringLiteral("Cfg_Param-57 = 0.00"),
        QStringLiteral("Cfg_Param-58 = 0.00"),
        QStringLiteral("Cfg_Param-59 = 0.00"),
        QStringLiteral("Cfg_Param-60 = 0.00"),
        QStringLiteral("Cfg_Param-61 = 0.00"),
        QStringLiteral("Cfg_Param-62 = 0.00"),
        QStringLiteral("Cfg_Param-63 = 0.00"),
        QStringLiteral("Cfg_Param-64 = 0.00"),
        QStringLiteral("Cfg_Param-65 = 0.00"),
        QStringLiteral("Cfg_Param-66 = 0.00"),
        QStringLiteral("Cfg_Param-68 = 65536"),
        QStringLiteral("Cfg_Param-69 = 5"),
        QStringLiteral("Cfg_Param-72 = 10.00"),
        QStringLiteral("Cfg_Param-73 = "),
        QStringLiteral("Cfg_Param-74 = 2.50"),
        QStringLiteral("Cfg_Param-79 = -1  - "),
        QStringLiteral("Cfg_Param-81 = 2  - Double Acting"),
        QStringLiteral("Cfg_Param-84 = 0  - Don't Know"),
        QStringLiteral("Cfg_Param-92 = 1  - Open"),
        QStringLiteral("Cfg_Param-94 = "),
        QStringLiteral("Cfg_Param-198 = -1"),
        QStringLiteral("Cfg_ParamID-60 = 100"),
        QStringLiteral("Cfg_ParamID-203 = "),
        QStringLiteral("Cfg_ParamID-193 = 1"),
        QStringLiteral("ActType = 2"),
        QStringLiteral("VersSwStr = QZ_2.4.000"),
    };
    EXPECT_EQ(lines, expected);
}

TEST(ConfigFileData, ReaderTakesOneLineAtATime)
{
    // Field texts: a number with "," or ".", or nothing.
    EXPECT_EQ(parseLines({QStringLiteral("Cfg_Param-0 = 12,5")}).fields.at(0), QStringLiteral("12.5"));
    // The text is dropped but the field is still entered, with an empty value; at(0) would throw
    // if it were absent.
    EXPECT_EQ(parseLines({QStringLiteral("Cfg_Param-0 = abc")}).fields.at(0), QString());
    // A serial number keeps all its digits.
    EXPECT_EQ(parseLines({QStringLiteral("Cfg_ParamID-156 = 123456789")}).calib.at(156), QStringLiteral("123456789"));
    // Lists: the number before the first blank, the text after "  - " has no effect.
    EXPECT_EQ(parseLines({QStringLiteral("Cfg_Param-26 = 3  - Anything")}).lists.at(26).code, 3);
    // A list value that is no number gives the code -1, and the entry exists all the same.
    EXPECT_EQ(parseLines({QStringLiteral("Cfg_Param-26 = x  - Linear")}).lists.at(26).code, -1);
    // Check boxes: 1 is ticked, anything else not.
    EXPECT_EQ(parseLines({QStringLiteral("Cfg_Param-25 = 1")}).checks.at(25), 1);
    EXPECT_EQ(parseLines({QStringLiteral("Cfg_Param-25 = 2")}).checks.at(25), 0);
    // Stability control: 0 or no number is OFF (empty), else the number.
    EXPECT_EQ(*parseLines({QStringLiteral("Cfg_Param-94 = ")}).stability, QString());
    EXPECT_EQ(*parseLines({QStringLiteral("Cfg_Param-94 = 0")}).stability, QString());
    EXPECT_EQ(*parseLines({QStringLiteral("Cfg_Param-94 = 25")}).stability, QStringLiteral("25"));
    // Stores only take numbers (beside a line that gives a value: a file
    // that gives none is no configuration).
    const QString any = QStringLiteral("Cfg_Param-0 = 1");
    // Here a bad number leaves the value unset, unlike a field text, which becomes empty.
    EXPECT_FALSE(parseLines({any, QStringLiteral("Cfg_Param-52 = x")}).curve[1].has_value());
    EXPECT_DOUBLE_EQ(*parseLines({QStringLiteral("Cfg_Param-52 = 12.50")}).curve[1], 12.5);
    // Nothing but blanks stands before the separator, so there is no code to store.
    EXPECT_FALSE(parseLines({any, QStringLiteral("Cfg_Param-84 =   - x")}).actSize.has_value());
    // Pressure fall-back without a number selects nothing.
    EXPECT_EQ(*parseLines({QStringLiteral("Cfg_Param-198 = ")}).pressureFallBack, -1);
    // Actuator kind 0..3, anything else 0.
    EXPECT_EQ(*parseLines({any, QStringLiteral("ActType = 2")}).actType, 2);
    EXPECT_EQ(*parseLines({any, QStringLiteral("ActType = 7")}).actType, 0);
    // Ignored: a blank before the index, other case, an unknown index.
    const QStringList ignoredLines{QStringLiteral("Cfg_Param- 5 = 1"), QStringLiteral("cfg_param-5 = 1"),
                                   QStringLiteral("Cfg_Param-98 = 1"), QStringLiteral("Cfg_Param-5= 1"),
                                   QStringLiteral("garbage"), QString()};
    const ConfigFileValues ignored = parseLines(QStringList{any} + ignoredLines);
    // The one field comes from the line in "any", so none of the six others has been stored, not
    // even the one with index 5.
    EXPECT_EQ(ignored.fields.size(), 1u);
    // Alone, lines that only look like configuration lines are no
    // configuration: refused, the values left as they were.
    ConfigFileValues kept;
    kept.fields[3] = QStringLiteral("12.5");
    ConfigReadError why;
    EXPECT_FALSE(ParseConfigFileLines(ignoredLines, {true, false}, kept, why));
    EXPECT_EQ(why.kind, ConfigReadError::Kind::NoConfigLine);
    EXPECT_EQ(kept.fields.size(), 1u);
    // GetNumCfgParam is more lenient than the reader: it finds 5 in a line that the reader
    // ignores. A number from it therefore does not prove that the line counts. For the other
    // prefix it gives -1.
    EXPECT_EQ(GetNumCfgParam(QStringLiteral("Cfg_Param- 5 = 1")), 5);
    EXPECT_EQ(GetNumCfgParam(QStringLiteral("Cfg_ParamID-60 = 1")), -1);
    // Family lines follow the connected device.
    const QStringList familyLines{QStringLiteral("Cfg_ParamID-193 = 1"), QStringLiteral("Cfg_ParamID-203 = 17"),
                                  QStringLiteral("Cfg_ParamID-206 = 3"), QStringLiteral("Cfg_ParamID-207 = 1")};
    const ConfigFileValues qz = parseLines(familyLines, {true, false});
    EXPECT_EQ(qz.dynOffMap, 1);
    EXPECT_FALSE(qz.calib.count(203) || qz.calib.count(206) || qz.boardType);
    const ConfigFileValues qzm = parseLines(familyLines, {false, true});
    EXPECT_FALSE(qzm.dynOffMap.has_value());
    EXPECT_EQ(qzm.calib.at(203), QStringLiteral("17"));
    EXPECT_EQ(qzm.calib.at(206), QStringLiteral("3"));
    EXPECT_EQ(qzm.boardType, 1);
}

TEST(ConfigFileData, HandMadeFileInTheExactFormat)
{
    QStringList lines;
    // Stops the test if the file cannot be read, as the checks below would have nothing to work
    // on.
    ASSERT_TRUE(readTextFileLines(dataFile("hand_qz.qzk"), kConfigFileKind, lines));
    const ConfigFileValues v = parseLines(lines);
    EXPECT_EQ(v.fields.at(0), QStringLiteral("3.75")); // the later line wins
    EXPECT_EQ(v.fields.at(1), QStringLiteral("4.25"));
    EXPECT_EQ(v.fields.at(6), QStringLiteral("0.50"));
    // Field 9 is present with an empty text, while field 5 is not there at all. The reader keeps
    // these two cases apart.
    EXPECT_EQ(v.fields.at(9), QString());
    EXPECT_FALSE(v.fields.count(5));
    EXPECT_EQ(v.lists.at(48).code, 1);
    EXPECT_EQ(v.lists.at(79).code, -1);
    EXPECT_EQ(*v.masks[0], 5);
    EXPECT_EQ(*v.masks[1], 65536);
    EXPECT_EQ(*v.digOutLimits[2], QStringLiteral("2.50"));
    EXPECT_FALSE(v.digOutLimits[1].has_value());
    EXPECT_EQ(v.options.at(81).code, 1);
    EXPECT_EQ(v.actSize->code, 7);
    EXPECT_EQ(v.fourMaPosition->code, 1);
    EXPECT_EQ(*v.stability, QString());
    EXPECT_EQ(*v.qExit100, 1);
    EXPECT_EQ(*v.tQuickExit100, QStringLiteral("99.5"));
    EXPECT_EQ(*v.pressureFallBack, 1);
    EXPECT_EQ(*v.pressureSSD, 1);
    EXPECT_FALSE(v.calib.count(203)); // QZ device: the QZM line is skipped
    EXPECT_EQ(*v.dynOffMap, 1);
    EXPECT_EQ(*v.actType, 0);
    EXPECT_EQ(*v.verSwStr, QStringLiteral("QZ_2.4.000"));
}

TEST(ConfigFileData, BadLinesAreFoundWithTheirNumber)
{
    // The number is what e.number must hold after the refusal.
    struct Case {
        QString line;
        int number;
    };
    // The rows with 6 hold numbers that are too large: 99999, 40000 and the index 70000 exceed
    // 32767, the top of a signed 16-bit integer, 9999999999 exceeds 32 bits, and 300 exceeds a
    // byte. The row with 380 has a small number that is still not accepted for that line.
    const Case cases[] = {
        {QStringLiteral("Cfg_Param-84 = 99999  - LARGE"), 6},
        {QStringLiteral("Cfg_Param-26 = 40000  - x"), 6},
        {QStringLiteral("Cfg_Param-68 = 9999999999"), 6},
        {QStringLiteral("Cfg_Param-70000 = 1"), 6},
        {QStringLiteral("Cfg_ParamID-193 = 5"), 380},
        {QStringLiteral("Cfg_ParamID-207 = 300"), 6},
    };
    for (const Case &c : cases) {
        ConfigFileValues v;
        v.fields[0] = QStringLiteral("kept");
        ConfigReadError e;
        const ConfigReadContext ctx{c.number == 380, c.number != 380};
        // The good first line would set field 0 to 1, yet "kept" must still be there afterwards.
        // The reader may therefore hand over its values only once the whole input has been
        // accepted.
        EXPECT_FALSE(ParseConfigFileLines({QStringLiteral("Cfg_Param-0 = 1"), c.line}, ctx, v, e)) << c.line.toStdString();
        // Lines are counted from 1, so the second one is number 2.
        EXPECT_EQ(e.line, 2);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.text, c.line);
        EXPECT_EQ(v.fields.at(0), QStringLiteral("kept"));
    }

    QStringList lines;
    ASSERT_TRUE(readTextFileLines(dataFile("bad_line.qzk"), kConfigFileKind, lines));
    ConfigFileValues v;
    ConfigReadError e;
    EXPECT_FALSE(ParseConfigFileLines(lines, {}, v, e));
    EXPECT_EQ(e.line, 3);
}

// A file of which no line is a configuration value (a recording, a report,
// an empty file, a version line alone) is no configuration: refused as a
// whole, the values left as they were.
TEST(ConfigFileData, AFileWithoutAConfigurationLineIsRefused)
{
    // A list without lines and a list with one empty line are separate cases. The last row shows
    // that the prefix must match exactly: other case or a leading blank is enough to make a line
    // not count.
    const QList<QStringList> files = {
        {},
        {QString()},
        {QStringLiteral("27.790, 50, 50, 0, 12, 6.00, 2.50, 1.00,"),
         QStringLiteral("27.890, 50, 50, 0, 12, 6.00, 2.50, 1.00,")},
        {QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}"),
         QStringLiteral("\\pard Step Response Test\\par }")},
        {QStringLiteral("VersSwStr = QZ_2.4.000"), QStringLiteral("ActType = 1")},
        {QStringLiteral("cfg_param-5 = 1"), QStringLiteral(" Cfg_Param-5 = 1")},
    };
    for (const QStringList &lines : files) {
        SCOPED_TRACE(lines.join(u'|').toStdString());
        ConfigFileValues v;
        v.fields[0] = QStringLiteral("kept");
        ConfigReadError e;
        EXPECT_FALSE(ParseConfigFileLines(lines, {true, false}, v, e));
        EXPECT_EQ(e.kind, ConfigReadError::Kind::NoConfigLine);
        // Lines count from 1, so 0 says that the error belongs to the file as a whole and not to
        // one line.
        EXPECT_EQ(e.line, 0);
        EXPECT_EQ(v.fields.at(0), QStringLiteral("kept"));
        // One of the inputs does hold an ActType line, but its value must not get through when the
        // file is refused.
        EXPECT_FALSE(v.actType.has_value());
    }
}

TEST(ConfigFileData, WrittenLinesReadBackToTheSameLines)
{
    ConfigFileValues v;
    // These are the indices of the plain text fields. Each gets a different value, 3.75 for index
    // 3 for example, so a mix-up between two of them would show in the lines.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 31, 32, 33, 34, 40, 41, 42, 43, 44, 46, 75,
                  76, 77, 78})
        v.fields[int16_t(n)] = QString::number(n * 1.25);
    for (int n : {23, 24, 25, 45, 91})
        v.checks[int16_t(n)] = int16_t(n % 2);
    // The codes run from 0 to 3, as in 2 for index 26 and 3 for index 79, and each text names its
    // index.
    for (int n : {26, 48, 67, 70, 71, 79, 80})
        v.lists[int16_t(n)] = {int16_t(n % 4), QStringLiteral("text of %1").arg(n)};
    // Steps of 6.25 end at 93.75 and never need more than two decimals, so writing them with two
    // loses nothing.
    for (int i = 0; i < 16; ++i)
        v.curve[i] = i * 6.25;
    v.masks = {65536, 4464};
    // These are given with two decimals already, the form in which the writer puts them.
    v.digOutLimits = {QStringLiteral("10.00"), QStringLiteral("90.00"), QStringLiteral("2.50")};
    v.options[81] = {1, QStringLiteral("Single Acting")};
    v.options[85] = {-1, QString()};
    v.actSize = CfgCodeText{4, QStringLiteral("MEDIUM")};
    v.fourMaPosition = CfgCodeText{0, QStringLiteral("Close")};
    v.stability = QStringLiteral("25");
    v.qExit100 = 1;
    v.qExit0 = 0;
    v.tQuickExit100 = QStringLiteral("99.5");
    v.tQuickExit0 = QStringLiteral("0.5");
    v.pressureFallBack = 1;
    v.pressureSSD = 0;
    for (int32_t c : CfgCalibrationCodes())
        v.calib[c] = QString::number(c * 3);
    // Set after the loop, so these values hold even if the list of codes includes 203 or 206.
    // Together with boardType they belong to lines that only the {false, true} context reads.
    // dynOffMap is left unset because that context would skip its line and the round trip would
    // lose it.
    v.calib[203] = QStringLiteral("12");
    v.calib[206] = QStringLiteral("-4");
    v.boardType = 1;
    v.actType = 1;
    v.verSwStr = QStringLiteral("QZM_2.3.004");

    const QStringList first = BuildConfigFileLines(v);
    const ConfigFileValues back = parseLines(first, {false, true});
    // Lines are compared instead of values, so the texts behind the list codes, such as "text of
    // 26", have to survive the reading too.
    EXPECT_EQ(BuildConfigFileLines(back), first);
}
