// The step window's analysis, results, report, help and debug panel on a
// recording put into the live chart.
#include "valvetests/ui/frm_step_response.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "test_support.h"
#include "valvetests/step_recording.h"
#include "valvetests/ui/frm_legenda.h"
#include "valvetests/ui/frm_step_response_debug.h"
#include "valvetests/ui/test_module.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Sets up what the step analysis reads: the step table in the window and a matching recording in
// the live chart. Each test then drives the window against the same four-step run, with no device
// involved in the steps shown here.
class StepWindowAnalysisTest : public NmqzTest {
protected:
    // Bound while the fixture is constructed, so the form is requested before SetUp runs.
    FrmStepResponse &w = form<FrmStepResponse>();

    void SetUp() override
    {
        NmqzTest::SetUp();
        // Start 20 %, then 60, 30 and 80 %, each held 6 s.
        const QList<QStringList> rows{{"20", "", "6"}, {"60", "0", "6"}, {"30", "0", "6"}, {"80", "0", "6"}};
        w.InizializzaTabellaSteps();
        // Starts at 1 because three added rows are enough for four steps; the loop below then
        // fills grid rows 1 to 4, columns 1 to 3.
        for (int r = 1; r < rows.size(); ++r)
            w.ucGrid1->AddRow();
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c)
                w.ucGrid1->setData(r + 1, c + 1, rows[r][c]);
        // Levels are in hundredths of a percent and times in milliseconds, so {6000, 6000} matches
        // the table row of 60 % for 6 s. Table and recording must be changed together.
        steprec::fillChart(form<FrmGraf>().Grafico,
                           steprec::makeSamples({{2000, 6000}, {6000, 6000}, {3000, 6000}, {8000, 6000}},
                                                steprec::ValveModel{150, 400}, 50));
        form<FrmGraf>().m_TransferCurve = 0;
        w.m_BandaMorta = 50;
    }
};

} // namespace

TEST_F(StepWindowAnalysisTest, AnalysisFillsTheResultsOrShowsTheNotice)
{
    w.EseguiAnalisi();
    EXPECT_EQ(w.NumSteps, 4);
    // The 20 % start gets no result row: the rows are 60, 30 and 80 %, which puts 30 % in row 2.
    EXPECT_EQ(w.ucGrid2->Rows(), 3);
    EXPECT_EQ(w.ucGrid2->data(2, 1), QStringLiteral("30.00 "));
    EXPECT_TRUE(w.RisultatiStep[3].RStepFound);
    EXPECT_TRUE(w.TMsgTCurve->isHidden());
    // The window on its "Analysis" tab, for review.
    w.resize(900, 560);
    w.show();
    w.SSTab1->setCurrentWidget(w.ucGrid2->parentWidget());
    w.grab().save(picturePath(QStringLiteral("step_window_analysis.png")));
    w.hide();

    // Running again with this curve must also clear the earlier results, leaving one blank row.
    form<FrmGraf>().m_TransferCurve = 3;
    w.EseguiAnalisi();
    EXPECT_EQ(w.ucGrid2->Rows(), 1);
    EXPECT_EQ(w.ucGrid2->data(1, 1), QString());
    // The window was hidden above, so isVisible() would be false either way; isHidden() reports
    // the notice's own state.
    EXPECT_FALSE(w.TMsgTCurve->isHidden());
}

TEST_F(StepWindowAnalysisTest, ReportWithTheDiagnosticReportBesideIt)
{
    ScriptedMsgBox boxes;
    w.EseguiAnalisi();
    w.TTestDescription->setPlainText(QStringLiteral("window notes"));
    const QString base = tempPath(QStringLiteral("window_report"));
    ASSERT_TRUE(w.SaveTestReport(base));
    QFile f(base + QStringLiteral(".rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.contains("window notes"));
    // RTF marks each embedded PNG with one such control word, so this counts the pictures.
    EXPECT_EQ(rtf.count("\\pngblip"), 4);
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("_cfg.rtf")));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(StepWindowAnalysisTest, HelpAndDebugPanel)
{
    w.CmdHelp_Click();
    EXPECT_TRUE(form<FrmLegenda>().isVisible());
    form<FrmLegenda>().hide();

    w.CmdDebug_Click();
    FrmStepResponseDebug &d = form<FrmStepResponseDebug>();
    EXPECT_TRUE(d.isVisible());
    // No analysis has run in this test yet, so the three rows come from the panel's button.
    d.CmdAnalisi->click();
    EXPECT_EQ(w.ucGrid2->Rows(), 3);
    d.TNrStep->setText(QStringLiteral("2"));
    d.CmdZStep->click();
    const PlotCanvas *p = form<FrmGraf>().Grafico.Picture();
    ASSERT_NE(p, nullptr);
    // Steps count from 0 at the 20 % start, so two 6 s holds precede step 2; the view opens 1.8 s
    // earlier, at 10200 ms.
    EXPECT_DOUBLE_EQ(p->ScaleLeft(), 12000 - 1800); // step 2 begins at 12 s
    d.CmdDurata->click();
    EXPECT_TRUE(d.LbDurata->text().startsWith(QStringLiteral("T=%1 sec. G=").arg(gDurataTest)))
        << d.LbDurata->text().toStdString();
    // Comes last because it empties both the recording and the results that the checks above use.
    d.CmdDelResult->click();
    EXPECT_EQ(form<FrmGraf>().Grafico.NumPunti(), 0);
    EXPECT_EQ(w.ucGrid2->Rows(), 1);
    d.hide();
}
