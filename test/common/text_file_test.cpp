/*
 * Checks the conversion between Windows-1252 bytes and text, and the reading, replacing and
 * appending of files built on such bytes. Most file tests follow one path: write known old
 * content, make the next write fail, then compare the bytes or lines on disk with the old ones and
 * look for leftover files. The failures come from process-wide file size limits, folder
 * permissions, a full small filesystem or a device that refuses writes. Limits, signal handlers
 * and permissions are put back before the results are checked, so that a failed check cannot leave
 * them in force for later tests.
 */
#include "common/cp1252.h"
#include "common/text_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <thread>
#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    // The counter is an int because a char cannot reach 256, so the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
    EXPECT_EQ(text[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0xB0], QChar(0xB0));   // degree sign
    // A character with no place in the code page becomes a single question mark, so this direction
    // loses information without failing.
    EXPECT_EQ(toCp1252(QStringLiteral("\u4E2D")), QByteArray("?"));
}

using TextFile = NmqzTest;

TEST_F(TextFile, LinesAreWrittenWithCrLfAndReadWithAnyLineEnd)
{
    const QString f = tempPath(QStringLiteral("t.txt"));
    ASSERT_TRUE(writeTextFileLines(f, {QStringLiteral("a = 1"), QStringLiteral("20\u00B0C"), QString()}).ok);
    QFile raw(f);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows,
    // and the C would become part of it. The empty third string gives the last bare CRLF.
    EXPECT_EQ(raw.readAll(), QByteArray("a = 1\r\n20\xB0" "C\r\n\r\n"));
    raw.close();
    // One file mixes LF, CRLF and a lone CR, and its last line has no end at all. CRLF must count
    // as one line end, or an empty entry would appear between y and z.
    ASSERT_TRUE(writeBinaryFile(f, QByteArray("x\ny\r\nz\rw")).ok);
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(f, kGraphFileKind, lines));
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
    // The lines come to 28890 bytes with their CRLFs, about seven times the 4096 allowed below, so
    // the limit is met in the middle of the data.
    for (int i = 0; i < 2000; ++i)
        big << QStringLiteral("new line %1").arg(i);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // code under test can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary user may
    // raise the soft one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TextFileResult r = writeTextFileLines(f, big);
    // The limit goes back before the handler: in the other order, a write in between could still
    // raise a signal that ends the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok);
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(f, kGraphFileKind, lines));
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
    // Without write permission on the folder no file can be created or renamed in it, yet cfg.qzk
    // itself stays writable. A writer that opened the old file in place would therefore succeed
    // and fail this test.
    ASSERT_TRUE(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
    const TextFileResult r = writeTextFileLines(f, {QStringLiteral("new")});
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(f, kGraphFileKind, lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")}));
}
#endif

TEST_F(TextFile, FailedRewriteOverADirectoryNameKeepsEverything)
{
    // Works for every user: the target cannot be replaced because it is a
    // folder, so the temporary copy must not survive either.
    const QString target = tempPath(QStringLiteral("taken"));
    // The inner folder keeps the target from being empty, so it cannot simply be removed to make
    // way for the file.
    ASSERT_TRUE(QDir().mkpath(QDir(target).filePath(QStringLiteral("inner"))));
    EXPECT_FALSE(writeTextFileLines(target, {QStringLiteral("new")}).ok);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 0);
}

#ifdef Q_OS_UNIX
namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one in the comparisons.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST_F(TextFile, SaveOnAFullDiskKeepsTheOldFileAndNamesTheReason)
{
    // A real 64 kB filesystem filled to its last byte; a small save (it
    // fits in the write buffer) and large ones.
    const QString mnt = tempPath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    // The body gathers its findings in a string, since the ASSERT macros cannot return from a
    // function that yields a value. Empty text means that all checks held, and one run reports on
    // every size.
    const SmallFsRun run = onSmallFilesystem(mnt, 64, [&]() -> QString {
        const QString f = QDir(mnt).filePath(QStringLiteral("valve.qzk"));
        const QByteArray old("old 1\r\nold 2\r\n");
        if (!writeBinaryFile(f, old).ok)
            return QStringLiteral("the old file could not be written");
        // The disk is filled only after the old file exists, because its 14 bytes need room too.
        fillFilesystem(mnt);
        QString out;
        for (const int size : {100, 12000, 40000}) {
            const TextFileResult r = writeBinaryFile(f, QByteArray(size, 'n'));
            const QString at = QStringLiteral("[%1 bytes] ").arg(size);
            if (r.ok)
                out += at + QStringLiteral("reported as saved; ");
            if (!r.error.contains(QStringLiteral("No space left on device")) || !r.error.contains(f))
                out += at + QStringLiteral("message \"%1\"; ").arg(r.error);
            if (fileBytes(f) != old)
                out += at + QStringLiteral("old file now holds %1 bytes; ").arg(fileBytes(f).size());
            // Hidden files are listed as well, so a temporary copy with a dot name would show up.
            // Sorting by name makes the comparison independent of directory order.
            const QStringList left = QDir(mnt).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            if (left != QStringList({QStringLiteral("filler"), QStringLiteral("valve.qzk")}))
                out += at + QStringLiteral("files left: %1; ").arg(left.join(u','));
        }
        return out;
    });
    NMQZ_SMALL_FS_RUN(run);
}

TEST_F(TextFile, SmallSaveOverTheFileSizeLimitKeepsTheOldFile)
{
    // Where no filesystem can be mounted, a file size limit fails a small
    // write the same way: only when the written bytes reach the file.
    const QString f = tempPath(QStringLiteral("valve.qzk"));
    const QByteArray old("old 1\r\nold 2\r\n");
    ASSERT_TRUE(writeBinaryFile(f, old).ok);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 50 lies between the 14 bytes of the old file and the 100 of the new one.
    small.rlim_cur = 50;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TextFileResult r = writeBinaryFile(f, QByteArray(100, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(f) && r.error.contains(QStringLiteral("File too large"))) << r.error.toStdString();
    EXPECT_EQ(fileBytes(f), old);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("valve.qzk")});
}

TEST_F(TextFile, AppendOnAFullDiskKeepsEveryReportedLineAndNoTornOne)
{
    const QString mnt = tempPath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    const SmallFsRun run = onSmallFilesystem(mnt, 64, [&]() -> QString {
        const QString log = QDir(mnt).filePath(QStringLiteral("NMQZ.log"));
        // 4000 bytes: the file's last page has room for one line more.
        QByteArray expected(3998, 'o');
        expected += "\r\n";
        if (!writeBinaryFile(log, expected).ok)
            return QStringLiteral("the log could not be started");
        fillFilesystem(mnt);
        TextFileResult r;
        int written = 0;
        for (int i = 0; i < 200; ++i) {
            // The text is padded to 58 characters, 60 bytes with CRLF. With pages of 4096 bytes,
            // the first append ends at 4060, while the second would end at 4120: only 36 of its
            // bytes fit, which is the torn line this test looks for.
            const QString line = QStringLiteral("message %1 ").arg(i, 4, 10, QLatin1Char('0')).leftJustified(58, u'.');
            r = appendTextLine(log, line);
            if (!r.ok)
                break;
            ++written;
            // Only lines reported as written are added, so the comparison below finds both a
            // reported line that is lost and a piece of the refused one.
            expected += line.toLatin1() + "\r\n";
        }
        QString out;
        if (r.ok)
            out += QStringLiteral("every append reported as written on a full disk; ");
        if (!r.error.contains(QStringLiteral("No space left on device")) || !r.error.contains(log))
            out += QStringLiteral("message \"%1\"; ").arg(r.error);
        if (fileBytes(log) != expected)
            out += QStringLiteral("%1 lines reported, file holds %2 bytes instead of %3; ")
                       .arg(written)
                       .arg(fileBytes(log).size())
                       .arg(expected.size());
        return out;
    });
    NMQZ_SMALL_FS_RUN(run);
}

TEST_F(TextFile, AppendToAFullDeviceSaysWhy)
{
    // /dev/full fails every write with "No space left on device" on any
    // Linux machine, containers included.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "skipped: this system has no /dev/full";
    const TextFileResult r = appendTextLine(QStringLiteral("/dev/full"), QStringLiteral("a line"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("/dev/full: No space left on device"));
}
#endif

// A file whose size is not known beforehand (a pipe) is refused while it
// is read, once it passes what its kind holds: memory stays bounded.
TEST_F(TextFile, StreamBeyondItsKindIsRefusedWhileRead)
{
#ifdef Q_OS_LINUX
    const QString fifo = tempPath(QStringLiteral("stream.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    signal(SIGPIPE, SIG_IGN); // the reader stops before the writer ends
    // Opening a pipe blocks until its other end is opened too, so the writer needs a thread of its
    // own.
    std::thread writer([&] {
        QFile w(fifo);
        if (!w.open(QIODevice::WriteOnly))
            return;
        const QByteArray line = QByteArray(1000, 'x') + "\r\n";
        for (int i = 0; i < 3000 && w.write(line) == line.size(); ++i) {
        }
    });
    QStringList lines;
    QString why;
    EXPECT_FALSE(readTextFileLines(fifo, kIniFileKind, lines, &why));
    EXPECT_TRUE(why.startsWith(fifo + QStringLiteral(": "))) << qPrintable(why);
    EXPECT_TRUE(why.contains(QStringLiteral("more than an ini file holds (at most 1048576 bytes)"))) << qPrintable(why);
    // The checks above are EXPECT, not ASSERT: leaving the test before this join would destroy a
    // running thread object and terminate the program.
    writer.join();
#else
    GTEST_SKIP() << "pipes in the file system are made on Linux only";
#endif
}

TEST_F(TextFile, HugeLineFailsTheReadAndNamesTheLine)
{
    // Configuration, probe values and ini files are read through this: a
    // 50 MB line is refused from its bytes, before it becomes text.
    const QString f = tempPath(QStringLiteral("huge.qzk"));
    QByteArray bytes = "a = 1\r\nb = 2\r\n";
    bytes += QByteArray(50'000'000, '9');
    ASSERT_TRUE(writeBinaryFile(f, bytes).ok);
    // The entry put in beforehand shows that a refused read leaves the caller's list untouched,
    // although two good lines came before the huge one.
    QStringList lines{QStringLiteral("before")};
    QString why;
    EXPECT_FALSE(readTextFileLines(f, kGraphFileKind, lines, &why));
    EXPECT_EQ(why, f + QStringLiteral(": line 3 is longer than 65536 characters"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("before")});
    // The longest line allowed still reads.
    ASSERT_TRUE(writeBinaryFile(f, QByteArray(65536, 'x') + "\r\nend").ok);
    ASSERT_TRUE(readTextFileLines(f, kGraphFileKind, lines));
    // Two entries, not three: a successful read replaces what the list held.
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("end"));
}
