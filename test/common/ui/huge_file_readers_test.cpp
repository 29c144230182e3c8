// A huge file picked by mistake: every text reader of the tool refuses a
// file far larger than its kind of file, by its size, before reading it,
// and says the file, its size and why; a file that is there is never "not
// found". The memory each refusal takes is bounded far below the file (a
// reader that read the file whole, or a large part of it, before refusing
// it fails); its time is printed only (the machine is shared).
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/ui/forms.h"
#include "device/ui/frm_table.h"
#include "graphs/graph_data_file.h"
#include "graphs/probe_values_file.h"
#include "mainwin/startup.h"
#include "params/ui/config_file.h"
#include "params/ui/params_ui.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>

namespace {

// The process's peak resident memory (kB) since the last reset, or -1.
qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak over from the memory in use now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

qint64 currentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

class HugeFileReaders : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        InstallParamsWindows();
    }
    ScriptedMsgBox boxes;
    QString lastBox() const { return boxes.calls().empty() ? QString() : boxes.calls().back().text; }
};

TEST_F(HugeFileReaders, EveryReaderRefusesA2GBFileByItsSizeAndSaysWhy)
{
    constexpr qint64 kSize = qint64(2) << 30;
    constexpr qint64 kMaxGrowthKb = 64 * 1024;
    const QString path = tempPath(QStringLiteral("huge.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kSize)); // sparse: no disk taken
    }
    // The ini file is the one beside the program.
    ASSERT_TRUE(QFile::link(path, IniFileName()) || QFile::copy(path, IniFileName()));
    ASSERT_EQ(QFileInfo(IniFileName()).size(), kSize);

    struct Reader {
        const char *name;
        const char *kind;
        std::function<QString()> read; // the message the user gets
    } readers[] = {
        {"configuration (File > Load)", "a configuration file",
         [&] {
             CaricaParametriQZK(path);
             return lastBox();
         }},
        {"curve table (curve window Load)", "a curve table",
         [&] {
             form<FrmTable>().CaricaCurvaHV(path);
             return lastBox();
         }},
        {"theoretical curve", "a theoretical curve",
         [&] {
             form<FrmTable>().CaricaCurvaTeorica(path);
             return lastBox();
         }},
        {"probe values", "a probe values file",
         [&] {
             ProbeValues v;
             ProbeLoadError e;
             loadProbeValuesFile(path, 0, v, e);
             return e.description;
         }},
        {"graph", "a graph file",
         [&] {
             GraphFileData d;
             GraphFileLoadError e;
             loadGraphFile(path, 0, d, e);
             return e.message;
         }},
        {"test (step response)", "a graph file",
         [&] {
             GraphFileData d;
             GraphFileLoadError e;
             loadGraphFile(path, 1, d, e);
             return e.message;
         }},
        {"ini", "an ini file",
         [&] {
             LeggiIni();
             return lastBox();
         }},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        const QString file = QDir::toNativeSeparators(
            QString::fromLatin1(r.kind) == QLatin1String("an ini file") ? IniFileName() : path);
        resetPeak();
        const qint64 before = currentKb();
        QElapsedTimer t;
        t.start();
        const QString message = r.read();
        const qint64 ms = t.elapsed();
        const qint64 peak = peakKb();
        std::printf("[ measure ] %-32s %6lld ms, peak memory %+lld kB\n", r.name, static_cast<long long>(ms),
                    static_cast<long long>(peak - before));
        // Far less than the file: it was refused before it was read (the
        // bound leaves room for the windows a reader opens the first time).
        if (peak >= 0 && before >= 0)
            EXPECT_LT(peak - before, kMaxGrowthKb) << "peak memory grew by " << peak - before << " kB";
        EXPECT_TRUE(message.contains(file + QStringLiteral(": 2147483648 bytes, more than ") + QLatin1String(r.kind)))
            << qPrintable(message);
        EXPECT_FALSE(message.contains(QStringLiteral("not found"), Qt::CaseInsensitive)) << qPrintable(message);
        EXPECT_FALSE(message.contains(QStringLiteral("Not exists"))) << qPrintable(message);
    }
    // The ini file the user has is left as it is; the defaults are in force.
    EXPECT_EQ(QFileInfo(IniFileName()).size(), kSize);
    EXPECT_EQ(gNpGraph, 30000);
}

// The settings store's file grown or replaced by a large file: refused by
// its size before a byte of it is read, said once with the file, its size
// and the reason; the run goes on the default settings, keeps what it sets
// for its own length, and leaves the file as it is.
TEST_F(HugeFileReaders, ASettingsFileFarLargerThanAnySettingsIsRefusedAndTheRunGoesOnDefaults)
{
    constexpr qint64 kSize = qint64(256) << 20;
    const QString file = settingsFileIn(folder());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kSize)); // sparse: no disk taken
    }
    resetPeak();
    const qint64 before = currentKb();
    QString pollAddress, again;
    {
        auto s = appSettings();
        pollAddress = s->value(QStringLiteral("Config/PolAdr"), QStringLiteral("default")).toString();
        s->setValue(QStringLiteral("Config/PolAdr"), QStringLiteral("7"));
        EXPECT_TRUE(syncSettings(*s).isEmpty());
    }
    again = appSettings()->value(QStringLiteral("Config/PolAdr")).toString();
    const qint64 grown = peakKb() - before;
    std::printf("[ measure ] settings store peak memory %+lld kB\n", static_cast<long long>(grown));
    // Far less than the file: it was never read.
    EXPECT_LT(grown, kSize / 1024 / 4);
    EXPECT_EQ(pollAddress, QStringLiteral("default"));
    EXPECT_EQ(again, QStringLiteral("7")) << "what the run sets stays for its length";
    ASSERT_EQ(boxes.calls().size(), 1u) << "said once";
    const QString text = boxes.calls()[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file) +
                              QStringLiteral(": 268435456 bytes, more than a settings file holds")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("default settings"))) << qPrintable(text);
    EXPECT_EQ(boxes.calls()[0].style, vbExclamation);
    EXPECT_EQ(QFileInfo(file).size(), kSize);
}

} // namespace
