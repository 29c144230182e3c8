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

    // The sequence state (0 idle, 3 to 14 during a run) and its timing.
    int32_t Stato() const { return m_Stato; }
    float TempoCorsa() const { return m_TempoCorsa; }
    uint8_t ColoreAndata() const { return m_ColoreAndata; }
    uint8_t ColoreRitorno() const { return m_ColoreRitorno; }

protected:
    void Timer1_Tick() override;
    QList<QWidget *> ControlliInput() const override;

private:
    void InizializzaParametri();
    void MostraParametri();
    bool LeggiParametri();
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
    // The run ends aborted because its device was lost: the words, then
    // the stop. risponde: the device still answers (only its test command
    // went unacknowledged), so the stop writes the set-point.
    void AbbandonaRun(const QString &text, bool risponde = false);
    // After a polling cycle while not recording: True (the run aborted)
    // when the device has not answered for the silence time.
    bool PollingSenzaRisposta();
    void EseguiSequenza();
    void SequenzaAutomatica();
    void SequenzaForzata();
    // The shared steps of both sequences; false when the run was stopped.
    bool AttesaCorsa();                   // states 3, 9, 12
    void PausaInizio();                   // state 5
    void AttesaConferma();                // state 6
    bool MuoviAllaFine();                 // state 7
    bool RitornaAllInizio();              // state 11
    // Whether the run goes on after a position command of state `stato`:
    // not when it was stopped meanwhile, and aborted when the device refused.
    bool PosizioneAccettata(bool ok, int32_t stato);
    void PausaFinale();                   // state 14
    bool Arrivato(float target, uint32_t windowMs);
    // The automatic sequence's arrival states (4, 8, 13): a polling cycle,
    // then on arrival the event and "Waiting" logged and state prossimo.
    void AttesaArrivo(float target, uint32_t windowMs, const QString &evento, int32_t prossimo);
    // After a move was sent (states 7, 11): the pressure difference
    // recorded and state prossimo, when ok.
    void Avviato(bool ok, int32_t prossimo);
    void Stamp();
    uint32_t Elapsed() const;
    void InterrompiTest();
    void FermaTest();
    void AnnullaTest();
    void MostraForza(const QString &caption);

    int32_t m_Stato = 0;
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
