// The test windows' graphs and report pictures: axis titles naming what each
// scale shows, a legend naming every drawn curve, the signature's two
// strokes in two colours, spans that follow the run, and curves kept clear
// of the time values.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "support/step_table.h"
#include "support/test_window_fixture.h"
#include "test_support.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"
#include "valvetests/ui/uc_grid.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ReportPictures : public TestWindowFixture {
protected:
    void TearDown() override
    {
        if (formLoaded<FrmStepResponse>())
            form<FrmStepResponse>().Timer1->stop();
        TestWindowFixture::TearDown();
    }
    bool runUntilEnd(TestWindow &w, double maxMs)
    {
        return runClock(
            w, [&w] { return w.TestStatus() != Running; }, maxMs);
    }
};

// The embedded pictures of a written report, in order.
std::vector<QImage> reportPictures(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString rtf = QString::fromLatin1(f.readAll());
    const QRegularExpression re(QStringLiteral("\\\\pngblip(?:\\\\[a-z]+-?\\d+)*\\s*([0-9a-fA-F\\r\\n]+)"));
    std::vector<QImage> out;
    for (auto it = re.globalMatch(rtf); it.hasNext();) {
        QByteArray hex = it.next().captured(1).toLatin1();
        hex.replace("\r", "").replace("\n", "");
        out.push_back(QImage::fromData(QByteArray::fromHex(hex), "PNG").convertToFormat(QImage::Format_RGB32));
    }
    return out;
}

// Pixels of that colour in a rectangle of the picture.
int pixelsOf(const QImage &img, const QRect &r, uint32_t vbColour)
{
    const QRgb want = vbColor(vbColour).rgb() | 0xFF000000u;
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
            n += img.pixel(x, y) == want ? 1 : 0;
    return n;
}

// Pixels that are not white (text, lines) in a rectangle.
int inkIn(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 160 ? 1 : 0;
    return n;
}

// The longest horizontal run of that colour in the rows of a rectangle.
int longestRun(const QImage &img, const QRect &r, uint32_t vbColour)
{
    const QRgb want = vbColor(vbColour).rgb() | 0xFF000000u;
    int best = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int run = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            run = img.pixel(x, y) == want ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

struct ReportCase {
    const char *name;
    int test; // 1 step, 2 signature, 3 wave
    sim::Family family;
    QString leftTitle; // the left axis title of the report's pictures
    QString xTitle;
    QStringList legend; // what the legend names
};

class ReportPicturesByTest : public ReportPictures, public ::testing::WithParamInterface<ReportCase> {};

// A run of each test on the simulated positioner, then its report: every
// picture titles its axes by what their scales show and names each drawn
// line in a legend under the plot, in the line's own colour; a signature
// shows its opening and closing strokes in two colours. The live trend
// window keeps the titles of the view when it is activated again.
TEST_P(ReportPicturesByTest, AxisTitlesAndLegendNameWhatIsDrawn)
{
    const ReportCase &c = GetParam();
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    now = 1000;
    start(c.family, 3);
    device->frictionBar = 0.3; // the opening and closing strokes apart
    ApriTest(c.test);
    TestWindow *w = nullptr;
    if (c.test == 1) {
        FrmStepResponse &s = form<FrmStepResponse>();
        step_table::fill(s, {{"20", "", "2"}, {"60", "0", "3"}, {"30", "0", "3"}});
        w = &s;
    } else if (c.test == 2) {
        FrmValveSignature &v = form<FrmValveSignature>();
        v.TIStart->setText(QStringLiteral("10"));
        v.TIEnd->setText(QStringLiteral("90"));
        v.TVelLimit->setText(QStringLiteral("4.0"));
        w = &v;
    } else {
        w = &form<FrmTestFreq>();
    }
    w->CmdStart->click();
    ASSERT_EQ(w->TestStatus(), Running) << (boxes.calls().empty() ? "" : boxes.calls().back().text.toStdString());
    ASSERT_TRUE(runUntilEnd(*w, 120000));
    ASSERT_EQ(w->TestStatus(), Ended);

    FrmGraf &g = form<FrmGraf>();
    // The window is activated again (the test's end brings it up): the
    // titles stay those of its view.
    const QString leftBefore = g.Grafico.CaptionY();
    g.Form_Activate();
    EXPECT_EQ(g.Grafico.CaptionY(), leftBefore) << "activation changed the left title";

    if (c.test == 2)
        g.SetVSView();
    else
        g.SetNormalView();
    const QString path = tempPath(QStringLiteral("report.rtf"));
    ASSERT_TRUE(w->SaveTestReport(path));
    EXPECT_TRUE(g.Grafico.CaptionY().simplified().contains(c.leftTitle))
        << g.Grafico.CaptionY().toStdString() << " for " << c.leftTitle.toStdString();
    EXPECT_EQ(g.Grafico.CaptionX().trimmed(), c.xTitle);
    QStringList legend;
    const std::vector<GraphLegendEntry> entries = g.Grafico.LegendEntries();
    for (const GraphLegendEntry &e : entries)
        legend << e.text;
    EXPECT_EQ(legend, c.legend) << legend.join(u',').toStdString();
    // The window's curve panel names the dead band's dotted lines too.
    EXPECT_EQ(g.LbDeadBand->isVisibleTo(&g), c.legend.contains(QStringLiteral("Dead Band")));
    EXPECT_EQ(g.LbDeadBand->isVisibleTo(&g), g.Grafico.CurveSet(0)->CurveDeadBand(2) != 0 && c.test != 2);

    const std::vector<QImage> pictures = reportPictures(path);
    ASSERT_FALSE(pictures.empty());
    const QImage &pic = pictures.front();
    ASSERT_EQ(pic.size(), QSize(FrmRtf::kPictureWidth, FrmRtf::kPictureHeight));
    pic.save(picturePath(QStringLiteral("report_picture_%1.png").arg(QLatin1String(c.name))));
    const int plotBottom = FrmRtf::kPlotHeight;
    EXPECT_GT(inkIn(pic, QRect(0, 0, FrmRtf::kTitleStrip - 1, plotBottom)), 40) << "a left title is drawn";
    EXPECT_GT(inkIn(pic, QRect(FrmRtf::kTitleStrip, plotBottom, FrmRtf::kPlotWidth, FrmRtf::kTitleRow - 1)), 40)
        << "an X title is drawn";
    const QRect legendRow(0, plotBottom + FrmRtf::kTitleRow, FrmRtf::kPictureWidth - 1, FrmRtf::kLegendRow - 1);
    EXPECT_GT(inkIn(pic, legendRow), 40) << "the legend's names are drawn";
    for (const GraphLegendEntry &e : entries) {
        EXPECT_GT(pixelsOf(pic, legendRow, e.colour), 5) << e.text.toStdString() << " has its stroke";
        if (!e.dotted) {
            const QRect plot(FrmRtf::kTitleStrip, 0, FrmRtf::kPlotWidth, plotBottom);
            EXPECT_GT(pixelsOf(pic, plot, e.colour), 20) << e.text.toStdString() << " is drawn in its colour";
        }
    }
}

const ReportCase kReportCases[] = {
    {"step",
     1,
     sim::Family::QZ,
     QStringLiteral("Requested Position (%)"),
     QStringLiteral("Time (s)"),
     {QStringLiteral("ActPosition"), QStringLiteral("ReqPosition"), QStringLiteral("Dead Band")}},
    {"wave",
     3,
     sim::Family::QZ,
     QStringLiteral("Requested Position (%)"),
     QStringLiteral("Time (s)"),
     {QStringLiteral("ActPosition"), QStringLiteral("ReqPosition"), QStringLiteral("Dead Band")}},
    // The simulated positioner is single effect: the signature shows the
    // actuator's port pressure (QZ "PA", QZM "POut2").
    {"signature",
     2,
     sim::Family::QZ,
     QStringLiteral("Pressure (bar)"),
     QStringLiteral("Actual Position"),
     {QStringLiteral("PA opening"), QStringLiteral("PA closing")}},
    {"signature_qzm",
     2,
     sim::Family::QZM,
     QStringLiteral("Pressure (bar)"),
     QStringLiteral("Actual Position"),
     {QStringLiteral("POut2 opening"), QStringLiteral("POut2 closing")}},
};
INSTANTIATE_TEST_SUITE_P(Tests, ReportPicturesByTest, ::testing::ValuesIn(kReportCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each view of the live trend window titles its left axis by the unit it
// shows, and an activation of the window (which retitles the position
// axis) leaves the signature's pressure and the error view's error alone.
TEST_F(ReportPictures, ActivationKeepsTheLeftTitleOfEachView)
{
    now = 1000;
    start(sim::Family::QZ, 3);
    FrmGraf &g = form<FrmGraf>();
    const struct {
        const char *view;
        void (FrmGraf::*set)();
        QString title;
    } cases[] = {{"time", &FrmGraf::SetNormalView, QStringLiteral("Requested Position (%)")},
                 {"signature", &FrmGraf::SetVSView, QStringLiteral("Pressure (bar)")},
                 {"error", &FrmGraf::SetErrView, QStringLiteral("Error")}};
    for (const auto &c : cases) {
        (g.*c.set)();
        g.Form_Activate();
        EXPECT_TRUE(g.Grafico.CaptionY().simplified().contains(c.title))
            << c.view << ": " << g.Grafico.CaptionY().toStdString();
    }
}

// The step report: the main graph spans the run, not a fixed 30 s; each
// step's picture keeps its plateaus above the time values printed along
// its bottom.
TEST_F(ReportPictures, StepReportSpansTheRunAndKeepsThePlateausAboveTheTimeValues)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    now = 1000;
    start(sim::Family::QZ, 3);
    FrmStepResponse &w = form<FrmStepResponse>();
    ApriTest(1);
    step_table::fill(w, {{"20", "", "2"}, {"60", "0", "3"}, {"30", "0", "3"}, {"70", "0", "3"}});
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(runUntilEnd(w, 60000));
    ASSERT_EQ(w.TestStatus(), Ended);

    FrmGraf &g = form<FrmGraf>();
    double lastSample = 0;
    {
        std::vector<int32_t> v;
        uint8_t colour = 0;
        for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false)
            lastSample = v[0];
    }
    // The time values of the main picture.
    std::vector<std::vector<GridLabel>> grids;
    g.Grafico.SetGridLabelSink([&](const std::vector<GridLabel> &l, int, int) { grids.push_back(l); });
    g.SetNormalView();
    grids.clear();
    const QString path = tempPath(QStringLiteral("steps.rtf"));
    ASSERT_TRUE(w.SaveTestReport(path));
    g.Grafico.SetGridLabelSink(nullptr);
    // The first grid drawn on the report's plot is the main picture's.
    const auto mainGrid = std::find_if(grids.begin(), grids.end(), [](const auto &l) { return !l.empty(); });
    ASSERT_NE(mainGrid, grids.end());
    double lastTimeValue = 0;
    for (const GridLabel &l : *mainGrid)
        if (!l.text.endsWith(u'%') && !l.text.trimmed().endsWith(QStringLiteral("bar")))
            lastTimeValue = std::max(lastTimeValue, l.text.toDouble());
    EXPECT_GT(lastTimeValue, lastSample / 1000 * 0.8);
    EXPECT_LT(lastTimeValue, lastSample / 1000 + 2.5)
        << "the main graph spans " << lastTimeValue << " s for a run of " << lastSample / 1000 << " s";

    const std::vector<QImage> pictures = reportPictures(path);
    ASSERT_EQ(pictures.size(), 4u);
    const clsDataGraph &s = *g.Grafico.CurveSet(0);
    // The lowest text line of the plot, where the time values are printed.
    const PlotSurface &plot = *form<FrmRtf>().Picture1;
    const int textLine = int(std::ceil(std::fabs(plot.TextHeight(QStringLiteral("1"))) * plot.pixelHeight() /
                                       std::fabs(plot.ScaleHeight())));
    const QRect timeRow(FrmRtf::kTitleStrip + 40, FrmRtf::kPlotHeight - 1 - textLine, FrmRtf::kPlotWidth - 80,
                        textLine);
    for (size_t i = 1; i < pictures.size(); ++i) {
        pictures[i].save(picturePath(QStringLiteral("step_report_zoom%1.png").arg(i)));
        for (int n = 1; n <= 2; ++n)
            EXPECT_LT(longestRun(pictures[i], timeRow, s.CurveColor(n)), 30)
                << "step " << i << ": " << s.CurveName(n).toStdString() << " runs through the time values";
    }
}

} // namespace
