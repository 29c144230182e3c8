// The graph data file: header and sample lines as written, byte-identical
// round trips, the pre-scan, the test sections and damaged files.
#include "chart/cls_data_graph.h"
#include "common/text_file.h"
#include "graphs/graph_data_file.h"
#include "graphs/graph_test_sections.h"
#include "platform/nm_conv.h"
#include "test_support.h"

#include <QFile>
#include <QLocale>

namespace {

class GraphDataFile : public NmqzTest {};

struct DataCommaLocale {
    QLocale saved;
    DataCommaLocale() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    ~DataCommaLocale() { QLocale::setDefault(saved); }
};

GraphFileData sample(int16_t family, bool di)
{
    GraphFileData d;
    d.nmVersion = "NMQZ 1.0.0";
    d.family = family;
    d.actType = 1;
    d.timeInterval = 31.2;
    d.startDateTime = 44166.25;
    d.endDateTime = 44166.4274305556;
    d.tag = "MY TAG";
    d.serial = "P1193046";
    d.desc = "NMQZ SIMULATOR";
    d.msg = "SIMULATED POSITIONER";
    d.description = "first line\r\n#END_DESC\r\n#IDFORMAT= 1\r\n\\back";
    for (size_t n = 1; n <= 5; ++n)
        d.curveColors[n] = {true, int32_t(255 * n), int32_t(65280 + n)};
    d.deadBand = 50;
    d.limInf = 500;
    d.limSup = 9550;
    d.optionInf = 1;
    d.optionSup = 2;
    d.transferCurve = 3;
    d.qExitInf = 100;
    d.qExitSup = 9900;
    d.qExitInfEnabled = true;
    d.diEnabled = di;
    for (int i = 0; i < 4; ++i) {
        for (size_t k = 0; k < GraphFileData::kStride; ++k)
            d.values.push_back(i * 100 + int32_t(k) * (k % 2 ? -1 : 1));
        if (!d.layoutB() && !di)
            d.values[d.values.size() - 3] = 0; // value 7 absent without the digital input
        if (!d.layoutB())
            d.values[d.values.size() - 4] = 0, d.values[d.values.size() - 2] = 0, d.values[d.values.size() - 1] = 0;
        d.colours.push_back(uint8_t(i % 2));
    }
    return d;
}

TEST_F(GraphDataFile, QzHeaderAndSamplesUnderACommaLocale)
{
    DataCommaLocale comma;
    GraphFileData d;
    d.nmVersion = "NMQZ 1.0.0";
    d.family = FamilyQZ;
    d.actType = 2;
    d.timeInterval = 31.2;
    d.startDateTime = 44166.25;
    d.tag = "VALVE1";
    d.deadBand = 50;
    d.limInf = 0;
    d.limSup = 10000;
    d.qExitSupEnabled = true;
    d.values = {0, 5000, -200, 6000, 3000, 1000, 0, 3, 0, 0};
    d.colours = {0};
    const QStringList expected = {"#NMVER NMQZ 1.0.0",
                                  "#IDDEVICE= 5",
                                  "#ACTTYPE= 2",
                                  "#IDFORMAT= 1",
                                  "#TSAMP= 31.20",
                                  "#SDATE= 44166.2500000000",
                                  "#TAG= VALVE1",
                                  "#SERIAL= ",
                                  "#DESC= ",
                                  "#MSG= ",
                                  "#START_DESC",
                                  "",
                                  "#END_DESC",
                                  "#TESTTYPE= 0",
                                  "#CURVECOLOR= 1 0 0",
                                  "#CURVECOLOR= 2 0 0",
                                  "#CURVECOLOR= 3 0 0",
                                  "#CURVECOLOR= 4 0 0",
                                  "#CURVECOLOR= 5 0 0",
                                  "#DEADBAND= 0.50",
                                  "#LIMINF= 0.00",
                                  "#LIMSUP= 100.00",
                                  "#OPTINF= 0",
                                  "#OPTSUP= 0",
                                  "#TRCURVE= 0",
                                  "#QEXINF= 0.00",
                                  "#QEXSUP= 0.00",
                                  "#QEXINFEN= 0",
                                  "#QEXSUPEN= 1",
                                  " 0  5000 -200  6000  3000  1000  0 "};
    const QStringList lines = graphFileLines(d, 0);
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    d.diEnabled = true;
    EXPECT_EQ(graphFileLines(d, 0).last().toStdString(), " 0  5000 -200  6000  3000  1000  0  3 ");
    // An empty chart: the header only.
    d.values.clear();
    d.colours.clear();
    EXPECT_EQ(graphFileLines(d, 0).last(), "#QEXSUPEN= 1");
}

TEST_F(GraphDataFile, NamesAndFilters)
{
    int16_t day = 1, month = 12, year = 2020, h = 10, m = 15, s = 30;
    double serial = 0;
    DT2DaySerial(day, month, year, h, m, s, serial);
    EXPECT_EQ(graphDefaultFileName(FamilyQZ, 2, serial), "QZ Valve Signature 2020_12_01 10_15_30.txt");
    EXPECT_EQ(graphDefaultFileName(FamilyQZ, 0, 0), "QZ Graph .txt");
    EXPECT_EQ(graphDefaultFileName(FamilyQZM, 1, 0), "MZ Step Response .txt");
    EXPECT_EQ(GetFiltroFileGrafico(FamilyQZM, 2), "MZ Graph (MZ Gr*.txt) |MZ Gr*.txt|Txt Format (*.txt)|*.txt");
    EXPECT_EQ(GetFiltroFileGrafico(FamilyQZ, 1), "QZ Step Resp Test (QZ St*.txt) |QZ St*.txt|Txt Format (*.txt)|*.txt");
    EXPECT_EQ(GetFiltroFileGrafico(FamilyQZ, 2),
              "QZ Valve Signature Test (QZ Va*.txt) |QZ Va*.txt|Txt Format (*.txt)|*.txt");
    EXPECT_EQ(GetFiltroFileGrafico(FamilyQZ, 3), "QZ Wave Test (QZ Wa*.txt) |QZ Wa*.txt|Txt Format (*.txt)|*.txt");
    EXPECT_EQ(GetFiltroFileGrafico(FamilyPZ, 0), "QZ Graph (QZ Gr*.txt) |QZ Gr*.txt|Txt Format (*.txt)|*.txt");
    EXPECT_EQ(NomeTipoTest(3), "Wave");
    EXPECT_EQ(NomeTipoTest(0), "None");
    EXPECT_EQ(NomeTipoTest(4), "Not Defined");
    EXPECT_EQ(NomeTipoTest(-1), "Not Defined");
}

TEST_F(GraphDataFile, SaveLoadSaveIsByteIdentical)
{
    struct Case {
        const char *name;
        int16_t family;
        bool di;
    } cases[] = {
        {"QZ", FamilyQZ, false}, {"QZ DI", FamilyQZ, true}, {"QZM", FamilyQZM, false}, {"PZ", FamilyPZ, false}};
    for (const Case &c : cases) {
        const GraphFileData d = sample(c.family, c.di);
        const QString p1 = tempPath(QString("a %1.txt").arg(c.name)), p2 = tempPath(QString("b %1.txt").arg(c.name));
        ASSERT_TRUE(saveGraphFile(p1, d, 0).ok);
        GraphFileData back;
        GraphFileLoadError err;
        ASSERT_TRUE(loadGraphFile(p1, 0, back, err)) << c.name << " " << err.message.toStdString();
        EXPECT_EQ(back.family, c.family) << c.name;
        EXPECT_EQ(back.diEnabled, c.di) << c.name;
        EXPECT_EQ(back.tag, "MY TAG");
        EXPECT_EQ(back.description, d.description) << c.name;
        EXPECT_EQ(back.values, d.values) << c.name;
        EXPECT_EQ(back.colours, d.colours) << c.name;
        back.nmVersion = d.nmVersion; // a save writes the running tool's version
        ASSERT_TRUE(saveGraphFile(p2, back, 0).ok);
        QFile f1(p1), f2(p2);
        ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f1.readAll() == f2.readAll()) << c.name;
    }
}

TEST_F(GraphDataFile, FakeTestSectionRoundTripsAndOtherTypesAreRefused)
{
    QStringList seen;
    registerGraphTestSection(TestValveSignature, {[] {
                                                      return QStringList{"#VSFAKE= 42", "#VSMORE= a b"};
                                                  },
                                                  [&](const QStringList &lines) { seen = lines.filter("#VS"); }});
    const GraphFileData d = sample(FamilyQZ, false);
    const QStringList lines = graphFileLines(d, TestValveSignature);
    const qsizetype end = lines.indexOf("#END_DESC");
    ASSERT_GT(end, 0);
    EXPECT_EQ(lines.mid(end + 1, 3), (QStringList{"#TESTTYPE= 2", "#VSFAKE= 42", "#VSMORE= a b"}));

    GraphFileData back;
    GraphFileLoadError err;
    ASSERT_TRUE(parseGraphFile(lines, TestValveSignature, back, err, "/x/sig.txt"));
    EXPECT_EQ(back.testType, 2);
    EXPECT_EQ(seen, (QStringList{"#VSFAKE= 42", "#VSMORE= a b"}));
    back.nmVersion = d.nmVersion;
    EXPECT_EQ(graphFileLines(back, TestValveSignature), lines);

    GraphFileData keep;
    EXPECT_FALSE(parseGraphFile(lines, TestWave, keep, err, "/x/sig.txt"));
    EXPECT_EQ(err.kind, GraphFileLoadError::WrongTest);
    EXPECT_EQ(err.message, "File sig.txt is not a Wave test");
}

QStringList header(const QString &device = "#IDDEVICE= 5") { return {"#NMVER x", device, "#IDFORMAT= 1"}; }

// A test file is loaded only when its section reader also reads it as that
// test; otherwise it is refused before the window reads anything.
TEST_F(GraphDataFile, TestFileItsSectionReaderDoesNotReadAsThatTestIsRefused)
{
    int reads = 0;
    registerGraphTestSection(TestValveSignature, {nullptr, [&](const QStringList &) { ++reads; }});
    struct Case {
        const char *name;
        QStringList lines;
        bool loads;
    };
    const Case cases[] = {
        {"the writer's form", {"#TESTTYPE= 2"}, true},
        {"no blank after the key: the section reader finds no type", {"#TESTTYPE=2"}, false},
        {"a description left open holds another type",
         {"#TESTTYPE= 2", "#START_DESC", "notes", "#TESTTYPE= 1"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reads = 0;
        GraphFileData d;
        GraphFileLoadError err;
        EXPECT_EQ(parseGraphFile(header() << c.lines << " 0  1  2  3  4  5  0 ", TestValveSignature, d, err, "/x/v.txt"),
                  c.loads);
        EXPECT_EQ(reads, c.loads ? 1 : 0);
        if (!c.loads) {
            EXPECT_EQ(err.kind, GraphFileLoadError::WrongTest);
            EXPECT_EQ(err.message, "File v.txt is not a Valve Signature test");
        }
    }
}

// A test type line whose number is beyond any number ("1E400", "3D3000")
// names no test type: every reader of the type goes on as past a type it
// does not know, and none raises.
TEST_F(GraphDataFile, ATestTypeBeyondAnyNumberIsNoTestType)
{
    registerGraphTestSection(TestValveSignature, {nullptr, [](const QStringList &) {}});
    struct Case {
        const char *name;
        QStringList lines;
        int32_t section; // the type the section reader finds
        int32_t first;   // the type the registry takes from the first type line
    };
    const Case cases[] = {
        {"exponent beyond a double", {"#TESTTYPE= 1E400"}, 0, 0},
        {"D exponent beyond a double", {"#TESTTYPE= 3D3000gFSET= = 1ND= 0"}, 0, 0},
        {"after a valid type", {"#TESTTYPE= 2", "#TESTTYPE= 1e400", "#TVEL= 5"}, 2, 2},
        {"before a valid type", {"#TESTTYPE= 1e400", "#TESTTYPE= 3"}, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int keyLines = 0;
        int32_t section = -1, first = -1;
        EXPECT_NO_THROW(section = LeggiSezioneTest(c.lines, TestValveSignature,
                                                   [&](const QString &, const QStringList &) { ++keyLines; }));
        EXPECT_EQ(section, c.section);
        EXPECT_EQ(keyLines, c.section == TestValveSignature ? 1 : 0);
        EXPECT_NO_THROW(CaricaDatiTest(TestValveSignature, c.lines, first));
        EXPECT_EQ(first, c.first);
    }
    // In a file such a line in the description is read past, and the file
    // loads as the test it says.
    GraphFileData d;
    GraphFileLoadError err;
    EXPECT_NO_THROW(EXPECT_TRUE(parseGraphFile(header() << "#TESTTYPE= 2"
                                                        << "#START_DESC"
                                                        << "#TESTTYPE= 3D3000"
                                                        << "#END_DESC"
                                                        << " 0  1  2  3  4  5  0 ",
                                               TestValveSignature, d, err))
                    << err.message.toStdString());
}

TEST_F(GraphDataFile, PeriodGivesBreakTimeAndHeaderValues)
{
    struct Case {
        const char *tsamp;
        int32_t breakTime;
    } cases[] = {{"#TSAMP= 31,2", 125}, {"#TSAMP= 31.2", 125}, {"#TSAMP= 0", 250}};
    for (const Case &c : cases) {
        GraphFileData d;
        GraphFileLoadError err;
        ASSERT_TRUE(parseGraphFile(header() << c.tsamp << " 0  1  2  3  4  5  0 ", 0, d, err)) << c.tsamp;
        EXPECT_TRUE(d.hasTimeInterval);
        EXPECT_EQ(graphBreakTime(d.timeInterval), c.breakTime) << c.tsamp;
    }
    GraphFileData d;
    GraphFileLoadError err;
    ASSERT_TRUE(parseGraphFile(header() << "#TAG= MY TAG"
                                        << "#CURVECOLOR= 6 1 2"
                                        << "#CURVECOLOR= 7 1 2"
                                        << "#CURVECOLOR= 1 1 2 3"
                                        << "#QEXINFEN= 0.6"
                                        << "#LIMSUP= 95,5",
                               0, d, err));
    EXPECT_FALSE(d.hasTimeInterval);
    EXPECT_EQ(d.tag, "MY TAG");
    EXPECT_TRUE(d.curveColors[6].set);
    EXPECT_FALSE(d.curveColors[1].set);
    EXPECT_TRUE(d.qExitInfEnabled);
    EXPECT_DOUBLE_EQ(d.limSup, 9550);
    EXPECT_EQ(d.actType, 2); // no "#ACTTYPE=": double effect
    EXPECT_EQ(d.sampleCount(), 0u);
}

TEST_F(GraphDataFile, PreScanFindsFormatAfter15PlainLinesNotAfter16)
{
    for (int plain : {15, 16}) {
        QStringList lines = {"#NMVER x", "#IDDEVICE= 5"};
        for (int i = 0; i < plain; ++i)
            lines << " 0  1  2  3  4  5  0 ";
        lines << "#IDFORMAT= 1";
        int16_t fmt = -1, dev = -1, act = 0;
        LeggiIntestazioneGrafico(lines, fmt, dev, act);
        EXPECT_EQ(fmt, plain == 15 ? 1 : 0) << plain;
        EXPECT_EQ(dev, 5);
    }
    GraphFileData d;
    GraphFileLoadError err;
    EXPECT_FALSE(parseGraphFile(header("#IDDEVICE= 9"), 0, d, err));
    EXPECT_EQ(err.kind, GraphFileLoadError::UnknownDevice);
    EXPECT_EQ(err.message, "File Not Supported - Unknown Device");
}

TEST_F(GraphDataFile, LegacyProbeFileLoads)
{
    GraphFileData d;
    GraphFileLoadError err;
    ASSERT_TRUE(parseGraphFile({" 50  1  255  1  16711680  2  49344  0  8438015  0  16761024  0  8454143  2  8421631 ",
                                " 0  2  1  6  4  5  3  7 "},
                               0, d, err));
    EXPECT_EQ(d.idFormat, 0);
    EXPECT_TRUE(d.hasPanel);
    EXPECT_EQ(d.deadBand, 50);
    ASSERT_EQ(d.sampleCount(), 1u);
    EXPECT_EQ(std::vector<int32_t>(d.values.begin(), d.values.begin() + 8),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(GraphDataFile, DamagedFilesChangeNothing)
{
    const QString good = " 0  1  2  3  4  5  0 ";
    struct Case {
        QStringList tail;
        int line;
    } cases[] = {
        {{good, " 0  1  x  3  4  5  0 "}, 5},
        {{good, " 0  1  2  3  4  5  256 "}, 5},
        {{" 0  1  2  3  4 "}, 4},
        {{good, "", good}, 5},
        {{"#TSAMP= fast"}, 4},
        {{"#LIMINF= 1x"}, 4},
        {{"#IDFORMAT= one"}, 4}, // the pre-scan
        {{" 0  1  2  3  4  5  0  1  2  3  4  5  6  7  8  9  10  11  12  13  14 "}, 4},
    };
    for (const Case &c : cases) {
        GraphFileData d;
        d.tag = "unchanged";
        GraphFileLoadError err;
        EXPECT_FALSE(parseGraphFile(header() + c.tail, 0, d, err, "/d/broken.txt")) << c.tail.join('|').toStdString();
        EXPECT_EQ(err.kind, GraphFileLoadError::BadLine);
        EXPECT_EQ(err.line, c.line) << c.tail.join('|').toStdString();
        EXPECT_TRUE(err.message.startsWith("Error Loading Graph"));
        EXPECT_TRUE(err.message.contains("broken.txt"));
        EXPECT_EQ(d.tag, "unchanged");
    }
    GraphFileData d;
    GraphFileLoadError err;
    EXPECT_FALSE(loadGraphFile(tempPath("none.txt"), 0, d, err));
    EXPECT_EQ(err.message, "File none.txt Not exists");
}

TEST_F(GraphDataFile, ValuesBeyondTheirFieldAreRefusedWithFileAndLine)
{
    // Each value would otherwise load as infinity, wrap around, or fail
    // only when the window takes it.
    const char *cases[] = {"#TSAMP= 1e300",      "#TSAMP= -1e300",    "#DEADBAND= 1e40",  "#LIMINF= -1e40",
                           "#LIMSUP= 1e39",      "#QEXINF= 1e40",     "#QEXSUP= 1e40",    "#OPTINF= 70000",
                           "#OPTSUP= -40000",    "#TRCURVE= 32768",   "#SDATE= 1e300",    "#EDATE= -1e20"};
    for (const char *c : cases) {
        GraphFileData d;
        d.tag = "unchanged";
        GraphFileLoadError err;
        EXPECT_FALSE(parseGraphFile(header() << "#TAG= HOSTILE" << c << " 0  1  2  3  4  5  0 ", 0, d, err,
                                    "/d/hostile.txt"))
            << c;
        EXPECT_EQ(err.kind, GraphFileLoadError::BadLine) << c;
        EXPECT_EQ(err.line, 5) << c;
        EXPECT_TRUE(err.message.contains("hostile.txt") && err.message.contains("line 5")) << err.message.toStdString();
        EXPECT_EQ(d.tag, "unchanged");
    }
    // The edges still load, and save again as they were read.
    GraphFileData d;
    GraphFileLoadError err;
    ASSERT_TRUE(parseGraphFile(header() << "#OPTINF= 32767" << "#OPTSUP= -32768" << "#DEADBAND= 100.00"
                                        << "#TSAMP= 1000000.00" << " 0  1  2  3  4  5  0 ",
                               0, d, err))
        << err.message.toStdString();
    EXPECT_EQ(d.optionInf, 32767);
    EXPECT_EQ(d.optionSup, -32768);
    EXPECT_TRUE(graphFileLines(d, 0).contains("#DEADBAND= 100.00"));
}

TEST_F(GraphDataFile, OverLongLinesAndKeyLinesOfTooManyWordsAreRefused)
{
    // A 50 MB line (one number, 25 million numbers, a huge sample line
    // after a good header) is refused at that line; so is a key line of
    // more words than a test section can count.
    const QByteArray good = "#NMVER x\r\n#IDDEVICE= 5\r\n#IDFORMAT= 1\r\n 0  1  2  3  4  5  0 \r\n";
    QByteArray manyWords = "#TESTTYPE= 1";
    for (int i = 0; i < 33000; ++i)
        manyWords += " 1";
    const QByteArray hugeNumber(50'000'000, '7');
    const QByteArray numbers = QByteArray(" 1").repeated(25'000'000);
    const struct Case {
        const char *what;
        QByteArray bytes;
        int line;
    } cases[] = {
        {"one huge number", hugeNumber, 1},
        {"25 million numbers", numbers, 1},
        {"a huge sample line after a header", good + numbers + "\r\n", 5},
        {"a key line of 33001 words", good + manyWords + "\r\n", 5},
    };
    for (const Case &c : cases) {
        const QString path = tempPath("huge.txt");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        GraphFileData d;
        d.tag = "unchanged";
        GraphFileLoadError err;
        EXPECT_FALSE(loadGraphFile(path, 1, d, err)) << c.what;
        EXPECT_EQ(err.kind, GraphFileLoadError::BadLine) << c.what;
        EXPECT_EQ(err.line, c.line) << c.what;
        EXPECT_TRUE(err.message.contains("huge.txt")) << err.message.toStdString();
        EXPECT_EQ(d.tag, "unchanged");
    }
}

TEST_F(GraphDataFile, CurveSetSamplesRoundTrip)
{
    clsDataGraph set;
    set.NumCurve(7);
    GraphFileData d = sample(FamilyQZ, false);
    graphSamplesToCurveSet(d, set);
    EXPECT_EQ(set.NumPunti(), 4);
    GraphFileData back;
    back.family = FamilyQZ;
    graphSamplesFromCurveSet(set, back);
    ASSERT_EQ(back.sampleCount(), 4u);
    EXPECT_EQ(back.colours, d.colours);
    for (size_t i = 0; i < 4; ++i)
        for (size_t k = 1; k <= 5; ++k)
            EXPECT_EQ(back.values[i * 10 + k], d.values[i * 10 + k]) << i << "," << k;
}

// The fill in chunks (a long load lets the windows paint between them)
// gives the same set as the fill in one go, and runs its callback between
// chunks only.
TEST_F(GraphDataFile, CurveSetFillInChunksGivesTheSameSamples)
{
    GraphFileData d;
    d.family = FamilyQZ;
    constexpr size_t n = 1000;
    d.values.resize(n * GraphFileData::kStride);
    d.colours.resize(n);
    for (size_t i = 0; i < n; ++i) {
        int32_t *v = d.values.data() + i * GraphFileData::kStride;
        v[0] = int32_t(i * 31);
        v[1] = int32_t((i * 7919) % 10000);
        v[2] = 10000 - v[1];
        v[3] = int32_t(i % 3);
        d.colours[i] = uint8_t(i % 5);
    }
    const struct {
        size_t chunk;
        int calls;
    } cases[] = {{100, 9}, {300, 3}, {999, 1}, {1000, 0}, {5000, 0}};
    clsDataGraph whole;
    whole.MaxPunti(int32_t(n) + 1);
    whole.NumCurve(7);
    graphSamplesToCurveSet(d, whole);
    GraphFileData expected;
    expected.family = FamilyQZ;
    graphSamplesFromCurveSet(whole, expected);
    ASSERT_EQ(expected.sampleCount(), n);
    for (const auto &c : cases) {
        clsDataGraph set;
        set.MaxPunti(int32_t(n) + 1);
        set.NumCurve(7);
        int calls = 0;
        graphSamplesToCurveSet(d, set, [&] {
            ++calls;
            EXPECT_EQ(set.NumPunti(), int32_t(calls * c.chunk)) << c.chunk;
        }, c.chunk);
        EXPECT_EQ(calls, c.calls) << c.chunk;
        GraphFileData back;
        back.family = FamilyQZ;
        graphSamplesFromCurveSet(set, back);
        EXPECT_EQ(back.values, expected.values) << c.chunk;
        EXPECT_EQ(back.colours, expected.colours) << c.chunk;
    }
}

} // namespace
