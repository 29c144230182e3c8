/*
 * Builds and runs the frequency test window: the valve is moved to an offset, then the device is
 * told to swing it in a wave while the chart records. The five inputs live in clsPar objects tied
 * to text boxes, and LeggiParametri must succeed before their values are used for a run. Timer1
 * steps the sequencer in m_Stato, whose outcome goes as an event to the EvOnStatus methods, and
 * these move m_TestStatus. The shared gTipoTestInCorso keeps two tests from running at once, so a
 * run that ends must clear it. The remaining code saves, loads and reports the test.
 */
#include "tests/ui/frm_test_freq.h"

#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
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
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/text_helpers.h"
#include "platform/nm_conv.h"
#include "tests/ui/frm_rtf.h"
#include "tests/ui/frm_test_log.h"
#include "tests/ui/test_commands.h"
#include "tests/ui/test_module.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <array>
#include <cmath>

namespace {

constexpr int kTickMs = 250;
constexpr int32_t kArrivalWindowMs = 10000; // the valve must have moved 1 % by then
constexpr int32_t kAckTimeOutMs = 2000;     // the wave command's acknowledgement
constexpr int16_t kParModo = 18;
constexpr int16_t kCmdWriteLong = 130;
constexpr int32_t kCodeSetPoint = 129;
constexpr int16_t kTries = 5;

// Travel modes of the close and open point lists.
constexpr int kModeLimit = 1;
constexpr int kModeCutOff = 2;

const QString kDeleteQuestion = QStringLiteral("This will delete actual test results, continue?");
const QString kStopQuestion = QStringLiteral("Stop Frequency Test ?");
const QString kDisabled = QStringLiteral("Function Disabled, Test is Running");

// The section's keys, in the order of the fields.
const std::array<QString, 5> kKeys = {QStringLiteral("#FREQ="), QStringLiteral("#AMPLI="),
                                      QStringLiteral("#NCYCLES="), QStringLiteral("#OFFSET="),
                                      QStringLiteral("#DELAY=")};
const QString kTestTypeKey = QStringLiteral("#TESTTYPE=");

// Gives RunStateReset a function that empties the report dialog hook, so that a replaced dialog
// does not outlast the reset.
RunStateReset resetDialogHook([] { FrmTestFreq::reportDialogHook() = nullptr; });

// "Medium Date" and "Long Time" of the report: "dd-MMM-yy", "hh:mm:ss".
QString mediumDate(double serial)
{
    // The English locale fixes the month names, whatever language the system uses.
    return QLocale(QLocale::English).toString(dateTimeOfDaySerial(serial), QStringLiteral("dd-MMM-yy"));
}
QString longTime(double serial)
{
    // HH counts 24 hours, so three in the afternoon prints as 15:00:00.
    return QLocale(QLocale::English).toString(dateTimeOfDaySerial(serial), QStringLiteral("HH:mm:ss"));
}

// These buttons have no caption, so the tooltip is the only text that tells the user what they do.
QPushButton *pictureButton(QWidget *parent, const char *name, const char *icon, const char *tip)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(LoadResIcon(QString::fromLatin1(icon)));
    b->setIconSize(QSize(28, 28));
    b->setToolTip(QString::fromLatin1(tip));
    b->setFixedSize(twipsToPixels(600), twipsToPixels(600));
    return b;
}

QLabel *label(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    return l;
}

// Takes the name from the test that is running now, so it is meant to be called only while
// gTipoTestInCorso is not 0.
void busyMessage(const QString &tail)
{
    SegnalaErrore(NomeTipoTest(gTipoTestInCorso) + tail, vbExclamation, QString(), false, false, true);
}

} // namespace

// A test or a caller can set a function here that stands in for the save dialog. The static inside
// the function is created at first use, so other static objects can reach it during start-up.
std::function<QString(QFileDialog &)> &FrmTestFreq::reportDialogHook()
{
    static std::function<QString(QFileDialog &)> h;
    return h;
}

// Places the tab widget, the lower buttons and the event list without a layout; DisponiControlli
// computes their positions. The notes, header and dead band widgets exist beforehand and are only
// given a parent here.
FrmTestFreq::FrmTestFreq(QWidget *parent) : TestWindow(parent)
{
    setObjectName(QStringLiteral("FrmTestFreq"));
    setWindowTitle(QStringLiteral("Frequency Test"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    resize(twipsToPixels(10500), twipsToPixels(8000));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->move(twipsToPixels(350), twipsToPixels(200));

    // "Inputs": the five inputs and the dead band.
    auto *inputs = new QWidget;
    auto *grid = new QGridLayout(inputs);
    // Takes the member pointers by reference and so fills them in. The boxes must exist before
    // InizializzaParametri, which ties them to the parameters.
    auto field = [&](QLineEdit *&edit, QLabel *&lb, const char *name, const char *caption, int row) {
        lb = label(inputs, QString::fromLatin1(caption));
        edit = new QLineEdit(inputs);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(twipsToPixels(1100));
        grid->addWidget(lb, row, 0);
        grid->addWidget(edit, row, 1);
    };
    field(TFreq, LbFreq, "TFreq", "Frequency [Hz]", 0);
    field(TAmpiezza, LbAmpiezza, "TAmpiezza", "Amplitude [%]", 1);
    field(TNrCicli, LbNrCicli, "TNrCicli", "Cycles Nr.", 2);
    field(TOffset, LbOffset, "TOffset", "Offset [%]", 3);
    field(TStartTime, LbStartTime, "TStartTime", "Starting Delay [sec]", 4);
    LbDeadBand = label(inputs, QStringLiteral("Dead Band"));
    LbValDeadBand->setParent(inputs);
    LbValDeadBand->setFrameShape(QFrame::Panel);
    LbValDeadBand->setFrameShadow(QFrame::Sunken);
    LbValDeadBand->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbValDeadBand->setFixedWidth(twipsToPixels(1100));
    grid->addWidget(LbDeadBand, 5, 0);
    grid->addWidget(LbValDeadBand, 5, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);
    SSTab1->addTab(inputs, QStringLiteral("Inputs"));

    // "Analysis": the wave test has none.
    SSTab1->addTab(new QWidget, QStringLiteral("Analysis"));
    // Hidden but not left out: the General tab keeps index 2, on which DisponiControlli relies.
    SSTab1->setTabEnabled(1, false);
    SSTab1->setTabVisible(1, false);

    // "General": the recorded test's header and the notes.
    auto *general = new QWidget;
    auto *header = new QWidget(general);
    header->setObjectName(QStringLiteral("Header"));
    auto *hg = new QGridLayout(header);
    // Moves an existing label into the header grid; span makes the long texts cover four columns.
    auto value = [&](QLabel *lb, int row, int col, int span = 1) {
        lb->setParent(header);
        lb->setFrameShape(QFrame::Panel);
        lb->setFrameShadow(QFrame::Sunken);
        lb->setMinimumWidth(twipsToPixels(1500));
        hg->addWidget(lb, row, col, 1, span);
    };
    hg->addWidget(label(header, QStringLiteral(" Date")), 0, 0);
    value(LbDate, 0, 1);
    hg->addWidget(label(header, QStringLiteral(" Time")), 1, 0);
    hg->addWidget(label(header, QStringLiteral("Start")), 1, 1, Qt::AlignRight);
    value(LbSTime, 1, 2);
    hg->addWidget(label(header, QStringLiteral("End")), 1, 3, Qt::AlignRight);
    value(LbETime, 1, 4);
    hg->addWidget(label(header, QStringLiteral(" Tag")), 2, 0);
    value(LbTag, 2, 1, 4);
    hg->addWidget(label(header, QStringLiteral(" Serial#")), 3, 0);
    value(LbSerialNumber, 3, 1, 4);
    hg->addWidget(label(header, QStringLiteral(" Descriptor")), 4, 0);
    value(LbDesc, 4, 1, 4);
    hg->addWidget(label(header, QStringLiteral(" Message")), 5, 0);
    value(LbMessage, 5, 1, 4);
    header->move(twipsToPixels(240), twipsToPixels(60));
    LbNotes = label(general, QStringLiteral("Test  Notes:"));
    LbNotes->move(twipsToPixels(480), twipsToPixels(2400));
    TTestDescription->setParent(general);
    TTestDescription->move(twipsToPixels(480), twipsToPixels(2700));
    SSTab1->addTab(general, QStringLiteral("General"));

    CmdStart = pictureButton(this, "CmdStart", "START", "Start Test");
    CmdReset = pictureButton(this, "CmdReset", "STOP", "Stop Test");
    CmdLogTest = pictureButton(this, "CmdLogTest", "LOG", "Test Log");
    CmdEsc = pictureButton(this, "CmdEsc", "EXIT", "Exit");
    // The file and view commands stand in the tab bar's corner, seen from
    // every tab.
    auto *corner = new QWidget(SSTab1);
    auto *ch = new QHBoxLayout(corner);
    ch->setContentsMargins(0, 0, 0, 2);
    ch->setSpacing(2);
    CmdLoad = pictureButton(corner, "CmdLoad", "OPEN", "Open Test");
    CmdSave = pictureButton(corner, "CmdSave", "SAVE", "Save Test");
    CmdSaveReport = pictureButton(corner, "CmdSaveReport", "REPORT", "Create Test Report");
    CmdEdit = pictureButton(corner, "CmdEdit", "TESTEDIT", "Edit Test Parameters");
    CmdGraph = pictureButton(corner, "CmdGraph", "GRAPH", "Graph");
    for (QPushButton *b : {CmdLoad, CmdSave, CmdSaveReport, CmdEdit, CmdGraph})
        ch->addWidget(b);
    SSTab1->setCornerWidget(corner, Qt::TopRightCorner);
    ListEvents->setParent(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Fires once per start, so Timer1_Timer has to start it again for each further step.
    Timer1->setSingleShot(true);
    Timer1->setInterval(kTickMs);

    connect(CmdStart, &QPushButton::clicked, this, &FrmTestFreq::CmdStart_Click);
    connect(CmdReset, &QPushButton::clicked, this, &FrmTestFreq::CmdReset_Click);
    connect(CmdLoad, &QPushButton::clicked, this, &FrmTestFreq::CmdLoad_Click);
    connect(CmdSave, &QPushButton::clicked, this, &FrmTestFreq::CmdSave_Click);
    connect(CmdEsc, &QPushButton::clicked, this, &FrmTestFreq::CmdEsc_Click);
    connect(CmdSaveReport, &QPushButton::clicked, this, &FrmTestFreq::CmdSaveReport_Click);
    connect(CmdEdit, &QPushButton::clicked, this, &FrmTestFreq::CmdEdit_Click);
    connect(CmdLogTest, &QPushButton::clicked, this, &FrmTestFreq::CmdLogTest_Click);
    connect(CmdGraph, &QPushButton::clicked, this, &FrmTestFreq::CmdGraph_Click);
    connect(Timer1, &QTimer::timeout, this, &FrmTestFreq::Timer1_Timer);
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { DisponiControlli(); });

    // Runs before AggiornaInterfaccia, so the boxes already show their start values when the
    // controls are set.
    InizializzaParametri();
    m_TestStatus = Notstarted;
    AggiornaInterfaccia();
    DisponiControlli();
    // No close request is acted on until the window has been shown or activated.
    m_Attivato = false;
}

// ---- inputs -------------------------------------------------------------------

void FrmTestFreq::InizializzaParametri()
{
    struct Setup {
        // A reference to the member pointer: the assignment in the loop below reaches the member
        // itself, although the table is const.
        clsPar *&par;
        QLineEdit *box;
        double lo, hi, factor;
        const char *format;
        const char *name;
        double value;
    };
    // Limits times factor show what has to fit in the single byte each input takes in the wave
    // command: 10 * 10 = 100 for the frequency and 255 * 1 = 255 for the cycles.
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
    // Writes the start values to the boxes, which are empty until then.
    MostraParametri();
}

void FrmTestFreq::MostraParametri()
{
    for (clsPar *p : {m_pFreq, m_pAmpiezza, m_pNrCicli, m_pOffset, m_pStartTime})
        p->WriteVal();
}

// Reads the boxes in order and stops at the first one refused, so later inputs keep their older
// values. On success it also renews the duration, the expected start position and the notes held
// by the chart window; starting, saving and loading depend on these.
bool FrmTestFreq::LeggiParametri()
{
    for (clsPar *p : {m_pFreq, m_pAmpiezza, m_pNrCicli, m_pOffset, m_pStartTime})
        if (!p->ReadVal())
            return false;
    // The wave time plus the delay twice: 4 cycles at 1 Hz with a delay of 5 give 4 + 10 = 14
    // seconds. The result is whole seconds, so 1 cycle at 10 Hz without delay gives 0. The
    // division relies on the lower limit of 0.1 for the frequency.
    gDurataTest = CLng(m_pNrCicli->PhValue() / m_pFreq->PhValue() + 2 * m_pStartTime->PhValue());
    CalcolaPosizioneIniziale();
    form<FrmGraf>().m_Description = TTestDescription->toPlainText();
    return true;
}

// Works out where the valve will really stand for the chosen offset, given the close and open
// points of the configuration. The result is used for the arrival check only; the command carries
// the offset itself.
void FrmTestFreq::CalcolaPosizioneIniziale()
{
    frmMain &m = form<frmMain>();
    auto point = [&m](int i) {
        const QString t = m.TCfg_Param(i)->text();
        // A text that is not a number counts as 0.
        return IsNumeroPunto(t) ? ValPunto(t) : 0.0;
    };
    const double closePoint = point(77), openPoint = point(78);
    const int closeMode = m.CmbCfg_Param(79)->currentIndex();
    const int openMode = m.CmbCfg_Param(80)->currentIndex();
    double start = std::clamp(m_pOffset->PhValue(), 0.0, 100.0);
    // With an offset of 95 and an open point of 90, the limit mode gives 90 and the cut-off mode
    // 100. In any other mode the point has no effect.
    if (openMode == kModeLimit && start > openPoint)
        start = openPoint;
    else if (openMode == kModeCutOff && start > openPoint)
        start = 100;
    // The mirror case at the closed end: an offset of 3 with a close point of 5 becomes 5 in limit
    // mode and 0 in cut-off mode.
    if (closeMode == kModeLimit && start < closePoint)
        start = closePoint;
    else if (closeMode == kModeCutOff && start < closePoint)
        start = 0;
    m_PosIniziale = float(start);
    AggiungiEventoTest(QStringLiteral("Input Start:") + Format(m_PosIniziale, QStringLiteral("0.00")));
}

// Locks the inputs and the chart window together. The Edit button shows only for a locked test
// that the user may give up, so not during a run.
void FrmTestFreq::AbilitaParametri(bool editable, bool reviewable)
{
    for (QLineEdit *e : {TFreq, TAmpiezza, TNrCicli, TOffset, TStartTime})
        e->setEnabled(editable);
    CmdEdit->setVisible(!editable && reviewable);
    form<FrmGraf>().EnableInterface(editable);
}

// Both getters return the value held by the parameter, not the text being typed in the box. The
// chart window reaches them through the hooks set in InstallTestFreq.
float FrmTestFreq::GetWaveAmplitude() const { return float(m_pAmpiezza->PhValue()); }
float FrmTestFreq::GetWaveFrequency() const { return float(m_pFreq->PhValue()); }

// ---- the run ------------------------------------------------------------------

void FrmTestFreq::StartTest()
{
    // Covers runs of the other test windows too, since they share this variable.
    if (gTipoTestInCorso != 0) {
        busyMessage(QStringLiteral(" Test already running"));
        return;
    }
    CmdReset->show();
    AbilitaParametri(false, false);
    // The inputs are checked before the device is switched to manual mode,
    // so a bad input never leaves it there.
    if (!LeggiParametri() || !ImpostaManuale()) {
        AbilitaParametri(true, false);
        CmdReset->hide();
        return;
    }
    // Cleared only after the checks passed, so a refused start keeps the log of the previous test.
    ListEvents->clear();
    AggiungiEventoTest(QStringLiteral("Frequancy Test Started"));
    // No sequencer phase is set before the start position is accepted, so a failure here leaves
    // the timer off and the status as it was.
    if (!InviaPosizioneIniziale()) {
        MsgBoxMessage(QStringLiteral("Test Not Started"), vbCritical, QString());
        AggiungiEventoTest(QStringLiteral("Test Aborted"));
        return;
    }
    AggiungiEventoTest(QStringLiteral("Moving to Start Position"));
    m_TempoRif = GetTickCount();
    m_Stato = 1;
    Timer1->start();
    gTipoTestInCorso = TestWave;
    // Comes after gTipoTestInCorso is set, so the main window's state is worked out with the test
    // already counted as running.
    SetStatoInterfaccia(GetCmbCfgParamValue(kParModo), gPasswordLevel);
    m_TestStatus = Running;
    CmdReset->show();
    MostraInfoTest(*this);
    // The position at the start of the run; sequenceStep compares with it to tell whether the
    // valve has moved at all.
    gUltimaPosTest = gActPosition;
}

bool FrmTestFreq::InviaPosizioneIniziale()
{
    // The set-point is in hundredths of a percent: an offset of 50 is sent as 5000.
    const int32_t sp = CLng(m_pOffset->PhValue() * 100);
    return SendCommand(kCmdWriteLong, kCodeSetPoint, QString::number(sp), kTries);
}

// Sends the wave settings as five bytes: frequency, amplitude, cycles, offset and delay. The stop
// command is the same message with frequency 0, as FermaTest sends it.
void FrmTestFreq::CostruisciFrameOnda(bool starting)
{
    const uint8_t payload[] = {starting ? m_pFreq->ByteVal() : uint8_t(0), m_pAmpiezza->ByteVal(),
                               m_pNrCicli->ByteVal(), m_pOffset->ByteVal(), m_pStartTime->ByteVal()};
    InviaComandoTest(kTestCodeWave, payload);
}

void FrmTestFreq::Timer1_Timer()
{
    // A message box or a device exchange inside a step can let a new tick in; it is dropped, so
    // one step does not run inside another.
    if (m_InTick)
        return;
    m_InTick = true;
    Timer1->stop();
    try {
        sequenceStep();
    } catch (const VbError &e) {
        ErroreInSub(QStringLiteral("Timer1_Timer"), e.number, e.description);
    } catch (...) {
        ErroreInSub(QStringLiteral("Timer1_Timer"));
    }
    m_InTick = false;
    // Each tick arms the next only after its own work is done. Phase 0 stops the chain, so setting
    // m_Stato to 0 is enough to end the sequence.
    if (m_Stato != 0)
        Timer1->start();
}

// Phase 1 waits for the start position, 2 for the starting delay, 3 for the wave to be
// acknowledged and to finish; 0 is idle. Each wait is measured from m_TempoRif, which is renewed
// at every change of phase.
void FrmTestFreq::sequenceStep()
{
    switch (m_Stato) {
    case 1: {
        // gActPosition is only as fresh as the last reading, so it is refreshed before the
        // comparison.
        form<frmMain>().RefreshStdVariabili();
        // Less than 1 % away counts as arrived. The abort needs both the time to be over and a
        // valve still within 1 % of its first position: one that has moved from 20 to 35 on the
        // way to 50 is still waited for.
        if (std::fabs(gActPosition - m_PosIniziale) < 1.0f) {
            m_TempoRif = GetTickCount();
            AggiungiEventoTest(QStringLiteral("Actuator Arrived in Start Position"));
            AggiungiEventoTest(QStringLiteral("Waiting"));
            m_Stato = 2;
        } else if (ElapsedMs(m_TempoRif) > kArrivalWindowMs && std::fabs(gActPosition - gUltimaPosTest) < 1.0f) {
            // Idle before the box opens, so that no later tick repeats it.
            m_Stato = 0;
            MsgBoxMessage(QStringLiteral("Actuator Unable to go to start position: Test Aborted"), vbCritical,
                          QString());
            int32_t ev = EvStop;
            GestisciEventoTest(*this, ev);
        }
        break;
    }
    case 2:
        if (ElapsedMs(m_TempoRif) > int64_t(m_pStartTime->PhValue() * 1000)) {
            FrmGraf &g = form<FrmGraf>();
            // The phase changes before the command is sent, so an error further down cannot make
            // the next tick send the wave a second time.
            m_Stato = 3;
            CostruisciFrameOnda(true);
            g.SetNormalView();
            try {
                // Shows the planned time in milliseconds plus a fifth: 14 seconds give 16800.
                g.Grafico.ZoomAll(double(gDurataTest) * 1200);
            } catch (const VbError &) {
                // A run shorter than a second on an empty chart has no span
                // to show yet; the view follows the recording.
            }
            g.m_GrafTestType = TestWave;
            g.CmbUmDeltaReload();
            form<FrmGrafMng>().StartGrafico(false);
            // Taken after the recording has started; both the acknowledgement limit and the length
            // of the run count from here.
            m_TempoRif = GetTickCount();
        }
        break;
    case 3: {
        const int32_t elapsed = ElapsedMs(m_TempoRif);
        if (!form<FrmGrafMng>().TestCommandOk()) {
            // The device must acknowledge the wave before the run can end
            // well; without it the run is aborted.
            if (elapsed > kAckTimeOutMs) {
                m_Stato = 0;
                AggiungiEventoTest(QStringLiteral("TimeOut settings parameters"));
                int32_t ev = EvStop;
                GestisciEventoTest(*this, ev);
            }
        } else if (elapsed > int64_t(gDurataTest) * 1000) {
            m_Stato = 0;
            int32_t ev = EvSequenceEnd;
            GestisciEventoTest(*this, ev);
        }
        break;
    }
    default: break;
    }
}

// Ends the run as a finished test: it frees the shared test type, stops the recording and leaves
// the inputs locked with Edit offered. A caller that aborts must set the status and the inputs
// back afterwards, as AnnullaTest does.
void FrmTestFreq::FermaTest()
{
    gTipoTestInCorso = 0;
    form<FrmGrafMng>().StopGrafico();
    CmdReset->hide();
    AbilitaParametri(false, true);
    m_Stato = 0;
    m_TestStatus = Ended;
    MostraInfoTest(*this);
    AggiungiEventoTest(QStringLiteral("Frequency test finished"));
    // Tells the device to stop the wave, also when the run has come to its normal end.
    CostruisciFrameOnda(false);
}

// Returns true only if a wave test was running and has now been aborted. In any other case nothing
// is changed, so the run of another window is left alone.
bool FrmTestFreq::AnnullaTest()
{
    if (gTipoTestInCorso != TestWave)
        return false;
    // Sets the status to Ended, which the lines below turn into Notstarted so that the inputs can
    // be edited again.
    FermaTest();
    AbilitaParametri(true, false);
    AggiungiEventoTest(QStringLiteral("Frequency test aborted"));
    m_Stato = 0;
    m_TestStatus = Notstarted;
    return true;
}

// Clears the curves and the header of the recorded test but keeps the inputs and m_TestStatus; the
// callers set the status themselves.
void FrmTestFreq::CancellaTest()
{
    FrmGraf &g = form<FrmGraf>();
    g.Grafico.CurveSet(0)->Clear();
    g.Grafico.CurveSet(1)->Clear();
    g.Grafico.RefreshView();
    g.EnableInterface(true);
    InitInfoTest(*this);
}

// ---- status handlers ----------------------------------------------------------

void FrmTestFreq::redispatch(int32_t &evento) { GestisciEventoTest(*this, evento); }

void FrmTestFreq::dispatch(int32_t evento) { GestisciEventoTest(*this, evento); }

bool FrmTestFreq::confermaCancella()
{
    // The timer goes on while the question is open. A Yes counts only if the test is still in the
    // status the user was asked about.
    const int32_t before = m_TestStatus;
    const bool yes = MsgBoxMessage(kDeleteQuestion, vbYesNo, QString()) == vbYes;
    return yes && m_TestStatus == before;
}

void FrmTestFreq::EvOnStatusNotstarted(int32_t &evento)
{
    switch (evento) {
    case EvStart: StartTest(); break;
    case EvLoad:
        if (gTipoTestInCorso != 0)
            busyMessage(QStringLiteral(" Test running"));
        else if (CaricaTest())
            m_TestStatus = Loaded;
        break;
    case EvSave: SalvaTest(); break;
    case EvExit:
        // The device is put back in service before the window closes.
        ImpostaInServizio();
        ChiudiForm();
        break;
    case EvReport: MsgBoxMessage(QStringLiteral("Nothing to report"), vbCritical, QString()); break;
    default: break;
    }
}

void FrmTestFreq::EvOnStatusRunning(int32_t &evento)
{
    switch (evento) {
    case EvStart: busyMessage(QStringLiteral(" Test already running")); break;
    case EvStop:
        AnnullaTest();
        // Done here as well, because AnnullaTest returns without touching the inputs when no wave
        // test is registered as running.
        AbilitaParametri(true, false);
        AggiungiEventoTest(QStringLiteral("Freq. Test Aborted"));
        break;
    case EvSequenceEnd:
        FermaTest();
        AggiungiEventoTest(QStringLiteral("Freq Test OK"));
        m_TestStatus = Ended;
        break;
    case EvLoad:
    case EvSave:
    case EvReport:
    case EvEdit: MsgBoxMessage(kDisabled, vbExclamation, QString()); break;
    case EvExit: {
        const bool no = MsgBoxMessage(kStopQuestion, vbYesNo, QString()) == vbNo;
        // A run that ended or was aborted while the question was open
        // stays as it is.
        if (no || m_TestStatus != Running)
            break;
        FermaTest();
        AbilitaParametri(true, false);
        AggiungiEventoTest(QStringLiteral("Frequency Test Aborted"));
        // FermaTest has left the status at Ended; sent again under that status, the exit event
        // would ask a second question about deleting the results.
        m_TestStatus = Notstarted;
        redispatch(evento);
        break;
    }
    default: break;
    }
}

void FrmTestFreq::EvOnStatusEnded(int32_t &evento)
{
    switch (evento) {
    // After the confirmation the same event is sent again under Notstarted, where the start and
    // the load are carried out.
    case EvStart:
    case EvLoad:
        if (confermaCancella()) {
            CancellaTest();
            m_TestStatus = Notstarted;
            redispatch(evento);
        }
        break;
    case EvSave: SalvaTest(); break;
    case EvExit:
    // For the edit event the reset is the whole effect, since EvOnStatusNotstarted has no case for
    // it; the exit event goes on to close the window.
    case EvEdit:
        if (confermaCancella()) {
            m_TestStatus = Notstarted;
            CancellaTest();
            redispatch(evento);
        }
        break;
    case EvReport: CreaReport(); break;
    default: break;
    }
}

void FrmTestFreq::EvOnStatusLoaded(int32_t &evento)
{
    switch (evento) {
    case EvStart:
        if (confermaCancella()) {
            CancellaTest();
            m_TestStatus = Notstarted;
            redispatch(evento);
        }
        break;
    // The new file replaces the loaded one without a question, and the status stays Loaded even if
    // the load fails.
    case EvLoad: CaricaTest(); break;
    case EvSave: SalvaTest(); break;
    case EvExit:
        // Loaded data came from a file, so leaving discards it without asking, unlike the results
        // of a run.
        CancellaTest();
        m_TestStatus = Notstarted;
        redispatch(evento);
        break;
    case EvReport: CreaReport(); break;
    case EvEdit:
        if (confermaCancella()) {
            m_TestStatus = Notstarted;
            CancellaTest();
            redispatch(evento);
        }
        break;
    default: break;
    }
}

// Sets the controls from m_TestStatus alone, so it gives the same result however often it is
// called.
void FrmTestFreq::AggiornaInterfaccia()
{
    switch (m_TestStatus) {
    case Notstarted:
        AbilitaParametri(true, false);
        CmdReset->hide();
        break;
    case Running:
        AbilitaParametri(false, false);
        CmdReset->show();
        break;
    case Ended:
    case Loaded:
        AbilitaParametri(false, true);
        CmdReset->hide();
        break;
    default: break;
    }
}

// ---- buttons ------------------------------------------------------------------

void FrmTestFreq::CmdStart_Click() { dispatch(EvStart); }
void FrmTestFreq::CmdReset_Click() { dispatch(EvStop); }
void FrmTestFreq::CmdLoad_Click() { dispatch(EvLoad); }
void FrmTestFreq::CmdSave_Click() { dispatch(EvSave); }
void FrmTestFreq::CmdEsc_Click() { dispatch(EvExit); }
void FrmTestFreq::CmdSaveReport_Click() { dispatch(EvReport); }
void FrmTestFreq::CmdEdit_Click() { dispatch(EvEdit); }
void FrmTestFreq::CmdLogTest_Click() { MostraLogTest(*this); }
void FrmTestFreq::CmdGraph_Click() { MostraGraficoScelto(true); }

// ---- closing and layout ---------------------------------------------------------

void FrmTestFreq::ChiudiForm() { chiudi(false); }

// Closes the window unless the user keeps a running wave test. The flag matters because the Exit
// button reaches this through EvOnStatusNotstarted, which has already put the device back in
// service; a close from the title bar has not passed there.
void FrmTestFreq::chiudi(bool fromTitleBar)
{
    if (!m_Attivato)
        return;
    if (gTipoTestInCorso == TestWave) {
        // Brings the window up first, so that the question does not appear without the test it is
        // about.
        show();
        if (MsgBoxMessage(kStopQuestion, vbYesNo, QString()) == vbNo)
            return;
        // A run that ended while the question was open is kept as it is.
        if (AnnullaTest() && fromTitleBar)
            ImpostaInServizio();
    }
    FrmGraf &g = form<FrmGraf>();
    // Gives up the chart's test type only if it is the one this window has set.
    if (g.m_GrafTestType == TestWave)
        g.m_GrafTestType = 0;
    hide();
}

void FrmTestFreq::showEvent(QShowEvent *e)
{
    TestWindow::showEvent(e);
    // Clears the minimized flag alone and keeps the others, so a maximized window comes back
    // maximized.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    DisponiControlli();
    m_Attivato = true;
}

void FrmTestFreq::changeEvent(QEvent *e)
{
    TestWindow::changeEvent(e);
    // The event is also sent when the window loses the focus; only gaining it counts here.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        DisponiControlli();
        m_Attivato = true;
    }
}

void FrmTestFreq::resizeEvent(QResizeEvent *e)
{
    TestWindow::resizeEvent(e);
    DisponiControlli();
}

void FrmTestFreq::closeEvent(QCloseEvent *e)
{
    // The title bar's close goes through the close request, which may keep
    // the window open for a running test.
    e->ignore();
    chiudi(true);
}

void FrmTestFreq::DisponiControlli()
{
    // CmdEsc is created after the three tabs, so once it exists the page at index 2 used below
    // exists too.
    if (!SSTab1 || !CmdEsc)
        return;
    const int w = width(), h = height();
    // The tab widget starts at 350, so taking 700 off the width leaves the same margin on the
    // right. In a window too small for this the last placement is kept.
    const int tabW = w - twipsToPixels(700), tabH = h - twipsToPixels(2200);
    if (tabW <= 0 || tabH <= 0)
        return;
    SSTab1->resize(tabW, tabH);
    // The button row stands 700 above the lower edge, measured from the bottom of the Exit button.
    const int top = h - CmdEsc->height() - twipsToPixels(700);
    CmdEsc->move(SSTab1->x() + tabW - CmdEsc->width(), top);
    const int gap = twipsToPixels(60);
    CmdStart->move(SSTab1->x(), top);
    CmdReset->move(CmdStart->x() + CmdStart->width() + gap, top);
    // The log button stays left of Exit but goes no further right than 8000, so in a wide window
    // the event list, which ends at this button, stops growing as well.
    CmdLogTest->move(std::min(CmdEsc->x() - CmdLogTest->width() - twipsToPixels(30), twipsToPixels(8000)),
                     top + twipsToPixels(5));
    const int listLeft = CmdReset->x() + CmdReset->width() + gap;
    const int listW = CmdLogTest->x() - listLeft;
    // The width can become negative in a narrow window, so it is held at 1 or more; the next line
    // then hides the list.
    ListEvents->setGeometry(listLeft, top, std::max(listW, 1), h - top - twipsToPixels(150));
    ListEvents->setVisible(listW > twipsToPixels(800));
    CmdLogTest->setVisible(CmdLogTest->x() > twipsToPixels(1800));
    CmdEsc->setVisible(CmdEsc->x() > twipsToPixels(1800));

    // The notes: 480 from the tab's left edge, below the header.
    QWidget *page = SSTab1->widget(2);
    // The page begins below the tab bar, whose height has to come off the space left for the
    // notes.
    const int pageTop = page->mapTo(SSTab1, QPoint(0, 0)).y();
    const int descW = tabW - 2 * twipsToPixels(480);
    const int descH = tabH - (pageTop + TTestDescription->y()) - twipsToPixels(1000);
    if (descW > 0 && descH > 0)
        TTestDescription->resize(descW, descH);
    TTestDescription->setVisible(SSTab1->currentIndex() == 2);
}

// ---- file section, save and load ------------------------------------------------

QStringList FrmTestFreq::ScriviDatiTest()
{
    QStringList l;
    const QLineEdit *boxes[] = {TFreq, TAmpiezza, TNrCicli, TOffset, TStartTime};
    // Writes a line such as "#FREQ= 1.0". The space after the key is required, because
    // CaricaDatiTest splits the line there to find the value.
    for (size_t i = 0; i < kKeys.size(); ++i)
        l << kKeys[i] + QLatin1Char(' ') + boxes[i]->text();
    return l;
}

void FrmTestFreq::CaricaDatiTest(const QStringList &lines)
{
    // For callers that do not need the type found, such as the section registered in
    // InstallTestFreq.
    int32_t found = 0;
    CaricaDatiTest(lines, found);
}

// Reads the section line by line. The test type line must come before the values: keys found
// earlier, or after the type of another test, are skipped. TestTypeFound ends up with the last
// valid type in the lines.
void FrmTestFreq::CaricaDatiTest(const QStringList &lines, int32_t &TestTypeFound)
{
    QLineEdit *boxes[] = {TFreq, TAmpiezza, TNrCicli, TOffset, TStartTime};
    TestTypeFound = 0;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (line.startsWith(kTestTypeKey)) {
            if (words.size() < 2 || !IsNumeroPunto(words[1]))
                continue;
            const double v = ValPunto(words[1]);
            // Keeps the number well inside the 32-bit range before it is converted; a larger one
            // is ignored like a type out of range.
            if (std::fabs(v) < 1e9) {
                const int32_t t = CLng(v);
                if (t >= TestNone && t <= TestWave)
                    TestTypeFound = t;
            }
            continue;
        }
        if (TestTypeFound != TestWave || words.size() < 2)
            continue;
        for (size_t i = 0; i < kKeys.size(); ++i)
            if (line.startsWith(kKeys[i])) {
                // The text goes into the box unchecked; LeggiParametri checks it at the end.
                boxes[i]->setText(words[1]);
                break;
            }
    }
    // Brings the parameters, the duration and the start position in line with the boxes just
    // filled. For other tests the boxes were not touched.
    if (TestTypeFound == TestWave)
        LeggiParametri();
}

void FrmTestFreq::SalvaTest()
{
    // Inputs that are refused are not saved. This call also hands the notes to the chart window,
    // which SalvaGrafico receives.
    if (!LeggiParametri())
        return;
    try {
        SalvaGrafico(form<FrmGraf>(), TestWave);
    } catch (const VbError &e) {
        ErroreInSub(QStringLiteral("SalvaTest"), e.number, e.description);
    }
}

bool FrmTestFreq::CaricaTest()
{
    bool loaded = false;
    try {
        loaded = CaricaGrafico(form<FrmGraf>(), 0, TestWave);
    } catch (const VbError &e) {
        ErroreInSub(QStringLiteral("CaricaTest"), e.number, e.description);
    }
    if (!loaded)
        return false;
    MostraInfoTest(*this);
    // At least 101 points are needed. With fewer, the file's header is already on screen but the
    // caller does not set the status to Loaded.
    return form<FrmGraf>().Grafico.NumPunti() >= 101;
}

// ---- report ---------------------------------------------------------------------

void FrmTestFreq::CreaReport()
{
    QFileDialog d(this);
    d.setNameFilters({QStringLiteral("Formato RTF (*.rtf)")});
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setDefaultSuffix(QStringLiteral("Rtf"));
    // Proposes a name made from the end time of the recorded test, so the reports of different
    // runs get different names.
    d.selectFile(QStringLiteral("Wave Test ") +
                 FormatDate(dateTimeOfDaySerial(form<FrmGraf>().m_EndDateTime), QStringLiteral("yyyy_mm_dd hh_mm_ss")) +
                 QStringLiteral(".rtf"));
    QString name;
    // The hook receives the prepared dialog and returns the file name, and the dialog is then not
    // opened here.
    if (reportDialogHook())
        name = reportDialogHook()(d);
    else if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
        name = d.selectedFiles().constFirst();
    // A cancelled dialog (or a blank name) ends the flow without a message.
    if (name.trimmed().isEmpty())
        return;
    form<FrmGraf>().SetNormalView();
    SaveTestReport(name);
}

// The function passed to ComponiReport writes the text in reading order, with font and alignment
// set before the text they apply to. The header comes from the chart window, so it describes the
// recorded test, while the configuration is read from the input boxes.
bool FrmTestFreq::SaveTestReport(const QString &NomeFile)
{
    FrmGraf &g = form<FrmGraf>();
    const QString crlf = QStringLiteral("\r\n");
    return form<FrmRtf>().ComponiReport(NomeFile, TTestDescription->toPlainText(), [&](FrmRtf &r) {
        r.SetAlignment(2);
        r.SetBold(true);
        r.SetFontSize(12);
        r.InsertText(QStringLiteral("Wave Test") + crlf);
        r.SetAlignment(0);
        r.SetBold(false);
        r.SetFontSize(8);
        r.InsertText(crlf + crlf + crlf);
        r.InsertText(QStringLiteral("Date:  ") + mediumDate(g.m_EndDateTime) + QStringLiteral("  ") +
                     longTime(g.m_EndDateTime) + crlf + crlf);
        r.InsertText(QStringLiteral("Tag: ") + g.m_Tag + QStringLiteral("   "));
        r.InsertText(QStringLiteral("Serial#: ") + g.m_Serial + crlf);
        r.InsertText(QStringLiteral("Descriptor: ") + g.m_Desc + crlf);
        r.InsertText(QStringLiteral("Message: ") + g.m_Msg + crlf);
        r.InsertText(QStringLiteral("Test Notes:") + crlf);
        r.InsertText(g.m_Description + crlf + crlf);
        r.InsertText(crlf + crlf + crlf);
        r.InsertText(QStringLiteral("Test Configuration:") + crlf + crlf);
        r.InsertText(QStringLiteral("Frequency: ") + TFreq->text() + QStringLiteral(" Hz") + crlf);
        r.InsertText(QStringLiteral("Amplitude: ") + TAmpiezza->text() + QStringLiteral("%") + crlf);
        r.InsertText(QStringLiteral("Cycles Nr: ") + TNrCicli->text() + crlf);
        r.InsertText(QStringLiteral("Starting Delay:") + TStartTime->text() + QStringLiteral(" sec") + crlf + crlf +
                     crlf);
        r.InsertText(QStringLiteral("Test Graph:") + crlf + crlf);
        // The view is set just before the picture is inserted, because the chart is pictured as it
        // stands at that moment.
        g.Grafico.ZoomAll(16384);
        r.InsertChartPicture();
    });
}

// ---- start-up -------------------------------------------------------------------

void InstallTestFreq()
{
    // Connects this window to the chart module, which then needs no knowledge of this class. It
    // has to run before a chart file with wave data is saved or loaded.
    registerGraphTestSection(TestWave, GraphTestSection{[] { return form<FrmTestFreq>().ScriviDatiTest(); },
                                                        [](const QStringList &lines) {
                                                            form<FrmTestFreq>().CaricaDatiTest(lines);
                                                        }});
    // The window is looked up at each call instead of being captured, so no pointer to it is kept
    // here.
    frmGrafHooks().waveFrequency = [] { return form<FrmTestFreq>().GetWaveFrequency(); };
    frmGrafHooks().waveAmplitude = [] { return form<FrmTestFreq>().GetWaveAmplitude(); };
}
