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

#include "valvetests/ui/cls_par.h"
#include "valvetests/ui/test_window.h"

#include <QLineEdit>
#include <cstdint>

class FrmTestFreq : public TestWindow {
    Q_OBJECT
public:
    explicit FrmTestFreq(QWidget *parent = nullptr);

    // ---- inputs (the "Inputs" page)
    QLineEdit *TFreq = nullptr;      // "Frequency [Hz]"
    QLineEdit *TAmpiezza = nullptr;  // "Amplitude [%]"
    QLineEdit *TNrCicli = nullptr;   // "Cycles Nr."
    QLineEdit *TOffset = nullptr;    // "Offset [%]"
    QLineEdit *TStartTime = nullptr; // "Starting Delay [sec]"

    // ---- window state
    // The phases of a run.
    enum Phase : int32_t {
        PhaseIdle = 0,    // no run
        PhaseToStart = 1, // moving to the start position
        PhaseDelay = 2,   // the starting delay
        PhaseWave = 3,    // the wave command sent, the recording running
    };
    Phase m_Stato = PhaseIdle;
    uint32_t m_TempoRif = 0;   // tick count when the current state was entered
    bool m_OndaConfermata = false; // the device acknowledged the running wave (logged once)
    float m_PosIniziale = 0;   // where the valve is expected before the wave, percent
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
    // A key whose value a field refuses (not a number, out of its limits)
    // loads nothing: the refusal is shown and the fields stay as they were.
    void CaricaDatiTest(const QStringList &lines, int32_t &TestTypeFound);
    // The fields' check of the section's key values, without loading them:
    // false with the message of the first refused value and its 1-based
    // line in lines. The graph file loader runs it before anything loads.
    bool VerificaDatiTest(const QStringList &lines, QString &reason, int32_t &lineNr) const;
    bool SaveTestReport(const QString &NomeFile) override;
    // Starts a run; called by the handler of status Notstarted.
    void StartTest();
    // The close request: an ended run's results go only after "This will
    // delete actual test results, continue?", a running test only after
    // its stop question; then the window hides.
    void ChiudiForm() override;
    QString StopQuestion() const override;
    // The close box of the title bar: the close request, and when it
    // aborted a run, the offer to put the device back in service.
    void ChiudiDaBarraTitolo();
    void EvOnStatusNotstarted(int32_t &evento) override;
    void EvOnStatusRunning(int32_t &evento) override;
    // The wave's amplitude (%) and frequency (Hz) as stored.
    float GetWaveAmplitude() const;
    float GetWaveFrequency() const;

    // Checks and stores the five inputs, then the duration and the start
    // position; False at the first refused input (its binding's message).
    bool LeggiParametri();
    // The start position from the offset and the device's travel limits.
    void CalcolaPosizioneIniziale();
    // The fewest samples a cycle of the wave is drawn from for its shape
    // and peaks to show (at fewer, a zig-zag whose peaks vary from cycle
    // to cycle).
    static constexpr int kSamplesPerCycle = 10;
    // Empty when the frequency read is drawn from at least kSamplesPerCycle
    // samples a cycle at the sample period the line in use allows; else the
    // words saying so, with the highest frequency that is.
    QString FrequencyTooHighForLine() const;
    // Says those words before the run and asks whether to run anyway (No
    // the default); True to go on.
    bool ConfirmWaveFrequencyForLine();

protected:
    // One sequencer step, with the timer paused.
    void Timer1_Tick() override;
    // The close box goes to ChiudiDaBarraTitolo; other closes (program
    // end) proceed.
    void closeEvent(QCloseEvent *e) override;
    QList<QWidget *> ControlliInput() const override;

private:
    // The shown run is in the file saved last: clearing it loses nothing,
    // so it is cleared without "This will delete actual test results".
    bool m_ResultsSaved = false;
    void InizializzaParametri();
    void MostraParametri();
    bool InviaPosizioneIniziale();
    // The shown run cleared (asked first unless saved) and the event
    // handed to the window's next status.
    void Ricomincia(int32_t &evento, bool ask) override;
    // Builds the wave command (frequency 0 when stopping) and hands it to
    // the acquisition manager.
    void CostruisciFrameOnda(bool starting);
    void FermaTest();
    // Aborts the running wave test; True when there was one.
    bool AnnullaTest();
    void SalvaTest() override;
    bool CaricaTest() override;
    void CreaReport() override;
    void chiudi(bool offerService);
    void sequenceStep();
    // The loss watch's table of the run's phases, its halt, and the wait
    // for the wave's acknowledgement (from the start of the recording).
    Watched WatchedNow() const override;
    void HaltSequence(DeviceLeft device) override;
    double AcknowledgementWaitMs() const override;
    // The starting delay has passed (the run is waiting at its start point).
    bool RitardoFinito() const;
};

// Registers the wave section with the graph data file and the wave's
// frequency and amplitude with the live trend window (start-up).
void InstallTestFreq();
