// Block acquisition of the live trend window: the poll frame, the exchange
// and the decoding of the device's sample blocks (commands 151, 200 and
// 202), the acknowledgement of a valve-test command (152), and the learning
// of which graph command the device speaks.
//
// The device samples every m_Rate x LinePlan::kTickMs and keeps its newest records;
// each poll carries the counter of the last block decoded and the rate, and
// the answer carries the device's 8-bit sample counter (the number of the
// sample after the newest record) and up to 7 records. The decoder extends
// the counter past the last one seen, adds only the records it has not seen
// yet, times them from the start of the acquisition and counts the samples
// that were overwritten in the device before they could be polled.
//
// Link supervision: a device that gives no answer for kGraphLinkLostMs,
// or a port that failed, puts the acquisition into the lost state (the
// sink is told once). The silence is timed by when the answers came, not
// by when they are decoded: the polls of the trend's thread are taken on
// the application's thread, which may be held meanwhile. An answer that carries an error response code (the
// device busy, or not ready yet at the start) is an answer: the link is
// alive, though the block brings no samples. While lost it tries once a second:
// a failed port is set up again, then one poll goes out; the first block
// decoded afterwards ends the lost state. The device's 8-bit counter alone
// cannot tell how often it wrapped during the silence, so that block's
// counter is placed with the host's clock (the wrap nearest to the samples
// the silence lasted); a counter that does not fit the silence (the device
// restarted and counts from its own start) leaves the placing to the
// silence alone. The samples of the outage are a gap in the chart as long
// as the silence, counted apart from the losses of normal polling.
//
// This object holds the protocol state of the acquisition manager window
// (FrmGrafMng) and needs no window: what it produces (samples, read-outs,
// the link-alive signal, the manual move) goes to a GraphAcqSink.
#pragma once

#include "graphs/line_plan.h"
#include "link/hart_frame_rec.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

struct PolledAnswer;

// Boxes of the points-per-frame read-out (blocks of 0 to 7 records).
constexpr int kGraphNpBoxes = LinePlan::kRecords + 1;
// Silence after which the link counts as lost, and the pace of the tries
// (port set-up and one poll) while it is lost, ms.
constexpr int64_t kGraphLinkLostMs = 1500;
constexpr int64_t kGraphRetryMs = 1000;

// Bytes of one poll's exchange: the poll and an answer carrying a full
// block of that command for a device family. What that takes on the line
// and the rate whose block spans it are the plan's (graphs/line_plan.h).
int GraphPollExchangeBytes(int cmd, int32_t family);

// A test command's answer with this response code asks for it again (the
// device busy, or its answer delayed): it is no refusal.
constexpr bool TestCommandAskedAgain(uint8_t responseCode) { return responseCode == 32 || responseCode == 33; }

// What the acquisition hands out. Every member is called on the UI thread
// from inside RichiediDatiGrafico / ElaboraRisposta.
class GraphAcqSink {
public:
    virtual ~GraphAcqSink() = default;
    // One decoded sample (11 values; see the index table in graph_acq.cpp).
    virtual void AddPoint(std::span<const int32_t> Valori) = 0;
    // A block was decoded: read-outs, and a redraw when it brought new
    // samples (a block without new samples is polled again at once).
    virtual void BlockDecoded(bool newSamples) = 0;
    // A reply to a graph poll arrived: the link is alive.
    virtual void LinkAlive() = 0;
    // A run-time error ended the decoding of a block.
    virtual void DecoderError() = 0;
    // The manual move asked for during the acquisition runs now.
    virtual void EseguiMovimento() = 0;
    // A frame was sent (poll or test command), for the frame debugger.
    virtual void ShowTxFrame(std::span<const uint8_t> frame, int len) = 0;
    // The request of an exchange went on the line at tick (after any wait
    // for an earlier answer), told before its answer is decoded: poll,
    // a poll (its records are the device's newest when it arrives), else
    // another frame (a test command).
    virtual void RequestOnLine(uint32_t tick, bool poll) { (void)tick, (void)poll; }
    // Whether a block without new samples may be polled again at once
    // (False once the acquisition was stopped meanwhile).
    virtual bool PollAgain() { return true; }
    // The device overwrote `lost` samples before they were polled; the
    // first of them was taken at atMs on the chart's time axis.
    virtual void SamplesLost(int32_t lost, double atMs) { (void)lost, (void)atMs; }
    // The device took `samples` samples while the link was lost, none of
    // which can be polled any more; the first at atMs on the chart's axis.
    virtual void SamplesMissedWhileLost(int32_t samples, double atMs) { (void)samples, (void)atMs; }
    // The link went silent or its port failed; the device answers again.
    virtual void LinkLost() {}
    virtual void LinkRestored() {}
    // While lost, the port that failed cannot be opened again, for the cause
    // in m_PortCause: told when the cause is first known and when it changes.
    virtual void PortStillClosed() {}
};

class GraphAcquisition {
public:
    explicit GraphAcquisition(GraphAcqSink *sink = nullptr) : m_Sink(sink) {}
    void SetSink(GraphAcqSink *sink) { m_Sink = sink; }

    // ---- protocol state
    std::array<uint8_t, 101> m_TxFrame{};     // transmit buffer of the poll
    uint8_t m_TxLen = 0;                      // length of the poll (18)
    std::array<uint8_t, 6> m_LongAddr{};      // the device's long address
    bool m_bLongAddrOk = false;               // m_LongAddr is filled
    HartFrameRec m_Rx;                        // receive record of the last reply
    int16_t m_ExpectedCmd = 0;                // command of the last poll sent
    uint8_t m_CounterByte = 0;                // device counter of the last decoded block
    uint8_t m_Rate = 2;                       // rate multiplier sent in every poll
    int32_t m_LastCounter = 0;                // extended counter of the last block; 0 none since the start
    int32_t m_TimeOffset = 0;                 // ms subtracted from every sample time
    // The first block of the recording holds samples taken at the period
    // before its start (the start's poll, whose rate the device takes from
    // its next sample on, was not answered with a block): it gives the
    // counter alone, and the recording starts with the sample after it.
    bool m_FirstBlockBeforePeriod = false;
    int32_t m_LostMax = 0;                    // most samples lost in one block
    int32_t m_LostEvents = 0;                 // blocks that lost more than 10 samples
    bool m_bTestCmdReq = false;               // a valve-test command waits for its acknowledgement
    bool m_bMoveReq = false;                  // a manual move waits for the next reply
    double m_TimeInterval = 2 * LinePlan::kTickMs; // sample period in ms

    // ---- read-outs of the panel, as numbers
    std::array<int32_t, kGraphNpBoxes> m_Np{}; // blocks that carried 0..7 records
    int32_t m_LostTotal = 0;                   // samples lost in all
    int32_t m_LostLast = 0;                    // samples lost by the last block that lost any
    QString m_Text1;                           // counter and new samples of the last block

    // ---- exchange
    // One poll; a block that brought no new sample is polled again at once,
    // up to 4 polls in all, so the caller returns to the event loop soon
    // even when the device has nothing new.
    void RichiediDatiGrafico();
    // Exchanges one raw frame (the poll or a test command) into m_Rx
    // against the expected command, and handles the reply (ElaboraRisposta).
    void SendFrame(std::span<const uint8_t> frame, int len, int16_t expectedCmd);
    // A poll (or a test command) exchanged on the trend's poll thread,
    // handled as RichiediDatiGrafico (or SendFrame) handles its own: the
    // reply, then the link's supervision.
    void TakePolledAnswer(const PolledAnswer &a);
    void GetLongAddress();
    // Parses m_Rx against m_ExpectedCmd and dispatches the reply.
    void ElaboraRisposta();
    void DecodificaDatiGrafico(const HartFrameRec &rx);
    void DecodificaCmd151();
    void DecodificaCmd200();
    void DecodificaCmd202();

    // A manager exchange is running (poll, test command or manual move):
    // no other frame may start until it ends.
    bool m_bBusy = false;
    // The last decoded block brought no new sample.
    bool m_bEmptyBlock = false;
    // Polls exchanged so far (diagnostics and tests).
    int64_t m_Polls = 0;

    // ---- link supervision
    // Monotonic clock in ms (tests put their own clock here).
    std::function<int64_t()> m_Clock;
    bool m_bLinkLost = false;     // no answer for kGraphLinkLostMs, or the port failed
    bool m_bPortFailed = false;   // the port library closed the port (device or adapter gone)
    bool m_PortFailedInLoss = false; // the port failed in the last loss (true until the next loss starts)
    QString m_PortCause;          // why it could not be opened again in that loss, as the link says it; empty while not known
    int64_t m_LastReplyMs = -1;   // clock of the last decoded block; -1 none since the start
    int64_t m_LastAnswerMs = -1;  // clock of the device's last answer (a block, or a refusal with a response code)
    int64_t m_NextTryMs = 0;      // while lost: clock of the next try
    int64_t m_ResyncSilentMs = 0; // silence before the block now decoded after a loss
    int32_t m_GapSamples = 0;     // samples the device took while the link was lost
    int32_t m_LinkLosses = 0;     // times the link was lost
    int64_t m_PortSetups = 0;     // port set-up tries while lost
    int32_t m_LastResult = 0;     // port library result of the last exchange
    // Signs that the device restarted: its sample counter, after a lost
    // link, did not fit the silence; a good answer carried the cold-start
    // flag where the one before did not, or as the first after a lost link.
    int32_t m_CounterRestarts = 0;
    int32_t m_ColdStarts = 0;
    // The response code with which the device refused the last test
    // command (152); 0 while none was refused since the last send.
    uint8_t m_TestCmdRefusal = 0;
    // Supervision from now on, as after a good answer (start and resume).
    void RestartSupervision();
    int64_t NowMs() const;

    // Counters and read-outs back to zero (TNp(6) and TNp(7) keep theirs).
    void ResetContatori();
    // The device samples at period from its next sample on (a resume at a
    // new rate): the counter is kept and the time base moved so that the
    // next sample's time follows the newest one's by period.
    void ChangePeriod(double period);

    // The poll command the device is asked with now: 202, else 200, else 151.
    static int16_t GraphPollCommand();
    // Builds the 18-byte poll into frame; returns its length.
    static int BuildPollFrame(std::span<uint8_t> frame, const std::array<uint8_t, 6> &longAddr, uint8_t cmd,
                              uint8_t counter, uint8_t rate);
    // Record length of a block of a command for a device family.
    static int RecordLength(int cmd, int32_t family);

private:
    void pollOnce();
    // SendFrame's exchange; poll: the frame is a poll.
    void exchange(std::span<const uint8_t> frame, int len, int16_t expectedCmd, bool poll);
    void takeAnswer(std::span<const uint8_t> frame, int len, int32_t result, int32_t count);
    void decodeBlock(int cmd);
    int32_t placeAfterLoss(int32_t &c, int32_t n);
    // The link's supervision after an answer that arrived at atMs.
    void superviseLink(int64_t atMs);
    void noteColdStart();
    bool m_LastColdStart = false;      // the last good answer carried the cold-start flag
    bool m_ColdStartKnown = false;     // m_LastColdStart holds an answer since the start
    bool m_ColdStartAfterLoss = false; // the link was lost: the next answer's flag is a restart
    void tryWhileLost();
    // After a failed reopening while lost: notes why, and tells the sink a
    // cause not told yet.
    void notePortCause();
    // When the answer being handled arrived: a polled answer's own time
    // (it may be taken well after it came), else now.
    int64_t answerMs() const { return m_AnswerAtMs ? *m_AnswerAtMs : NowMs(); }
    std::optional<int64_t> m_AnswerAtMs;

    GraphAcqSink *m_Sink = nullptr;
};
