// The live trend window's File menu: save and load through the window,
// refusals, a damaged file, Graph Compare and the image.
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/graph_file_dialog.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <cstdio>

namespace {

// The process's resident memory (kB) now, or its peak since the last
// resetPeakKb: the VmRSS or VmHWM line of /proc/self/status; -1 without it.
qint64 statusKb(const char *key)
{
    // The files under /proc report a size of zero, so the text is taken with readAll and split
    // afterwards rather than read by size.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The key carries its colon, so what follows it is blanks, the number and the unit: "VmRSS:
    // 123456 kB" gives "123456 kB" after the trim, and the first word of that becomes 123456.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak over from the memory in use now.
bool resetPeakKb()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size. QFile
    // buffers the byte, so it reaches the kernel when f closes on return, in time for the caller's
    // next read of the status file.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Drives the window's file commands without a user: the dialog hook answers with the path in
// offered, and the message boxes are recorded instead of being waited on. A test sets offered,
// calls the command, then looks at the window, the boxes and the file on disk. The chart, the tag
// and the limits are reached through w(), which leads to the same window on each call within a
// test.
class FrmGrafFileTest : public NmqzTest {
protected:
    // Holds the boxes raised so far. A test with several steps clears it between them, or a
    // message from an earlier step could satisfy a later check.
    ScriptedMsgBox boxes;
    // The path the dialog hook returns as the user's choice; an empty string stands for a
    // cancelled dialog.
    QString offered;
    // The name filters, and below them the default suffix, of the last dialog that reached the
    // hook. They are copied out there because a test has no other hold on the dialog.
    QStringList filters;
    QString suffix;
    void SetUp() override
    {
        NmqzTest::SetUp();
        // The hook receives the dialog already set up by the command under test, so its filters
        // and suffix can be read before the path is returned.
        graphFileHooks().chooseFile = [this](QFileDialog &d) {
            filters = d.nameFilters();
            suffix = d.defaultSuffix();
            return offered;
        };
    }
    FrmGraf &w() { return form<FrmGraf>(); }
    // Appends five samples to set 0, the live set, with values that differ between samples: the
    // second column runs 0, 1000 to 4000 and the third 5000 down to 4996. It does not clear the
    // set first, so a second call adds to what is there.
    void fill()
    {
        std::vector<int32_t> v(11, 0);
        clsDataGraph *set = w().Grafico.CurveSet(0);
        set->TimeType(TimeContinuous);
        for (int i = 0; i < 5; ++i) {
            v[0] = 31;
            v[1] = 1000 * i;
            v[2] = 5000 - i;
            v[3] = -200;
            set->AddPoint(v);
        }
    }
};

// A round trip: save, overwrite the saved state, load, compare, then save under a second name. The
// last step catches differences in the file that the few fields compared here would not show.
TEST_F(FrmGrafFileTest, SaveThenLoadRestoresSamplesAndVariables)
{
    fill();
    w().m_Tag = "MY TAG";
    w().m_LimSup = 9550;
    // The first line starts with "#", as the header lines of the file do, and the text holds a
    // line break. The file must therefore carry it as "\#first", or it would read back as a header
    // line.
    w().m_Description = "#first\r\nsecond";
    const QString path = tempPath("graph.txt");
    offered = path;
    ASSERT_TRUE(SalvaGrafico(w(), 0));
    EXPECT_EQ(filters.value(0), "QZ Graph (QZ Gr*.txt)");
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(path, kGraphFileKind, lines));
    EXPECT_TRUE(lines.contains("\\#first"));

    // The state is spoiled before the load, so the checks below can pass only if the values came
    // from the file.
    w().m_Tag = "other";
    w().m_LimSup = 0;
    w().m_Description.clear();
    w().Grafico.CurveSet(0)->Clear();
    ASSERT_TRUE(CaricaGrafico(w(), 0, 0)) << (boxes.calls().empty() ? "" : boxes.calls()[0].text.toStdString());
    EXPECT_EQ(w().m_Tag, "MY TAG");
    EXPECT_FLOAT_EQ(w().m_LimSup, 9550);
    EXPECT_EQ(w().m_Description, "#first\r\nsecond");
    EXPECT_EQ(w().Grafico.CurveSet(0)->NumPunti(), 5);

    // Saving again gives the same file.
    const QString again = tempPath("again.txt");
    // A new name keeps the first file in place for the byte comparison.
    offered = again;
    ASSERT_TRUE(SalvaGrafico(w(), 0));
    QFile a(path), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
}

// A million-sample file loaded into a window whose chart rings a million
// samples ("#npgraph=1000000"): the chart's pages are written only as the
// samples arrive, and the file's data gives its memory back as the chart
// fills, so the load's peak stays within twice what the chart's samples
// take (not their size in the file's data and again in the chart).
TEST_F(FrmGrafFileTest, AMillionSampleLoadPeaksWithinTwiceTheSamplesOwnSize)
{
#if defined(__SANITIZE_ADDRESS__)
    // Its allocator keeps freed memory back (the quarantine) and adds its
    // shadow: the peak says nothing about the program's own.
    GTEST_SKIP() << "the address sanitizer keeps freed memory";
#endif
    constexpr size_t kSamples = 1000000;
    // The ring size has to be set before InizializzaGrafico, which prepares the chart for it.
    gNpGraph = int32_t(kSamples);
    w().InizializzaGrafico();
    {
        // The inner scope destroys the data used to build the file before the baseline is read;
        // otherwise its memory would count as already in use and hide part of the load's growth.
        GraphFileData d;
        d.nmVersion = "NMQZ test";
        d.family = FamilyQZ;
        d.timeInterval = 31.2;
        d.values.resize(kSamples * GraphFileData::kStride);
        d.colours.resize(kSamples);
        // Sample 12345, for example, gets time 382695, values 2345 and 7655, and colour 1. The
        // largest time, 999999 * 31 = 30999969, fits an int32_t.
        for (size_t i = 0; i < kSamples; ++i) {
            int32_t *v = d.values.data() + i * GraphFileData::kStride;
            v[0] = int32_t(i * 31);
            v[1] = int32_t(i % 10000);
            v[2] = 10000 - v[1];
            v[4] = 6000;
            d.colours[i] = uint8_t(i & 1);
        }
        offered = tempPath("million.txt");
        ASSERT_TRUE(saveGraphFile(offered, d, 0).ok);
    }
    QCoreApplication::processEvents();
    // The peak is lowered to the present use first, so that a higher peak from building the file
    // cannot be taken for the load's. Where /proc gives no figures the test is skipped, not
    // failed.
    if (!resetPeakKb() || statusKb("VmRSS:") < 0)
        GTEST_SKIP() << "no peak memory to read on this system";
    const qint64 before = statusKb("VmRSS:");
    ASSERT_TRUE(CaricaGrafico(w(), 0, 0));
    // The peak less the memory in use just before the load, so memory that was taken and released
    // during the load still counts.
    const qint64 grown = statusKb("VmHWM:") - before;

    const clsDataGraph &set = *w().Grafico.CurveSet(0);
    ASSERT_EQ(set.NumPunti(), int32_t(kSamples));
    // X, each data curve's value and the colour-set byte.
    size_t perSample = sizeof(float) + 1;
    // Curves are numbered from 1, so the loop includes NumCurve itself.
    for (int k = 1; k <= set.NumCurve(); ++k)
        if (set.Curve(k).IsData)
            perSample += sizeof(float);
    // With five data curves, for instance, a sample takes 4 + 1 + 5 * 4 = 25 bytes, a million take
    // 24414 kB, and the limit is 48828 kB.
    const qint64 ownKb = qint64(kSamples * perSample / 1024);
    std::printf("[ measure ] 1M-sample load: peak %+lld kB for samples of %lld kB\n", static_cast<long long>(grown),
                static_cast<long long>(ownKb));
    EXPECT_LT(grown, 2 * ownKb);
}

// Goes through a damaged sample, an unknown device, a running graph and a cancelled dialog in
// turn. The first three must give their own message, the last none.
TEST_F(FrmGrafFileTest, RefusalsChangeNothing)
{
    fill();
    w().m_Tag = "keep";
    const QString bad = tempPath("bad.txt");
    // The fault is in the fifth line, after a valid header and a valid sample. A loader that
    // applied lines as it read them would already have changed the tag and the samples by then.
    ASSERT_TRUE(writeTextFileLines(bad, {"#IDDEVICE= 5", "#IDFORMAT= 1", "#TAG= new", " 0  1  2  3  4  5  0 ",
                                         " 0  1  2  x  4  5  0 "})
                    .ok);
    offered = bad;
    EXPECT_FALSE(CaricaGrafico(w(), 0, 0));
    EXPECT_TRUE(boxes.anyContains("Error Loading Graph"));
    EXPECT_TRUE(boxes.anyContains("line 5"));
    EXPECT_EQ(w().m_Tag, "keep");
    EXPECT_EQ(w().Grafico.CurveSet(0)->NumPunti(), 5);

    boxes.clear();
    const QString unknown = tempPath("unknown.txt");
    ASSERT_TRUE(writeTextFileLines(unknown, {"#IDDEVICE= 9", "#IDFORMAT= 1"}).ok);
    offered = unknown;
    EXPECT_FALSE(CaricaGrafico(w(), 0, 0));
    EXPECT_TRUE(boxes.anyContains("File Not Supported - Unknown Device"));

    boxes.clear();
    gAttGrafico = true;
    EXPECT_FALSE(CaricaGrafico(w(), 0, 0));
    EXPECT_TRUE(boxes.anyContains("Stop the graph before loading a file"));
    // The flag is global and has to be lowered again, or the cancelled load below would raise the
    // message about the running graph.
    gAttGrafico = false;

    boxes.clear();
    offered = QString(); // cancelled
    EXPECT_FALSE(CaricaGrafico(w(), 0, 0));
    EXPECT_FALSE(SalvaGrafico(w(), 0));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(FrmGrafFileTest, CompareLoadsSetOneAndKeepsTheWindow)
{
    const QString path = tempPath("cmp.txt");
    // The tag and upper limit differ from the window's, so a comparison that applied the file's
    // header would show up in the checks.
    ASSERT_TRUE(writeTextFileLines(path, {"#IDDEVICE= 5", "#IDFORMAT= 1", "#TSAMP= 31.2", "#TAG= other",
                                          "#LIMSUP= 50.00", " 0  1  2  3  4  5  0 ", " 31  1  2  3  4  5  1 "})
                    .ok);
    fill(); // with an empty live set the window takes its limits from the device
    w().m_Tag = "live";
    w().m_LimSup = 9000;
    const double period = form<FrmGrafMng>().m_TimeInterval;
    offered = path;
    GraphCompare(w());
    EXPECT_EQ(w().Grafico.CurveSet(1)->NumPunti(), 2);
    EXPECT_EQ(w().Grafico.CurveSet(1)->BreakTime(), 125);
    EXPECT_EQ(w().m_Tag, "live");
    EXPECT_FLOAT_EQ(w().m_LimSup, 9000);
    EXPECT_EQ(form<FrmGrafMng>().m_TimeInterval, period);
    EXPECT_EQ(w().Grafico.CurveSet(0)->NumPunti(), 5);
}

TEST_F(FrmGrafFileTest, HostileHeaderIsRefusedBeforeTheWindowChanges)
{
    const char *cases[] = {"#TSAMP= 1e300", "#DEADBAND= 1e40", "#OPTINF= 70000", "#EDATE= 1e300"};
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        fill();
        w().m_Tag = "keep";
        const double period = form<FrmGrafMng>().m_TimeInterval;
        // The count is read here instead of being fixed at 5, because fill runs again for each
        // case and appends.
        const int before = w().Grafico.CurveSet(0)->NumPunti();
        const QString path = tempPath("hostile.txt");
        ASSERT_TRUE(writeTextFileLines(path, {"#IDDEVICE= 5", "#IDFORMAT= 1", "#TAG= HOSTILE", c, " 0  1  2  3  4  5  0 "})
                        .ok);
        offered = path;
        boxes.clear();
        EXPECT_FALSE(CaricaGrafico(w(), 0, 0));
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_TRUE(boxes.anyContains("hostile.txt") && boxes.anyContains("line 4")) << boxes.calls()[0].text.toStdString();
        // The refusal has to name the file and line; a bare overflow error would mean that the
        // number got as far as a conversion.
        EXPECT_FALSE(boxes.anyContains("Overflow"));
        EXPECT_EQ(w().m_Tag, "keep");
        EXPECT_EQ(form<FrmGrafMng>().m_TimeInterval, period);
        EXPECT_EQ(w().Grafico.CurveSet(0)->NumPunti(), before);
    }
}

// The sample counts tell the outcomes apart: the first file has two samples, the damaged one has a
// single good sample before its fault, and the last has one. A final count of 1 rather than 3
// shows that a new comparison replaces the earlier one.
TEST_F(FrmGrafFileTest, CompareKeepsTheEarlierComparisonUntilANewOneLoads)
{
    const QString first = tempPath("cmp.txt");
    ASSERT_TRUE(writeTextFileLines(first, {"#IDDEVICE= 5", "#IDFORMAT= 1", "#TSAMP= 31.2", " 0  1  2  3  4  5  0 ",
                                           " 31  1  2  3  4  5  1 "})
                    .ok);
    const QString damaged = tempPath("damaged.txt");
    ASSERT_TRUE(writeTextFileLines(damaged, {"#IDDEVICE= 5", "#IDFORMAT= 1", " 0  1  2  3  4  5  0 ", " 0  x "}).ok);
    const QString second = tempPath("cmp2.txt");
    ASSERT_TRUE(writeTextFileLines(second, {"#IDDEVICE= 5", "#IDFORMAT= 1", " 0  1  2  3  4  5  0 "}).ok);
    fill();
    offered = first;
    GraphCompare(w());
    ASSERT_EQ(w().Grafico.CurveSet(1)->NumPunti(), 2);

    offered = QString(); // cancelled
    GraphCompare(w());
    EXPECT_EQ(w().Grafico.CurveSet(1)->NumPunti(), 2);

    offered = damaged;
    GraphCompare(w());
    EXPECT_TRUE(boxes.anyContains("damaged.txt"));
    EXPECT_EQ(w().Grafico.CurveSet(1)->NumPunti(), 2);

    offered = second;
    GraphCompare(w());
    EXPECT_EQ(w().Grafico.CurveSet(1)->NumPunti(), 1);
}

// The names the open dialog lists in its folder under the selected filter,
// read from the dialog's own view once its model has loaded the folder.
QStringList listedFiles(QFileDialog &d, const QString &dir)
{
    // Looks up the list by the object name Qt gives it inside its own dialog. If it is not found,
    // the marker returned below matches no expected list, so the test fails with a readable
    // reason.
    auto *view = d.findChild<QListView *>(QStringLiteral("listView"));
    if (!view)
        return {QStringLiteral("<no list view>")};
    QStringList names;
    QElapsedTimer t;
    t.start();
    // The file model fills in through events, so they must be run between readings. The loop ends
    // once names appear and the dialog is in the wanted folder, or after three seconds; a filter
    // that matches nothing thus waits the full time and gives an empty list.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        names.clear();
        QAbstractItemModel *m = view->model();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < m->rowCount(root); ++r)
            if (m->index(r, 0, root).flags() & Qt::ItemIsEnabled)
                names << m->index(r, 0, root).data().toString();
    } while (t.elapsed() < 3000 && (names.isEmpty() || QDir(d.directory()) != QDir(dir)));
    // A last round for files that arrive after the first ones.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    names.clear();
    QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
        if (m->index(r, 0, view->rootIndex()).flags() & Qt::ItemIsEnabled) // listed and choosable
            names << m->index(r, 0, view->rootIndex()).data().toString();
    // Sorted because the callers compare against sorted lists, whatever order the view shows.
    names.sort();
    return names;
}

TEST_F(FrmGrafFileTest, LoadDialogListsTheSavedGraphsItsFilterNames)
{
    const QString dir = tempPath("saved");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Some names are there to be left out: "QZxGraph.txt" lacks the space after the prefix,
    // "Gr1.txt" and "notes.txt" lack the prefix, and "QZ" has no extension, so that even the text
    // filter must pass over it.
    const QStringList all = {"QZ Graph 2026_01_02 10_00_00.txt", "QZ Graph .txt", "QZ Step Resp Test 2026_01_02.txt",
                             "QZ Valve Signature Test 1.txt", "QZ Wave Test 1.txt", "MZ Graph 1.txt",
                             "QZxGraph.txt", "Gr1.txt", "QZ", "notes.txt"};
    for (const QString &n : all) {
        QFile f(QDir(dir).filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct Case {
        int16_t family;
        int32_t testType;
        QStringList listed;
    } cases[] = {
        {FamilyQZ, 0, {"QZ Graph .txt", "QZ Graph 2026_01_02 10_00_00.txt"}},
        {FamilyQZ, 1, {"QZ Step Resp Test 2026_01_02.txt"}},
        {FamilyQZ, 2, {"QZ Valve Signature Test 1.txt"}},
        {FamilyQZ, 3, {"QZ Wave Test 1.txt"}},
        {FamilyQZM, 0, {"MZ Graph 1.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(GetFiltroFileGrafico(c.family, c.testType).toStdString());
        QStringList listed, listedAll;
        // Replaces the fixture's hook for this test. It refers to locals of the current round, so
        // it is set anew in each round, and it returns an empty path to end the dialog as
        // cancelled.
        graphFileHooks().chooseFile = [&](QFileDialog &d) {
            d.setDirectory(dir);
            listed = listedFiles(d, dir);
            d.selectNameFilter(d.nameFilters().value(1));
            listedAll = listedFiles(d, dir);
            return QString();
        };
        ChooseGraphFile(w(), GetFiltroFileGrafico(c.family, c.testType), QString(), false);
        EXPECT_EQ(listed, c.listed);
        // "Txt Format (*.txt)" lists every text file.
        QStringList txt;
        for (const QString &n : all)
            if (n.endsWith(".txt"))
                txt << n;
        txt.sort();
        EXPECT_EQ(listedAll, txt);
    }
}

TEST_F(FrmGrafFileTest, SaveImageWritesABitmap)
{
    w().resize(800, 600);
    w().show();
    const QString path = tempPath("plot.bmp");
    offered = path;
    SalvaImmagine(w());
    EXPECT_EQ(suffix, QStringLiteral("bmp")) << "a bare name becomes a .bmp, never a .txt";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "BM" is the two-byte signature that opens a bitmap file, so this checks the format written
    // and not just the name.
    EXPECT_TRUE(f.read(2) == "BM");
}

// On a full disk the picture is not written, and the window says which file
// and why (as Save Graph does), for a new name and over an older picture,
// which stays whole.
TEST_F(FrmGrafFileTest, SaveImageOnAFullDiskSaysTheFileAndTheReason)
{
    w().resize(800, 600);
    w().show();
    const QString mnt = tempPath(QStringLiteral("fs"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    const QString older = QDir(mnt).filePath(QStringLiteral("older.bmp"));
    // The first step puts the older picture in place; the second tries both saves and collects
    // what went wrong as text. An empty result means both failures were reported and the older
    // picture is intact.
    const SmallFsRun run = onFullDisk(
        mnt, [&] { ASSERT_TRUE(writeBinaryFile(older, "BM-older").ok); },
        [&]() -> QString {
            QStringList out;
            boxes.setDefaultAnswer(vbYes); // replace the older picture
            for (const QString &name : {QDir(mnt).filePath(QStringLiteral("new.bmp")), older}) {
                boxes.clear();
                offered = name;
                SalvaImmagine(w());
                // A box counts only if it is critical, starts with the path and ": ", and has at
                // least one more character, which is the reason. For a path of 20 characters the
                // text must be 23 or longer.
                bool said = false;
                for (const MsgBoxCall &c : boxes.calls())
                    said = said || (c.text.startsWith(name + QStringLiteral(": ")) && c.style == vbCritical &&
                                    c.text.size() > name.size() + 2);
                if (!said)
                    out << name + QStringLiteral(": not said; boxes: ") +
                               (boxes.calls().empty() ? QStringLiteral("none") : boxes.calls().back().text);
            }
            // Read back in full, since a save that emptied or partly overwrote the file before
            // running out of room would leave different content.
            QFile f(older);
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != "BM-older")
                out << QStringLiteral("the older picture changed");
            return out.join(QStringLiteral("; "));
        });
    NMQZ_SMALL_FS_RUN(run);
}

} // namespace

namespace {

// Loads a file with no "#" header lines: a single line of numbers comes first and the samples
// follow. Its leading 50 comes back as the dead band, and the two lines after it become the two
// samples.
TEST_F(FrmGrafFileTest, LegacyProbeFileLoadsIntoTheLiveSet)
{
    const QString path = tempPath("probe.txt");
    ASSERT_TRUE(writeTextFileLines(
                    path, {" 50  1  255  1  16711680  2  49344  0  8438015  0  16761024  0  8454143  2  8421631 ",
                           " 0  5000  4990  0  3000  1000  2000  0 ", " 64  5000  4995  0  3000  1000  2000  0 "})
                    .ok);
    offered = path;
    ASSERT_TRUE(CaricaGrafico(w(), 0, 0));
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(w().Grafico.CurveSet(0)->NumPunti(), 2);
    EXPECT_FLOAT_EQ(w().GetGrafDeadBand(0), 50);
    EXPECT_EQ(w().CkDraw(1)->checkState(), Qt::Checked);
}

} // namespace
