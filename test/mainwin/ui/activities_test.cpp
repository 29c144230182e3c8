/*
 * Starts and stops activities by code and calls the main window's timer handlers, then checks the
 * global flags, timers, LED and exit sequence that result. Starting an activity raises its flag
 * and decides which timers run; stopping it lowers the flag and, with gAutoComm set, restarts
 * polling for each code but the exit. The handlers are mostly called as plain functions, so no
 * real time has to pass. Only the exit test runs the event loop, until the end hook fires or two
 * seconds are over. Flags and forms are global, so state left by one case can reach the next
 * unless it is reset.
 */
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "link/cls_packet.h"
#include "mainwin/cls_refresh.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/window_placeholders.h"
#include "platform/process_priority.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

class ActivitiesTest : public NmqzTest {
protected:
};

// What each activity's start switches, link by link.
TEST_F(ActivitiesTest, StartAndStopByCode)
{
    struct Row {
        int code;
        bool modem;
        bool refreshOnStart; // TimerRefresh after StartActivity
        bool grafOnStart;    // TimerGraf after StartActivity
        bool endOnStart;     // TimerEnd after StartActivity
        bool refreshOnStop;  // TimerRefresh after StopActivity (a port chosen)
    };
    // Code 4 is listed twice because the link matters: it arms TimerGraf on the direct link and no
    // timer on the modem. Codes 5, 9 and 12 leave polling running after the start. Code 13 arms
    // TimerEnd and is the only one whose stop does not bring polling back.
    const Row rows[] = {
        {0, false, false, false, false, true}, {1, false, false, false, false, true},
        {2, false, false, false, false, true}, {3, false, false, false, false, true},
        {4, false, false, true, false, true},  {4, true, false, false, false, true},
        {5, false, true, false, false, true},  {6, false, false, false, false, true},
        {7, false, false, false, false, true}, {8, false, false, false, false, true},
        {9, false, true, false, false, true},  {10, false, false, false, false, true},
        {11, false, false, false, false, true}, {12, true, true, false, false, true},
        {13, false, false, false, true, false},
    };
    for (const Row &r : rows) {
        // Together with unloadAllForms() at the end of the pass, this keeps the flags and timers
        // of one row out of the next.
        resetRunStateForTest();
        frmMain &w = form<frmMain>();
        gAutoComm = true;
        gModCom = r.modem ? 1 : 0;
        // The timer and both flags are switched on first, so that finding them off later proves
        // StartActivity did it.
        w.TimerRefresh->start();
        gRefreshInCorso = true;
        gCmdInCorso = true;
        StartActivity(int16_t(r.code));
        // All 14 flags are read, which shows that a start from the reset state raises its own flag
        // and no other.
        for (int i = 0; i <= 13; ++i)
            EXPECT_EQ(activityFlag(i), i == r.code) << "code " << r.code << " flag " << i;
        EXPECT_EQ(w.TimerRefresh->isActive(), r.refreshOnStart) << r.code;
        EXPECT_EQ(w.TimerGraf->isActive(), r.grafOnStart) << r.code;
        EXPECT_EQ(w.TimerEnd->isActive(), r.endOnStart) << r.code;
        EXPECT_FALSE(gRefreshInCorso) << r.code;
        // Set to true above: codes 0 and 13 clear it, the others leave it as it was.
        EXPECT_EQ(gCmdInCorso, r.code != 0 && r.code != 13) << r.code;
        StopActivity(int16_t(r.code));
        EXPECT_FALSE(activityFlag(r.code)) << r.code;
        EXPECT_EQ(w.TimerRefresh->isActive(), r.refreshOnStop) << r.code;
        EXPECT_FALSE(w.TimerGraf->isActive()) << r.code;
        EXPECT_FALSE(w.TimerEnd->isActive()) << r.code;
        unloadAllForms();
    }
}

TEST_F(ActivitiesTest, SelfTuneFlagSurvivesOtherActivities)
{
    frmMain &w = form<frmMain>();
    gAutoComm = true;
    StartActivity(ActSelfTune);
    // A second start does not lower the self-tune flag, so two activity flags can be up at once.
    StartActivity(ActMonoSetup);
    EXPECT_TRUE(gAttSetupTune);
    EXPECT_TRUE(gAttTuningMono);
    // Stopped by hand, so that only StopActivity can have made it active again.
    w.TimerRefresh->stop();
    StopActivity(ActMonoSetup);
    EXPECT_TRUE(w.TimerRefresh->isActive());
    // Offline the refresh timer never runs.
    gAutoComm = false;
    w.TimerRefresh->stop();
    StopActivity(ActDownload);
    EXPECT_FALSE(w.TimerRefresh->isActive());
}

TEST_F(ActivitiesTest, InitResetsTheRunStateAndArmsPolling)
{
    frmMain &w = form<frmMain>();
    // Every value gets something other than its reset value first; otherwise the checks after the
    // start would pass without any reset.
    gDevVar.fill(3);
    gAsseXTabella = QStringLiteral("x");
    gAsseXGrafico[1] = QStringLiteral("y");
    gComandoUscita = QStringLiteral("/bin/true");
    gBloccoEventi = true;
    gTempoStorico = 10;
    w.TimerBackground->start();
    StartActivity(ActInit);
    EXPECT_EQ(gDevVar[5], 0.0f);
    EXPECT_TRUE(gAsseXTabella.isEmpty());
    EXPECT_TRUE(gAsseXGrafico[1].isEmpty());
    EXPECT_TRUE(gComandoUscita.isEmpty());
    EXPECT_FALSE(gBloccoEventi);
    // The reset value of both history times is -1, not 0.
    EXPECT_EQ(gTempoStorico, -1.0f);
    EXPECT_EQ(gT0Storico, -1.0f);
    EXPECT_FALSE(w.TimerBackground->isActive());
    for (const auto &[modem, period] : {std::pair{0, 50}, std::pair{1, 1250}}) {
        gAutoComm = true;
        // The polling period is set when the init activity stops, so the link type must be known
        // by then: 50 ms direct, 1250 ms over the modem.
        gModCom = int16_t(modem);
        StopActivity(ActInit);
        EXPECT_EQ(w.TimerRefresh->interval(), period);
        EXPECT_TRUE(w.TimerBackground->isActive());
    }
}

// The LED: a real port blinks (dark 500 ms, lit 600 ms), yellow while the
// device answers and red when it does not; without a port it stays lit.
TEST_F(ActivitiesTest, CommunicationLed)
{
    frmMain &w = form<frmMain>();
    for (int port : {1, 2}) {
        gPortCom = port;
        // Marks the LED as lit, so the first tick turns it dark and the second lights it again.
        bLedSpento = false;
        gCommOk = true;
        TmrLedComm_Timer();
        EXPECT_EQ(w.ShLedComm->fillColor(), vbColor(0)) << port;
        EXPECT_EQ(w.TmrLedComm->interval(), 500);
        TmrLedComm_Timer();
        // VB colours keep red in the low byte and green in the next: 255 + 255 * 256 = 65535 is
        // yellow, 255 alone is red.
        EXPECT_EQ(w.ShLedComm->fillColor(), vbColor(65535)) << port;
        EXPECT_EQ(w.TmrLedComm->interval(), 600);
        gCommOk = false;
        // The LED is lit at this point, so it takes two ticks to pass the dark phase and reach the
        // new colour.
        TmrLedComm_Timer();
        TmrLedComm_Timer();
        EXPECT_EQ(w.ShLedComm->fillColor(), vbColor(255)) << port;
    }
    gPortCom = -1;
    gCommOk = false;
    // Three ticks cover more than a full blink of two, so a dark phase would show up.
    for (int k = 0; k < 3; ++k) {
        TmrLedComm_Timer();
        EXPECT_EQ(w.ShLedComm->fillColor(), vbColor(255));
        EXPECT_TRUE(w.TmrLedComm->isActive());
    }
}

TEST_F(ActivitiesTest, TimerTicks)
{
    frmMain &w = form<frmMain>();
    // The communication time-out clears the flag and stops itself.
    gCommOk = true;
    w.TimeTMOutComm->start();
    TimeTMOutComm_Timer();
    EXPECT_FALSE(gCommOk);
    EXPECT_FALSE(w.TimeTMOutComm->isActive());

    // A polling cycle's error is swallowed and the timer re-armed (the
    // cycle asks whether a graph window is capturing, and that throws).
    int cycles = 0;
    // Throws a plain std::runtime_error, so the handler has to swallow more than VbError. The
    // counter proves that the cycle really got this far.
    pendingWindowHooks().grafRunning = [&]() -> bool {
        ++cycles;
        throw std::runtime_error("cycle");
    };
    TimerRefresh_Timer();
    EXPECT_EQ(cycles, 1);
    EXPECT_TRUE(w.TimerRefresh->isActive());
    // With automatic refresh off the tick runs no cycle, so the count stays at 1.
    w.bAutoRefresh = false;
    TimerRefresh_Timer();
    EXPECT_EQ(cycles, 1);

    // A live-graph exchange without a port ends the live graph; a restart
    // needs a port and starts nothing.
    StartActivity(ActLiveGraph);
    ASSERT_TRUE(gAttGrafico);
    TimerGraf_Timer();
    EXPECT_FALSE(gAttGrafico);
    EXPECT_FALSE(w.TimerGraf->isActive());
}

TEST_F(ActivitiesTest, PollButtonAndPriority)
{
    SetCmdPollStato(false);
    EXPECT_FALSE(form<frmMain>().CmdPoll->isEnabled());
    SetCmdPollStato(true);
    EXPECT_TRUE(form<frmMain>().CmdPoll->isEnabled());
    // The system may refuse the raised priority, so nothing is checked until it has been set back
    // to normal.
    SetRealTimePriority(); // granted or silently left normal
    SetNormalPriority();
    EXPECT_FALSE(OwnProcessPriorityRaised());
    EXPECT_THROW(ChangePriority(12345), VbError);
}

// The exit: started by activity 13, its timer closes the port before the
// recorded program is started, releases the packet object and ends.
TEST_F(ActivitiesTest, ExitClosesThePortFirst)
{
    form<frmMain>();
    gPacket = std::make_unique<clsPacket>();
    // The hook below takes a negative handle as closed, so 0 counts as an open port.
    gPortHandle = 0;
    frmMain &w = form<frmMain>();
    w.m_Refresh = std::make_unique<ClsRefresh>();
    QStringList order;
    // Records the state at the moment of the launch: whether the port is closed and whether
    // m_Refresh is already released. Checking after the exit could not show the order.
    activityHooks().eseguiComando = [&](const QString &p) {
        order << QStringLiteral("run ") + p + (gPortHandle < 0 ? QStringLiteral(" closed") : QStringLiteral(" open")) +
                     (w.m_Refresh ? QString() : QStringLiteral(", list released"));
    };
    bool ended = false;
    activityHooks().endProgram = [&] { ended = true; };
    StartActivity(ActExit);
    // Set after the start and still run, so the command is read when the timer fires, not when the
    // activity begins.
    gComandoUscita = QStringLiteral("/opt/NMQZ_2_8.exe");
    QElapsedTimer t;
    t.start();
    // TimerEnd can only fire while events are processed; the time limit turns a missing end into a
    // failure instead of a hang.
    while (!ended && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(gAttUscita);
    EXPECT_FALSE(gPacket);
    EXPECT_EQ(order, (QStringList{QStringLiteral("run /opt/NMQZ_2_8.exe closed, list released")}));
}

} // namespace
