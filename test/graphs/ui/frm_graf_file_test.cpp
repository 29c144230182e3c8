// The live trend window's File menu: save and load through the window,
// refusals, a damaged file, Graph Compare and the image.
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "test_support.h"

#include <QFile>

namespace {

class FrmGrafFileTest : public NmqzTest {
protected:
    ScriptedMsgBox boxes;
    QString offered;
    QStringList filters;
    QString suffix;
    void SetUp() override
    {
        NmqzTest::SetUp();
        graphFileHooks().chooseFile = [this](QFileDialog &d) {
            filters = d.nameFilters();
            suffix = d.defaultSuffix();
            return offered;
        };
    }
    FrmGraf &w() { return form<FrmGraf>(); }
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

TEST_F(FrmGrafFileTest, SaveThenLoadRestoresSamplesAndVariables)
{
    fill();
    w().m_Tag = "MY TAG";
    w().m_LimSup = 9550;
    w().m_Description = "#first\r\nsecond";
    const QString path = tempPath("graph.txt");
    offered = path;
    ASSERT_TRUE(SalvaGrafico(w(), 0));
    EXPECT_EQ(filters.value(0), "QZ Graph (QZ Gr*.txt)");
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(path, lines));
    EXPECT_TRUE(lines.contains("\\#first"));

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
    offered = again;
    ASSERT_TRUE(SalvaGrafico(w(), 0));
    QFile a(path), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
}

TEST_F(FrmGrafFileTest, RefusalsChangeNothing)
{
    fill();
    w().m_Tag = "keep";
    const QString bad = tempPath("bad.txt");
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
    EXPECT_TRUE(f.read(2) == "BM");
}

} // namespace

namespace {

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
