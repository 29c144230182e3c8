// The wave test window against the in-process simulated positioner, with a
// clock the test moves: its inputs and their checks, the run from the move
// to the start position through the recording to the stop command, the
// stop, exit and close paths in each state, the device refusing the test
// command, the wave section of the graph data file, loading, and the
// report.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/util.h"
#include "graphs/graph_data_file.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "platform/nm_conv.h"
#include "sim/sim_graph.h"
#include "support/control_table.h"
#include "support/escape_key.h"
#include "support/test_window_fixture.h"
#include "test_support.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

using Bytes = std::vector<uint8_t>;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WaveTest : public TestWindowFixture {
protected:
    void TearDown() override
    {
        reportHooks().msgBox = nullptr;
        TestWindowFixture::TearDown();
    }

    // The main window started on a QZ in that service mode, the valve at
    // 50 %, and the wave window shown.
    FrmTestFreq &open(uint8_t mode = 3)
    {
        start(sim::Family::QZ, mode);
        gTestAbilitati = true;
        FrmTestFreq &w = form<FrmTestFreq>();
        w.show();
        return w;
    }

    // One sequencer tick 250 ms later; while recording, the acquisition
    // polls the device first.
    void tick(FrmTestFreq &w, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            now += 250;
            FrmGrafMng &m = form<FrmGrafMng>();
            if (m.m_bGrafRunning) {
                m.TimerProc_Timer();
                m.TimerProc->stop();
            }
            w.Timer1_Timer();
        }
    }
    // The test clock until the condition holds (at most max ticks' time);
    // whether it held.
    bool tickUntil(FrmTestFreq &w, const std::function<bool()> &done, int max = 400)
    {
        return runClock(w, done, max * 250.0);
    }

    // The window's log lines without their time stamps.
    static QStringList log(const FrmTestFreq &w)
    {
        QStringList out;
        for (int i = 0; i < w.ListEvents->count(); ++i) {
            const QString t = w.ListEvents->item(i)->text();
            const QString m = t.mid(t.indexOf(QStringLiteral(": ")) + 2);
            // The sample period's line is the paced-line tests' concern.
            if (!m.startsWith(QStringLiteral("Sample period ")))
                out << m;
        }
        return out;
    }
    // A short run (3 Hz, 1 cycle, no delay: duration 0) to its end.
    void runToEnd(FrmTestFreq &w)
    {
        w.TFreq->setText(QStringLiteral("3"));
        w.TNrCicli->setText(QStringLiteral("1"));
        w.TStartTime->setText(QStringLiteral("0"));
        w.CmdStart->click();
        ASSERT_EQ(w.TestStatus(), Running);
        ASSERT_TRUE(tickUntil(w, [&] { return w.TestStatus() != Running; }));
        ASSERT_EQ(w.TestStatus(), Ended);
    }
    // A recorded run of 5 s (1 Hz, 5 cycles, no delay) at offset 50.
    void recordedRun(FrmTestFreq &w)
    {
        w.TFreq->setText(QStringLiteral("1"));
        w.TNrCicli->setText(QStringLiteral("5"));
        w.TStartTime->setText(QStringLiteral("0"));
        w.CmdStart->click();
        ASSERT_TRUE(tickUntil(w, [&] { return w.TestStatus() != Running; }));
        ASSERT_EQ(w.TestStatus(), Ended);
        ASSERT_GT(form<FrmGraf>().Grafico.NumPunti(), 100);
    }
    // Answers the graph file dialogs with that name.
    static void fileDialogAnswers(const QString &name)
    {
        graphFileHooks().chooseFile = [name](QFileDialog &) { return name; };
    }
    // Data of every command-152 request (test code first).
    const std::vector<Bytes> &waveCommands() const { return device->graph->testCommands; }
    // Index in the device's requests of the last request of that command.
    int lastRequest(int cmd) const
    {
        for (int i = int(device->requests.size()) - 1; i >= 0; --i)
            if (device->requests[size_t(i)].command == cmd)
                return i;
        return -1;
    }
};

TEST_F(WaveTest, WindowControlsDefaultsAndPicture)
{
    ScriptedMsgBox boxes;
    start(sim::Family::QZ, 3);
    checkWindows({{"FrmTestFreq",
                   [] { return static_cast<QWidget *>(&form<FrmTestFreq>()); },
                   "Frequency Test",
                   {{"SSTab1", nullptr, Kind::Tabs},
                    {"TFreq", "1.0", Kind::Edit},
                    {"TAmpiezza", "10", Kind::Edit},
                    {"TNrCicli", "4", Kind::Edit},
                    {"TOffset", "50", Kind::Edit},
                    {"TStartTime", "5", Kind::Edit},
                    {"CmdStart", nullptr, Kind::Button},
                    {"CmdReset", nullptr, Kind::Button},
                    {"CmdLogTest", nullptr, Kind::Button},
                    {"CmdEsc", nullptr, Kind::Button},
                    {"CmdLoad", nullptr, Kind::Button},
                    {"CmdSave", nullptr, Kind::Button},
                    {"CmdSaveReport", nullptr, Kind::Button},
                    {"CmdEdit", nullptr, Kind::Button},
                    {"CmdGraph", nullptr, Kind::Button},
                    {"ListEvents", nullptr, Kind::List},
                    {"TTestDescription", nullptr, Kind::Text},
                    {"LbValDeadBand", nullptr, Kind::Label},
                    {"Timer1", nullptr, Kind::Timer}}}});
    FrmTestFreq &w = form<FrmTestFreq>();
    w.show();
    const std::pair<QPushButton *, const char *> tips[] = {{w.CmdStart, "Start Test"},
                                                           {w.CmdReset, "Stop Test"},
                                                           {w.CmdLogTest, "Test Log"},
                                                           {w.CmdEsc, "Exit"},
                                                           {w.CmdLoad, "Open Test"},
                                                           {w.CmdSave, "Save Test"},
                                                           {w.CmdSaveReport, "Create Test Report"},
                                                           {w.CmdEdit, "Edit Test Parameters"},
                                                           {w.CmdGraph, "Graph"}};
    for (const auto &[b, tip] : tips) {
        EXPECT_EQ(b->toolTip(), QLatin1String(tip));
        EXPECT_FALSE(b->icon().isNull()) << tip;
    }
    EXPECT_EQ(w.Timer1->interval(), 250);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.SSTab1->tabText(0), QStringLiteral("Inputs"));
    EXPECT_EQ(w.SSTab1->tabText(2), QStringLiteral("General"));
    EXPECT_FALSE(w.SSTab1->isTabVisible(1)) << "no analysis for the wave";
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_FALSE(w.CmdReset->isVisible());
    EXPECT_FALSE(w.CmdEdit->isVisible());
    EXPECT_TRUE(w.TFreq->isEnabled());
    EXPECT_FLOAT_EQ(w.GetWaveFrequency(), 1.0f);
    EXPECT_FLOAT_EQ(w.GetWaveAmplitude(), 10.0f);
    w.grab().save(picturePath(QStringLiteral("wave_test_window.png")));
    w.SSTab1->setCurrentIndex(2);
    EXPECT_TRUE(w.TTestDescription->isVisible());
    w.grab().save(picturePath(QStringLiteral("wave_test_window_general.png")));
    w.SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(w.TTestDescription->isVisible());
}

// Start through the end: the set-point, the arrival, the delay, the wave
// command with the recording, and the stop command after the recording.
TEST_F(WaveTest, RunFromStartPositionToStopCommandAfterTheRecording)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(3);
    w.TFreq->setText(QStringLiteral("2,5"));
    w.TAmpiezza->setText(QStringLiteral("20"));
    w.TNrCicli->setText(QStringLiteral("5"));
    w.TOffset->setText(QStringLiteral("30"));
    w.TStartTime->setText(QStringLiteral("1"));
    boxes.answer(vbYes); // "System has to be in Manual Mode, put it?"
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    EXPECT_EQ(gTipoTestInCorso, 3);
    EXPECT_EQ(device->serviceMode(), 4);
    EXPECT_EQ(device->longValue(129), 3000) << "the set-point is the offset";
    EXPECT_EQ(gDurataTest, 4) << "5 cycles at 2.5 Hz and twice 1 s";
    EXPECT_EQ(w.TFreq->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(w.CmdReset->isVisible());
    EXPECT_FALSE(w.TFreq->isEnabled());
    EXPECT_FALSE(form<FrmGraf>().InterfaceEnabled());
    EXPECT_EQ(w.m_Stato, 1);
    EXPECT_TRUE(waveCommands().empty());

    ASSERT_TRUE(tickUntil(w, [&] { return w.m_Stato == 2; }));
    EXPECT_NEAR(gActPosition, 30, 1.0);
    EXPECT_TRUE(waveCommands().empty()) << "nothing before the delay";
    ASSERT_TRUE(tickUntil(w, [&] { return w.m_Stato == 3; }));
    ASSERT_EQ(waveCommands().size(), 1u);
    EXPECT_EQ(waveCommands()[0], (Bytes{1, 25, 20, 5, 30, 1}));
    EXPECT_EQ(gTestFrameLen, 22);
    EXPECT_TRUE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_EQ(form<FrmGraf>().m_GrafTestType, 3);
    EXPECT_EQ(form<FrmGraf>().CmbUmDelta->itemText(2), QStringLiteral("Wave  (2.5Hz  20%)"));
    const int started = lastRequest(152);

    ASSERT_TRUE(tickUntil(w, [&] { return w.TestStatus() != Running; }));
    EXPECT_EQ(w.TestStatus(), Ended);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    EXPECT_NE(form<FrmGraf>().m_EndDateTime, 0);
    EXPECT_GT(form<FrmGraf>().Grafico.NumPunti(), 100);
    ASSERT_EQ(waveCommands().size(), 2u);
    EXPECT_EQ(waveCommands()[1], (Bytes{1, 0, 20, 5, 30, 1})) << "frequency 0 stops the wave";
    const int polled = lastRequest(200);
    EXPECT_GT(polled, started);
    EXPECT_GT(lastRequest(152), polled) << "the stop command follows the recording";
    EXPECT_FALSE(w.CmdReset->isVisible());
    EXPECT_TRUE(w.CmdEdit->isVisible());
    EXPECT_FALSE(w.TFreq->isEnabled());
    EXPECT_FALSE(w.Timer1->isActive());
    // Each phase is logged as it begins: the way to the start, the delay,
    // the wave sent and taken by the device, the end.
    EXPECT_EQ(log(w), (QStringList{"Frequancy Test Started", "Test Duration: 4sec", "Moving to Start Position",
                                   "Actuator Arrived in Start Position", "Waiting", "Sent Test parameters",
                                   "Wave Test Running", "Frequency test finished", "Freq Test OK"}));
    EXPECT_FALSE(w.LbSTime->text().trimmed().isEmpty());
    EXPECT_FALSE(w.LbETime->text().trimmed().isEmpty());
    EXPECT_EQ(boxes.calls().size(), 1u);
    w.grab().save(picturePath(QStringLiteral("wave_test_window_ended.png")));
    form<FrmGraf>().resize(900, 600);
    form<FrmGraf>().show();
    form<FrmGraf>().grab().save(picturePath(QStringLiteral("wave_test_graph.png")));

    // The recording holds the device's wave: requested 30 % +- 20 %, the
    // valve following it.
    int32_t reqMin = 1 << 30, reqMax = -(1 << 30), actMax = -(1 << 30);
    std::vector<int32_t> v;
    uint8_t colour = 0;
    for (bool ok = form<FrmGraf>().Grafico.GetNextPoint(true, v, colour); ok;
         ok = form<FrmGraf>().Grafico.GetNextPoint(false, v, colour)) {
        reqMin = std::min(reqMin, v[2]);
        reqMax = std::max(reqMax, v[2]);
        actMax = std::max(actMax, v[1]);
    }
    EXPECT_NEAR(reqMax, 5000, 60);
    EXPECT_NEAR(reqMin, 1000, 60);
    EXPECT_GT(actMax, 3300);
    // Stopped: the device holds the offset.
    now += 2000;
    EXPECT_DOUBLE_EQ(device->valve.requestedAt(now), 30.0);
    EXPECT_NEAR(device->actualPosition(), 30.0, 0.5);
}

// A plot that notes the texts it prints: every whole drawing of the chart
// prints its scale's values once.
class PrintNotingSurface : public PlotSurface {
public:
    QStringList printed;

protected:
    void drawText(double x, double y, const QString &text) override
    {
        printed << text;
        PlotSurface::drawText(x, y, text);
    }
};

// The tick that starts the recording sets the normal view, zooms to the
// run's length and starts the acquisition (which empties the chart): over a
// previous run's samples each of those would draw the whole chart. It is
// drawn once, with the recording started.
TEST_F(WaveTest, RecordingStartTickDrawsTheChartOnce)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    w.TStartTime->setText(QStringLiteral("1"));
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(tickUntil(w, [&] { return w.m_Stato == 2; }));
    FrmGraf &g = form<FrmGraf>();
    std::vector<int32_t> v(6, 0);
    for (int i = 0; i < 3000; ++i) {
        v[0] = int32_t(std::lround(i * 31.2));
        v[1] = v[2] = 5000 + int32_t(2000 * std::sin(i / 20.0));
        g.AddPoint(v);
    }
    PrintNotingSurface plot;
    plot.resize(g.PicCrv->size());
    g.Grafico.SetPicture(&plot);
    g.Grafico.RefreshView();
    ASSERT_FALSE(plot.printed.isEmpty());
    const QString label = plot.printed.first();
    plot.printed.clear();
    // The starting delay has passed: the next tick starts the recording.
    now += 1000;
    tick(w);
    ASSERT_EQ(w.m_Stato, 3);
    ASSERT_TRUE(form<FrmGrafMng>().m_bGrafRunning);
    const auto drawings = plot.printed.count(label);
    g.Grafico.SetPicture(g.PicCrv);
    EXPECT_EQ(drawings, 1) << qPrintable(plot.printed.join('|'));
}

// Stop in each state of the sequencer: the run is aborted, the stop
// command (frequency 0) is sent, and a wave is started only once the
// delay has passed.
class WaveStopTest : public WaveTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(WaveStopTest, StopInEachStateAbortsAndSendsTheStopCommand)
{
    const int32_t state = GetParam();
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4); // already manual: no question
    // A slow valve that stays on its way to the start position in state 1.
    device->valve.tauMs = state == 1 ? 20000 : 200;
    w.TOffset->setText(QStringLiteral("80"));
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    if (state > 1)
        ASSERT_TRUE(tickUntil(w, [&] { return w.m_Stato == state; }));
    else
        tick(w, 4);
    ASSERT_EQ(w.m_Stato, state);
    const size_t sent = waveCommands().size();
    w.CmdReset->click();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(w.m_Stato, 0);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    ASSERT_EQ(waveCommands().size(), sent + 1);
    EXPECT_EQ(waveCommands().back()[1], 0);
    EXPECT_EQ(sent, state == 3 ? 1u : 0u) << "a wave only after the delay";
    EXPECT_TRUE(w.TFreq->isEnabled());
    EXPECT_FALSE(w.CmdReset->isVisible());
    EXPECT_FALSE(w.CmdEdit->isVisible());
    const QStringList l = log(w);
    ASSERT_GE(l.size(), 3);
    EXPECT_EQ(l.mid(l.size() - 3),
              (QStringList{"Frequency test finished", "Frequency test aborted", "Freq. Test Aborted"}));
    if (state == 3) {
        // The device dropped the wave waiting for its delay: 6.25 s
        // later it would be at its top (80 + 10 %).
        now += 6250;
        EXPECT_DOUBLE_EQ(device->valve.requestedAt(now), 80.0);
    }
    // Later ticks do nothing.
    tick(w, 3);
    EXPECT_EQ(waveCommands().size(), sent + 1);
    EXPECT_TRUE(boxes.calls().empty());
}
INSTANTIATE_TEST_SUITE_P(States, WaveStopTest, ::testing::Values(1, 2, 3));

// The device refuses the wave command: without its acknowledgement the run
// never ends well; 2 s after sending it the run is aborted.
// A device that vanishes after acknowledging the wave: the samples stop
// arriving, and the run ends aborted in words instead of "Freq Test OK"
// over a flat recording. The next run asks for manual mode again.
TEST_F(WaveTest, DeviceLostAfterTheAcknowledgementAbortsTheRunInWords)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    FrmTestFreq &w = open(3);
    w.TFreq->setText(QStringLiteral("1"));
    w.TNrCicli->setText(QStringLiteral("10"));
    w.TStartTime->setText(QStringLiteral("0"));
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(tickUntil(w, [&] { return w.m_Stato == 3 && form<FrmGrafMng>().TestCommandOk(); }));
    tick(w, 8);
    ASSERT_GT(form<FrmGraf>().Grafico.NumPunti(), 0);
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
    ASSERT_TRUE(tickUntil(
        w, [&] { return w.TestStatus() != Running; }, 60));
    device->clearFaults();
    const QString words =
        QStringLiteral("No samples from the device for 3.3 s: no answer to the sample polls: Test Aborted");
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    const QStringList l = log(w);
    EXPECT_FALSE(l.contains(QStringLiteral("Freq Test OK")));
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l.mid(l.size() - 4),
              (QStringList{words, "Frequency test finished", "Frequency test aborted", "Freq. Test Aborted"}));
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_TRUE(boxes.anyContains(words));
    boxes.clear();
    w.CmdSaveReport->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Nothing to report"));

    boxes.clear();
    w.CmdStart->click();
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("System has to be in Manual Mode, put it?"));
    w.CmdReset->click();
}

// A device lost in the run's last second: the run does not end "Freq Test
// OK" on the samples it has, it waits for fresh ones and ends aborted.
TEST_F(WaveTest, DeviceLostInTheLastSecondStillAbortsTheRun)
{
    ScriptedMsgBox boxes;
    boxes.setDefaultAnswer(vbYes);
    FrmTestFreq &w = open(3);
    w.TFreq->setText(QStringLiteral("1"));
    w.TNrCicli->setText(QStringLiteral("3"));
    w.TStartTime->setText(QStringLiteral("0"));
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    ASSERT_TRUE(tickUntil(w, [&] { return w.m_Stato == 3 && form<FrmGrafMng>().TestCommandOk(); }));
    ASSERT_EQ(gDurataTest, 3);
    tick(w, 9); // 0.75 s of the run left
    ASSERT_EQ(w.TestStatus(), Running);
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
    ASSERT_TRUE(tickUntil(
        w, [&] { return w.TestStatus() != Running; }, 60));
    device->clearFaults();
    const QStringList l = log(w);
    EXPECT_FALSE(l.contains(QStringLiteral("Freq Test OK")));
    EXPECT_FALSE(l.filter(QStringLiteral("No samples from the device for ")).isEmpty()) << qPrintable(l.join('|'));
    EXPECT_EQ(w.TestStatus(), Notstarted);
}

// A refused wave command ends the run at once in words naming the device's
// answer; the wave is sent once and the stop after it; a busy device is
// asked again and the run ends well.
TEST_F(WaveTest, DeviceRefusingTheWaveCommandAbortsTheRun)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 152, -1});
    w.TFreq->setText(QStringLiteral("3"));
    w.TNrCicli->setText(QStringLiteral("1"));
    w.TStartTime->setText(QStringLiteral("0"));
    w.CmdStart->click();
    ASSERT_TRUE(tickUntil(
        w, [&] { return w.TestStatus() != Running; }, 40));
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_FALSE(form<FrmGrafMng>().m_bGrafRunning);
    ASSERT_EQ(waveCommands().size(), 2u) << "the wave once, then the stop";
    EXPECT_NE(waveCommands()[0][1], 0);
    EXPECT_EQ(waveCommands().back()[1], 0) << "the stop";
    const QStringList l = log(w);
    EXPECT_FALSE(l.contains(QStringLiteral("Freq Test OK")));
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l.mid(l.size() - 4),
              (QStringList{"Test command refused by the device: response code 16: Test Aborted",
                           "Frequency test finished", "Frequency test aborted", "Freq. Test Aborted"}));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Test command refused by the device: response code 16: Test Aborted")));
    EXPECT_TRUE(gDispositivoPerso);

    // Busy once: tried again after a poll and taken; a run of duration 0
    // then ends at the next tick.
    device->clearFaults();
    device->injectFault(sim::SimFault{sim::SimFault::Busy, 0, 152, 1});
    runToEnd(w);
    EXPECT_EQ(log(w).back(), QStringLiteral("Freq Test OK")) << qPrintable(log(w).join('|'));
}

TEST_F(WaveTest, ValveThatDoesNotMoveAbortsOnceAndOneThatMovesKeepsWaiting)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    w.TOffset->setText(QStringLiteral("80"));
    device->valve.deadTimeMs = 1e9; // stuck
    w.CmdStart->click();
    tick(w, 40); // 10 s
    EXPECT_EQ(w.TestStatus(), Running);
    EXPECT_TRUE(boxes.calls().empty());
    tick(w, 2);
    EXPECT_EQ(w.TestStatus(), Notstarted);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Actuator Unable to go to start position: Test Aborted"));
    EXPECT_EQ(boxes.calls()[0].style, 16);
    tick(w, 8);
    EXPECT_EQ(boxes.calls().size(), 1u) << "shown once";
    EXPECT_EQ(log(w).back(), QStringLiteral("Freq. Test Aborted"));

    // A slow valve moves more than 1 % in 10 s: no abort, still on its way.
    boxes.clear();
    device->valve.reset(gActPosition, now);
    device->valve.deadTimeMs = 50;
    device->valve.tauMs = 200000;
    w.CmdStart->click();
    tick(w, 60);
    EXPECT_EQ(w.TestStatus(), Running);
    EXPECT_EQ(w.m_Stato, 1);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(WaveTest, InputsCheckedBeforeManualModeAndFailuresAtTheStart)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(3);
    const size_t before = device->requests.size();
    w.TFreq->setText(QStringLiteral("abc"));
    w.CmdStart->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Frequency is not a numeric value"));
    EXPECT_EQ(device->serviceMode(), 3) << "never left in manual mode";
    EXPECT_EQ(device->requests.size(), before);
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_TRUE(w.TFreq->isEnabled());
    EXPECT_FALSE(w.CmdReset->isVisible());
    w.TFreq->setText(QStringLiteral("10.1"));
    boxes.clear();
    w.CmdStart->click();
    EXPECT_EQ(boxes.calls().at(0).text, QStringLiteral("Frequency out of limits"));

    // Manual mode refused: nothing happens.
    w.TFreq->setText(QStringLiteral("1"));
    boxes.clear();
    boxes.answer(vbNo);
    w.CmdStart->click();
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_FALSE(w.Timer1->isActive());

    // The set-point write fails: "Test Not Started".
    device->setServiceMode(4);
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, 130, -1});
    boxes.clear();
    w.CmdStart->click();
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Test Not Started")));
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(gTipoTestInCorso, 0);
    EXPECT_EQ(log(w).back(), QStringLiteral("Test Aborted"));
    EXPECT_FALSE(w.CmdReset->isVisible());
    EXPECT_TRUE(w.TFreq->isEnabled());
    device->clearFaults();

    // Another test runs: reported, nothing sent.
    gTipoTestInCorso = 2;
    boxes.clear();
    w.CmdStart->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Valve Signature Test already running"));
    EXPECT_EQ(boxes.calls()[0].style, 48);
    boxes.clear();
    w.CmdLoad->click();
    EXPECT_EQ(boxes.calls().at(0).text, QStringLiteral("Valve Signature Test running"));
    gTipoTestInCorso = 0;
}

// A frequency drawn from fewer than 10 samples a cycle at the line's sample
// period (the default 1 Hz on the modem) is said before the run and
// questioned, No the default: nothing goes to the device. The words name
// the samples a cycle and the highest frequency the line draws; that one,
// or a frequency the line draws, goes on to the manual mode question.
TEST_F(WaveTest, AFrequencyTheLineCannotDrawIsQuestionedBeforeTheRun)
{
    const QString manual = QStringLiteral("System has to be in Manual Mode, put it?");
    struct Case {
        bool modem;
        const char *hz;
        QString firstBox;
    };
    const Case cases[] = {
        {true, "1",
         QStringLiteral("The wave of 1.0 Hz is drawn from 4.0 samples a cycle on the HART modem (a sample every "
                        "249.6 ms); its shape and peaks need at least 10 samples a cycle: at most 0.4 Hz on this "
                        "line.") +
             gCrLf + QStringLiteral("Run the test anyway?")},
        {true, "0.4", manual}, // 10.0 samples a cycle at 249.6 ms
        {false, "3", manual}, // 10.7 samples a cycle at 31.2 ms
        {false, "3.3",
         QStringLiteral("The wave of 3.3 Hz is drawn from 9.7 samples a cycle on the RS232 line (a sample every "
                        "31.2 ms); its shape and peaks need at least 10 samples a cycle: at most 3.2 Hz on this "
                        "line.") +
             gCrLf + QStringLiteral("Run the test anyway?")},
    };
    FrmTestFreq &w = open(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hz);
        paceLine(c.modem);
        const size_t before = device->requests.size();
        w.TFreq->setText(QString::fromLatin1(c.hz));
        ScriptedMsgBox boxes;
        boxes.setDefaultAnswer(vbNo);
        w.CmdStart->click();
        EXPECT_EQ(w.TestStatus(), Notstarted);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.firstBox) << qPrintable(boxes.calls()[0].text);
        if (c.firstBox != manual)
            EXPECT_EQ(boxes.calls()[0].style, vbYesNo | vbDefaultButton2);
        EXPECT_EQ(device->serviceMode(), 3);
        EXPECT_EQ(device->requests.size(), before) << "nothing sent";
        EXPECT_TRUE(w.TFreq->isEnabled());
    }
}

TEST_F(WaveTest, DurationAndStartPositionFromTheTravelLimits)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    frmMain &m = form<frmMain>();
    struct Case {
        const char *freq, *cycles, *delay, *offset;
        int closeMode, openMode;
        const char *closePoint, *openPoint;
        int32_t duration;
        const char *start;
    };
    const Case cases[] = {
        {"0.1", "255", "100", "50", 0, 0, "5", "90", 2750, "Input Start:50.00"}, // 45 min 50 s
        {"3", "1", "0", "95", 0, 1, "5", "90", 0, "Input Start:90.00"},          // open limit
        {"1", "4", "5", "95", 0, 2, "5", "90", 14, "Input Start:100.00"},        // open cut-off
        {"1", "4", "5", "2", 2, 0, "5", "90", 14, "Input Start:0.00"},           // close cut-off
        {"1", "4", "5", "2", 1, 0, "5", "90", 14, "Input Start:5.00"},           // close limit
        {"1", "4", "5", "2", 3, 3, "5", "90", 14, "Input Start:2.00"},           // soft cut-off
        {"2.5", "5", "0", "50", 1, 1, "x", "y", 2, "Input Start:0.00"},          // not numeric: 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        w.TFreq->setText(QLatin1String(c.freq));
        w.TNrCicli->setText(QLatin1String(c.cycles));
        w.TStartTime->setText(QLatin1String(c.delay));
        w.TOffset->setText(QLatin1String(c.offset));
        m.CmbCfg_Param(79)->setCurrentIndex(c.closeMode);
        m.CmbCfg_Param(80)->setCurrentIndex(c.openMode);
        m.TCfg_Param(77)->setText(QLatin1String(c.closePoint));
        m.TCfg_Param(78)->setText(QLatin1String(c.openPoint));
        ASSERT_TRUE(w.LeggiParametri());
        EXPECT_EQ(gDurataTest, c.duration);
        EXPECT_EQ(form<FrmTestLog>()
                      .ListEvents->item(form<FrmTestLog>().ListEvents->count() - 1)
                      ->text()
                      .section(QStringLiteral(": "), 1),
                  QLatin1String(c.start));
    }
    EXPECT_TRUE(boxes.calls().empty()) << "no duration question for the wave";
    // The set-point is the offset, the arrival is checked against the start.
    w.TOffset->setText(QStringLiteral("95"));
    m.CmbCfg_Param(80)->setCurrentIndex(1);
    m.TCfg_Param(78)->setText(QStringLiteral("90"));
    m.CmbCfg_Param(79)->setCurrentIndex(0);
    w.CmdStart->click();
    EXPECT_EQ(device->longValue(129), 9500);
    EXPECT_FLOAT_EQ(w.m_PosIniziale, 90.0f);
}

// Closing by the title bar while a run is in progress: the stop question;
// No keeps the run, Yes aborts it and offers the device back in service.
TEST_F(WaveTest, TitleBarCloseDuringARun)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(3);
    boxes.answer(vbYes); // manual mode
    w.CmdStart->click();
    tick(w, 2);
    boxes.clear();
    boxes.answer(vbNo);
    w.ChiudiDaBarraTitolo();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.TestStatus(), Running);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Frequency Test ?"));
    EXPECT_EQ(boxes.calls()[0].style, 4);

    boxes.clear();
    boxes.answer(vbYes); // stop
    boxes.answer(vbYes); // back in service
    w.ChiudiDaBarraTitolo();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(gTipoTestInCorso, 0);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(device->serviceMode(), 3);
    EXPECT_EQ(form<FrmGraf>().m_GrafTestType, 0);
    EXPECT_EQ(waveCommands().back()[1], 0);

    // ChiudiForm from outside (another test opening) aborts without the offer.
    w.show();
    boxes.clear();
    boxes.setDefaultAnswer(vbYes);
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    // No: the wave window stays and the other one is not shown.
    boxes.clear();
    boxes.answer(vbNo);
    ApriTest(2);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.TestStatus(), Running);
    EXPECT_FALSE(formLoaded<FrmValveSignature>() && form<FrmValveSignature>().isVisible());
    boxes.clear();
    ApriTest(2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(form<FrmValveSignature>().isVisible());
    EXPECT_EQ(w.TestStatus(), Notstarted);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Frequency Test ?"));
}

// "Exit" during a run; a run that ends while the stop question is open
// stays Ended.
TEST_F(WaveTest, ExitDuringARunAndARunEndingWhileTheQuestionIsOpen)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(3);
    boxes.answer(vbYes); // manual mode
    w.CmdStart->click();
    tick(w, 2);
    boxes.clear();
    boxes.answer(vbYes); // stop
    boxes.answer(vbNo);  // not back in service
    w.CmdEsc->click();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(device->serviceMode(), 4);
    const QStringList l = log(w);
    EXPECT_EQ(l.mid(l.size() - 2), (QStringList{"Frequency test finished", "Frequency Test Aborted"}));
}

// Escape does what "Exit" does, the focus in the log or on the tabs: the
// stop question while a run goes (No keeps it), then the window leaves.
TEST_F(WaveTest, EscapeAsksBeforeStoppingARunAndLeavesAsExitDoes)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(3);
    boxes.answer(vbYes); // manual mode
    w.CmdStart->click();
    tick(w, 2);
    ASSERT_EQ(w.TestStatus(), Running);
    boxes.clear();
    boxes.answer(vbNo);
    pressEscapeIn(w, w.ListEvents);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Frequency Test ?"));
    EXPECT_EQ(w.TestStatus(), Running);
    EXPECT_TRUE(w.isVisible());

    boxes.clear();
    boxes.answer(vbYes); // stop
    boxes.answer(vbNo);  // not back in service
    pressEscapeIn(w, w.SSTab1);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Stop Frequency Test ?"));
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Put System In Service?"));
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(log(w).back(), QStringLiteral("Frequency Test Aborted"));
    EXPECT_FALSE(w.isVisible());
}

// A run that reaches its end while the stop question is open stays Ended,
// whichever way the question came.
TEST_F(WaveTest, RunEndingWhileTheStopQuestionIsOpenStaysEnded)
{
    FrmTestFreq &w = open(4);
    QStringList asked;
    bool runUnderQuestion = true;
    reportHooks().msgBox = [&](const QString &text, int, const QString &) {
        asked << text;
        if (runUnderQuestion)
            tick(w, 2); // the timer keeps running under the question
        return int(vbYes);
    };
    for (bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar);
        asked.clear();
        w.show();
        w.TFreq->setText(QStringLiteral("3"));
        w.TNrCicli->setText(QStringLiteral("1"));
        w.TStartTime->setText(QStringLiteral("0"));
        w.CmdStart->click();
        ASSERT_TRUE(tickUntil(w, [&] { return w.m_Stato == 3; }));
        const size_t sent = waveCommands().size();
        if (titleBar)
            w.ChiudiDaBarraTitolo();
        else
            w.CmdEsc->click();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Stop Frequency Test ?")});
        EXPECT_EQ(w.TestStatus(), Ended);
        EXPECT_EQ(log(w).count(QStringLiteral("Frequency test finished")), 1);
        EXPECT_FALSE(log(w).contains(QStringLiteral("Frequency Test Aborted")));
        EXPECT_EQ(log(w).back(), QStringLiteral("Freq Test OK"));
        EXPECT_EQ(waveCommands().size(), sent + 1) << "one stop command";
        // "Exit" leaves the ended run in view; the close box hides it.
        EXPECT_EQ(w.isVisible(), !titleBar);
        if (!titleBar) {
            asked.clear();
            runUnderQuestion = false;
            w.CmdEsc->click(); // "This will delete actual test results, continue?", then leaves
            EXPECT_EQ(asked.value(0), QStringLiteral("This will delete actual test results, continue?"));
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(w.TestStatus(), Notstarted);
            runUnderQuestion = true;
        }
    }
}

// The wave section written into the graph data file and read back.
TEST_F(WaveTest, SectionRoundTripWithExactLines)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    const QString path = tempPath(QStringLiteral("wave.txt"));
    ASSERT_TRUE(saveGraphFile(path, graphFileDataOf(form<FrmGraf>()), 3).ok);
    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.contains("#END_DESC\r\n#TESTTYPE= 3\r\n#FREQ= 1.0\r\n#AMPLI= 10\r\n#NCYCLES= 4\r\n"
                               "#OFFSET= 50\r\n#DELAY= 5\r\n"))
        << bytes.left(600).toStdString();

    // Read back into changed fields; the inputs and the duration follow.
    for (QLineEdit *e : {w.TFreq, w.TAmpiezza, w.TNrCicli, w.TOffset, w.TStartTime})
        e->setText(QStringLiteral("7"));
    GraphFileData d;
    GraphFileLoadError err;
    ASSERT_TRUE(loadGraphFile(path, 3, d, err)) << err.message.toStdString();
    EXPECT_EQ(w.TFreq->text(), QStringLiteral("1.0"));
    EXPECT_EQ(w.TAmpiezza->text(), QStringLiteral("10"));
    EXPECT_EQ(w.TNrCicli->text(), QStringLiteral("4"));
    EXPECT_EQ(w.TOffset->text(), QStringLiteral("50"));
    EXPECT_EQ(w.TStartTime->text(), QStringLiteral("5"));
    EXPECT_EQ(gDurataTest, 14);
    EXPECT_TRUE(boxes.calls().empty());

    // Values written with "," by another host.
    QByteArray comma = bytes;
    comma.replace("#FREQ= 1.0", "#FREQ= 2,5");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(comma);
    f.close();
    ASSERT_TRUE(loadGraphFile(path, 3, d, err));
    EXPECT_EQ(w.TFreq->text(), QStringLiteral("2.5"));
    EXPECT_EQ(w.m_pFreq->ByteVal(), 25);
    EXPECT_FLOAT_EQ(w.GetWaveFrequency(), 2.5f);
}

TEST_F(WaveTest, SectionReaderCases)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    struct Case {
        const char *name;
        QStringList lines;
        int32_t found;
        const char *freq; // TFreq afterwards
        bool checked;     // the inputs were checked (an "Input Start:" line)
    };
    const Case cases[] = {
        {"wave", {"#TESTTYPE= 3", "#FREQ= 2.0", "#AMPLI= 20"}, 3, "2.0", true},
        {"keys before the type are not the wave's", {"#FREQ= 3.0", "#TESTTYPE= 3"}, 3, "1.0", true},
        {"type 7 leaves the type found", {"#TESTTYPE= 3", "#TESTTYPE= 7", "#FREQ= 4.0"}, 3, "4.0", true},
        {"2.6 is type 3", {"#TESTTYPE= 2.6", "#FREQ= 5.0"}, 3, "5.0", true},
        {"another test's section", {"#TESTTYPE= 2", "#FREQ= 6.0"}, 2, "1.0", false},
        {"no section", {"#TAG= x", "1 2 3"}, 0, "1.0", false},
        {"a key without its value", {"#TESTTYPE= 3", "#FREQ="}, 3, "1.0", true},
        {"a type beyond any number is no type", {"#TESTTYPE= 3", "#TESTTYPE= 3D3000", "#FREQ= 4.0"}, 3, "4.0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w.TFreq->setText(QStringLiteral("1.0"));
        ASSERT_TRUE(w.LeggiParametri());
        const int before = form<FrmTestLog>().ListEvents->count();
        int32_t found = -1;
        w.CaricaDatiTest(c.lines, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(w.TFreq->text(), QLatin1String(c.freq));
        EXPECT_EQ(form<FrmTestLog>().ListEvents->count() > before, c.checked);
    }
    EXPECT_TRUE(boxes.calls().empty());
    // A bad value: the binding's message; the stored value stays.
    w.CaricaDatiTest({QStringLiteral("#TESTTYPE= 3"), QStringLiteral("#AMPLI= 200")});
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Amplitude out of limits"));
    EXPECT_FLOAT_EQ(w.GetWaveAmplitude(), 20.0f);
    // A value beyond any number is out of limits too.
    boxes.clear();
    EXPECT_NO_THROW(w.CaricaDatiTest({QStringLiteral("#TESTTYPE= 3"), QStringLiteral("#AMPLI= 1E400")}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Amplitude out of limits"));
    EXPECT_FLOAT_EQ(w.GetWaveAmplitude(), 20.0f);
}

// "Open Test" over an ended run: the run's results go only when a new
// file has loaded. A cancelled dialog, or a file refused as another test's,
// leaves the ended run as it was.
TEST_F(WaveTest, OpenOverAnEndedRunKeepsItUntilANewFileLoads)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    recordedRun(w);
    FrmGraf &g = form<FrmGraf>();
    const QString wave = tempPath(QStringLiteral("wave.txt"));
    fileDialogAnswers(wave);
    w.CmdSave->click();
    ASSERT_TRUE(QFile::exists(wave));
    // The same recording marked as a valve signature: refused here.
    const QString other = tempPath(QStringLiteral("signature.txt"));
    {
        QByteArray bytes = fileBytes(wave);
        bytes.replace("#TESTTYPE= 3", "#TESTTYPE= 2");
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A run ended meanwhile, with other inputs than the saved one.
    boxes.setDefaultAnswer(vbYes);
    w.TFreq->setText(QStringLiteral("2"));
    w.CmdStart->click();
    ASSERT_TRUE(tickUntil(w, [&] { return w.TestStatus() != Running; }));
    ASSERT_EQ(w.TestStatus(), Ended);
    const int32_t points = g.Grafico.NumPunti();
    const double end = g.m_EndDateTime;
    const QString freq = w.TFreq->text();
    ASSERT_GT(points, 0);

    for (const QString &choice : {QString(), other}) {
        SCOPED_TRACE(choice.toStdString());
        fileDialogAnswers(choice);
        boxes.clear();
        w.CmdLoad->click();
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
        EXPECT_EQ(w.TestStatus(), Ended);
        EXPECT_EQ(g.Grafico.NumPunti(), points);
        EXPECT_NEAR(g.m_EndDateTime, end, 1e-6);
        EXPECT_EQ(w.TFreq->text(), freq);
    }

    fileDialogAnswers(wave);
    w.CmdLoad->click();
    EXPECT_EQ(w.TestStatus(), Loaded);
    EXPECT_EQ(w.TFreq->text(), QStringLiteral("1.0"));
}

// A wave file whose section holds a value the inputs refuse is refused at
// load, naming the file and the line; the ended run, the fields and the
// stored inputs stay as they were.
TEST_F(WaveTest, OutOfLimitSectionValuesRefuseTheFileWithItsNameAndLine)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    recordedRun(w);
    FrmGraf &g = form<FrmGraf>();
    const QString saved = tempPath(QStringLiteral("wave.txt"));
    fileDialogAnswers(saved);
    w.CmdSave->click();
    ASSERT_TRUE(QFile::exists(saved));
    const QByteArray good = fileBytes(saved);
    ASSERT_EQ(w.TestStatus(), Ended);
    const int32_t points = g.Grafico.NumPunti();
    const double end = g.m_EndDateTime;
    const QStringList fields = w.ScriviDatiTest();
    const float freq = w.GetWaveFrequency(), ampl = w.GetWaveAmplitude();

    const struct {
        const char *from, *to, *reason;
    } cases[] = {
        {"#FREQ= 1.0", "#FREQ= 99", "Frequency out of limits"},
        {"#AMPLI= 10", "#AMPLI= 300", "Amplitude out of limits"},
        {"#NCYCLES= 5", "#NCYCLES= 0", "Cycles Nr. out of limits"},
        {"#FREQ= 1.0", "#FREQ= fast", "Frequency is not a numeric value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        QByteArray bytes = good;
        ASSERT_TRUE(bytes.contains(c.from));
        const int line = int(bytes.left(bytes.indexOf(c.from)).count("\r\n")) + 1;
        bytes.replace(c.from, c.to);
        const QString bad = tempPath(QStringLiteral("bad wave.txt"));
        {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        fileDialogAnswers(bad);
        boxes.clear();
        boxes.answer(vbYes); // delete the ended run's results once a file loads
        w.CmdLoad->click();
        EXPECT_TRUE(boxes.anyContains(QStringLiteral("%1 (file \"bad wave.txt\", line %2)").arg(c.reason).arg(line)))
            << boxes.calls().back().text.toStdString();
        EXPECT_EQ(w.TestStatus(), Ended);
        EXPECT_EQ(g.Grafico.NumPunti(), points);
        EXPECT_NEAR(g.m_EndDateTime, end, 1e-6);
        EXPECT_EQ(w.ScriviDatiTest(), fields);
        EXPECT_FLOAT_EQ(w.GetWaveFrequency(), freq);
        EXPECT_FLOAT_EQ(w.GetWaveAmplitude(), ampl);
    }
    // The section reader on its own refuses as well and leaves the fields.
    boxes.clear();
    int32_t found = 0;
    w.CaricaDatiTest({QStringLiteral("#TESTTYPE= 3"), QStringLiteral("#FREQ= 2.0"), QStringLiteral("#AMPLI= 300")}, found);
    EXPECT_EQ(found, 3);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Amplitude out of limits"));
    EXPECT_EQ(w.ScriviDatiTest(), fields);
}

// A recorded run saved, loaded back and reported; loads that fail.
TEST_F(WaveTest, RecordedRunSavedLoadedAndReported)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    recordedRun(w);
    FrmGraf &g = form<FrmGraf>();
    w.TTestDescription->setPlainText(QStringLiteral("first wave"));
    const QString path = tempPath(QStringLiteral("run.txt"));
    fileDialogAnswers(path);
    w.CmdSave->click();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(fileBytes(path).contains("#TESTTYPE= 3\r\n#FREQ= 1.0\r\n#AMPLI= 10\r\n#NCYCLES= 5\r\n"));
    EXPECT_EQ(w.TestStatus(), Ended);
    const double end = g.m_EndDateTime;
    const int32_t points = g.Grafico.NumPunti();

    // Load replaces the ended run without calling it lost (it is saved),
    // then loads the file.
    w.TFreq->setText(QStringLiteral("7.0"));
    boxes.clear();
    w.CmdLoad->click();
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().at(0).text);
    EXPECT_EQ(w.TestStatus(), Loaded);
    EXPECT_EQ(w.TFreq->text(), QStringLiteral("1.0"));
    EXPECT_EQ(w.TNrCicli->text(), QStringLiteral("5"));
    EXPECT_EQ(g.Grafico.NumPunti(), points);
    EXPECT_NEAR(g.m_EndDateTime, end, 1e-6);
    EXPECT_EQ(w.TTestDescription->toPlainText(), QStringLiteral("first wave"));
    EXPECT_FALSE(w.LbETime->text().trimmed().isEmpty());
    EXPECT_TRUE(w.CmdEdit->isVisible());
    EXPECT_FALSE(w.TFreq->isEnabled());

    // The report of the loaded run.
    const QString rtf = tempPath(QStringLiteral("wave report.rtf"));
    QString proposed, suffix;
    testWindowHooks().chooseReportFile = [&](QFileDialog &d) {
        proposed = d.selectedFiles().value(0);
        suffix = d.defaultSuffix();
        return rtf;
    };
    boxes.clear();
    w.CmdSaveReport->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Report saved as ") + QDir::toNativeSeparators(rtf));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith(QStringLiteral("Wave Test ")));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".rtf")));
    // A name typed without its ending gets ".rtf", as its "_cfg.rtf" twin.
    EXPECT_EQ(suffix, QStringLiteral("rtf"));
    const QString text = QString::fromLatin1(fileBytes(rtf));
    EXPECT_TRUE(text.contains(QStringLiteral("\\qc\\b\\fs24 Wave Test")));
    EXPECT_EQ(text.count(QStringLiteral("\\pngblip")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Frequency: 1.0 Hz")));
    EXPECT_TRUE(text.contains(QStringLiteral("Starting Delay:0 sec")));
    EXPECT_FALSE(text.contains(QStringLiteral("Offset")));
    form<FrmRtf>().Picture1->image().save(picturePath(QStringLiteral("wave_report_picture.png")));

    // Cancelled: nothing written, nothing said.
    QFile::remove(rtf);
    boxes.clear();
    testWindowHooks().chooseReportFile = [](QFileDialog &) { return QString(); };
    w.CmdSaveReport->click();
    EXPECT_FALSE(QFile::exists(rtf));
    EXPECT_TRUE(boxes.calls().empty());
    // Not writable: its error shown, the pointer back.
    testWindowHooks().chooseReportFile = [this](QFileDialog &) { return folder(); };
    w.CmdSaveReport->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Exit from Loaded clears without a question and leaves.
    boxes.clear();
    w.CmdEsc->click();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(g.Grafico.NumPunti(), 0);
    EXPECT_TRUE(w.LbTag->text().isEmpty());

    // A file of a single sample (too short to analyse) is shown but the
    // load fails.
    w.show();
    QStringList lines = QString::fromLatin1(fileBytes(path)).split(QStringLiteral("\r\n"));
    QStringList shortFile;
    int samples = 0;
    for (const QString &l : lines)
        if (l.startsWith(QLatin1Char('#')) || l.isEmpty() || ++samples <= 1)
            shortFile << l;
    const QString shortPath = tempPath(QStringLiteral("short.txt"));
    QFile sf(shortPath);
    ASSERT_TRUE(sf.open(QIODevice::WriteOnly));
    sf.write(shortFile.join(QStringLiteral("\r\n")).toLatin1());
    sf.close();
    fileDialogAnswers(shortPath);
    boxes.clear();
    w.CmdLoad->click();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_LE(g.Grafico.NumPunti(), 1);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("at least 2 are needed to analyse a test")));
    // A plain graph file: not a wave test.
    const QString plain = tempPath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(saveGraphFile(plain, graphFileDataOf(g), 0).ok);
    fileDialogAnswers(plain);
    boxes.clear();
    w.CmdLoad->click();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("is not a Wave test")));
}

// The report of a recorded run as a word processor reads it.
TEST_F(WaveTest, ReportOpenedByAWordProcessor)
{
    NMQZ_OFFICE_OR_SKIP(office);
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    recordedRun(w);
    FrmGraf &g = form<FrmGraf>();
    g.m_Tag = QStringLiteral("TAG1");
    g.m_Serial = QStringLiteral("1234");
    g.m_Desc = QStringLiteral("DESC");
    g.m_Msg = QStringLiteral("MSG");
    w.TTestDescription->setPlainText(QStringLiteral("notes of the run"));
    const QString rtf = tempPath(QStringLiteral("wave.rtf"));
    testWindowHooks().chooseReportFile = [&](QFileDialog &) { return rtf; };
    w.CmdSaveReport->click();
    ASSERT_TRUE(QFile::exists(rtf));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Report saved as ")));

    QString error;
    const QString txt = officeConvert(office, rtf, QStringLiteral("txt:Text"), folder(), error);
    ASSERT_FALSE(txt.isEmpty()) << error.toStdString();
    QStringList lines;
    // The word processor keeps runs of blanks with a narrow blank before
    // each plain one.
    QString plain = QString::fromUtf8(fileBytes(txt));
    plain.remove(QChar(0x2006));
    for (const QString &l : plain.split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    const QDateTime endTime = dateTimeOfDaySerial(g.m_EndDateTime);
    const QString date = QLocale(QLocale::English).toString(endTime, QStringLiteral("dd-MMM-yy")) +
                         QStringLiteral("  ") + QLocale(QLocale::English).toString(endTime, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(lines, (QStringList{"Wave Test", "Date:  " + date, "Tag: TAG1   Serial#: 1234", "Descriptor: DESC",
                                  "Message: MSG", "Test Notes:", "notes of the run",
                                  "Test Configuration:", "Frequency: 1.0 Hz", "Amplitude: 10%", "Cycles Nr: 5",
                                  "Starting Delay:0 sec", "Test Graph:"}));

    const QString pdf = officeToPdf(office, rtf, folder(), error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    const int pictures = pdfPictureCount(pdf);
    if (pictures >= 0) {
        EXPECT_EQ(pictures, 1); // the chart
    }
    pdfFirstPagePicture(pdf, QStringLiteral("wave_report_page1"));
}

// The live trend window's "Wave" read-out takes the window's frequency and
// amplitude.
TEST_F(WaveTest, LiveTrendWindowReadsTheWave)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    w.TFreq->setText(QStringLiteral("2.5"));
    w.TAmpiezza->setText(QStringLiteral("20"));
    ASSERT_TRUE(w.LeggiParametri());
    FrmGraf &g = form<FrmGraf>();
    g.m_GrafTestType = 3;
    g.CmbUmDeltaReload();
    EXPECT_EQ(g.CmbUmDelta->itemText(2), QStringLiteral("Wave  (2.5Hz  20%)"));
}

// What the buttons do in each status besides starting and stopping.
TEST_F(WaveTest, ButtonsByStatus)
{
    ScriptedMsgBox boxes;
    FrmTestFreq &w = open(4);
    w.CmdSaveReport->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Nothing to report"));
    EXPECT_EQ(boxes.calls()[0].style, 16);

    // Running: file and edit commands are refused.
    w.CmdStart->click();
    ASSERT_EQ(w.TestStatus(), Running);
    for (QPushButton *b : {w.CmdLoad, w.CmdSave, w.CmdSaveReport, w.CmdEdit}) {
        boxes.clear();
        b->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Function Disabled, Test is Running"));
        EXPECT_EQ(boxes.calls()[0].style, 48);
    }
    boxes.clear();
    w.CmdStart->click();
    EXPECT_EQ(boxes.calls().at(0).text, QStringLiteral("Wave Test already running"));
    EXPECT_EQ(w.TestStatus(), Running);
    w.CmdReset->click();

    // Ended: Stop does nothing; Edit and Start ask first; No keeps the
    // results.
    runToEnd(w);
    const size_t sent = waveCommands().size();
    boxes.clear();
    w.CmdReset->click();
    EXPECT_EQ(w.TestStatus(), Ended);
    EXPECT_EQ(waveCommands().size(), sent);
    EXPECT_TRUE(boxes.calls().empty());
    for (QPushButton *b : {w.CmdEdit, w.CmdStart}) {
        boxes.clear();
        boxes.answer(vbNo);
        b->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This will delete actual test results, continue?"));
        EXPECT_EQ(w.TestStatus(), Ended);
        EXPECT_GT(form<FrmGraf>().Grafico.NumPunti(), 0);
    }
    boxes.clear();
    boxes.answer(vbYes);
    w.CmdEdit->click();
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_EQ(form<FrmGraf>().Grafico.NumPunti(), 0);
    EXPECT_TRUE(w.TFreq->isEnabled());
    EXPECT_FALSE(w.CmdEdit->isVisible());
    EXPECT_TRUE(form<FrmGraf>().InterfaceEnabled());
    EXPECT_TRUE(w.LbETime->text().isEmpty());
    // Yes to Start after a run: cleared, and a new run starts.
    runToEnd(w);
    boxes.clear();
    boxes.answer(vbYes);
    w.CmdStart->click();
    EXPECT_EQ(w.TestStatus(), Running);
    EXPECT_EQ(log(w), (QStringList{"Frequancy Test Started", QStringLiteral("Test Duration: %1sec").arg(gDurataTest),
                                   "Moving to Start Position"}));
    w.CmdReset->click();

    // Loaded: a failed load keeps the status; Edit asks.
    recordedRun(w);
    const QString path = tempPath(QStringLiteral("loaded.txt"));
    fileDialogAnswers(path);
    w.CmdSave->click();
    boxes.clear();
    boxes.answer(vbYes);
    w.CmdLoad->click();
    ASSERT_EQ(w.TestStatus(), Loaded);
    fileDialogAnswers(QString()); // cancelled
    w.CmdLoad->click();
    EXPECT_EQ(w.TestStatus(), Loaded);
    boxes.clear();
    boxes.answer(vbYes);
    w.CmdEdit->click();
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(w.TestStatus(), Notstarted);
    EXPECT_TRUE(w.TFreq->isEnabled());
}

} // namespace
