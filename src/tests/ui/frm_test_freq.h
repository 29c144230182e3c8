// "Frequency Test": the window of the wave test. The positioner makes the
// valve oscillate around an offset with a frequency and an amplitude for a
// number of cycles, after a starting delay. The window checks the inputs,
// puts the device in manual mode, moves the valve to the start position,
// waits for it and for the delay, sends the wave command (HART command
// 152, test code 1) and records the valve with the live trend window for
// the run's duration, then stops the recording and sends the command again
// with frequency 0. Its inputs travel in the graph data file's wave
// section, and the run is documented by an RTF report.
#pragma once

#include "tests/ui/cls_par.h"
#include "tests/ui/test_window.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>
#include <functional>

class FrmTestFreq : public TestWindow {
    Q_OBJECT
public:
    explicit FrmTestFreq(QWidget *parent = nullptr);

    // ---- controls
    QTabWidget *SSTab1 = nullptr; // "Inputs", "Analysis" (not shown), "General"
    QLineEdit *TFreq = nullptr;      // "Frequency [Hz]"
    QLineEdit *TAmpiezza = nullptr;  // "Amplitude [%]"
    QLineEdit *TNrCicli = nullptr;   // "Cycles Nr."
    QLineEdit *TOffset = nullptr;    // "Offset [%]"
    QLineEdit *TStartTime = nullptr; // "Starting Delay [sec]"
    QPushButton *CmdStart = nullptr;      // "Start Test"
    QPushButton *CmdReset = nullptr;      // "Stop Test" (shown only while a run is in progress)
    QPushButton *CmdLogTest = nullptr;    // "Test Log"
    QPushButton *CmdEsc = nullptr;        // "Exit"
    QPushButton *CmdLoad = nullptr;       // "Open Test"
    QPushButton *CmdSave = nullptr;       // "Save Test"
    QPushButton *CmdSaveReport = nullptr; // "Create Test Report"
    QPushButton *CmdEdit = nullptr;       // "Edit Test Parameters"
    QPushButton *CmdGraph = nullptr;      // "Graph"
    QTimer *Timer1 = nullptr;             // the run's sequencer: 250 ms, off until a run starts

    // ---- window state
    int32_t m_TestStatus = Notstarted;
    // Sequencer state: 0 idle, 1 moving to the start position, 2 starting
    // delay, 3 running (recording).
    int32_t m_Stato = 0;
    uint32_t m_TempoRif = 0;   // tick count when the current state was entered
    float m_PosIniziale = 0;   // where the valve is expected before the wave, percent
    bool m_Attivato = false;   // shown at least once; ChiudiForm acts only then
    clsPar *m_pFreq = nullptr; // the five input bindings
    clsPar *m_pAmpiezza = nullptr;
    clsPar *m_pNrCicli = nullptr;
    clsPar *m_pOffset = nullptr;
    clsPar *m_pStartTime = nullptr;

    // ---- the test window interface
    // The section lines after "#TESTTYPE= 3": the five inputs as shown.
    QStringList ScriviDatiTest() override;
    void CaricaDatiTest(const QStringList &lines) override;
    // Reads the wave section of a graph data file's lines: TestTypeFound is
    // the file's test type (0 to 3), and while it is 3 the five keys load
    // the fields; the inputs are then checked and stored for a wave file.
    void CaricaDatiTest(const QStringList &lines, int32_t &TestTypeFound);
    bool SaveTestReport(const QString &NomeFile) override;
    // Starts a run; called by the handler of status Notstarted.
    void StartTest();
    void ChiudiForm() override;
    void EvOnStatusNotstarted(int32_t &evento) override;
    void EvOnStatusRunning(int32_t &evento) override;
    void EvOnStatusEnded(int32_t &evento) override;
    void EvOnStatusLoaded(int32_t &evento) override;
    void AggiornaInterfaccia() override;
    int32_t TestStatus() const override { return m_TestStatus; }
    // The wave's amplitude (%) and frequency (Hz) as stored.
    float GetWaveAmplitude() const;
    float GetWaveFrequency() const;

    // ---- buttons and timer
    void CmdStart_Click();
    void CmdReset_Click();
    void CmdLoad_Click();
    void CmdSave_Click();
    void CmdEsc_Click();
    void CmdSaveReport_Click();
    void CmdEdit_Click();
    void CmdLogTest_Click();
    void CmdGraph_Click();
    // One sequencer step with the timer paused; a tick that comes while the
    // previous one still works is ignored.
    void Timer1_Timer();

    // Checks and stores the five inputs, then the duration and the start
    // position; False at the first refused input (its binding's message).
    bool LeggiParametri();
    // The start position from the offset and the device's travel limits.
    void CalcolaPosizioneIniziale();
    // Places the controls from the window's size (twips as designed).
    void DisponiControlli();

    // Stand-in for the report's save dialog (tests): gets the dialog as it
    // would be shown and returns the chosen name (a null text: cancelled).
    static std::function<QString(QFileDialog &)> &reportDialogHook();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void InizializzaParametri();
    void MostraParametri();
    void AbilitaParametri(bool editable, bool reviewable);
    bool InviaPosizioneIniziale();
    // Builds the wave command (frequency 0 when stopping) and hands it to
    // the acquisition manager.
    void CostruisciFrameOnda(bool starting);
    void FermaTest();
    // Aborts the running wave test; True when there was one.
    bool AnnullaTest();
    void CancellaTest();
    void SalvaTest();
    bool CaricaTest();
    void CreaReport();
    void chiudi(bool fromTitleBar);
    void redispatch(int32_t &evento);
    // Asks "This will delete actual test results, continue?"; True for Yes
    // when the status stayed as it was while the question was open.
    bool confermaCancella();
    void dispatch(int32_t evento);
    void sequenceStep();

    bool m_InTick = false;
    QLabel *LbFreq = nullptr, *LbAmpiezza = nullptr, *LbNrCicli = nullptr, *LbOffset = nullptr,
           *LbStartTime = nullptr, *LbDeadBand = nullptr, *LbNotes = nullptr;
};

// Registers the wave section with the graph data file and the wave's
// frequency and amplitude with the live trend window (start-up).
void InstallTestFreq();
