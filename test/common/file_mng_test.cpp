/*
 * Checks the name tests made before a file is opened or saved, using real paths and a scripted
 * message box, so that both the returned answer and the boxes shown to the user can be compared.
 */
#include "common/file_mng.h"
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

using FileMng = NmqzTest;

TEST_F(FileMng, OpenableAndExisting)
{
    const QString f = tempPath(QStringLiteral("a.qzk"));
    ASSERT_TRUE(writeTextFileLines(f, {QStringLiteral("x")}).ok);
    EXPECT_TRUE(FileApribile(f));
    EXPECT_TRUE(EsisteFile(f));
    EXPECT_FALSE(FileApribile(QStringLiteral("   ")));
    EXPECT_FALSE(FileApribile(QString()));
    EXPECT_FALSE(FileApribile(tempPath(QStringLiteral("none.qzk"))));
    // A folder is where the two tests differ: it exists, yet it cannot be opened as a file.
    EXPECT_FALSE(FileApribile(folder()));
    EXPECT_TRUE(EsisteFile(folder()));
    EXPECT_FALSE(EsisteFile(tempPath(QStringLiteral("none.qzk"))));
    EXPECT_FALSE(EsisteFile(QString()));
}

TEST_F(FileMng, NewFileIsCheckedWithoutLeavingAFileBehind)
{
    ScriptedMsgBox box;
    const QString f = tempPath(QStringLiteral("new.qzk"));
    EXPECT_TRUE(VerificaNuovoFile(f));
    EXPECT_FALSE(QFile::exists(f)); // a cancelled save leaves nothing
    EXPECT_TRUE(box.calls().empty());

    // A blank name is refused without a box, while a name that cannot be created, as below, costs
    // exactly one critical box.
    EXPECT_FALSE(VerificaNuovoFile(QStringLiteral("  ")));
    EXPECT_TRUE(box.calls().empty());

    EXPECT_FALSE(VerificaNuovoFile(tempPath(QStringLiteral("no/such/folder/x.qzk"))));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("Invalid file name"));
    EXPECT_EQ(box.calls()[0].style, 16);

    box.clear();
    EXPECT_FALSE(VerificaNuovoFile(folder()));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("Invalid file name"));
}

TEST_F(FileMng, ExistingFileAsksBeforeOverwriting)
{
    const QString f = tempPath(QStringLiteral("old.qzk"));
    ASSERT_TRUE(writeTextFileLines(f, {QStringLiteral("keep")}).ok);
    ScriptedMsgBox box;
    // Answers are used in the order queued, so the first call gets No and returns false, the
    // second gets Yes and returns true.
    box.answer(vbNo);
    box.answer(vbYes);
    EXPECT_FALSE(VerificaNuovoFile(f));
    EXPECT_TRUE(VerificaNuovoFile(f));
    ASSERT_EQ(box.calls().size(), 2u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("File Already Exist, OverWrite?"));
    EXPECT_EQ(box.calls()[0].style, 4);
    EXPECT_EQ(box.calls()[0].title, QString());
    // Even after the Yes the old content must still be there: the check only asks and must not
    // truncate the file.
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(f, kGraphFileKind, lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("keep")});
}
