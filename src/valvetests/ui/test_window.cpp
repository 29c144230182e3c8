/*
 * Builds the common part of a valve test window and carries a run from start to report. Buttons,
 * Escape and the close box become event codes that InviaEvento passes to GestisciEventoTest, which
 * picks a handler by the window's status. AvviaSorveglianza starts the silence clocks and, at a
 * run's start, notes the restart counts; WatchRun then compares the device's answers and samples
 * with them and ends the run through AbandonRun when the device is lost. The samples and the test
 * header are held by the live trend window FrmGraf and the recording by FrmGrafMng, so clearing,
 * loading and reporting work on those shared forms.
 */
#include "valvetests/ui/test_window.h"

#include "common/msg_box_mng.h"
#include "common/ui/file_dialog.h"
#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
#include "common/util.h"
#include "common/vb.h"
#include "graphs/graph_test_sections.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_file.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/cls_packet.h"
#include "chart/cls_graph.h"
#include "link/link_state.h"
#include "link/transaction.h"
#include "link/ui/exchange_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"
#include "platform/nm_conv.h"
#include "platform/port_library.h"
#include "valvetests/ui/frm_rtf.h"
#include "valvetests/ui/frm_test_log.h"
#include "valvetests/ui/test_commands.h"
#include "valvetests/ui/test_module.h"

#include "common/ui/close_request.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

// Hands out one shared object by reference, so a hook set by one caller is seen by the next. Being
// a static inside the function, it is built at the first call and can be used whatever the order
// of start-up.
TestWindowHooks &testWindowHooks()
{
    static TestWindowHooks h;
    return h;
}

namespace {

// The parent owns the widget and deletes it, so callers keep a plain pointer. The object name lets
// the control be found by name from outside the class.
template <class T> T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Design sizes of the window, in twips.
constexpr double kButton = 600;     // the picture buttons are square
constexpr double kLeft = 350;       // left edge of the tab control and the rows
constexpr double kToolbarTop = 120; // the row of Open, Save, Report, Edit, Graph
// 120 + 600 + 120 = 840 twips: the tab control starts 120 below the lower edge of the toolbar
// buttons.
constexpr double kTabTop = kToolbarTop + kButton + 120;
constexpr double kGap = 60; // between neighbouring buttons

int px(double twips) { return twipsToPixels(twips); }

QPushButton *pictureButton(QWidget *parent, const char *name, const char *tip, const char *icon)
{
    auto *b = named<QPushButton>(parent, name);
    b->setToolTip(QString::fromLatin1(tip));
    b->setIcon(LoadResIcon(QString::fromLatin1(icon)));
    // Eight pixels less than the button in each direction leave a rim of four around the picture.
    b->setIconSize(QSize(px(kButton) - 8, px(kButton) - 8));
    b->setFixedSize(px(kButton), px(kButton));
    return b;
}

// Restores the pointer set by the report flow, whatever happens.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    // Override cursors are kept on a stack, one restore for each set. A copy would restore once
    // more than was set and could take away a pointer set by someone else.
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

} // namespace

// The order of creation matters: the labels and the notes box come before the General page that
// takes them in, and the tab control before its pages. The timer is set up here but not started.
TestWindow::TestWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));

    LbValDeadBand = named<QLabel>(this, "LbValDeadBand");
    LbDate = named<QLabel>(this, "LbDate");
    LbSTime = named<QLabel>(this, "LbSTime");
    LbETime = named<QLabel>(this, "LbETime");
    LbTag = named<QLabel>(this, "LbTag");
    LbSerialNumber = named<QLabel>(this, "LbSerialNumber");
    LbDesc = named<QLabel>(this, "LbDesc");
    LbMessage = named<QLabel>(this, "LbMessage");
    TTestDescription = named<QPlainTextEdit>(this, "TTestDescription");
    ListEvents = named<QListWidget>(this, "ListEvents");
    // The list is two lines high: a horizontal scroll bar for a long line
    // would cover the second one. Long lines are cut; the tests log window
    // shows them whole.
    ListEvents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    SSTab1 = named<QTabWidget>(this, "SSTab1");
    TabInputs = named<QWidget>(SSTab1, "TabInputs");
    TabAnalysis = named<QWidget>(SSTab1, "TabAnalysis");
    // Has to follow the creation of LbDate to LbMessage and TTestDescription, because the page
    // moves these existing widgets into its own grid.
    TabGeneral = buildGeneralPage();
    // The dead band's value is shown framed on the Inputs page; each window
    // places it in its own layout there.
    LbValDeadBand->setParent(TabInputs);
    LbValDeadBand->setFrameShape(QFrame::StyledPanel);
    LbValDeadBand->setFrameShadow(QFrame::Sunken);
    LbValDeadBand->setMinimumWidth(px(900));
    SSTab1->addTab(TabInputs, QStringLiteral("Inputs"));
    SSTab1->addTab(TabAnalysis, QStringLiteral("Analysis"));
    SSTab1->addTab(TabGeneral, QStringLiteral("General"));

    CmdStart = pictureButton(this, "CmdStart", "Start Test", "START");
    CmdReset = pictureButton(this, "CmdReset", "Stop Test", "STOP");
    CmdLoad = pictureButton(this, "CmdLoad", "Open Test", "OPEN");
    CmdSave = pictureButton(this, "CmdSave", "Save Test", "SAVE");
    CmdSaveReport = pictureButton(this, "CmdSaveReport", "Create Test Report", "REPORT");
    CmdEdit = pictureButton(this, "CmdEdit", "Edit Test Parameters", "TESTEDIT");
    CmdGraph = pictureButton(this, "CmdGraph", "Graph", "GRAPH");
    CmdLogTest = pictureButton(this, "CmdLogTest", "Test Log", "LOG");
    CmdEsc = pictureButton(this, "CmdEsc", "Exit", "EXIT");

    // The event code is captured by value, so each button keeps its own. With this as the context
    // object, the connection ends with the window.
    auto raise = [this](QPushButton *b, int32_t evento) {
        connect(b, &QPushButton::clicked, this, [this, evento] { InviaEvento(evento); });
    };
    raise(CmdStart, EvStart);
    raise(CmdReset, EvStop);
    raise(CmdLoad, EvLoad);
    raise(CmdSave, EvSave);
    raise(CmdEsc, EvExit);
    raise(CmdSaveReport, EvReport);
    raise(CmdEdit, EvEdit);
    // Graph and Test Log go straight to their own methods and not through the status handlers, so
    // no event is raised for them.
    connect(CmdGraph, &QPushButton::clicked, this, [this] { CmdGraph_Click(); });
    connect(CmdLogTest, &QPushButton::clicked, this, [this] { CmdLogTest_Click(); });
    // Escape anywhere in the window does what "Exit" does, its question
    // while a run goes included.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { InviaEvento(EvExit); });
    // A run's exchanges on the window's thread (the polling cycles on the
    // way to the start point, a set-point write) last up to a second each
    // on the HART modem, one after the other: the stop question comes up
    // as soon as the key is pressed during one, and its answer is waited for
    // once the exchange has ended (the shortcut, activated after the wait,
    // asks the question shown).
    actDuringExchanges(
        escape, [this] { return TestStatus() == Running && isVisible() && !StopQuestion().isEmpty(); },
        [this] { return MsgBoxQuestionAhead(StopQuestion(), vbYesNo, QString()); });
    // Connected after the pages are added. Adding the first page already changes the current tab,
    // and a layout at that moment would reach for buttons not yet created.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { DisponiControlli(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Four ticks a second. A tick that falls while the one before is still at work is dropped by
    // Timer1_Timer.
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    resize(px(9600), px(7400));
}

// Lays the header labels out in a grid of five columns and returns the page for the caller to add
// as a tab. Putting a label into the grid makes the page its parent in place of the window. Spare
// height goes to the notes in row 6 and spare width to the last column.
QWidget *TestWindow::buildGeneralPage()
{
    auto *page = named<QWidget>(SSTab1, "TabGeneral");
    auto *grid = new QGridLayout(page);
    auto caption = [page](const char *text) { return new QLabel(QString::fromLatin1(text), page); };
    auto value = [](QLabel *l) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(px(1500));
        return l;
    };
    grid->addWidget(caption(" Date"), 0, 0);
    grid->addWidget(value(LbDate), 0, 1);
    grid->addWidget(caption(" Time"), 1, 0);
    grid->addWidget(caption("Start"), 1, 1, Qt::AlignRight);
    grid->addWidget(value(LbSTime), 1, 2);
    grid->addWidget(caption("End"), 1, 3, Qt::AlignRight);
    grid->addWidget(value(LbETime), 1, 4);
    grid->addWidget(caption(" Tag"), 2, 0);
    grid->addWidget(value(LbTag), 2, 1, 1, 2);
    grid->addWidget(caption(" Serial#"), 2, 3);
    grid->addWidget(value(LbSerialNumber), 2, 4);
    grid->addWidget(caption(" Descriptor"), 3, 0);
    grid->addWidget(value(LbDesc), 3, 1, 1, 4);
    grid->addWidget(caption(" Message"), 4, 0);
    grid->addWidget(value(LbMessage), 4, 1, 1, 4);
    grid->addWidget(caption("Test  Notes:"), 5, 0, 1, 5);
    TTestDescription->setParent(page);
    grid->addWidget(TTestDescription, 6, 0, 1, 5);
    grid->setRowStretch(6, 1);
    // The notes stand 480 twips in from either side of the tab.
    const QMargins m = grid->contentsMargins();
    grid->setContentsMargins(px(480), m.top(), px(480), m.bottom());
    grid->setColumnStretch(4, 1);
    return page;
}

// The event code arrives by value, so a handler that changes it through its reference alters this
// copy and not the code a button keeps for its next click.
void TestWindow::InviaEvento(int32_t evento)
{
    // A run-time error in a handler is reported and never leaves the
    // button's handler or the timer's tick.
    try {
        GestisciEventoTest(*this, evento);
    } catch (const VbError &e) {
        ErroreInSub(QStringLiteral("GestisciEventoTest"), e.number, e.description);
    } catch (...) {
        ErroreInSub(QStringLiteral("GestisciEventoTest"));
    }
}

// Sets the controls from the status alone, so it can be repeated without harm. Before a run the
// inputs are open; during one they are locked and Stop shows; after one, or with a loaded test,
// they stay locked and Edit shows, which is the way back to open inputs.
void TestWindow::AggiornaInterfaccia()
{
    switch (TestStatus()) {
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

// The inputs come from ControlliInput, so each kind of window supplies its own list. Edit shows
// only when the inputs are locked and there is a run to go back from. The live trend window is
// locked and opened together with them.
void TestWindow::AbilitaParametri(bool editable, bool reviewable)
{
    for (QWidget *w : ControlliInput())
        w->setEnabled(editable);
    CmdEdit->setVisible(!editable && reviewable);
    form<FrmGraf>().EnableInterface(editable);
}

// Empties both curve sets before the single redraw, so the chart is not drawn half cleared. The
// data belongs to the shared live trend window: whatever else shows that chart loses the run too.
void TestWindow::CancellaTest()
{
    FrmGraf &g = form<FrmGraf>();
    g.Grafico.CurveSet(0)->Clear();
    g.Grafico.CurveSet(1)->Clear();
    g.Grafico.RefreshView();
    g.EnableInterface(true);
    InitInfoTest(*this);
}

// Leaves the shown run and gives the same event to the window again as if no test had been made.
// Start on an ended run, for example, asks, clears, sets Notstarted and then reaches the handler
// that starts a run. A No leaves everything as it was.
void TestWindow::Ricomincia(int32_t &evento, bool ask)
{
    if (ask && !ChiediCancellazione())
        return;
    // A load does not clear first: if no file gets loaded, the run on show must still be there.
    if (evento == EvLoad) {
        ApriAlPosto();
        return;
    }
    CancellaTest();
    // Must come before the event is sent again. With the status still Ended or Loaded, the same
    // event would come straight back to this method.
    m_TestStatus = Notstarted;
    GestisciEventoTest(*this, evento);
}

// Start, load, exit and edit would each drop the results of the run just made, so they ask first.
// Saving and reporting leave the status alone here.
void TestWindow::EvOnStatusEnded(int32_t &evento)
{
    switch (evento) {
    case EvStart:
    case EvLoad:
    case EvExit:
    case EvEdit: Ricomincia(evento, true); break;
    case EvSave: SalvaTest(); break;
    case EvReport: CreaReport(); break;
    default: break;
    }
}

// Differs from the ended run in two cases: exit needs no question, since the test came from a
// file, and a load goes straight to CaricaTest because the status is Loaded already.
void TestWindow::EvOnStatusLoaded(int32_t &evento)
{
    switch (evento) {
    case EvStart:
    case EvEdit: Ricomincia(evento, true); break;
    case EvExit: Ricomincia(evento, false); break;
    case EvLoad: CaricaTest(); break;
    case EvSave: SalvaTest(); break;
    case EvReport: CreaReport(); break;
    default: break;
    }
}

// Three outcomes. A good load gives Loaded. A failed one with m_FileCaricato set gives Notstarted,
// as the run shown before can no longer be relied on. A failed one with the flag clear keeps the
// old status and so the old run. The flag is cleared first so that an earlier load cannot be
// mistaken for this one.
void TestWindow::ApriAlPosto()
{
    m_FileCaricato = false;
    if (CaricaTest())
        m_TestStatus = Loaded;
    else if (m_FileCaricato)
        m_TestStatus = Notstarted;
}

void TestWindow::CmdGraph_Click() { MostraGraficoScelto(true); }

void TestWindow::CmdLogTest_Click() { MostraLogTest(*this); }

// Returns false without a line in the event list when nothing was loaded. On success the line
// carries the bare file name, without its folder, and the number of points now in the chart.
bool TestWindow::CaricaFileTest(int32_t testType)
{
    FrmGraf &g = form<FrmGraf>();
    QString file;
    if (!CaricaGrafico(g, 0, testType, &file))
        return false;
    AggiungiEventoTest(QStringLiteral("Test Loaded: ") + QFileInfo(file).fileName() + QStringLiteral(" (") +
                       QString::number(g.Grafico.NumPunti()) + QStringLiteral(" samples)"));
    return true;
}

void TestWindow::Timer1_Timer()
{
    // A tick can open a message box, and the timer goes on firing while the box waits. Without
    // this check a second tick would work on the run in the middle of the first.
    if (m_TickInCorso)
        return;
    m_TickInCorso = true;
    try {
        Timer1_Tick();
    } catch (const VbError &e) {
        ErroreInSub(QStringLiteral("Timer1_Timer"), e.number, e.description);
    } catch (...) {
        ErroreInSub(QStringLiteral("Timer1_Timer"));
    }
    // Reached after an error too, because both catches fall through to it. If the flag stayed set,
    // the following ticks would all be dropped and the run would go unwatched.
    m_TickInCorso = false;
}

// Places the shared controls by hand, in twips, from the window's present size. It runs on resize,
// activation and tab change, so it must depend on nothing but that size.
void TestWindow::DisponiControlli()
{
    const double w = pixelsToTwips(width());
    const double h = pixelsToTwips(height());
    // Sizes below zero, which a very small window would give, are cut to zero.
    auto place = [](QWidget *c, double left, double top, double width, double height) {
        c->setGeometry(px(left), px(top), std::max(px(width), 0), std::max(px(height), 0));
    };

    // The toolbar row keeps its design places.
    double x = kLeft;
    for (QPushButton *b : {CmdLoad, CmdSave, CmdSaveReport, CmdEdit, CmdGraph}) {
        place(b, x, kToolbarTop, kButton, kButton);
        // Steps of 660 twips: 350, 1010, 1670, 2330, 2990. The slot of CmdEdit is counted while
        // the button is hidden, so CmdGraph does not move when it appears.
        x += kButton + kGap;
    }

    const double tabW = w - 700;
    // The tab ends at 840 + h - 2200 = h - 1360 and the lower row starts at h - 1300, which leaves
    // 60 twips between them at any height. A change to one of these figures needs the same change
    // in the other.
    const double tabH = h - 2200;
    if (tabW > 0 && tabH > 0)
        place(SSTab1, kLeft, kTabTop, tabW, tabH);

    const double escLeft = kLeft + tabW - kButton;
    const double top = h - kButton - 700;
    place(CmdEsc, escLeft, top, kButton, kButton);
    place(CmdStart, kLeft, top, kButton, kButton);
    place(CmdReset, kLeft + kButton + kGap, top, kButton, kButton);
    const double listLeft = kLeft + 2 * (kButton + kGap);
    // At a width of 9600 twips escLeft is 8650, so 8020 is cut to 8000. The list starts at 1670
    // and gets 6330. In a wider window the log button stays at 8000 and the list stops growing.
    const double logLeft = std::min(escLeft - kButton - 30, 8000.0);
    place(CmdLogTest, logLeft, top + 5, kButton, kButton);
    const double listW = logLeft - listLeft;
    if (listW > 0)
        place(ListEvents, listLeft, top, listW, kButton);
    // As the window narrows the controls give way one after the other: the list at about 4050
    // twips of width, the log button at about 3380 and Exit at about 2750. Start and Stop keep
    // their places at the left.
    ListEvents->setVisible(listW > 800);
    CmdLogTest->setVisible(logLeft > 1800);
    CmdEsc->setVisible(escLeft > 1800);

    // Comes last, so that a window laying out its own controls finds the tab control already at
    // its new size.
    DisponiControlliPropri();
}

// Names the test that is running according to gTipoTestInCorso, which need not be the type of this
// window.
void TestWindow::SegnalaTestInCorso(const QString &suffix)
{
    SegnalaErrore(NomeTipoTest(gTipoTestInCorso) + suffix, vbExclamation, QString(), false, false, true);
}

// Parameter 18 is the service mode, the same number that kParModo holds further down.
void TestWindow::AggiornaStatoPrincipale() { SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel); }

QString lossWords(LossCause cause)
{
    switch (cause) {
    case LossCause::NotInManualMode: return QStringLiteral("Device not in Manual Mode");
    case LossCause::DeviceRestarted: return QStringLiteral("Device restarted");
    case LossCause::NotAnswering: return QStringLiteral("Device not answering");
    case LossCause::NoSamples: return QStringLiteral("No samples from the device");
    case LossCause::TestCommandUnacknowledged: return QStringLiteral("Test command not acknowledged");
    case LossCause::StepCommandUnacknowledged: return QStringLiteral("Step command not acknowledged");
    case LossCause::TestCommandRefused: return QStringLiteral("Test command refused by the device");
    case LossCause::StepCommandRefused: return QStringLiteral("Step command refused by the device");
    }
    // For a value outside the listed causes. The switch has no default on purpose of completeness:
    // a new cause needs its own case, or its message would start with no words.
    return QString();
}

// 3400 ms reads as 3.4 s. The leading blank lets the result follow other words directly.
QString ForSeconds(double ms) { return QStringLiteral(" for ") + Format(ms / 1000.0, QStringLiteral("0.0")) + QStringLiteral(" s"); }

// A negative silentMs means that no duration applies and none is written. NotAnswering with 3400
// gives "Device not answering for 3.4 s: Test Aborted". A detail goes between the cause and the
// closing words, after a colon.
QString AbandonWords(LossCause cause, double silentMs, const QString &detail)
{
    return lossWords(cause) + (silentMs < 0 ? QString() : ForSeconds(silentMs)) +
           (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail) + QStringLiteral(": Test Aborted");
}

namespace {
// How long a run waits without a sample or an answer before it counts its
// device as lost.
constexpr double kSilenzioMs = 3000;
constexpr uint8_t kAvvioFreddo = 0x20; // device status: cold start
constexpr int16_t kParModo = 18;       // program parameter: service mode

// Whether the last good answer carried the cold-start flag; nullopt when
// no good answer is at hand. The sample blocks count while the recording
// runs, the answers of the packet object otherwise and in between.
std::optional<bool> avvioFreddo()
{
    if (formLoaded<FrmGrafMng>()) {
        const FrmGrafMng &m = form<FrmGrafMng>();
        // The sample block can settle the answer only when it carries the flag. A block without it
        // is no proof of the contrary, and the question passes on to the last packet.
        if (m.m_bGrafRunning && m.m_Acq.m_Rx.ErrCode == 0 && (m.m_Acq.m_Rx.DevStatus & kAvvioFreddo))
            return true;
    }
    if (gPacket && gPacket->GetError() == 0)
        return (gPacket->GetDeviceStatus() & kAvvioFreddo) != 0;
    return std::nullopt;
}
} // namespace

// Does one polling cycle and restarts the clock that DispositivoMuto reads, if the cycle ended in
// a good answer.
void TestWindow::CicloPolling()
{
    RunPollingCycle();
    // Only a good answer counts: a device that refuses every request is as
    // lost to the run as a silent one.
    if (gPacket && gPacket->GetError() == 0)
        m_UltimaRisposta = GetTickCount();
}

// Call it with true before the first WatchRun of a run, as the later checks compare with the
// values noted here. With false just the silence clocks and the sample counter start afresh, so a
// restart since the run began is still noticed.
void TestWindow::AvviaSorveglianza(bool inizioRun)
{
    m_UltimoCampione = m_UltimaRisposta = GetTickCount();
    m_ContatoreCampioni = formLoaded<FrmGrafMng>() ? form<FrmGrafMng>().m_Acq.m_LastCounter : 0;
    if (inizioRun) {
        // A flag already up at the start is taken as known and does not end the run. With no good
        // answer at hand it counts as not seen, so the first answer that carries it is a restart.
        m_AvvioFreddoNoto = avvioFreddo().value_or(false);
        GraphAcquisition &a = form<FrmGrafMng>().m_Acq;
        // A refusal of a command before this run (the stop after the last
        // one) is not this run's.
        a.m_TestCmdRefusal = 0;
        // The acquisition's own counts are not reset; the run is judged by whether they differ
        // from these two.
        m_ColdStartsAtStart = a.m_ColdStarts;
        m_CounterRestartsAtStart = a.m_CounterRestarts;
    }
}

// Stays true until AvviaSorveglianza notes new values, so a restart seen between two ticks is not
// missed even when later answers look normal again.
bool TestWindow::RestartSeenByAcquisition() const
{
    const GraphAcquisition &a = form<FrmGrafMng>().m_Acq;
    return a.m_ColdStarts != m_ColdStartsAtStart || a.m_CounterRestarts != m_CounterRestartsAtStart;
}

QString TestWindow::CounterRestartWords() const
{
    // A device that answers in manual mode without the cold-start flag
    // shows its restart only by its sample counter: it counts from its own
    // start again, not on from where the silence left it.
    const GraphAcquisition &a = form<FrmGrafMng>().m_Acq;
    // An empty result tells the callers that it was the cold-start count that moved, and they use
    // the cold-start words instead.
    if (a.m_CounterRestarts == m_CounterRestartsAtStart)
        return QString();
    return AbandonWords(LossCause::DeviceRestarted, -1, QStringLiteral("its sample counter started again"));
}

namespace {
// What the cold-start flag tells, as a run's words say it.
const QString kColdStartSeen = QStringLiteral("it answered with the cold-start flag");
const QString kColdStartAfterSilence = QStringLiteral("it answered again after a silence with the cold-start flag");
} // namespace

// Decides whether a run may go on once the link is back and its commands are still held. Returned
// words end the run. An empty result means either that no answer came, and the commands stay held,
// or that the device is unchanged, and they are released.
QString TestWindow::CheckDeviceAfterLoss()
{
    if (RestartSeenByAcquisition()) {
        const QString counter = CounterRestartWords();
        return counter.isEmpty() ? AbandonWords(LossCause::DeviceRestarted, -1, kColdStartAfterSilence) : counter;
    }
    // The service mode read anew between the recording's polls (the main
    // window's polling cycle pauses while it records): the answer's status
    // carries the cold-start flag too.
    constexpr int16_t kCmdReadByte = 133;
    if (!SendCommand(kCmdReadByte, GetParCode(kParModo), QString(), 1) || !gPacket || gPacket->GetError() != 0)
        return QString(); // no answer yet: the silence watch decides
    // This answer did not come through CicloPolling, so the clock of the silence watch is
    // restarted here as well.
    m_UltimaRisposta = GetTickCount();
    if (const std::optional<LossCause> changed = DispositivoRiavviato())
        return *changed == LossCause::DeviceRestarted
                   ? AbandonWords(LossCause::DeviceRestarted, -1, kColdStartAfterSilence)
                   : AbandonWords(LossCause::NotInManualMode, -1,
                                  QStringLiteral("the device answered again after a silence"));
    // Reached only after a good answer that shows neither another mode nor a new restart.
    // Releasing earlier could send a held command to a device no longer in the state the run was
    // prepared for.
    form<FrmGrafMng>().ReleaseTestCommands();
    return QString();
}

// Gives the cause if the device left manual mode or restarted, otherwise nullopt. The mode is
// looked at first, so a device that came back in another mode is reported by its mode. A negative
// mode is not judged. The call also updates what is known of the flag, so asking twice about one
// answer does not report the same restart twice.
std::optional<LossCause> TestWindow::DispositivoRiavviato()
{
    const int16_t modo = GetCmbCfgParamValue(kParModo);
    NotaModoDispositivo(modo);
    if (modo >= 0 && modo != kModoManuale)
        return LossCause::NotInManualMode;
    const std::optional<bool> freddo = avvioFreddo();
    if (!freddo)
        return std::nullopt;
    // A flag already seen is not a new restart; once an answer comes
    // without it, the next one that carries it is.
    const bool nuovo = *freddo && !m_AvvioFreddoNoto;
    // With answers that go clear, set, set, clear, set, the second and the fifth count as
    // restarts; the third repeats a flag already known.
    m_AvvioFreddoNoto = *freddo;
    return nuovo ? std::optional<LossCause>(LossCause::DeviceRestarted) : std::nullopt;
}

// Returns the words that end the run, or an empty string. A mode change or restart is looked for
// before silence, because it names the cause more exactly. Waiting for an acknowledgement alone
// has no silence check here: WatchRun times that itself.
QString TestWindow::VerificaDispositivo(Watched watched)
{
    if (watched == Watched::Nothing)
        return QString();
    // Here the watch makes its own traffic, and does so first, so that the checks below judge a
    // fresh answer. The other kinds rely on exchanges made elsewhere.
    if (watched == Watched::PollCycle)
        CicloPolling();
    if (const std::optional<LossCause> changed = DispositivoRiavviato())
        return *changed == LossCause::DeviceRestarted ? AbandonWords(LossCause::DeviceRestarted, -1, kColdStartSeen)
                                                      : AbandonWords(LossCause::NotInManualMode);
    if (RestartSeenByAcquisition()) {
        const QString counter = CounterRestartWords();
        return counter.isEmpty() ? AbandonWords(LossCause::DeviceRestarted, -1, kColdStartSeen) : counter;
    }
    switch (watched) {
    case Watched::PollCycle:
    case Watched::Polls:
        return DispositivoMuto() ? AbandonWords(LossCause::NotAnswering, ElapsedMs(m_UltimaRisposta)) : QString();
    case Watched::Samples:
    case Watched::SamplesAndAcknowledgement: return CampioniFermi() ? StalledSamplesWords() : QString();
    default: return QString();
    }
}

double TestWindow::AcknowledgementWaitMs() const { return form<FrmGrafMng>().AttesaConfermaMs(); }

// Returns true when it has ended the run, and the caller must then not go on with the sequence.
// The order is from the device itself, through a link that came back and a refused command, to a
// command still without acknowledgement.
bool TestWindow::WatchRun()
{
    const Watched watched = WatchedNow();
    QString lost = VerificaDispositivo(watched);
    FrmGrafMng &m = form<FrmGrafMng>();
    // Asks the device only while commands are held, the recording runs and the link is up again;
    // during the silence itself the request would just wait for nothing.
    if (lost.isEmpty() && watched != Watched::Nothing && m.TestCommandsHeld() && m.m_bGrafRunning &&
        !m.m_Acq.m_bLinkLost)
        lost = CheckDeviceAfterLoss();
    if (!lost.isEmpty()) {
        AbandonRun(lost);
        return true;
    }
    // A refused test command ends the run at once: the device will not take
    // it however often it is sent.
    if (const uint8_t code = m.TestCommandRefusal(); code != 0 && watched != Watched::Nothing) {
        // UnacknowledgedCause tells which command was outstanding, and the refusal is worded for
        // that one. A step command refused with code 7 and no known text reads "Step command
        // refused by the device: response code 7: Test Aborted".
        const LossCause cause = UnacknowledgedCause() == LossCause::StepCommandUnacknowledged
                                    ? LossCause::StepCommandRefused
                                    : LossCause::TestCommandRefused;
        const QString text = ResponseCodeMessage(code);
        AbandonRun(AbandonWords(cause, -1,
                                   QStringLiteral("response code ") + QString::number(code) +
                                       (text.isEmpty() ? QString() : QStringLiteral(" (") + text + QStringLiteral(")"))),
                   DeviceLeft::Answering);
        return true;
    }
    // The acquisition tries the command again between its polls until the
    // device acknowledges it: a device that neither takes nor refuses it in
    // time is lost to the run, and one that answers is waited for through
    // one exchange's tries.
    if (watched != Watched::Acknowledgement && watched != Watched::SamplesAndAcknowledgement)
        return false;
    const double waited = AcknowledgementWaitMs();
    // Either limit is enough to end the wait. With 2000 ms gone and tries left the run goes on;
    // with the tries spent it ends at 2000 ms, and with tries left it ends once the silence limit
    // is passed.
    if (m.TestCommandOk() || (waited <= SilenceLimitMs() && !m.TestCommandTriesSpent()))
        return false;
    if (LogsCommandTimeout())
        AggiungiEventoTest(QStringLiteral("TimeOut settings parameters"));
    const QString tries = m.TestCommandTriesSpent() ? QStringLiteral("no answer to %1 tries").arg(FrmGrafMng::kTestCommandTries)
                                                    : QString();
    AbandonRun(AbandonWords(UnacknowledgedCause(), waited, tries), DeviceLeft::Answering);
    return true;
}

// The sequence and the recording stop before the message is shown, so nothing more is sent or
// recorded while the box waits for the user. The status is read again afterwards, because the run
// may have ended in the meantime and a second stop event would then reach the wrong handler.
void TestWindow::AbandonRun(const QString &text, DeviceLeft device)
{
    HaltSequence(device);
    form<FrmGrafMng>().StopGrafico();
    SegnalaDispositivoPerso(text);
    if (TestStatus() == Running)
        InviaEvento(EvStop);
}

// The longest of three waits, so that neither a slow recording nor a slow line is taken for a lost
// device. A period of 1000 ms asks for 5000, one of 200 ms just 1000, which the fixed 3000
// replaces. The third is the time of all the tries of one exchange on the port in use.
double TestWindow::SilenceLimitMs(double periodMs)
{
    const PortWaits waits = portWaits(gModCom == 1 ? PortLinkMode::HartModem : PortLinkMode::Rs232);
    return std::max({kSilenzioMs, 5 * periodMs, double(kTestTries) * waits.overallMs});
}

// Tests from the plainest cause to the least: recording stopped, port failed, polls unanswered.
// What remains is a device that answers while its counter does not move. A stopped recording gets
// no duration.
QString TestWindow::StalledSamplesWords() const
{
    const FrmGrafMng &m = form<FrmGrafMng>();
    if (!m.m_bGrafRunning)
        return AbandonWords(LossCause::NoSamples, -1, QStringLiteral("the recording stopped"));
    const double silent = ElapsedMs(m_UltimoCampione);
    if (m.m_Acq.m_bPortFailed)
        return AbandonWords(LossCause::NoSamples, silent, QStringLiteral("the port failed"));
    if (m.m_Acq.m_bLinkLost || m.m_Acq.m_LastResult != PortOk)
        return AbandonWords(LossCause::NoSamples, silent, QStringLiteral("no answer to the sample polls"));
    return AbandonWords(LossCause::NoSamples, silent, QStringLiteral("the device answers, its sample counter stands still"));
}

// Compares the times of the points in curve set 0 with the sampling interval and with the losses
// noted during the recording, so that a gap can be given its cause.
RecordingHoles TestWindow::HolesOfRecording()
{
    const FrmGrafMng &m = form<FrmGrafMng>();
    std::vector<double> times;
    std::vector<int32_t> v;
    uint8_t colour = 0;
    clsGraph &g = form<FrmGraf>().Grafico;
    for (bool first = true; g.GetNextPoint(first, v, colour, 0); first = false)
        if (!v.empty())
            times.push_back(v[0]);
    std::vector<NotedLoss> losses;
    for (const FrmGrafMng::LossRecord &r : m.LossRecords()) {
        // A reason that is none of the three named ones is counted as a plain overrun.
        const HoleCause c = r.reason == FrmGrafMng::LossReason::LinkLost               ? HoleCause::DeviceSilent
                            : r.reason == FrmGrafMng::LossReason::OverrunAfterNoAnswer ? HoleCause::OverrunAfterNoAnswer
                            : r.reason == FrmGrafMng::LossReason::AnswerDroppedLate    ? HoleCause::AnswerDroppedLate
                                                                                       : HoleCause::Overrun;
        losses.push_back(NotedLoss{c, r.fromMs, r.toMs});
    }
    return findRecordingHoles(times, m.m_TimeInterval, losses);
}

// Returns true for a recording without holes. Otherwise it adds the words to the notes, and adds
// them again at each further call, so it belongs once at the end of a run.
bool TestWindow::SayRunOutcome(const QString &okText)
{
    const RecordingHoles holes = HolesOfRecording();
    if (holes.whole()) {
        AggiungiEventoTest(okText);
        return true;
    }
    const QString words = incompleteRunWords(holes);
    AggiungiEventoTest(words);
    // The notes go into the saved file and the report: the count goes with them.
    QString notes = TTestDescription->toPlainText();
    // Keeps the added words on a line of their own when the user's notes do not end with a line
    // break.
    if (!notes.isEmpty() && !notes.endsWith(QLatin1Char('\n')))
        notes += QLatin1Char('\n');
    notes += words;
    TTestDescription->setPlainText(notes);
    // The report header takes its notes from this field and not from the text box, so both must
    // hold the same text.
    form<FrmGraf>().m_Description = notes;
    return false;
}

void TestWindow::AnnounceRecordingExchanges(int32_t bytes) { form<FrmGrafMng>().AnnounceExchanges(bytes); }

// Writes one line in the event list according to the outcome, and none for an outcome not listed.
// Samples times period is the time the device can bridge by itself: 20 samples at 50 ms cover
// 1000.0 ms, to be set against the time needed for a poll and a command.
void TestWindow::LogSamplePeriod()
{
    const FrmGrafMng::Coverage &c = form<FrmGrafMng>().ExchangeCoverage();
    const auto ms = [](double v) { return Format(v, QStringLiteral("0.0")) + QStringLiteral(" ms"); };
    const QString lineCost = QStringLiteral("a poll and a command take ") + ms(c.pollExchangeMs) +
                             QStringLiteral(" on this line (with the device's and the line's answer delay of ") +
                             ms(c.turnMs) + QStringLiteral(" each), ") + ms(c.neededMs) +
                             QStringLiteral(" with the margin kept for a busy PC");
    const QString kept = QString::number(c.samples) + QStringLiteral(" samples");
    switch (c.outcome) {
    case FrmGrafMng::Coverage::Lengthened:
        AggiungiEventoTest(QStringLiteral("Sample period ") + ms(c.periodMs) + QStringLiteral(" instead of ") +
                           ms(c.boxPeriodMs) + QStringLiteral(": the device keeps ") + kept + QStringLiteral(", ") +
                           lineCost);
        break;
    case FrmGrafMng::Coverage::Covered:
        AggiungiEventoTest(QStringLiteral("Sample period ") + ms(c.periodMs) + QStringLiteral(": the device keeps ") +
                           kept + QStringLiteral(" (") + ms(c.samples * c.periodMs) + QStringLiteral("), ") +
                           lineCost);
        break;
    case FrmGrafMng::Coverage::NotCovered:
        AggiungiEventoTest(QStringLiteral("Samples will be lost at each command: the device keeps ") + kept +
                           QStringLiteral(" (") + ms(c.samples * c.periodMs) + QStringLiteral("), ") + lineCost);
        break;
    default: break;
    }
}

// Has to be called regularly: the clock is restarted when a new counter value is noticed here, not
// when the sample arrived. A recording that does not run counts as stalled at once, without
// waiting for the limit.
bool TestWindow::CampioniFermi()
{
    FrmGrafMng &m = form<FrmGrafMng>();
    if (!m.m_bGrafRunning)
        return true;
    // Any change counts as a new sample, not just a higher value, so a counter that starts over is
    // not taken for a standstill.
    if (m.m_Acq.m_LastCounter != m_ContatoreCampioni) {
        m_ContatoreCampioni = m.m_Acq.m_LastCounter;
        m_UltimoCampione = GetTickCount();
        return false;
    }
    return ElapsedMs(m_UltimoCampione) > SilenceLimitMs(m.m_TimeInterval);
}

// The signed difference stays right when the tick count wraps: a sample at 10 against 4294967290
// gives 16 and counts as later. It holds for times less than about 24 days apart. The same tick
// does not count as after.
bool TestWindow::CampioniDopo(uint32_t istante) const { return int32_t(m_UltimoCampione - istante) > 0; }

bool TestWindow::DispositivoMuto() const { return ElapsedMs(m_UltimaRisposta) > SilenceLimitMs(); }

// The flag and the event line come before the box, so they are in place while it waits to be
// closed.
void TestWindow::SegnalaDispositivoPerso(const QString &text)
{
    gDispositivoPerso = true;
    AggiungiEventoTest(text);
    MsgBoxMessage(text, vbCritical, QString());
}

void TestWindow::FunzioneDisabilitata()
{
    MsgBoxMessage(QStringLiteral("Function Disabled, Test is Running"), vbExclamation, QString());
}

void TestWindow::NienteDaRiportare() { MsgBoxMessage(QStringLiteral("Nothing to report"), vbCritical, QString()); }

// The status can change while the question is open, for instance when a run ends. A Yes then
// answers a question that no longer applies and is treated as No.
bool TestWindow::Chiedi(const QString &question, int16_t style)
{
    const int32_t before = TestStatus();
    const bool yes = MsgBoxMessage(question, style, QString()) == vbYes;
    return yes && TestStatus() == before;
}

bool TestWindow::ChiediCancellazione()
{
    // No is the default: Return alone must not throw the results away.
    return Chiedi(QStringLiteral("This will delete actual test results, continue?"), vbYesNo | vbDefaultButton2);
}

// Empty words mean there is nothing against the run, and no question is asked. Otherwise the
// warning goes into the event list whatever the answer, so a run made in spite of it can be
// recognised later.
bool TestWindow::ConfirmRunDespite(const QString &words)
{
    if (words.isEmpty())
        return true;
    AggiungiEventoTest(words);
    return MsgBoxMessage(words + gCrLf + QStringLiteral("Run the test anyway?"), vbYesNo | vbDefaultButton2,
                         QString()) == vbYes;
}

// Asks for a file name, lets the window prepare its view if it gave a function for that, and
// writes the report. A cancelled dialog returns an empty name and ends the flow before anything is
// touched. The inner block destroys the dialog before the work begins.
void TestWindow::CreaReportTest(const QString &namePrefix, const std::function<void()> &prepareView)
{
    QString name;
    {
        QFileDialog d(this);
        d.setNameFilter(QStringLiteral("Formato RTF (*.rtf)"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setDefaultSuffix(QStringLiteral("rtf"));
        const QDateTime end = dateTimeOfDaySerial(form<FrmGraf>().m_EndDateTime);
        // The proposed name comes from the end time of the run, so reports of different runs do
        // not share one. Underscores stand between the time parts because Windows allows no colon
        // in a file name.
        d.selectFile(namePrefix + FormatDate(end, QStringLiteral("yyyy_mm_dd hh_mm_ss")) + QStringLiteral(".rtf"));
        name = chooseFileName(d, testWindowHooks().chooseReportFile);
    }
    if (name.trimmed().isEmpty())
        return;
    BusyPointer busy;
    try {
        if (prepareView)
            prepareView();
        // A written report is said, with where it went.
        if (SaveTestReport(name))
            MsgBoxMessage(QStringLiteral("Report saved as ") + QDir::toNativeSeparators(name), vbInformation,
                          QString());
    } catch (...) {
        // The report writer has shown what failed; the flow ends here.
    }
}

// Takes date, identity and notes from the live trend window, where a run and a loaded test both
// keep them, and not from this window's labels.
void TestWindow::ScriviIntestazioneReport(FrmRtf &r, const QString &titolo)
{
    const FrmGraf &g = form<FrmGraf>();
    const QString crlf = QStringLiteral("\r\n");
    r.SetAlignment(2);
    r.SetBold(true);
    r.SetFontSize(12);
    r.InsertText(titolo + crlf);
    // The writer's settings hold for the text inserted after them, so those of the title are
    // undone here; otherwise the whole header would be bold and large.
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
}

// Runs on show and again on activation, often both for one opening, so it does nothing that may
// not be repeated.
void TestWindow::Form_Activate()
{
    m_Attivato = true;
    if (isMinimized())
        showNormal();
    DisponiControlli();
}

void TestWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Form_Activate();
}

void TestWindow::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The event comes when the window loses activation as well; the second condition keeps the
    // gain alone.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

// The shared controls are in no layout of the window itself, so they follow a new size only
// through this call.
void TestWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    DisponiControlli();
}

void TestWindow::closeEvent(QCloseEvent *e)
{
    // A close asked for by the program is accepted at once and raises no question; the user's own
    // goes the longer way below.
    if (!closedByUser(*this, *e)) {
        e->accept();
        return;
    }
    // The close box leaves through the status handlers.
    e->ignore();
    // The event was refused first, so the window stays open if the user answers No to losing the
    // results.
    ChiudiForm();
}
