// "GraphMng": the block acquisition manager of the live trend window. It
// starts and stops the acquisition, paces the polls with two timers (the
// exchange timer TimerProc every 5 ms, the rate timer TmrGraphTest every
// 3 s), raises the device's sampling rate when samples get lost, sends the
// valve tests' commands between polls and runs a manual move without
// colliding with a poll. Its form is a small diagnostic panel with the
// answer counters, normally hidden; the class works the same either way.
//
// The protocol itself (poll frame, exchange, block decoding) is the
// window-free GraphAcquisition; this window is its sink and hands the
// samples to the live trend window FrmGraf.
#pragma once

#include "common/ui/control_array.h"
#include "graphs/graph_acq.h"
#include "graphs/graph_poll_thread.h"
#include "graphs/line_plan.h"
#include "graphs/recording_session.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class FrmGrafMng : public QWidget, private GraphAcqSink {
    Q_OBJECT
public:
    explicit FrmGrafMng(QWidget *parent = nullptr);
    ~FrmGrafMng() override;

    // ---- public variables
    bool m_bGrafRunning = false;     // block acquisition running (the main window's polling pauses)
    GraphAcquisition m_Acq;          // protocol state and exchange
    double &m_TimeInterval;          // sample period in ms (m_Rate x LinePlan::kTickMs); the graph file stores it
    bool m_bSimulateCrcFail = false; // one-shot: the parser fails the next checksum compare

    // ---- panel controls
    QCheckBox *CkDisegna = nullptr;         // "Refresh Graph": redraw after every decoded block
    QPushButton *CmdContinua = nullptr;     // "Cont": resume without re-zooming
    QPushButton *CmdStart = nullptr;        // "Start" / "Stop"
    QLineEdit *TRate = nullptr;             // rate multiplier of the next start
    QLineEdit *Text1 = nullptr;             // counter and new samples of the last block
    QLabel *LbGraphDuration = nullptr;      // "Duration: " n " sec"
    QLineEdit *Terr = nullptr;              // frame errors (parser) and decoder errors
    QPushButton *CmdCrcSimulate = nullptr;  // "Crc Fail"
    QLineEdit *TCrcErr = nullptr;           // checksum errors counted by the parser
    QPushButton *CmdDbgFrame = nullptr;     // "Debug": shows the frame debugger
    QLineEdit *TCRCOk = nullptr;            // frames with a good checksum
    QLineEdit *TTimeOut = nullptr;          // time-out read-out (only cleared)
    ControlArray<QLineEdit> TElapsed;       // 0..2 time-out read-outs (only cleared); 1: m_TimeOutCount
    QLineEdit *TTmOutSet = nullptr;         // time-out setting box: "50", "100" on the HART modem (never read)
    QLineEdit *TTmOutSet2 = nullptr;        // second setting box (never read)
    QPushButton *CmdResTimeOut = nullptr;   // "Res.": clears m_TimeOutCount
    QLineEdit *T1 = nullptr, *T2 = nullptr; // "dllTmOut SET": handed to the port wrapper's time setting
    ControlArray<QLineEdit> TNp;            // blocks that carried 0..7 records
    QLineEdit *TPersi = nullptr, *TPersiLast = nullptr, *TPersiMax = nullptr; // lost: total, last, max

    QTimer *TimerProc = nullptr;    // 5 ms: one poll
    QTimer *TmrGraphTest = nullptr; // 3 s: rate adaptation

    // ---- public operations
    // Sends a pending test command, else polls once while running; only
    // with a port open and no manager exchange under way.
    void ContinuaGrafico();
    // With no port open only empties the chart; else stops a running
    // acquisition or starts one (chart showing its first 30 s).
    void StartStopGraf();
    void PortDisconnected() {}
    // The live window's "Move": at once when stopped, else after the next reply.
    void RichiediMovimento();
    void StopGrafico();
    void StartGrafico(bool bStartTime = false);
    void EnableInterface(bool bEnable);
    void SendFrameTestCommand();
    void SetTestCommandReq();
    // No test command waits for its acknowledgement: the last one was
    // acknowledged, or refused (TestCommandRefusal), or dropped.
    bool TestCommandOk() const { return !m_Acq.m_bTestCmdReq; }
    // The response code with which the device refused the last test
    // command; 0 when it did not. A refused command is not sent again.
    uint8_t TestCommandRefusal() const { return m_Acq.m_TestCmdRefusal; }
    // The pending test command went out kTestCommandTries times without an
    // answer: it is not sent again, and the run waiting for it is lost.
    bool TestCommandTriesSpent() const { return m_Session.TriesSpent(); }
    static constexpr int32_t kTestCommandTries = RecordingSession::kCommandTries;

    // ---- after a lost link during a valve test
    // The link of a running test was lost: no test command goes out until
    // the test has checked that the device that answers again is the one
    // it set (ReleaseTestCommands), or has ended the run.
    bool TestCommandsHeld() const { return m_Session.Held(); }
    void ReleaseTestCommands() { m_Session.Release(); }
    // What runs when the test command requested last goes on the line
    // (its first try); nothing when it is dropped before.
    void WhenTestCommandGoesOut(std::function<void()> f) { m_Session.WhenGoesOut(std::move(f)); }

    // ---- what the recording lost, and why
    using LossReason = RecordingSession::LossReason;
    using LossRecord = RecordingSession::LossRecord;
    // The losses of this recording, in their order (cleared at each start).
    const std::vector<LossRecord> &LossRecords() const { return m_Session.Losses(); }
    // The cause in words, as the message log says it and a run's verdict
    // names it ("the device's buffer ran over before it was polled").
    static QString LossWords(LossReason reason);
    // The line's plan as the acquisition knows it now: the line in use,
    // its measured turns and this recording's measured poll turn.
    LinePlan Plan() const;

    // ---- a test command timed by the recording's own clock
    // The samples' times place the recording's time zero on the tick
    // count: each block's newest record is the device's newest sample when
    // the poll arrived, so the earliest (poll tick - record time) over the
    // blocks is the tick of time zero, less the poll's way to the device.
    // A command sent at that tick plus t reaches the device (its way is a
    // poll's) when the recording's time is t.
    // The recording's time now in ms on the samples' scale; -1 before the
    // first block.
    double TempoRegistrazione() const;
    // The time of the newest sample decoded in ms (recorded or past the
    // recording's end); -1 none yet.
    double UltimoCampioneMs() const { return m_UltimoCampioneMs; }
    // The recording ends at atMs: later samples are not added to the chart
    // (until the next start).
    void FineRegistrazione(double atMs) { m_FineMs = atMs; }
    // The next test command (SetTestCommandReq) goes out when the
    // recording's time reaches atMs, not at once: from then on it goes
    // before any poll, and a poll that would still be running then is held
    // back. A command planned and not sent when the recording stops is
    // dropped.
    void PianificaComandoTest(double atMs);
    // How much later than planned the planned commands of this recording
    // went out, in all (ms; negative: earlier): the line gives a command
    // its time only between polls, and the recording's clock is known only
    // from its first block on. A caller that times each command after the
    // one before adds it to its plan. Zero at the start.
    double CommandLatenessMs() const { return m_Session.LatenessMs(); }
    // The recording's poll thread (running while its polls and commands
    // go out from it).
    const GraphPollThread &PollThread() const { return m_Session.Poller(); }
    // Drops a test command still waiting for its acknowledgement: a run
    // aborted on an unanswered command leaves it, and the next run's
    // commands are its own.
    void AnnullaComandoTest();
    // How long before its time a planned command is to be handed over by a
    // caller that looks every tickMs: a tick, and the polls over whose
    // pauses the line is brought to the command's time (see
    // CommandTurns), with the one the command follows.
    int32_t CommandLeadMs(int32_t tickMs) const;

    // ---- exchanges between the polls of a recording
    // A block carries the device's newest 7 samples: the polls of a
    // recording and whatever a test puts on the line between two of them
    // (a test command, a set-point write) must fit in 7 sample periods, or
    // samples are lost. A test that will exchange between the polls says
    // so before StartGrafico with the bytes of its largest exchange
    // (request and answer); the start then samples at the lowest rate,
    // from the rate box's on and within RateCap, at which a block spans a
    // poll and that exchange on the line in use. StopGrafico forgets it.
    void AnnounceExchanges(int32_t bytes);
    // What the start found.
    struct Coverage {
        enum Outcome {
            NoExchange,    // no exchange announced: the box's rate
            Covered,    // the box's rate spans a poll and the exchange
            Lengthened,  // a longer period than the box's does
            NotCovered, // not even at the highest rate allowed: samples are lost at each exchange
            PollTooLong,  // no exchange announced; the box's rate does not span a poll on this line: a longer period
        };
        Outcome outcome = NoExchange;
        double periodMs = 0;      // the recording's sample period
        double boxPeriodMs = 0;   // the rate box's
        double pollExchangeMs = 0;  // a poll and the exchange on the line, estimated
        double neededMs = 0;       // what the plan keeps free for them, with its margin
        double turnMs = 0;         // the line's turn the plan counted per exchange
        int32_t samples = LinePlan::kRecords; // samples a block carries
        int rate = 1;              // the rate multiplier chosen
    };
    // What a start would choose for a test that announces an exchange of
    // that many bytes (the rate box and the line as they are now).
    Coverage PlanCover(uint8_t boxRate, int32_t announcedBytes) const;
    // The sample period such a start would record at, ms.
    double PlannedPeriodMs(int32_t announcedBytes) const;
    // The longest sample period a valve test's recording may take on this
    // line, whatever turns the line measures: RateCap's, or the rate box's
    // when above it (ms).
    double LargestPlannedPeriodMs() const;
    const Coverage &ExchangeCoverage() const { return m_Coverage; }
    // Bytes of a test command's exchange: its frame and the bare
    // acknowledgement.
    static int32_t TestCommandBytes(int32_t frameLen);
    // Whether the line in use is the HART modem (else RS232).
    static bool ModemLine();
    // A poll's exchange on the line in use, as the plan counts it (ms).
    double PollLineMs() const;
    // Bytes of one poll's exchange with the command and family in use.
    static int PollBytes();
    // The last exchange (poll or test command) was answered by the device.
    bool ExchangeAnswered() const;
    // Ms since the pending test command went out; 0 while none is pending
    // or the pending one waits for its time.
    int32_t AttesaConfermaMs() const;
    // The period the rate box asks for (rate 1 when not 1 to 100), ms.
    double TimeInterval() const;
    // Seconds the live chart holds at that period.
    double GraphMaxTime() const;
    // Writes n into the rate box when 1 <= n < 100.
    void TimeIntervalMpl(int16_t n);
    void Init();
    void ShowMaxTime();
    // The read-outs are written into the panel's fields only while the
    // panel is shown (and when it is shown): a diagnostic window nobody
    // looks at costs nothing per exchange.
    void ShowReadOuts();
    // Writes every read-out and frame counter into its field, shown or not.
    void WriteReadOuts();
    // The frame counters the Err, CRC Err and CRC OK fields show.
    int64_t m_ErrCount = 0;
    int64_t m_CrcErrCount = 0;
    int64_t m_CrcOkCount = 0;
    void RiprendiGrafico(bool bStartTime = false);

    // ---- timer and button handlers (public for tests)
    void TimerProc_Timer();
    void TmrGraphTest_Timer();
    void CmdStart_Click();
    void CmdContinua_Click();
    void CmdCrcSimulate_Click() { m_bSimulateCrcFail = true; }
    void CmdResTimeOut_Click();

    // The rate cap of the rate adaptation: 3 x gTGraph232 on RS232, 2 x
    // gTGraphHart on the HART modem, kept within 1 to 255.
    static int RateCap();

    // Shows the panel without blocking; when not yet visible it is first
    // placed at the top of beside, just right of it, kept on the screen.
    void ShowBeside(QWidget &beside);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // GraphAcqSink
    void AddPoint(std::span<const int32_t> Valori) override;
    void BlockDecoded(bool newSamples) override;
    void LinkAlive() override;
    void DecoderError() override;
    void EseguiMovimento() override;
    void ShowTxFrame(std::span<const uint8_t> frame, int len) override;
    bool PollAgain() override { return m_bGrafRunning; }
    void LinkLost() override;
    void LinkRestored() override;
    void PortStillClosed() override;
    // Why the samples of the last loss were missed: the port that failed
    // in it, with its cause once known, else the device's silence.
    QString SilenceWords() const;
    void SamplesLost(int32_t lost, double atMs) override;
    void SamplesMissedWhileLost(int32_t samples, double atMs) override;
    // Says the samples lost since the last time it said them, in one line.
    void SayLostSamples();
    void RequestOnLine(uint32_t tick, bool poll) override;
    // The live window's caption and read-outs back to a working link.
    void ShowLinkWorking();
    // The chart cannot place the next sample's time: the trend stops and
    // says so; the block's later samples are dropped.
    void StopOnFullChartTime();

    void RichiediDatiGrafico();
    // A recording's polls and its test commands go out from the session's
    // poll thread (RecordingSession), so that no painting or late wake of
    // this thread holds the next one back: this window only takes what
    // came, through the session. Anything else on the line (the manual
    // move, a lost link and its tries, another window's exchange such as a
    // set-point write) stops it first, and the timer's turns, decided by
    // the session, take over until the line is the recording's alone again.
    bool PollsAlone() const;
    bool StartPollThread();
    // The recording's stop ends the thread's exchange at once; anything
    // else that wants the line finishes the exchange under way first, so
    // that no answer the device sends is dropped.
    void StopPollThread(GraphPollThread::StopKind kind = GraphPollThread::StopKind::AfterExchange);
    // Decodes the thread's answers in order; stops the thread when the
    // polls are no longer alone on the line or it ended by itself.
    void TakePolledAnswers();
    RecordingSession m_Session;
    bool m_TakingAnswers = false;
    // A test command of the timer's path is under way, and when its request
    // went on the line.
    bool m_SendingCommand = false;
    std::optional<uint32_t> m_CommandTick;
    void ResetContatori();
    void PassTimesToWrapper();
    uint8_t RateFromBox();
    uint8_t RateFromBoxText() const;
    void SetStartCaptions(const QString &caption);
    void resume(bool bStartTime, std::optional<uint8_t> rate);

    // What the exchange timer and ContinuaGrafico do next (the session's
    // turns).
    using Turn = LineTurn;
    // Ms a poll turn takes with the timer's tick after it: the longest
    // measured in this recording, else the line's estimate.
    double PollTurnMs() const;
    // The sample period and rate the start chooses for the announced exchanges.
    uint8_t RateForExchanges(uint8_t boxRate);
    // The lowest rate from rate on (up to the box's highest) at which a
    // block spans a poll on the line in use: a slower line cannot carry
    // every sample at a lower one.
    uint8_t RatePerPoll(uint8_t rate) const;
    // Says in the event log that the rate asked for was raised to rate.
    void ReportRaisedRate(uint8_t asked, uint8_t rate) const;
    void RunTurn(Turn t);

    int32_t m_TimeOutCount = 0;
    // The live chart is drawn at most every kRedrawEveryMs: the blocks of
    // a fast rate come quicker than a user follows them, and the next poll
    // must not wait behind a drawing per block. A drawing due waits on the
    // timer; a stop draws what is left at once.
    static constexpr int kRedrawEveryMs = 80;
    void RedrawChart();
    QTimer *m_RedrawTimer = nullptr;
    QElapsedTimer m_RedrawClock;
    // Samples the device overwrote before they were polled, not said yet:
    // how many, and the chart times of the first and the last of them.
    int64_t m_LostUnsaid = 0;
    LossReason m_LostUnsaidReason = LossReason::Overrun; // their cause
    double m_LostFromMs = 0;
    double m_LostToMs = 0;
    double m_UltimoCampioneMs = -1;            // time of the newest sample
    std::optional<double> m_FineMs;            // the recording's end
    bool m_ChartTimeFull = false;                 // the chart's time ran out: samples are dropped until a start
    int32_t m_AnnouncedBytes = -1;             // bytes of the largest exchange a test puts between polls; -1 no test
    Coverage m_Coverage;                     // what the start chose for them
    QString m_TitleBeforeLoss; // the live window's caption while "Communication Lost" is added to it
};

// The live window's caption suffix and the event-log lines of a lost link.
inline const QString kGraphCommLost = QStringLiteral("Communication Lost");

// Connects the raw frame parser's counters and one-shot checksum fault to
// this window's fields (frameRxHooks), creating the window when the
// parser first counts. Called at start-up and by tests; the window also
// calls it when it is created.
void installGrafMngCounters();

// Installs what the rest of the tool asks of the manager: the counters
// above, the start-up links (Init, running, the live window's version), the
// version window's graph duration and the live trend window's hooks.
void installGrafMng();
