// The step response test window: its step table (set-up, labelling, range
// marking, the Flex menu), reading the table, the status handlers and the
// enabling, and runs of the step sequencer against the main window started
// on the in-process simulated positioner with a test clock.
#include "common/util.h"
#include "device/ui/frm_table.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/serial_wrapper.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "platform/port_library.h"
#include "sim/sim_graph.h"
#include "support/chained_wait.h"
#include "support/escape_key.h"
#include "support/step_table.h"
#include "support/test_window_fixture.h"
#include "valvetests/ui/cls_par.h"
#include "valvetests/ui/frm_step_gen.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

using Bytes = std::vector<uint8_t>;

// Fills the step grid with rows of {target, ramp, wait} and labels it.
void fillTable(FrmStepResponse &w, const QList<QStringList> &rows) { step_table::fill(w, rows); }

// ------------------------------------------------------------ window alone

class StepResponseWindow : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        gTestAbilitati = true;
    }
};

TEST_F(StepResponseWindow, TableSetUpLabellingAndRangeMarking)
{
    FrmStepResponse &w = form<FrmStepResponse>();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Step Response Diagnostic"));
    EXPECT_EQ(w.TestStatus(), Notstarted);
    ucGrid &g = *w.ucGrid1;
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_FALSE(g.AutoAddNextRow());
    EXPECT_FALSE(g.Sizable());
    EXPECT_EQ(g.data(0, 1), QStringLiteral(" Target Point [%]"));
    EXPECT_EQ(g.data(0, 2), QStringLiteral(" Ramp Time [sec]"));
    EXPECT_EQ(g.data(0, 3), QStringLiteral(" Wait Time [sec]"));
    EXPECT_EQ(g.FldWidth(0, 1), 85);
    EXPECT_EQ(g.FldWidth(0, 2), 97);
    EXPECT_EQ(g.FldWidth(0, 3), 115);
    EXPECT_FALSE(w.Timer1->isActive() && w.StatoSequenza() != Idle);

    // One row: the labelling leaves it alone.
    g.setData(1, 2, QStringLiteral("7"));
    w.FormattaTabellaSteps();
    EXPECT_EQ(g.data(1, 2), QStringLiteral("7"));
    EXPECT_EQ(g.data(1, 0), QString());

    fillTable(w, {{"10", "", "5"}, {"50", "1", "5"}, {"100.5", "2", "1001"}, {"100.5", "1", "-1"}});
    EXPECT_EQ(g.data(1, 2), QStringLiteral("--"));
    EXPECT_EQ(g.data(1, 0), QStringLiteral(" Start Pos. "));
    EXPECT_EQ(g.data(2, 0), QStringLiteral(" Step 1"));
    EXPECT_EQ(g.data(4, 0), QStringLiteral(" Step 3"));
    EXPECT_EQ(g.FldAlign(2, 0), 0);
    EXPECT_EQ(g.FldAlign(2, 1), 1);
    EXPECT_EQ(g.cell(2, 1).Format, QStringLiteral("0.00"));

    w.VerificaTabellaSteps();
    const double red = double(RGB(255, 50, 50));
    EXPECT_EQ(g.FldFillColor(2, 1), 0);
    EXPECT_EQ(g.FldTooltip(2, 2), QString());
    EXPECT_EQ(g.FldFillColor(3, 1), red);
    EXPECT_EQ(g.FldTooltip(3, 1), QStringLiteral("Range between 0 and 100"));
    // 50 -> 100.5 allows MaxStepRampa(50.5) = 165.47 s.
    EXPECT_EQ(g.FldFillColor(3, 2), 0);
    EXPECT_EQ(g.FldFillColor(3, 3), red);
    EXPECT_EQ(g.FldTooltip(3, 3), QStringLiteral("Range between 0 and 1000"));
    // Same target as the row before: no ramp allowed.
    EXPECT_EQ(g.FldFillColor(4, 2), red);
    EXPECT_EQ(g.FldTooltip(4, 2), QStringLiteral("Range between 0 and 0.00"));
    EXPECT_EQ(g.FldTooltip(4, 3), QStringLiteral("Range between 0 and 1000"));
    EXPECT_TRUE(g.AutoRedraw());
    w.resize(760, 520);
    w.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.grab().save(picturePath(QStringLiteral("step_response_range_marking.png"))));

    // A corrected cell loses its mark when the grid confirms the entry.
    g.setData(3, 1, QStringLiteral("90"));
    int row = 3, col = 1;
    emit g.DataConfirmed(row, col);
    EXPECT_EQ(g.FldFillColor(3, 1), 0);
    EXPECT_EQ(g.FldTooltip(3, 1), QString());
}

TEST_F(StepResponseWindow, FlexMenuOffersWhatTheRowAllows)
{
    FrmStepResponse &w = form<FrmStepResponse>();
    ucGrid &g = *w.ucGrid1;
    fillTable(w, {{"0", "", "1"}, {"50", "1", "1"}});
    struct Case {
        int rows, row;
        bool add, ins, del;
        bool shown;
    };
    for (const Case c : {
             Case{2, 1, false, true, false, true}, // row 1 of two rows: Insert only
             Case{2, 2, true, true, false, true},  // the last row: Insert and Add
             Case{3, 2, false, true, true, true},
             Case{3, 0, false, false, false, false}, // the header row allows nothing
             Case{1, 0, true, false, false, true}, Case{2, 0, false, false, false, false},
             Case{101, 101, false, true, true, true}, // full: no Add or Insert
         }) {
        g.setRows(c.rows);
        w.MnuFlex->hide();
        w.ucGrid1_MouseDown(2, 0, 0, float(c.row));
        if (c.rows == 101) {
            EXPECT_FALSE(w.MnuRAdd->isVisible());
            EXPECT_FALSE(w.MnuRInsert->isVisible()) << "a full table offers no Insert";
            EXPECT_TRUE(w.MnuRDelete->isVisible());
            continue;
        }
        EXPECT_EQ(w.MnuFlex->isVisible(), c.shown) << c.rows << " " << c.row;
        if (!c.shown)
            continue;
        EXPECT_EQ(w.MnuRAdd->isVisible(), c.add) << c.rows << " " << c.row;
        EXPECT_EQ(w.MnuRInsert->isVisible(), c.ins) << c.rows << " " << c.row;
        EXPECT_EQ(w.MnuRDelete->isVisible(), c.del) << c.rows << " " << c.row;
        EXPECT_EQ(g.SelectedRow(), c.row);
    }
    w.MnuFlex->hide();

    // Only a right click on the row header, only while editable.
    g.setRows(2);
    w.ucGrid1_MouseDown(1, 0, 0, 1);
    EXPECT_FALSE(w.MnuFlex->isVisible());
    w.ucGrid1_MouseDown(2, 0, 1, 1);
    EXPECT_FALSE(w.MnuFlex->isVisible());
    w.AbilitaModificaParametri(false);
    w.ucGrid1_MouseDown(2, 0, 0, 1);
    EXPECT_FALSE(w.MnuFlex->isVisible());
    w.AbilitaModificaParametri(true);

    // The items change the table and label it again.
    fillTable(w, {{"0", "", "1"}, {"50", "1", "1"}, {"60", "1", "1"}});
    g.setSelectedRow(2);
    w.MnuRInsert->trigger();
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.data(2, 1), QString()) << "an empty formatted cell is drawn as zero but stays empty";
    EXPECT_EQ(g.data(3, 1), QStringLiteral("50.00"));
    EXPECT_EQ(g.data(4, 0), QStringLiteral(" Step 3"));
    w.MnuRAdd->trigger();
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.data(5, 0), QStringLiteral(" Step 4"));
    g.setSelectedRow(2);
    w.MnuRDelete->trigger();
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.data(2, 1), QStringLiteral("50.00"));
    // An index outside the table changes nothing.
    g.setSelectedRow(40);
    w.MnuRDelete->trigger();
    w.MnuRInsert->trigger();
    EXPECT_EQ(g.Rows(), 4);
    g.setRows(101);
    w.MnuRAdd->trigger();
    EXPECT_EQ(g.Rows(), 101);
}

TEST_F(StepResponseWindow, ReadingTheTableReportsTheFirstBadCell)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = form<FrmStepResponse>();
    gDurataTest = 77;
    fillTable(w, {{"0", "", "1.5"}, {"50", "0", "1.5"}, {"60", "0", "2.5"}});
    ASSERT_TRUE(w.LeggiStepsOK());
    EXPECT_EQ(w.NumSteps, 3);
    EXPECT_EQ(gDurataTest, 10);
    EXPECT_TRUE(boxes.calls().empty());

    // A text typed into a formatted cell of a new row stays as typed and
    // stops the reading at that row.
    w.MnuRAdd->trigger();
    w.ucGrid1->setData(4, 1, QStringLiteral("7O"));
    EXPECT_EQ(w.ucGrid1->data(4, 1), QStringLiteral("7O"));
    EXPECT_FALSE(w.LeggiStepsOK());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_EQ(gDurataTest, 10) << "a failed reading keeps the duration";
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Value of Step 3 Not Correct"));
}

// An emptied target cell is drawn as "0.00" but is no number when the
// table is read for a run: the valve is never sent to 0 % nobody asked for.
TEST_F(StepResponseWindow, EmptyTargetCellIsNotReadAsZero)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = form<FrmStepResponse>();
    w.resize(760, 520);
    w.show();
    fillTable(w, {{"20", "--", "2"}, {"60", "0", "4"}, {"", "0", "4"}});
    w.ucGrid1->Redraw();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ucGrid1->data(3, 1), QString());
    EXPECT_FALSE(w.LeggiStepsOK());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Value of Step 2 Not Correct"));
}

TEST_F(StepResponseWindow, EnablingFollowsTheStatusAndQuestionsKeepTheTest)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = form<FrmStepResponse>();
    w.show();
    EXPECT_TRUE(w.ucGrid1->Editable());
    EXPECT_TRUE(w.CmdNew->isEnabled());
    EXPECT_FALSE(w.CmdReset->isVisible());
    EXPECT_FALSE(w.CmdEdit->isVisible());
    EXPECT_EQ(w.ucGrid1->ForeColor(), RGB(0, 0, 0));
    EXPECT_TRUE(form<FrmGraf>().InterfaceEnabled());

    // Nothing to report, nothing to stop or edit.
    int32_t ev = EvReport;
    GestisciEventoTest(w, ev);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Nothing to report"));
    EXPECT_EQ(boxes.calls()[0].style, 16);
    for (int32_t e : {int32_t(EvStop), int32_t(EvSequenceEnd), int32_t(EvEdit)}) {
        GestisciEventoTest(w, e);
        EXPECT_EQ(w.TestStatus(), Notstarted);
    }
    EXPECT_EQ(boxes.calls().size(), 1u);

    // Another test running refuses start and load.
    gTipoTestInCorso = 2;
    w.CmdStart->click();
    w.CmdLoad->click();
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Valve Signature Test already running"));
    EXPECT_EQ(boxes.calls()[1].style, 48);
    EXPECT_EQ(boxes.calls()[2].text, QStringLiteral("Valve Signature Test running"));
    gTipoTestInCorso = 0;
}

TEST_F(StepResponseWindow, NewConfigurationGeneratesTheTableThroughTheGenerator)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = form<FrmStepResponse>();
    w.resize(760, 560);
    w.show();
    FrmStepGen &gen = form<FrmStepGen>();
    const std::pair<QLineEdit *, const char *> fields[] = {
        {gen.TStartPos, "10"}, {gen.TNSteps, "4"}, {gen.TEndPos, "90"}, {gen.TTRamp, "2"}, {gen.TCollTime, "5"}};
    for (const auto &[box, text] : fields)
        box->setText(QString::fromLatin1(text));
    for (clsPar *p : {gen.m_pStartPos, gen.m_pStepNr, gen.m_pEndPos, gen.m_pRampTime, gen.m_pCollTime})
        ASSERT_TRUE(p->ReadVal());
    gen.CkAndeRit->setChecked(true);

    // "New Test Configuration" shows the generator modally; "Generate" fills
    // the table and hides it.
    QTimer::singleShot(0, &gen, [&gen] { gen.CmdStepGenerate->click(); });
    w.CmdNew->click();
    EXPECT_FALSE(gen.isVisible());
    ucGrid &g = *w.ucGrid1;
    ASSERT_EQ(g.Rows(), 9);
    EXPECT_EQ(w.NumSteps, 9);
    const QStringList targets{"10.00", "30.00", "50.00", "70.00", "90.00", "70.00", "50.00", "30.00", "10.00"};
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(g.data(r, 1), targets[r - 1]) << r;
    EXPECT_EQ(g.data(1, 2), QStringLiteral("--"));
    EXPECT_EQ(g.data(2, 2), QStringLiteral("2.00"));
    EXPECT_EQ(g.data(9, 3), QStringLiteral("5.00"));
    EXPECT_EQ(g.data(9, 0), QStringLiteral(" Step 8"));
    EXPECT_TRUE(boxes.calls().empty()) << "a one-row table is replaced without a question";
    ASSERT_TRUE(w.LeggiStepsOK());
    EXPECT_EQ(gDurataTest, 5 + 5 + 8 * 7);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.grab().save(picturePath(QStringLiteral("step_response_generated.png"))));

    // Again over a table of several rows: the overwrite question; No keeps it.
    gen.CkAndeRit->setChecked(false);
    boxes.answer(vbNo);
    QTimer::singleShot(0, &gen, [&gen] { gen.CmdStepGenerate->click(); });
    w.TempNew();
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Overwrite Previous Test Configuration?"));
    EXPECT_EQ(g.Rows(), 9);
    boxes.answer(vbYes);
    QTimer::singleShot(0, &gen, [&gen] { gen.CmdStepGenerate->click(); });
    w.TempNew();
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(w.NumSteps, 5);
    EXPECT_EQ(g.data(5, 1), QStringLiteral("90.00"));
}

TEST_F(StepResponseWindow, ClosingAWindowNeverShownDoesNothing)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = form<FrmStepResponse>();
    w.ChiudiForm();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(w.TestStatus(), Notstarted);
}

// ------------------------------------------------------------ runs on the simulated positioner

class StepRun : public TestWindowFixture {
protected:
    void TearDown() override
    {
        if (formLoaded<FrmStepResponse>())
            form<FrmStepResponse>().Timer1->stop();
        TestWindowFixture::TearDown();
    }
    // The main window on a QZ device in service at 50 %, and the step window
    // shown with the table.
    FrmStepResponse &open(const QList<QStringList> &rows)
    {
        now = 1000;
        start(sim::Family::QZ, 3);
        EXPECT_TRUE(gTestAbilitati);
        FrmStepResponse &w = form<FrmStepResponse>();
        ApriTest(1);
        EXPECT_TRUE(w.isVisible());
        fillTable(w, rows);
        mark = device->requests.size();
        return w;
    }
    // Runs the clock in 5 ms steps: the acquisition's exchange timer at
    // each, the window's sequencer every 250 ms; until done() or the limit.
    bool run(FrmStepResponse &w, const std::function<bool()> &done, double maxMs) { return runClock(w, done, maxMs); }
    // The data of every step command (152) received since the mark.
    std::vector<Bytes> stepCommands() const
    {
        std::vector<Bytes> out;
        for (size_t i = mark; i < device->requests.size(); ++i)
            if (device->requests[i].command == 152)
                out.push_back(device->requests[i].data);
        return out;
    }
    // Set-point writes since the mark.
    std::vector<int> setPoints() const
    {
        std::vector<int> out;
        for (size_t i = mark; i < device->requests.size(); ++i) {
            const auto &r = device->requests[i];
            if (r.command == 130 && r.data.size() >= 6 && (r.data[0] << 8 | r.data[1]) == 129)
                out.push_back(sim::getInt32(r.data.data() + 2));
        }
        return out;
    }
    // The requested positions held by the recorded samples: runs of at
    // least three equal values (a ramp moves the value at every sample).
    static std::vector<int32_t> requestedPlateaus()
    {
        std::vector<std::pair<int32_t, int>> runs;
        std::vector<int32_t> v;
        uint8_t colour = 0;
        clsGraph &g = form<FrmGraf>().Grafico;
        for (bool first = true; g.GetNextPoint(first, v, colour, 0); first = false) {
            if (v.size() < 3)
                continue;
            if (runs.empty() || runs.back().first != v[2])
                runs.emplace_back(v[2], 0);
            ++runs.back().second;
        }
        std::vector<int32_t> out;
        for (const auto &[value, length] : runs)
            if (length >= 3)
                out.push_back(value);
        return out;
    }
    // Where the recorded requested position changes, by sample time (the
    // first sample's time first), and the last sample's time.
    static std::vector<double> requestedChanges(double *lastTime = nullptr)
    {
        std::vector<double> changes;
        std::vector<int32_t> v;
        uint8_t colour = 0;
        clsGraph &g = form<FrmGraf>().Grafico;
        int32_t last = INT32_MIN;
        for (bool first = true; g.GetNextPoint(first, v, colour, 0); first = false) {
            if (v[2] != last)
                changes.push_back(v[0]);
            last = v[2];
            if (lastTime)
                *lastTime = v[0];
        }
        return changes;
    }
    size_t mark = 0;
};

const QList<QStringList> kFourRows{{"20", "", "2"}, {"50", "1", "3"}, {"80", "0", "3"}, {"30", "2", "3"}};

TEST_F(StepRun, FourRowTableRunsToEndedWithItsLogAndCommands)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open(kFourRows);
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running) << (boxes.calls().empty() ? "" : boxes.calls()[0].text.toStdString());
    EXPECT_EQ(gTipoTestInCorso, 1);
    EXPECT_TRUE(w.CmdReset->isVisible());
    EXPECT_FALSE(w.ucGrid1->Editable());
    EXPECT_EQ(w.ucGrid1->ForeColor(), RGB(100, 100, 100));
    EXPECT_FALSE(w.LbCycleCounter->isVisible());
    EXPECT_FALSE(form<FrmGraf>().InterfaceEnabled());
    EXPECT_FALSE(form<frmMain>().CmbCfg_Param(18)->isEnabled()) << "the mode list is locked during a test";
    EXPECT_EQ(w.StatoSequenza(), ToStart);
    EXPECT_EQ(device->serviceMode(), 4) << "switched to manual after the question";
    EXPECT_EQ(setPoints(), std::vector<int>{2000});
    EXPECT_FLOAT_EQ(w.PosizioneIniziale(), 20);
    // 5 + 2 + 4 + 3 + 5 s.
    EXPECT_EQ(gDurataTest, 19);

    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 60000));
    EXPECT_EQ(w.TestStatus(), Ended);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_EQ(w.StatoSequenza(), Idle);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_TRUE(w.CmdEdit->isVisible());
    EXPECT_FALSE(w.CmdReset->isVisible());
    EXPECT_TRUE(form<frmMain>().CmbCfg_Param(18)->isEnabled()) << "and given back at the end";

    // 50 % in 1 s over 30 %: 3.333 s per 100 %; 80 % at once; 30 % in 2 s over 50 %.
    const std::vector<Bytes> expected{
        {3, 0x13, 0x88, 0x01, 0x4D}, {3, 0x1F, 0x40, 0x00, 0x00}, {3, 0x0B, 0xB8, 0x01, 0x90}};
    EXPECT_EQ(stepCommands(), expected) << "each sent once and acknowledged";

    const QStringList log = logMessages(*w.ListEvents);
    const QStringList expectedLog{QStringLiteral("Step Response Test Started"),
                                  QStringLiteral("Test Duration: 19sec"),
                                  QStringLiteral("Input Start:20.00"),
                                  QStringLiteral("Moving to Start Position"),
                                  QStringLiteral("Actuator Arrived in Start Position"),
                                  QStringLiteral("Waiting"),
                                  QStringLiteral("Sample period 31.2 ms: the device keeps 7 samples (218.4 ms), a "
                                                 "poll and a command take 27.7 ms on this line (with the device's and "
                                                 "the line's answer delay of 0.0 ms each), 94.6 ms with the margin "
                                                 "kept for a busy PC"),
                                  QStringLiteral("Moving to step 1"),
                                  QStringLiteral("Moving to step 2"),
                                  QStringLiteral("Moving to step 3"),
                                  QStringLiteral("Graph Stopped"),
                                  QStringLiteral("Analizing results"),
                                  // Its ramp comes between the step before and its plateau.
                                  QStringLiteral("Step 3: no figures: no sample at its position follows the step before"),
                                  QStringLiteral("Step Response Test OK")};
    EXPECT_EQ(log, expectedLog) << qPrintable(log.join('|'));
    // The run's end analysed the recording: one results row per step.
    EXPECT_EQ(w.ucGrid2->Rows(), 3);
    EXPECT_EQ(w.ucGrid2->data(3, 0), QStringLiteral("Step 3"));
    EXPECT_EQ(w.RisultatiStep[3].ReqPos, 3000);
    EXPECT_TRUE(boxes.calls().size() == 1u && boxes.calls()[0].text.startsWith(QStringLiteral("System has to be")));
    EXPECT_GT(form<FrmGraf>().Grafico.NumPunti(), 100);
    // One requested-position plateau per row: the start point, then each step.
    EXPECT_EQ(requestedPlateaus(), (std::vector<int32_t>{2000, 5000, 8000, 3000}));
    ASSERT_TRUE(w.grab().save(picturePath(QStringLiteral("step_response_ended.png"))));
}

// A run that leaves the valve at 80 %: the set-point went there with the
// test command, which no parameter answer echoes; once the run ends the
// main window's "Setpoint" (and the curve editor's) show it, not the start
// point written before the steps.
TEST_F(StepRun, TheSetPointShownAfterTheRunIsWhereTheStepsLeftTheDevice)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"20", "", "2"}, {"80", "0", "3"}});
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 60000));
    ASSERT_EQ(w.TestStatus(), Ended);
    EXPECT_EQ(setPoints(), std::vector<int>{2000}) << "the only set-point written";
    EXPECT_NEAR(device->requestedPosition(), 80.0, 1e-9);
    EXPECT_EQ(form<frmMain>().TCfg_Param(38)->text(), QStringLiteral("80.00"));
    EXPECT_EQ(form<FrmTable>().TReqPos->text(), QStringLiteral("80.00"));
}

TEST_F(StepRun, StuckValveAbortsAfterTenSecondsWithOneMessage)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open(kFourRows);
    device->valve.tauMs = 1e12; // the valve does not leave 50 %
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    const double started = now;
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 20000));
    // Aborted at the first tick after 10 s without 1 % of movement.
    EXPECT_GT(now - started, 10000);
    EXPECT_LE(now - started, 10250);
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_EQ(w.StatoSequenza(), Idle);
    EXPECT_TRUE(w.ucGrid1->Editable());
    EXPECT_FALSE(w.CmdReset->isVisible());
    int aborts = 0;
    for (const MsgBoxCall &c : boxes.calls())
        if (c.text == QStringLiteral("Actuator Unable to go to start position: Test Aborted")) {
            ++aborts;
            EXPECT_EQ(c.style, 16);
        }
    EXPECT_EQ(aborts, 1);
    const QStringList log = logMessages(*w.ListEvents);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.back(), QStringLiteral("Step Response Aborted"));
    EXPECT_FALSE(log.contains(QStringLiteral("Actuator Arrived in Start Position")));
    EXPECT_TRUE(stepCommands().empty());
    // The timer stops at its next tick; nothing more is asked.
    run(
        w, [] { return false; }, 2000);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(aborts, 1);
}

TEST_F(StepRun, CyclicRunRepeatsFromTheStartPointThenEndsAfterThePass)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open(kFourRows);
    w.CkCiclic->setChecked(true);
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    EXPECT_TRUE(w.LbCycleCounter->isVisible());
    EXPECT_EQ(w.LbCycleCounter->text(), QStringLiteral("1"));

    // The second pass: start point again, counter 2, still running, no analysis.
    ASSERT_TRUE(run(
        w, [&w] { return w.LbCycleCounter->text() == QStringLiteral("2"); }, 60000));
    EXPECT_EQ(w.TestStatus(), Running);
    EXPECT_EQ(gTipoTestInCorso, 1);
    EXPECT_EQ(w.StatoSequenza(), ToStart);
    EXPECT_EQ(setPoints(), (std::vector<int>{2000, 2000}));
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_EQ(form<FrmGraf>().Grafico.NumPunti(), 0) << "the first pass's curves are cleared";
    // The log of the window starts again; the tests log keeps both passes.
    QStringList log = logMessages(*w.ListEvents);
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(0, 4),
              (QStringList{QStringLiteral("Step Response Test Started"), QStringLiteral("Test Duration: 19sec"),
                           QStringLiteral("Input Start:20.00"), QStringLiteral("Moving to Start Position")}));
    const QStringList all = logMessages(*form<FrmTestLog>().ListEvents);
    EXPECT_EQ(all.count(QStringLiteral("Step Response Test Started")), 2);
    EXPECT_EQ(all.count(QStringLiteral("Test Results Erased")), 1);

    // Cleared during the second pass: it ends normally after it.
    ASSERT_TRUE(run(
        w, [&w] { return w.StepCorrente() == 2; }, 60000));
    w.CkCiclic->setChecked(false);
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 60000));
    EXPECT_EQ(w.TestStatus(), Ended);
    EXPECT_EQ(w.LbCycleCounter->text(), QStringLiteral("2"));
    log = logMessages(*w.ListEvents);
    EXPECT_EQ(log.mid(log.size() - 4),
              (QStringList{QStringLiteral("Graph Stopped"), QStringLiteral("Analizing results"),
                           QStringLiteral("Step 3: no figures: no sample at its position follows the step before"),
                           QStringLiteral("Step Response Test OK")}));
    EXPECT_EQ(stepCommands().size() >= 6, true);
}

// The analysis at the run's end measures the simulated valve (dead time
// 150 ms, first-order lag of 400 ms): each time within one sample of the
// closed form of the lag (the plateau begins at the first sample after the
// step).
TEST_F(StepRun, AnalysisOfARunMatchesTheSimulatedLag)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"20", "", "3"}, {"60", "0", "4"}, {"30", "0", "4"}});
    device->valve.deadTimeMs = 150;
    device->valve.tauMs = 400;
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 60000));
    ASSERT_EQ(w.TestStatus(), Ended);
    // The sample interval of the recording.
    std::vector<int32_t> v;
    uint8_t colour = 0;
    clsGraph &g = form<FrmGraf>().Grafico;
    ASSERT_TRUE(g.GetNextPoint(true, v, colour, 0));
    const int32_t t0 = v[0];
    ASSERT_TRUE(g.GetNextPoint(false, v, colour, 0));
    const double dt = v[0] - t0;
    const double db = w.m_BandaMorta;
    const double theta = 150, tau = 400;
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const RisultatoStep &r = w.RisultatiStep[size_t(i)];
        const double span = std::abs(w.DatiSteps[size_t(i)].Target - w.DatiSteps[size_t(i - 1)].Target) * 100;
        EXPECT_NEAR(r.DeadT, theta + tau * std::log(span / (span - std::max(db, 1.0))), dt) << "dead band " << db;
        EXPECT_NEAR(r.T63, theta + tau * std::log(1 / 0.37), dt);
        EXPECT_NEAR(r.T86, theta + tau * std::log(1 / 0.14), dt);
        if (db > 0) {
            EXPECT_NEAR(r.TStep, std::max(theta + tau * std::log(span / db), double(r.T86) + dt), dt);
        }
        EXPECT_TRUE(r.RStepFound);
        EXPECT_NEAR(r.RStep, w.DatiSteps[size_t(i)].Target * 100, 2);
    }
    EXPECT_EQ(w.ucGrid2->Rows(), 2);
}

// With an underdamped valve (damping 0.45, 12 rad/s) the overshoot is the
// sampled peak past the target less the dead band.
TEST_F(StepRun, OvershootOfARunIsTheSampledPeak)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"20", "", "3"}, {"70", "0", "4"}, {"30", "0", "4"}});
    device->valve.deadTimeMs = 150;
    device->valve.zeta = 0.45;
    device->valve.omegaN = 12;
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 60000));
    ASSERT_EQ(w.TestStatus(), Ended);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const int32_t req = CLng(w.DatiSteps[size_t(i)].Target * 100);
        const bool up = w.DatiSteps[size_t(i)].Target > w.DatiSteps[size_t(i - 1)].Target;
        int32_t peak = 0;
        std::vector<int32_t> v;
        uint8_t colour = 0;
        for (bool first = true; form<FrmGraf>().Grafico.GetNextPoint(first, v, colour, 0); first = false)
            if (v.size() >= 3 && v[2] == req)
                peak = std::max(peak, up ? v[1] - req : req - v[1]);
        EXPECT_GT(peak, 500);
        EXPECT_NEAR(w.RisultatiStep[size_t(i)].OverSh, (peak - w.m_BandaMorta) / 100.0, 1e-4);
    }
}

TEST_F(StepRun, FailedStartPointWriteInACyclicPassEndsTheRunAsAborted)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open(kFourRows);
    w.CkCiclic->setChecked(true);
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(run(
        w, [&w] { return w.StepCorrente() == 3; }, 60000));
    // The device refuses the next set-point write, every try of it.
    device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 130, -1, 129});
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 60000));
    device->clearFaults();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_EQ(w.StatoSequenza(), Idle);
    EXPECT_TRUE(w.ucGrid1->Editable());
    EXPECT_FALSE(w.CmdReset->isVisible());
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Test Not Started")));
    const QStringList log = logMessages(*w.ListEvents);
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{QStringLiteral("Test Aborted"), QStringLiteral("Step Response Aborted")}));
}

// A step command is handed to the acquisition shortly before its time;
// the log says the step when the command goes on the line. Stopped in
// between, the command is never sent and never named; run on, it is named
// once it has reached the device.
TEST_F(StepRun, MovingToAStepIsLoggedWhenItsCommandGoesOut)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open(kFourRows);
    // Stopped after the hand-over, then started again and run on.
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped after the hand-over" : "run on");
        mark = device->requests.size();
        w.ListEvents->clear();
        w.CmdStart->click();
        ASSERT_EQ(w.TestStatus(), Running);
        ASSERT_TRUE(run(
            w, [&w] { return w.StepCorrente() == 1; }, 60000));
        ASSERT_TRUE(stepCommands().empty()) << "handed over before its time";
        EXPECT_FALSE(logMessages(*w.ListEvents).contains(QStringLiteral("Moving to step 1")));
        if (stop) {
            w.CmdReset->click();
            run(
                w, [] { return false; }, 5000);
        } else {
            ASSERT_TRUE(run(
                w, [this] { return !stepCommands().empty(); }, 10000));
            run(
                w, [] { return false; }, 100);
        }
        EXPECT_EQ(stepCommands().size(), stop ? 0u : 1u);
        EXPECT_EQ(logMessages(*w.ListEvents).count(QStringLiteral("Moving to step 1")), stop ? 0 : 1);
    }
    w.CmdReset->click();
}

TEST_F(StepRun, StopTestMidRunAndTheExitQuestion)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open(kFourRows);
    w.CmdStart->click();
    ASSERT_TRUE(run(
        w, [&w] { return w.StepCorrente() == 2; }, 60000));
    ASSERT_EQ(w.TestStatus(), Running);

    // Exit answered No: the run goes on.
    boxes.clear();
    boxes.answer(vbNo);
    w.CmdEsc->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Step Response Test ?"));
    EXPECT_EQ(boxes.calls()[0].style, 4);
    EXPECT_EQ(w.TestStatus(), Running);
    EXPECT_TRUE(w.isVisible());
    // What a running test refuses.
    boxes.clear();
    for (QPushButton *b : {w.CmdLoad, w.CmdSave, w.CmdSaveReport, w.CmdEdit})
        b->click();
    ASSERT_EQ(boxes.calls().size(), 4u);
    for (const MsgBoxCall &c : boxes.calls()) {
        EXPECT_EQ(c.text, QStringLiteral("Function Disabled, Test is Running"));
        EXPECT_EQ(c.style, 48);
    }
    w.CmdStart->click();
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Step Response Test already running"));

    // "Stop Test".
    const size_t sentBefore = stepCommands().size();
    w.CmdReset->click();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_EQ(w.StatoSequenza(), Idle);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_FALSE(w.CmdReset->isVisible());
    EXPECT_TRUE(w.ucGrid1->Editable());
    EXPECT_EQ(logMessages(*w.ListEvents).back(), QStringLiteral("Step Response Aborted"));
    run(
        w, [] { return false; }, 5000);
    EXPECT_EQ(stepCommands().size(), sentBefore) << "no step after the stop";
    EXPECT_FALSE(w.Timer1->isActive());

    // Exit now offers the device back in service, then hides the window.
    boxes.clear();
    boxes.answer(vbYes);
    w.CmdEsc->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(device->serviceMode(), 3);
    EXPECT_FALSE(w.isVisible());
}

// Escape does what "Exit" does, wherever the focus is in the window: while
// a run goes it asks first; No keeps the run, Yes stops it, offers the
// device back in service and leaves.
TEST_F(StepRun, EscapeAsksBeforeStoppingARunAndLeavesAsExitDoes)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open(kFourRows);
    w.CmdStart->click();
    ASSERT_TRUE(run(
        w, [&w] { return w.StepCorrente() == 2; }, 60000));
    boxes.clear();
    boxes.answer(vbNo);
    pressEscapeIn(w, w.ListEvents);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Step Response Test ?"));
    EXPECT_EQ(w.TestStatus(), Running);
    EXPECT_TRUE(w.isVisible());

    boxes.clear();
    boxes.answer(vbYes); // stop
    boxes.answer(vbYes); // back in service
    pressEscapeIn(w, w.SSTab1);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Step Response Test ?"));
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(logMessages(*w.ListEvents).back(), QStringLiteral("Step Response Aborted"));
    EXPECT_EQ(device->serviceMode(), 3);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(StepRun, EndedTestAsksBeforeClearingAndAnAnswerForAnEndedRunIsKept)
{
    FrmStepResponse &w = open(kFourRows);
    {
        ScriptedMsgBox boxes;
        w.CmdStart->click();
        ASSERT_TRUE(run(
            w, [&w] { return w.TestStatus() == Ended; }, 60000));

        // No: nothing changes; Yes: cleared and started again.
        boxes.clear();
        boxes.answer(vbNo);
        w.CmdStart->click();
        EXPECT_EQ(boxes.calls().back().text, QStringLiteral("This will delete actual test results, continue?"));
        EXPECT_EQ(w.TestStatus(), Ended);
        EXPECT_GT(form<FrmGraf>().Grafico.NumPunti(), 0);
        boxes.answer(vbYes);
        w.CmdStart->click();
        EXPECT_EQ(w.TestStatus(), Running);
        EXPECT_EQ(setPoints(), (std::vector<int>{2000, 2000}));
        ASSERT_TRUE(run(
            w, [&w] { return w.StepCorrente() == 3; }, 60000));
    }

    // Exit asked while the run reaches its end (the timer keeps ticking
    // under the question): the Yes was for a running test, so the ended
    // test stays.
    const ReportHooks saved = reportHooks();
    QStringList asked;
    bool ranToEnd = false;
    reportHooks().msgBox = [&](const QString &text, int, const QString &) {
        asked << text;
        if (asked.size() == 1)
            ranToEnd = run(
                w, [&w] { return w.TestStatus() == Ended; }, 60000);
        return int(vbYes);
    };
    w.CmdEsc->click();
    reportHooks() = saved;
    EXPECT_TRUE(ranToEnd);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Stop Step Response Test ?")});
    EXPECT_EQ(w.TestStatus(), Ended);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(logMessages(*w.ListEvents).back(), QStringLiteral("Step Response Test OK"));
}

TEST_F(StepRun, StartChecksInOrderAndEachRefusalLeavesTheTableEditable)
{
    FrmStepResponse &w = open(kFourRows);
    frmMain &m = form<frmMain>();
    QComboBox *curve = m.CmbCfg_Param(26);
    const int linear = curve->currentIndex();
    int nonLinear = -1;
    for (int i = 0; i < curve->count() && nonLinear < 0; ++i)
        if (curve->itemData(i).toInt() != 0 && curve->itemData(i).toInt() != 15)
            nonLinear = i;
    ASSERT_GE(nonLinear, 0);

    struct Case {
        const char *what;
        std::function<void()> prepare;
        QList<int> answers; // to the questions, in order
        QStringList boxes;  // every box shown, in order
        bool manual;        // the device is left in manual mode
    };
    const QString manualQ = QStringLiteral("System has to be in Manual Mode, put it?");
    const QString curveQ = QStringLiteral("Transfer Function not linear. Analysis will") + gCrLf +
                           QStringLiteral(" not be done. Continue?");
    const QList<Case> cases{
        {"manual mode refused", [] {}, {vbNo}, {manualQ}, false},
        {"curve not linear, No", [&] { curve->setCurrentIndex(nonLinear); }, {vbYes, vbNo}, {manualQ, curveQ}, true},
        // A table refused is refused before anything is written: the
        // device is never switched to manual mode for it.
        {"a bad cell",
         [&] { w.ucGrid1->setData(3, 3, QStringLiteral("x")); },
         {},
         {QStringLiteral("Value of Wait Time 2 Not correct")},
         false},
        {"a target the command cannot carry",
         [&] { w.ucGrid1->setData(3, 1, QStringLiteral("400")); },
         {},
         {QStringLiteral("Value of Step 2 Not Correct")},
         false},
        {"a negative wait",
         [&] { w.ucGrid1->setData(2, 3, QStringLiteral("-1")); },
         {},
         {QStringLiteral("Value of Wait Time 1 Not correct")},
         false},
        {"longer than the graph, No",
         [&] { w.ucGrid1->setData(4, 3, QStringLiteral("900000")); },
         {vbYes, vbNo},
         {manualQ, QStringLiteral("Test Duration = 900016 sec. Graph Duration = ")},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillTable(w, kFourRows);
        curve->setCurrentIndex(linear);
        device->setServiceMode(3);
        m.RefreshAllVariabili();
        c.prepare();
        ScriptedMsgBox boxes;
        for (int a : c.answers)
            boxes.answer(a);
        boxes.setDefaultAnswer(vbNo);
        w.CmdStart->click();
        EXPECT_EQ(w.TestStatus(), Notstarted);
        EXPECT_EQ(gTipoTestInCorso, 0);
        EXPECT_TRUE(w.ucGrid1->Editable());
        EXPECT_FALSE(w.CmdReset->isVisible());
        EXPECT_EQ(w.StatoSequenza(), Idle);
        EXPECT_TRUE(setPoints().empty());
        ASSERT_EQ(boxes.calls().size(), size_t(c.boxes.size()));
        for (int i = 0; i < c.boxes.size(); ++i)
            EXPECT_TRUE(boxes.calls()[size_t(i)].text.startsWith(c.boxes[i]))
                << boxes.calls()[size_t(i)].text.toStdString();
        EXPECT_EQ(device->serviceMode(), c.manual ? 4 : 3);
    }

    // The start point write refused by the device.
    fillTable(w, kFourRows);
    ScriptedMsgBox boxes;
    device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 130, -1, 129});
    w.CmdStart->click();
    device->clearFaults();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Test Not Started")));
    EXPECT_EQ(logMessages(*w.ListEvents).back(), QStringLiteral("Test Aborted"));
    EXPECT_EQ(w.StatoSequenza(), Idle);
}

// On the modem a table of 6.0 s waits is questioned before the run (No the
// default, and nothing goes to the device): the wait named keeps room for
// the samples a plateau's start takes and for the step command's own time
// on the line, and the question says what it assumes. A table of waits at
// least that long goes on to the next question without it.
TEST_F(StepRun, AModemWaitTooShortForFiguresIsQuestionedNamingWhatItAssumes)
{
    const QList<QStringList> sixSeconds{{"20", "", "3"}, {"40", "0", "6"}, {"60", "0", "6"}};
    FrmStepResponse &w = open(sixSeconds);
    paceLine(true);
    const QString question =
        QStringLiteral("Steps 1 and 2 wait 6.0 s: the step analysis needs a wait of at least 8.6 s on the HART "
                       "modem (20 samples at up to 343.2 ms after the 3 the step's start takes, a settled last "
                       "second and up to 613 ms for the step command on the line); without it the step shows no "
                       "settled figures.") +
        gCrLf + QStringLiteral("Run the test anyway?");
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbNo);
        w.CmdStart->click();
        EXPECT_EQ(w.TestStatus(), Notstarted);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, question) << qPrintable(boxes.calls()[0].text);
        EXPECT_EQ(boxes.calls()[0].style, vbYesNo | vbDefaultButton2);
        EXPECT_TRUE(stepCommands().empty());
        EXPECT_EQ(device->serviceMode(), 3);
    }
    // 23 periods of 343.2 ms, the longest the plan may take on the modem,
    // and 612.5 ms: 8.6 s, whatever the line measured.
    fillTable(w, {{"20", "", "3"}, {"40", "0", "8.6"}, {"60", "0", "8.6"}});
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbNo);
    w.CmdStart->click();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("System has to be in Manual Mode, put it?")) << qPrintable(boxes.calls()[0].text);
}

TEST_F(StepRun, StartTargetFollowsTheOpenLimitOfTheMainWindow)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"90", "", "1"}, {"50", "1", "1"}});
    frmMain &m = form<frmMain>();
    m.TCfg_Param(78)->setText(QStringLiteral("80"));
    m.CmbCfg_Param(80)->setCurrentIndex(1); // Limit
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    EXPECT_EQ(setPoints(), std::vector<int>{9000}) << "the table's start point is sent";
    EXPECT_FLOAT_EQ(w.PosizioneIniziale(), 80) << "arrival is tested against the limit";
    EXPECT_TRUE(logMessages(*w.ListEvents).contains(QStringLiteral("Input Start:80.00")));
    w.CmdReset->click();
}

TEST_F(StepRun, StartPointAloneRecordsItsWaitAndSendsNoStep)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"30", "", "2"}});
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    EXPECT_EQ(gDurataTest, 7);
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 30000));
    EXPECT_EQ(w.TestStatus(), Ended);
    EXPECT_TRUE(stepCommands().empty()) << "no row after the start point: nothing to send";
    const QStringList log = logMessages(*w.ListEvents);
    EXPECT_FALSE(log.filter(QStringLiteral("Moving to step")).size());
    EXPECT_EQ(log.back(), QStringLiteral("Step Response Test OK"));
}

// Lets the test clock run for the time every exchange takes on the line,
// as on a HART link, and hands the exchange on to the handler before it.
class LineTime : public ChainedWait {
public:
    LineTime(double &clock, double ms) : clock_(clock), ms_(ms) {}
    void exchangeEnded() override
    {
        clock_ += ms_;
        ChainedWait::exchangeEnded();
    }

private:
    double &clock_;
    double ms_;
};

// Each plateau of the recording lasts its time to within one sample and
// one exchange's time on the line, measured on the recorded samples' own
// times: the start point's 2 s from the recording's time zero, then each
// step's ramp and wait, the last one to the recording's end. The exchanges
// take their time on the line, so the tick that starts the recording (its
// first poll) lasts as long as on a real link. The timers are run as Qt
// runs them: the sequencer's repeating timer on its 250 ms cadence, the
// acquisition's one-shot armed again once its poll is done.
TEST_F(StepRun, EachPlateauLastsItsStepTimeWithinASampleAndAnExchange)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"20", "", "2"}, {"60", "0", "2"}, {"30", "0", "2"}, {"70", "0", "3"}});
    const double lineMs = 180;
    const LineTime line(now, lineMs);
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    FrmGrafMng &m = form<FrmGrafMng>();
    runTimers(
        w, [&w] { return w.TestStatus() != Running; }, 120000);
    ASSERT_EQ(w.TestStatus(), Ended);

    double end = 0;
    std::vector<double> changes = requestedChanges(&end);
    ASSERT_EQ(changes.size(), 4u) << "the start point and three steps";
    EXPECT_EQ(changes[0], 0) << "the recording's time zero";
    changes.push_back(end);
    const double dt = m.m_TimeInterval;
    const double expected[] = {2000, 2000, 2000, 3000};
    for (size_t k = 0; k + 1 < changes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(changes[k + 1] - changes[k], expected[k], dt + lineMs);
    }
}

// The same rule with the simulator's own pacing and the program's timers
// on both lines: the direct RS232 link at 57600 baud (rate 2) and the HART
// modem at 1200 baud with a 30 ms turnaround (rate 11). The device's clock
// is the real one; what is measured is the recorded samples' times.
struct PacedLine {
    const char *name;
    int baud, turnaroundMs, rate;
};

class StepRunPaced : public StepRun, public ::testing::WithParamInterface<PacedLine> {};

TEST_P(StepRunPaced, EachPlateauLastsItsStepTimeOnTheRecordedSamples)
{
    const PacedLine line = GetParam();
    ScriptedMsgBox boxes;
    // The valve is at 50 %: the start point is reached at once.
    FrmStepResponse &w = open({{"50", "", "2"}, {"70", "0", "3"}, {"40", "0", "3"}, {"60", "0", "3"}});
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    device->setClock([clock, from = now] { return from + double(clock->nsecsElapsed()) / 1e6; });
    setTickSourceForTest({});
    port->pace = sim::WirePace{line.baud, line.turnaroundMs};
    // The rate the acquisition takes on that link, and the port's waits of
    // that link.
    gModCom = line.baud == 1200 ? 1 : 0;
    ReopenPortQuietly();
    FrmGrafMng &m = form<FrmGrafMng>();
    m.Init();
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    while (w.TestStatus() == Running && clock->elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(w.TestStatus(), Ended) << qPrintable(logMessages(*w.ListEvents).join('|'));
    // The rate is the line's plan (its numbers are the plan's own tests):
    // at least the rate box's, and the log says the period it records at.
    ASSERT_GE(m.m_Acq.m_Rate, line.rate);
    EXPECT_FALSE(logMessages(*w.ListEvents)
                     .filter(QStringLiteral("Sample period ") + QString::number(m.m_TimeInterval, 'f', 1) +
                             QStringLiteral(" ms"))
                     .isEmpty());

    double end = 0;
    std::vector<double> changes = requestedChanges(&end);
    ASSERT_EQ(changes.size(), 4u) << "the start point and three steps";
    changes.push_back(end);
    // The step command's exchange on the line: its 21 bytes and the
    // device's bare acknowledgement of 16.
    const double exchangeMs = port->pace.bytesMs(21 + 16) + line.turnaroundMs;
    const double dt = m.m_TimeInterval;
    const double expected[] = {2000, 3000, 3000, 3000};
    for (size_t k = 0; k + 1 < changes.size(); ++k) {
        SCOPED_TRACE(k);
        const double plateau = changes[k + 1] - changes[k];
        std::printf("[ %s plateau %zu: %.1f ms for %.0f ]\n", line.name, k, plateau, expected[k]);
        EXPECT_NEAR(plateau, expected[k], dt + exchangeMs);
    }
}

// The runs use the machine's real clock: a command is sent on time only when
// the program's timers fire on time. On the modem the run records at a rate
// of 11 or more (the rate box's; the line's plan raises it until the
// device's 7 samples hold a poll and a step command with a margin;
// paced_line_test.cpp runs both lines on the test clock). There the bound
// (over 587 ms) is far
// above what a loaded machine delays a timer; on RS232 it is 38 ms, which a
// loaded machine can exceed once in a while, so that line is run by hand on a
// quiet machine (--gtest_also_run_disabled_tests).
INSTANTIATE_TEST_SUITE_P(Lines, StepRunPaced, ::testing::Values(PacedLine{"modem", 1200, 30, 11}),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(DISABLED_Lines, StepRunPaced, ::testing::Values(PacedLine{"RS232", 57600, 0, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StepRun, EndedTestSavedThenOpenedAgainAsALoadedTest)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open(kFourRows);
    const QString file = tempPath(QStringLiteral("step.txt"));
    graphFileHooks().chooseFile = [&file](QFileDialog &) { return file; };
    w.CmdStart->click();
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() == Ended; }, 60000));
    w.TTestDescription->setPlainText(QStringLiteral("bench valve 7"));
    w.CmdSave->click();
    ASSERT_TRUE(QFile::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("#TESTTYPE= 1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("#STEP= 0 20.00 -- 2.00\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("#STEP= 3 30.00 2.00 3.00\r\n")));

    // "Edit Test Parameters" clears the ended test; it is saved, so it is
    // not called lost.
    boxes.clear();
    w.CmdEdit->click();
    EXPECT_FALSE(boxes.anyContains(QStringLiteral("This will delete actual test results")));
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(form<FrmGraf>().Grafico.NumPunti(), 0);
    EXPECT_TRUE(w.TTestDescription->toPlainText().isEmpty());
    fillTable(w, {{"0", "", "1"}});

    // "Open Test": the table, the notes and the recording come back.
    w.CmdLoad->click();
    EXPECT_EQ(w.TestStatus(), Loaded);
    EXPECT_EQ(w.ucGrid1->Rows(), 4);
    EXPECT_EQ(w.NumSteps, 4);
    EXPECT_EQ(w.ucGrid1->data(1, 0), QStringLiteral(" Start Pos. "));
    EXPECT_EQ(w.ucGrid1->data(1, 2), QStringLiteral("--"));
    EXPECT_EQ(w.ucGrid1->data(4, 1), QStringLiteral("30.00"));
    EXPECT_EQ(w.TTestDescription->toPlainText(), QStringLiteral("bench valve 7"));
    EXPECT_GT(form<FrmGraf>().Grafico.NumPunti(), 100);
    EXPECT_TRUE(w.CmdEdit->isVisible());
    EXPECT_FALSE(w.ucGrid1->Editable());

    // Exit from a loaded test clears it without a question, then offers
    // the device back in service.
    boxes.clear();
    w.CmdEsc->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_FALSE(w.isVisible());
}

// A run at the modem link's sample rate (a sample each 171.6 ms) holds far
// fewer samples than one on RS232: analysed when it ends and saved, it
// opens again with the same results and gives its report.
TEST_F(StepRun, AShortRunAtTheModemRateSavedOpensAgainWithTheSameAnalysisAndReport)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"50", "", "1"}, {"70", "0", "4"}, {"40", "0", "4"}, {"60", "0", "4"}});
    gModCom = 1;
    form<FrmGrafMng>().Init();
    w.CmdStart->click();
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() == Ended; }, 60000));
    // The modem's rate, or a slower one that leaves room for the step commands.
    ASSERT_GE(form<FrmGrafMng>().m_Acq.m_Rate, 11);
    const int32_t samples = form<FrmGraf>().Grafico.NumPunti();
    EXPECT_GT(samples, 50);
    EXPECT_LT(samples, 101);
    const auto results = [&w] {
        QStringList out;
        for (int32_t r = 1; r <= w.ucGrid2->Rows(); ++r)
            for (int32_t c = 1; c <= w.ucGrid2->Cols(); ++c)
                out << w.ucGrid2->data(r, c);
        return out;
    };
    const QStringList analysed = results();
    ASSERT_EQ(w.ucGrid2->Rows(), 3) << "three steps measured";
    EXPECT_FALSE(w.ucGrid2->data(3, 1).trimmed().isEmpty());

    const QString file = tempPath(QStringLiteral("modem step.txt"));
    graphFileHooks().chooseFile = [&file](QFileDialog &) { return file; };
    w.CmdSave->click();
    ASSERT_TRUE(QFile::exists(file));

    // Cleared, then opened again.
    w.CmdEdit->click();
    ASSERT_EQ(w.TestStatus(), Notstarted);
    ASSERT_EQ(w.ucGrid2->Rows(), 1);
    boxes.clear();
    w.CmdLoad->click();
    EXPECT_EQ(w.TestStatus(), Loaded);
    EXPECT_FALSE(boxes.anyContains(QStringLiteral("samples"))) << qPrintable(boxes.calls().at(0).text);
    EXPECT_EQ(form<FrmGraf>().Grafico.NumPunti(), samples);
    EXPECT_EQ(results(), analysed);

    const QString rtf = tempPath(QStringLiteral("modem step.rtf"));
    testWindowHooks().chooseReportFile = [&rtf](QFileDialog &) { return rtf; };
    boxes.clear();
    w.CmdSaveReport->click();
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Report saved as ")));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Results Table"));
}

// File > Exit after a run that ended and was saved, the device left in
// manual mode by the test: the saved run is not called lost, "Put System In
// Service?" is asked once (No), the warning of leaving the device out of
// service has No as its default (Yes leaves the valve out of service), and
// the offer the user declined is not made again.
TEST_F(StepRun, ExitAfterASavedRunAsksEachQuestionOnceAndCallsNothingLost)
{
    FrmStepResponse &w = open(kFourRows);
    const QString file = tempPath(QStringLiteral("saved run.txt"));
    graphFileHooks().chooseFile = [&file](QFileDialog &) { return file; };
    {
        ScriptedMsgBox boxes;
        w.CmdStart->click();
        ASSERT_TRUE(run(
            w, [&w] { return w.TestStatus() == Ended; }, 60000));
        w.CmdSave->click();
        ASSERT_TRUE(QFile::exists(file));
    }
    ASSERT_NE(device->serviceMode(), 3) << "the test left the device in manual mode";
    gServiceMode = device->serviceMode(); // as the main window's poll shows it

    int exits = 0;
    activityHooks().endProgram = [&exits] { ++exits; };
    struct Asked {
        QString text;
        int style;
    };
    std::vector<Asked> asked;
    const ReportHooks saved = reportHooks();
    reportHooks().msgBox = [&asked](const QString &text, int style, const QString &) {
        asked.push_back({text, style});
        return text == QStringLiteral("Put System In Service?") ? int(vbNo) : int(vbYes);
    };
    form<frmMain>().MnuExit_Click();
    reportHooks() = saved;
    form<frmMain>().TimerEnd->stop();

    QStringList texts;
    for (const Asked &a : asked)
        texts << a.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Put System In Service?"),
                                  QStringLiteral("Warning: System is not in service continue?")}));
    for (const Asked &a : asked)
        if (a.text.startsWith(QStringLiteral("Warning")))
            EXPECT_EQ(a.style & vbDefaultButton2, vbDefaultButton2) << "No is the default";
    EXPECT_FALSE(w.isVisible());
    EXPECT_NE(device->serviceMode(), 3);
}

TEST_F(StepRun, RampBeyondTheCommandIsSentAtItsLimitWithAWarning)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"0", "", "1"}, {"10", "32.77", "1"}});
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(run(
        w, [this] { return !stepCommands().empty(); }, 30000));
    EXPECT_EQ(stepCommands().front(), (Bytes{3, 0x03, 0xE8, 0x7F, 0xFF}));
    const QStringList log = logMessages(*w.ListEvents);
    const auto warning = log.indexOf(QStringLiteral("Warning: Step Time set to max"));
    ASSERT_GE(warning, 0);
    EXPECT_EQ(log.value(warning + 1), QStringLiteral("Moving to step 1"));
    EXPECT_EQ(w.TestStatus(), Running) << "the run goes on";
    w.CmdReset->click();
}

// A device that goes silent mid-run: the recording stops receiving
// samples, or a step command is never acknowledged. Either way the run ends
// aborted, said in the log and in a box, and is not offered as a finished
// test; the next run asks for manual mode again.
class StepRunLost : public StepRun {
protected:
    void lose(const sim::SimFault &fault, const QString &words)
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        FrmStepResponse &w = open({{"20", "", "2"}, {"60", "0", "4"}, {"30", "0", "4"}, {"32", "0", "4"}});
        w.CmdStart->click();
        ASSERT_EQ(w.TestStatus(), Running);
        // Step 2 sent and acknowledged: the device goes in the middle of it.
        ASSERT_TRUE(run(
            w, [&w] { return w.StepCorrente() == 2 && form<FrmGrafMng>().TestCommandOk(); }, 60000));
        device->injectFault(fault);
        ASSERT_TRUE(run(
            w, [&w] { return w.TestStatus() != Running; }, 30000));
        device->clearFaults();
        EXPECT_EQ(w.TestStatus(), Notstarted);
        EXPECT_EQ(gTipoTestInCorso, 0);
        EXPECT_EQ(w.StatoSequenza(), Idle);
        EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
        EXPECT_TRUE(w.ucGrid1->Editable());
        const QStringList log = logMessages(*w.ListEvents);
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log.mid(log.size() - 2), (QStringList{words, QStringLiteral("Step Response Aborted")}))
            << qPrintable(log.join('|'));
        EXPECT_FALSE(log.contains(QStringLiteral("Step Response Test OK")));
        EXPECT_FALSE(log.contains(QStringLiteral("Analizing results")));
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ(boxes.calls().back().text, words);
        EXPECT_EQ(boxes.calls().back().style, 16);
        // Not a finished test: nothing to report.
        boxes.clear();
        w.CmdSaveReport->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Nothing to report"));

        // The device is back (still in manual mode): a new run asks again.
        boxes.clear();
        w.CmdStart->click();
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("System has to be in Manual Mode, put it?")) << qPrintable(boxes.calls()[0].text);
        EXPECT_EQ(w.TestStatus(), Running);
        w.CmdReset->click();
        form<FrmGrafMng>().StopGrafico();
    }
};

TEST_F(StepRunLost, SilentDeviceStopsTheSamplesAndAbortsTheRun)
{
    lose(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1},
         QStringLiteral("No samples from the device for 3.3 s: no answer to the sample polls: Test Aborted"));
}

// A device lost in the last step's last second: the run waits for fresh
// samples instead of ending "Step Response Test OK", and ends aborted.
TEST_F(StepRunLost, DeviceLostInTheLastSecondStillAbortsTheRun)
{
    ScriptedMsgBox boxes;
    FrmStepResponse &w = open({{"20", "", "1"}, {"60", "0", "2"}});
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(run(
        w, [&w] { return w.StatoSequenza() == Stepping; }, 30000));
    run(
        w, [] { return false; }, 1500); // half a second of the last step left
    ASSERT_EQ(w.TestStatus(), Running);
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
    ASSERT_TRUE(run(
        w, [&w] { return w.TestStatus() != Running; }, 30000));
    device->clearFaults();
    const QStringList log = logMessages(*w.ListEvents);
    EXPECT_FALSE(log.contains(QStringLiteral("Step Response Test OK")));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Test Aborted")));
    EXPECT_EQ(w.TestStatus(), Notstarted);
}

TEST_F(StepRunLost, UnacknowledgedStepCommandAbortsTheRun)
{
    lose(sim::SimFault{sim::SimFault::NoAnswer, 0, 152, -1},
         QStringLiteral("Step command not acknowledged for 0.2 s: no answer to 5 tries: Test Aborted"));
}

} // namespace
