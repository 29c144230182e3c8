// The data recording line and file: "." whatever the locale, ", " after
// every field, monotonic elapsed time, each record on disk at once.
#include "common/app_paths.h"
#include "graphs/data_record_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

class DataRecordFileTest : public NmqzTest {};

struct CommaLocale {
    QLocale saved;
    CommaLocale() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    ~CommaLocale() { QLocale::setDefault(saved); }
};

TEST_F(DataRecordFileTest, LineUsesPointUnderACommaLocale)
{
    CommaLocale comma;
    const std::array<float, 8> v{45.67f, 50.5f, 0.25f, 1.5f, 2.125f, -0.5f, 9, 9};
    EXPECT_EQ(dataRecordLine(1.5, v).toStdString(), "1.500, 45.67, 50.5, 4.830002, 0.25, 1.50, 2.13, -0.50, ");
    EXPECT_EQ(dataRecordLine(0, {}).toStdString(), "0.000, 0, 0, 0, 0, 0.00, 0.00, 0.00, ");
    // Past a day of recording the seconds keep counting up.
    EXPECT_TRUE(dataRecordLine(86400.25, {}).startsWith("86400.250, "));
}

TEST_F(DataRecordFileTest, RelativeNameLivesInTheWorkingFolder)
{
    // The folder the user started the program from, not the program's own.
    const QString work = tempPath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    const QString rel = dataRecordPath("./DataRec.csv");
    QDir::setCurrent(saved);
    EXPECT_EQ(rel, QDir::cleanPath(QDir(work).canonicalPath() + "/DataRec.csv"));
    EXPECT_NE(rel, QDir::cleanPath(programFolder() + "/DataRec.csv"));
    const QString abs = tempPath("x.csv");
    EXPECT_EQ(dataRecordPath(abs), abs);
}

TEST_F(DataRecordFileTest, EachRecordIsOnDiskAndTimeIsFromTheClock)
{
    double now = 1000.0;
    DataRecordFile f;
    f.setClock([&] { return now; });
    const QString path = tempPath("rec.csv");
    QString error;
    ASSERT_TRUE(f.open(path, error)) << error.toStdString();
    now = 1000.05;
    ASSERT_TRUE(f.write({1, 2, 3, 4, 5, 6, 7, 8}, error));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("0.050, 1, 2, 1, 3, 4.00, 5.00, 6.00, \r\n")); // still open: flushed
    f.close();
    QString err2;
    EXPECT_FALSE(f.write({}, err2));
    EXPECT_FALSE(f.open(tempPath("no/such/folder/x.csv"), err2));
    EXPECT_FALSE(err2.isEmpty());
}

TEST_F(DataRecordFileTest, FullDiskKeepsWholeRecordsAndSaysWhy)
{
    // A real 64 kB filesystem, filled while the recording runs: every
    // record reported as written is in the file whole, and the one that
    // did not fit leaves nothing of itself.
    const QString mnt = tempPath("small");
    ASSERT_TRUE(QDir().mkpath(mnt));
    const SmallFsRun run = onSmallFilesystem(mnt, 64, [&]() -> QString {
        const QString path = QDir(mnt).filePath("rec.csv");
        double now = 0;
        DataRecordFile f;
        f.setClock([&] { return now; });
        QString error;
        if (!f.open(path, error))
            return "not opened: " + error;
        QByteArray expected;
        const std::array<float, 8> v{12.5f, 50.25f, 3, 4, 5, 6, 0, 0};
        for (int i = 0; i < 70; ++i) { // 70 records of 51 bytes: the first page nearly full
            now += 0.05;
            if (!f.write(v, error))
                return "record before the disk was filled: " + error;
            expected += (dataRecordLine(now, v) + "\r\n").toLatin1();
        }
        fillFilesystem(mnt);
        bool failed = false;
        for (int i = 0; i < 200 && !failed; ++i) {
            now += 0.05;
            if (f.write(v, error))
                expected += (dataRecordLine(now, v) + "\r\n").toLatin1();
            else
                failed = true;
        }
        f.close();
        QString out;
        if (!failed)
            out += "every record reported as written on a full disk; ";
        if (error != path + ": No space left on device")
            out += "message \"" + error + "\"; ";
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const QByteArray got = in.readAll();
        if (got != expected)
            out += QString("file holds %1 bytes, %2 reported; last bytes \"%3\"")
                       .arg(got.size())
                       .arg(expected.size())
                       .arg(QString::fromLatin1(got.right(20)));
        return out;
    });
    NMQZ_SMALL_FS_RUN(run);
}

TEST_F(DataRecordFileTest, RecordOnAFullDeviceSaysWhy)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "skipped: this system has no /dev/full";
    DataRecordFile f;
    QString error;
    ASSERT_TRUE(f.open("/dev/full", error)) << error.toStdString();
    EXPECT_FALSE(f.write({}, error));
    EXPECT_EQ(error, "/dev/full: No space left on device");
}

} // namespace
