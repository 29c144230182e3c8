// Process-wide run state of the tool: link settings, activity flags, run
// flags and the small shared stores that every subsystem reads and writes.
// Everything runs on the GUI thread, so these are plain variables.
#pragma once

#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "link/link_state.h"

#include <QString>
#include <array>
#include <cstdint>

// Activity codes (argument of StartActivity / StopActivity).
enum ActivityCode : int16_t {
    ActInit = 0,
    ActDownload = 1,
    ActUpload = 2,
    ActPollDevice = 3,
    ActLiveGraph = 4,
    ActSelfTune = 5,
    ActDpMapCopy = 6,
    ActMonoSetup = 7,
    ActFileDialog = 8,
    ActPressurize = 9,
    ActCurveSend = 10,
    ActDigOutsSend = 11,
    ActSupplyPressure = 12,
    ActExit = 13,
};

// --- Link settings (the link's own state is in link/link_state.h) ---------
extern bool gAutoComm;       // a port was chosen at start-up (online path)

// --- Activity flags (one per activity code) ------------------------------
extern bool gAttInizializza;   // 0 initialisation
extern bool gAttDownload;      // 1 identification and configuration download
extern bool gAttUpload;        // 2 configuration upload
extern bool gAttPolling;       // 3 device search over the polling addresses
extern bool gAttGrafico;       // 4 live graph
extern bool gAttSetupTune;     // 5 self-tune
extern bool gAttDPOffsetMap;   // 6 copy of the DP offset map
extern bool gAttTuningMono;    // 7 MONO tuning set-up
extern bool gAttFileDialog;    // 8 file dialogs and file writing
extern bool gAttPressurizeAB;  // 9 manual pressurization
extern bool gAttInviaTabella;  // 10 characterization table send
extern bool gAttInviaDigOuts;  // 11 digital-output settings send
extern bool gAttSupplyPress;   // 12 supply-pressure step of the wizard
extern bool gAttUscita;        // 13 exit
// The flag of an activity code by reference (codes 0..13).
bool &activityFlag(int code);

// A self-tune moves the valve and measures what it sees, so nothing else
// may move the valve while it runs. True, after telling the user "Self Tune
// running: <what> not started until it ends" (style 48), when a self-tune
// runs and the command named what must not start; false otherwise.
bool RifiutaDuranteSelfTune(const QString &what);

// --- Run flags -------------------------------------------------------------
extern bool gBloccoEventi;    // the program fills controls: change handlers send nothing
extern bool gConfigLetta;     // a configuration download succeeded
extern bool bLedSpento;       // the communication LED is in its dark phase

// Holds gBloccoEventi set while the program fills controls and gives it back
// its earlier value however the scope ends.
class EventBlock {
public:
    EventBlock() : previous_(gBloccoEventi) { gBloccoEventi = true; }
    ~EventBlock() { gBloccoEventi = previous_; }
    EventBlock(const EventBlock &) = delete;
    EventBlock &operator=(const EventBlock &) = delete;

private:
    bool previous_;
};

// --- Error reports and logs (report globals in common/msg_box_mng.h) -----
extern bool gDebugMode;       // trace mode (command line "RV")

// --- Device state as shown -------------------------------------------------
extern uint8_t gServiceMode;              // device service mode: 3 in service, 255 not read
extern std::array<float, 8> gDevVar;      // device variables as last received (bar, degrees C)
extern int16_t gFailPosition;             // 0 Close, 1 Open, -1 not valid
extern int16_t g4mAPosition;              // 0 same as fail position, 1 opposite, -1 not valid
extern double gBandaMorta;                // device dead band as last decoded
extern int32_t gStatoConfigurazione;      // 1 while the values shown come from a loaded file
extern QString gSendParText;              // last text of the value entry dialog's field
extern uint32_t gColdStartsSeen;          // answers that reported a cold start (the device restarted)
extern bool gConfigStale;                 // the device restarted after the configuration shown was read from it
extern bool gConfigReadDue;               // the polling cycle reads the configuration again for that restart
extern bool gColdStartFlagKept;           // the last download's last answer still had the cold-start flag
extern uint32_t gLinkSilences;            // polls of the main window that the device left unanswered
extern int16_t gMeasUnits;                // 0 metric (bar, C), 1 imperial (PSI, F)

// --- Graphs and history ------------------------------------------------------
extern int16_t gTipoGrafico;     // 0 FrmGrafFix, 1 FrmGrafV1, 2 FrmGraf
extern int32_t gUltimoTempoFix;   // device time (ms since the capture started) of the last fast-capture sample
extern int32_t gNumPuntiFix;     // fast-capture samples received since the graph started
extern bool gStoricoAttivo;      // history graph switch
extern float gTempoStorico;      // time of the latest history sample (ms)
extern float gT0Storico;         // time of day (s) of the first history sample
extern QString gAsseXTabella;    // axis caption of the curve table
extern std::array<QString, 2> gAsseXGrafico; // position-axis captions: normal, inverted

// --- Tests and exit ---------------------------------------------------------------
extern int32_t gTipoTestInCorso;           // running valve test: 0 none, 1 step, 2 signature, 3 wave
extern bool gTestAbilitati;                // valve tests available for this firmware
extern std::array<uint8_t, 101> gTestFrame; // command frame of the running valve test
extern uint8_t gTestFrameLen;              // its length
extern QString gComandoUscita;             // program to start after the tool has ended
