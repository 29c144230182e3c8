// What every valve test window offers the test framework, the main window
// and the live trend window: its status, the four status handlers, the
// enabling of its controls, its section of the graph data file, its report,
// the close request, and the header controls the framework fills by name.
//
// The base also holds what the three windows share, so that each window
// keeps only its own inputs, sequencer and texts:
// - the controls every test window has: the tab control SSTab1 with the
//   pages "Inputs", "Analysis" and "General" (the General page holds the
//   recorded test's header and the notes), the nine picture buttons with
//   their tooltips and icons, the event list ListEvents and the 250 ms
//   timer Timer1 (not started: each window starts it as its test says);
// - the buttons wired to their events (GestisciEventoTest), "Test Log" to
//   MostraLogTest and "Graph" to CmdGraph_Click;
// - the layout of the window (DisponiControlli) on activation, resize and
//   tab change;
// - the enabling by status (AggiornaInterfaccia, AbilitaParametri over the
//   window's ControlliInput) and the clearing of a shown test (CancellaTest);
// - activation (m_Attivato, a minimised window restored) and the close box
//   turned into ChiudiForm;
// - a sequencer tick that arrives while the previous one still works is
//   dropped (Timer1_Timer around the window's Timer1_Tick);
// - the handlers' common answers: the busy report, "Function Disabled,
//   Test is Running", "Nothing to report", and questions whose answer is
//   used only when the status did not change while they were open;
// - the report flow: the save dialog, the busy pointer, the report, and
//   the pointer restored whatever happens (a cancelled dialog is silent).
#pragma once

#include "common/msg_box_mng.h"
#include "valvetests/recording_holes.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class FrmRtf;

// The status of a test window (TestStatus).
enum TestState : int32_t { Notstarted = 0, Running = 1, Ended = 2, Loaded = 3 };

// The events a test window handles: its buttons and its sequencer.
enum TestEvent : int32_t {
    EvStart = 1,       // "Start Test"
    EvStop = 2,        // "Stop Test"; the actuator cannot reach its start position
    EvSequenceEnd = 3, // the run is complete
    EvLoad = 4,        // "Open Test"
    EvSave = 5,        // "Save Test"
    EvExit = 6,        // "Exit"
    EvReport = 7,      // "Create Test Report"
    EvEdit = 8,        // "Edit Test Parameters"
};

// Stand-in for the report's save dialog (tests): gets the dialog as it
// would be shown and returns the chosen name (a null text: cancelled).
// Empty: the dialog itself.
struct TestWindowHooks {
    std::function<QString(QFileDialog &)> chooseReportFile;
};
TestWindowHooks &testWindowHooks();

// Why a run lost its device; the words of each are in lossWords.
enum class LossCause {
    NotInManualMode,           // the device answers in another mode than manual
    DeviceRestarted,           // the device restarted: the cold-start flag, or its sample counter started again
    NotAnswering,              // polling cycles or a set-point write unanswered
    NoSamples,                 // samples stopped arriving
    TestCommandUnacknowledged, // the test command was not acknowledged
    StepCommandUnacknowledged, // the step command was not acknowledged
    TestCommandRefused,        // the device refused the test command
    StepCommandRefused,        // the device refused the step command
};

class TestWindow : public QWidget {
    Q_OBJECT
public:
    explicit TestWindow(QWidget *parent = nullptr);

    float m_BandaMorta = 0; // dead band of the shown test, 0.01 % units

    // The recorded test's header (filled by MostraInfoTest, cleared by
    // InitInfoTest) and the window's copy of the tests log.
    QLabel *LbValDeadBand = nullptr; // on the Inputs page, framed; placed by each window
    QLabel *LbDate = nullptr;
    QLabel *LbSTime = nullptr;
    QLabel *LbETime = nullptr;
    QLabel *LbTag = nullptr;
    QLabel *LbSerialNumber = nullptr;
    QLabel *LbDesc = nullptr;
    QLabel *LbMessage = nullptr;
    QPlainTextEdit *TTestDescription = nullptr; // "Test  Notes:"
    QListWidget *ListEvents = nullptr;

    // The tab control and its pages: "Inputs" (the window's inputs),
    // "Analysis", "General" (the header above, laid out here).
    QTabWidget *SSTab1 = nullptr;
    QWidget *TabInputs = nullptr;
    QWidget *TabAnalysis = nullptr;
    QWidget *TabGeneral = nullptr;

    // The picture buttons every test window has (tooltip, icon).
    QPushButton *CmdStart = nullptr;      // "Start Test", "START": EvStart
    QPushButton *CmdReset = nullptr;      // "Stop Test", "STOP": EvStop
    QPushButton *CmdLoad = nullptr;       // "Open Test", "OPEN": EvLoad
    QPushButton *CmdSave = nullptr;       // "Save Test", "SAVE": EvSave
    QPushButton *CmdSaveReport = nullptr; // "Create Test Report", "REPORT": EvReport
    QPushButton *CmdEdit = nullptr;       // "Edit Test Parameters", "TESTEDIT": EvEdit
    QPushButton *CmdGraph = nullptr;      // "Graph", "GRAPH": CmdGraph_Click
    QPushButton *CmdLogTest = nullptr;    // "Test Log", "LOG": MostraLogTest
    QPushButton *CmdEsc = nullptr;        // "Exit", "EXIT": EvExit

    // The sequencer's clock: 250 ms, stopped until the window starts it.
    QTimer *Timer1 = nullptr;

    // The lines of the window's test section that follow its "#TESTTYPE="
    // line in the graph data file.
    virtual QStringList ScriviDatiTest() = 0;
    // Loads the window's inputs from the lines of a graph data file whose
    // test type is the window's own.
    virtual void CaricaDatiTest(const QStringList &lines) = 0;
    // Composes the test's report and saves it under NomeFile; False when
    // it could not be written.
    virtual bool SaveTestReport(const QString &NomeFile) = 0;
    // Close request from outside: hides the window, or leaves it visible
    // when the user refuses to stop a running test.
    virtual void ChiudiForm() = 0;
    // One event in status Notstarted, Running, Ended, Loaded.
    virtual void EvOnStatusNotstarted(int32_t &evento) = 0;
    virtual void EvOnStatusRunning(int32_t &evento) = 0;
    // Ended and Loaded answer alike in every window unless it says
    // otherwise: "Start Test", "Edit Test Parameters" and (Ended) "Open
    // Test" and "Exit" restart after the delete question (Ricomincia);
    // Loaded "Exit" restarts without it and "Open Test" loads another file
    // (CaricaTest); "Save Test" saves (SalvaTest) and "Create Test Report"
    // reports (CreaReport).
    virtual void EvOnStatusEnded(int32_t &evento);
    virtual void EvOnStatusLoaded(int32_t &evento);
    // Enables and disables the controls for the current status: Notstarted
    // the inputs editable and "Stop Test" hidden; Running nothing editable
    // and "Stop Test" shown; Ended and Loaded the inputs locked, "Edit Test
    // Parameters" shown and "Stop Test" hidden (AbilitaParametri).
    virtual void AggiornaInterfaccia();
    // The window's status (m_TestStatus unless a window keeps its own).
    virtual int32_t TestStatus() const { return m_TestStatus; }
    // The question "Exit" and Escape ask while a run goes (empty: none).
    virtual QString StopQuestion() const { return QString(); }

    // Hands the event to GestisciEventoTest with this window (what the
    // buttons do); a run-time error on the way is reported (ErroreInSub).
    void InviaEvento(int32_t evento);
    // "Graph": shows the live trend window (a window may first choose its
    // view).
    virtual void CmdGraph_Click();
    // "Test Log": the tests log beside this window.
    void CmdLogTest_Click();

    // One tick of Timer1: runs Timer1_Tick unless the previous tick is
    // still working (a device exchange lets the event loop run).
    void Timer1_Timer();
    bool TickInCorso() const { return m_TickInCorso; }

    // The layout (lengths in twips, converted): SSTab1 is the window width
    // - 700 wide and the window height - 2200 high; CmdEsc is right-aligned
    // with it, its top the window height - its height - 700; CmdStart,
    // CmdReset and ListEvents take that top; CmdLogTest stands 30 left of
    // CmdEsc, never further right than 8000; ListEvents reaches to
    // CmdLogTest and shows only while wider than 800; CmdLogTest and CmdEsc
    // show only while their left edge is beyond 1800.
    void DisponiControlli();

    bool Attivato() const { return m_Attivato; }

    // The top of a test report: titolo centred in bold 12 pt, then in 8 pt
    // the recorded test's end date and time ("Date:"), "Tag:", "Serial#:",
    // "Descriptor:", "Message:" and "Test Notes:" from the live trend
    // window, and three blank lines before the test's own part.
    static void ScriviIntestazioneReport(FrmRtf &r, const QString &titolo);

protected:
    // The window's inputs enabled exactly when editable, "Edit Test
    // Parameters" shown only when not editable but reviewable, and the live
    // trend window's commands enabled with the inputs.
    virtual void AbilitaParametri(bool editable, bool reviewable);
    // The input controls AbilitaParametri enables.
    virtual QList<QWidget *> ControlliInput() const { return {}; }
    // Clears the shown test: curve sets 0 and 1 of the live chart emptied
    // and redrawn, the live trend window's commands enabled again, the
    // header cleared (InitInfoTest).
    void CancellaTest();
    // Clears the shown test (after "This will delete actual test results,
    // continue?" when ask is set), returns to Notstarted and hands the
    // event to that status. "Open Test" is the exception: the shown test
    // goes only once a new file has loaded (ApriAlPosto). A window that
    // clears more than the shown test replaces it.
    virtual void Ricomincia(int32_t &evento, bool ask);
    // "Save Test" and "Create Test Report" of a shown test (the Ended and
    // Loaded handlers); each window has its own.
    virtual void SalvaTest() {}
    virtual void CreaReport() {}
    // "Open Test" over a shown test: the file dialog and the load; a
    // cancelled dialog or a refused file keeps the shown test as it was. A
    // loaded file becomes the shown test (Loaded, or Notstarted when it
    // holds too few samples to review).
    void ApriAlPosto();
    // The window's file load (the graph data file dialog, the recording and
    // the window's section); True when the loaded test can be reviewed. A
    // load sets m_FileCaricato once the file replaced the shown recording.
    virtual bool CaricaTest() { return false; }
    bool m_FileCaricato = false;
    // The graph data file dialog and the load of a file of the window's
    // test type into the live trend; a loaded file is logged with its name
    // and its samples. True when a file was loaded.
    bool CaricaFileTest(int32_t testType);

    // One sequencer step of the window.
    virtual void Timer1_Tick() {}
    // Called at the end of DisponiControlli: the window places what is its
    // own (inputs, grids) from the tab's new size.
    virtual void DisponiControlliPropri() {}

    // The busy report: the running test's name followed by suffix
    // (" Test already running", " Test running"), to the message log and
    // as a message box (style 48, empty title).
    static void SegnalaTestInCorso(const QString &suffix);
    // The main window's enabling for the device mode (program parameter
    // 18) and the login level: a run locks its controls, its end gives
    // them back.
    static void AggiornaStatoPrincipale();
    // One polling cycle of the main window (refreshes gActPosition); notes
    // whether the device answered it (DispositivoMuto).
    void CicloPolling();

    // The device-loss watch of a run, one for every test window. Each
    // window names the phases of its sequence and gives a table from them to
    // what the watch looks at (WatchedNow); the base checks it and, when
    // the device is lost, ends the run aborted (AbandonRun) the one way.
    //
    // AvviaSorveglianza at the start of a run (inizioRun: the device's
    // cold-start flag as it is now is taken as known) and of its recording;
    // then WatchRun on the sequencer's ticks. In every watched phase the
    // device must stay the one the run set (DispositivoRiavviato); then:
    // - Polls: the polling cycles must be answered within the silence time
    //   (SilenceLimitMs); PollCycle runs a cycle first, Polls leaves it
    //   to the phase (which polls itself, or must not be lengthened);
    // - Samples: while the run records, a new sample within the silence
    //   time with the sample period (CampioniFermi);
    // - Acknowledgement: the test command acknowledged within the silence
    //   time (AcknowledgementWaitMs); the device may still be answering.
    // A run that finds its device lost never ends as a finished test.
    enum class Watched : uint8_t { Nothing, PollCycle, Polls, Acknowledgement, Samples, SamplesAndAcknowledgement };
    // Whether the device of an abandoned run may still be answering (a
    // command left unacknowledged) or is silent or restarted (nothing more
    // is written to it).
    enum class DeviceLeft { Silent, Answering };
    // What the watch looks at in the window's current phase.
    virtual Watched WatchedNow() const { return Watched::Nothing; }
    // The window's sequence at rest before the box opens, so that no later
    // tick repeats it; device says whether the stop may still write to it.
    virtual void HaltSequence(DeviceLeft) {}
    // Which words a test command left unacknowledged has in this window.
    virtual LossCause UnacknowledgedCause() const { return LossCause::TestCommandUnacknowledged; }
    // How long the run has waited for its test command's acknowledgement,
    // ms: by default since the acquisition first sent it.
    virtual double AcknowledgementWaitMs() const;
    // Whether the window logs "TimeOut settings parameters" before the
    // words of a command left unacknowledged.
    virtual bool LogsCommandTimeout() const { return true; }
    // The watch of one tick for the current phase; True when the run was
    // abandoned.
    bool WatchRun();
    // The run ends aborted because its device was lost: the sequence halted
    // and the recording stopped before the words go to the log and into an
    // error box (SegnalaDispositivoPerso), then "Stop Test" while the test
    // still runs.
    void AbandonRun(const QString &text, DeviceLeft device = DeviceLeft::Silent);
    void AvviaSorveglianza(bool inizioRun = false);
    bool CampioniFermi();
    bool DispositivoMuto() const;
    // The silence after which a run counts its device as lost, ms: 3 s,
    // five sample periods (periodMs; 0 outside a recording), and one
    // exchange with all its tries on the line in use (kTestTries tries,
    // each the port library's whole wait), so that a device that answers
    // after a lost answer or two is never called lost. The wait for a test
    // command's acknowledgement uses it too.
    static double SilenceLimitMs(double periodMs = 0);
    // The words of a run that stopped on its samples (CampioniFermi): what
    // went silent.
    QString StalledSamplesWords() const;
    // The end of a finished run, judged by the recording it holds: okText
    // when no step between its samples is longer than one and a half
    // periods; otherwise "Test completed with N samples missing (...)",
    // which also goes into the test's notes, so that the saved file and
    // the report carry it. Whether the recording is whole.
    bool SayRunOutcome(const QString &okText);
    // The holes of the recording the live chart holds now, with the causes
    // the acquisition noted.
    static RecordingHoles HolesOfRecording();
    // Announces to the acquisition the run's largest exchange between the
    // polls of its recording (bytes, request and answer), before it starts
    // the recording.
    static void AnnounceRecordingExchanges(int32_t bytes);
    // After the start of a recording: when the device's buffer did not hold
    // a poll and that exchange at the rate box's period, the log says at
    // which period the run records, or that samples will be lost at each
    // exchange.
    static void LogSamplePeriod();
    // What shows that the device is no longer the one the run set, nullopt
    // while nothing does: the mode the main window shows (read by its
    // polling cycle) is another than manual mode (NotInManualMode), or a
    // good answer carries the cold-start flag where the last one did not
    // (DeviceRestarted).
    std::optional<LossCause> DispositivoRiavviato();
    // The words of a lost device for what is watched, or an empty text
    // while all is well (the acknowledgement is not looked at here).
    QString VerificaDispositivo(Watched watched);
    // Whether new samples were seen after the tick count istante (checked
    // after CampioniFermi, which notes them at a tick: a block noticed at
    // istante itself may hold only older samples). A run ends as finished only once its
    // recording has reached the run's end: a device lost in the run's last
    // seconds is waited for until CampioniFermi ends the run aborted.
    bool CampioniDopo(uint32_t istante) const;
    // The words of a lost device: to the window's log and as an error box
    // (style 16); the next run asks for manual mode again (the device may
    // have restarted meanwhile).
    static void SegnalaDispositivoPerso(const QString &text);
    // "Function Disabled, Test is Running" (style 48).
    static void FunzioneDisabilitata();
    // "Nothing to report" (style 16).
    static void NienteDaRiportare();
    // Asks a Yes/No question; True only for Yes when the window's status
    // is still the one it had when the question opened (a run that ended
    // or was aborted meanwhile is left as it is).
    // style is vbYesNo, with vbDefaultButton2 where No is the default.
    bool Chiedi(const QString &question, int16_t style = vbYesNo);
    // Chiedi("This will delete actual test results, continue?"), No the
    // default button.
    bool ChiediCancellazione();
    // Before a run: what the run will lack on this line (empty: nothing)
    // goes to the tests log and is asked about, "Run the test anyway?",
    // No the default. True when nothing was to be said or the user ran it.
    bool ConfirmRunDespite(const QString &words);

    // The report flow behind "Create Test Report": the save dialog (filter
    // "Formato RTF (*.rtf) |*.rtf", default extension "Rtf", proposed name
    // namePrefix followed by the recorded end time as "yyyy_mm_dd
    // hh_mm_ss" and ".rtf"); a cancelled dialog or a blank name ends it
    // silently; otherwise, under the busy pointer, prepareView (the
    // window's chart view) and SaveTestReport. The pointer is restored in
    // every case; a failure inside is reported by the report writer.
    void CreaReportTest(const QString &namePrefix, const std::function<void()> &prepareView);

    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    int32_t m_TestStatus = Notstarted; // TestState
    bool m_Attivato = false;           // shown at least once; ChiudiForm acts only then

private:
    void Form_Activate();
    QWidget *buildGeneralPage();

    bool m_TickInCorso = false;
    int64_t m_ContatoreCampioni = 0; // the acquisition's sample counter at the last change
    uint32_t m_UltimoCampione = 0;   // when the counter last changed (tick count)
    uint32_t m_UltimaRisposta = 0;   // when a polling cycle was last answered (tick count)
    bool m_AvvioFreddoNoto = false;  // the last good answer carried the cold-start flag
    int32_t m_ColdStartsAtStart = 0;      // the acquisition's restart signs when the run started
    int32_t m_CounterRestartsAtStart = 0;
    // The acquisition found the device restarted since the run started.
    bool RestartSeenByAcquisition() const;
    // The words of a device whose sample counter started again since the
    // run started; empty when it did not.
    QString CounterRestartWords() const;
    // After a lost link the acquisition holds the test commands: the device
    // answering again is checked (a polling cycle, its service mode, its
    // restart signs) before they go; the words of a device that is not the
    // one the run set, else an empty text and the commands go again.
    QString CheckDeviceAfterLoss();
};

// The tries a test window gives each of its parameter writes.
constexpr int16_t kTestTries = 5;

// The words a run uses when it ends because its device was lost: what went
// silent (with AbandonWords: for how long, or why), then "Test Aborted".
QString lossWords(LossCause cause);
// lossWords(cause), " for n.n s" when silentMs is given (not negative), the
// detail when there is one, then ": Test Aborted".
QString AbandonWords(LossCause cause, double silentMs = -1, const QString &detail = QString());
// " for n.n s" (a silence's length in ms).
QString ForSeconds(double ms);
