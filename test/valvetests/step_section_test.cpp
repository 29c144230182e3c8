// The step response test's section of the graph data file (writer and
// reader) and the arithmetic of the step generator.
#include "valvetests/step_gen.h"
#include "valvetests/step_section.h"

#include "common/vb.h"
#include "graphs/graph_data_file.h"
#include "graphs/graph_test_sections.h"
#include "test_support.h"

#include <QLocale>
#include <gtest/gtest.h>

// GoogleTest finds this printer by argument-dependent lookup, so it stands in the global namespace
// beside the row type and not in the unnamed one below. Without it a failed comparison would not
// show the cells as readable text.
void PrintTo(const StepSectionRow &r, std::ostream *os)
{
    *os << "{" << r.target.toStdString() << " " << r.ramp.toStdString() << " " << r.wait.toStdString()
        << (r.read ? "" : " unread") << "}";
}

namespace {

// Switches the default locale for one scope. The saved locale is a default-constructed QLocale,
// which copies the current default before the constructor body replaces it, and the destructor
// puts it back even when an ASSERT leaves the test early.
class SectionLocaleScope {
public:
    explicit SectionLocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    ~SectionLocaleScope() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

// Builds a row as the reader leaves it after taking a step line, with the read flag set; a row
// that no line filled has it false.
StepSectionRow row(const char *t, const char *r, const char *w) { return {t, r, w, true}; }

// The rows of the section read from the step lines after "#TESTTYPE= 1".
StepSection read(const QStringList &stepLines)
{
    StepSection s;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_TRUE(parseStepSection(QStringList{"#TESTTYPE= 1"} + stepLines, s));
    return s;
}

TEST(StepSection, WriterGivesTheLinesOfTheTable)
{
    StepSection s;
    s.nSteps = "2";
    s.vLim = "1.00";
    s.cTime = "5.00";
    s.rows = {row("10.00", "--", "5.00"), row("50.00", "1.00", "5.00"), row("90.00", "1.00", "5.00")};
    EXPECT_EQ(stepSectionLines(s),
              (QStringList{"#NSTEPS= 2", "#VLIM= 1.00", "#CTIME= 5.00", "#GOBACK= 0", "#STEP= 0 10.00 -- 5.00",
                           "#STEP= 1 50.00 1.00 5.00", "#STEP= 2 90.00 1.00 5.00"}));
    // Index 3 is the "#GOBACK=" line, after the step count, limit and time.
    s.goBack = true;
    EXPECT_EQ(stepSectionLines(s)[3], "#GOBACK= 1");

    // A one-row table has an empty ramp cell (no "--" label yet): written
    // as "--", so the start row still has its five words and reads back.
    // Blanks inside a cell would split it into other words.
    StepSection one;
    one.nSteps = "10";
    one.rows = {row("1 0,00", "", "5,00")};
    const QStringList l = stepSectionLines(one);
    // The blank inside "1 0,00" is dropped but the comma stays: the writer copies the cell text
    // and does not reformat it. The reader accepts the comma, turns "--" into 0 and formats the
    // numbers anew, hence "10.00" and "0.00".
    EXPECT_EQ(l.last(), "#STEP= 0 10,00 -- 5,00");
    EXPECT_EQ(read(l).rows, (std::vector<StepSectionRow>{row("10.00", "0.00", "5.00")}));
}

TEST(StepSection, RoundTripUnderPointAndCommaLocales)
{
    for (const QLocale &l : {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy)}) {
        // Has to be in force before the first call of f, since Format takes its decimal separator
        // from the default locale.
        SectionLocaleScope scope(l);
        const QString sep = l.decimalPoint();
        auto f = [](double v) { return Format(v, "0.00"); };
        StepSection s;
        s.nSteps = "4";
        s.vLim = f(2.5);
        s.cTime = f(7.25);
        s.goBack = true;
        s.rows = {
            {f(12.5), "--", f(3)}, {f(17.5), f(2.5), f(7.25)}, {f(0.125), f(0), f(1000)}, {f(100), f(32.77), f(0)}};
        // The writer does not emit the test type line itself, and the reader ignores everything
        // before it, so it is put in front here. That makes index 6 below the line of step 1:
        // type, four generator keys, step 0, step 1.
        const QStringList lines = QStringList{"#TESTTYPE= 1"} + stepSectionLines(s);
        EXPECT_EQ(lines[6], "#STEP= 1 17" + sep + "50 2" + sep + "50 7" + sep + "25") << sep.toStdString();

        StepSection back;
        ASSERT_TRUE(parseStepSection(lines, back));
        EXPECT_EQ(back.testTypeFound, 1);
        EXPECT_TRUE(back.hasNSteps && back.hasVLim && back.hasCTime && back.hasGoBack);
        EXPECT_EQ(back.nSteps, s.nSteps);
        EXPECT_EQ(back.vLim, s.vLim);
        EXPECT_EQ(back.cTime, s.cTime);
        EXPECT_TRUE(back.goBack);
        // The start point's "--" comes back as 0 (the grid labels it again).
        s.rows[0].ramp = f(0);
        EXPECT_EQ(back.rows, s.rows) << sep.toStdString();
        // 0.125 was already rounded to two decimals by f, half going up, so the file and the
        // reread cell both hold 0.13.
        EXPECT_EQ(back.rows[2].target, "0" + sep + "13");
        // Written again, the section is the same.
        back.rows[0].ramp = "--";
        // Only the start row's ramp has to be restored to "--" for the text to match; the other
        // cells survive the trip unchanged.
        EXPECT_EQ(QStringList{"#TESTTYPE= 1"} + stepSectionLines(back), lines);
    }
}

// Each case starts from a fresh section, whose table already has one unread row. An index inside
// the table overwrites, the index just past the end appends, and a higher one is skipped. This is
// why a lone line for step 1 gives two rows, the first still empty.
TEST(StepSection, ReaderTakesStepLinesByIndex)
{
    struct Case {
        const char *name;
        QStringList lines;
        std::vector<StepSectionRow> rows;
    };
    const StepSectionRow empty{"", "", "", false};
    // Some expectations are easy to misread. 3.40282346638529e38 lies a shade above the largest
    // single but rounds to it, so the reader must accept it, while 3.4028236e38 rounds beyond it
    // and loses the whole line, not just that cell. In the last case "#STEP=X" does count as a
    // step line, as the key is matched only up to the equals sign; its 9s must survive because
    // "#STEP=" further along the "#TAG=" line is no key.
    const Case cases[] = {
        {"increasing order grows the table one row at a time",
         {"#STEP= 0 10 -- 5", "#STEP= 1 50 1 5", "#STEP= 2 90,5 1.5 5"},
         {row("10.00", "0.00", "5.00"), row("50.00", "1.00", "5.00"), row("90.50", "1.50", "5.00")}},
        {"an index already present overwrites its row",
         {"#STEP= 0 10 -- 5", "#STEP= 1 50 1 5", "#STEP= 0 20 -- 6"},
         {row("20.00", "0.00", "6.00"), row("50.00", "1.00", "5.00")}},
        {"without a start line the start row stays empty", {"#STEP= 1 50 1 5"}, {empty, row("50.00", "1.00", "5.00")}},
        {"a line more than one row past the table is skipped, the rest still read",
         {"#STEP= 0 10 -- 5", "#STEP= 5 50 1 5", "#STEP= 1 60 2 5"},
         {row("10.00", "0.00", "5.00"), row("60.00", "2.00", "5.00")}},
        {"indices outside 0 to 100 and short lines are skipped",
         {"#STEP= -1 1 1 1", "#STEP= 101 1 1 1", "#STEP= 1e10 1 1 1", "#STEP= 0 1 1", "#STEP=", "#STEP= 0 7 1 2"},
         {row("7.00", "1.00", "2.00")}},
        {"the largest single reads and writes back; a value beyond it skips the line",
         {"#STEP= 0 3.40282346638529e38 0 0", "#STEP= 0 3.4028236e38 1 1"},
         {row("340282346638529000000000000000000000000.00", "0.00", "0.00")}},
        {"a text without a number reads 0; a value beyond single precision skips the line",
         {"#STEP= 0 abc x1 -3", "#STEP= 1 1e39 1 1", "#STEP= 1 1e400 1 1", "#STEP= 1 12.5 0,125 1e3"},
         {row("0.00", "0.00", "-3.00"), row("12.50", "0.13", "1000.00")}},
        {"double blanks are one separator; words past the 21st are ignored",
         {"#STEP=  0   4  5 6", "#STEP= 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23"},
         {row("4.00", "5.00", "6.00"), row("1.00", "2.00", "3.00")}},
        {"lines without \"#\" and other keys are skipped",
         {" 0  5000 -200  6000  3000  1000  0 ", "STEP= 0 1 1 1", "#STEP=X 0 9 9 9", "#TAG= #STEP= 0 8 8 8"},
         {row("9.00", "9.00", "9.00")}},
    };
    for (const Case &c : cases) {
        const StepSection s = read(c.lines);
        EXPECT_EQ(s.rows, c.rows) << c.name;
    }
}

TEST(StepSection, ReaderHoldsAtMost101Rows)
{
    QStringList lines;
    // arg replaces both %1 marks, so each line's target equals its index. The 50 lines from 101 to
    // 150 must be dropped without disturbing row 100, the last one held.
    for (int i = 0; i <= 150; ++i)
        lines << QStringLiteral("#STEP= %1 %1 1 2").arg(i);
    const StepSection s = read(lines);
    ASSERT_EQ(s.rows.size(), 101u);
    EXPECT_EQ(s.rows[100], row("100.00", "1.00", "2.00"));
}

TEST(StepSection, GeneratorKeysAndTestType)
{
    StepSection s;
    // The generator values stay text: "2,50" keeps its comma, unlike step cells, which are
    // reformatted. A key with nothing after it still counts as found, with an empty value.
    ASSERT_TRUE(
        parseStepSection({"#NSTEPS= 12 13", "#TESTTYPE= 1", "#NSTEPS= 8", "#VLIM= 2,50", "#CTIME=", "#GOBACK= 2"}, s));
    EXPECT_EQ(s.nSteps, "8"); // the line before the test type is not read
    EXPECT_EQ(s.vLim, "2,50");
    EXPECT_TRUE(s.hasCTime);
    EXPECT_EQ(s.cTime, "");
    EXPECT_TRUE(s.goBack); // any value but 0 sets the box
    // Parsing into the section used above shows that the reader resets it first; otherwise the
    // earlier flags would still be set.
    ASSERT_TRUE(parseStepSection({"#TESTTYPE= 1", "#GOBACK= 0"}, s));
    EXPECT_FALSE(s.goBack);
    EXPECT_FALSE(s.hasNSteps || s.hasVLim || s.hasCTime);

    struct Case {
        QStringList lines;
        int32_t type;
        const char *nSteps;
        size_t rows;
    };
    // The last valid type line decides. After type 3 in the second case the following keys are
    // ignored, so the step count stays empty and the table keeps one row. The type is rounded to a
    // whole number, so "1,4" and "0.6" both select 1, and a number that is no known type leaves
    // the current one in place.
    const Case cases[] = {
        {{"#TESTTYPE= 2", "#NSTEPS= 5", "#STEP= 0 1 1 1", "#STEP= 1 1 1 1"}, 2, "", 1},
        {{"#TESTTYPE= 1", "#STEP= 0 1 1 1", "#TESTTYPE= 3", "#NSTEPS= 5", "#STEP= 1 1 1 1"}, 3, "", 1},
        {{"#TESTTYPE= 1", "#TESTTYPE= 7", "#NSTEPS= 5"}, 1, "5", 1}, // 7 is no type: 1 stays
        {{"#TESTTYPE= 1", "#TESTTYPE= 99999999", "#NSTEPS= 5"}, 1, "5", 1},
        {{"#TESTTYPE= 1,4", "#NSTEPS= 5"}, 1, "5", 1},
        {{"#TESTTYPE= 0.6", "#NSTEPS= 5"}, 1, "5", 1},
        {{"#TESTTYPE=1", "#NSTEPS= 5"}, 0, "", 1}, // no blank: the value word is empty
        {{"#NSTEPS= 5", "#STEP= 0 1 1 1"}, 0, "", 1},
        {{}, 0, "", 1},
    };
    for (const Case &c : cases) {
        StepSection r;
        // The result is true only if the type in force at the end is 1, even when some step lines
        // were read earlier under type 1.
        EXPECT_EQ(parseStepSection(c.lines, r), c.type == 1) << c.lines.join("|").toStdString();
        EXPECT_EQ(r.testTypeFound, c.type) << c.lines.join("|").toStdString();
        EXPECT_EQ(r.nSteps, c.nSteps) << c.lines.join("|").toStdString();
        EXPECT_EQ(r.rows.size(), c.rows) << c.lines.join("|").toStdString();
    }
}

class StepSectionFile : public NmqzTest {};

TEST_F(StepSectionFile, GraphDataFileCarriesTheSectionOfAStepTest)
{
    StepSection shown;
    shown.nSteps = "2";
    shown.vLim = "1.00";
    shown.cTime = "5.00";
    shown.rows = {row("10.00", "--", "5.00"), row("50.00", "1.00", "5.00"), row("90.00", "1.00", "5.00")};
    std::vector<StepSection> loaded;
    // The first callback supplies the section when a step test is written, the second receives it
    // after a load. Both capture the locals by reference, so each write sees the current contents
    // of shown and each load adds one entry to loaded.
    registerStepSection([&] { return shown; }, [&](const StepSection &s) { loaded.push_back(s); });

    GraphFileData d;
    d.nmVersion = "NMQZ 1.0.0";
    d.description = "#STEP= 0 99 9 9"; // a note that looks like a step line stays a note
    d.values.assign(GraphFileData::kStride, 0);
    d.colours.push_back(0);
    const QStringList lines = graphFileLines(d, TestStepResponse);
    const qsizetype end = lines.indexOf("#END_DESC");
    ASSERT_GT(end, 0);
    // The section follows the description directly: the type, four generator keys and three steps
    // make eight lines.
    EXPECT_EQ(lines.mid(end + 1, 8),
              (QStringList{"#TESTTYPE= 1", "#NSTEPS= 2", "#VLIM= 1.00", "#CTIME= 5.00", "#GOBACK= 0",
                           "#STEP= 0 10.00 -- 5.00", "#STEP= 1 50.00 1.00 5.00", "#STEP= 2 90.00 1.00 5.00"}));

    GraphFileData back;
    GraphFileLoadError err;
    ASSERT_TRUE(parseGraphFile(lines, TestStepResponse, back, err, "/x/step.txt"));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].nSteps, "2");
    shown.rows[0].ramp = "0.00";
    // Equality here also proves that the note's 99 9 9 never reached row 0.
    EXPECT_EQ(loaded[0].rows, shown.rows);

    // A wave test file opened as a step test is refused before the section
    // is read, so the shown test stays as it is.
    loaded.clear();
    EXPECT_FALSE(parseGraphFile(graphFileLines(d, TestWave), TestStepResponse, back, err, "/x/wave.txt"));
    EXPECT_EQ(err.message, "File wave.txt is not a Step Response test");
    EXPECT_TRUE(loaded.empty());

    // Handed any other file's lines, the section loads nothing.
    int32_t found = -1;
    // The lines begin as a step test but end as type 2, so the row read in between must not be
    // handed to the load callback.
    CaricaDatiTest(TestStepResponse, {"#TESTTYPE= 1", "#STEP= 0 1 1 1", "#TESTTYPE= 2"}, found);
    EXPECT_TRUE(loaded.empty());
}

TEST(StepGenerator, RampLimits)
{
    // The limit follows the size of one step, whatever its direction: 327.67 for 100 %, so ten
    // steps of 10 % give 32.767, rounded to 32.77, and four of 2.5 % give 8.19. Zero steps count
    // as one. A step of 0.005 % gives 0, as does an empty range, while 0.01 % gives 0.03.
    struct Case {
        double n, start, end;
        double limit;
    } cases[] = {{10, 0, 100, 32.77}, {2, 0, 100, 163.84}, {1, 100, 0, 327.67}, {4, 20, 10, 8.19},
                 {100, 0, 0.5, 0},    {100, 0, 1, 0.03},   {0, 0, 100, 327.67}, {10, 40, 40, 0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(MaxRampaGeneratore(c.n, c.start, c.end), c.limit) << c.n << " " << c.start << " " << c.end;
}

TEST(StepGenerator, TargetsAccumulateInSinglePrecision)
{
    std::vector<float> up;
    for (int i = 0; i <= 10; ++i)
        up.push_back(float(i * 10));
    const std::vector<float> t = StepGenTargets(10, 0, 100, false);
    ASSERT_EQ(t.size(), 11u);
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(t[i], up[i], 1e-4) << i;
    EXPECT_EQ(t.back(), 100.0f); // set exactly to the end point

    const std::vector<float> ud = StepGenTargets(10, 0, 100, true);
    ASSERT_EQ(ud.size(), 21u);
    // Index 10 is the turning point at 100 and is not repeated: index 11 is already 90 and index
    // 20 is back at 0. The loop over neighbours below would catch a doubled peak.
    for (size_t j = 11; j < 21; ++j)
        EXPECT_NEAR(ud[j], 100 - 10.0 * double(j - 10), 1e-4) << j;
    EXPECT_EQ(ud.back(), 0.0f);
    for (size_t j = 1; j < ud.size(); ++j)
        EXPECT_NE(ud[j], ud[j - 1]) << j;

    EXPECT_EQ(StepGenTargets(4, 20, 10, false), (std::vector<float>{20, 17.5f, 15, 12.5f, 10}));
    // An empty range still yields all 2 * 3 + 1 rows, whereas zero steps yield none.
    EXPECT_EQ(StepGenTargets(3, 40, 40, true), std::vector<float>(7, 40.0f));
    EXPECT_TRUE(StepGenTargets(0, 0, 100, true).empty());
    // 50 steps up and back just fill the 101 rows that the section reader holds; 51 need 103, and
    // the function reports that number uncapped.
    EXPECT_EQ(StepGenRows(50, true), 101);
    EXPECT_EQ(StepGenRows(51, true), 103);

    // Tenths summed in single precision drift as the table always did:
    // 0.1f added seven times is 0.70000005f, not the nearest float to 0.7.
    const std::vector<float> tenths = StepGenTargets(10, 0, 1, false);
    // Exact comparison on purpose: computing 7 * 0.1f in one multiplication rounds to 0.7f, so
    // replacing the running sum by a product would fail here.
    EXPECT_EQ(tenths[7], 0.70000005f);
    EXPECT_NE(tenths[7], 0.7f);
}

} // namespace
