// The test framework: event dispatch by status, opening and re-showing the
// test windows, the recorded test's header, the duration check and the
// hooks the main window and the live trend window reach it through.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/ui_state.h"
#include "mainwin/ui/window_placeholders.h"
#include "platform/nm_conv.h"
#include "test_support.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QLocale>
#include <cmath>
#include <functional>

namespace {

// A test window that records what the framework asks of it.
class FakeTestWindow : public TestWindow {
public:
    // TestStatus() returns this field, so a test or an onEvent hook picks the handler of the next
    // dispatch by writing it.
    int32_t status = Notstarted;
    // Log of what the framework called, in order. Tests compare the whole list, so an extra,
    // missing or swapped call fails.
    QStringList calls;
    // What the handler of a status does besides recording the call.
    std::function<void(int32_t, int32_t &)> onEvent;

    QStringList ScriviDatiTest() override { return {}; }
    void CaricaDatiTest(const QStringList &) override {}
    bool SaveTestReport(const QString &) override { return false; }
    void ChiudiForm() override { hide(); }
    void EvOnStatusNotstarted(int32_t &e) override { handle(0, e); }
    void EvOnStatusRunning(int32_t &e) override { handle(1, e); }
    void EvOnStatusEnded(int32_t &e) override { handle(2, e); }
    void EvOnStatusLoaded(int32_t &e) override { handle(3, e); }
    void AggiornaInterfaccia() override { calls << QStringLiteral("Aggiorna"); }
    int32_t TestStatus() const override { return status; }

private:
    // Logs before running the hook, so a dispatch nested in the hook appears after the one that
    // caused it. The event stays a reference, which lets the hook hand it on to
    // GestisciEventoTest.
    void handle(int32_t s, int32_t &e)
    {
        calls << QStringLiteral("S%1E%2").arg(s).arg(e);
        if (onEvent)
            onEvent(s, e);
    }
};

// Gives each test enabled tests and the C locale. Texts such as "1.25" and "05-Mar-26" are
// compared literally and must not depend on the machine's language.
class TestModuleTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        // The dispatch test switches this flag off and the TearDown below leaves it alone, so it
        // has to be set again before each test.
        gTestAbilitati = true;
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so it is put back for the fixtures that
        // run after this one.
        QLocale::setDefault(QLocale::system());
        NmqzTest::TearDown();
    }
};

TEST_F(TestModuleTest, EventsGoToTheHandlerOfTheStatusThenTheControlsAreUpdated)
{
    ScriptedMsgBox boxes;
    struct Case {
        int32_t status;
        const char *handler; // nullptr: none
    };
    // 4 and -1 lie just outside the four statuses: no handler runs for them, but the control
    // update still does.
    for (const Case c :
         {Case{0, "S0E5"}, Case{1, "S1E5"}, Case{2, "S2E5"}, Case{3, "S3E5"}, Case{4, nullptr}, Case{-1, nullptr}}) {
        FakeTestWindow w;
        w.status = c.status;
        // The event is passed by reference and therefore needs a variable. EvSave appears in the
        // log as 5.
        int32_t ev = EvSave;
        GestisciEventoTest(w, ev);
        QStringList expected;
        if (c.handler)
            expected << QString::fromLatin1(c.handler);
        expected << QStringLiteral("Aggiorna");
        EXPECT_EQ(w.calls, expected) << c.status;
    }
    EXPECT_TRUE(boxes.calls().empty());

    // A start on a device without the tests: the message only, in every status.
    gTestAbilitati = false;
    // A refused start skips the control update as well as the handler, hence the empty list. Four
    // rounds leave four message boxes.
    for (int32_t s : {0, 1, 2, 3}) {
        FakeTestWindow w;
        w.status = s;
        int32_t ev = EvStart;
        GestisciEventoTest(w, ev);
        EXPECT_TRUE(w.calls.isEmpty()) << s;
        EXPECT_EQ(w.status, s);
    }
    // ASSERT stops the test here if the count is wrong; the lines below index into the list.
    ASSERT_EQ(boxes.calls().size(), 4u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Test execution not available in this QZ Sw version!"));
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("\""));
    // Other events still pass.
    FakeTestWindow w;
    // The tests are still disabled at this point, so this shows that the refusal concerns the
    // start and not the exit event.
    int32_t ev = EvExit;
    GestisciEventoTest(w, ev);
    EXPECT_EQ(w.calls, (QStringList{QStringLiteral("S0E6"), QStringLiteral("Aggiorna")}));
}

TEST_F(TestModuleTest, HandlerMayRedispatchInTheNewStatus)
{
    FakeTestWindow w;
    w.status = Ended;
    // Ended: confirmed, back to Notstarted and the same event again.
    w.onEvent = [&w](int32_t s, int32_t &e) {
        // Without this condition the hook would dispatch again from Notstarted too, where the
        // status no longer changes, and the recursion would not end.
        if (s == Ended) {
            w.status = Notstarted;
            GestisciEventoTest(w, e);
        }
    };
    int32_t ev = EvExit;
    GestisciEventoTest(w, ev);
    // The outer dispatch logs S2E6, the inner one S0E6 and its own update; the second update comes
    // when the outer dispatch resumes.
    EXPECT_EQ(w.calls, (QStringList{QStringLiteral("S2E6"), QStringLiteral("S0E6"), QStringLiteral("Aggiorna"),
                                    QStringLiteral("Aggiorna")}));
}

TEST_F(TestModuleTest, OpeningClosesTheOtherTwoAndReshowingFollowsTheOrder)
{
    // The types run 2, 3, 1, so that from the second call on there is a visible window to close.
    ApriTest(2);
    EXPECT_TRUE(form<FrmValveSignature>().isVisible());
    EXPECT_FALSE(formLoaded<FrmStepResponse>()) << "a window never used is not created to be closed";
    EXPECT_FALSE(formLoaded<FrmTestFreq>());

    ApriTest(3);
    EXPECT_TRUE(form<FrmTestFreq>().isVisible());
    EXPECT_FALSE(form<FrmValveSignature>().isVisible());
    ApriTest(1);
    EXPECT_TRUE(form<FrmStepResponse>().isVisible());
    EXPECT_FALSE(form<FrmTestFreq>().isVisible());

    // Any other type does nothing.
    for (int32_t t : {0, 4, -1})
        ApriTest(t);
    // The unknown types neither opened a window nor closed the one on screen.
    EXPECT_TRUE(form<FrmStepResponse>().isVisible());

    MostraTestAttivo();
    EXPECT_TRUE(form<FrmStepResponse>().isVisible());
    // Order: step, valve signature, wave; none visible does nothing.
    form<FrmStepResponse>().hide();
    // show() is called directly because ApriTest leaves one test window visible, and the order can
    // be seen with two.
    form<FrmTestFreq>().show();
    form<FrmValveSignature>().show();
    MostraTestAttivo();
    EXPECT_TRUE(form<FrmValveSignature>().isVisible());
    form<FrmValveSignature>().hide();
    form<FrmTestFreq>().hide();
    MostraTestAttivo();
    EXPECT_FALSE(form<FrmTestFreq>().isVisible());
    EXPECT_FALSE(form<FrmValveSignature>().isVisible());
    EXPECT_FALSE(form<FrmStepResponse>().isVisible());
}

TEST_F(TestModuleTest, HeaderCopiedFromTheLiveWindowAndCleared)
{
    FrmGraf &g = form<FrmGraf>();
    // The dead band is held in hundredths: 125 is copied as it is into m_BandaMorta and shown as
    // 1.25.
    g.SetGrafDeadBand(125, 0);
    // One day serial carries date and time. The start fills both the date and the start time
    // label, the end fills just its time label.
    g.m_StartDateTime = daySerialOf(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    g.m_EndDateTime = daySerialOf(QDateTime(QDate(2026, 3, 5), QTime(14, 9, 30)));
    g.m_Tag = QStringLiteral("TAG1");
    g.m_Serial = QStringLiteral("123456");
    g.m_Desc = QStringLiteral("DESC");
    g.m_Msg = QStringLiteral("MSG");
    g.m_Description = QStringLiteral("notes\nline 2");
    FrmValveSignature &w = form<FrmValveSignature>();
    MostraInfoTest(w);
    EXPECT_EQ(w.m_BandaMorta, 125);
    EXPECT_EQ(w.LbValDeadBand->text(), QStringLiteral("1.25"));
    EXPECT_EQ(w.LbDate->text(), QStringLiteral(" 05-Mar-26"));
    EXPECT_EQ(w.LbSTime->text(), QStringLiteral(" 14:07:09"));
    EXPECT_EQ(w.LbETime->text(), QStringLiteral(" 14:09:30"));
    EXPECT_EQ(w.LbTag->text(), QStringLiteral("TAG1"));
    EXPECT_EQ(w.LbSerialNumber->text(), QStringLiteral("123456"));
    EXPECT_EQ(w.LbDesc->text(), QStringLiteral("DESC"));
    EXPECT_EQ(w.LbMessage->text(), QStringLiteral("MSG"));
    EXPECT_EQ(w.TTestDescription->toPlainText(), QStringLiteral("notes\nline 2"));

    // Dates not set: "  -- ".
    g.m_StartDateTime = 0;
    // The labels still hold the texts of the first call, so the second call has to overwrite them,
    // not merely leave them empty.
    g.m_EndDateTime = 0;
    MostraInfoTest(w);
    EXPECT_EQ(w.LbDate->text(), QStringLiteral("  -- "));
    EXPECT_EQ(w.LbSTime->text(), QStringLiteral("  -- "));
    EXPECT_EQ(w.LbETime->text(), QStringLiteral("  -- "));

    // A value other than 0 is needed here, or the check that InitInfoTest resets the start would
    // pass without any reset.
    g.m_StartDateTime = 46000;
    InitInfoTest(w);
    // InitInfoTest clears both sides: the labels of the test window and the fields of the live
    // window they were copied from.
    EXPECT_EQ(w.m_BandaMorta, 0);
    EXPECT_EQ(g.m_StartDateTime, 0);
    EXPECT_EQ(g.m_EndDateTime, 0);
    EXPECT_TRUE(g.m_Tag.isEmpty() && g.m_Serial.isEmpty() && g.m_Desc.isEmpty() && g.m_Msg.isEmpty());
    EXPECT_TRUE(g.m_Description.isEmpty());
    for (QLabel *l :
         {w.LbValDeadBand, w.LbDate, w.LbSTime, w.LbETime, w.LbTag, w.LbSerialNumber, w.LbDesc, w.LbMessage})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_TRUE(w.TTestDescription->toPlainText().isEmpty());
}

TEST_F(TestModuleTest, DurationCheckAsksFromTheChartCapacityOn)
{
    ScriptedMsgBox boxes;
    const double g = form<FrmGrafMng>().GraphMaxTime();
    ASSERT_GT(g, 2);
    // For a capacity of 100.5 this gives 101 - 1 = 100, for exactly 100 it gives 99: below the
    // capacity in both cases.
    gDurataTest = int32_t(std::ceil(g)) - 1; // the longest whole duration below the capacity
    EXPECT_TRUE(ConfermaDurataTest());
    EXPECT_TRUE(boxes.calls().empty());

    // The first whole duration not below the capacity. With a capacity of exactly 100 this is 100,
    // so equality already asks.
    gDurataTest = int32_t(std::ceil(g));
    boxes.answer(vbNo);
    EXPECT_FALSE(ConfermaDurataTest());
    boxes.answer(vbYes);
    EXPECT_TRUE(ConfermaDurataTest());
    ASSERT_EQ(boxes.calls().size(), 2u);
    // The question shows the capacity rounded to the nearest second: with 100.4 it would read 101
    // against 100.
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Test Duration = %1 sec. Graph Duration = %2 sec. Continue?")
                                         .arg(gDurataTest)
                                         .arg(std::llround(g)));
    EXPECT_EQ(boxes.calls()[0].style, 4);
    EXPECT_TRUE(boxes.calls()[0].title.isEmpty());
}

TEST_F(TestModuleTest, HooksReachTheFramework)
{
    InstallTest();
    // Calling an empty hook would throw, so the test stops here if InstallTest did not set it.
    ASSERT_TRUE(pendingWindowHooks().apriTest);
    pendingWindowHooks().apriTest(3);
    EXPECT_TRUE(form<FrmTestFreq>().isVisible());

    EXPECT_FALSE(frmGrafHooks().testInCorso());
    EXPECT_FALSE(UiTestInCorso());
    // The type is written directly instead of starting a test; the function and both hooks answer
    // from it.
    gTipoTestInCorso = 2;
    EXPECT_TRUE(TestInCorso());
    EXPECT_TRUE(frmGrafHooks().testInCorso());
    EXPECT_TRUE(UiTestInCorso());

    // The wave window is still open from the hook call above. Hidden, it leaves the step window as
    // the one to show again.
    form<FrmTestFreq>().hide();
    form<FrmStepResponse>().show();
    frmGrafHooks().mostraTestAttivo();
    EXPECT_TRUE(form<FrmStepResponse>().isVisible());
    // This global outlives the fixture; left at 2 it would make later tests see a test in
    // progress.
    gTipoTestInCorso = 0;
}

} // namespace
