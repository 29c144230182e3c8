// "Automatic Step Generation": the dialog's fields and ramp check, the
// table StepGenerate builds in a step grid, and the step section through
// the dialog and the grid.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "params/ui/frm_edit_par.h"
#include "support/step_table.h"
#include "test_support.h"
#include "valvetests/step_section.h"
#include "valvetests/ui/cls_par.h"
#include "valvetests/ui/frm_step_gen.h"
#include "valvetests/ui/uc_grid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPalette>
#include <QTimer>

namespace {

using step_table::formatTable;
using step_table::initTable;

// Gives each test a new grid with one empty row and connects it to the dialog through
// StepGenerateHook, so a click on Generate fills this grid. The values of a generation started
// that way arrive in used; tests that call StepGenerate directly leave used alone.
class FrmStepGenTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        // Fixes the decimal point for the expected texts such as "2.50", whatever the machine's
        // language is. TearDown puts the system locale back, which also covers the test that
        // switches to German.
        QLocale::setDefault(QLocale::c());
        grid = std::make_unique<ucGrid>();
        grid->resize(420, 300);
        initTable(*grid);
        // The hook captures the fixture and looks up grid at the time of the click, so it works
        // only while the grid exists.
        gen().StepGenerateHook = [this] { return StepGenerate(gen(), *grid, setup(*grid), &used); };
    }
    void TearDown() override
    {
        grid.reset();
        QLocale::setDefault(QLocale::system());
        NmqzTest::TearDown();
    }
    static FrmStepGen &gen() { return form<FrmStepGen>(); }
    static StepTableSetup setup(ucGrid &g) { return step_table::setup(g); }
    // Types a value into a field and checks it as the entry dialog does.
    static void enter(QLineEdit *box, clsPar *par, const QString &text)
    {
        box->setText(text);
        // ReadVal takes the text over as the field's value, so the text alone would not be enough.
        // A failed ASSERT in a helper leaves only the helper, and the calling test runs on.
        ASSERT_TRUE(par->ReadVal()) << text.toStdString();
    }
    QStringList column(int c) const
    {
        QStringList l;
        // Data rows count from 1, as row 0 is not part of the table's steps. Column 1 holds the
        // target, column 2 the ramp time and column 3 the wait time.
        for (int r = 1; r <= grid->Rows(); ++r)
            l << grid->data(r, c);
        return l;
    }
    static QColor rampBackground() { return gen().TTRamp->palette().color(QPalette::Base); }

    std::unique_ptr<ucGrid> grid;
    StepGenValues used;
};

TEST_F(FrmStepGenTest, InitialFieldsAndGenerateFillTheTable)
{
    FrmStepGen &g = gen();
    EXPECT_EQ(g.windowTitle(), "Automatic Step Generation");
    EXPECT_EQ(g.TStartPos->text(), "0.00");
    EXPECT_EQ(g.TNSteps->text(), "10");
    EXPECT_EQ(g.TEndPos->text(), "100.00");
    EXPECT_EQ(g.TTRamp->text(), "0.00");
    EXPECT_EQ(g.TCollTime->text(), "5.00");
    EXPECT_FALSE(g.CkAndeRit->isChecked());
    EXPECT_EQ(g.CkAndeRit->text(), "Up and Down");
    EXPECT_TRUE(g.CmdStepGenerate->isEnabled());
    EXPECT_EQ(g.m_pStepNr->limInf(), 1);
    EXPECT_EQ(g.m_pStepNr->limSup(), 100);

    ScriptedMsgBox boxes;
    g.show();
    // A comma is accepted as the decimal separator even under the C locale: "2,5" is read as 2.5
    // and shown again as "2.50".
    enter(g.TTRamp, g.m_pRampTime, "2,5");
    g.CmdStepGenerate->click();
    EXPECT_TRUE(boxes.calls().empty()); // one-row table: no question
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(column(1), (QStringList{"0.00", "10.00", "20.00", "30.00", "40.00", "50.00", "60.00", "70.00", "80.00",
                                      "90.00", "100.00"}));
    // Ten steps make 11 rows, because the start position has a row of its own. No ramp leads to
    // the start, so its ramp cell holds "--".
    EXPECT_EQ(column(2), QStringList{"--"} + QStringList(10, "2.50"));
    EXPECT_EQ(column(3), QStringList(11, "5.00"));
    // Row r carries the label of step r - 1, so row 11 is step 10.
    EXPECT_EQ(grid->data(11, 0), " Step 10");
    EXPECT_EQ(grid->FldAlign(11, 2), 1);
    EXPECT_TRUE(grid->AutoRedraw());
    EXPECT_EQ(used.N, 10);
    EXPECT_EQ(used.rows, 11);
    EXPECT_FLOAT_EQ(used.ramp, 2.5f);
    // Hidden, not reset: the next opening shows the last values.
    EXPECT_EQ(g.TTRamp->text(), "2.50");
}

TEST_F(FrmStepGenTest, GeneratedTargets)
{
    struct Case {
        const char *start, *end, *steps;
        bool upDown;
        QStringList targets;
    };
    // Each target is start + i * (end - start) / steps, rounded only for display: 20 to 10 in 4
    // steps moves by -2.5, and 0 to 100 in 3 gives 33.33 and 66.67. Up and down repeats the way
    // back without doubling the top, which makes 2 * steps + 1 rows: 21 for 10 steps and 5 for 2,
    // even when start and end are equal.
    const Case cases[] = {
        {"0", "100", "10", true, {"0.00",  "10.00", "20.00", "30.00",  "40.00", "50.00", "60.00",
                                  "70.00", "80.00", "90.00", "100.00", "90.00", "80.00", "70.00",
                                  "60.00", "50.00", "40.00", "30.00",  "20.00", "10.00", "0.00"}},
        {"20", "10", "4", false, {"20.00", "17.50", "15.00", "12.50", "10.00"}},
        {"0", "100", "3", false, {"0.00", "33.33", "66.67", "100.00"}},
        {"40", "40", "2", true, QStringList(5, "40.00")},
        {"0", "100", "1", false, {"0.00", "100.00"}},
    };
    for (const Case &c : cases) {
        // The first case meets a one-row grid and is not asked anything; the later ones overwrite
        // the table left by the case before.
        ScriptedMsgBox boxes; // Yes to "Overwrite"
        FrmStepGen &g = gen();
        enter(g.TStartPos, g.m_pStartPos, c.start);
        enter(g.TEndPos, g.m_pEndPos, c.end);
        enter(g.TNSteps, g.m_pStepNr, c.steps);
        g.CkAndeRit->setChecked(c.upDown);
        EXPECT_EQ(StepGenerate(g, *grid, setup(*grid)), StepGenResult::Generated);
        EXPECT_EQ(column(1), c.targets) << c.start << " " << c.end << " " << c.steps;
        EXPECT_EQ(grid->Rows(), c.targets.size());
    }
    // A step count below 1 (never accepted by the field) leaves the one
    // empty row the set-up made.
    ScriptedMsgBox boxes;
    // Sets the value past the field's own check, whose lower limit is 1.
    gen().m_pStepNr->setPhValue(0);
    EXPECT_EQ(StepGenerate(gen(), *grid, setup(*grid)), StepGenResult::Generated);
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->data(1, 1), "");
}

// What a field shows is what Generate uses: values typed with the keys
// (the focus brought there with Tab, which selects the field's text) count
// as entered through the editor, and a field that is not a number or out
// of its limits stops the generation with its message.
TEST_F(FrmStepGenTest, GenerateUsesWhatTheFieldsShow)
{
    FrmStepGen &g = gen();
    // Sends real key presses but does not call ReadVal, unlike enter(). The fields' values are
    // therefore still the old ones unless the editor or the click on Generate takes the typed text
    // over. The first key replaces the selected text.
    const auto typeInto = [](QLineEdit *box, const QString &text) {
        box->selectAll();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
        }
    };
    {
        ScriptedMsgBox boxes;
        typeInto(g.TStartPos, "30");
        typeInto(g.TNSteps, "2");
        typeInto(g.TEndPos, "60");
        typeInto(g.TTRamp, "2");
        g.CmdStepGenerate->click();
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_EQ(grid->Rows(), 3);
        // (60 - 30) / 2 gives steps of 15. The wait time was not typed and stays at its initial
        // 5.00.
        EXPECT_EQ(column(1), (QStringList{"30.00", "45.00", "60.00"}));
        EXPECT_EQ(column(3), QStringList(3, "5.00"));
        EXPECT_EQ(grid->data(2, 2), "2.00");
        EXPECT_EQ(g.TStartPos->text(), "30.00");
    }
    struct Case {
        QLineEdit *box;
        const char *text;
        QString message;
    };
    const Case cases[] = {
        {g.TCollTime, "abc", "Wait Time [sec] is not a numeric value"},
        {g.TNSteps, "500", "Number Of Steps out of limits"},
        {g.TEndPos, "-1", "End Point out of limits"},
        {g.TTRamp, "1000", "Step Ramp Time [sec] out of limits"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Puts back the initial values, so the wrong text of the previous case is gone and only
        // one field can cause a message.
        g.InizializzaCampi();
        const QStringList targets = column(1);
        ScriptedMsgBox boxes;
        c.box->setText(c.text);
        g.CmdStepGenerate->click();
        // The grid already has three rows, so a generation would ask about overwriting. Exactly
        // one message means that the field check stopped it before that question.
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.message);
        EXPECT_EQ(column(1), targets) << "nothing generated";
        EXPECT_EQ(c.box->text(), c.text) << "the field keeps what was typed";
    }
}

TEST_F(FrmStepGenTest, OverwriteQuestionAndTooLongTables)
{
    ScriptedMsgBox boxes;
    FrmStepGen &g = gen();
    // The grid has a single row at this point, so this first generation asks nothing and the
    // message list is still empty for the checks below.
    ASSERT_EQ(StepGenerate(g, *grid, setup(*grid)), StepGenResult::Generated);
    const QStringList before = column(1);

    // No keeps the table.
    enter(g.TNSteps, g.m_pStepNr, "4");
    boxes.answer(vbNo);
    g.show();
    g.CmdStepGenerate->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Overwrite Previous Test Configuration?");
    EXPECT_EQ(boxes.calls()[0].style, vbYesNo);
    EXPECT_EQ(column(1), before);
    EXPECT_FALSE(g.isVisible());

    // 51 steps up and down would need 103 rows: refused before the
    // question, the grid as it was, the dialog left open to fix the count.
    boxes.clear();
    enter(g.TNSteps, g.m_pStepNr, "51");
    g.CkAndeRit->setChecked(true);
    g.show();
    g.CmdStepGenerate->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Too many steps (at most 100)");
    EXPECT_EQ(boxes.calls()[0].style, vbCritical);
    EXPECT_EQ(column(1), before);
    EXPECT_EQ(grid->Rows(), 11);
    EXPECT_TRUE(g.isVisible());

    // 50 up and down fill all 101 rows.
    boxes.clear();
    enter(g.TNSteps, g.m_pStepNr, "50");
    g.CmdStepGenerate->click();
    EXPECT_EQ(boxes.calls().size(), 1u); // the overwrite question, answered Yes
    EXPECT_EQ(grid->Rows(), 101);
    // Row 51 is the turning point, 50 steps after the start in row 1. Another 50 steps lead back
    // to the start in row 101.
    EXPECT_EQ(grid->data(51, 1), "100.00");
    EXPECT_EQ(grid->data(101, 1), "0.00");
    EXPECT_EQ(grid->data(101, 0), " Step 100");
    EXPECT_FALSE(g.isVisible());
}

TEST_F(FrmStepGenTest, RampCheckFollowsStepCountAndRamp)
{
    ScriptedMsgBox boxes;
    FrmStepGen &g = gen();
    // The longest ramp grows with the step size, (end - start) / steps: 10 % steps allow 32.77 s,
    // 5 % steps 16.38 s and 20 % steps 65.53 s.
    EXPECT_DOUBLE_EQ(g.MaxRampaGeneratore(), 32.77);
    const QColor red(255, 80, 80), white(255, 255, 255);

    enter(g.TTRamp, g.m_pRampTime, "40");
    EXPECT_EQ(rampBackground(), red);
    EXPECT_FALSE(g.CmdStepGenerate->isEnabled());
    enter(g.TTRamp, g.m_pRampTime, "32.77"); // the limit itself is allowed
    EXPECT_EQ(rampBackground(), white);
    EXPECT_TRUE(g.CmdStepGenerate->isEnabled());
    // The ramp stays at 32.77, but the smaller steps lower the limit to 16.38. A change of the
    // step count has to run the check too, or the button would stay enabled with a ramp that is
    // now too long.
    enter(g.TNSteps, g.m_pStepNr, "20"); // 5 % steps: 16.38 s
    EXPECT_EQ(rampBackground(), red);
    EXPECT_FALSE(g.CmdStepGenerate->isEnabled());
    enter(g.TTRamp, g.m_pRampTime, "16.38");
    EXPECT_TRUE(g.CmdStepGenerate->isEnabled());

    // Start equal to end: the limit is 0. Moving the points does not run
    // the check; the next ramp does.
    enter(g.TStartPos, g.m_pStartPos, "40");
    enter(g.TEndPos, g.m_pEndPos, "40");
    EXPECT_TRUE(g.CmdStepGenerate->isEnabled());
    EXPECT_DOUBLE_EQ(g.MaxRampaGeneratore(), 0);
    // With a limit of 0 even the smallest ramp is too long, while a ramp of exactly 0 is still
    // allowed.
    enter(g.TTRamp, g.m_pRampTime, "0,01");
    EXPECT_FALSE(g.CmdStepGenerate->isEnabled());
    enter(g.TTRamp, g.m_pRampTime, "0");
    EXPECT_TRUE(g.CmdStepGenerate->isEnabled());
    EXPECT_TRUE(boxes.calls().empty());

    // The ramp's entry dialog refuses more than the limit.
    enter(g.TStartPos, g.m_pStartPos, "0");
    enter(g.TEndPos, g.m_pEndPos, "100");
    enter(g.TNSteps, g.m_pStepNr, "10");
    double limSup = -1;
    // Has to be queued before TBox_Commit, which returns only after the entry dialog is closed.
    // The timer fires while that dialog is open, reads its upper limit and cancels it; without the
    // cancel the test would hang. The starting value of -1 shows up if the dialog never opened.
    QTimer::singleShot(0, [&] {
        limSup = form<FrmEditPar>().LimSup;
        form<FrmEditPar>().CmdAnnulla_Click();
    });
    g.m_pRampTime->TBox_Commit();
    EXPECT_DOUBLE_EQ(limSup, 32.77);
    EXPECT_DOUBLE_EQ(g.m_pRampTime->limSup(), 32.77);
}

TEST_F(FrmStepGenTest, CloseBoxStartsAgainFromTheInitialValues)
{
    FrmStepGen &g = gen();
    enter(g.TNSteps, g.m_pStepNr, "20");
    // 20 steps allow 16.38 s, so 40 marks the field and disables the button. Closing must
    // therefore undo the mark and the disabled button as well as the texts.
    enter(g.TTRamp, g.m_pRampTime, "40");
    g.CkAndeRit->setChecked(true);
    ASSERT_FALSE(g.CmdStepGenerate->isEnabled());
    g.show();
    // Closing by the title bar resets the fields, whereas Generate only hides the dialog and keeps
    // them.
    g.close();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(g.TNSteps->text(), "10");
    EXPECT_EQ(g.TTRamp->text(), "0.00");
    EXPECT_DOUBLE_EQ(g.m_pStepNr->PhValue(), 10);
    EXPECT_FALSE(g.CkAndeRit->isChecked());
    EXPECT_TRUE(g.CmdStepGenerate->isEnabled());
    EXPECT_EQ(rampBackground(), QColor(255, 255, 255));
}

TEST_F(FrmStepGenTest, SectionRoundTripThroughDialogAndGridUnderBothLocales)
{
    for (const QLocale &l : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(l);
        // Unloaded after the locale change, so that no text written with the previous decimal
        // separator carries over into this round.
        unloadForm<FrmStepGen>();
        FrmStepGen &g = gen();
        g.StepGenerateHook = nullptr;
        enter(g.TStartPos, g.m_pStartPos, "10");
        enter(g.TEndPos, g.m_pEndPos, "90");
        enter(g.TNSteps, g.m_pStepNr, "3");
        enter(g.TTRamp, g.m_pRampTime, "1,25");
        g.CkAndeRit->setChecked(true);
        ScriptedMsgBox boxes;
        ASSERT_EQ(StepGenerate(g, *grid, setup(*grid)), StepGenResult::Generated);
        // Written straight into the cell, so this grid keeps the raw "7,5". The loaded grid goes
        // through formatTable and shows two decimals, which is why the comparison below treats
        // this one cell differently.
        grid->setData(3, 3, "7,5"); // a cell the user typed

        // The test type line is put in front here, ahead of the section's own lines. Four lines
        // for the dialog's fields follow, and then one per row from index 5 on: 3 steps up and
        // down make 7 rows, so 1 + 4 + 7 = 12 lines.
        const QStringList lines = QStringList{"#TESTTYPE= 1"} + stepSectionLines(stepSectionOf(g, *grid, grid->Rows()));
        const QString sep = l.decimalPoint();
        EXPECT_EQ(lines[2], "#VLIM= 1" + sep + "25");
        EXPECT_EQ(lines[5], "#STEP= 0 10" + sep + "00 -- 5" + sep + "00");
        EXPECT_EQ(lines.size(), 12);

        // Loaded into a fresh dialog and a grid set up by the step window.
        unloadForm<FrmStepGen>();
        ucGrid loaded;
        initTable(loaded);
        StepSection s;
        ASSERT_TRUE(parseStepSection(lines, s));
        // Fills the dialog and the grid together from the parsed section. The cells are compared
        // only after formatTable has given them their display form.
        applyStepSection(s, gen(), loaded);
        formatTable(loaded);
        ASSERT_EQ(loaded.Rows(), grid->Rows()) << sep.toStdString();
        for (int r = 1; r <= grid->Rows(); ++r)
            for (int c = 1; c <= 3; ++c)
                EXPECT_EQ(loaded.data(r, c), c == 3 && r == 3 ? "7" + sep + "50" : grid->data(r, c))
                    << r << " " << c << " " << sep.toStdString();
        EXPECT_EQ(gen().TNSteps->text(), "3");
        EXPECT_EQ(gen().TTRamp->text(), "1" + sep + "25");
        EXPECT_TRUE(gen().CkAndeRit->isChecked());
        // The loaded texts are also the values "Generate" uses.
        EXPECT_DOUBLE_EQ(gen().m_pStepNr->PhValue(), 3);
        EXPECT_DOUBLE_EQ(gen().m_pRampTime->PhValue(), 1.25);
    }
}

TEST_F(FrmStepGenTest, LoadedFieldsOutsideTheirLimitsAreShownButNotUsed)
{
    FrmStepGen &g = gen();
    StepSection s;
    ASSERT_TRUE(parseStepSection({"#TESTTYPE= 1", "#NSTEPS= 2", "#VLIM= 200", "#CTIME= abc", "#GOBACK= 1"}, s));
    applyStepSection(s, g, *grid);
    EXPECT_EQ(g.TNSteps->text(), "2");
    EXPECT_EQ(g.TTRamp->text(), "200");
    EXPECT_EQ(g.TCollTime->text(), "abc");
    EXPECT_DOUBLE_EQ(g.m_pStepNr->PhValue(), 2);
    // The text 200 is shown but refused as a value, so the ramp stays at 0. The ramp check goes by
    // the value and not by the text, which is why the button remains enabled.
    EXPECT_DOUBLE_EQ(g.m_pRampTime->PhValue(), 0);
    EXPECT_DOUBLE_EQ(g.m_pCollTime->PhValue(), 5);
    EXPECT_TRUE(g.CmdStepGenerate->isEnabled());
    // No step lines: the grid keeps its one row.
    EXPECT_EQ(grid->Rows(), 1);

    // A value beyond any number is shown and not used either.
    ASSERT_TRUE(parseStepSection({"#TESTTYPE= 1", "#NSTEPS= 1E400", "#VLIM= 1e400"}, s));
    // 1E400 is larger than a double can hold. It must not raise an error, and the step count keeps
    // its last accepted value of 2.
    EXPECT_NO_THROW(applyStepSection(s, g, *grid));
    EXPECT_EQ(g.TNSteps->text(), "1E400");
    EXPECT_DOUBLE_EQ(g.m_pStepNr->PhValue(), 2);
    EXPECT_DOUBLE_EQ(g.m_pRampTime->PhValue(), 0);

    // A loaded ramp above the new limit marks the field.
    ASSERT_TRUE(parseStepSection({"#TESTTYPE= 1", "#NSTEPS= 10", "#VLIM= 40"}, s));
    // Unlike 200 above, 40 is accepted as a value. It is over the 32.77 s that 10 % steps allow,
    // so here the ramp check disables the button.
    applyStepSection(s, g, *grid);
    EXPECT_FALSE(g.CmdStepGenerate->isEnabled());
}

TEST_F(FrmStepGenTest, ReviewPictures)
{
    ScriptedMsgBox boxes;
    FrmStepGen &g = gen();
    enter(g.TNSteps, g.m_pStepNr, "4");
    enter(g.TTRamp, g.m_pRampTime, "2");
    enter(g.TStartPos, g.m_pStartPos, "20");
    g.CkAndeRit->setChecked(true);
    ASSERT_EQ(StepGenerate(g, *grid, setup(*grid)), StepGenResult::Generated);
    grid->show();
    // Lets the pending show and layout events run first, so that the redraw and the picture use
    // the grid's final size.
    QCoreApplication::processEvents();
    grid->Redraw();
    ASSERT_TRUE(grid->grab().save(picturePath(QStringLiteral("step_gen_table.png"))));

    // From 20 to 100 in 4 steps is 20 % per step, so 70 s is too long by a few seconds.
    enter(g.TTRamp, g.m_pRampTime, "70"); // 20 % steps: at most 65.53 s
    g.show();
    QCoreApplication::processEvents();
    const QImage shot = g.grab().toImage();
    // The screenshot covers the whole dialog, so the point inside the field is converted to the
    // dialog's coordinates. This checks the colour really painted, while rampBackground() reads
    // only the palette.
    const QPoint inRamp = g.TTRamp->mapTo(&g, QPoint(5, g.TTRamp->height() / 2));
    EXPECT_EQ(shot.pixelColor(inRamp), QColor(255, 80, 80));
    ASSERT_TRUE(shot.save(picturePath(QStringLiteral("step_gen_dialog_ramp_too_long.png"))));
}

} // namespace
