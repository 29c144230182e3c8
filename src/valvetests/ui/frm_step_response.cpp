#include "valvetests/ui/frm_step_response.h"

#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
#include "common/util.h"
#include "common/vb.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/line_plan.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "params/option_texts.h"
#include "params/text_helpers.h"
#include "valvetests/test_samples.h"
#include "valvetests/ui/frm_legenda.h"
#include "valvetests/ui/frm_step_response_debug.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/step_analysis_run.h"
#include "valvetests/ui/step_report.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kColoreErrore = RGB(255, 50, 50);
// A step command's frame: 5 preambles, delimiter, address, command 152,
// byte count, test code, 4 bytes of step, checksum and 2 trailing zeros.
constexpr int32_t kStepFrameLen = 21;

QPushButton *textButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A message of the step test shown as a box only.
void segnala(const QString &text, int32_t style) { SegnalaErrore(text, style, QString(), false, false, true); }

} // namespace

FrmStepResponse::FrmStepResponse(QWidget *parent) : TestWindow(parent)
{
    setObjectName(QStringLiteral("FrmStepResponse"));
    setWindowTitle(QStringLiteral("Step Response Diagnostic"));

    CmdNew = textButton(this, "CmdNew", QStringLiteral("New Test Configuration"));
    CmdHelp = textButton(this, "CmdHelp", QStringLiteral("Help"));
    CmdDebug = textButton(this, "CmdDebug", QStringLiteral("Debug"));
    CkCiclic = new QCheckBox(QStringLiteral("Cyclic"), this);
    CkCiclic->setObjectName(QStringLiteral("CkCiclic"));
    LbCycleCounter = new QLabel(QStringLiteral("1"), this);
    LbCycleCounter->setObjectName(QStringLiteral("LbCycleCounter"));
    LbCycleCounter->setVisible(false);

    // "Inputs": the step table and the dead band.
    ucGrid1 = new ucGrid(TabInputs);
    ucGrid1->setObjectName(QStringLiteral("ucGrid1"));
    LbDeadBand = new QLabel(QStringLiteral("Dead Band"), TabInputs);
    LbDeadBand->setObjectName(QStringLiteral("LbDeadBand"));
    auto *inputs = new QGridLayout(TabInputs);
    inputs->addWidget(ucGrid1, 0, 0, 3, 1);
    inputs->addWidget(LbDeadBand, 0, 1);
    inputs->addWidget(LbValDeadBand, 1, 1);
    inputs->setColumnStretch(0, 1);
    inputs->setRowStretch(2, 1);
    // "Analysis": the results and the transfer curve notice.
    ucGrid2 = new ucGrid(TabAnalysis);
    ucGrid2->setObjectName(QStringLiteral("ucGrid2"));
    TMsgTCurve = new QLineEdit(QStringLiteral("Analysis Not Compatible with Transfer Curve"), TabAnalysis);
    TMsgTCurve->setObjectName(QStringLiteral("TMsgTCurve"));
    TMsgTCurve->setReadOnly(true);
    TMsgTCurve->setVisible(false);
    auto *analysis = new QVBoxLayout(TabAnalysis);
    analysis->addWidget(ucGrid2, 1);
    analysis->addWidget(TMsgTCurve);

    MnuFlex = new QMenu(QStringLiteral("Flex"), this);
    MnuFlex->setObjectName(QStringLiteral("MnuFlex"));
    MnuRAdd = MnuFlex->addAction(QStringLiteral("Add"));
    MnuRInsert = MnuFlex->addAction(QStringLiteral("Insert"));
    MnuRDelete = MnuFlex->addAction(QStringLiteral("Delete"));

    // The grids' design font, in which the column widths fit their headers.
    const GridFont designFont{QStringLiteral("MS Sans Serif"), 8.25, false, false, false, false};
    ucGrid1->setFont(designFont);
    ucGrid2->setFont(designFont);

    connect(CmdNew, &QPushButton::clicked, this, &FrmStepResponse::CmdNew_Click);
    connect(CmdHelp, &QPushButton::clicked, this, &FrmStepResponse::CmdHelp_Click);
    connect(CmdDebug, &QPushButton::clicked, this, &FrmStepResponse::CmdDebug_Click);
    connect(MnuRAdd, &QAction::triggered, this, &FrmStepResponse::MnuRAdd_Click);
    connect(MnuRInsert, &QAction::triggered, this, &FrmStepResponse::MnuRInsert_Click);
    connect(MnuRDelete, &QAction::triggered, this, &FrmStepResponse::MnuRDelete_Click);
    connect(ucGrid1, &ucGrid::MouseDown, this, &FrmStepResponse::ucGrid1_MouseDown);
    connect(ucGrid1, &ucGrid::DataConfirmed, this, [this](int &, int &) { VerificaTabellaSteps(); });

    // Load.
    InizializzaTabellaSteps();
    m_TestStatus = Notstarted;
    CmdDebug->setVisible(InIDE());
    AggiornaInterfaccia();
    m_Attivato = false;
    // Enabled as designed: the first tick finds the sequencer idle and stops it.
    Timer1->start();
}

void FrmStepResponse::DisponiControlliPropri()
{
    // Beside the base's picture buttons (Open ... Graph end at 3650 twips):
    // the text buttons and the cyclic option, each in its design width.
    const int top = twipsToPixels(120), h = twipsToPixels(600);
    int x = CmdGraph->geometry().right() + twipsToPixels(120);
    for (QWidget *c : std::initializer_list<QWidget *>{CmdNew, CmdHelp, CmdDebug}) {
        if (c->isHidden() && c == CmdDebug)
            continue;
        const int w = std::max(c->sizeHint().width(), twipsToPixels(900));
        c->setGeometry(x, top, w, h);
        x += w + twipsToPixels(60);
    }
    CkCiclic->setGeometry(x + twipsToPixels(120), top, CkCiclic->sizeHint().width(), h);
    x += twipsToPixels(120) + CkCiclic->sizeHint().width() + twipsToPixels(60);
    LbCycleCounter->setGeometry(x, top, twipsToPixels(600), h);
}

// ---------------------------------------------------------------- step table

void InizializzaTabellaSteps(GridStore &g)
{
    g.setAutoAddNextRow(false);
    g.setRows(1);
    g.setCols(3);
    g.setRowFixedData(0);
    g.setSizable(false);
    const int32_t widths[] = {85, 97, 115};
    const QString captions[] = {QStringLiteral(" Target Point [%]"), QStringLiteral(" Ramp Time [sec]"),
                                QStringLiteral(" Wait Time [sec]")};
    for (int32_t c = 1; c <= 3; ++c) {
        g.setFldWidth(0, c, widths[c - 1]);
        g.setFldAlign(0, c, 0);
        g.setData(0, c, captions[c - 1]);
    }
}

void FormattaTabellaSteps(GridStore &g)
{
    if (g.Rows() < 2)
        return;
    g.setData(1, 2, QStringLiteral("--"));
    g.setData(1, 0, QStringLiteral(" Start Pos. "));
    for (int32_t r = 1; r <= g.Rows(); ++r) {
        g.setFldAlign(r, 0, 0);
        for (int32_t c = 1; c <= 3; ++c) {
            g.setFldAlign(r, c, 1);
            g.setFldFormat(r, c, QStringLiteral("0.00"));
        }
        if (r >= 2)
            g.setData(r, 0, QStringLiteral(" Step ") + QString::number(r - 1));
    }
}

void FrmStepResponse::InizializzaTabellaSteps() { ::InizializzaTabellaSteps(*ucGrid1); }

void FrmStepResponse::FormattaTabellaSteps() { ::FormattaTabellaSteps(*ucGrid1); }

void FrmStepResponse::VerificaTabellaSteps()
{
    GridStore &g = *ucGrid1;
    if (g.Rows() < 1) {
        MsgBoxMessage(QStringLiteral("Test parameters not defined"), vbCritical, QString());
        return;
    }
    g.setAutoRedraw(false);
    auto value = [&g](int32_t r, int32_t c) -> float {
        // A text that is no number (or too large) is marked like a value out of range.
        const QString t = g.data(r, c);
        if (!IsNumeroPunto(t))
            return 0;
        try {
            return ValPuntoSingle(t);
        } catch (const VbError &) {
            return std::nanf("");
        }
    };
    auto mark = [&g](int32_t r, int32_t c, bool bad, const QString &tip) {
        g.setFldFillColor(r, c, bad ? double(kColoreErrore) : 0);
        g.setFldTooltip(r, c, bad ? tip : QString());
    };
    for (int32_t r = 1; r <= g.Rows(); ++r) {
        const float target = value(r, 1);
        mark(r, 1, !(target >= 0 && target <= 100), QStringLiteral("Range between 0 and 100"));
        if (r >= 2) {
            const double limit = MaxStepRampa(std::fabs(double(target) - double(value(r - 1, 1))));
            const float ramp = value(r, 2);
            mark(r, 2, !(ramp >= 0 && ramp <= limit),
                 QStringLiteral("Range between 0 and ") + Format(limit, QStringLiteral("0.00")));
        }
        const float wait = value(r, 3);
        mark(r, 3, !(wait >= 0 && wait <= 1000), QStringLiteral("Range between 0 and 1000"));
    }
    g.setAutoRedraw(true);
    g.Redraw();
}

bool FrmStepResponse::LeggiStepsOK()
{
    const GridStore &g = *ucGrid1;
    const LetturaSteps r = LeggiSteps(
        g.Rows(), [&g](int32_t row, int32_t col) { return g.data(row, col); }, DatiSteps);
    if (!r.ok) {
        segnala(r.message, vbCritical);
        return false;
    }
    NumSteps = r.count;
    gDurataTest = r.duration;
    return true;
}

void FrmStepResponse::ucGrid1_MouseDown(int Button, int, float x, float y)
{
    if (!m_Editabile || Button != 2 || int(x) != 0)
        return;
    const int32_t r = int32_t(y);
    const int32_t rows = ucGrid1->Rows();
    MnuRAdd->setVisible(true);
    MnuRInsert->setVisible(true);
    MnuRDelete->setVisible(true);
    ucGrid1->setSelectedRow(r);
    // The table holds at most as many rows as the records.
    const bool full = rows >= kMaxStepRows;
    const bool add = !full && (r == rows || rows == 1);
    const bool del = rows > 2 && r > 0;
    const bool ins = !full && r > 0;
    if (!add && !del && !ins)
        return;
    MnuRAdd->setVisible(add);
    MnuRInsert->setVisible(ins);
    MnuRDelete->setVisible(del);
    MnuFlex->popup(QCursor::pos());
}

void FrmStepResponse::MnuRAdd_Click()
{
    if (ucGrid1->Rows() >= kMaxStepRows)
        return;
    ucGrid1->AddRow();
    FormattaTabellaSteps();
}

void FrmStepResponse::MnuRInsert_Click()
{
    if (ucGrid1->Rows() >= kMaxStepRows)
        return;
    try {
        ucGrid1->InsertRow(ucGrid1->SelectedRow());
    } catch (const VbError &) {
        return;
    }
    FormattaTabellaSteps();
}

void FrmStepResponse::MnuRDelete_Click()
{
    try {
        ucGrid1->DeleteRow(ucGrid1->SelectedRow());
    } catch (const VbError &) {
        return;
    }
    FormattaTabellaSteps();
}

// ---------------------------------------------------------------- enabling

void FrmStepResponse::AbilitaModificaParametri(bool bAbilita, bool bCmdEdit)
{
    ucGrid1->setEditable(bAbilita);
    m_Editabile = bAbilita;
    CmdNew->setEnabled(bAbilita);
    form<FrmGraf>().EnableInterface(bAbilita);
    CmdEdit->setVisible(!bAbilita && bCmdEdit);
    ucGrid1->setForeColor(bAbilita ? RGB(0, 0, 0) : RGB(100, 100, 100));
}

void FrmStepResponse::AggiornaInterfaccia()
{
    switch (m_TestStatus) {
    case Notstarted:
        AbilitaModificaParametri(true, false);
        CmdReset->setVisible(false);
        break;
    case Running:
        AbilitaModificaParametri(false, false);
        CmdReset->setVisible(true);
        break;
    case Ended:
    case Loaded:
        AbilitaModificaParametri(false, true);
        CmdReset->setVisible(false);
        break;
    default: break;
    }
}

void FrmStepResponse::DeleteResults()
{
    CancellaTest();
    m_ResultsSaved = false;
    PulisciAnalisi(false);
    AggiungiEventoTest(QStringLiteral("Test Results Erased"));
}

void FrmStepResponse::Ricomincia(int32_t &evento, bool ask)
{
    if (ask && !m_ResultsSaved && !ChiediCancellazione())
        return;
    if (evento == EvLoad) {
        // The results go only once a new file has loaded.
        ApriAlPosto();
        return;
    }
    DeleteResults();
    m_TestStatus = Notstarted;
    // Through InviaEvento: an error in the new status's handler is reported
    // there, and this status's handler ends normally.
    InviaEvento(evento);
}

void FrmStepResponse::PulisciAnalisi(bool bMsgTrCurve)
{
    ucGrid2->setRows(1);
    m_NoFigures.clear();
    TMsgTCurve->setVisible(bMsgTrCurve);
}

// ---------------------------------------------------------------- window

void FrmStepResponse::ChiudiForm()
{
    if (!m_Attivato)
        return;
    InviaEvento(EvExit);
}

QStringList FrmStepResponse::ScriviDatiTest()
{
    return stepSectionLines(stepSectionOf(form<FrmStepGen>(), *ucGrid1, NumSteps));
}

void FrmStepResponse::CaricaDatiTest(const QStringList &lines)
{
    // The whole section is read first: a file of another test changes nothing.
    StepSection s;
    if (parseStepSection(lines, s))
        CaricaSezione(s);
}

void FrmStepResponse::CaricaSezione(const StepSection &s)
{
    m_StepCommandMs.clear();
    ucGrid1->setAutoRedraw(false);
    DeleteResults();
    InizializzaTabellaSteps();
    applyStepSection(s, form<FrmStepGen>(), *ucGrid1);
    // The loaded table is the test's: saved again and analysed as it is.
    NumSteps = ucGrid1->Rows();
    FormattaTabellaSteps();
    VerificaTabellaSteps();
}

bool FrmStepResponse::CaricaTest()
{
    FrmGraf &g = form<FrmGraf>();
    if (!CaricaFileTest(TestStepResponse))
        return false;
    m_FileCaricato = true;
    m_ResultsSaved = false;
    MostraInfoTest(*this);
    if (!enoughTestSamples(g.Grafico.NumPunti()))
        return false;
    EseguiAnalisi();
    return true;
}

void FrmStepResponse::SalvaTest()
{
    FrmGraf &g = form<FrmGraf>();
    g.m_Description = TTestDescription->toPlainText();
    if (SalvaGrafico(g, TestStepResponse))
        m_ResultsSaved = true;
}

void FrmStepResponse::TempNew()
{
    if (m_TestStatus == Ended && !m_ResultsSaved && !ChiediCancellazione())
        return;
    MostraGeneratore();
}

void FrmStepResponse::CmdNew_Click()
{
    InviaEvento(EvEdit);
    if (m_TestStatus == Notstarted)
        MostraGeneratore();
}

void FrmStepResponse::CmdHelp_Click() { MostraLegenda(); }

void FrmStepResponse::CmdDebug_Click() { MostraDebug(); }

// ---------------------------------------------------------------- status handlers

void FrmStepResponse::EvOnStatusNotstarted(int32_t &evento)
{
    switch (evento) {
    case EvStart:
        if (TestInCorso())
            SegnalaTestInCorso(QStringLiteral(" Test already running"));
        else
            AvviaDaUtente();
        break;
    case EvLoad:
        if (TestInCorso())
            SegnalaTestInCorso(QStringLiteral(" Test running"));
        else if (CaricaTest())
            m_TestStatus = Loaded;
        break;
    case EvSave:
        if (LeggiStepsOK())
            SalvaTest();
        break;
    case EvExit:
        ImpostaInServizio(TestStepResponse);
        hide();
        break;
    case EvReport: NienteDaRiportare(); break;
    default: break;
    }
}

void FrmStepResponse::EvOnStatusRunning(int32_t &evento)
{
    switch (evento) {
    case EvStart: SegnalaTestInCorso(QStringLiteral(" Test already running")); break;
    case EvStop: InterrompiTest(); break;
    case EvSequenceEnd:
        FermaTest();
        SayRunOutcome(QStringLiteral("Step Response Test OK"));
        m_TestStatus = Ended;
        break;
    case EvLoad:
    case EvSave:
    case EvReport:
    case EvEdit: FunzioneDisabilitata(); break;
    case EvExit: {
        // A run that ended or was aborted while the question was open
        // keeps the state it reached.
        if (!Chiedi(StopQuestion()))
            break;
        FermaTest();
        AbilitaModificaParametri(true, false);
        AggiungiEventoTest(QStringLiteral("Step Response Aborted"));
        m_TestStatus = Notstarted;
        InviaEvento(evento);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------- the run

void FrmStepResponse::AvviaDaUtente()
{
    CmdReset->setVisible(true);
    AbilitaModificaParametri(false, false);
    // The table is read and checked before anything is written: a table
    // refused never leaves the device switched to manual mode.
    bool ok = LeggiStepsOK();
    if (ok) {
        // What the step command cannot carry is refused before the run.
        const QString bad = VerificaStepsInviabili(DatiSteps, NumSteps);
        if (!bad.isEmpty()) {
            segnala(bad, vbCritical);
            ok = false;
        }
    }
    ok = ok && ConfirmStepWaitsForLine();
    ok = ok && ImpostaManuale(TestStepResponse) && VerificaLinearita() && ConfermaDurataTest() && AvviaTest();
    if (!ok) {
        AbilitaModificaParametri(true, false);
        CmdReset->setVisible(false);
        return;
    }
    m_TestStatus = Running;
    gTipoTestInCorso = TestStepResponse;
    LbCycleCounter->setText(QStringLiteral("1"));
    LbCycleCounter->setVisible(CkCiclic->isChecked());
}

QString FrmStepResponse::StepsTooShortForLine() const
{
    const FrmGrafMng &mng = form<FrmGrafMng>();
    const int32_t commandBytes = FrmGrafMng::TestCommandBytes(kStepFrameLen);
    // The figure named holds for every run on this line, whatever turns it
    // measures meanwhile: the longest period the plan may take for the
    // recording, and the step command's time on the line at the slowest
    // turn that still fits between two polls at that period (a slower line
    // would make the plan take a longer period still).
    const LinePlan plan = mng.Plan();
    const double period = mng.LargestPlannedPeriodMs();
    // A step may reach the device the command's time later than the next
    // one, shortening its plateau.
    const double commandMs = plan.longestCommandMs(period, FrmGrafMng::PollBytes(), commandBytes);
    const double shortest = LinePlan::shortestStepWaitMs(period, commandMs);
    QStringList rows;
    float wait = 0;
    for (int32_t i = 1; i < NumSteps && i < kMaxStepRows; ++i) {
        // The wait as typed (single precision: 6.1 is 6.0999999): a wait
        // of the figure named is long enough.
        if (double(DatiSteps[size_t(i)].WaitTime) * 1000 < shortest - 0.5) {
            rows << QString::number(i);
            wait = std::min(wait == 0 ? DatiSteps[size_t(i)].WaitTime : wait, DatiSteps[size_t(i)].WaitTime);
        }
    }
    if (rows.isEmpty())
        return QString();
    const auto sec = [](double ms) { return Format(ms / 1000.0, QStringLiteral("0.0")) + QStringLiteral(" s"); };
    const QString which = rows.size() == 1 ? QStringLiteral("Step ") + rows[0]
                                           : QStringLiteral("Steps ") + rows.mid(0, rows.size() - 1).join(QStringLiteral(", ")) +
                                                 QStringLiteral(" and ") + rows.last();
    return which + (rows.size() == 1 ? QStringLiteral(" waits ") : QStringLiteral(" wait ")) + sec(wait * 1000.0) +
           QStringLiteral(": the step analysis needs a wait of at least ") + sec(shortest) + QStringLiteral(" on ") +
           (FrmGrafMng::ModemLine() ? QStringLiteral("the HART modem") : QStringLiteral("the RS232 line")) +
           QStringLiteral(" (") + QString::number(LinePlan::kPlateauSamples) + QStringLiteral(" samples at up to ") +
           Format(period, QStringLiteral("0.0")) + QStringLiteral(" ms after the ") +
           QString::number(LinePlan::kPlateauUncounted + 1) +
           QStringLiteral(" the step's start takes, a settled last second and up to ") +
           Format(commandMs, QStringLiteral("0")) +
           QStringLiteral(" ms for the step command on the line); without it the step shows no settled figures.");
}

bool FrmStepResponse::ConfirmStepWaitsForLine()
{
    return ConfirmRunDespite(StepsTooShortForLine());
}

bool FrmStepResponse::CurvaLineare()
{
    const int16_t v = GetCmbCfgParamValue(26);
    return v == 0 || v == 15;
}

bool FrmStepResponse::VerificaLinearita()
{
    if (CurvaLineare())
        return true;
    return MsgBoxMessage(QStringLiteral("Transfer Function not linear. Analysis will") + gCrLf +
                             QStringLiteral(" not be done. Continue?"),
                         vbYesNo, QString()) == vbYes;
}

bool FrmStepResponse::AvviaTest()
{
    if (m_Stato != Idle) {
        m_TimeStamp = GetTickCount();
        gUltimaPosTest = gActPosition;
        return true;
    }
    ListEvents->clear();
    AggiungiEventoTest(QStringLiteral("Step Response Test Started"));
    AggiungiEventoTest(QStringLiteral("Test Duration: ") + Format(gDurataTest, QStringLiteral("0")) +
                       QStringLiteral("sec"));
    CalcolaPosizioneIniziale();
    m_StepCorrente = 0;
    if (!InviaPosizioneIniziale()) {
        MsgBoxMessage(QStringLiteral("Test Not Started"), vbCritical, QString());
        AggiungiEventoTest(QStringLiteral("Test Aborted"));
        return false;
    }
    AggiungiEventoTest(QStringLiteral("Moving to Start Position"));
    m_TimeStamp = GetTickCount();
    AvviaSorveglianza(true);
    m_Stato = ToStart;
    Timer1->start();
    gTipoTestInCorso = TestStepResponse;
    if (formLoaded<frmMain>())
        AggiornaStatoPrincipale();
    m_TimeStamp = GetTickCount();
    gUltimaPosTest = gActPosition;
    return true;
}

bool FrmStepResponse::CalcolaPosizioneIniziale()
{
    LimitiPosizione limits;
    if (formLoaded<frmMain>()) {
        frmMain &m = form<frmMain>();
        limits.lowerText = m.TCfg_Param(77)->text();
        limits.upperText = m.TCfg_Param(78)->text();
        limits.lowerMode = m.CmbCfg_Param(79)->currentIndex();
        limits.upperMode = m.CmbCfg_Param(80)->currentIndex();
    }
    m_PosIniziale = ::PosizioneIniziale(DatiSteps[0].Target, limits);
    AggiungiEventoTest(QStringLiteral("Input Start:") + Format(m_PosIniziale, QStringLiteral("0.00")));
    return true;
}

bool FrmStepResponse::InviaPosizioneIniziale()
{
    m_TargetPrecedente = DatiSteps[0].Target;
    // The set-point is a whole number of hundredths of a percent.
    const int32_t sp = CLng(double(DatiSteps[0].Target) * 100);
    const bool ok = SendCommand(130, 129, QString::number(sp), kTestTries);
    DebugLabel1(QStringLiteral("0"));
    return ok;
}

void FrmStepResponse::Timer1_Tick()
{
    SequenzaStep();
    DebugProcState(m_Stato);
}

void FrmStepResponse::SequenzaStep()
{
    switch (m_Stato) {
    case Idle: Timer1->stop(); break;
    case ToStart:
        if (WatchRun())
            break;
        if (std::fabs(gActPosition - m_PosIniziale) < 1.0f) {
            m_Stato = Settling;
            m_TimeStamp = GetTickCount();
            AggiungiEventoTest(QStringLiteral("Actuator Arrived in Start Position"));
            AggiungiEventoTest(QStringLiteral("Waiting"));
        } else if (ElapsedMs(m_TimeStamp) > 10000 && std::fabs(gActPosition - gUltimaPosTest) < 1.0f) {
            // Idle first: no later tick repeats the message while it is shown.
            m_Stato = Idle;
            MsgBoxMessage(QStringLiteral("Actuator Unable to go to start position: Test Aborted"), vbCritical,
                          QString());
            if (m_TestStatus == Running)
                InviaEvento(EvStop);
        }
        break;
    case Settling:
        if (ElapsedMs(m_TimeStamp) <= 1000 * double(DatiSteps[0].StepTime)) {
            // Waiting at the start point: the device is watched; the tick
            // that starts the recording polls nothing, so that the start
            // point's time is not lengthened.
            WatchRun();
        } else {
            AvviaRegistrazione();
            // The recording ends with the last step's time.
            form<FrmGrafMng>().FineRegistrazione(InizioStepMs(DatiSteps, NumSteps));
            m_Stato = GraphStarted;
            AvviaSorveglianza();
            MostraInfoTest(*this);
        }
        break;
    case GraphStarted:
    case Stepping: {
        if (WatchRun())
            break;
        // Each step is timed on the recording's own clock, the samples'
        // times: step 1 at 2 s, each next one its step time after the
        // previous step's own time (InizioStepMs), as late as the commands
        // before it went out, so that each plateau keeps its time. The
        // command is handed to the acquisition shortly before, which sends
        // it at that time; the recording ends the last step's time after it.
        FrmGrafMng &m = form<FrmGrafMng>();
        // Once the step's command is acknowledged, the lateness it went
        // out with is known: its instant on the recording's clock.
        if (m_Stato == Stepping && m.TestCommandOk() && m_StepCorrente > 0 &&
            size_t(m_StepCorrente) < m_StepCommandMs.size() && std::isnan(m_StepCommandMs[size_t(m_StepCorrente)]))
            m_StepCommandMs[size_t(m_StepCorrente)] = InizioStepMs(DatiSteps, m_StepCorrente) + m.CommandLatenessMs();
        int16_t next = m_Stato == GraphStarted ? 1 : int16_t(m_StepCorrente + 1);
        const double at = InizioStepMs(DatiSteps, next) + m.CommandLatenessMs();
        m.FineRegistrazione(InizioStepMs(DatiSteps, NumSteps) + m.CommandLatenessMs());
        if (next >= NumSteps) {
            // The run ends as finished only once the recording has reached
            // the last step's end (the watch above aborts it if the samples
            // do not come back).
            if (m.UltimoCampioneMs() >= at)
                FineSequenza();
            break;
        }
        if (!m.TestCommandOk() || m.TempoRegistrazione() < at - m.CommandLeadMs(Timer1->interval()))
            break;
        m.PianificaComandoTest(at);
        if (CostruisciFrameStep(next)) {
            // Said when the command goes on the line, not at the hand-over:
            // a stop before its time leaves it unsent and unsaid.
            m.WhenTestCommandGoesOut(
                [this, next] { AggiungiEventoTest(QStringLiteral("Moving to step ") + QString::number(next)); });
            m.ContinuaGrafico();
        } else if (m_Stato == GraphStarted) {
            break; // the next tick tries again
        }
        // A step whose command could not be built is passed over.
        m_StepCorrente = next;
        m_Stato = Stepping;
        break;
    }
    }
}

void FrmStepResponse::AvviaRegistrazione()
{
    // The recording starts first: it empties the chart, so that the view
    // and the zoom redraw an empty chart instead of the previous pass's
    // samples (this is the sequencer's heaviest tick).
    FrmGraf &g = form<FrmGraf>();
    // Emptying, the view and the zoom each draw the whole chart: drawn
    // once, at the end.
    const clsGraph::RedrawHold hold(g.Grafico);
    // Each step waits for the one before to be acknowledged: a command left
    // unanswered by an aborted run would hold this run at its start point.
    form<FrmGrafMng>().AnnullaComandoTest();
    m_StepCommandMs.assign(size_t(kMaxStepRows), std::numeric_limits<double>::quiet_NaN());
    // The step commands go between the recording's polls.
    AnnounceRecordingExchanges(FrmGrafMng::TestCommandBytes(kStepFrameLen));
    form<FrmGrafMng>().StartGrafico(false);
    LogSamplePeriod();
    g.CmdNormalView_Click();
    g.Grafico.ZoomAll(double(gDurataTest) * 1000);
}

// What the loss watch looks at in each phase of the run: the polls on the
// way to the start point and while the valve settles there, then the
// samples of the recording, and once a step was sent its acknowledgement.
TestWindow::Watched FrmStepResponse::WatchedNow() const
{
    switch (m_Stato) {
    case ToStart:
    case Settling: return Watched::PollCycle;
    case GraphStarted: return Watched::Samples;
    case Stepping: return Watched::SamplesAndAcknowledgement;
    case Idle: break;
    }
    return Watched::Nothing;
}

void FrmStepResponse::HaltSequence(DeviceLeft) { m_Stato = Idle; }

void FrmStepResponse::FineSequenza()
{
    if (CkCiclic->isChecked()) {
        RiavviaCiclo();
        return;
    }
    m_Stato = Idle;
    form<FrmGrafMng>().StopGrafico();
    AggiungiEventoTest(QStringLiteral("Graph Stopped"));
    Timer1->stop();
    EseguiAnalisi();
    DebugLabel1(QStringLiteral("fine"));
    InviaEvento(EvSequenceEnd);
}

bool FrmStepResponse::CostruisciFrameStep(int16_t &step)
{
    if (step < 0 || step >= kMaxStepRows)
        return false;
    const DatiStep &s = DatiSteps[size_t(step)];
    const StepCommandValues v = CalcolaComandoStep(s.Target, m_TargetPrecedente, s.RampTime);
    if (v.rampCapped)
        AggiungiEventoTest(QStringLiteral("Warning: Step Time set to max"));
    const auto payload = PayloadComandoStep(v);
    if (!InviaComandoTest(kTestCodeStep, payload))
        return false;
    m_TargetPrecedente = s.Target;
    DebugLabel1(QString::number(step));
    return true;
}

void FrmStepResponse::FermaTest()
{
    gTipoTestInCorso = 0;
    m_Stato = Idle;
    form<FrmGrafMng>().StopGrafico();
    // The steps moved the device's set-point with the test command, which
    // no parameter answer echoes: the set-point shown is the one the device
    // reported last.
    ShowSetPoint(double(gReqPosition) * 100);
    MostraInfoTest(*this);
    // The main window's controls locked for the run are given back.
    if (formLoaded<frmMain>())
        AggiornaStatoPrincipale();
}

void FrmStepResponse::InterrompiTest()
{
    FermaTest();
    AbilitaModificaParametri(true, false);
    AggiungiEventoTest(QStringLiteral("Step Response Aborted"));
    m_TestStatus = Notstarted;
    m_Stato = Idle;
}

void FrmStepResponse::RiavviaCiclo()
{
    form<FrmGrafMng>().StopGrafico();
    AggiungiEventoTest(QStringLiteral("Graph Stopped"));
    DeleteResults();
    m_Stato = Idle;
    if (!AvviaTest()) {
        // The start point could not be written: the run ends as aborted,
        // never left running with the sequencer idle.
        InterrompiTest();
        AggiornaInterfaccia();
        return;
    }
    LbCycleCounter->setText(QString::number(int64_t(Val(LbCycleCounter->text())) + 1));
}

// ---------------------------------------------------------------- analysis, report, debug panel
// The analysis (EseguiAnalisi), the report flow and its document
// (CreaReport, SaveTestReport), the analysis definitions window
// (MostraLegenda) and the debug panel (MostraDebug and its two labels) are
// filled here by their modules; until then they do nothing.

void FrmStepResponse::EseguiAnalisi()
{
    StepAnalysisWindow w{DatiSteps,
                         NumSteps,
                         RisultatiStep,
                         *ucGrid2,
                         m_BandaMorta,
                         [this] { return LeggiStepsOK(); },
                         [this](bool msg) { PulisciAnalisi(msg); },
                         &m_NoFigures,
                         m_StepCommandMs};
    EseguiAnalisiStep(w);
}

void FrmStepResponse::CreaReport()
{
    CreaReportTest(QStringLiteral("Step Response "), [] { form<FrmGraf>().SetNormalView(); });
}

// The report flow's last steps as well: the ".rtf" name rule and the
// device's diagnostic report beside the report.
bool FrmStepResponse::SaveTestReport(const QString &NomeFile)
{
    return ScriviReportStep(NomeFile, {DatiSteps, NumSteps, *ucGrid2, TTestDescription->toPlainText(), m_NoFigures});
}

void FrmStepResponse::MostraLegenda()
{
    FrmLegenda &w = form<FrmLegenda>();
    w.show();
    w.raise();
    w.activateWindow();
}

namespace {
// The debug panel, with the window's operations installed.
FrmStepResponseDebug &pannelloDebug()
{
    FrmStepResponseDebug &d = form<FrmStepResponseDebug>();
    if (!d.Operazioni_.EseguiAnalisi) {
        d.Operazioni_.LeggiStepsOK = [] { return form<FrmStepResponse>().LeggiStepsOK(); };
        d.Operazioni_.DeleteResults = [] { form<FrmStepResponse>().DeleteResults(); };
        d.Operazioni_.EseguiAnalisi = [] { form<FrmStepResponse>().EseguiAnalisi(); };
        d.Operazioni_.ZoomSuStep = [](int32_t n) {
            FrmStepResponse &w = form<FrmStepResponse>();
            ZoomSuStepGrafico(w.DatiSteps, w.NumSteps, n);
        };
    }
    return d;
}
} // namespace

void FrmStepResponse::MostraDebug()
{
    FrmStepResponseDebug &d = pannelloDebug();
    d.show();
    d.raise();
    d.activateWindow();
}

void FrmStepResponse::DebugLabel1(const QString &text) { pannelloDebug().Label1->setText(text); }

void FrmStepResponse::DebugProcState(int32_t state) { pannelloDebug().LbProcState->setText(QString::number(state)); }

// ---------------------------------------------------------------- step generator

StepGenResult FrmStepResponse::StepGenerate()
{
    StepGenValues v;
    const StepGenResult r =
        ::StepGenerate(form<FrmStepGen>(), *ucGrid1,
                       StepTableSetup{[this] { InizializzaTabellaSteps(); }, [this] { FormattaTabellaSteps(); }}, &v);
    if (r == StepGenResult::Generated)
        NumSteps = v.rows;
    return r;
}

void FrmStepResponse::MostraGeneratore()
{
    FrmStepGen &gen = form<FrmStepGen>();
    gen.StepGenerateHook = [this] { return StepGenerate(); };
    gen.exec();
}

// ---------------------------------------------------------------- registration

void InstallStepResponse()
{
    registerStepSection(
        [] {
            FrmStepResponse &w = form<FrmStepResponse>();
            return stepSectionOf(form<FrmStepGen>(), *w.ucGrid1, w.NumSteps);
        },
        [](const StepSection &s) { form<FrmStepResponse>().CaricaSezione(s); });
}
