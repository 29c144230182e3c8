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

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

class FrmGrafMng : public QWidget, private GraphAcqSink {
    Q_OBJECT
public:
    explicit FrmGrafMng(QWidget *parent = nullptr);

    // ---- public variables
    bool m_bGrafRunning = false;     // block acquisition running (the main window's polling pauses)
    GraphAcquisition m_Acq;          // protocol state and exchange
    double &m_TimeInterval;          // sample period in ms (m_Rate x 15.6); the graph file stores it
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
    bool TestCommandOk() const { return !m_Acq.m_bTestCmdReq; }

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
    // Drops a test command still waiting for its acknowledgement: a run
    // aborted on an unanswered command leaves it, and the next run's
    // commands are its own.
    void AnnullaComandoTest();
    // How long before its time a planned command is to be handed over by a
    // caller that looks every tickMs: a tick and twice the longest exchange
    // turn of this recording (a turn delays the caller's tick).
    int32_t AnticipoComandoMs(int32_t tickMs) const;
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
    void PollStarting() override;
    // The live window's caption and read-outs back to a working link.
    void ShowLinkWorking();

    void RichiediDatiGrafico();
    void ResetContatori();
    void ShowReadOuts();
    void PassTimesToWrapper();
    uint8_t RateFromBox();
    void SetStartCaptions(const QString &caption);
    void resume(bool bStartTime, std::optional<uint8_t> rate);

    // What the exchange timer and ContinuaGrafico do next.
    enum class Turno { Poll, Command, Hold };
    // A planned command waits for its time; what its time asks now.
    bool ComandoPianificato() const;
    Turno TurnoPianificato() const;
    void EseguiTurno(Turno t);

    int32_t m_TimeOutCount = 0;
    uint32_t m_PollTick = 0;                   // tick count when the last poll went out
    std::optional<uint32_t> m_ZeroTick;        // tick of the recording's time zero (see TempoRegistrazione)
    double m_UltimoCampioneMs = -1;            // time of the newest sample
    std::optional<double> m_FineMs;            // the recording's end
    int32_t m_TurnoMaxMs = 0;                  // longest poll turn of the recording
    std::optional<double> m_TestCmdAtMs;       // recording time of the planned test command
    std::optional<uint32_t> m_TestCmdSentTick; // tick count when the pending test command went out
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
