// The valve signature window against the in-process simulated positioner
// on a test clock: the window and its controls, the layout rules of the
// test window base, the status handlers, both run sequences with the
// command-152 frame, the arrival rule and the acknowledgement time-out, the
// section of the graph data file and the RTF report.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/close_request.h"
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
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/ui/dev_var_display.h"
#include "platform/nm_conv.h"
#include "sim/sim_graph.h"
#include "sim/sim_link.h"
#include "support/control_table.h"
#include "support/escape_key.h"
#include "test_support.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <QApplication>
#include <QScrollBar>
#include <QCloseEvent>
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

// The user closes the window with the close box of its title bar.
void closeBox(QWidget &w) { closeAsUser(w); }

FrmValveSignature &w() { return form<FrmValveSignature>(); }

// The messages of a list of log lines ("date time: message").
// The run's steps in its log; the line of the sample period (its words are
// the paced-line tests' concern) is left out.
QStringList messages(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        const QString l = list->item(i)->text();
        const QString m = l.mid(l.indexOf(QStringLiteral(": ")) + 2);
        if (!m.startsWith(QStringLiteral("Sample period ")))
            out << m;
    }
    return out;
}

class ValveSignatureTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        QLocale::setDefault(QLocale::c());
        gTipoGrafico = 2;
        gTestAbilitati = true;
        installGrafMng();
        InstallTest();
        link = std::make_unique<sim::SimLink>();
        link->device->setClock([this] { return double(now); });
        link->device->setServiceMode(3);
        installAnswerDecoder(); // answers reach gActPosition, as in the program
        QString version = link->device->firmwareVersion();
        ConvertStringSWVersion(version, gDeviceSWVersion);
        setTickSourceForTest([this] { return now; });
        // The main window's mode list shows what the device holds.
        optionListHooks().getCmbCfgParamValue = [this](int16_t index) -> int16_t {
            return index == 18 ? int16_t(link->device->serviceMode()) : int16_t(-1);
        };
        // The main window's polling cycle: the dynamic variables, as long as
        // the live graph does not poll (it then feeds the position itself).
        activityHooks().refreshCycle = [] {
            if (!form<FrmGrafMng>().m_bGrafRunning)
                SendCommand(3, 0, QString(), 5);
        };
        // The windows' own timers stay still: the test steps them.
        w().Timer1->stop();
    }
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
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
        for (size_t i = from; i < r.size(); ++i)
            if (r[i].command == 130 && r[i].data.size() >= 6 && ((r[i].data[0] << 8) | r[i].data[1]) == 129)
                out.push_back(int32_t(uint32_t(r[i].data[2]) << 24 | uint32_t(r[i].data[3]) << 16 |
                                      uint32_t(r[i].data[4]) << 8 | uint32_t(r[i].data[5])));
        return out;
    }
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
        link->device->frictionBar = 0.3;
        start("10", "90", "4.0");
        ASSERT_EQ(w().TestStatus(), Running);
        ASSERT_TRUE(runUntil([] { return w().TestStatus() != Running; }, 120000));
        ASSERT_EQ(w().TestStatus(), Ended);
    }

    uint32_t now = 100000;
    std::unique_ptr<sim::SimLink> link;
};

// ---------------------------------------------------------------- window

TEST_F(ValveSignatureTest, FreshWindowControlsAndInitialInputs)
{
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
    EXPECT_EQ(f.Timer1->interval(), 250);
    EXPECT_EQ(f.TIStart->text(), QStringLiteral("-5.0"));
    EXPECT_EQ(f.TIEnd->text(), QStringLiteral("105.0"));
    EXPECT_EQ(f.TVelLimit->text(), QStringLiteral("100.0"));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(f.Stato(), 0);

    f.show();
    f.Timer1->stop();
    EXPECT_FALSE(f.CmdReset->isVisible());
    EXPECT_FALSE(f.CmdEdit->isVisible());
    EXPECT_FALSE(f.CmdForce->isVisible());
    EXPECT_FALSE(f.LbProcState->isVisible());
    EXPECT_TRUE(f.TIStart->isEnabled() && f.TIEnd->isEnabled() && f.TVelLimit->isEnabled() && f.CkForcePos->isEnabled());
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
        bool list, log, esc;
    };
    // CmdEsc's left is width - 950; CmdLogTest's 630 less (at most 8000);
    // the list starts at 1670 and shows while wider than 800.
    for (const Case c : {Case{12000, true, true, true}, Case{4100, true, true, true}, Case{4000, false, true, true},
                         Case{3400, false, true, true}, Case{3300, false, false, true}, Case{2700, false, false, false}}) {
        f.resize(twipsToPixels(c.width), twipsToPixels(7000));
        QApplication::processEvents();
        SCOPED_TRACE(c.width);
        EXPECT_EQ(f.ListEvents->isVisibleTo(&f), c.list);
        EXPECT_EQ(f.CmdLogTest->isVisibleTo(&f), c.log);
        EXPECT_EQ(f.CmdEsc->isVisibleTo(&f), c.esc);
        EXPECT_NEAR(pixelsToTwips(f.SSTab1->width()), c.width - 700, 30);
        EXPECT_NEAR(pixelsToTwips(f.SSTab1->height()), 7000 - 2200, 30);
        EXPECT_NEAR(f.CmdEsc->x() + f.CmdEsc->width(), f.SSTab1->x() + f.SSTab1->width(), 2);
        EXPECT_LE(twips(f.CmdLogTest), 8000 + 15);
        EXPECT_EQ(f.CmdStart->y(), f.CmdEsc->y());
        EXPECT_EQ(f.ListEvents->y(), f.CmdEsc->y());
    }
    // A line longer than the list leaves both lines readable: no
    // horizontal scroll bar takes the second one's place.
    f.resize(twipsToPixels(9000), twipsToPixels(7000));
    f.ListEvents->addItem(QString(200, QLatin1Char('x')));
    f.ListEvents->addItem(QStringLiteral("second"));
    QApplication::processEvents();
    EXPECT_FALSE(f.ListEvents->horizontalScrollBar()->isVisibleTo(f.ListEvents));
    f.ListEvents->clear();
}

// The base's guards, on a window of its own: a handler's run-time error is
// reported and stays inside the button, and a tick that arrives while the
// previous one works is dropped.
TEST_F(ValveSignatureTest, BaseReportsHandlerErrorsAndDropsOverlappingTicks)
{
    struct Window : TestWindow {
        int ticks = 0;
        QStringList ScriviDatiTest() override { return {}; }
        void CaricaDatiTest(const QStringList &) override {}
        bool SaveTestReport(const QString &) override { return false; }
        void ChiudiForm() override { hide(); }
        void EvOnStatusNotstarted(int32_t &) override { throw VbError(6); }
        void EvOnStatusRunning(int32_t &) override {}
        void EvOnStatusEnded(int32_t &) override {}
        void EvOnStatusLoaded(int32_t &) override {}
        void Timer1_Tick() override
        {
            ++ticks;
            Timer1_Timer(); // fired again while this step works
        }
    } win;
    ScriptedMsgBox boxes;
    win.CmdSave->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("Error 6 in Sub GestisciEventoTest")));
    win.Timer1_Timer();
    EXPECT_EQ(win.ticks, 1);
    EXPECT_FALSE(win.TickInCorso());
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
    boxes.clear();
    for (QPushButton *b : {f.CmdLoad, f.CmdSave, f.CmdSaveReport})
        b->click();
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
    for (const Case c : {Case{"abc", "90", "4", "Input Start is not a numeric value"},
                         Case{"10", "106", "4", "Input End out of limits"},
                         Case{"10", "90", "327.7", "vel. limit out of limits"},
                         Case{"10", "90", "1,234.5", "vel. limit is not a numeric value"}}) {
        boxes.clear();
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
    link->device->valve.reset(50, now);
    link->device->frictionBar = 0.3; // the two strokes differ in pressure
    gPasswordLevel = 1;
    QComboBox *mode = form<frmMain>().CmbCfg_Param(18);
    boxes.setDefaultAnswer(vbYes);
    start("10", "90", "4.0");
    FrmValveSignature &f = w();
    ASSERT_EQ(f.TestStatus(), Running);
    EXPECT_FALSE(mode->isEnabled()) << "the main window reflects the running test";
    EXPECT_EQ(link->device->serviceMode(), 4) << "switched to manual mode";
    EXPECT_TRUE(gManualeDaTest);
    EXPECT_EQ(gTipoTestInCorso, TestValveSignature);
    EXPECT_EQ(gDurataTest, 11) << "2 x 80 % at 4 s/100 % + 5 s = 11.4 s";
    EXPECT_EQ(f.Stato(), 3);
    EXPECT_EQ(f.ColoreAndata(), 0);
    EXPECT_EQ(f.ColoreRitorno(), 1);
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{1000}));

    ASSERT_TRUE(runUntil([&] { return f.Stato() == 6 || f.Stato() == 7; }, 30000));
    // The valve signature command: 19 bytes, code 2, 400 hundredths of a
    // second per 100 %, acknowledged by the device.
    EXPECT_EQ(gTestFrameLen, 19);
    const Bytes frame(gTestFrame.begin(), gTestFrame.begin() + 19);
    uint8_t x = 0;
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
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{1000, 9000, 1000}));
    EXPECT_EQ(messages(f.ListEvents),
              (QStringList{"Valve Signature Test Started", "Waiting Actuator in Start Position (10.00%)",
                           "Actuator Arrived in Start Position", "Waiting", "Ready to Start", "Sent Test parameters",
                           "Waiting Actuator in Final Position (90.00%)", "Actuator Arrived in Final Position", "Waiting",
                           "Wait Actuator Back in Start Position", "Actuator Arrived back in Start Position", "Waiting",
                           "Valve Signature Test OK"}));
    EXPECT_EQ(messages(form<FrmTestLog>().ListEvents).mid(0, 13), messages(f.ListEvents));
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_TRUE(mode->isEnabled()) << "and again when it is over";
    EXPECT_EQ(f.Stato(), 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    FrmGraf &g = form<FrmGraf>();
    EXPECT_EQ(g.TipoVista(), 1) << "valve signature view";
    EXPECT_GT(g.Grafico.NumPunti(), 100);
    EXPECT_NE(g.m_EndDateTime, 0);
    EXPECT_FALSE(f.LbETime->text().trimmed().isEmpty());
    EXPECT_FALSE(f.CmdReset->isVisible());
    EXPECT_TRUE(f.CmdEdit->isVisible());
    EXPECT_FALSE(f.TIStart->isEnabled());
    EXPECT_FALSE(f.CkForcePos->isEnabled());
    EXPECT_TRUE(boxes.calls().size() == 1u) << "only the manual-mode question";
    // Both strokes recorded: colour set 0 rising, 1 falling.
    std::vector<int32_t> v;
    uint8_t colour = 0;
    bool rising = false, falling = false;
    int midStroke = 0; // samples whose requested position is half-way
    for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false) {
        rising = rising || colour == 0;
        falling = falling || colour == 1;
        midStroke += v[2] > 3000 && v[2] < 7000 ? 1 : 0;
    }
    EXPECT_TRUE(rising && falling);
    // The device moved the requested position at the speed limit: 40 % of
    // travel at 4 s/100 % is 1.6 s each way, some 50 samples at 31.2 ms.
    EXPECT_GT(midStroke, 60);
    g.PicCrv->image().save(picturePath(QStringLiteral("valve_signature_run_chart.png")));
    QApplication::processEvents();
    f.grab().save(picturePath(QStringLiteral("valve_signature_window_ended.png")));

    // "Graph" in status Ended keeps the signature view and shows the graph.
    f.CmdGraph->click();
    EXPECT_EQ(g.TipoVista(), 1);
    EXPECT_TRUE(g.isVisible());
}

// A device that stops answering ends the run aborted in words, whether the
// run polls for the valve's position (before the recording) or records;
// it never carries on to "Sent Test parameters" when the device returns.
// Each new run asks for manual mode again.
TEST_F(ValveSignatureTest, DeviceLostEndsTheRunAbortedAndTheNextRunAsksAgain)
{
    struct Case {
        const char *what;
        int32_t stato; // the device goes silent once the sequence is here
        QString words;
        bool stuck; // the valve does not move (a silent device looks the same)
    };
    const Case cases[] = {
        {"waiting for the start position", 4, QStringLiteral("Device not answering for 3.3 s: Test Aborted"), true},
        {"recording toward the final position", 9,
         QStringLiteral("No samples from the device for 3.3 s: no answer to the sample polls: Test Aborted"), false},
    };
    const double tau = link->device->valve.tauMs;
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(50, now);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        link->device->valve.tauMs = c.stuck ? 1e12 : tau;
        start("20", "80", "4.0");
        ASSERT_EQ(w().TestStatus(), Running);
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("System has to be in Manual Mode, put it?"));
        FrmValveSignature &f = w();
        ASSERT_TRUE(runUntil([&] { return f.Stato() == c.stato; }, 60000));
        const QStringList before = messages(f.ListEvents);
        link->device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
        // Away 10 s, then back: the run has ended meanwhile.
        run(10000);
        link->device->clearFaults();
        run(10000);
        EXPECT_EQ(f.TestStatus(), Notstarted);
        EXPECT_EQ(f.Stato(), 0);
        EXPECT_EQ(gTipoTestInCorso, 0);
        EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
        const QStringList m = messages(f.ListEvents);
        ASSERT_GE(m.size(), 2);
        EXPECT_EQ(m.mid(m.size() - 2), (QStringList{c.words, QStringLiteral("Valve Signature Aborted")}));
        EXPECT_EQ(m.count(QStringLiteral("Sent Test parameters")),
                  before.count(QStringLiteral("Sent Test parameters")));
        EXPECT_FALSE(m.contains(QStringLiteral("Valve Signature Test OK")));
        EXPECT_TRUE(boxes.anyContains(c.words));
        EXPECT_EQ(link->device->serviceMode(), 4) << "the device kept its manual mode";
    }
}

// A refused test command ends the run at once, in words that name the
// device's answer: it is sent once, never again, and the valve stays where
// it is (its position becomes the set-point).
TEST_F(ValveSignatureTest, DeviceRefusingTheTestCommandAbortsTheRunAtOnce)
{
    ScriptedMsgBox boxes;
    link->device->valve.reset(20, now);
    link->device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 152, -1});
    boxes.setDefaultAnswer(vbYes);
    start("20", "80", "1.0");
    FrmValveSignature &f = w();
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 6 || f.TestStatus() != Running; }, 30000));
    ASSERT_TRUE(runUntil([&] { return f.TestStatus() != Running; }, 500)) << "aborted within two ticks";
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(requestsOf(152).size(), 1u) << "a refused command is not sent again";
    const QStringList m = messages(f.ListEvents);
    ASSERT_GE(m.size(), 2);
    EXPECT_EQ(m.mid(m.size() - 2), (QStringList{QStringLiteral("Test command refused by the device: response code 16: Test Aborted"),
                                                QStringLiteral("Valve Signature Aborted")}));
    EXPECT_FALSE(m.contains(QStringLiteral("TimeOut settings parameters")));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Test command refused by the device: response code 16: Test Aborted")));
    EXPECT_FALSE(m.contains(QStringLiteral("Valve Signature Test OK")));
    const auto sp = setPoints(0);
    ASSERT_FALSE(sp.empty());
    EXPECT_NEAR(sp.back(), 2000, 100);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_EQ(gTipoTestInCorso, 0);
    // Nothing of the run outlives it: a live graph sends no test command.
    form<FrmGrafMng>().StartGrafico(true);
    run(3000);
    form<FrmGrafMng>().StopGrafico();
    EXPECT_EQ(requestsOf(152).size(), 1u);
}

TEST_F(ValveSignatureTest, StopButtonAndFailedSetPointAbortTheRun)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(30, now);
    start("30", "70", "2.0");
    FrmValveSignature &f = w();
    ASSERT_TRUE(runUntil([&] { return f.Stato() >= 8; }, 30000));
    EXPECT_TRUE(form<FrmGrafMng>().m_bGrafRunning);
    f.CmdReset->click();
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(f.Stato(), 0);
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_EQ(setPoints().size(), 3u) << "start, end and the position where the valve was";
    run(2000);
    EXPECT_EQ(f.Stato(), 0) << "the sequence stays idle";

    // The device no longer takes set-points when the valve should go to the
    // end: the run is aborted, not finished "OK".
    boxes.clear();
    start("30", "70", "2.0");
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 7; }, 30000));
    link->device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 130, -1});
    run(250);
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    EXPECT_FALSE(messages(f.ListEvents).contains(QStringLiteral("Valve Signature Test OK")));
    link->device->clearFaults();
    EXPECT_EQ(gTipoTestInCorso, 0);

    // Refused at the very first set-point: no run at all.
    link->device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 130, 5});
    start("30", "70", "2.0");
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(f.Stato(), 0);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_EQ(messages(f.ListEvents),
              (QStringList{"Valve Signature Test Started", "Valve Signature Aborted"}));
    EXPECT_FALSE(f.CmdReset->isVisible());
    EXPECT_TRUE(f.TIStart->isEnabled());
    EXPECT_TRUE(form<FrmGraf>().InterfaceEnabled());
}

// "Stop Test" in any state of a run: the valve's position becomes the
// set-point and the recording stops.
TEST_F(ValveSignatureTest, StopInEveryStateLeavesTheValveWhereItIs)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    FrmValveSignature &f = w();
    for (int state : {3, 4, 5, 6, 7, 9, 8, 10, 11, 12, 13, 14}) {
        SCOPED_TRACE(state);
        link->device->valve.reset(50, now);
        activityHooks().refreshCycle();
        start("10", "90", "4.0");
        ASSERT_TRUE(runUntil([&] { return f.Stato() == state; }, 60000));
        f.CmdReset->click();
        EXPECT_EQ(f.TestStatus(), Notstarted);
        EXPECT_EQ(f.Stato(), 0);
        // (A live-graph sample taken while the write waits may move the
        // shown position on by one sample.)
        EXPECT_NEAR(setPoints().back(), CLng(double(gActPosition) * 100), 100);
        EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
        EXPECT_EQ(gTipoTestInCorso, 0);
        EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    }
}

TEST_F(ValveSignatureTest, ConfirmedSequenceWaitsForTheOperatorAtEachEnd)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(40, now);
    FrmValveSignature &f = w();
    f.show();
    f.CkForcePos->setChecked(true);
    start("40", "60", "1.0");
    struct Wait {
        int state;
        const char *caption;
    };
    for (const Wait s : {Wait{4, "Force Start Position OK"}, Wait{8, "Force Final Position OK"},
                         Wait{13, "Force Back Position OK"}}) {
        SCOPED_TRACE(s.caption);
        ASSERT_TRUE(runUntil([&] { return f.Stato() == s.state && f.CmdForce->isVisible(); }, 30000));
        EXPECT_EQ(f.CmdForce->text(), QString::fromLatin1(s.caption));
        if (s.state == 4) {
            QApplication::processEvents();
            f.grab().save(picturePath(QStringLiteral("valve_signature_window_confirm.png")));
        }
        run(30000); // no time limit while the operator has not confirmed
        EXPECT_EQ(f.Stato(), s.state);
        f.CmdForce->click();
        EXPECT_FALSE(f.CmdForce->isVisible());
        run(250);
        EXPECT_NE(f.Stato(), s.state);
    }
    ASSERT_TRUE(runUntil([&] { return f.TestStatus() != Running; }, 10000));
    EXPECT_EQ(f.TestStatus(), Ended);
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
    auto write = link->device->handler(130);
    link->device->setHandler(130, [&](sim::SimDevice &d, const sim::SimRequest &r) {
        ++nested;
        EXPECT_TRUE(f.TickInCorso());
        f.Timer1_Timer();
        f.Timer1_Timer();
        return write(d, r);
    });
    run(250);
    link->device->setHandler(130, write);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(f.Stato(), 9);
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{1000, 9000})) << "the step ran once";
    EXPECT_FALSE(f.TickInCorso());

    // "Stop Test" pressed while the end set-point is being written: the
    // step does not go on with a run that is over.
    f.CmdReset->click();
    start("10", "90", "1.0");
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 7; }, 30000));
    // The click waits in the event queue; the write lets it run.
    QMetaObject::invokeMethod(f.CmdReset, &QPushButton::click, Qt::QueuedConnection);
    run(250);
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(f.Stato(), 0);
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    run(1000);
    EXPECT_EQ(f.Stato(), 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
}

// From the defaults (-5 %, 105 %, 100 s/100 %) the valve stops at its travel
// stops: each end is reached by the at-rest rule once position and pressure
// difference have settled over a whole window.
TEST_F(ValveSignatureTest, RunBeyondTheTravelStopsEndsByTheAtRestRule)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(50, now);
    activityHooks().refreshCycle(); // the main window's polling knows the valve
    ASSERT_NEAR(gActPosition, 50, 0.01);
    // The live trend window has been set up for this device already (its
    // first acquisition for a device lays the chart out anew).
    form<FrmGraf>().SetSwVersion();
    FrmValveSignature &f = w();
    start("-5", "105", "100");
    ASSERT_EQ(f.TestStatus(), Running);
    EXPECT_EQ(gDurataTest, 225);
    EXPECT_FLOAT_EQ(f.TempoCorsa(), 55000) << "55 % at 100 s/100 %";
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{-500}));

    // The start: the valve rests at 0 %, 5 % short of -5 %.
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 4; }, 60000));
    const uint32_t waitFrom = now;
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 5; }, 60000));
    EXPECT_GT(now - waitFrom, 10000u) << "arrived only after a whole settling window";
    EXPECT_NEAR(gActPosition, 0, 0.05);

    // The recording starts with the chart showing at least 225 s x 1.2.
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 6 || f.Stato() == 7; }, 30000));
    EXPECT_GE(form<FrmGraf>().PicCrv->ScaleWidth(), 270000);

    // The end: the speed limit takes the valve to its 100 % stop.
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 8; }, 200000));
    EXPECT_EQ(link->device->graph->testCommands.back(), (Bytes{2, 0x27, 0x10}));
    const uint32_t endFrom = now;
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 10; }, 60000));
    EXPECT_GT(now - endFrom, 10000u);
    EXPECT_NEAR(gActPosition, 100, 0.05);

    // Back at the start the settling window is 5 s.
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 13; }, 300000));
    const uint32_t backFrom = now;
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 14; }, 60000));
    EXPECT_GT(now - backFrom, 5000u);
    EXPECT_LT(now - backFrom, 10000u);

    ASSERT_TRUE(runUntil([&] { return f.TestStatus() != Running; }, 300000));
    EXPECT_EQ(f.TestStatus(), Ended);
    EXPECT_EQ(setPoints(), (std::vector<int32_t>{-500, 10500, -500})) << "sent unchanged";
    EXPECT_EQ(messages(f.ListEvents),
              (QStringList{"Valve Signature Test Started", "Waiting Actuator in Start Position (-5.00%)",
                           "Actuator Arrived in Start Position", "Waiting", "Ready to Start", "Sent Test parameters",
                           "Waiting Actuator in Final Position (105.00%)", "Actuator Arrived in Final Position", "Waiting",
                           "Wait Actuator Back in Start Position", "Actuator Arrived back in Start Position", "Waiting",
                           "Valve Signature Test OK"}));
    // The recording holds the whole stroke, within the stops.
    FrmGraf &g = form<FrmGraf>();
    std::vector<int32_t> v;
    uint8_t colour = 0;
    int32_t lo = 1 << 30, hi = -(1 << 30);
    for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false) {
        lo = std::min(lo, v[1]);
        hi = std::max(hi, v[1]);
    }
    EXPECT_NEAR(lo, 0, 20);
    EXPECT_NEAR(hi, 10000, 20);
}

// The test command's velocity field, the duration and the stroke colours
// by the inputs.
TEST_F(ValveSignatureTest, PreparedRunByInputs)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    struct Case {
        const char *istart, *iend, *vel;
        int32_t duration;
        uint8_t andata, ritorno, hi, lo;
    };
    FrmValveSignature &f = w();
    for (const Case c : {Case{"-5", "105", "100.0", 225, 0, 1, 0x27, 0x10}, Case{"50", "50", "10", 5, 1, 0, 0x03, 0xE8},
                         Case{"90", "10", "327.67", 529, 1, 0, 0x7F, 0xFF}, Case{"20", "30", "0", 5, 0, 1, 0, 0}}) {
        SCOPED_TRACE(c.vel);
        link->device->valve.reset(std::clamp(std::atof(c.istart), 0.0, 100.0), now);
        activityHooks().refreshCycle();
        start(c.istart, c.iend, c.vel);
        ASSERT_EQ(f.TestStatus(), Running);
        EXPECT_EQ(gDurataTest, c.duration);
        EXPECT_EQ(f.ColoreAndata(), c.andata);
        EXPECT_EQ(f.ColoreRitorno(), c.ritorno);
        ASSERT_TRUE(runUntil([&] { return f.Stato() >= 7; }, 60000));
        EXPECT_EQ(gTestFrame[13], 2);
        EXPECT_EQ(gTestFrame[14], c.hi);
        EXPECT_EQ(gTestFrame[15], c.lo);
        f.CmdReset->click();
        ASSERT_EQ(f.TestStatus(), Notstarted);
    }
    // Velocity 0: every travel wait ends at the next tick.
    link->device->valve.reset(20, now);
    activityHooks().refreshCycle();
    start("20", "80", "0");
    EXPECT_FLOAT_EQ(f.TempoCorsa(), 0);
    run(250);
    EXPECT_EQ(f.Stato(), 4);
}

TEST_F(ValveSignatureTest, LiveTrendWindowReachesTheRunningTest)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(10, now);
    ApriTest(2);
    FrmValveSignature &f = w();
    EXPECT_TRUE(f.isVisible());
    f.Timer1->stop();
    start("10", "90", "4.0");
    ASSERT_TRUE(runUntil([&] { return f.Stato() == 9; }, 60000));
    EXPECT_TRUE(TestInCorso());
    EXPECT_TRUE(frmGrafHooks().testInCorso && frmGrafHooks().testInCorso());
    // Hiding the live trend window while the test runs brings the test
    // window up and keeps recording.
    FrmGraf &g = form<FrmGraf>();
    g.show();
    g.ChiudiGrafico();
    EXPECT_FALSE(g.isVisible());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(form<FrmGrafMng>().m_bGrafRunning);
    // Opening the wave test: the running signature asks to stop; No keeps
    // it and the wave window is not shown.
    boxes.clear();
    boxes.answer(vbNo);
    ApriTest(3);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Valve Signature ?"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(formLoaded<FrmTestFreq>() && form<FrmTestFreq>().isVisible());
    EXPECT_EQ(f.TestStatus(), Running);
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
    boxes.answer(vbNo);
    closeBox(f);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Valve Signature ?"));
    EXPECT_EQ(boxes.calls()[0].style, 4);
    EXPECT_EQ(f.TestStatus(), Running);
    EXPECT_TRUE(f.isVisible());

    // Yes: the run ends, is logged aborted, the device is offered back in
    // service and the window hides.
    boxes.clear();
    closeBox(f);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(link->device->serviceMode(), 3);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);

}

// Escape does what "Exit" does, wherever the focus is in the window: the
// stop question while a run goes (No keeps it), then the window leaves.
TEST_F(ValveSignatureTest, EscapeAsksBeforeStoppingARunAndLeavesAsExitDoes)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    link->device->valve.reset(10, now);
    start("10", "20", "1.0");
    FrmValveSignature &f = w();
    ASSERT_EQ(f.TestStatus(), Running);
    boxes.clear();
    boxes.answer(vbNo);
    pressEscapeIn(f, f.ListEvents);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Valve Signature ?"));
    EXPECT_EQ(f.TestStatus(), Running);
    EXPECT_TRUE(f.isVisible());

    boxes.clear();
    pressEscapeIn(f, f.SSTab1);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Valve Signature ?"));
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Aborted"));
    EXPECT_FALSE(f.isVisible());
}

TEST_F(ValveSignatureTest, RunEndingWhileTheStopQuestionIsOpenStaysEnded)
{
    FrmValveSignature &f = w();
    {
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbYes);
        link->device->valve.reset(10, now);
        start("10", "20", "1.0");
        ASSERT_TRUE(runUntil([&] { return f.Stato() == 14; }, 60000));
    }
    // The sequence's timer keeps running while the question is open: the
    // run ends before the user answers Yes.
    QStringList asked;
    reportHooks().msgBox = [&](const QString &text, int, const QString &) {
        asked << text;
        if (text == QStringLiteral("Stop Valve Signature ?"))
            run(2000);
        return int(vbYes);
    };
    f.CmdEsc->click();
    reportHooks().msgBox = nullptr;
    EXPECT_EQ(asked, QStringList{QStringLiteral("Stop Valve Signature ?")});
    EXPECT_EQ(f.TestStatus(), Ended);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(messages(f.ListEvents).constLast(), QStringLiteral("Valve Signature Test OK"));
    EXPECT_FALSE(messages(f.ListEvents).contains(QStringLiteral("Valve Signature Aborted")));
}

TEST_F(ValveSignatureTest, EndedAndNotStartedHandlers)
{
    // Never shown: a close request does nothing, not even the offer to go
    // back in service.
    unloadForm<FrmValveSignature>();
    ScriptedMsgBox boxes;
    gManualeDaTest = TestValveSignature;
    link->device->setServiceMode(4);
    w().Timer1->stop();
    w().ChiudiForm();
    EXPECT_TRUE(boxes.calls().empty());
    gManualeDaTest.reset();
    link->device->setServiceMode(3);

    recordRun(boxes);
    FrmValveSignature &f = w();
    FrmGraf &g = form<FrmGraf>();
    // "Graph": the signature view in status Ended.
    g.SetNormalView();
    f.CmdGraph->click();
    EXPECT_EQ(g.TipoVista(), 1);
    // "Test Log" shows the tests log.
    f.CmdLogTest->click();
    EXPECT_TRUE(form<FrmTestLog>().isVisible());

    // Start in status Ended: No keeps the results.
    boxes.clear();
    boxes.answer(vbNo);
    f.CmdStart->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
    EXPECT_EQ(f.TestStatus(), Ended);
    EXPECT_GT(g.Grafico.NumPunti(), 100);
    // Yes clears them and starts a new run at once.
    boxes.clear();
    f.CmdStart->click();
    EXPECT_EQ(f.TestStatus(), Running);
    EXPECT_EQ(messages(f.ListEvents).value(0), QStringLiteral("Valve Signature Test Started"));
    f.CmdReset->click();
    ASSERT_EQ(f.TestStatus(), Notstarted);
    // "Graph" in status Notstarted: the time view.
    g.SetVSView();
    f.CmdGraph->click();
    EXPECT_EQ(g.TipoVista(), 0);

    // Save in status Notstarted checks the inputs first: nothing is written.
    const QString path = tempPath(QStringLiteral("never.txt"));
    graphFileHooks().chooseFile = [&](QFileDialog &) { return path; };
    f.TVelLimit->setText(QStringLiteral("x"));
    boxes.clear();
    f.CmdSave->click();
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("vel. limit is not a numeric value")));
    EXPECT_FALSE(QFile::exists(path));
    f.TVelLimit->setText(QStringLiteral("4.0"));
    f.TTestDescription->setPlainText(QStringLiteral("kept notes"));
    f.CmdSave->click();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(g.m_Description, QStringLiteral("kept notes"));

    // Exit in status Notstarted hides the window. The second run found the
    // device already in manual mode, so nothing is offered.
    boxes.clear();
    f.CmdEsc->click();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(link->device->serviceMode(), 4);
    EXPECT_FALSE(f.isVisible());
    // A run that switched the device offers it back in service on leaving.
    link->device->setServiceMode(3);
    start("10", "90", "4.0");
    f.CmdReset->click();
    boxes.clear();
    f.CmdEsc->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(link->device->serviceMode(), 3);
    EXPECT_FALSE(f.isVisible());
}

// ---------------------------------------------------------------- section

TEST_F(ValveSignatureTest, SectionLinesWithCrLfAndRoundTripThroughTheGraphFile)
{
    ScriptedMsgBox boxes;
    recordRun(boxes);
    FrmValveSignature &f = w();
    FrmGraf &g = form<FrmGraf>();
    // The initial inputs, as the boxes show them.
    f.TIStart->setText(QStringLiteral("-5.0"));
    f.TIEnd->setText(QStringLiteral("105.0"));
    f.TVelLimit->setText(QStringLiteral("100.0"));
    f.TTestDescription->setPlainText(QStringLiteral("first run"));
    const QString path = tempPath(QStringLiteral("signature.txt"));
    graphFileHooks().chooseFile = [&](QFileDialog &) { return path; };
    f.CmdSave->click(); // status Ended: saved as it stands
    EXPECT_EQ(g.m_Description, QStringLiteral("first run"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_TRUE(bytes.contains("#END_DESC\r\n#TESTTYPE= 2\r\n#TISTART= -5.0\r\n#TIEND= 105.0\r\n#TVEL= 100.0\r\n"))
        << bytes.left(600).toStdString();

    // Edit after the save asks all the same (nothing on the pencil says the
    // shown test goes): No keeps it, and its report; Yes clears it, the
    // boxes change; opening the file gives the recorded inputs, header and
    // notes back.
    const int recorded = g.Grafico.NumPunti();
    boxes.clear();
    boxes.answer(vbNo);
    f.CmdEdit->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
    EXPECT_EQ(f.TestStatus(), Ended);
    EXPECT_EQ(g.Grafico.NumPunti(), recorded);
    EXPECT_EQ(f.TTestDescription->toPlainText(), QStringLiteral("first run"));
    boxes.clear();
    boxes.setDefaultAnswer(vbYes);
    f.CmdEdit->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(g.Grafico.NumPunti(), 0);
    EXPECT_TRUE(f.LbDate->text().isEmpty());
    EXPECT_TRUE(f.TTestDescription->toPlainText().isEmpty());
    EXPECT_TRUE(f.TIStart->isEnabled());
    EXPECT_TRUE(g.InterfaceEnabled());
    f.TIStart->setText(QStringLiteral("1.0"));
    f.TIEnd->setText(QStringLiteral("2.0"));
    f.TVelLimit->setText(QStringLiteral("3.0"));
    f.CmdLoad->click();
    EXPECT_EQ(f.TestStatus(), Loaded);
    EXPECT_EQ(f.TIStart->text(), QStringLiteral("-5.0"));
    EXPECT_EQ(f.TIEnd->text(), QStringLiteral("105.0"));
    EXPECT_EQ(f.TVelLimit->text(), QStringLiteral("100.0"));
    EXPECT_EQ(f.TTestDescription->toPlainText(), QStringLiteral("first run"));
    EXPECT_FALSE(f.LbDate->text().trimmed().isEmpty());
    EXPECT_FALSE(f.TIStart->isEnabled());
    EXPECT_TRUE(f.CmdEdit->isVisible());

    // Loaded: Edit asks first; No keeps the loaded test.
    boxes.clear();
    boxes.answer(vbNo);
    f.CmdEdit->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
    EXPECT_EQ(f.TestStatus(), Loaded);
    // Loaded: Start asks to clear the loaded test first (No keeps it), as
    // in the other test windows; Exit clears without a question and hides.
    boxes.clear();
    boxes.answer(vbNo);
    f.CmdStart->click();
    EXPECT_EQ(f.TestStatus(), Loaded);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
    boxes.clear();
    f.CmdEsc->click();
    ASSERT_EQ(boxes.calls().size(), 1u) << "only the offer to put the device back in service";
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(g.Grafico.NumPunti(), 0);
    EXPECT_FALSE(f.isVisible());

    // A file of another test is refused and changes nothing.
    f.TIStart->setText(QStringLiteral("7.0"));
    const QString wave = tempPath(QStringLiteral("wave.txt"));
    GraphFileData d = graphFileDataOf(g);
    ASSERT_TRUE(saveGraphFile(wave, d, TestWave).ok);
    graphFileHooks().chooseFile = [&](QFileDialog &) { return wave; };
    boxes.clear();
    f.show();
    f.Timer1->stop();
    f.CmdLoad->click();
    EXPECT_EQ(f.TestStatus(), Notstarted);
    EXPECT_EQ(f.TIStart->text(), QStringLiteral("7.0"));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("is not a Valve Signature test")));
}

TEST_F(ValveSignatureTest, SectionReaderCases)
{
    FrmValveSignature &f = w();
    struct Case {
        const char *name;
        QStringList lines;
        int32_t found;
        const char *istart, *iend, *vel; // the boxes afterwards
    };
    const std::vector<Case> cases = {
        {"own section", {"#TESTTYPE= 2", "#TISTART= 12.5", "#TIEND= 80,0", "#TVEL= 3.5"}, 2, "12.5", "80,0", "3.5"},
        {"another test's section", {"#TESTTYPE= 3", "#TISTART= 50.0"}, 3, "s", "e", "v"},
        {"type 7 is ignored", {"#TESTTYPE= 2", "#TESTTYPE= 7", "#TISTART= 1.0"}, 2, "1.0", "e", "v"},
        {"type 2.6 is 3", {"#TESTTYPE= 2.6", "#TISTART= 1.0"}, 3, "s", "e", "v"},
        {"type 2,4 is 2", {"#TESTTYPE= 2,4", "#TIEND= 4.0"}, 2, "s", "4.0", "v"},
        {"keys before the type line", {"#TISTART= 1.0", "#TESTTYPE= 2", "#TVEL= 9.0"}, 2, "s", "e", "9.0"},
        {"lines not starting with #", {"#TESTTYPE= 2", " #TISTART= 1.0", "TIEND= 2"}, 2, "s", "e", "v"},
        {"no section", {"#TAG= x", "1 2 3"}, 0, "s", "e", "v"},
        {"a later type line ends the keys", {"#TESTTYPE= 2", "#TESTTYPE= 1", "#TISTART= 1.0"}, 1, "s", "e", "v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.TIStart->setText(QStringLiteral("s"));
        f.TIEnd->setText(QStringLiteral("e"));
        f.TVelLimit->setText(QStringLiteral("v"));
        EXPECT_EQ(f.LeggiDatiTest(c.lines), c.found);
        EXPECT_EQ(f.TIStart->text(), QString::fromLatin1(c.istart));
        EXPECT_EQ(f.TIEnd->text(), QString::fromLatin1(c.iend));
        EXPECT_EQ(f.TVelLimit->text(), QString::fromLatin1(c.vel));
    }
    // A value with "," is read by the binding when the next run starts.
    f.TIStart->setText(QStringLiteral("12,5"));
    EXPECT_TRUE(f.m_pIStart->ReadVal());
    EXPECT_EQ(f.m_pIStart->longVal(), 1250);
}

// ---------------------------------------------------------------- report

// The report's texts in order (from the RTF, without its control words).
QString plainReportText(const QString &rtf)
{
    QString t = rtf;
    t.remove(QStringLiteral("\r\n"));
    t.replace(QRegularExpression(QStringLiteral("\\{\\\\pict[^}]*\\}")), QStringLiteral("[picture]"));
    t.replace(QRegularExpression(QStringLiteral("\\\\par(?![a-z]) ?")), QStringLiteral("\n"));
    t.replace(QRegularExpression(QStringLiteral("\\\\[a-z]+-?\\d* ?")), QString());
    t.remove(u'{').remove(u'}');
    return t;
}

TEST_F(ValveSignatureTest, ReportOfARecordedRunWithItsDialogNameAndPicture)
{
    ScriptedMsgBox boxes;
    recordRun(boxes);
    FrmValveSignature &f = w();
    FrmGraf &g = form<FrmGraf>();
    g.m_EndDateTime = daySerialOf(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    g.m_Tag = QStringLiteral("TAG1");
    g.m_Serial = QStringLiteral("1193046");
    g.m_Desc = QStringLiteral("DESC");
    g.m_Msg = QStringLiteral("MSG");
    f.TTestDescription->setPlainText(QStringLiteral("notes here"));
    f.LbValDeadBand->setText(QStringLiteral("0.25"));

    const QString path = tempPath(QStringLiteral("vs.rtf"));
    QString proposed, filter, suffix;
    testWindowHooks().chooseReportFile = [&](QFileDialog &d) {
        proposed = d.selectedFiles().value(0);
        filter = d.nameFilters().value(0);
        suffix = d.defaultSuffix();
        return path;
    };
    boxes.clear();
    g.SetNormalView();
    f.CmdSaveReport->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("Report saved as ")))
        << qPrintable(boxes.calls()[0].text);
    EXPECT_EQ(boxes.calls()[0].style, vbInformation);
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Valve Signature 2025_03_04 05_06_07.rtf"));
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Formato RTF (*.rtf)")));
    // A name typed without its ending gets ".rtf", as its "_cfg.rtf" twin.
    EXPECT_EQ(suffix, QStringLiteral("rtf"));
    EXPECT_EQ(g.TipoVista(), 1) << "the picture shows the valve signature view";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromLatin1(file.readAll());
    file.close();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\qc\\b\\fs24 Valve Signature")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\ql\\b0\\fs16 ")));
    const QString text = plainReportText(rtf);
    const QStringList expected = {
        "Valve Signature\n",
        "\n\n\nDate:  04-Mar-25  05:06:07\n\n",
        "Tag: TAG1   Serial#: 1193046\n",
        "Descriptor: DESC\n",
        "Message: MSG\n",
        "Test Notes:\n",
        "notes here\n\n",
        "\n\n\nTest Configuration:\n\n",
        "Input start: 10.0%\n",
        "Input End: 90.0%\n",
        "vel. limit (s/100%): 4.0\n",
        "Dead Band:0.25\n\n\n",
        "Test Graph:\n\n",
        "[picture]",
    };
    qsizetype at = 0;
    for (const QString &part : expected) {
        const qsizetype k = text.indexOf(part, at);
        EXPECT_GE(k, at) << part.toStdString() << " in\n" << text.toStdString();
        if (k >= 0)
            at = k + part.size();
    }
    EXPECT_EQ(rtf.count(QStringLiteral("\\pngblip")), 1);
    const QRegularExpression hex(QStringLiteral("\\\\pngblip(?:\\\\[a-z]+-?\\d+)*\\s*([0-9a-fA-F\\r\\n]+)"));
    const auto m = hex.match(rtf);
    ASSERT_TRUE(m.hasMatch());
    QString h = m.captured(1);
    h.remove(u'\r').remove(u'\n');
    int pw = 0, ph = 0;
    ASSERT_TRUE(PngSize(QByteArray::fromHex(h.toLatin1()), pw, ph));
    EXPECT_EQ(pw, 600);
    EXPECT_EQ(ph, 350);
    form<FrmRtf>().Picture1->image().save(picturePath(QStringLiteral("valve_signature_report_picture.png")));
    EXPECT_EQ(g.m_Description, QStringLiteral("notes here"));

    // Empty notes still give the heading and the empty notes line.
    f.TTestDescription->clear();
    const QString bare = tempPath(QStringLiteral("bare.rtf"));
    ASSERT_TRUE(f.SaveTestReport(bare));
    QFile b(bare);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plainReportText(QString::fromLatin1(b.readAll())).contains(QStringLiteral("Test Notes:\n\n\n")));

    // A cancelled dialog: nothing written, nothing said, the pointer back.
    testWindowHooks().chooseReportFile = [](QFileDialog &) { return QString(); };
    boxes.clear();
    f.CmdSaveReport->click();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A name that cannot be written: its reason is shown, the pointer back.
    testWindowHooks().chooseReportFile = [this](QFileDialog &) { return folder(); };
    f.CmdSaveReport->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// LibreOffice opens the report of a recorded run: the report's lines are in
// its text and it holds one picture; the first page is kept for review.
TEST_F(ValveSignatureTest, WordProcessorOpensTheReport)
{
    NMQZ_OFFICE_OR_SKIP(office);
    ScriptedMsgBox boxes;
    recordRun(boxes);
    FrmGraf &g = form<FrmGraf>();
    g.m_Tag = QStringLiteral("TAG1");
    w().TTestDescription->setPlainText(QStringLiteral("office notes"));
    const QString rtf = tempPath(QStringLiteral("signature.rtf"));
    ASSERT_TRUE(w().SaveTestReport(rtf));

    QString error;
    const QString pdf = officeToPdf(office, rtf, folder(), error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();

    const QString text = pdfText(pdf);
    if (!text.isNull()) {
        qsizetype at = 0;
        for (const char *part : {"Valve Signature", "Date:", "Tag: TAG1", "Serial#:", "Descriptor:", "Message:",
                                 "Test Notes:", "office notes", "Test Configuration:", "Input start: 10.0%",
                                 "Input End: 90.0%", "vel. limit (s/100%): 4.0", "Dead Band:0.00", "Test Graph:"}) {
            const qsizetype k = text.indexOf(QLatin1String(part), at);
            EXPECT_GE(k, 0) << part << " in\n" << text.toStdString();
            if (k >= 0)
                at = k;
        }
    }
    const int pictures = pdfPictureCount(pdf);
    if (pictures >= 0) {
        EXPECT_EQ(pictures, 1);
    }
    pdfFirstPagePicture(pdf, QStringLiteral("valve_signature_report_page1"));
}

} // namespace
