// "Step Response Diagnostic": the window of the step response test. The
// user fills the step table (ucGrid1), runs it on the positioner while the
// live trend window records, and reads the analysis (ucGrid2). Every
// button that changes the test becomes a test event dispatched by the
// window's status; a 250 ms timer drives the run (start point, settling,
// recording, one step command after the other).
#pragma once

#include "valvetests/step_records.h"
#include "valvetests/step_section.h"
#include "valvetests/step_sequencer.h"
#include "valvetests/ui/frm_step_gen.h"
#include "valvetests/ui/test_window.h"
#include "valvetests/ui/uc_grid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <vector>
#include <QPushButton>

class FrmStepResponse : public TestWindow {
    Q_OBJECT
public:
    explicit FrmStepResponse(QWidget *parent = nullptr);

    // ---- controls (the buttons every test window has, SSTab1, ListEvents
    // and Timer1 are the base's)
    QPushButton *CmdNew = nullptr;    // "New Test Configuration"
    QPushButton *CmdHelp = nullptr;   // "Help"
    QPushButton *CmdDebug = nullptr;  // "Debug"; development builds only
    QCheckBox *CkCiclic = nullptr;    // "Cyclic": the step sequence repeats
    QLabel *LbCycleCounter = nullptr; // pass counter of a cyclic run
    ucGrid *ucGrid1 = nullptr;        // step table (Inputs)
    QLabel *LbDeadBand = nullptr;     // "Dead Band" (its value is LbValDeadBand)
    ucGrid *ucGrid2 = nullptr;        // analysis results (Analysis)
    QLineEdit *TMsgTCurve = nullptr;  // "Analysis Not Compatible with Transfer Curve"
    QMenu *MnuFlex = nullptr;         // pop-up menu of the step table
    QAction *MnuRAdd = nullptr;       // "Add"
    QAction *MnuRInsert = nullptr;    // "Insert"
    QAction *MnuRDelete = nullptr;    // "Delete"

    // ---- the step table
    StepTable DatiSteps{};       // index 0 the start point, then the steps
    int32_t NumSteps = 0;        // rows of the table read by LeggiStepsOK (at most 101)
    StepResults RisultatiStep{}; // the analysis results, one per row of the step table

    // ---- test window interface
    QStringList ScriviDatiTest() override;
    void CaricaDatiTest(const QStringList &lines) override;
    bool SaveTestReport(const QString &NomeFile) override;
    void ChiudiForm() override;
    QString StopQuestion() const override { return QStringLiteral("Stop Step Response Test ?"); }
    void EvOnStatusNotstarted(int32_t &evento) override;
    void EvOnStatusRunning(int32_t &evento) override;
    void AggiornaInterfaccia() override;

    // ---- public operations
    // Reads the step grid into the step table; sets NumSteps and
    // gDurataTest. False (with its message) at the first bad cell.
    bool LeggiStepsOK();
    // Analyses the recorded test (the analysis module fills it).
    void EseguiAnalisi();
    // Builds the step table from the generator's values ("Generate").
    StepGenResult StepGenerate();
    // Grid editable, "New Test Configuration", the live window's commands
    // and the grid's text colour follow bAbilita; "Edit Test Parameters"
    // shows when not editable and bCmdEdit.
    void AbilitaModificaParametri(bool bAbilita, bool bCmdEdit = false);
    // Clears the recorded curves, the results and the test header.
    void DeleteResults();
    void PulisciAnalisi(bool bMsgTrCurve = false);
    // Opens a recorded step test; True when loaded with enough samples to
    // analyse.
    bool CaricaTest() override;
    // Shows the step generator, after confirming when results are shown.
    void TempNew();
    // Header row and one data row; the column widths and captions.
    void InizializzaTabellaSteps();
    // Row captions, "--" for the start point's ramp, alignment and format.
    void FormattaTabellaSteps();
    // Colours the cells out of range, with the range as tooltip.
    void VerificaTabellaSteps();

    // ---- buttons and events (public for tests)
    void CmdNew_Click();
    void CmdHelp_Click();
    void CmdDebug_Click();
    void MnuRAdd_Click();
    void MnuRInsert_Click();
    void MnuRDelete_Click();
    // Right click on a row header: the Flex menu with what the row allows.
    void ucGrid1_MouseDown(int Button, int Shift, float x, float y);

    // ---- the run, for tests and the debug panel
    SequencerState StatoSequenza() const { return m_Stato; }
    int16_t StepCorrente() const { return m_StepCorrente; }
    float PosizioneIniziale() const { return m_PosIniziale; }
    bool Editabile() const { return m_Editabile; }
    // The tick that starts the recording: the acquisition started (the
    // chart emptied), the normal view, the zoom to the test's duration.
    void AvviaRegistrazione();

protected:
    // One sequencer tick (SequenzaStep), then the state to the debug panel.
    void Timer1_Tick() override;
    void DisponiControlliPropri() override;

private:
    // The shown run is in the file saved last: clearing it loses nothing,
    // so it is cleared without "This will delete actual test results".
    bool m_ResultsSaved = false;
    void SalvaTest() override;
    void AvviaDaUtente();
    // The results cleared (after ChiediCancellazione when ask is set),
    // status Notstarted, and the event handed to it.
    void Ricomincia(int32_t &evento, bool ask) override;

    // The run.
    bool VerificaLinearita();
    // The steps whose wait is shorter than the step analysis needs at the
    // sample period this line allows, in words; empty when none is.
    QString StepsTooShortForLine() const;
    // Says those steps before the run and asks whether to run anyway (No
    // the default); True to go on.
    bool ConfirmStepWaitsForLine();
    bool CurvaLineare();
    bool AvviaTest();
    bool CalcolaPosizioneIniziale();
    bool InviaPosizioneIniziale();
    void SequenzaStep();
    bool CostruisciFrameStep(int16_t &step);
    void FineSequenza();
    void FermaTest();
    void InterrompiTest();
    void RiavviaCiclo();
    // The loss watch's table of the run's phases, and its halt.
    Watched WatchedNow() const override;
    void HaltSequence(DeviceLeft device) override;
    LossCause UnacknowledgedCause() const override { return LossCause::StepCommandUnacknowledged; }
    bool LogsCommandTimeout() const override { return false; }

    // Filled by the analysis, report and debug modules.
    void CreaReport() override;
    void MostraLegenda();
    void MostraDebug();
    void DebugLabel1(const QString &text);
    void DebugProcState(int32_t state);
    // The generator, modal over this window.
    void MostraGeneratore();
    // Puts a step section read from a graph data file into the table and
    // the generator.
    void CaricaSezione(const StepSection &s);
    friend void InstallStepResponse();

    bool m_Editabile = true;
    // The last analysis's words for each step without figures, by row; the
    // report says them under the step's results.
    QStringList m_NoFigures;
    // The recording time of each step's command in the run recorded (by
    // row; NaN: not known), for the analysis to split a hole across it.
    // Empty for a loaded recording: the step table's times are taken.
    std::vector<double> m_StepCommandMs;

    SequencerState m_Stato = Idle;
    int16_t m_StepCorrente = 0;
    uint32_t m_TimeStamp = 0;
    float m_TargetPrecedente = 0;
    float m_PosIniziale = 0;
};

// The step grid's set-up, shared by the window and the generator's users
// without it: the header row (captions and widths) and one data row;
// then the row captions (" Start Pos. ", " Step n"), "--" for the start
// point's ramp, the alignment and the "0.00" format of every data row.
void InizializzaTabellaSteps(GridStore &g);
void FormattaTabellaSteps(GridStore &g);

// Registers the window's section with the graph data file (start-up).
void InstallStepResponse();
