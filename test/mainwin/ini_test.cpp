// The ini file "NMQZ.ini" beside the program: defaults, the three keys and
// what happens with values that do not fit.
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "mainwin/startup.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Fixture for the tests that put a file at IniFileName(), let LeggiIni() read it and compare
// gNpGraph, gTGraph232 and gTGraphHart with the expected values. The three globals outlive a
// single read, so what an earlier read or assignment left in them is part of each test's starting
// state.
class IniFile : public NmqzTest {
protected:
    // Gives an empty array both for an empty file and for one that cannot be opened, so a
    // comparison with expected text fails in either case.
    QByteArray fileBytes() const
    {
        QFile f(IniFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

const QByteArray kDefaultFile = "#npgraph=30000\r\n#tgraph232=2\r\n#tgraphhart=11\r\n";

TEST_F(IniFile, MissingOrEmptyFileIsWrittenWithTheDefaults)
{
    // The test removes and overwrites this file, so it must stop here unless the name lies in the
    // test's own folder.
    ASSERT_TRUE(IniFileName().startsWith(folder()));
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty file" : "no file");
        QFile::remove(IniFileName());
        if (empty) {
            ASSERT_TRUE(writeTextFile(IniFileName(), QString()).ok);
        }
        // None of these is a default, so the checks below pass only if LeggiIni() sets the
        // defaults itself and writes those, not 5, 6 and 7, to the file.
        gNpGraph = 5;
        gTGraph232 = 6;
        gTGraphHart = 7;
        LeggiIni();
        EXPECT_EQ(gNpGraph, 30000);
        EXPECT_EQ(gTGraph232, 2);
        EXPECT_EQ(gTGraphHart, 11);
        EXPECT_EQ(fileBytes(), kDefaultFile);
    }
}

TEST_F(IniFile, LinesReadByKey)
{
    // The keys differ in strictness: a rate takes the first word, so "5 fast" gives 5, while "1000
    // points" is refused as a point count. An unusable value such as "x" is skipped and reading
    // goes on to 13, but a number beyond its type ends the reading: 40000 exceeds the int16_t
    // limit of 32767, so 2000 from the line before stays and the 30 after it is not reached.
    const struct {
        const char *name;
        QStringList lines;
        int32_t npGraph;
        int16_t t232, tHart;
    } cases[] = {
        {"all three", {"#npgraph=1000", "#tgraph232=4", "#tgraphhart=20"}, 1000, 4, 20},
        {"first word of a rate", {"#tgraph232=5 fast"}, 30000, 5, 11},
        {"point count followed by a word", {"#npgraph=1000 points"}, 30000, 2, 11},
        {"point count between blanks", {"#npgraph= 1500 "}, 1500, 2, 11},
        {"key in capitals", {"#NPGRAPH=1000", "#TGRAPH232=4"}, 30000, 2, 11},
        {"key without a value", {"#npgraph=", "#tgraphhart="}, 30000, 2, 11},
        {"later valid line wins", {"#tgraphhart=12", "#tgraphhart=x", "#tgraphhart=13"}, 30000, 2, 13},
        {"fraction rounds half to even", {"#tgraph232=2.5", "#tgraphhart=3.5"}, 30000, 2, 4},
        {"other lines ignored", {"; comment", "npgraph=7", " #tgraph232=9"}, 30000, 2, 11},
        {"zero and negative keep the defaults", {"#npgraph=0", "#tgraph232=-3", "#tgraphhart=0"}, 30000, 2, 11},
        {"rate too large stops the reading",
         {"#npgraph=2000", "#tgraph232=40000", "#tgraphhart=30"}, 2000, 2, 11},
        {"point count too large stops the reading", {"#tgraph232=3", "#npgraph=99999999999", "#tgraphhart=30"}, 30000,
         3, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeTextFileLines(IniFileName(), c.lines).ok);
        // Each read must start again from the defaults: the first case leaves 1000, 4 and 20, yet
        // the second, which has only a rate line, expects 30000 and 11 for the other two.
        LeggiIni();
        EXPECT_EQ(gNpGraph, c.npGraph);
        EXPECT_EQ(gTGraph232, c.t232);
        EXPECT_EQ(gTGraphHart, c.tHart);
    }
}

TEST_F(IniFile, WriterUsesTheCurrentValuesAndAFileThatCannotBeWrittenKeepsTheDefaults)
{
    // The writer takes its numbers from the globals, so they must already hold the defaults when a
    // default file is wanted.
    gNpGraph = 1234;
    gTGraph232 = 3;
    gTGraphHart = 9;
    ASSERT_TRUE(ScriviIniDefault(IniFileName()));
    EXPECT_EQ(fileBytes(), QByteArray("#npgraph=1234\r\n#tgraph232=3\r\n#tgraphhart=9\r\n"));

    // A directory in the way of the file: reading fails, writing fails, the
    // defaults stay, nothing raises, and the file and the reason are said.
    QFile::remove(IniFileName());
    // The remove above has to come first, because mkdir fails while a file of that name exists.
    // The globals still hold 1234, 3 and 9, so the defaults expected below must come from
    // LeggiIni().
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("NMQZ.ini")));
    ScriptedMsgBox boxes;
    LeggiIni();
    EXPECT_EQ(gNpGraph, 30000);
    EXPECT_EQ(gTGraph232, 2);
    EXPECT_EQ(gTGraphHart, 11);
    // Fatal on purpose, since the next check reads the first call.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QDir::toNativeSeparators(IniFileName()) + QStringLiteral(": ")))
        << qPrintable(boxes.calls()[0].text);
}

// The first start on a full disk: the default file is not written, the
// defaults are in force and the file and the reason are said.
TEST_F(IniFile, FullDiskAtTheFirstStartSaysTheFileAndTheReason)
{
    const QString mnt = tempPath(QStringLiteral("fs"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    // The first callback moves the program folder to the small file system, so IniFileName()
    // points there. The second collects each failed check as text and returns an empty string when
    // all hold.
    const SmallFsRun run = onFullDisk(
        mnt, [&] { setProgramFolderForTest(mnt); },
        [&]() -> QString {
            ScriptedMsgBox boxes;
            LeggiIni();
            const QString name = QDir::toNativeSeparators(IniFileName());
            QStringList out;
            if (gNpGraph != 30000 || gTGraph232 != 2 || gTGraphHart != 11)
                out << QStringLiteral("defaults not in force");
            // The text is looked at only when there is exactly one box. It must contain the name
            // and ": " but not end there, since that would mean no reason follows.
            if (boxes.calls().size() != 1)
                out << QStringLiteral("%1 boxes").arg(boxes.calls().size());
            else if (!boxes.calls()[0].text.contains(name + QStringLiteral(": ")) ||
                     boxes.calls()[0].text.endsWith(name + QStringLiteral(": ")))
                out << QStringLiteral("no file and reason: ") + boxes.calls()[0].text;
            // QFileInfo gives size 0 for a missing file too, so both no file and an empty one are
            // accepted.
            if (QFileInfo(IniFileName()).size() > 0)
                out << QStringLiteral("a part of the file was written");
            return out.join(QStringLiteral("; "));
        });
    NMQZ_SMALL_FS_RUN(run);
}

} // namespace
