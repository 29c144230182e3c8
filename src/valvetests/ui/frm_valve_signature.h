// "Valve Diagnostic": the window of the valve signature test. The valve is
// driven from the start input to the end input and back through the
// position set-point while the live trend window records it; the positioner
// is told to run a valve signature (command 152, code 2, with the velocity
// limit) before the stroke to the end. Arrival at each end is judged from
// the actual position and from the settling of position and pressure
// difference, or confirmed by the operator ("Force Start End Pos"). The
// run, its section of the graph data file and its RTF report live here;
// the buttons, layout, header page and report dialog are the test window
// base's.
#pragma once

#include "valvetests/ui/cls_par.h"
#include "valvetests/ui/test_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

class FrmValveSignature : public TestWindow {
    Q_OBJECT
public:
    explicit FrmValveSignature(QWidget *parent = nullptr);

    // ---- the Inputs page
    QLabel *LbIStart = nullptr;   // "Input Start"
    QLabel *LbIEnd = nullptr;     // "Input End"
    QLabel *LbVelLimit = nullptr; // "vel. limit (s/100%)"
    QLineEdit *TIStart = nullptr;
    QLineEdit *TIEnd = nullptr;
    QLineEdit *TVelLimit = nullptr;
    QCheckBox *CkForcePos = nullptr; // "Force Start End Pos": the operator confirms each arrival
    QPushButton *CmdForce = nullptr; // shown while the confirmed run waits for the operator
    QLabel *LbDeadBand = nullptr;    // "Dead Band" (its value is LbValDeadBand)
    QLabel *LbProcState = nullptr;   // the sequence state (development runs only)

    // The input bindings: percent of travel, and seconds per 100 % of
    // travel; raw values are hundredths.
    clsPar *m_pIStart = nullptr;
    clsPar *m_pIEnd = nullptr;
    clsPar *m_pVelLimit = nullptr;

    // ---- the test window interface
    QStringList ScriviDatiTest() override;
    void CaricaDatiTest(const QStringList &lines) override;
    bool SaveTestReport(const QString &NomeFile) override;
    void ChiudiForm() override;
    QString StopQuestion() const override { return QStringLiteral("Stop Valve Signature ?"); }
    void EvOnStatusNotstarted(int32_t &evento) override;
    void EvOnStatusRunning(int32_t &evento) override;
    void EvOnStatusLoaded(int32_t &evento) override;
    void CmdGraph_Click() override;

    // The section reader with its result: the file's test type as the
    // common rule finds it (the inputs change only when it is 2).
    int32_t LeggiDatiTest(const QStringList &lines);

    // Returns whether the operator confirmed an arrival since the last
    // call, and clears it.
    bool OKPOsition();
    void CmdForce_Click();

    // The phases of a run, numbered as the sequence state shown in
    // development runs.
    enum Phase : int32_t {
        PhaseIdle = 0,
        TravelToStart = 3,   // the valve's travel time to the start input
        ArrivingAtStart = 4, // polling until it is there
        PauseAtStart = 5,    // 5 s there, then the test command and the recording
        CommandSent = 6,     // waiting for the test command's acknowledgement
        MoveToEnd = 7,       // the end input written
        ArrivingAtEnd = 8,   // until it is there
        TravelToEnd = 9,     // the valve's travel time to the end input
        PauseAtEnd = 10,     // 5 s there
        MoveBack = 11,       // the start input written
        TravelBack = 12,     // the valve's travel time back
        ArrivingBack = 13,   // until it is back
        FinalPause = 14,     // 1 s, then the run ends
    };
    // The sequence state (PhaseIdle, or a phase of a run) and its timing.
    int32_t Stato() const { return m_Stato; }
    float TempoCorsa() const { return m_TempoCorsa; }
    uint8_t ColoreAndata() const { return m_ColoreAndata; }
    uint8_t ColoreRitorno() const { return m_ColoreRitorno; }

protected:
    void Timer1_Tick() override;
    QList<QWidget *> ControlliInput() const override;

private:
    // The shown run is in the file saved last: clearing it loses nothing,
    // so it is cleared without "This will delete actual test results"
    // (but by "Edit Test Parameters").
    bool m_ResultsSaved = false;
    void InizializzaParametri();
    void MostraParametri();
    bool LeggiParametri();
    // The shown run cleared (asked first unless saved; for "Edit Test
    // Parameters" asked always) and the event handed to the window's next
    // status.
    void Ricomincia(int32_t &evento, bool ask) override;
    void SalvaTest() override;
    bool CaricaTest() override;
    void CreaReport() override;

    // The run.
    bool AvviaTest();
    void PreparaTest();
    bool InviaPosizioneIniziale();
    bool InviaPosizioneFinale();
    bool InviaPosizione(float target, const clsPar &input);
    bool CostruisciFrameValvola();
    // The loss watch's table of the run's phases, its halt (the stop
    // writes the set-point back only to a device that may be answering),
    // and the wait for the test command's acknowledgement (from the start
    // of the recording).
    Watched WatchedNow() const override;
    void HaltSequence(DeviceLeft device) override;
    double AcknowledgementWaitMs() const override;
    // After a polling cycle while not recording: True (the run aborted)
    // when the device has not answered for the silence time.
    bool PollingSenzaRisposta();
    void EseguiSequenza();
    void SequenzaAutomatica();
    void SequenzaForzata();
    // The shared steps of both sequences; false when the run was stopped.
    bool AttesaCorsa();                   // TravelToStart, TravelToEnd, TravelBack
    void PausaInizio();                   // PauseAtStart
    void AttesaConferma();                // CommandSent
    bool MuoviAllaFine();                 // MoveToEnd
    bool RitornaAllInizio();              // MoveBack
    // Whether the run goes on after a position command of phase `stato`:
    // not when it was stopped meanwhile, and aborted when the device refused.
    bool PosizioneAccettata(bool ok, Phase stato);
    void PausaFinale();                   // FinalPause
    bool Arrivato(float target, uint32_t windowMs);
    // The automatic sequence's arrival phases (ArrivingAtStart,
    // ArrivingAtEnd, ArrivingBack): a polling cycle, then on arrival the
    // event and "Waiting" logged and phase prossimo.
    void AttesaArrivo(float target, uint32_t windowMs, const QString &evento, Phase prossimo);
    // After a move was sent (MoveToEnd, MoveBack): the pressure difference
    // recorded and phase prossimo, when ok.
    void Avviato(bool ok, Phase prossimo);
    void Stamp();
    uint32_t Elapsed() const;
    void FermaTest();
    void AnnullaTest();
    void MostraForza(const QString &caption);

    Phase m_Stato = PhaseIdle;
    uint32_t m_TempoRif = 0;
    float m_PosIniziale = 0;
    float m_PosFinale = 0;
    float m_TempoCorsa = 0;
    float m_UltimaPos = 0;
    float m_UltimoDeltaP = 0;
    uint8_t m_ColoreAndata = 0;
    uint8_t m_ColoreRitorno = 0;
    bool m_PosizioneOk = false;
    bool m_SenzaSetPoint = false; // the stop of a lost run writes no set-point
};

// Registers the window's section with the graph data file (start-up).
void InstallValveSignature();
