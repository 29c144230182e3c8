/*
 * Runs the step analysis on a synthetic valve recording drawn into the shared graph form's chart
 * and checks the outcome, the results grid and the zoom. The fixture's record() supplies the chart
 * and rows() the step table. The window struct ties both to the grid and counts the calls that cut
 * it to its header.
 */
#include "valvetests/ui/step_analysis_run.h"

#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "test_support.h"
#include "valvetests/step_recording.h"
#include "valvetests/step_results.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/uc_grid.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

class StepAnalysisRunTest : public NmqzTest {
protected:
    StepTable steps{};
    StepResults results{};
    int32_t n = 0;
    ucGrid grid;
    int cuts = 0;
    bool notice = false;
    // Declared after the members it is built from. It must see n live, since n is still 0 here and
    // rows() sets it later.
    StepAnalysisWindow w{steps, n, results, grid, 50, {}, [this](bool msg) {
                             grid.setRows(1);
                             ++cuts;
                             notice = msg;
                         }};

    void rows(std::initializer_list<float> targets)
    {
        // Only the first n targets are rewritten; older ones stay in the table beyond n.
        n = 0;
        for (float t : targets)
            steps[size_t(n++)].Target = t;
    }
    // Three steps of a first-order valve, and an overshooting one.
    void record()
    {
        steprec::ValveModel m{150, 400};
        // Pairs are a position in hundredths of a percent and its hold in ms: 2000 for 6000 is 20
        // % for 6 s.
        auto s = steprec::makeSamples({{2000, 6000}, {6000, 6000}, {3000, 6000}, {8000, 6000}}, m, 50);
        steprec::fillChart(form<FrmGraf>().Grafico, s);
    }
};

} // namespace

TEST_F(StepAnalysisRunTest, AnalysisFillsTheResultsGridFromTheLiveChart)
{
    record();
    rows({20, 60, 30, 80});
    grid.resize(720, 120);
    EXPECT_EQ(EseguiAnalisiStep(w), StepAnalysisOutcome::Done);
    EXPECT_EQ(cuts, 0);
    // Four rows give three results, as the first target is only the starting position.
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.data(1, 0), QStringLiteral("Step 1"));
    EXPECT_EQ(grid.data(2, 1), QStringLiteral("30.00 "));
    EXPECT_TRUE(grid.data(3, 8).contains(QStringLiteral("   At   ")));
    EXPECT_TRUE(form<FrmTestLog>()
                    .ListEvents->item(form<FrmTestLog>().ListEvents->count() - 1)
                    ->text()
                    .endsWith(QStringLiteral("Analizing results")));
    grid.grab().save(picturePath(QStringLiteral("step_results_grid.png")));

    // A recording with none of the rows: the grid is cut to its header.
    rows({20, 45});
    EXPECT_EQ(EseguiAnalisiStep(w), StepAnalysisOutcome::NoRow);
    EXPECT_EQ(cuts, 1);
    EXPECT_FALSE(notice);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.data(1, 1), QString());
}

TEST_F(StepAnalysisRunTest, NonLinearCharacterizationShowsTheNotice)
{
    record();
    rows({20, 60});
    form<FrmGraf>().m_TransferCurve = 3;
    EXPECT_EQ(EseguiAnalisiStep(w), StepAnalysisOutcome::NotLinear);
    EXPECT_EQ(cuts, 1);
    EXPECT_TRUE(notice);
    form<FrmGraf>().m_TransferCurve = 0;
}

TEST_F(StepAnalysisRunTest, ZoomFollowsTheInvertedView)
{
    record();
    rows({20, 60, 30, 80});
    ASSERT_EQ(EseguiAnalisiStep(w), StepAnalysisOutcome::Done); // fills the expected positions
    FrmGraf &g = form<FrmGraf>();
    g.CkInverted->setChecked(true);
    ZoomSuStepGrafico(steps, n, 1);
    const PlotCanvas *p = g.Grafico.Picture();
    ASSERT_NE(p, nullptr);
    // Step 1 goes from 20 to 60 %, inverted 8000 to 4000; the view reaches 100 above and 500
    // below.
    EXPECT_DOUBLE_EQ(p->ScaleTop(), 8100);
    EXPECT_DOUBLE_EQ(p->ScaleTop() + p->ScaleHeight(), 3500);
    g.CkInverted->setChecked(false);
}
