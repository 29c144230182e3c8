#include "graphs/ui/frm_graf_mng.h"

#include "common/msg_box_mng.h"
#include "common/reentry_guard.h"
#include "common/ui/forms.h"
#include "common/ui/named_widget.h"
#include "common/util.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf.h"
#include "link/hart_frame_rec.h"
#include "link/line_turns.h"
#include "link/serial_wrapper.h"
#include "link/ui/frm_debug_frame.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/startup.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/features.h"
#include "platform/nm_conv.h"
#include "platform/port_library.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The exchange timer's tick, as the plan counts it.
constexpr int kProcIntervalMs = int(LinePlan::kTimerMs);
constexpr int kLostIntervalMs = 100;
// The rate box's highest rate.
constexpr int kRateBoxMax = 100;
constexpr int kRateTestIntervalMs = 3000;
constexpr double kStartZoomMs = 30000;

// The current time as a date serial.
double nowDateSerial()
{
    // The window's start and end dates are day serials, the date format of
    // the graph data file and of the test reports.
    return daySerialOf(QDateTime::currentDateTime());
}

void setNumber(QLineEdit *box, int64_t v)
{
    const QString text = QString::number(v);
    if (box->text() != text)
        box->setText(text);
}

// Runs a handler of the panel; a run-time error is reported, never thrown
// out of a Qt slot.
template <class F> void guarded(const char *name, F &&f)
{
    try {
        f();
    } catch (...) {
        ErroreInSub(QString::fromLatin1(name));
    }
}

// A read-out box of the panel.
QLineEdit *readOut(QWidget *parent, const char *name, const QString &text = QStringLiteral("0"))
{
    auto *t = namedWidget<QLineEdit>(parent, QString::fromLatin1(name), text);
    t->setReadOnly(true);
    return t;
}

} // namespace

FrmGrafMng::FrmGrafMng(QWidget *parent)
    : QWidget(parent), m_TimeInterval(m_Acq.m_TimeInterval), m_Session(m_Acq, m_bGrafRunning)
{
    m_Acq.SetSink(this);
    m_Acq.m_TimeInterval = 0;
    setWindowTitle(QStringLiteral("GraphMng"));
    setFixedSize(twipsToPixels(3030), twipsToPixels(7875));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(2);
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    outer->addLayout(grid);
    int row = 0;
    auto labelled = [&](const char *caption, QWidget *w) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };

    CkDisegna = namedWidget<QCheckBox>(this, QStringLiteral("CkDisegna"), QStringLiteral("Refresh Graph"));
    CkDisegna->setChecked(true);
    grid->addWidget(CkDisegna, row++, 0, 1, 2);
    CmdContinua = namedWidget<QPushButton>(this, QStringLiteral("CmdContinua"), QStringLiteral("Cont"));
    CmdStart = namedWidget<QPushButton>(this, QStringLiteral("CmdStart"), QStringLiteral("Start"));
    grid->addWidget(CmdContinua, row, 0);
    grid->addWidget(CmdStart, row++, 1);
    TRate = namedWidget<QLineEdit>(this, QStringLiteral("TRate"), QStringLiteral("2"));
    labelled("Rate", TRate);
    Text1 = readOut(this, "Text1", QString());
    labelled("Cnt New", Text1);
    LbGraphDuration = namedWidget<QLabel>(this, QStringLiteral("LbGraphDuration"), QStringLiteral("Duration: "));
    grid->addWidget(LbGraphDuration, row++, 0, 1, 2);
    Terr = readOut(this, "Terr");
    labelled("Err", Terr);
    CmdCrcSimulate = namedWidget<QPushButton>(this, QStringLiteral("CmdCrcSimulate"), QStringLiteral("Crc Fail"));
    TCrcErr = readOut(this, "TCrcErr");
    grid->addWidget(CmdCrcSimulate, row++, 0, 1, 2);
    labelled("CRC Err", TCrcErr);
    CmdDbgFrame = namedWidget<QPushButton>(this, QStringLiteral("CmdDbgFrame"), QStringLiteral("Debug"));
    CmdDbgFrame->setVisible(false);
    grid->addWidget(CmdDbgFrame, row++, 0, 1, 2);
    TCRCOk = readOut(this, "TCRCOk");
    labelled("CRC OK", TCRCOk);
    TTimeOut = readOut(this, "TTimeOut");
    labelled("TimeOut", TTimeOut);
    for (int i = 0; i <= 2; ++i) {
        auto *t = namedElement(TElapsed, this, QStringLiteral("TElapsed"), i, QStringLiteral("0"));
        t->setReadOnly(true);
    }
    labelled("Elapsed", TElapsed(0));
    labelled("dllTmOut cnt", TElapsed(1));
    labelled("Max", TElapsed(2));
    TTmOutSet = namedWidget<QLineEdit>(this, QStringLiteral("TTmOutSet"), QStringLiteral("50"));
    labelled("TmOut", TTmOutSet);
    TTmOutSet2 = namedWidget<QLineEdit>(this, QStringLiteral("TTmOutSet2"), QStringLiteral("10"));
    labelled("Char TmOut", TTmOutSet2);
    CmdResTimeOut = namedWidget<QPushButton>(this, QStringLiteral("CmdResTimeOut"), QStringLiteral("Res."));
    grid->addWidget(CmdResTimeOut, row++, 0, 1, 2);
    T1 = namedWidget<QLineEdit>(this, QStringLiteral("T1"), QStringLiteral("200"));
    T2 = namedWidget<QLineEdit>(this, QStringLiteral("T2"), QStringLiteral("50"));
    grid->addWidget(new QLabel(QStringLiteral("dllTmOut SET"), this), row, 0);
    auto *times = new QHBoxLayout;
    times->addWidget(T1);
    times->addWidget(T2);
    grid->addLayout(times, row++, 1);

    auto *npFrame = namedWidget<QGroupBox>(this, QStringLiteral("FrameNp"), QStringLiteral("Point  Number in frame"));
    auto *npGrid = new QGridLayout(npFrame);
    npGrid->setSpacing(1);
    for (int i = 0; i < kGraphNpBoxes; ++i) {
        auto *t = namedElement(TNp, npFrame, QStringLiteral("TNp"), i, QStringLiteral("0"));
        t->setReadOnly(true);
        npGrid->addWidget(new QLabel(QString::number(i), npFrame), i % 4, (i / 4) * 2);
        npGrid->addWidget(t, i % 4, (i / 4) * 2 + 1);
    }
    outer->addWidget(npFrame);

    auto *lostFrame = namedWidget<QGroupBox>(this, QStringLiteral("FrameLosts"), QStringLiteral("Losts"));
    auto *lostGrid = new QGridLayout(lostFrame);
    lostGrid->setSpacing(1);
    TPersi = readOut(lostFrame, "TPersi");
    TPersiLast = readOut(lostFrame, "TPersiLast");
    TPersiMax = readOut(lostFrame, "TPersiMax");
    const std::pair<const char *, QLineEdit *> losts[] = {{"tot", TPersi}, {"last", TPersiLast}, {"max", TPersiMax}};
    int col = 0;
    for (const auto &[caption, box] : losts) {
        lostGrid->addWidget(new QLabel(QString::fromLatin1(caption), lostFrame), 0, col);
        lostGrid->addWidget(box, 1, col++);
    }
    outer->addWidget(lostFrame);
    outer->addStretch(1);

    TimerProc = namedWidget<QTimer>(this, QStringLiteral("TimerProc"));
    TimerProc->setInterval(kProcIntervalMs);
    TimerProc->setSingleShot(false);
    TmrGraphTest = namedWidget<QTimer>(this, QStringLiteral("TmrGraphTest"));
    TmrGraphTest->setInterval(kRateTestIntervalMs);
    TmrGraphTest->setSingleShot(true);

    connect(TimerProc, &QTimer::timeout, this, [this] { guarded("TimerProc_Timer", [this] { TimerProc_Timer(); }); });
    connect(TmrGraphTest, &QTimer::timeout, this,
            [this] { guarded("TmrGraphTest_Timer", [this] { TmrGraphTest_Timer(); }); });
    connect(CmdStart, &QPushButton::clicked, this, [this] { guarded("CmdStart_Click", [this] { CmdStart_Click(); }); });
    connect(CmdContinua, &QPushButton::clicked, this,
            [this] { guarded("CmdContinua_Click", [this] { CmdContinua_Click(); }); });
    connect(CmdCrcSimulate, &QPushButton::clicked, this, [this] { CmdCrcSimulate_Click(); });
    connect(CmdResTimeOut, &QPushButton::clicked, this, [this] { CmdResTimeOut_Click(); });
    connect(CmdDbgFrame, &QPushButton::clicked, this, [] { form<FrmDebugFrame>().showAtScreenCorner(); });
    m_RedrawTimer = new QTimer(this);
    m_RedrawTimer->setSingleShot(true);
    connect(m_RedrawTimer, &QTimer::timeout, this, [this] { guarded("RedrawChart", [this] { RedrawChart(); }); });
    connect(TRate, &QLineEdit::textChanged, this, [this] { guarded("TRate_Change", [this] { ShowMaxTime(); }); });

    installGrafMngCounters();
    guarded("Form_Load", [this] { Init(); });
}

FrmGrafMng::~FrmGrafMng() { m_Session.Poller().Stop(); }

// ---- sink of the acquisition ------------------------------------------------

void FrmGrafMng::AddPoint(std::span<const int32_t> Valori)
{
    if (!Valori.empty()) {
        m_UltimoCampioneMs = Valori[0];
        if (m_FineMs && Valori[0] > *m_FineMs)
            return;
        if (m_ChartTimeFull)
            return;
        if (!form<FrmGraf>().Grafico.CurveSet(CurveSetLive)->TimeFits(Valori[0])) {
            StopOnFullChartTime();
            return;
        }
    }
    form<FrmGraf>().AddPoint(Valori);
    if (formLoaded<FrmDebugFrame>())
        form<FrmDebugFrame>().DebugValori(Valori);
}

void FrmGrafMng::StopOnFullChartTime()
{
    // The chart's time runs out after about 24.8 days of samples in one
    // chart: what it holds stays, the trend stops and says why.
    m_ChartTimeFull = true;
    StopGrafico();
    SegnalaErrore(QStringLiteral("Live graph stopped: a chart holds at most 24 days of samples. "
                                 "Save the graph if needed; Start begins a new one"),
                  vbExclamation, gTitolo, false, true, true);
}

void FrmGrafMng::BlockDecoded(bool newSamples)
{
    m_Session.BlockDecoded(newSamples, m_UltimoCampioneMs);
    ShowReadOuts();
    if (!newSamples || !CkDisegna->isChecked())
        return;
    if (!m_RedrawClock.isValid() || m_RedrawClock.elapsed() >= kRedrawEveryMs)
        RedrawChart();
    else if (!m_RedrawTimer->isActive())
        m_RedrawTimer->start(int(kRedrawEveryMs - m_RedrawClock.elapsed()));
}

void FrmGrafMng::RedrawChart()
{
    m_RedrawTimer->stop();
    m_RedrawClock.start();
    form<FrmGraf>().Grafico.DisegnaCurve();
}

void FrmGrafMng::LinkAlive()
{
    QTimer *t = form<frmMain>().TimeTMOutComm;
    t->stop();
    gCommOk = true;
    t->start();
}

void FrmGrafMng::LinkLost()
{
    FrmGraf &g = form<FrmGraf>();
    if (m_TitleBeforeLoss.isEmpty())
        m_TitleBeforeLoss = g.windowTitle();
    g.setWindowTitle(m_TitleBeforeLoss + QStringLiteral(" - ") + kGraphCommLost);
    // The read-outs keep the last values, greyed: they are old.
    g.VisualizzaNumeriGrafico(false);
    gCommOk = false;
    // A valve test checks the device that answers again before it is sent
    // another test command: it may have restarted meanwhile.
    if (gTipoTestInCorso != 0)
        m_Session.Hold();
    SegnalaErrore(QStringLiteral("Live graph: ") + kGraphCommLost, vbExclamation, gTitolo, false, true, false);
    // While lost the acquisition tries once a second: the timer need not
    // tick every 5 ms.
    TimerProc->setInterval(kLostIntervalMs);
}

void FrmGrafMng::RequestOnLine(uint32_t tick, bool poll)
{
    if (poll) {
        m_Session.PollWentOut(tick);
    } else if (m_SendingCommand && !m_CommandTick) {
        m_CommandTick = tick;
        m_Session.CommandGoesOut(tick);
    }
}

void FrmGrafMng::PortStillClosed()
{
    // The loss said above named no cause: the port's is said once known,
    // in the words of the main window's Port Error lines.
    SegnalaErrore(QStringLiteral("Live graph: ") + kGraphCommLost + QStringLiteral(": ") + m_Acq.m_PortCause,
                  vbCritical, gTitolo, false, true, false);
}

QString FrmGrafMng::SilenceWords() const
{
    if (!m_Acq.m_PortFailedInLoss)
        return LossWords(LossReason::LinkLost);
    if (m_Acq.m_PortCause.isEmpty())
        return QStringLiteral("port COM") + QString::number(gPortCom) + QStringLiteral(" failed and was closed");
    return QStringLiteral("the port failed: ") + m_Acq.m_PortCause;
}

QString FrmGrafMng::LossWords(LossReason reason) { return RecordingSession::LossWords(reason); }

void FrmGrafMng::SamplesMissedWhileLost(int32_t samples, double atMs)
{
    m_Session.NoteLoss(LossReason::LinkLost, samples, atMs);
    // Said with the outage they belong to, apart from the buffer's losses.
    SayLostSamples();
    SegnalaErrore(QStringLiteral("Live graph: %1 samples missed from %2 s to %3 s (%4)")
                      .arg(samples)
                      .arg(atMs / 1000.0, 0, 'f', 2)
                      .arg((atMs + (samples - 1) * m_Acq.m_TimeInterval) / 1000.0, 0, 'f', 2)
                      .arg(SilenceWords()),
                  vbExclamation, gTitolo, false, true, false);
}

void FrmGrafMng::SamplesLost(int32_t lost, double atMs)
{
    // The cause is what the line showed in the span of the loss: an
    // exchange since the last block that went unanswered, else the
    // device's counter alone (its buffer ran over before the poll came).
    const LossReason reason = m_Session.OverrunCause();
    m_Session.NoteLoss(reason, lost, atMs);
    // The log says the same cause as the record: losses of another cause
    // than the ones not said yet go in a line of their own.
    if (m_LostUnsaid > 0 && reason != m_LostUnsaidReason)
        SayLostSamples();
    if (m_LostUnsaid == 0) {
        m_LostFromMs = atMs;
        m_LostUnsaidReason = reason;
    }
    m_LostUnsaid += lost;
    m_LostToMs = atMs + (lost - 1) * m_Acq.m_TimeInterval;
}

void FrmGrafMng::SayLostSamples()
{
    if (m_LostUnsaid == 0)
        return;
    // Said like an outage, at most once a tick of the rate check, so that a
    // busy machine does not flood the log.
    SegnalaErrore(QStringLiteral("Live graph: %1 samples lost from %2 s to %3 s (%4)")
                      .arg(m_LostUnsaid)
                      .arg(m_LostFromMs / 1000.0, 0, 'f', 2)
                      .arg(m_LostToMs / 1000.0, 0, 'f', 2)
                      .arg(LossWords(m_LostUnsaidReason)),
                  vbExclamation, gTitolo, false, true, false);
    m_LostUnsaid = 0;
}

void FrmGrafMng::LinkRestored()
{
    ShowLinkWorking();
    SegnalaErrore(QStringLiteral("Live graph: communication restored"), vbInformation, gTitolo, false, true, false);
}

void FrmGrafMng::ShowLinkWorking()
{
    TimerProc->setInterval(kProcIntervalMs);
    if (m_TitleBeforeLoss.isEmpty())
        return;
    FrmGraf &g = form<FrmGraf>();
    g.setWindowTitle(m_TitleBeforeLoss);
    m_TitleBeforeLoss.clear();
    if (m_bGrafRunning)
        g.VisualizzaNumeriGrafico(true);
}

void FrmGrafMng::DecoderError()
{
    ++m_ErrCount;
    ShowReadOuts();
}

void FrmGrafMng::EseguiMovimento()
{
    StopPollThread();
    // The move's own exchange: no poll or test frame may start inside it.
    const bool was = m_Acq.m_bBusy;
    m_Acq.m_bBusy = true;
    try {
        form<FrmGraf>().EseguiMovimento();
    } catch (...) {
        m_Acq.m_bBusy = was;
        throw;
    }
    m_Acq.m_bBusy = was;
}

void FrmGrafMng::ShowTxFrame(std::span<const uint8_t> frame, int len)
{
    // VisualizzaTxPoll: the frame debugger shows it while it captures.
    const auto &sink = frameDebugHooks();
    if (sink.tx)
        sink.tx(frame.data(), std::clamp<int>(len, 0, int(frame.size())));
}

// ---- private routines ----------------------------------------------------------

bool FrmGrafMng::PollsAlone() const
{
    // The command 202 is polled on the thread once the device has said
    // whether it speaks it.
    const int16_t cmd = GraphAcquisition::GraphPollCommand();
    return m_bGrafRunning && !m_Acq.m_bBusy && m_Acq.m_bLongAddrOk && !m_Acq.m_bMoveReq && !m_Acq.m_bLinkLost &&
           !m_Acq.m_bPortFailed && !(cmd == 202 && gDeviceSWVersion.SubKind == 0);
}

bool FrmGrafMng::StartPollThread()
{
    if (m_Session.Poller().Running())
        return true;
    if (!PollsAlone())
        return false;
    const auto answered = [this] { guarded("TakePolledAnswers", [this] { TakePolledAnswers(); }); };
    if (!m_Session.StartPolls(kProcIntervalMs, answered, [this] { StopPollThread(); }))
        return false;
    TimerProc->stop();
    return true;
}

void FrmGrafMng::StopPollThread(GraphPollThread::StopKind kind)
{
    GraphPollThread &poller = m_Session.Poller();
    if (!poller.Running())
        return;
    poller.Stop(kind);
    // What it polled is decoded before anything else goes out; inside the
    // decoding (the manual move's exchange) the loop there goes on with it.
    if (!m_TakingAnswers)
        TakePolledAnswers();
    m_Session.PollsStopped();
    if (m_bGrafRunning)
        TimerProc->start();
}

void FrmGrafMng::TakePolledAnswers()
{
    if (m_TakingAnswers)
        return;
    const ReentryGuard guard(m_TakingAnswers);
    GraphPollThread &poller = m_Session.Poller();
    while (std::optional<PolledAnswer> a = poller.Take()) {
        if (!m_bGrafRunning) {
            // Stopped inside the decoding (the chart's time ran out): as
            // with the timer's polls, nothing polled after it is taken.
            poller.Stop();
            poller.Discard();
            break;
        }
        m_Session.TakeAnswer(*a);
        if (poller.Running() &&
            (!PollsAlone() || poller.Polling().cmd != GraphAcquisition::GraphPollCommand() ||
             poller.Polling().rate != m_Acq.m_Rate))
            StopPollThread();
    }
    if (!poller.Running())
        return;
    if (poller.Ended()) {
        // The port failed under it: the timer's turns set it up again.
        StopPollThread();
        return;
    }
    poller.SetCounter(m_Acq.m_CounterByte);
    m_Session.HandCommand();
}

void FrmGrafMng::RichiediDatiGrafico()
{
    const int64_t polls = m_Acq.m_Polls;
    const int64_t cameWhole = owedAnswerWaits().completed;
    m_Acq.RichiediDatiGrafico();
    if (owedAnswerWaits().completed > cameWhole)
        m_Session.LateAnswerDropped();
    if (m_Acq.m_Polls == polls)
        return; // nothing went out (a lost link between its tries)
    m_Session.PollEnded(m_Session.PollTick(), GetTickCount());
}

double FrmGrafMng::TempoRegistrazione() const { return m_Session.TimeMs(); }

void FrmGrafMng::PianificaComandoTest(double atMs) { m_Session.PlanAt(atMs); }

void FrmGrafMng::AnnullaComandoTest() { m_Session.Cancel(); }

int32_t FrmGrafMng::CommandLeadMs(int32_t tickMs) const { return m_Session.LeadMs(tickMs); }

LinePlan FrmGrafMng::Plan() const { return m_Session.Plan(); }

bool FrmGrafMng::ExchangeAnswered() const { return m_Session.Answered(); }

bool FrmGrafMng::ModemLine() { return RecordingSession::ModemLine(); }

int32_t FrmGrafMng::TestCommandBytes(int32_t frameLen) { return RecordingSession::CommandBytes(frameLen); }

double FrmGrafMng::PollTurnMs() const { return m_Session.PollTurnMs(); }

int FrmGrafMng::PollBytes() { return RecordingSession::PollBytes(); }

void FrmGrafMng::AnnounceExchanges(int32_t bytes) { m_AnnouncedBytes = std::max<int32_t>(0, bytes); }

uint8_t FrmGrafMng::RateForExchanges(uint8_t boxRate)
{
    m_Coverage = PlanCover(boxRate, m_AnnouncedBytes);
    return uint8_t(m_Coverage.rate);
}

double FrmGrafMng::PlannedPeriodMs(int32_t bytes) const { return PlanCover(RateFromBoxText(), bytes).periodMs; }

double FrmGrafMng::LargestPlannedPeriodMs() const
{
    // PlanCover takes no rate above the cap (the box's when higher), nor
    // does the rate adaptation after losses.
    return std::max(RateCap(), int(RateFromBoxText())) * LinePlan::kTickMs;
}

FrmGrafMng::Coverage FrmGrafMng::PlanCover(uint8_t boxRate, int32_t announced) const
{
    Coverage c;
    c.boxPeriodMs = boxRate * LinePlan::kTickMs;
    c.periodMs = c.boxPeriodMs;
    c.rate = boxRate;
    if (announced < 0) {
        const uint8_t rate = RatePerPoll(boxRate);
        if (rate != boxRate) {
            c.outcome = Coverage::PollTooLong;
            c.pollExchangeMs = PollLineMs();
            c.periodMs = rate * LinePlan::kTickMs;
            c.rate = rate;
        }
        return c;
    }
    // A valve test's recording: the poll and the test's exchange between
    // two polls, as the line measured its turns, with the plan's margin.
    const LinePlan plan = Plan();
    const double poll = plan.exchangeMs(PollBytes());
    const double exchange = announced > 0 ? plan.exchangeMs(announced) : 0;
    c.pollExchangeMs = poll + exchange;
    c.neededMs = plan.neededMs(poll, exchange);
    c.turnMs = plan.turnMs();
    const int cap = std::max(RateCap(), int(boxRate));
    int rate = plan.rateFor(poll, exchange, boxRate, cap);
    if (rate == int(boxRate)) {
        c.outcome = Coverage::Covered;
    } else if (rate > 0) {
        c.outcome = Coverage::Lengthened;
    } else {
        // Not even the highest rate allowed spans them: it loses the fewest.
        c.outcome = Coverage::NotCovered;
        rate = cap;
    }
    c.periodMs = rate * LinePlan::kTickMs;
    c.rate = rate;
    return c;
}

double FrmGrafMng::PollLineMs() const { return Plan().exchangeMs(PollBytes()); }

uint8_t FrmGrafMng::RatePerPoll(uint8_t rate) const
{
    // A rate whose block does not span even one poll on this line loses
    // samples at every block (on the HART modem, most of them at rate 1):
    // the lowest rate from it on that does is taken, up to the box's
    // highest.
    const int carried = LinePlan::rateForPolls(PollLineMs(), rate, std::max(kRateBoxMax, int(rate)));
    return carried > 0 ? uint8_t(carried) : rate;
}

void FrmGrafMng::ReportRaisedRate(uint8_t asked, uint8_t rate) const
{
    if (rate == asked)
        return;
    const auto ms = [](double v) { return Format(v, QStringLiteral("0.0")) + QStringLiteral(" ms"); };
    SegnalaErrore(QStringLiteral("Live graph: rate ") + QString::number(rate) + QStringLiteral(" instead of ") +
                      QString::number(asked) + QStringLiteral(" (sample period ") + ms(rate * LinePlan::kTickMs) +
                      QStringLiteral("): a poll takes ") + ms(PollLineMs()) +
                      QStringLiteral(" on this line and the device keeps ") + QString::number(LinePlan::kRecords) +
                      QStringLiteral(" samples"),
                  vbInformation, gTitolo, false, true, false);
}

int32_t FrmGrafMng::AttesaConfermaMs() const { return m_Session.AwaitingMs(); }

void FrmGrafMng::RunTurn(Turn t)
{
    switch (t) {
    case Turn::Command: SendFrameTestCommand(); break;
    case Turn::Poll: RichiediDatiGrafico(); break;
    case Turn::Hold: break;
    }
}

void FrmGrafMng::ShowReadOuts()
{
    if (isVisible())
        WriteReadOuts();
}

void FrmGrafMng::WriteReadOuts()
{
    setNumber(Terr, m_ErrCount);
    setNumber(TCrcErr, m_CrcErrCount);
    setNumber(TCRCOk, m_CrcOkCount);
    for (int i = 0; i < kGraphNpBoxes; ++i)
        setNumber(TNp(i), m_Acq.m_Np[size_t(i)]);
    setNumber(TPersi, m_Acq.m_LostTotal);
    setNumber(TPersiLast, m_Acq.m_LostLast);
    setNumber(TPersiMax, m_Acq.m_LostMax);
    if (Text1->text() != m_Acq.m_Text1)
        Text1->setText(m_Acq.m_Text1);
}

void FrmGrafMng::ResetContatori()
{
    SayLostSamples();
    m_Acq.ResetContatori();
    m_ErrCount = m_CrcErrCount = m_CrcOkCount = 0;
    TTimeOut->setText(QStringLiteral("0"));
    ShowReadOuts();
    m_TimeOutCount = 0;
    for (int i = 0; i <= 2; ++i)
        TElapsed(i)->setText(QStringLiteral("0"));
}

void FrmGrafMng::PassTimesToWrapper()
{
    // The wrapper's time setting does nothing; a box that holds no 16-bit
    // number is reported and the start goes on.
    try {
        int16_t a = CInt(Val(T1->text()));
        int16_t b = CInt(Val(T2->text()));
        T1->setText(QString::number(a));
        T2->setText(QString::number(b));
        NoOpTimes(a, b);
    } catch (const VbError &) {
        ErroreInSub(QStringLiteral("StartGrafico"));
    }
}

uint8_t FrmGrafMng::RateFromBox() { return RateFromBoxText(); }

uint8_t FrmGrafMng::RateFromBoxText() const
{
    // A number beyond any double is out of range: rate 1.
    const double r = tryVal(TRate->text()).value_or(0);
    return (r < 1 || r > kRateBoxMax) ? uint8_t(1) : CByte(r);
}

void FrmGrafMng::SetStartCaptions(const QString &caption)
{
    CmdStart->setText(caption);
    if (QPushButton *b = form<FrmGraf>().CmdStartGraf)
        b->setText(caption);
}

// ---- public operations -----------------------------------------------------------

void FrmGrafMng::ContinuaGrafico()
{
    // The recording's exchanges go out from the poll thread: it is handed
    // the command, if one waits.
    if (m_Session.Poller().Running()) {
        m_Session.HandCommand();
        return;
    }
    if (gPortHandle < 0 || m_Acq.m_bBusy)
        return;
    if (const std::optional<Turn> t = m_Session.ContinueTurn())
        RunTurn(*t);
}

void FrmGrafMng::StartStopGraf()
{
    if (gPortHandle < 0) {
        form<FrmGraf>().ClearGraph();
        return;
    }
    if (m_bGrafRunning)
        StopGrafico();
    else
        StartGrafico(true);
}

void FrmGrafMng::RichiediMovimento()
{
    if (!m_bGrafRunning) {
        m_Acq.m_bMoveReq = false;
        EseguiMovimento();
    } else {
        m_Acq.m_bMoveReq = true;
    }
}

void FrmGrafMng::StopGrafico()
{
    StopPollThread(GraphPollThread::StopKind::AtOnce);
    TimerProc->stop();
    m_AnnouncedBytes = -1;
    // Nothing of a run's commands outlives its recording.
    m_Session.End();
    FrmGraf &g = form<FrmGraf>();
    if (m_bGrafRunning) {
        m_bGrafRunning = false;
        g.m_EndDateTime = nowDateSerial();
    }
    if (m_RedrawTimer->isActive())
        RedrawChart();
    g.Grafico.StopGraf();
    SayLostSamples();
    g.AggiornaStatoComandi();
    SetStartCaptions(QStringLiteral("Start"));
    ShowLinkWorking();
    g.VisualizzaNumeriGrafico(false);
    TmrGraphTest->stop();
}

void FrmGrafMng::StartGrafico(bool bStartTime)
{
    StopPollThread();
    FrmGraf &g = form<FrmGraf>();
    PassTimesToWrapper();
    g.ClearGraph();
    m_bGrafRunning = true;
    m_ChartTimeFull = false;
    if (!UsesGraphCmd200() && !UsesGraphCmd202())
        g.DisableDICurve();
    else
        g.EnableDICurve();
    g.m_GrafTestType = gTipoTestInCorso;
    g.SetSwVersion();
    g.SetActuatorType();
    if (gTipoTestInCorso != 2) {
        for (int i = 0; i <= 1; ++i)
            g.Grafico.CurveSet(i)->SetActualColor(0);
    }
    g.AggiornaStatoComandi();

    const uint8_t asked = RateFromBox();
    m_Acq.m_Rate = RateForExchanges(asked);
    TRate->setText(QString::number(m_Acq.m_Rate));
    if (m_Coverage.outcome == Coverage::PollTooLong)
        ReportRaisedRate(asked, m_Acq.m_Rate);
    m_TimeInterval = m_Acq.m_Rate * LinePlan::kTickMs;

    ResetContatori();
    SetStartCaptions(QStringLiteral("Stop"));
    g.GetDatiProdotto();
    g.SetGrafDeadBand(float(gBandaMorta), 0);
    g.m_StartDateTime = nowDateSerial();
    g.m_EndDateTime = 0;
    m_Acq.m_LostEvents = 0;

    // The first poll's samples go with the chart's clearing below; decoded
    // as a first block they count no loss against an earlier acquisition.
    m_Acq.m_LastCounter = 0;
    m_Acq.m_GapSamples = 0;
    m_Acq.RestartSupervision();
    ShowLinkWorking();
    m_Session.Begin();
    m_Acq.m_FirstBlockBeforePeriod = false;
    RichiediDatiGrafico();
    // Not answered with a block (the device's graph command not known yet:
    // the start's poll asked it in one it refused), the start's poll left
    // the device at its period before: the first block gives the counter.
    m_Acq.m_FirstBlockBeforePeriod = m_Coverage.periodMs != m_Coverage.boxPeriodMs && m_Acq.m_LastCounter == 0;
    if (m_Coverage.periodMs != m_Coverage.boxPeriodMs && m_Acq.m_LastCounter > 0) {
        // The device takes the longer period from its next sample on, and
        // the next block's older records were taken at the one before: the
        // recording starts with that sample, so that every sample is timed
        // on the period it was taken at.
        m_Acq.m_TimeOffset = CLng(double(m_Acq.m_LastCounter) * m_TimeInterval);
    } else {
        m_Acq.m_LastCounter = 0;
    }
    // The time base is fixed by the next block: so is the recording's clock.
    m_Session.ClockFromNextBlock();
    m_UltimoCampioneMs = -1;
    m_FineMs.reset();

    g.Grafico.Clear();
    if (bStartTime)
        g.Grafico.ZoomStartTime(kStartZoomMs);
    g.Grafico.RefreshView();
    g.Grafico.CurveSet(0)->BreakTime(CLng(4 * m_TimeInterval));
    g.VisualizzaNumeriGrafico(true);
    TmrGraphTest->start();
    TimerProc->start();
}

void FrmGrafMng::RiprendiGrafico(bool bStartTime) { resume(bStartTime, std::nullopt); }

void FrmGrafMng::resume(bool bStartTime, std::optional<uint8_t> rate)
{
    StopPollThread();
    FrmGraf &g = form<FrmGraf>();
    TmrGraphTest->stop();
    PassTimesToWrapper();

    if (rate) {
        m_Acq.m_Rate = *rate;
    } else {
        const uint8_t asked = RateFromBox();
        m_Acq.m_Rate = RatePerPoll(asked);
        ReportRaisedRate(asked, m_Acq.m_Rate);
    }
    TRate->setText(QString::number(m_Acq.m_Rate));
    const double period = m_Acq.m_Rate * LinePlan::kTickMs;
    // The samples of the resume's first poll were taken at the period in
    // force before it.
    if (m_TimeInterval <= 0)
        m_TimeInterval = period;

    ResetContatori();
    SetStartCaptions(QStringLiteral("Stop"));
    g.GetDatiProdotto();
    g.SetGrafDeadBand(float(gBandaMorta), 0);
    g.m_StartDateTime = nowDateSerial();
    g.m_EndDateTime = 0;
    m_Acq.m_LostEvents = 0;
    m_bGrafRunning = true;
    m_ChartTimeFull = false;

    // The resume's poll goes on from the counter of the last block, so no
    // sample is added twice; only the time base follows the new period.
    m_Acq.RestartSupervision();
    ShowLinkWorking();
    RichiediDatiGrafico();
    m_Acq.ChangePeriod(period);

    if (bStartTime)
        g.Grafico.ZoomStartTime(kStartZoomMs);
    g.Grafico.RefreshView();
    g.Grafico.CurveSet(0)->BreakTime(CLng(4 * m_TimeInterval));
    g.VisualizzaNumeriGrafico(true);
    TmrGraphTest->start();
}

void FrmGrafMng::EnableInterface(bool bEnable)
{
    CmdStart->setEnabled(bEnable);
    form<FrmGraf>().EnableInterface(bEnable);
}

void FrmGrafMng::SendFrameTestCommand()
{
    if (!m_Session.MaySend())
        return;
    StopPollThread();
    // The command is timed from when its request goes on the line, told
    // before its answer is decoded (RequestOnLine).
    const int len = std::clamp<int>(gTestFrameLen, 0, int(gTestFrame.size()));
    m_CommandTick.reset();
    {
        const ReentryGuard sending(m_SendingCommand);
        m_Acq.SendFrame(gTestFrame, len, m_Acq.m_ExpectedCmd);
    }
    if (!m_CommandTick)
        return; // nothing went out (another exchange under way)
    m_Session.CommandEnded(*m_CommandTick, GetTickCount());
    // A poll that would fall late after the one before, were it to wait
    // for the exchange timer (a tick, and a loaded PC's pause), goes out
    // now that the command's answer is in.
    if (m_bGrafRunning && !m_Acq.m_bLinkLost && m_Session.Turns().pollAtOnceAfterCommand(m_Session.SincePollMs()))
        RichiediDatiGrafico();
}

void FrmGrafMng::SetTestCommandReq()
{
    m_Session.Request();
    if (!m_bGrafRunning) {
        SendFrameTestCommand();
        // Outside a run (the wave's stop after its end) the command goes
        // once: no later recording sends it again.
        if (gTipoTestInCorso == 0)
            m_Acq.m_bTestCmdReq = false;
    }
}

double FrmGrafMng::TimeInterval() const
{
    const double r = tryVal(TRate->text()).value_or(0);
    const int rate = (r < 1 || r > 100) ? 1 : CByte(r);
    return rate * LinePlan::kTickMs;
}

double FrmGrafMng::GraphMaxTime() const { return form<FrmGraf>().Grafico.MaxPunti() * TimeInterval() / 1000.0; }

void FrmGrafMng::TimeIntervalMpl(int16_t n)
{
    if (n >= 1 && n < 100)
        TRate->setText(QString::number(n));
}

void FrmGrafMng::Init()
{
    m_Acq.m_bLongAddrOk = false;
    if (gModCom == 1) {
        TRate->setText(QString::number(gTGraphHart));
        TTmOutSet->setText(QStringLiteral("100"));
    } else {
        TRate->setText(QString::number(gTGraph232));
    }
    CmdDbgFrame->setVisible(true);
    ShowMaxTime();
}

void FrmGrafMng::ShowMaxTime()
{
    LbGraphDuration->setText(QStringLiteral("Duration: ") + CStr(GraphMaxTime()) + QStringLiteral(" sec"));
}

int FrmGrafMng::RateCap()
{
    const int cap = gModCom == 1 ? 2 * int(gTGraphHart) : 3 * int(gTGraph232);
    return std::clamp(cap, 1, 255);
}

// ---- timers and buttons ------------------------------------------------------------

void FrmGrafMng::TimerProc_Timer()
{
    TimerProc->stop();
    if (!m_Acq.m_bBusy) {
        const Turn t = m_Session.TimerTurn();
        // Polls alone on the line go out from their own thread from now on.
        if (t == Turn::Poll && StartPollThread())
            return;
        RunTurn(t);
    }
    // A stop during the poll (a test window, the move's exchange) keeps
    // the timer off.
    if (m_bGrafRunning && !m_Session.Poller().Running())
        TimerProc->start();
}

void FrmGrafMng::TmrGraphTest_Timer()
{
    TmrGraphTest->stop();
    SayLostSamples();
    if (m_Acq.m_LostEvents > 10) {
        const auto rate = uint8_t(std::min(int(m_Acq.m_Rate) + 1, RateCap()));
        TRate->setText(QString::number(rate));
        m_Acq.m_LostEvents = 0;
        resume(false, rate);
        ShowMaxTime();
    }
    TmrGraphTest->start();
}

void FrmGrafMng::CmdStart_Click()
{
    if (gTipoGrafico >= 2)
        StartStopGraf();
    form<FrmGraf>().m_GrafTestType = 0;
}

void FrmGrafMng::CmdContinua_Click() { RiprendiGrafico(false); }

void FrmGrafMng::CmdResTimeOut_Click()
{
    m_TimeOutCount = 0;
    TElapsed(1)->setText(QStringLiteral("0"));
}

void FrmGrafMng::ShowBeside(QWidget &beside)
{
    if (!isVisible()) {
        const QRect frame = beside.frameGeometry();
        int x = frame.right() + 1;
        if (QScreen *s = beside.screen()) {
            const QRect avail = s->availableGeometry();
            x = std::min(x, avail.right() + 1 - frameGeometry().width());
        }
        move(std::max(0, x), frame.top());
    }
    show();
}

void FrmGrafMng::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    WriteReadOuts();
    if (gTipoGrafico < 2)
        QTimer::singleShot(0, this, [this] { hide(); });
}

void FrmGrafMng::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

// ---- installation ----------------------------------------------------------------------

namespace {
void addOne(int64_t FrmGrafMng::*counter)
{
    FrmGrafMng &m = form<FrmGrafMng>();
    ++(m.*counter);
    m.ShowReadOuts();
}
} // namespace

void installGrafMngCounters()
{
    FrameRxHooks &c = frameRxHooks();
    c.takeSimulateCrcFail = [] {
        bool &flag = form<FrmGrafMng>().m_bSimulateCrcFail;
        const bool was = flag;
        flag = false;
        return was;
    };
    c.countCrcOk = [] { addOne(&FrmGrafMng::m_CrcOkCount); };
    c.countCrcErr = [] { addOne(&FrmGrafMng::m_CrcErrCount); };
    c.countErr = [] { addOne(&FrmGrafMng::m_ErrCount); };
}

void installGrafMng()
{
    installGrafMngCounters();
    PendingWindowHooks &s = pendingWindowHooks();
    s.grafMngInit = [] { form<FrmGrafMng>().Init(); };
    s.grafRunning = [] { return formLoaded<FrmGrafMng>() && form<FrmGrafMng>().m_bGrafRunning; };
    s.grafSetSwVersion = [] { form<FrmGraf>().SetSwVersion(); };
    pendingWindowHooks().graphMaxTime = [] { return form<FrmGrafMng>().GraphMaxTime(); };
}
