// The valve signature window against the in-process simulated positioner
// on a test clock: the window and its controls, the layout rules of the
// test window base, the status handlers, both run sequences with the
// command-152 frame, the arrival rule and the acknowledgement time-out, the
// section of the graph data file and the RTF report.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/rtf_writer.h"
#include "common/ui/forms.h"
#include "common/util.h"
#include "common/vb.h"
#include "graphs/graph_data_file.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/ui/dev_var_display.h"
#include "platform/nm_conv.h"
#include "sim/sim_graph.h"
#include "sim/sim_link.h"
#include "support/control_table.h"
#include "test_support.h"
#include "tests/ui/frm_rtf.h"
#include "tests/ui/frm_step_response.h"
#include "tests/ui/frm_test_freq.h"
#include "tests/ui/frm_test_log.h"
#include "tests/ui/frm_valve_signature.h"
#include "tests/ui/test_commands.h"
#include "tests/ui/test_module.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// SetUp, the helpers and the tests reach the same window through this, so inputs and status set in
// one place are seen in the others.
FrmValveSignature &w() { return form<FrmValveSignature>(); }

// The messages of a list of log lines ("date time: message").
QStringList messages(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        const QString l = list->item(i)->text();
        // The first colon followed by a blank ends the time stamp, as the colons inside a time
        // have none: "10:20:30: Waiting" gives "Waiting". Messages may therefore contain further
        // colons.
        out << l.mid(l.indexOf(QStringLiteral(": ")) + 2);
    }
    return out;
}

// Drives the window, the chart acquisition and the simulated device from one counter, now. The
// device's clock and the program's tick source both read it, and run() advances it and calls the
// timer handlers directly, so a test of several minutes takes no real waiting and gives the same
// order of events each time.
class ValveSignatureTest : public NmqzTest {
protected:
    void SetUp() override
    {
        // The base comes first because it resets the run state, which would undo the globals set
        // below.
        NmqzTest::SetUp();
        // The inputs and expected texts use a decimal point, as in "4.0", so the user's own locale
        // must not decide how numbers are read or written.
        QLocale::setDefault(QLocale::c());
        gTipoGrafico = 2;
        gTestAbilitati = true;
        installGrafMng();
        InstallTest();
        link = std::make_unique<sim::SimLink>();
        link->device->setClock([this] { return double(now); });
        // Mode 3 is in service and 4 is manual: a test starts in service, so that starting a run
        // has to ask for manual mode.
        link->device->setServiceMode(3);
        QString version = link->device->firmwareVersion();
        ConvertStringSWVersion(version, gDeviceSWVersion);
        // Shares now with the device's clock above, so that time-outs in the program and the
        // movement of the valve keep step.
        setTickSourceForTest([this] { return now; });
        // The main window's mode list shows what the device holds.
        optionListHooks().getCmbCfgParamValue = [this](int16_t index) -> int16_t {
            return index == 18 ? int16_t(link->device->serviceMode()) : int16_t(-1);
        };
        // The windows' own timers stay still: the test steps them.
        w().Timer1->stop();
    }
    void TearDown() override
    {
        // The check avoids creating the chart manager just to stop it. Stopping comes before
        // link.reset(), as the acquisition exchanges data with that device.
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        // The tick source captures this fixture and must be gone before the fixture is.
        setTickSourceForTest(nullptr);
        link.reset();
        QLocale::setDefault(QLocale::system());
        NmqzTest::TearDown();
    }

    // Runs the test clock for ms: the acquisition exchanges every 20 ms
    // while it runs, the window's sequencer every 250 ms.
    void run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            now += 10;
            FrmGrafMng &m = form<FrmGrafMng>();
            if (m.m_bGrafRunning && now % 20 == 0)
                m.TimerProc_Timer();
            if (now % 250 == 0)
                w().Timer1_Timer();
        }
    }
    // Runs until the predicate holds or ms have passed; whether it held.
    bool runUntil(const std::function<bool()> &pred, uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 250) {
            if (pred())
                return true;
            run(250);
        }
        return pred();
    }
    // Starts a run with these inputs from the shown window (answering the
    // manual-mode question with Yes).
    void start(const char *istart, const char *iend, const char *vel)
    {
        w().show();
        w().Timer1->stop();
        w().TIStart->setText(QString::fromLatin1(istart));
        w().TIEnd->setText(QString::fromLatin1(iend));
        w().TVelLimit->setText(QString::fromLatin1(vel));
        w().CmdStart->click();
    }
    // The set-points the device received (command 130, code 129), in order.
    std::vector<int32_t> setPoints(size_t from = 0) const
    {
        std::vector<int32_t> out;
        const auto &r = link->device->requests;
        // The code and the value are big-endian, and the value counts hundredths of a percent. 90
        // % arrives as 00 81 00 00 23 28: 0x0081 is 129 and 0x2328 is 9000. Shorter requests are
        // passed over before their bytes are read.
        for (size_t i = from; i < r.size(); ++i)
            if (r[i].command == 130 && r[i].data.size() >= 6 && ((r[i].data[0] << 8) | r[i].data[1]) == 129)
                out.push_back(int32_t(uint32_t(r[i].data[2]) << 24 | uint32_t(r[i].data[3]) << 16 |
                                      uint32_t(r[i].data[4]) << 8 | uint32_t(r[i].data[5])));
        return out;
    }
    // Requests that the device refuses are in its list too, so the count tells how often a command
    // was sent, not how often it was accepted.
    std::vector<sim::SimRequest> requestsOf(uint8_t cmd) const
    {
        std::vector<sim::SimRequest> out;
        for (const sim::SimRequest &r : link->device->requests)
            if (r.command == cmd)
                out.push_back(r);
        return out;
    }
    // A complete run from 10 % to 90 % at 4 s/100 % (the recorded test the
    // section and report tests use).
    void recordRun(ScriptedMsgBox &boxes)
    {
        boxes.setDefaultAnswer(vbYes);
        start("10", "90", "4.0");
        ASSERT_EQ(w().TestStatus(), Running);
        ASSERT_TRUE(runUntil([] { return w().TestStatus() != Running; }, 120000));
        ASSERT_EQ(w().TestStatus(), Ended);
    }

    // A multiple of both 20 and 250, so the first acquisition and the first sequencer tick come a
    // full period after the start.
    uint32_t now = 100000;
    std::unique_ptr<sim::SimLink> link;
};

// ---------------------------------------------------------------- window

TEST_F(ValveSignatureTest, FreshWindowControlsAndInitialInputs)
{
    // SetUp has already created the window, so it is unloaded to make the checks below see the
    // inputs and status of a newly built one.
    unloadForm<FrmValveSignature>();
    checkWindows({{"FrmValveSignature",
                   [] { return static_cast<QWidget *>(&form<FrmValveSignature>()); },
                   "Valve Diagnostic",
                   {{"SSTab1", nullptr, Kind::Tabs},
                    {"LbIStart", "Input Start", Kind::Label},
                    {"LbIEnd", "Input End", Kind::Label},
                    {"LbVelLimit", "vel. limit (s/100%)", Kind::Label},
                    {"TIStart", nullptr, Kind::Edit},
                    {"TIEnd", nullptr, Kind::Edit},
                    {"TVelLimit", nullptr, Kind::Edit},
                    {"CkForcePos", "Force Start End Pos", Kind::Check},
                    {"CmdForce", "Force Start Position", Kind::Button},
                    {"LbDeadBand", "Dead Band", Kind::Label},
                    {"LbValDeadBand", nullptr, Kind::Label},
                    {"LbDate", nullptr, Kind::Label},
                    {"LbSTime", nullptr, Kind::Label},
                    {"LbETime", nullptr, Kind::Label},
                    {"LbTag", nullptr, Kind::Label},
                    {"LbSerialNumber", nullptr, Kind::Label},
                    {"LbDesc", nullptr, Kind::Label},
                    {"LbMessage", nullptr, Kind::Label},
                    {"TTestDescription", nullptr, Kind::Text},
                    {"ListEvents", nullptr, Kind::List},
                    {"LbProcState", nullptr, Kind::Label},
                    {"Timer1", nullptr, Kind::Timer}}}});
    FrmValveSignature &f = w();
    // Tabs: only "Inputs" and "General" can be chosen.
    ASSERT_EQ(f.SSTab1->count(), 3);
    EXPECT_EQ(f.SSTab1->tabText(0), QStringLiteral("Inputs"));
    EXPECT_EQ(f.SSTab1->tabText(1), QStringLiteral("Analysis"));
    EXPECT_EQ(f.SSTab1->tabText(2), QStringLiteral("General"));
    EXPECT_TRUE(f.SSTab1->isTabEnabled(0));
    EXPECT_FALSE(f.SSTab1->isTabEnabled(1));
    EXPECT_TRUE(f.SSTab1->isTabEnabled(2));
    // The picture buttons: tooltip and a drawn icon each.
    struct Button {
        QPushButton *b;
        const char *tip;
    };
    for (const Button &b : {Button{f.CmdStart, "Start Test"}, Button{f.CmdReset, "Stop Test"},
                            Button{f.CmdLoad, "Open Test"}, Button{f.CmdSave, "Save Test"},
                            Button{f.CmdSaveReport, "Create Test Report"}, Button{f.CmdEdit, "Edit Test Parameters"},
                            Button{f.CmdGraph, "Graph"}, Button{f.CmdLogTest, "Test Log"}, Button{f.CmdEsc, "Exit"}}) {
        EXPECT_EQ(b.b->toolTip(), QString::fromLatin1(b.tip));
        EXPECT_FALSE(b.b->icon().isNull()) << b.tip;
    }
    EXPECT_FALSE(f.windowIcon().isNull());
    // run() calls the sequencer at this same period; if one changes, the other has to follow.
    EXPECT_EQ(f.Timer1->interval(), 250);
    EXPECT_EQ(f.TIStart->text(), QStringLiteral("-5.0"));
    EXPECT_EQ(f.TIEnd->text(), QStringLiteral("105.0"));
    EXPECT_EQ(f.TVelLimit->text(), QStringLiteral("100.0"));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(f.Stato(), 0);

    // isVisible() is false for a child of a hidden window, so the checks below would mean nothing
    // before the window is shown.
    f.show();
    f.Timer1->stop();
    EXPECT_FALSE(f.CmdReset->isVisible());
    EXPECT_FALSE(f.CmdEdit->isVisible());
    EXPECT_FALSE(f.CmdForce->isVisible());
    EXPECT_FALSE(f.LbProcState->isVisible());
    EXPECT_TRUE(f.TIStart->isEnabled() && f.TIEnd->isEnabled() && f.TVelLimit->isEnabled() && f.CkForcePos->isEnabled());
    // Pending layout and paint events are handled first, so that the saved picture shows the
    // finished window.
    QApplication::processEvents();
    f.grab().save(picturePath(QStringLiteral("valve_signature_window.png")));
    f.SSTab1->setCurrentIndex(2);
    EXPECT_TRUE(f.TTestDescription->isVisible());
    f.grab().save(picturePath(QStringLiteral("valve_signature_window_general.png")));
    f.SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(f.TTestDescription->isVisible()) << "the notes show on the General tab only";
}

TEST_F(ValveSignatureTest, LayoutHidesTheListAndButtonsOfANarrowWindow)
{
    FrmValveSignature &f = w();
    f.show();
    f.Timer1->stop();
    auto twips = [](const QWidget *c) { return pixelsToTwips(c->x()); };
    struct Case {
        double width; // twips
        // Width 4100 puts CmdEsc at 3150 and CmdLogTest at 2520, leaving 850 for the list; 4000
        // leaves 750, so the list goes. At 3400 CmdLogTest stands at 1820 and shows, at 3300 it
        // stands at 1720 and hides. At 2700 CmdEsc would stand at 1750 and hides as well. At 12000
        // the cap of 8000 holds CmdLogTest.
        bool list, log, esc;
    };
    // CmdEsc's left is width - 950; CmdLogTest's 630 less (at most 8000);
    // the list starts at 1670 and shows while wider than 800.
    for (const Case c : {Case{12000, true, true, true}, Case{4100, true, true, true}, Case{4000, false, true, true},
                         Case{3400, false, true, true}, Case{3300, false, false, true}, Case{2700, false, false, false}}) {
        f.resize(twipsToPixels(c.width), twipsToPixels(7000));
        QApplication::processEvents();
        SCOPED_TRACE(c.width);
        // isVisibleTo asks whether the control would show with its window, which leaves out
        // whether the window itself is on the screen.
        EXPECT_EQ(f.ListEvents->isVisibleTo(&f), c.list);
        EXPECT_EQ(f.CmdLogTest->isVisibleTo(&f), c.log);
        EXPECT_EQ(f.CmdEsc->isVisibleTo(&f), c.esc);
        // Sizes in twips are rounded to whole pixels, hence the tolerance here and in the checks
        // below.
        EXPECT_NEAR(pixelsToTwips(f.SSTab1->width()), c.width - 700, 30);
        EXPECT_NEAR(pixelsToTwips(f.SSTab1->height()), 7000 - 2200, 30);
        EXPECT_NEAR(f.CmdEsc->x() + f.CmdEsc->width(), f.SSTab1->x() + f.SSTab1->width(), 2);
        EXPECT_LE(twips(f.CmdLogTest), 8000 + 15);
        EXPECT_EQ(f.CmdStart->y(), f.CmdEsc->y());
        EXPECT_EQ(f.ListEvents->y(), f.CmdEsc->y());
    }
}

// ---------------------------------------------------------------- handlers

TEST_F(ValveSignatureTest, ButtonsAnswerByStatusWithTheirMessages)
{
    ScriptedMsgBox boxes;
    FrmValveSignature &f = w();
    f.show();
    f.Timer1->stop();
    // Not started: nothing to report.
    f.CmdSaveReport->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Nothing to report"));
    EXPECT_EQ(boxes.calls()[0].style, 16);

    // Another test runs: start and load are refused with its name.
    boxes.clear();
    // The global is set by hand to stand for a running wave test. It has to go back to 0 before
    // the real start below, which would otherwise be refused as well.
    gTipoTestInCorso = TestWave;
    f.CmdStart->click();
    f.CmdLoad->click();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Wave Test already running"));
    EXPECT_EQ(boxes.calls()[0].style, 48);
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Wave Test running"));
    EXPECT_TRUE(link->messageEndsWith(QStringLiteral("Wave Test running")));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    gTipoTestInCorso = 0;

    // Running: everything but stop and exit is disabled.
    boxes.clear();
    boxes.setDefaultAnswer(vbYes);
    start("10", "90", "4.0");
    ASSERT_EQ(f.TestStatus(), Running);
    // Starting asked the manual-mode question; that call is dropped so that the four refusals can
    // be counted alone.
    boxes.clear();
    for (QPushButton *b : {f.CmdLoad, f.CmdSave, f.CmdSaveReport})
        b->click();
    // The edit event goes straight to the common handler instead of through its button; with the
    // three clicks it makes the four expected messages.
    int32_t edit = EvEdit;
    GestisciEventoTest(f, edit);
    ASSERT_EQ(boxes.calls().size(), 4u);
    for (const MsgBoxCall &c : boxes.calls()) {
        EXPECT_EQ(c.text, QStringLiteral("Function Disabled, Test is Running"));
        EXPECT_EQ(c.style, 48);
    }
    boxes.clear();
    f.CmdStart->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Valve Signature Test already running"));
    EXPECT_TRUE(f.CmdReset->isVisible());
    EXPECT_FALSE(f.TIStart->isEnabled());
    EXPECT_FALSE(form<FrmGraf>().InterfaceEnabled());
}

TEST_F(ValveSignatureTest, BadInputStartsNothingAndLeavesTheDeviceAlone)
{
    ScriptedMsgBox boxes;
    struct Case {
        const char *istart, *iend, *vel, *message;
    };
    // 106 lies just above the default end of 105. In hundredths 327.7 is 32770, just past the
    // largest signed 16-bit number, 32767. A thousands separator makes a text non-numeric, even in
    // the C locale.
    for (const Case c : {Case{"abc", "90", "4", "Input Start is not a numeric value"},
                         Case{"10", "106", "4", "Input End out of limits"},
                         Case{"10", "90", "327.7", "vel. limit out of limits"},
                         Case{"10", "90", "1,234.5", "vel. limit is not a numeric value"}}) {
        boxes.clear();
        // The device's list grows over the whole test, so the count is taken anew for each case to
        // show that this attempt sent nothing.
        const size_t before = link->device->requests.size();
        start(c.istart, c.iend, c.vel);
        ASSERT_EQ(boxes.calls().size(), 1u) << c.message;
        EXPECT_EQ(boxes.calls()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(link->device->requests.size(), before) << "no manual-mode question, nothing sent";
        EXPECT_EQ(link->device->serviceMode(), 3);
        EXPECT_EQ(w().TestStatus(), Notstarted);
        EXPECT_EQ(gTipoTestInCorso, 0);
        EXPECT_FALSE(w().CmdReset->isVisible());
        EXPECT_TRUE(w().TIStart->isEnabled());
    }
    // Manual mode refused: no run, no message of ours.
    boxes.clear();
    // The answer is queued for the one question that valid inputs lead to. The single call counted
    // below shows that the refusal itself brings no second message.
    boxes.answer(vbNo);
    start("10", "90", "4");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("System has to be in Manual Mode, put it?"));
    EXPECT_EQ(w().TestStatus(), Notstarted);
    EXPECT_TRUE(setPoints().empty());
}

// ---------------------------------------------------------------- runs

TEST_F(ValveSignatureTest, AutomaticRunLogsEveryStepSendsTheFrameAndEndsInTheSignatureView)
{
    ScriptedMsgBox boxes;
    // The valve stands away from the start position, so the run really has to move it to 10 % and
    // wait for its arrival.
    link->device->valve.reset(50, now);
    boxes.setDefaultAnswer(vbYes);
    start("10", "90", "4.0");
    FrmValveSignature &f = w();
    ASSERT_EQ(f.TestStatus(), Running);
    EXPECT_EQ(link->device->serviceMode(), 4) << "switched to manual mode";
    EXPECT_TRUE(gManualeDaTest);
    EXPECT_EQ(gTipoTestInCorso, TestValveSignature);
    EXPECT_EQ(gDurataTest, 11) << "2 x 80 % at 4 s/100 % + 5 s = 11.4 s";
    EXPECT_EQ(f.Stato(), 3);
    EXPECT_EQ(f.ColoreAndata(), 0);
    EXPECT_EQ(f.ColoreRitorno(), 1);
    // The first set-point goes out during the click on start, before the sequencer has ticked at
    // all.
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{1000}));

    // State 6 waits for the acknowledgement of command 152 and state 7 follows it. Either is
    // accepted, because the states are looked at once per 250 ms.
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 6 || f.Stato() == 7; }, 30000));
    // The valve signature command: 19 bytes, code 2, 400 hundredths of a
    // second per 100 %, acknowledged by the device.
    EXPECT_EQ(gTestFrameLen, 19);
    const Bytes frame(gTestFrame.begin(), gTestFrame.begin() + 19);
    uint8_t x = 0;
    // The check byte is the exclusive or of bytes 5 to 15 and stands at 16. From byte 11 the frame
    // reads command 152, count 3, code 2, then 0x01 0x90, which is 400 for the input 4.0, then the
    // check byte and two zeros.
    for (int i = 5; i <= 15; ++i)
        x ^= frame[size_t(i)];
    EXPECT_EQ(Bytes(frame.begin() + 11, frame.end()), (Bytes{152, 3, 2, 0x01, 0x90, x, 0, 0}));
    const auto cmd152 = requestsOf(152);
    ASSERT_EQ(cmd152.size(), 1u);
    EXPECT_EQ(cmd152[0].delimiter, 0x82);
    EXPECT_EQ(cmd152[0].data, (Bytes{2, 0x01, 0x90}));
    EXPECT_TRUE(form<FrmGrafMng>().m_bGrafRunning) << "recording";

    ASSERT_TRUE(runUntil([&] { return f.TestStatus() != Running; }, 120000));
    EXPECT_EQ(f.TestStatus(), Ended);
    // Out to 90 % and back to 10 % in hundredths; a step that ran twice would show here as a
    // repeated value.
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{1000, 9000, 1000}));
    EXPECT_EQ(messages(f.ListEvents),
              (QStringList{"Valve Signature Test Started", "Waiting Actuator in Start Position (10.00%)",
                           "Actuator Arrived in Start Position", "Waiting", "Ready to Start", "Sent Test parameters",
                           "Waiting Actuator in Final Position (90.00%)", "Actuator Arrived in Final Position", "Waiting",
                           "Wait Actuator Back in Start Position", "Actuator Arrived back in Start Position", "Waiting",
                           "Valve Signature Test OK"}));
    // The log window gets the same thirteen messages; the comparison stops there, so lines added
    // after them do not matter.
    EXPECT_EQ(messages(form<FrmTestLog>().ListEvents).mid(0, 13), messages(f.ListEvents));
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_EQ(f.Stato(), 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    FrmGraf &g = form<FrmGraf>();
    EXPECT_EQ(g.TipoVista(), 1) << "valve signature view";
    EXPECT_GT(g.Grafico.NumPunti(), 100);
    EXPECT_NE(g.m_EndDateTime, 0);
    EXPECT_FALSE(f.LbETime->text().trimmed().isEmpty());
    EXPECT_FALSE(f.CmdReset->isVisible());
    EXPECT_TRUE(f.CmdEdit->isVisible());
    // An ended test keeps its inputs locked and offers the edit button instead, while an aborted
    // run unlocks them again.
    EXPECT_FALSE(f.TIStart->isEnabled());
    EXPECT_FALSE(f.CkForcePos->isEnabled());
    EXPECT_TRUE(boxes.calls().size() == 1u) << "only the manual-mode question";
    // Both strokes recorded: colour set 0 rising, 1 falling.
    std::vector<int32_t> v;
    uint8_t colour = 0;
    bool rising = false, falling = false;
    // True in the first call makes GetNextPoint begin with the first point, false makes it go on
    // from the last one. The loop ends when it returns false.
    for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false) {
        rising = rising || colour == 0;
        falling = falling || colour == 1;
    }
    EXPECT_TRUE(rising && falling);
    g.PicCrv->image().save(picturePath(QStringLiteral("valve_signature_run_chart.png")));

    // "Graph" in status Ended keeps the signature view and shows the graph.
    f.CmdGraph->click();
    EXPECT_EQ(g.TipoVista(), 1);
    EXPECT_TRUE(g.isVisible());
}

TEST_F(ValveSignatureTest, DeviceRefusingTheTestCommandAbortsAfterTwoSeconds)
{
    ScriptedMsgBox boxes;
    link->device->valve.reset(20, now);
    // The fault concerns command 152 alone, so set-points and polling still work and the missing
    // acknowledgement is the one thing that can end the run.
    link->device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 152, -1});
    boxes.setDefaultAnswer(vbYes);
    start("20", "80", "1.0");
    FrmValveSignature &f = w();
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 6; }, 30000));
    // Refused: it stays pending while the recording polls (the poll timer
    // never sends a test command), and the run waits.
    run(1500);
    EXPECT_EQ(f.Stato(), 6);
    EXPECT_EQ(f.TestStatus(), Running);
    EXPECT_FALSE(form<FrmGrafMng>().TestCommandOk());
    // One request shows that a refused command is not sent again while the run waits.
    EXPECT_EQ(requestsOf(152).size(), 1u);
    const size_t before = setPoints().size();
    ASSERT_TRUE(runUntil([&] { return f.TestStatus() != Running; }, 2000));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    const QStringList m = messages(f.ListEvents);
    ASSERT_GE(m.size(), 2);
    EXPECT_EQ(m.mid(m.size() - 2), (QStringList{"TimeOut settings parameters", "Valve Signature Aborted"}));
    EXPECT_FALSE(m.contains(QStringLiteral("Valve Signature Test OK")));
    // The valve stays where it is: its position becomes the set-point.
    const auto sp = setPoints(0);
    ASSERT_EQ(sp.size(), before + 1);
    // The valve was at 20 %, so the abort should send about 2000; the margin of 100 is one percent
    // of travel.
    EXPECT_NEAR(sp.back(), 2000, 100);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_TRUE(f.TIStart->isEnabled());
    EXPECT_FALSE(f.CmdReset->isVisible());
}

TEST_F(ValveSignatureTest, StopButtonAndFailedSetPointAbortTheRun)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(30, now);
    start("30", "70", "2.0");
    FrmValveSignature &f = w();
    // By state 8 the set-point for the far end has been sent, so the stop comes while the valve is
    // travelling and the chart is recording.
    ASSERT_TRUE(runUntil([&] { return f.Stato() >= 8; }, 30000));
    EXPECT_TRUE(form<FrmGrafMng>().m_bGrafRunning);
    f.CmdReset->click();
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(f.Stato(), 0);
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_EQ(setPoints().size(), 3u) << "start, end and the position where the valve was";
    // Eight more ticks, to show that none of them picks the stopped sequence up again.
    run(2000);
    EXPECT_EQ(f.Stato(), 0) << "the sequence stays idle";

    // The device no longer takes set-points when the valve should go to the
    // end: the run is aborted, not finished "OK".
    boxes.clear();
    start("30", "70", "2.0");
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 7; }, 30000));
    // Injected in state 7 and not earlier, so that the start position is still accepted and the
    // refusal hits the set-point for the far end, which the next tick sends.
    link->device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 130, -1});
    run(250);
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    EXPECT_FALSE(messages(f.ListEvents).contains(QStringLiteral("Valve Signature Test OK")));
    link->device->clearFaults();
    EXPECT_EQ(gTipoTestInCorso, 0);
}

TEST_F(ValveSignatureTest, ConfirmedSequenceWaitsForTheOperatorAtEachEnd)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(40, now);
    FrmValveSignature &f = w();
    f.show();
    // Set before the start, as the check box decides which of the two sequences is run.
    f.CkForcePos->setChecked(true);
    start("40", "60", "1.0");
    struct Wait {
        int state;
        const char *caption;
    };
    // States 4, 8 and 13 are the places where this sequence stops for the operator: at the start,
    // at the far end and back at the start.
    for (const Wait s : {Wait{4, "Force Start Position OK"}, Wait{8, "Force Final Position OK"},
                         Wait{13, "Force Back Position OK"}}) {
        SCOPED_TRACE(s.caption);
        // The state alone is not enough: the button must be showing too before it can be pressed.
        ASSERT_TRUE(runUntil([&] { return f.Stato() == s.state && f.CmdForce->isVisible(); }, 30000));
        EXPECT_EQ(f.CmdForce->text(), QString::fromLatin1(s.caption));
        run(30000); // no time limit while the operator has not confirmed
        EXPECT_EQ(f.Stato(), s.state);
        f.CmdForce->click();
        EXPECT_FALSE(f.CmdForce->isVisible());
        // The click hides the button at once, but the sequence moves on with the sequencer's next
        // tick, so one period has to pass.
        run(250);
        EXPECT_NE(f.Stato(), s.state);
    }
    ASSERT_TRUE(runUntil([&] { return f.TestStatus() != Running; }, 10000));
    EXPECT_EQ(f.TestStatus(), Ended);
    // Ten messages against thirteen in the automatic run: the operator's confirmation takes the
    // place of the wait at the far end, and of the arrival and the wait after the return.
    EXPECT_EQ(messages(f.ListEvents),
              (QStringList{"Valve Signature Test Started", "Waiting Actuator in Start Position (40.00%)",
                           "Actuator Arrived in Start Position", "Waiting", "Ready to Start", "Sent Test parameters",
                           "Waiting Actuator in Final Position (60.00%)", "Actuator Arrived in Final Position",
                           "Wait Actuator Back in Start Position", "Valve Signature Test OK"}));
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{4000, 6000, 4000}));
    EXPECT_FALSE(f.CmdForce->isVisible());
}

TEST_F(ValveSignatureTest, TickArrivingWhileAStepWaitsForTheDeviceIsIgnored)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(10, now);
    start("10", "90", "1.0");
    FrmValveSignature &f = w();
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 7; }, 30000));
    // The timer fires again while the end set-point is being written.
    int nested = 0;
    // The original handler is kept, so that the wrapper can still give the device's real answer
    // and be taken out again afterwards.
    auto write = link->device->handler(130);
    link->device->setHandler(130, [&](sim::SimDevice &d, const sim::SimRequest &r) {
        ++nested;
        EXPECT_TRUE(f.TickInCorso());
        // These calls come from inside the tick that is sending the set-point. Were they let
        // through, the step would run again and send a second one, raising nested above 1.
        f.Timer1_Timer();
        f.Timer1_Timer();
        return write(d, r);
    });
    run(250);
    // The wrapper refers to local variables of this test, so it must not stay with the device
    // after they are gone.
    link->device->setHandler(130, write);
    EXPECT_EQ(nested, 1);
    // This sequence goes from 7 to 9 in one tick; state 8 is where the confirmed one waits for the
    // operator.
    EXPECT_EQ(f.Stato(), 9);
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{1000, 9000})) << "the step ran once";
    EXPECT_FALSE(f.TickInCorso());
}

// ---------------------------------------------------------------- exit and questions

TEST_F(ValveSignatureTest, ExitWhileRunningAsksAndAnAnswerAfterTheEndChangesNothing)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(10, now);
    start("10", "20", "1.0");
    FrmValveSignature &f = w();
    ASSERT_EQ(f.TestStatus(), Running);

    // The close box: "Stop Valve Signature ?" No keeps the run and the window.
    boxes.clear();
    // One No is queued for the question that ChiudiForm asks. Had the close event asked too, it
    // would have used up this answer and two calls would be counted below.
    boxes.answer(vbNo);
    QCloseEvent close;
    QApplication::sendEvent(&f, &close); // not spontaneous: a program close
    EXPECT_TRUE(f.isVisible());
    f.ChiudiForm();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Valve Signature ?"));
    EXPECT_EQ(boxes.calls()[0].style, 4);
    EXPECT_EQ(f.TestStatus(), Running);
    EXPECT_TRUE(f.isVisible());

    // Yes: the run ends, is logged aborted, the device is offered back in
    // service and the window hides.
    boxes.clear();
    // Both questions get the default Yes: the first stops the run and the second returns the
    // device to mode 3, which is checked below.
    f.ChiudiForm();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(link->device->serviceMode(), 3);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);

}

TEST_F(ValveSignatureTest, RunEndingWhileTheStopQuestionIsOpenStaysEnded)
{
    FrmValveSignature &f = w();
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        link->device->valve.reset(10, now);
        start("10", "20", "1.0");
        // State 14 is close to the end of the sequence, so the two seconds run inside the question
        // below are enough to finish it.
        ASSERT_TRUE(runUntil([&] { return f.Stato() == 14; }, 60000));
    }
    // The sequence's timer keeps running while the question is open: the
    // run ends before the user answers Yes.
    QStringList asked;
    reportHooks().msgBox = [&](const QString &text, int, const QString &) {
        asked << text;
        // The clock is moved while the click is still waiting for its answer, as a timer firing
        // behind an open dialog would do.
        if (text == QStringLiteral("Stop Valve Signature ?"))
            run(2000);
        return int(vbYes);
    };
    f.CmdEsc->click();
    // The hook holds references to this test's locals, so it is removed as soon as the click
    // returns.
    reportHooks().msgBox = nullptr;
    // Yes came after the run had ended, so it is dropped: no abort is logged, the device is not
    // offered back in service and the window stays open.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Stop Valve Signature ?")});
    EXPECT_EQ(f.TestStatus(), Ended);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Test OK"));
    EXPECT_FALSE(messages(f.ListEvents).contains(QStringLiteral("Valve Signature Aborted")));
}

} // namespace
