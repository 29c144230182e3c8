#include "common/cp1252.h"
#include "common/text_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
    EXPECT_EQ(text[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0xB0], QChar(0xB0));   // degree sign
    EXPECT_EQ(toCp1252(QStringLiteral("\u4E2D")), QByteArray("?"));
}

using TextFile = NmqzTest;

TEST_F(TextFile, LinesAreWrittenWithCrLfAndReadWithAnyLineEnd)
{
    const QString f = tempPath(QStringLiteral("t.txt"));
    ASSERT_TRUE(writeTextFileLines(f, {QStringLiteral("a = 1"), QStringLiteral("20\u00B0C"), QString()}).ok);
    QFile raw(f);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), QByteArray("a = 1\r\n20\xB0" "C\r\n\r\n"));
    raw.close();
    ASSERT_TRUE(writeBinaryFile(f, QByteArray("x\ny\r\nz\rw")).ok);
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(f, lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w")}));
}

#ifdef Q_OS_UNIX
TEST_F(TextFile, WriteThatFailsHalfwayLeavesTheOldFileWhole)
{
    // A file size limit makes the write fail part of the way through, for
    // every user (the superuser included).
    const QString f = tempPath(QStringLiteral("cfg.qzk"));
    ASSERT_TRUE(writeTextFileLines(f, {QStringLiteral("old 1"), QStringLiteral("old 2")}).ok);
    QStringList big;
    for (int i = 0; i < 2000; ++i)
        big << QStringLiteral("new line %1").arg(i);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TextFileResult r = writeTextFileLines(f, big);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok);
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(f, lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")}));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("cfg.qzk")});
}

TEST_F(TextFile, FailedRewriteInAReadOnlyFolderLeavesTheOldFileWhole)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const QString sub = tempPath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString f = QDir(sub).filePath(QStringLiteral("cfg.qzk"));
    ASSERT_TRUE(writeTextFileLines(f, {QStringLiteral("old 1"), QStringLiteral("old 2")}).ok);
    ASSERT_TRUE(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
    const TextFileResult r = writeTextFileLines(f, {QStringLiteral("new")});
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(f, lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")}));
}
#endif

TEST_F(TextFile, FailedRewriteOverADirectoryNameKeepsEverything)
{
    // Works for every user: the target cannot be replaced because it is a
    // folder, so the temporary copy must not survive either.
    const QString target = tempPath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(QDir(target).filePath(QStringLiteral("inner"))));
    EXPECT_FALSE(writeTextFileLines(target, {QStringLiteral("new")}).ok);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 0);
}
