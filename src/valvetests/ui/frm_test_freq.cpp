#include "valvetests/ui/frm_test_freq.h"

#include "common/msg_box_mng.h"
#include "common/ui/close_request.h"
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
#include "mainwin/ui/frm_main.h"
#include "params/option_texts.h"
#include "params/text_helpers.h"
#include "platform/nm_conv.h"
#include "valvetests/test_samples.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <array>
#include <cmath>

namespace {

constexpr int32_t kArrivalWindowMs = 10000; // the valve must have moved 1 % by then
constexpr int16_t kCmdWriteLong = 130;
constexpr int32_t kCodeSetPoint = 129;
constexpr int16_t kTries = kTestTries;

// Travel modes of the close and open point lists.
constexpr int kModeLimit = 1;
constexpr int kModeCutOff = 2;

// The wave command's frame: preambles, delimiter, address, command, byte
// count, test code, five payload bytes, checksum and two trailing bytes.
constexpr int32_t kWaveFrameLen = 22;

const QString kStopQuestion = QStringLiteral("Stop Frequency Test ?");

// The section's keys, in the order of the fields.
const std::array<QString, 5> kKeys = {QStringLiteral("#FREQ="), QStringLiteral("#AMPLI="), QStringLiteral("#NCYCLES="),
                                      QStringLiteral("#OFFSET="), QStringLiteral("#DELAY=")};

} // namespace

FrmTestFreq::FrmTestFreq(QWidget *parent) : TestWindow(parent)
{
    setObjectName(QStringLiteral("FrmTestFreq"));
    setWindowTitle(QStringLiteral("Frequency Test"));

    auto *grid = new QGridLayout(TabInputs);
    auto field = [&](QLineEdit *&edit, const char *name, const char *caption, int row) {
        edit = new QLineEdit(TabInputs);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(twipsToPixels(1200));
        grid->addWidget(new QLabel(QString::fromLatin1(caption), TabInputs), row, 0);
        grid->addWidget(edit, row, 1);
    };
    field(TFreq, "TFreq", "Frequency [Hz]", 0);
    field(TAmpiezza, "TAmpiezza", "Amplitude [%]", 1);
    field(TNrCicli, "TNrCicli", "Cycles Nr.", 2);
    field(TOffset, "TOffset", "Offset [%]", 3);
    field(TStartTime, "TStartTime", "Starting Delay [sec]", 4);
    grid->addWidget(new QLabel(QStringLiteral("Dead Band"), TabInputs), 0, 3, Qt::AlignRight);
    grid->addWidget(LbValDeadBand, 0, 4);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);

    // The wave test has no analysis: the tab is not shown.
    SSTab1->setTabEnabled(1, false);
    SSTab1->setTabVisible(1, false);
    Timer1->setSingleShot(true);

    InizializzaParametri();
    m_TestStatus = Notstarted;
    AggiornaInterfaccia();
    m_Attivato = false;
}

// ---- inputs -------------------------------------------------------------------

void FrmTestFreq::InizializzaParametri()
{
    struct Setup {
        clsPar *&par;
        QLineEdit *box;
        double lo, hi, factor;
        const char *format;
        const char *name;
        double value;
    };
    const Setup setups[] = {
        {m_pFreq, TFreq, 0.1, 10, 10, "0.0", "Frequency", 1.0},
        {m_pAmpiezza, TAmpiezza, 1, 100, 1, "0", "Amplitude", 10},
        {m_pNrCicli, TNrCicli, 1, 255, 1, "0", "Cycles Nr.", 4},
        {m_pOffset, TOffset, 0, 100, 1, "0", "Offset", 50},
        {m_pStartTime, TStartTime, 0, 100, 1, "0", "Starting Delay", 5},
    };
    for (const Setup &s : setups) {
        s.par = new clsPar(this);
        s.par->SetTextBox(s.box);
        s.par->setLimInf(s.lo);
        s.par->setLimSup(s.hi);
        s.par->setVarFormat(QString::fromLatin1(s.format));
        s.par->setVarName(QString::fromLatin1(s.name));
        s.par->setFattConv(s.factor);
        s.par->setPhValue(s.value);
    }
    MostraParametri();
}

void FrmTestFreq::MostraParametri()
{
    for (clsPar *p : {m_pFreq, m_pAmpiezza, m_pNrCicli, m_pOffset, m_pStartTime})
        p->WriteVal();
}

bool FrmTestFreq::LeggiParametri()
{
    for (clsPar *p : {m_pFreq, m_pAmpiezza, m_pNrCicli, m_pOffset, m_pStartTime})
        if (!p->ReadVal())
            return false;
    gDurataTest = CLng(m_pNrCicli->PhValue() / m_pFreq->PhValue() + 2 * m_pStartTime->PhValue());
    CalcolaPosizioneIniziale();
    form<FrmGraf>().m_Description = TTestDescription->toPlainText();
    return true;
}

void FrmTestFreq::CalcolaPosizioneIniziale()
{
    frmMain &m = form<frmMain>();
    auto point = [&m](int i) {
        const QString t = m.TCfg_Param(i)->text();
        return IsNumeroPunto(t) ? ValPunto(t) : 0.0;
    };
    const double closePoint = point(77), openPoint = point(78);
    const int closeMode = m.CmbCfg_Param(79)->currentIndex();
    const int openMode = m.CmbCfg_Param(80)->currentIndex();
    double start = std::clamp(m_pOffset->PhValue(), 0.0, 100.0);
    if (openMode == kModeLimit && start > openPoint)
        start = openPoint;
    else if (openMode == kModeCutOff && start > openPoint)
        start = 100;
    if (closeMode == kModeLimit && start < closePoint)
        start = closePoint;
    else if (closeMode == kModeCutOff && start < closePoint)
        start = 0;
    m_PosIniziale = float(start);
    AggiungiEventoTest(QStringLiteral("Input Start:") + Format(m_PosIniziale, QStringLiteral("0.00")));
}

QList<QWidget *> FrmTestFreq::ControlliInput() const { return {TFreq, TAmpiezza, TNrCicli, TOffset, TStartTime}; }

float FrmTestFreq::GetWaveAmplitude() const { return float(m_pAmpiezza->PhValue()); }
float FrmTestFreq::GetWaveFrequency() const { return float(m_pFreq->PhValue()); }

// ---- the run ------------------------------------------------------------------

void FrmTestFreq::StartTest()
{
    if (gTipoTestInCorso != 0) {
        SegnalaTestInCorso(QStringLiteral(" Test already running"));
        return;
    }
    CmdReset->show();
    AbilitaParametri(false, false);
    // The inputs are checked before the device is switched to manual mode,
    // so a bad input never leaves it there.
    if (!LeggiParametri() || !ConfirmWaveFrequencyForLine() || !ImpostaManuale(TestWave)) {
        AbilitaParametri(true, false);
        CmdReset->hide();
        return;
    }
    ListEvents->clear();
    AggiungiEventoTest(QStringLiteral("Frequancy Test Started"));
    AggiungiEventoTest(QStringLiteral("Test Duration: ") + Format(gDurataTest, QStringLiteral("0")) +
                       QStringLiteral("sec"));
    if (!InviaPosizioneIniziale()) {
        MsgBoxMessage(QStringLiteral("Test Not Started"), vbCritical, QString());
        AggiungiEventoTest(QStringLiteral("Test Aborted"));
        return;
    }
    AggiungiEventoTest(QStringLiteral("Moving to Start Position"));
    m_TempoRif = GetTickCount();
    AvviaSorveglianza(true);
    m_Stato = PhaseToStart;
    Timer1->start();
    gTipoTestInCorso = TestWave;
    AggiornaStatoPrincipale();
    m_TestStatus = Running;
    CmdReset->show();
    MostraInfoTest(*this);
    gUltimaPosTest = gActPosition;
}

QString FrmTestFreq::FrequencyTooHighForLine() const
{
    const double period = form<FrmGrafMng>().PlannedPeriodMs(FrmGrafMng::TestCommandBytes(kWaveFrameLen));
    const double hz = m_pFreq->PhValue();
    if (period <= 0 || hz <= 0)
        return QString();
    const double perCycle = 1000.0 / (hz * period);
    if (perCycle >= kSamplesPerCycle - 1e-9)
        return QString();
    // In the frequency box's tenths of a hertz, rounded down.
    const double highest = std::floor(10000.0 / (kSamplesPerCycle * period) + 1e-9) / 10.0;
    const auto hertz = [](double v) { return Format(v, QStringLiteral("0.0")) + QStringLiteral(" Hz"); };
    QString words = QStringLiteral("The wave of ") + hertz(hz) + QStringLiteral(" is drawn from ") +
                    Format(perCycle, QStringLiteral("0.0")) + QStringLiteral(" samples a cycle on ") +
                    (FrmGrafMng::ModemLine() ? QStringLiteral("the HART modem") : QStringLiteral("the RS232 line")) +
                    QStringLiteral(" (a sample every ") + Format(period, QStringLiteral("0.0")) +
                    QStringLiteral(" ms); its shape and peaks need at least ") + QString::number(kSamplesPerCycle) +
                    QStringLiteral(" samples a cycle: ");
    if (highest >= 0.1)
        words += QStringLiteral("at most ") + hertz(highest) + QStringLiteral(" on this line.");
    else
        words += QStringLiteral("no frequency from 0.1 Hz on has them on this line.");
    return words;
}

bool FrmTestFreq::ConfirmWaveFrequencyForLine()
{
    return ConfirmRunDespite(FrequencyTooHighForLine());
}

bool FrmTestFreq::InviaPosizioneIniziale()
{
    const int32_t sp = CLng(m_pOffset->PhValue() * 100);
    return SendCommand(kCmdWriteLong, kCodeSetPoint, QString::number(sp), kTries);
}

void FrmTestFreq::CostruisciFrameOnda(bool starting)
{
    const uint8_t payload[] = {starting ? m_pFreq->ByteVal() : uint8_t(0), m_pAmpiezza->ByteVal(),
                               m_pNrCicli->ByteVal(), m_pOffset->ByteVal(), m_pStartTime->ByteVal()};
    InviaComandoTest(kTestCodeWave, payload);
}

void FrmTestFreq::Timer1_Tick()
{
    // The timer is off during the step and on again while a run is in
    // progress, also after a step that failed (the tick's guard reports it).
    Timer1->stop();
    struct Restart {
        FrmTestFreq &w;
        ~Restart()
        {
            if (w.m_Stato != PhaseIdle)
                w.Timer1->start();
        }
    } restart{*this};
    sequenceStep();
}

// What the loss watch looks at in each phase of the run: the polls on the
// way to the start and through the starting delay (the tick that starts
// the recording polls nothing, so that the start of the recording is
// neither delayed nor drawn twice), then the wave command's acknowledgement,
// and once the device took the wave the samples of the recording.
TestWindow::Watched FrmTestFreq::WatchedNow() const
{
    switch (m_Stato) {
    case PhaseToStart: return Watched::PollCycle;
    case PhaseDelay: return RitardoFinito() ? Watched::Polls : Watched::PollCycle;
    case PhaseWave: return form<FrmGrafMng>().TestCommandOk() ? Watched::Samples : Watched::Acknowledgement;
    case PhaseIdle: break;
    }
    return Watched::Nothing;
}

void FrmTestFreq::HaltSequence(DeviceLeft) { m_Stato = PhaseIdle; }

double FrmTestFreq::AcknowledgementWaitMs() const { return ElapsedMs(m_TempoRif); }

bool FrmTestFreq::RitardoFinito() const { return ElapsedMs(m_TempoRif) > int64_t(m_pStartTime->PhValue() * 1000); }

void FrmTestFreq::sequenceStep()
{
    if (WatchRun())
        return;
    switch (m_Stato) {
    case PhaseToStart: {
        if (std::fabs(gActPosition - m_PosIniziale) < 1.0f) {
            m_TempoRif = GetTickCount();
            AggiungiEventoTest(QStringLiteral("Actuator Arrived in Start Position"));
            AggiungiEventoTest(QStringLiteral("Waiting"));
            m_Stato = PhaseDelay;
        } else if (ElapsedMs(m_TempoRif) > kArrivalWindowMs && std::fabs(gActPosition - gUltimaPosTest) < 1.0f) {
            // Idle before the box opens, so that no later tick repeats it.
            m_Stato = PhaseIdle;
            MsgBoxMessage(QStringLiteral("Actuator Unable to go to start position: Test Aborted"), vbCritical,
                          QString());
            int32_t ev = EvStop;
            GestisciEventoTest(*this, ev);
        }
        break;
    }
    case PhaseDelay:
        if (RitardoFinito()) {
            FrmGraf &g = form<FrmGraf>();
            m_Stato = PhaseWave;
            m_OndaConfermata = false;
            CostruisciFrameOnda(true);
            AggiungiEventoTest(QStringLiteral("Sent Test parameters"));
            // The view, the zoom and the acquisition's start each draw the
            // whole chart: drawn once, when the recording has started.
            const clsGraph::RedrawHold hold(g.Grafico);
            g.SetNormalView();
            try {
                g.Grafico.ZoomAll(double(gDurataTest) * 1200);
            } catch (const VbError &) {
                // A run shorter than a second on an empty chart has no span
                // to show yet; the view follows the recording.
            }
            g.m_GrafTestType = TestWave;
            g.CmbUmDeltaReload();
            // The wave command is tried again between the recording's polls
            // until the device acknowledges it.
            AnnounceRecordingExchanges(FrmGrafMng::TestCommandBytes(gTestFrameLen));
            form<FrmGrafMng>().StartGrafico(false);
            LogSamplePeriod();
            m_TempoRif = GetTickCount();
            AvviaSorveglianza();
        }
        break;
    case PhaseWave: {
        const int32_t elapsed = ElapsedMs(m_TempoRif);
        // The device must acknowledge the wave before the run can end well
        // (the watch aborts the run when it does not in time).
        if (!form<FrmGrafMng>().TestCommandOk())
            break;
        if (!m_OndaConfermata) {
            // The device took the wave: the valve moves from now on.
            m_OndaConfermata = true;
            AggiungiEventoTest(QStringLiteral("Wave Test Running"));
        }
        if (elapsed > int64_t(gDurataTest) * 1000 && CampioniDopo(m_TempoRif + uint32_t(int64_t(gDurataTest) * 1000))) {
            // Ended once the recording has reached the run's end.
            m_Stato = PhaseIdle;
            int32_t ev = EvSequenceEnd;
            GestisciEventoTest(*this, ev);
        }
        break;
    }
    default: break;
    }
}

void FrmTestFreq::FermaTest()
{
    gTipoTestInCorso = 0;
    form<FrmGrafMng>().StopGrafico();
    CmdReset->hide();
    AbilitaParametri(false, true);
    m_Stato = PhaseIdle;
    m_TestStatus = Ended;
    MostraInfoTest(*this);
    AggiungiEventoTest(QStringLiteral("Frequency test finished"));
    CostruisciFrameOnda(false);
}

bool FrmTestFreq::AnnullaTest()
{
    if (gTipoTestInCorso != TestWave)
        return false;
    FermaTest();
    AbilitaParametri(true, false);
    AggiungiEventoTest(QStringLiteral("Frequency test aborted"));
    m_Stato = PhaseIdle;
    m_TestStatus = Notstarted;
    return true;
}

// ---- status handlers ----------------------------------------------------------

void FrmTestFreq::EvOnStatusNotstarted(int32_t &evento)
{
    switch (evento) {
    case EvStart: StartTest(); break;
    case EvLoad:
        if (gTipoTestInCorso != 0)
            SegnalaTestInCorso(QStringLiteral(" Test running"));
        else if (CaricaTest())
            m_TestStatus = Loaded;
        break;
    case EvSave: SalvaTest(); break;
    case EvExit:
        ImpostaInServizio(TestWave);
        chiudi(false);
        break;
    case EvReport: NienteDaRiportare(); break;
    default: break;
    }
}

void FrmTestFreq::EvOnStatusRunning(int32_t &evento)
{
    switch (evento) {
    case EvStart: SegnalaTestInCorso(QStringLiteral(" Test already running")); break;
    case EvStop:
        AnnullaTest();
        AbilitaParametri(true, false);
        AggiungiEventoTest(QStringLiteral("Freq. Test Aborted"));
        break;
    case EvSequenceEnd:
        FermaTest();
        SayRunOutcome(QStringLiteral("Freq Test OK"));
        m_TestStatus = Ended;
        break;
    case EvLoad:
    case EvSave:
    case EvReport:
    case EvEdit: FunzioneDisabilitata(); break;
    case EvExit: {
        // A run that ended or was aborted while the question was open
        // stays as it is.
        if (!Chiedi(StopQuestion()))
            break;
        FermaTest();
        AbilitaParametri(true, false);
        AggiungiEventoTest(QStringLiteral("Frequency Test Aborted"));
        m_TestStatus = Notstarted;
        GestisciEventoTest(*this, evento);
        break;
    }
    default: break;
    }
}

QString FrmTestFreq::StopQuestion() const { return kStopQuestion; }

void FrmTestFreq::CreaReport()
{
    CreaReportTest(QStringLiteral("Wave Test "), [] { form<FrmGraf>().SetNormalView(); });
}

// ---- closing and layout ---------------------------------------------------------

void FrmTestFreq::ChiudiForm() { chiudi(false); }

void FrmTestFreq::ChiudiDaBarraTitolo() { chiudi(true); }

void FrmTestFreq::chiudi(bool offerService)
{
    if (!m_Attivato)
        return;
    // The results of an ended run go only after the question, as the
    // other test windows ask on every route that closes them.
    if (m_TestStatus == Ended) {
        if (!m_ResultsSaved && !ChiediCancellazione())
            return;
        CancellaTest();
        m_ResultsSaved = false;
        m_TestStatus = Notstarted;
        AggiornaInterfaccia();
    }
    if (gTipoTestInCorso == TestWave) {
        show();
        if (MsgBoxMessage(kStopQuestion, vbYesNo, QString()) == vbNo)
            return;
        // A run that ended while the question was open is kept as it is;
        // one stopped from the close box is followed by the offer to put
        // the device back in service.
        if (AnnullaTest() && offerService)
            ImpostaInServizio(TestWave);
    }
    FrmGraf &g = form<FrmGraf>();
    if (g.m_GrafTestType == TestWave)
        g.m_GrafTestType = 0;
    hide();
}

void FrmTestFreq::closeEvent(QCloseEvent *e)
{
    if (!closedByUser(*this, *e)) {
        TestWindow::closeEvent(e);
        return;
    }
    // The close box goes through the close request, which may keep the
    // window open for a running test.
    e->ignore();
    ChiudiDaBarraTitolo();
}

// ---- file section, save and load ------------------------------------------------

QStringList FrmTestFreq::ScriviDatiTest()
{
    QStringList l;
    const QLineEdit *boxes[] = {TFreq, TAmpiezza, TNrCicli, TOffset, TStartTime};
    for (size_t i = 0; i < kKeys.size(); ++i)
        l << kKeys[i] + QLatin1Char(' ') + boxes[i]->text();
    return l;
}

void FrmTestFreq::CaricaDatiTest(const QStringList &lines)
{
    int32_t found = 0;
    CaricaDatiTest(lines, found);
}

bool FrmTestFreq::VerificaDatiTest(const QStringList &lines, QString &reason, int32_t &lineNr) const
{
    const clsPar *pars[] = {m_pFreq, m_pAmpiezza, m_pNrCicli, m_pOffset, m_pStartTime};
    reason.clear();
    lineNr = 0;
    LeggiSezioneTestRighe(lines, TestWave, [&](qsizetype index, const QString &line, const QStringList &words) {
        if (lineNr != 0)
            return;
        for (size_t i = 0; i < kKeys.size(); ++i)
            if (line.startsWith(kKeys[i])) {
                // A key without its value is no value: nothing to refuse.
                if (words.size() > 1) {
                    reason = pars[i]->CheckText(words[1]);
                    if (!reason.isEmpty())
                        lineNr = int32_t(index + 1);
                }
                break;
            }
    });
    return lineNr == 0;
}

void FrmTestFreq::CaricaDatiTest(const QStringList &lines, int32_t &TestTypeFound)
{
    // A value the inputs refuse changes nothing: the refusal is said and
    // the fields keep what they show.
    QString refused;
    int32_t refusedLine = 0;
    if (!VerificaDatiTest(lines, refused, refusedLine)) {
        TestTypeFound = LeggiSezioneTest(lines, TestWave, nullptr);
        MsgBoxMessage(refused, vbCritical, QString());
        return;
    }
    QLineEdit *boxes[] = {TFreq, TAmpiezza, TNrCicli, TOffset, TStartTime};
    TestTypeFound = LeggiSezioneTest(lines, TestWave, [&](const QString &line, const QStringList &words) {
        for (size_t i = 0; i < kKeys.size(); ++i)
            if (line.startsWith(kKeys[i])) {
                // A key without its value leaves the field as it is.
                if (words.size() > 1)
                    boxes[i]->setText(words[1]);
                break;
            }
    });
    // The inputs are checked and stored only for a wave file.
    if (TestTypeFound == TestWave)
        LeggiParametri();
}

void FrmTestFreq::SalvaTest()
{
    if (!LeggiParametri())
        return;
    try {
        if (SalvaGrafico(form<FrmGraf>(), TestWave))
            m_ResultsSaved = true;
    } catch (const VbError &e) {
        ErroreInSub(QStringLiteral("SalvaTest"), e.number, e.description);
    }
}

void FrmTestFreq::Ricomincia(int32_t &evento, bool ask)
{
    RestartWithSavedMark(
        m_ResultsSaved, evento, ask, [this] { return ChiediCancellazione(); },
        [this](int32_t &e) { TestWindow::Ricomincia(e, false); });
}

bool FrmTestFreq::CaricaTest()
{
    bool loaded = false;
    try {
        loaded = CaricaFileTest(TestWave);
    } catch (const VbError &e) {
        ErroreInSub(QStringLiteral("CaricaTest"), e.number, e.description);
    }
    if (!loaded)
        return false;
    m_FileCaricato = true;
    m_ResultsSaved = false;
    MostraInfoTest(*this);
    return enoughTestSamples(form<FrmGraf>().Grafico.NumPunti());
}

// ---- report ---------------------------------------------------------------------

bool FrmTestFreq::SaveTestReport(const QString &NomeFile)
{
    FrmGraf &g = form<FrmGraf>();
    const QString crlf = QStringLiteral("\r\n");
    return form<FrmRtf>().ComponiReport(NomeFile, TTestDescription->toPlainText(), [&](FrmRtf &r) {
        ScriviIntestazioneReport(r, QStringLiteral("Wave Test"));
        r.InsertText(QStringLiteral("Test Configuration:") + crlf + crlf);
        r.InsertText(QStringLiteral("Frequency: ") + TFreq->text() + QStringLiteral(" Hz") + crlf);
        r.InsertText(QStringLiteral("Amplitude: ") + TAmpiezza->text() + QStringLiteral("%") + crlf);
        r.InsertText(QStringLiteral("Cycles Nr: ") + TNrCicli->text() + crlf);
        r.InsertText(QStringLiteral("Starting Delay:") + TStartTime->text() + QStringLiteral(" sec") + crlf + crlf +
                     crlf);
        r.InsertText(QStringLiteral("Test Graph:") + crlf + crlf);
        g.Grafico.ZoomAll(16384);
        r.InsertChartPicture();
    });
}

// ---- start-up -------------------------------------------------------------------

void InstallTestFreq()
{
    registerGraphTestSection(
        TestWave, GraphTestSection{[] { return form<FrmTestFreq>().ScriviDatiTest(); },
                                   [](const QStringList &lines) { form<FrmTestFreq>().CaricaDatiTest(lines); },
                                   [](const QStringList &lines, QString &reason, int32_t &line) {
                                       return form<FrmTestFreq>().VerificaDatiTest(lines, reason, line);
                                   }});
    frmGrafHooks().waveFrequency = [] { return form<FrmTestFreq>().GetWaveFrequency(); };
    frmGrafHooks().waveAmplitude = [] { return form<FrmTestFreq>().GetWaveAmplitude(); };
}
