// The tool's run loop: every long operation is entered through
// StartActivity and left through StopActivity, which keep one flag per
// activity and switch the main window's timers. The six timers of frmMain
// drive the background work: TimerRefresh (one polling cycle), TimerGraf
// (live graph on the RS232 link), TimerBackground (historic graph redraw),
// TimeTMOutComm (communication time-out), TmrLedComm (communication LED)
// and TimerEnd (shutdown). Each tick is one-shot: the handler switches its
// timer off first and re-arms it at its end.
//
// Activity codes, their flags and what their start and stop do besides
// setting and clearing the flag:
//   0 ActInit            gAttInizializza   start: run-state reset, background
//                                          and exit timers off; stop: refresh
//                                          period by link, background timer on
//   1 ActDownload        gAttDownload      -
//   2 ActUpload          gAttUpload        -
//   3 ActPollDevice      gAttPolling       -
//   4 ActLiveGraph       gAttGrafico       start: TimerGraf on (RS232 only);
//                                          stop: TimerGraf off
//   5 ActSelfTune        gAttSetupTune     start: TimerRefresh on; stop: off
//   6 ActDpMapCopy       gAttDPOffsetMap   -
//   7 ActMonoSetup       gAttTuningMono    -
//   8 ActFileDialog      gAttFileDialog    -
//   9 ActPressurize      gAttPressurizeAB  as 5
//  10 ActCurveSend       gAttInviaTabella  -
//  11 ActDigOutsSend     gAttInviaDigOuts  -
//  12 ActSupplyPressure  gAttSupplyPress   as 5
//  13 ActExit            gAttUscita        start: command and refresh flags
//                                          cleared, TimerEnd on; stop: off
// Starting an activity clears every other flag but the self-tune's (5).
// Stopping any activity but 13 switches TimerRefresh on when a port was
// chosen at start-up (gAutoComm).
#pragma once

#include "link/transaction.h" // ChiudiPorta

#include <QString>
#include <cstdint>
#include <functional>

class frmMain;

void StartActivity(int16_t n);
void StopActivity(int16_t n);

// Colour of the communication LED ShLedComm (0 dark, 255 red, 65535
// yellow, as 0x00BBGGRR values), repainted at once.
void SetLedComm(uint32_t colour);
// Enabled state of the address-poll button CmdPoll, repainted at once.
void SetCmdPollStato(bool enabled);

// Process priority: class 256 asks for real time, 32 for normal (see
// platform/process_priority.h for what is granted). ChangePriority raises
// error 4 (source "ChangePriority") for a class the system does not know.
void ChangePriority(int32_t priorityClass);
void SetRealTimePriority();
void SetNormalPriority();

// The timer handlers.
void TimerRefresh_Timer();
void TimerGraf_Timer();
void TimerBackground_Timer();
void TimeTMOutComm_Timer();
void TmrLedComm_Timer();
void TimerEnd_Timer();

// What tests stand in for: the world outside the program that the exit
// reaches, and the main window's polling cycle as the valve-test sequencers
// run it. Each may be empty.
struct ActivityHooks {
    // One polling cycle of the main window (empty: frmMain.RefreshStdVariabili).
    std::function<void()> refreshCycle;
    // EseguiComando: starts the program recorded for the exit (empty: the
    // program is started on its own, without a shell).
    std::function<void(const QString &)> eseguiComando;
    // Ends the program (empty: the application's event loop is left).
    std::function<void()> endProgram;
};
ActivityHooks &activityHooks();

// One polling cycle of the main window, as a test sequencer runs it on every
// tick while it waits for the valve.
void RunPollingCycle();

// Connects the six timers of the main window to their handlers and
// installs what the device link needs of the main window (poll button,
// diagnostic fields, address fields, HART mode list). Done once per main
// window; every activity routine also does it for the current main window.
void InstallActivities(frmMain &w);
