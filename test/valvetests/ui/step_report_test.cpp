#include "valvetests/ui/step_report.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "platform/nm_conv.h"
#include "test_support.h"
#include "valvetests/step_recording.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/step_analysis_run.h"
#include "valvetests/ui/uc_grid.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readReport(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

// A recorded and analysed three-step test.
class StepReportTest : public NmqzTest {
protected:
    StepTable steps{};
    StepResults results{};
    int32_t n = 0;
    ucGrid grid;
    StepAnalysisWindow w{steps, n, results, grid, 50, {}, {}};
    StepReportSource src{steps, 0, grid, QStringLiteral("Notes of the test")};

    void SetUp() override
    {
        NmqzTest::SetUp();
        const float targets[] = {20, 60, 30, 80};
        for (float t : targets) {
            steps[size_t(n)].Target = t;
            steps[size_t(n)].RampTime = 0;
            steps[size_t(n)].WaitTime = 6;
            ++n;
        }
        FrmGraf &g = form<FrmGraf>();
        steprec::fillChart(g.Grafico, steprec::makeSamples({{2000, 6000}, {6000, 6000}, {3000, 6000}, {8000, 6000}},
                                                           steprec::ValveModel{150, 0, 0.45, 12}, 50));
        g.m_Tag = QStringLiteral("TAG-{1}");
        g.m_Serial = QStringLiteral("123456");
        g.m_Desc = QStringLiteral("Descr");
        g.m_Msg = QStringLiteral("Msg");
        g.m_EndDateTime = daySerialOf(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
        ASSERT_EQ(EseguiAnalisiStep(w), StepAnalysisOutcome::Done);
        src.numSteps = n;
    }
};

} // namespace

TEST_F(StepReportTest, ReportNames)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"valve1", "valve1.rtf"}, {"valve1.rtf", "valve1.rtf"}, {"a.RTF", "a.RTF"},    {"a.Rtf", "a.Rtf"},
                 {".rtf", ".rtf.rtf"},     {"abcd", "abcd.rtf"},         {"x.doc", "x.doc.rtf"}};
    for (const auto &c : cases)
        EXPECT_EQ(NomeFileReportStep(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(NomeFileReportCfg(QStringLiteral("/d/valve1.rtf")), QStringLiteral("/d/valve1_cfg.rtf"));
}

TEST_F(StepReportTest, ThreeStepReportHasFiveSectionsAndFourPictures)
{
    ScriptedMsgBox boxes;
    const QString path = tempPath(QStringLiteral("steps.rtf"));
    ASSERT_TRUE(SaveTestReportStep(path, src));
    EXPECT_TRUE(boxes.calls().empty());
    const QString rtf = readReport(path);
    EXPECT_EQ(rtf.count(QStringLiteral("\\page ")), 5);
    EXPECT_EQ(rtf.count(QStringLiteral("\\pngblip")), 4);
    EXPECT_EQ(form<FrmGraf>().m_Description, QStringLiteral("Notes of the test"));
    // Sections in order, each table a group of its own.
    QStringList order{QStringLiteral("Step Response Test"),
                      QStringLiteral("Date:  04-Mar-26  10:20:30"),
                      QStringLiteral("Tag: TAG-\\{1\\}   "),
                      QStringLiteral("Serial#: 123456"),
                      QStringLiteral("Test Notes:"),
                      QStringLiteral("Notes of the test"),
                      QStringLiteral("Test Configuration:"),
                      QStringLiteral("{\\trgaph40\\trleft-30\\cellx0600"),
                      QStringLiteral("Main Graph:"),
                      QStringLiteral("Step Nr.  1"),
                      QStringLiteral("{\\trgaph40\\trleft-30\\cellx1100"),
                      QStringLiteral("Step Nr.  2"),
                      QStringLiteral("Step Nr.  3"),
                      QStringLiteral("Results Table"),
                      QStringLiteral("{{\\colortbl")};
    qsizetype at = 0;
    for (const QString &part : order) {
        const qsizetype k = rtf.indexOf(part, at);
        EXPECT_GE(k, at) << part.toStdString();
        if (k >= 0)
            at = k;
    }
    EXPECT_FALSE(rtf.contains(QStringLiteral("{\\rtf1 \\trgaph"))) << "a table is not a document of its own";
    EXPECT_TRUE(rtf.trimmed().endsWith(QStringLiteral("\\page \\par }")));

    // A word processor opens it: the tables' texts, the text after each
    // table, four pictures.
    NMQZ_OFFICE_OR_SKIP(office);
    QString error;
    const QString pdf = officeToPdf(office, path, folder(), error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    const QString text = pdfText(pdf);
    if (!text.isEmpty()) {
        // Five pages: header and step table; main graph; steps 1 and 2;
        // step 3; results table.
        QStringList pages = text.split(u'\f');
        for (QString &p : pages)
            p = p.simplified();
        while (!pages.isEmpty() && pages.last().isEmpty())
            pages.removeLast();
        ASSERT_EQ(pages.size(), 5) << text.toStdString();
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Test Configuration:")));
        EXPECT_TRUE(pages[0].endsWith(QStringLiteral("3 80.00 0.00 6.00"))) << pages[0].toStdString();
        EXPECT_EQ(pages[1], QStringLiteral("Main Graph:")); // and its picture
        EXPECT_TRUE(pages[2].contains(QStringLiteral("Step Nr. 1")) && pages[2].contains(QStringLiteral("Step Nr. 2")));
        EXPECT_TRUE(pages[3].startsWith(QStringLiteral("Step Nr. 3")));
        EXPECT_TRUE(pages[4].startsWith(QStringLiteral("Results Table")));
        for (const char *part :
             {"Step Response Test", "End Point [%]", "(Start)", "Wait Time [sec]", "Main Graph:", "Step Nr. 1",
              "Step Nr. 3", "Req Pos.[%]", "R.Step[%] At[sec]", "Results Table", "60.00", "80.00"})
            EXPECT_TRUE(text.simplified().contains(QLatin1String(part))) << part;
        // The text after each table is not inside it.
        EXPECT_LT(text.indexOf(QStringLiteral("Wait Time")), text.indexOf(QStringLiteral("Main Graph:")));
        EXPECT_LT(text.indexOf(QStringLiteral("Results Table")), text.lastIndexOf(QStringLiteral("Gz")));
    }
    const int pictures = pdfPictureCount(pdf);
    if (pictures >= 0) {
        EXPECT_EQ(pictures, 4);
    }
    for (int page = 1; page <= 3; ++page)
        pdfPagePicture(pdf, page, QStringLiteral("step_report_page%1").arg(page));
}

// Headings are bold, tables are not: the last bold switch before every
// table of the report turns bold off.
TEST_F(StepReportTest, TablesAreNotBold)
{
    ScriptedMsgBox boxes;
    const QString path = tempPath(QStringLiteral("steps_bold.rtf"));
    ASSERT_TRUE(SaveTestReportStep(path, src));
    const QString rtf = readReport(path);
    const QRegularExpression boldSwitch(QStringLiteral("\\\\b(0?)(?![a-z])"));
    int tables = 0;
    for (qsizetype at = rtf.indexOf(QStringLiteral("{\\trgaph")); at >= 0;
         at = rtf.indexOf(QStringLiteral("{\\trgaph"), at + 1)) {
        ++tables;
        QString last;
        for (auto it = boldSwitch.globalMatch(rtf.left(at)); it.hasNext();)
            last = it.next().captured(0);
        EXPECT_EQ(last, QStringLiteral("\\b0")) << "table " << tables << ": " << rtf.mid(at - 60, 80).toStdString();
    }
    EXPECT_GE(tables, 4);
}

// A step whose rise fell into a hole shows "--" for its figures, and the
// report says why under its results, as the log does; the other steps say
// nothing.
TEST_F(StepReportTest, AStepWithoutFiguresSaysWhyUnderItsResults)
{
    // Step 2's command (at 12 s) and the start of its rise are not recorded.
    std::vector<steprec::Sample> samples = steprec::makeSamples(
        {{2000, 6000}, {6000, 6000}, {3000, 6000}, {8000, 6000}}, steprec::ValveModel{150, 0, 0.45, 12}, 50);
    std::erase_if(samples, [](const steprec::Sample &x) { return x.t >= 12000 && x.t <= 12250; });
    steprec::fillChart(form<FrmGraf>().Grafico, samples);
    QStringList noFigures;
    w.noFigures = &noFigures;
    ASSERT_EQ(EseguiAnalisiStep(w), StepAnalysisOutcome::Done);
    const QString why = QStringLiteral("Step 2: no figures: its rise has 6 samples missing");
    EXPECT_EQ(noFigures, (QStringList{QString(), QString(), why, QString()}));
    for (int c = 2; c <= 9; ++c)
        EXPECT_EQ(grid.data(2, c), QStringLiteral("-- ")) << "column " << c;
    EXPECT_NE(grid.data(3, 3), QStringLiteral("-- "));

    ScriptedMsgBox boxes;
    src.noFigures = noFigures;
    const QString path = tempPath(QStringLiteral("steps_hole.rtf"));
    ASSERT_TRUE(SaveTestReportStep(path, src));
    const QString rtf = readReport(path);
    ASSERT_EQ(rtf.count(QStringLiteral("no figures")), 1);
    const qsizetype at = rtf.indexOf(why);
    EXPECT_GT(at, rtf.indexOf(QStringLiteral("Step Nr.  2")));
    EXPECT_LT(at, rtf.indexOf(QStringLiteral("Step Nr.  3")));
}

TEST_F(StepReportTest, ReportFlowWritesTheDiagnosticReportBesideIt)
{
    ScriptedMsgBox boxes;
    const QString base = tempPath(QStringLiteral("valve1"));
    EXPECT_TRUE(ScriviReportStep(base, src));
    EXPECT_TRUE(readReport(base + QStringLiteral(".rtf")).contains(QStringLiteral("Results Table")));
    EXPECT_TRUE(readReport(base + QStringLiteral("_cfg.rtf")).startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.calls().empty());

    // Again: replacing the diagnostic report is asked ("No" keeps it).
    {
        QFile f(base + QStringLiteral("_cfg.rtf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("keep");
    }
    boxes.answer(vbNo);
    EXPECT_TRUE(ScriviReportStep(base + QStringLiteral(".RTF"), src));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("File Already Exist, OverWrite?")));
    EXPECT_EQ(readReport(base + QStringLiteral("_cfg.rtf")), QStringLiteral("keep"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A blank name: nothing written, nothing asked.
    boxes.clear();
    EXPECT_FALSE(ScriviReportStep(QStringLiteral("   "), src));
    EXPECT_TRUE(boxes.calls().empty());

    // A report that cannot be written: its reason shown, no diagnostic
    // report, the pointer back.
    EXPECT_FALSE(ScriviReportStep(tempPath(QStringLiteral("missing/dir/r.rtf")), src));
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("missing/dir/r_cfg.rtf"))));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Names the file system cannot take, for the report or for the device
// report written beside it ("rep " and 244 letters: the report's name is
// 252 characters, its "_cfg.rtf" twin 256, one over the usual limit of a
// name): the pair is refused before either file is written, and the
// message names the file that cannot be made and says why.
TEST_F(StepReportTest, ANameWhoseDeviceReportCannotBeMadeIsRefusedBeforeAnythingIsWritten)
{
    const QString longName = QStringLiteral("rep ") + QString(244, u'z');
    const struct {
        const char *what;
        QString chosen;     // the name typed
        QString cannotMake; // the file the message names
    } cases[] = {
        {"device report name too long", tempPath(longName), tempPath(longName + QStringLiteral("_cfg.rtf"))},
        {"typed with its ending", tempPath(longName + QStringLiteral(".rtf")),
         tempPath(longName + QStringLiteral("_cfg.rtf"))},
        {"report name too long", tempPath(QString(253, u'y')), tempPath(QString(253, u'y') + QStringLiteral(".rtf"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMsgBox boxes;
        EXPECT_FALSE(ScriviReportStep(c.chosen, src));
        EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("rep *"), QStringLiteral("yyy*")}).isEmpty())
            << "nothing written";
        ASSERT_EQ(boxes.calls().size(), 1u);
        const QString text = boxes.calls()[0].text;
        const QString named = QDir::toNativeSeparators(c.cannotMake) + QStringLiteral(": ");
        const qsizetype at = text.indexOf(named);
        ASSERT_GE(at, 0) << qPrintable(text);
        EXPECT_GT(text.size(), at + named.size()) << "a reason follows the name";
        EXPECT_EQ(boxes.calls()[0].style, vbCritical);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The report's pictures (the main graph and each step zoomed in, the plot
// of the 600 x 350 picture with a one-pixel frame): every value and label the chart prints lies
// inside the frame and clear of every other. Zoomed onto a step, the view's
// bottom lies inside the data, so the time values share the lowest text line
// with the lowest left values. The pictures are kept for a look.
TEST_F(StepReportTest, PictureLabelsStayInsideTheFrameAndApart)
{
    ScriptedMsgBox boxes;
    FrmGraf &g = form<FrmGraf>();
    struct Grid {
        std::vector<GridLabel> labels;
        int w, h;
    };
    std::vector<Grid> grids;
    g.Grafico.SetGridLabelSink(
        [&](const std::vector<GridLabel> &l, int w, int h) { grids.push_back({l, w, h}); });
    const QString path = tempPath(QStringLiteral("steps_labels.rtf"));
    ASSERT_TRUE(SaveTestReportStep(path, src));
    g.Grafico.SetGridLabelSink(nullptr);

    int pictures = 0;
    for (const Grid &grid : grids) {
        if (grid.w != FrmRtf::kPlotWidth || grid.h != FrmRtf::kPlotHeight)
            continue;
        ++pictures;
        int times = 0;
        for (size_t i = 0; i < grid.labels.size(); ++i) {
            const GridLabel &a = grid.labels[i];
            // (within the scale's rounding, as the chart places them)
            EXPECT_TRUE(QRectF(1 - 1e-6, 1 - 1e-6, grid.w - 2 + 2e-6, grid.h - 2 + 2e-6).contains(a.rect))
                << "picture " << pictures << ": " << a.text.toStdString() << " cut at the frame";
            times += a.text.endsWith(u'%') ? 0 : 1;
            for (size_t j = i + 1; j < grid.labels.size(); ++j)
                EXPECT_FALSE(a.rect.intersects(grid.labels[j].rect))
                    << "picture " << pictures << ": " << a.text.toStdString() << " over "
                    << grid.labels[j].text.toStdString();
        }
        EXPECT_GE(times, 3) << "picture " << pictures;
        EXPECT_GE(grid.labels.size(), 6u) << "picture " << pictures;
    }
    EXPECT_GE(pictures, 4);
    // Back on the window's plot every value is printed where it falls again.
    EXPECT_FALSE(g.Grafico.LabelsInsideFrame());

    const QString rtf = readReport(path);
    const QRegularExpression re(QStringLiteral("\\\\pngblip(?:\\\\[a-z]+-?\\d+)*\\s*([0-9a-fA-F\\r\\n]+)"));
    int n = 0;
    for (auto it = re.globalMatch(rtf); it.hasNext();) {
        QByteArray hex = it.next().captured(1).toLatin1();
        hex.replace("\r", "").replace("\n", "");
        QFile f(picturePath(QStringLiteral("step_report_picture%1.png").arg(++n)));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::fromHex(hex));
    }
}
