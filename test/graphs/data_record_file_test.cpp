// The data recording line and file: "." whatever the locale, ", " after
// every field, monotonic elapsed time, each record on disk at once.
#include "common/app_paths.h"
#include "graphs/data_record_file.h"
#include "test_support.h"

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

TEST_F(DataRecordFileTest, RelativeNameLivesInTheDataFolder)
{
    EXPECT_EQ(dataRecordPath("./DataRec.csv"), QDir::cleanPath(programFolder() + "/DataRec.csv"));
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

} // namespace
