/*
 * Runs the valve signature test: it drives the actuator to a start position, records while it goes
 * to the end position and back, then saves, loads or reports the result. User events are answered
 * by the EvOnStatus handlers, while the run itself advances on Timer1: a tick checks the device,
 * then lets SequenzaAutomatica or SequenzaForzata do one step of m_Stato. Waits are measured from
 * a single mark, m_TempoRif, set by Stamp. A stop can come in while a device call is waiting, so
 * steps compare m_Stato again after such calls.
 */
#include "valvetests/ui/frm_valve_signature.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/util.h"
#include "common/vb.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/display_helpers.h"
#include "params/option_texts.h"
#include "params/ui/dev_var_display.h"
#include "platform/nm_conv.h"
#include "valvetests/test_samples.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <QGridLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int16_t kCmdWriteLong = 130;
constexpr int32_t kCodeSetPoint = 129; // device code of the position set-point
constexpr int16_t kTries = kTestTries;
// A set-point write on the line, request and answer: each 5 preambles,
// delimiter, address, command, byte count and checksum, the request with
// code and value and its 2 trailing zeros, the answer with response code,
// status, code and value.
constexpr int32_t kSetPointWriteBytes = 2 * (5 + 1 + 5 + 1 + 1 + 1) + 6 + 2 + 2 + 6;

const QString kTIStart = QStringLiteral("#TISTART=");
const QString kTIEnd = QStringLiteral("#TIEND=");
const QString kTVel = QStringLiteral("#TVEL=");

// Ties a text box to a parameter with its limits, a one-decimal format and a factor of 100 between
// the shown and the raw value, so that 100.0 stands for 10000 raw. The window is passed as the
// owner.
clsPar *binding(QObject *owner, QLineEdit *box, const QString &name, double inf, double sup, double initial)
{
    auto *p = new clsPar(owner);
    p->SetTextBox(box);
    p->setLimInf(inf);
    p->setLimSup(sup);
    p->setVarFormat(QStringLiteral("0.0"));
    p->setVarName(name);
    p->setFattConv(100);
    p->setPhValue(initial);
    return p;
}

} // namespace

FrmValveSignature::FrmValveSignature(QWidget *parent) : TestWindow(parent)
{
    setObjectName(QStringLiteral("FrmValveSignature"));
    setWindowTitle(QStringLiteral("Valve Diagnostic"));

    auto *grid = new QGridLayout(TabInputs);
    auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromLatin1(text), TabInputs);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(TabInputs);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(twipsToPixels(1200));
        return e;
    };
    LbIStart = label("LbIStart", "Input Start");
    LbIEnd = label("LbIEnd", "Input End");
    LbVelLimit = label("LbVelLimit", "vel. limit (s/100%)");
    TIStart = edit("TIStart");
    TIEnd = edit("TIEnd");
    TVelLimit = edit("TVelLimit");
    CkForcePos = new QCheckBox(QStringLiteral("Force Start End Pos"), TabInputs);
    CkForcePos->setObjectName(QStringLiteral("CkForcePos"));
    CmdForce = new QPushButton(QStringLiteral("Force Start Position"), TabInputs);
    CmdForce->setObjectName(QStringLiteral("CmdForce"));
    LbDeadBand = label("LbDeadBand", "Dead Band");
    LbProcState = label("LbProcState", "0");
    grid->addWidget(LbIStart, 0, 0);
    grid->addWidget(TIStart, 0, 1);
    grid->addWidget(LbDeadBand, 0, 3, Qt::AlignRight);
    grid->addWidget(LbValDeadBand, 0, 4);
    grid->addWidget(LbIEnd, 1, 0);
    grid->addWidget(TIEnd, 1, 1);
    grid->addWidget(LbVelLimit, 2, 0);
    grid->addWidget(TVelLimit, 2, 1);
    grid->addWidget(CkForcePos, 3, 0, 1, 2);
    grid->addWidget(CmdForce, 4, 0, 1, 2);
    grid->addWidget(LbProcState, 4, 4);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);
    connect(CmdForce, &QPushButton::clicked, this, [this] { CmdForce_Click(); });

    m_Stato = PhaseIdle;
    SSTab1->setTabEnabled(1, false); // no analysis for this test
    // The boxes must exist by now, as the parameters are bound to them and write their initial
    // values into them.
    InizializzaParametri();
    CmdForce->hide();
    m_TestStatus = Notstarted;
    // The label shows the number of the current phase, which Timer1_Tick writes, and is visible
    // only where InIDE() is true.
    LbProcState->setVisible(InIDE());
    AggiornaInterfaccia();
    m_Attivato = false;
    // The timer also ticks outside a run; with the phase idle, WatchedNow names nothing to watch
    // and neither sequence has a step to do.
    Timer1->start();
}

void FrmValveSignature::InizializzaParametri()
{
    // Both positions may go 5 % past the ends of the stroke, and the initial -5 to 105 asks for a
    // travel of 110 %.
    m_pIStart = binding(this, TIStart, QStringLiteral("Input Start"), -5, 105, -5);
    m_pIEnd = binding(this, TIEnd, QStringLiteral("Input End"), -5, 105, 105);
    // 327.67 is 32767 hundredths, the largest value the signed 16-bit number in
    // CostruisciFrameValvola can hold.
    m_pVelLimit = binding(this, TVelLimit, QStringLiteral("vel. limit"), 0, 327.67, 100);
    MostraParametri();
}

void FrmValveSignature::MostraParametri()
{
    m_pIStart->WriteVal();
    m_pIEnd->WriteVal();
    m_pVelLimit->WriteVal();
}

QList<QWidget *> FrmValveSignature::ControlliInput() const { return {TIStart, TIEnd, TVelLimit, CkForcePos}; }

bool FrmValveSignature::LeggiParametri()
{
    // Reading stops at the first box that fails, and the graph's description is then left as it
    // was.
    if (!m_pIStart->ReadVal() || !m_pIEnd->ReadVal() || !m_pVelLimit->ReadVal())
        return false;
    form<FrmGraf>().m_Description = TTestDescription->toPlainText();
    return true;
}

void FrmValveSignature::SalvaTest()
{
    FrmGraf &g = form<FrmGraf>();
    g.m_Description = TTestDescription->toPlainText();
    // The mark is set only on success, so that a failed save does not make Ricomincia treat the
    // run as stored.
    if (SalvaGrafico(g, TestValveSignature))
        m_ResultsSaved = true;
}

void FrmValveSignature::Ricomincia(int32_t &evento, bool ask)
{
    // "Edit Test Parameters" clears the shown run even when it is saved:
    // nothing on the pencil says so, so it asks first all the same.
    if (ask && evento == EvEdit && m_ResultsSaved && !ChiediCancellazione())
        return;
    RestartWithSavedMark(
        m_ResultsSaved, evento, ask, [this] { return ChiediCancellazione(); },
        [this](int32_t &e) { TestWindow::Ricomincia(e, false); });
}

bool FrmValveSignature::CaricaTest()
{
    FrmGraf &g = form<FrmGraf>();
    if (!CaricaFileTest(TestValveSignature))
        return false;
    m_FileCaricato = true;
    m_ResultsSaved = false;
    MostraInfoTest(*this);
    // A file can load and still hold too few samples. The result is then false, and
    // EvOnStatusNotstarted does not go over to Loaded.
    return enoughTestSamples(g.Grafico.NumPunti());
}

void FrmValveSignature::CmdGraph_Click()
{
    FrmGraf &g = form<FrmGraf>();
    // During a run neither view is chosen here: the graph opens in the view it already has, which
    // AvviaTest set to normal.
    if (m_TestStatus == Ended || m_TestStatus == Loaded)
        g.SetVSView();
    else if (m_TestStatus == Notstarted)
        g.SetNormalView();
    TestWindow::CmdGraph_Click();
}

void FrmValveSignature::ChiudiForm()
{
    // The constructor leaves m_Attivato false, and as long as it is false no exit event is sent.
    if (!m_Attivato)
        return;
    InviaEvento(EvExit);
}

// ---- status handlers

void FrmValveSignature::EvOnStatusNotstarted(int32_t &evento)
{
    switch (evento) {
    case EvStart:
        // Non-zero means that a test is under way, even though this window has none running, so
        // neither a start nor a load may go on.
        if (gTipoTestInCorso != 0) {
            SegnalaTestInCorso(QStringLiteral(" Test already running"));
            return;
        }
        CmdReset->show();
        // The inputs are locked before AvviaTest, which talks to the device and takes time; a
        // start that fails frees them again.
        AbilitaParametri(false, false);
        if (AvviaTest()) {
            m_TestStatus = Running;
        } else {
            CmdReset->hide();
            AbilitaParametri(true, false);
        }
        break;
    case EvLoad:
        if (gTipoTestInCorso != 0) {
            SegnalaTestInCorso(QStringLiteral(" Test running"));
            return;
        }
        if (CaricaTest())
            m_TestStatus = Loaded;
        break;
    case EvSave:
        // The save goes ahead only when all three boxes read well. m_ResultsSaved is not touched,
        // as there is no run to mark.
        if (LeggiParametri())
            SalvaGrafico(form<FrmGraf>(), TestValveSignature);
        break;
    case EvExit:
        ImpostaInServizio(TestValveSignature);
        hide();
        break;
    case EvReport: NienteDaRiportare(); break;
    default: break;
    }
}

void FrmValveSignature::EvOnStatusRunning(int32_t &evento)
{
    switch (evento) {
    case EvStart: SegnalaTestInCorso(QStringLiteral(" Test already running")); break;
    case EvStop:
        AnnullaTest();
        AggiungiEventoTest(QStringLiteral("Valve Signature Aborted"));
        m_TestStatus = Notstarted;
        break;
    case EvSequenceEnd:
        // FermaTest ends the run without writing the set-point and turns the graph to its VS view.
        // AnnullaTest, used for a stop, writes the set-point unless the device was found silent,
        // and frees the inputs.
        FermaTest();
        SayRunOutcome(QStringLiteral("Valve Signature Test OK"));
        m_TestStatus = Ended;
        break;
    case EvExit:
        if (!Chiedi(StopQuestion()))
            return;
        FermaTest();
        AbilitaParametri(true, false);
        AggiungiEventoTest(QStringLiteral("Valve Signature Aborted"));
        m_TestStatus = Notstarted;
        // The status is set to Notstarted first, so that the same exit event now meets a window
        // without a run, where ImpostaInServizio is called and the window hidden.
        GestisciEventoTest(*this, evento);
        break;
    case EvLoad:
    case EvSave:
    case EvReport:
    case EvEdit: FunzioneDisabilitata(); break;
    default: break;
    }
}

void FrmValveSignature::EvOnStatusLoaded(int32_t &evento)
{
    switch (evento) {
    // Run on a loaded test starts a new one once the user agrees to clear
    // it, as in the other test windows.
    case EvStart: Ricomincia(evento, true); break;
    case EvLoad: CaricaTest(); break;
    case EvSave: SalvaTest(); break;
    case EvExit: Ricomincia(evento, false); break;
    case EvReport: CreaReport(); break;
    case EvEdit: Ricomincia(evento, true); break;
    default: break;
    }
}

// ---- the run

bool FrmValveSignature::AvviaTest()
{
    // A confirmation left over from an earlier run must not count as the first one of this run.
    m_PosizioneOk = false;
    CmdForce->hide();
    if (m_Stato != PhaseIdle)
        return false;
    // The inputs are checked before the device is switched, so that a bad
    // input never leaves it in manual mode.
    if (!LeggiParametri())
        return false;
    if (!ImpostaManuale(TestValveSignature))
        return false;
    ListEvents->clear();
    AggiungiEventoTest(QStringLiteral("Valve Signature Test Started"));
    PreparaTest();
    AbilitaParametri(false, false);
    // During the first write the test status is still Notstarted; this mark is what makes
    // EvOnStatusNotstarted refuse a second start meanwhile. It is taken back below when the write
    // fails.
    gTipoTestInCorso = TestValveSignature;
    AggiornaStatoPrincipale();
    form<FrmGraf>().SetNormalView();
    // The phase is still PhaseIdle during this write, so a timer tick that comes in does no step.
    // It becomes TravelToStart only once the position was taken.
    const bool ok = InviaPosizioneIniziale();
    if (!ok) {
        // The device did not take the start position: no run.
        gTipoTestInCorso = 0;
        AggiornaStatoPrincipale();
        AggiungiEventoTest(QStringLiteral("Valve Signature Aborted"));
        return false;
    }
    AggiungiEventoTest(QStringLiteral("Waiting Actuator in Start Position (") + Format(m_PosIniziale, QStringLiteral("0.00")) +
                       QStringLiteral("%)"));
    m_Stato = TravelToStart;
    Stamp();
    AvviaSorveglianza(true);
    gUltimaPosTest = gActPosition;
    m_UltimoDeltaP = gDeltaP;
    return true;
}

void FrmValveSignature::PreparaTest()
{
    m_PosIniziale = float(m_pIStart->PhValue());
    m_PosFinale = float(m_pIEnd->PhValue());
    const double vel = m_pVelLimit->PhValue();
    // Expected length in seconds, out and back plus 5: from -5 to 105 at 100 s/100% it is 2 * 110
    // / 100 * 100 + 5 = 225.
    gDurataTest = CLng(2.0 * std::abs(double(m_PosFinale) - double(m_PosIniziale)) / 100.0 * vel + 5.0);
    // The colour follows the direction of the stroke, not its order: a rising stroke gets 0 and a
    // falling one 1. From 80 to 20 the way out is drawn in 1 and the way back in 0.
    if (m_PosIniziale < m_PosFinale) {
        m_ColoreAndata = 0;
        m_ColoreRitorno = 1;
    } else {
        m_ColoreAndata = 1;
        m_ColoreRitorno = 0;
    }
}

bool FrmValveSignature::InviaPosizione(float target, const clsPar &input)
{
    const double vel = m_pVelLimit->PhValue();
    // Milliseconds the move should take, worked out from the position read before the write: from
    // 50 to -5 at 100 s/100% it is 55 * 100 / 100 * 1000 = 55000. AttesaCorsa waits for it. The
    // target serves only this estimate; the value sent comes from input.
    m_TempoCorsa = float(std::abs(double(gActPosition) - double(target)) * vel / 100.0 * 1000.0);
    return SendCommand(kCmdWriteLong, kCodeSetPoint, QString::number(input.longVal()), kTries);
}

bool FrmValveSignature::InviaPosizioneIniziale() { return InviaPosizione(m_PosIniziale, *m_pIStart); }

bool FrmValveSignature::InviaPosizioneFinale() { return InviaPosizione(m_PosFinale, *m_pIEnd); }

bool FrmValveSignature::CostruisciFrameValvola()
{
    // The field holds 0 to 32767 hundredths. A value typed at the upper
    // limit with more decimals than the box shows ("327.67" is kept as the
    // box's "327.7") is sent as the largest the field holds.
    const int16_t vel = CInt(std::clamp(m_pVelLimit->rawValue(), 0.0, 32767.0));
    // High byte first: 100.0 is 10000 hundredths, 0x2710, and goes out as 0x27, 0x10. The clamped
    // maximum goes out as 0x7F, 0xFF.
    const uint8_t payload[] = {uint8_t(uint16_t(vel) >> 8), uint8_t(uint16_t(vel) & 0xFF)};
    return InviaComandoTest(kTestCodeValveSignature, payload);
}

// What the loss watch looks at in each phase of the run: before the
// recording the polling cycles must be answered (the waits without a
// position check poll in the watch, the arrival checks poll themselves);
// from the test command to the last pause the samples must keep arriving,
// and the command must be acknowledged.
TestWindow::Watched FrmValveSignature::WatchedNow() const
{
    switch (m_Stato) {
    case TravelToStart:
    case PauseAtStart: return Watched::PollCycle;
    case ArrivingAtStart: return Watched::Polls;
    case CommandSent: return Watched::SamplesAndAcknowledgement;
    case MoveToEnd:
    case ArrivingAtEnd:
    case TravelToEnd:
    case PauseAtEnd:
    case MoveBack:
    case TravelBack:
    case ArrivingBack:
    case FinalPause: return Watched::Samples;
    case PhaseIdle: break;
    }
    return Watched::Nothing;
}

void FrmValveSignature::Timer1_Tick()
{
    // Every tick of a run checks the device first, so that no step and no
    // move follows its loss.
    if (!WatchRun())
        EseguiSequenza();
    LbProcState->setText(QString::number(m_Stato));
}

void FrmValveSignature::HaltSequence(DeviceLeft device)
{
    // Idle stops the steps at once. The flag set below is meant for AnnullaTest, which skips its
    // set-point write on it and then clears it.
    m_Stato = PhaseIdle;
    // A silent device would keep the set-point write waiting through its
    // tries, and a restarted one gets no move: the stop writes nothing.
    // One that only left the test command unacknowledged may be answering.
    m_SenzaSetPoint = device == DeviceLeft::Silent;
}

// Valid because PausaInizio sets the mark last, after the command has gone out and the recording
// has started, and nothing sets it again while the phase is CommandSent.
double FrmValveSignature::AcknowledgementWaitMs() const { return Elapsed(); }

bool FrmValveSignature::PollingSenzaRisposta()
{
    // While the graph records, the watch judges the device by its samples instead, so the answers
    // to polls are not checked here.
    if (form<FrmGrafMng>().m_bGrafRunning)
        return false;
    const QString perso = VerificaDispositivo(Watched::Polls);
    if (perso.isEmpty())
        return false;
    AbandonRun(perso);
    return true;
}

void FrmValveSignature::EseguiSequenza()
{
    // Read again on each tick. Both sequences share m_Stato, the device writes and the pauses;
    // they differ in who decides on an arrival, Arrivato or the user's click on CmdForce.
    if (CkForcePos->isChecked())
        SequenzaForzata();
    else
        SequenzaAutomatica();
}

void FrmValveSignature::Stamp() { m_TempoRif = GetTickCount(); }

uint32_t FrmValveSignature::Elapsed() const { return uint32_t(ElapsedMs(m_TempoRif)); }

bool FrmValveSignature::AttesaCorsa()
{
    // If the actuator was already at the target, or the velocity limit is 0, the travel time is 0
    // and the wait ends as soon as a millisecond has passed.
    if (double(Elapsed()) <= double(m_TempoCorsa))
        return false;
    // These two readings and the fresh mark are the base against which Arrivato compares its first
    // window.
    m_UltimoDeltaP = gDeltaP;
    m_UltimaPos = gActPosition;
    Stamp();
    return true;
}

void FrmValveSignature::PausaInizio()
{
    if (Elapsed() <= 5000)
        return;
    // Changed before the command goes out: a stop during the exchange turns the phase to idle, and
    // the test after the call can then tell.
    m_Stato = CommandSent;
    AggiungiEventoTest(QStringLiteral("Ready to Start"));
    // The result is not used here; the run moves on only when AttesaConferma finds the command
    // acknowledged.
    CostruisciFrameValvola();
    if (m_Stato != CommandSent)
        return; // stopped while the device answered
    AggiungiEventoTest(QStringLiteral("Sent Test parameters"));
    FrmGraf &g = form<FrmGraf>();
    g.CmdNormalView_Click();
    // A duration of 225 s gives 270000, the expected run in milliseconds plus a fifth.
    g.Grafico.ZoomAll(double(gDurataTest) * 1200);
    g.Grafico.CurveSet(0)->SetActualColor(m_ColoreAndata);
    // The set-point writes of the run go between the recording's polls.
    AnnounceRecordingExchanges(kSetPointWriteBytes);
    form<FrmGrafMng>().StartGrafico(false);
    LogSamplePeriod();
    AvviaSorveglianza();
    Stamp();
}

void FrmValveSignature::AttesaConferma()
{
    // The watch aborts the run when the command is not acknowledged in time.
    if (form<FrmGrafMng>().TestCommandOk())
        m_Stato = MoveToEnd;
}

bool FrmValveSignature::PosizioneAccettata(bool ok, Phase stato)
{
    // Tested before ok, so that a write cut short by a stop is not also reported as a lost device.
    if (m_Stato != stato)
        return false; // stopped while the device answered
    if (!ok) {
        // The set-point was not taken: the device is lost to the run.
        AbandonRun(AbandonWords(LossCause::NotAnswering, -1, QStringLiteral("the set-point write got no answer")));
        return false;
    }
    return true;
}

bool FrmValveSignature::MuoviAllaFine()
{
    // The write happens while the argument is evaluated, that is before PosizioneAccettata
    // compares the phase, so a stop that came during the write is noticed.
    if (!PosizioneAccettata(InviaPosizioneFinale(), MoveToEnd))
        return false;
    MostraInfoTest(*this);
    AggiungiEventoTest(QStringLiteral("Waiting Actuator in Final Position (") + Format(m_PosFinale, QStringLiteral("0.00")) +
                       QStringLiteral("%)"));
    Stamp();
    return true;
}

bool FrmValveSignature::RitornaAllInizio()
{
    if (!PosizioneAccettata(InviaPosizioneIniziale(), MoveBack))
        return false;
    form<FrmGrafMng>().ContinuaGrafico();
    if (m_Stato != MoveBack)
        return false; // stopped while the device answered
    Stamp();
    // The return colour is set only once the way back has been ordered and the run is known to be
    // still on.
    form<FrmGraf>().Grafico.CurveSet(0)->SetActualColor(m_ColoreRitorno);
    AggiungiEventoTest(QStringLiteral("Wait Actuator Back in Start Position"));
    return true;
}

void FrmValveSignature::PausaFinale()
{
    if (Elapsed() <= 1000)
        return;
    // Finished only once the recording has reached the pause's end; the
    // watch ends the run aborted when the samples do not come.
    if (!CampioniDopo(m_TempoRif + 1000))
        return;
    form<FrmGrafMng>().StopGrafico();
    // Idle before the event is sent, so that a tick during its handling cannot come back here and
    // send it twice. EvSequenceEnd then leads to FermaTest.
    m_Stato = PhaseIdle;
    InviaEvento(EvSequenceEnd);
}

bool FrmValveSignature::Arrivato(float target, uint32_t windowMs)
{
    // Being within 1 % of the target counts at once, without waiting for the window.
    if (std::abs(gActPosition - target) < 1.0f)
        return true;
    // Otherwise only a standstill counts, judged once per window. With a target of 105 and the
    // actuator resting at 100.02, the distance stays 4.98; after the window, a change below 0.1 in
    // both position and gDeltaP is taken as arrived.
    if (Elapsed() <= windowMs)
        return false;
    const float dP = std::abs(gDeltaP - m_UltimoDeltaP);
    const float dX = std::abs(gActPosition - m_UltimaPos);
    // The readings and the mark are renewed whatever the outcome, so the next window measures the
    // change since this one and not since the start of the move.
    m_UltimoDeltaP = gDeltaP;
    Stamp();
    m_UltimaPos = gActPosition;
    return dP < 0.1f && dX < 0.1f;
}

void FrmValveSignature::AttesaArrivo(float target, uint32_t windowMs, const QString &evento, Phase prossimo)
{
    // Noted first because a stop during CicloPolling changes m_Stato. The tests then go in order:
    // the phase, the answers to the polls, and only after these the position, which means little
    // if the device is silent.
    const Phase stato = m_Stato;
    CicloPolling();
    if (m_Stato != stato || PollingSenzaRisposta() || !Arrivato(target, windowMs))
        return; // stopped during the polling cycle, or not there yet
    Stamp();
    AggiungiEventoTest(evento);
    AggiungiEventoTest(QStringLiteral("Waiting"));
    m_Stato = prossimo;
}

void FrmValveSignature::Avviato(bool ok, Phase prossimo)
{
    // After a false result the phase is left alone: a stop may have set it to idle, and writing
    // the next phase would bring the run back to life.
    if (!ok)
        return;
    m_UltimoDeltaP = gDeltaP;
    m_Stato = prossimo;
}

void FrmValveSignature::SequenzaAutomatica()
{
    CmdForce->hide();
    switch (m_Stato) {
    case TravelToStart:
        if (AttesaCorsa()) {
            AvviaSorveglianza();
            m_Stato = ArrivingAtStart;
        }
        break;
    // The wait ends near the target or at a standstill over 10 seconds; the new mark that
    // AttesaArrivo sets then starts the 5 second pause.
    case ArrivingAtStart: AttesaArrivo(m_PosIniziale, 10000, QStringLiteral("Actuator Arrived in Start Position"), PauseAtStart); break;
    case PauseAtStart: PausaInizio(); break;
    case CommandSent: AttesaConferma(); break;
    case MoveToEnd: Avviato(MuoviAllaFine(), TravelToEnd); break;
    case TravelToEnd:
        if (AttesaCorsa())
            m_Stato = ArrivingAtEnd;
        break;
    case ArrivingAtEnd: AttesaArrivo(m_PosFinale, 10000, QStringLiteral("Actuator Arrived in Final Position"), PauseAtEnd); break;
    case PauseAtEnd:
        if (Elapsed() > 5000)
            m_Stato = MoveBack;
        break;
    case MoveBack: Avviato(RitornaAllInizio(), TravelBack); break;
    case TravelBack:
        if (AttesaCorsa())
            m_Stato = ArrivingBack;
        break;
    // The way back uses windows of 5 seconds, half those of the other two arrivals, so a
    // standstill short of the start is accepted sooner.
    case ArrivingBack: AttesaArrivo(m_PosIniziale, 5000, QStringLiteral("Actuator Arrived back in Start Position"), FinalPause); break;
    case FinalPause: PausaFinale(); break;
    default: break;
    }
}

void FrmValveSignature::MostraForza(const QString &caption)
{
    CmdForce->setText(caption);
    CmdForce->show();
}

void FrmValveSignature::SequenzaForzata()
{
    switch (m_Stato) {
    case TravelToStart:
        if (AttesaCorsa()) {
            AvviaSorveglianza();
            m_Stato = ArrivingAtStart;
        }
        break;
    case ArrivingAtStart:
        CicloPolling();
        if (m_Stato != ArrivingAtStart || PollingSenzaRisposta())
            break;
        // Shown again on each tick until the user confirms. The click sets m_PosizioneOk, and
        // OKPOsition below turns it into the step to the pause; the position itself is not
        // compared with the target.
        MostraForza(QStringLiteral("Force Start Position OK"));
        if (OKPOsition()) {
            Stamp();
            AggiungiEventoTest(QStringLiteral("Actuator Arrived in Start Position"));
            AggiungiEventoTest(QStringLiteral("Waiting"));
            CmdForce->hide();
            m_Stato = PauseAtStart;
        }
        break;
    case PauseAtStart: PausaInizio(); break;
    case CommandSent: AttesaConferma(); break;
    case MoveToEnd:
        if (MuoviAllaFine())
            m_Stato = ArrivingAtEnd;
        break;
    // No poll here or in ArrivingBack, unlike at the start: the recording is on and the watch
    // follows its samples. The click alone ends the phase.
    case ArrivingAtEnd:
        MostraForza(QStringLiteral("Force Final Position OK"));
        if (OKPOsition()) {
            Stamp();
            AggiungiEventoTest(QStringLiteral("Actuator Arrived in Final Position"));
            CmdForce->hide();
            m_Stato = PauseAtEnd;
        }
        break;
    case PauseAtEnd:
        if (Elapsed() > 5000)
            m_Stato = MoveBack;
        break;
    case MoveBack:
        if (RitornaAllInizio())
            m_Stato = ArrivingBack;
        break;
    case ArrivingBack:
        MostraForza(QStringLiteral("Force Back Position OK"));
        if (OKPOsition()) {
            Stamp();
            CmdForce->hide();
            m_Stato = FinalPause;
        }
        break;
    case FinalPause: PausaFinale(); break;
    default: break;
    }
}

bool FrmValveSignature::OKPOsition()
{
    // Takes the confirmation and clears it, so that one click ends one phase. Without the reset,
    // the click for the start position would confirm the final one too.
    const bool ok = m_PosizioneOk;
    m_PosizioneOk = false;
    return ok;
}

void FrmValveSignature::CmdForce_Click()
{
    m_PosizioneOk = true;
    CmdForce->hide();
}

// Reached at the normal end, where PausaFinale has already stopped the recording and set the phase
// idle, and on an exit during the run, where both still have to be done. It leaves m_TestStatus to
// the caller.
void FrmValveSignature::FermaTest()
{
    gTipoTestInCorso = 0;
    m_Stato = PhaseIdle;
    form<FrmGrafMng>().StopGrafico();
    MostraInfoTest(*this);
    CmdForce->hide();
    form<FrmGraf>().SetVSView();
    AggiornaStatoPrincipale();
}

void FrmValveSignature::AnnullaTest()
{
    // The sequence is idle first, so that no step runs while the set-point
    // write waits for the device.
    m_Stato = PhaseIdle;
    if (!m_SenzaSetPoint)
        ScriviSetPoint();
    // Holds for one stop only; the next run's stop writes the set-point again.
    m_SenzaSetPoint = false;
    gTipoTestInCorso = 0;
    form<FrmGrafMng>().StopGrafico();
    MostraInfoTest(*this);
    m_TestStatus = Notstarted;
    AbilitaParametri(true, false);
    CmdForce->hide();
    AggiornaStatoPrincipale();
}

// ---- section and report

QStringList FrmValveSignature::ScriviDatiTest()
{
    // The blank after each tag makes the value the second word of its line, which is where
    // LeggiDatiTest looks for it: "#TISTART= -5.0" gives back "-5.0".
    return {kTIStart + QLatin1Char(' ') + TIStart->text(), kTIEnd + QLatin1Char(' ') + TIEnd->text(),
            kTVel + QLatin1Char(' ') + TVelLimit->text()};
}

int32_t FrmValveSignature::LeggiDatiTest(const QStringList &lines)
{
    // value(1) gives an empty text when a line holds the tag alone, so a missing value clears the
    // box instead of reading past the list.
    return LeggiSezioneTest(lines, TestValveSignature, [this](const QString &line, const QStringList &words) {
        if (line.startsWith(kTIStart))
            TIStart->setText(words.value(1));
        else if (line.startsWith(kTIEnd))
            TIEnd->setText(words.value(1));
        else if (line.startsWith(kTVel))
            TVelLimit->setText(words.value(1));
    });
}

void FrmValveSignature::CaricaDatiTest(const QStringList &lines) { LeggiDatiTest(lines); }

void FrmValveSignature::CreaReport()
{
    CreaReportTest(QStringLiteral("Valve Signature "), [] { form<FrmGraf>().SetVSView(); });
}

bool FrmValveSignature::SaveTestReport(const QString &NomeFile)
{
    const QString crlf = QStringLiteral("\r\n");
    // The text is captured by reference, so the function must be run before ComponiReport returns.
    // The boxes are read as they stand, and the order of the calls is the order in the report.
    return form<FrmRtf>().ComponiReport(NomeFile, TTestDescription->toPlainText(), [&](FrmRtf &r) {
        FrmGraf &g = form<FrmGraf>();
        g.SetVSView(); // draws the recorded curves into the report's picture
        ScriviIntestazioneReport(r, QStringLiteral("Valve Signature"));
        r.InsertText(QStringLiteral("Test Configuration:") + crlf + crlf);
        r.InsertText(QStringLiteral("Input start: ") + TIStart->text() + QStringLiteral("%") + crlf);
        r.InsertText(QStringLiteral("Input End: ") + TIEnd->text() + QStringLiteral("%") + crlf);
        r.InsertText(QStringLiteral("vel. limit (s/100%): ") + TVelLimit->text() + crlf);
        r.InsertText(QStringLiteral("Dead Band:") + LbValDeadBand->text() + crlf + crlf + crlf);
        r.InsertText(QStringLiteral("Test Graph:") + crlf + crlf);
        r.InsertChartPicture(); // the framed picture, then the line break
    });
}

void InstallValveSignature()
{
    // form<FrmValveSignature>() is called inside the two functions and not here, so registering
    // the section does not itself reach for the window; that happens when a section is written or
    // read.
    registerGraphTestSection(TestValveSignature, {[] { return form<FrmValveSignature>().ScriviDatiTest(); },
                                                  [](const QStringList &lines) {
                                                      form<FrmValveSignature>().CaricaDatiTest(lines);
                                                  }});
}
