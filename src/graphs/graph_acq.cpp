#include "graphs/graph_acq.h"

#include "graphs/graph_poll_thread.h"
#include "common/util.h"
#include "common/vb.h"
#include "link/cls_packet.h"
#include "link/link_state.h"
#include "link/serial_wrapper.h"
#include "params/features.h"
#include "params/sw_version.h"
#include "platform/nm_conv.h"
#include "platform/port_library.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

// Sample record handed to the live window (Valori, 11 values):
//   0 time in ms from the start of the acquisition
//   1 actual position, 2 requested position (0.01 %)
//   3 supply, 4 first and 5 second actuator pressure (mbar)
//   7 command 200: status byte (QZ trip bits 0/1 copied to 0x10/0x20);
//     command 202: 16-bit value (QZM: spool position)
//   9 QZM: the record's extra byte (PWM position)
//   6, 8, 10 stay 0.

namespace {

constexpr int kPollPreambles = 5;
constexpr int kPollLen = 18;
constexpr int32_t kReplyLimit = 200; // time-out argument of the port library
constexpr int kMaxPollsPerCall = 4;
constexpr int32_t kFamilyQZM = 1;

// Marks the acquisition busy for the length of one exchange.
class BusyScope {
public:
    explicit BusyScope(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = was_; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &flag_;
    bool was_;
};

int32_t short16(const uint8_t *p)
{
    int16_t v = 0;
    getShortIeeeINV(std::span<const uint8_t>(p, 2), v);
    return v;
}

// ResetRxFrame: the record ready for a new reply.
void resetRxFrame(HartFrameRec &rx)
{
    ResetFrameRecParser(rx);
    rx.RxCount = 0;
}

} // namespace

int16_t GraphAcquisition::GraphPollCommand()
{
    if (UsesGraphCmd202())
        return 202;
    if (UsesGraphCmd200())
        return 200;
    return 151;
}

int GraphAcquisition::BuildPollFrame(std::span<uint8_t> frame, const std::array<uint8_t, 6> &longAddr, uint8_t cmd,
                                     uint8_t counter, uint8_t rate)
{
    if (frame.size() < size_t(kPollLen))
        return 0;
    int k = 0;
    for (; k < kPollPreambles; ++k)
        frame[size_t(k)] = 0xFF;
    frame[5] = 0x82;
    frame[6] = uint8_t(longAddr[0] & 0xBF);
    for (int i = 1; i <= 4; ++i)
        frame[size_t(6 + i)] = longAddr[size_t(i)];
    frame[11] = cmd;
    frame[12] = 2;
    frame[13] = counter;
    frame[14] = rate;
    uint8_t x = 0;
    for (int i = 5; i <= 14; ++i)
        x ^= frame[size_t(i)];
    frame[15] = x;
    frame[16] = 0;
    frame[17] = 0;
    return kPollLen;
}

int GraphPollExchangeBytes(int cmd, int32_t family)
{
    // The answer: 5 preambles, delimiter, address, command, byte count,
    // response code, status, counter, record count, the 200 and 202
    // block's supply, the records and the checksum.
    constexpr int kAnswerFrame = 5 + 1 + 5 + 1 + 1 + 1;
    const int data = 4 + (cmd == 151 ? 0 : 2) + LinePlan::kRecords * GraphAcquisition::RecordLength(cmd, family);
    return kPollLen + kAnswerFrame + data;
}

int GraphAcquisition::RecordLength(int cmd, int32_t family)
{
    switch (cmd) {
    case 151: return 10;
    case 200: return family == kFamilyQZM ? 11 : 10;
    case 202: return 12;
    default: return 0;
    }
}

void GraphAcquisition::GetLongAddress()
{
    if (gPacket) {
        for (int i = 0; i < 6; ++i)
            m_LongAddr[size_t(i)] = gPacket->GetReqLongAddressByte(i);
    }
    m_bLongAddrOk = true;
}

int64_t GraphAcquisition::NowMs() const
{
    if (m_Clock)
        return m_Clock();
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void GraphAcquisition::RestartSupervision()
{
    // The flag as the device answers now is taken as known, not as news.
    m_ColdStartKnown = false;
    m_ColdStartAfterLoss = false;
    m_bLinkLost = false;
    m_LastReplyMs = NowMs();
    m_LastAnswerMs = m_LastReplyMs;
    m_ResyncSilentMs = 0;
}

void GraphAcquisition::RichiediDatiGrafico()
{
    if (m_bBusy)
        return;
    if (m_LastReplyMs < 0)
        m_LastReplyMs = NowMs();
    if (m_LastAnswerMs < 0)
        m_LastAnswerMs = m_LastReplyMs;
    if (m_bLinkLost) {
        tryWhileLost();
        return;
    }
    for (int k = 0; k < kMaxPollsPerCall; ++k) {
        m_bEmptyBlock = false;
        pollOnce();
        if (!m_bEmptyBlock || (m_Sink && !m_Sink->PollAgain()))
            break;
    }
    superviseLink(NowMs());
}

void GraphAcquisition::superviseLink(int64_t atMs)
{
    if (m_bLinkLost || (!m_bPortFailed && atMs - m_LastAnswerMs < kGraphLinkLostMs))
        return;
    m_bLinkLost = true;
    // What the device says after the loss is compared with nothing: its
    // first answer with the cold-start flag is a restart.
    m_ColdStartAfterLoss = true;
    m_PortFailedInLoss = m_bPortFailed;
    m_PortCause.clear();
    ++m_LinkLosses;
    m_NextTryMs = NowMs() + kGraphRetryMs;
    if (m_Sink)
        m_Sink->LinkLost();
}

void GraphAcquisition::tryWhileLost()
{
    const int64_t t = NowMs();
    if (t < m_NextTryMs)
        return;
    m_NextTryMs = t + kGraphRetryMs;
    if (m_bPortFailed) {
        // The library closed the port when its device went away: set it up
        // again (the path may be back), quietly, once a try.
        ++m_PortSetups;
        if (!ReopenPortQuietly()) {
            notePortCause();
            return;
        }
        m_bPortFailed = false;
    }
    m_bEmptyBlock = false;
    pollOnce();
}

void GraphAcquisition::notePortCause()
{
    // A port number with no device at all gives no cause: it is said as a
    // failed port only.
    const PortOpenFailure why = EPortOpenFailure();
    if (why == PortOpenFailure::None)
        return;
    const QString cause = PortNotOpenedWords(gPortCom, why);
    if (cause == m_PortCause)
        return;
    m_PortCause = cause;
    if (m_Sink)
        m_Sink->PortStillClosed();
}

void GraphAcquisition::pollOnce()
{
    if (!m_bLongAddrOk)
        GetLongAddress();
    const int16_t cmd = GraphPollCommand();
    m_TxLen = uint8_t(BuildPollFrame(m_TxFrame, m_LongAddr, uint8_t(cmd), m_CounterByte, m_Rate));
    ++m_Polls;
    exchange(m_TxFrame, m_TxLen, cmd, true);
}

void GraphAcquisition::SendFrame(std::span<const uint8_t> frame, int len, int16_t expectedCmd)
{
    exchange(frame, len, expectedCmd, false);
}

void GraphAcquisition::exchange(std::span<const uint8_t> frame, int len, int16_t expectedCmd, bool poll)
{
    BusyScope busy(m_bBusy);
    m_ExpectedCmd = expectedCmd;
    resetRxFrame(m_Rx);
    int32_t count = 0;
    const uint32_t called = GetTickCount();
    const int32_t r = SendReceiveCom(frame, std::clamp<int>(len, 0, int(frame.size())), m_Rx.RxBuf, count, kReplyLimit);
    if (m_Sink)
        m_Sink->RequestOnLine(RequestTickSince(called), poll);
    takeAnswer(frame, len, r, count);
}

void GraphAcquisition::TakePolledAnswer(const PolledAnswer &a)
{
    const int len = std::clamp<int>(a.frameLen, 0, int(a.frame.size()));
    std::copy_n(a.frame.begin(), len, m_TxFrame.begin());
    m_TxLen = uint8_t(len);
    if (!a.command)
        ++m_Polls;
    m_ExpectedCmd = a.cmd;
    resetRxFrame(m_Rx);
    m_Rx.RxBuf = a.rx;
    // When the exchange ended on the thread, on this clock; never before
    // the answer taken last.
    const int64_t at = std::max(NowMs() - int64_t(std::max(0, ElapsedMs(a.endTick))), m_LastAnswerMs);
    m_AnswerAtMs = at;
    try {
        takeAnswer(a.frame, len, SendReceiveComResult(a.result, a.count), a.count);
    } catch (...) {
        m_AnswerAtMs.reset();
        throw;
    }
    m_AnswerAtMs.reset();
    superviseLink(at);
}

void GraphAcquisition::takeAnswer(std::span<const uint8_t> frame, int len, int32_t result, int32_t count)
{
    m_LastResult = result;
    // A port that failed once and has been opened again since (by the
    // main window's polling) is working: the flag follows the last exchange.
    m_bPortFailed = m_LastResult == PortLost || m_LastResult == PortNotOpen;
    if (m_bPortFailed && m_bLinkLost)
        m_PortFailedInLoss = true;
    m_Rx.RxCount = count;
    if (m_Sink)
        m_Sink->ShowTxFrame(frame, len);
    ElaboraRisposta();
}

void GraphAcquisition::ElaboraRisposta()
{
    ParseFrameRx(m_Rx, m_ExpectedCmd);
    FrameToDebug(m_Rx);
    const int16_t err = m_Rx.ErrCode;
    const int16_t cmd = m_Rx.Cmd;
    if (err == 0 || err == 1)
        noteColdStart();
    // A refusal with a response code (the device busy, not ready yet) is
    // an answer all the same: the link is alive, no block decoded.
    if (err == 1) {
        m_LastAnswerMs = answerMs();
        if (m_Sink)
            m_Sink->LinkAlive();
    }

    // Whether the device speaks 202 is learnt from its first answer to it.
    if (cmd == 202 && gDeviceSWVersion.SubKind == 0) {
        if (err == 0)
            gDeviceSWVersion.SubKind = 1;
        else if (err == 1)
            gDeviceSWVersion.SubKind = 2;
    }

    if (err == 0) {
        if (cmd == 151 || cmd == 200 || cmd == 202)
            DecodificaDatiGrafico(m_Rx);
        else if (cmd == 152)
            m_bTestCmdReq = false;
    } else if (err == 1 && cmd == 152 && m_bTestCmdReq) {
        // The device answered the test command with a refusal: it will not
        // take it however often it is sent. A busy device is asked again.
        if (!TestCommandAskedAgain(m_Rx.RespCode)) {
            m_TestCmdRefusal = m_Rx.RespCode;
            m_bTestCmdReq = false;
        }
    } else if (err == 7) {
        // The records of 200 and 202 carry their own checks: a damaged frame
        // still delivers the records that pass. 151 records have none.
        if (cmd == 200) {
            DecodificaDatiGrafico(m_Rx);
        } else if (cmd == 202) {
            gDeviceSWVersion.SubKind = 1;
            DecodificaDatiGrafico(m_Rx);
        }
    }

    if (m_bMoveReq) {
        m_bMoveReq = false;
        if (m_Sink)
            m_Sink->EseguiMovimento();
    }
}

void GraphAcquisition::noteColdStart()
{
    constexpr uint8_t kColdStart = 0x20;
    const bool cold = (m_Rx.DevStatus & kColdStart) != 0;
    // A device that answers after a lost link with the flag set restarted
    // during the silence, whatever it said before; otherwise only a flag
    // that comes where the last answer had none is a new restart.
    if (cold && (m_ColdStartAfterLoss || (m_ColdStartKnown && !m_LastColdStart)))
        ++m_ColdStarts;
    m_LastColdStart = cold;
    m_ColdStartKnown = true;
    m_ColdStartAfterLoss = false;
}

void GraphAcquisition::DecodificaDatiGrafico(const HartFrameRec &rx)
{
    const int64_t t = answerMs();
    if (m_bLinkLost) {
        m_bLinkLost = false;
        m_ResyncSilentMs = std::max<int64_t>(1, t - m_LastReplyMs);
        if (m_Sink)
            m_Sink->LinkRestored();
    }
    m_LastReplyMs = t;
    m_LastAnswerMs = t;
    if (m_Sink)
        m_Sink->LinkAlive();
    switch (rx.Cmd) {
    case 151: DecodificaCmd151(); break;
    case 200: DecodificaCmd200(); break;
    case 202: DecodificaCmd202(); break;
    default: break;
    }
}

void GraphAcquisition::DecodificaCmd151() { decodeBlock(151); }
void GraphAcquisition::DecodificaCmd200() { decodeBlock(200); }
void GraphAcquisition::DecodificaCmd202() { decodeBlock(202); }

namespace {

// One record of a block into the sample's values (all but the time, [0]):
// False when its own check sum (commands 200 and 202) says it is damaged.
bool readRecord(int cmd, int32_t family, const uint8_t *r, int recLen, int32_t supply, std::array<int32_t, 11> &valori)
{
    if (cmd != 151) {
        const int check = (cmd == 202 && family != kFamilyQZM) ? 10 : recLen - 1;
        unsigned sum = 0;
        for (int k = 0; k < check; ++k)
            sum += r[k];
        if (uint8_t(sum) != r[check])
            return false;
    }
    valori.fill(0);
    valori[1] = short16(r);
    valori[2] = short16(r + 2);
    valori[4] = short16(r + 4);
    valori[5] = short16(r + 6);
    if (cmd == 151) {
        valori[3] = short16(r + 8);
        return true;
    }
    valori[3] = supply;
    if (cmd == 200) {
        uint8_t st = r[8];
        if (family == 0) {
            if (st & 0x01)
                st |= 0x10;
            if (st & 0x02)
                st |= 0x20;
        }
        valori[7] = st;
        if (family == kFamilyQZM)
            valori[9] = r[9];
    } else {
        valori[7] = short16(r + 8);
        if (family == kFamilyQZM)
            valori[9] = r[10];
    }
    return true;
}

} // namespace

// After a lost link the counter may have wrapped any number of times:
// the wrap nearest to what the silence lasted is taken (c is moved onto
// it). A device that restarted meanwhile counts from its own start, and
// its counter then tells nothing about the silence: when the nearest wrap
// is more than a block away from the silence, the samples are placed by
// the silence itself (a whole number of periods, so the times keep their
// grid) and the counter is kept only to follow the next blocks. Returns
// the counter as the silence places the block's n records.
int32_t GraphAcquisition::placeAfterLoss(int32_t &c, int32_t n)
{
    const double expected = double(m_LastCounter) + double(m_ResyncSilentMs) / m_TimeInterval;
    c += 256 * std::max(0, int32_t(std::floor((expected - double(c)) / 256.0 + 0.5)));
    const double off = std::fabs(double(c) - expected);
    if (off <= double(kGraphNpBoxes - 1))
        return c;
    // The silence is known only to the exchanges around it (on the HART
    // modem a lost answer alone lasts seconds): a counter a quarter of the
    // silence away from it is a sign of a restart, one nearer is not.
    if (off > double(kGraphNpBoxes - 1) + 0.25 * double(m_ResyncSilentMs) / m_TimeInterval)
        ++m_CounterRestarts;
    const int32_t placed = std::max(m_LastCounter + n, int32_t(std::lround(expected)));
    m_TimeOffset = CLng(double(m_TimeOffset) + double(c - placed) * m_TimeInterval);
    return placed;
}

void GraphAcquisition::decodeBlock(int cmd)
{
    try {
        const auto &data = m_Rx.Data;
        const int32_t family = gDeviceSWVersion.Family;
        const int recLen = RecordLength(cmd, family);

        // Counter, extended past the last one seen.
        int32_t c = data[2];
        m_CounterByte = data[2];
        if (c < m_LastCounter)
            c += (m_LastCounter - c + 255) / 256 * 256;
        // Records: as announced, but no more than the byte count holds.
        int32_t n = data[3];
        const double fit = cmd == 151 ? (double(m_Rx.DataIdx) - 3) / 10.0 : (double(m_Rx.DataIdx) - 5) / recLen;
        n = std::max(0, std::min(n, CLng(fit)));

        const bool afterLoss = m_ResyncSilentMs > 0 && m_LastCounter > 0 && m_TimeInterval > 0;
        // The first sample after the last one decoded, on the recording's
        // time base as it stood before this block: placing a block after a
        // silence may move the base (a restarted device's counter), and the
        // samples missed in the silence belong to the time before it.
        const double nextSampleMs = double(m_LastCounter) * m_TimeInterval - double(m_TimeOffset);
        const int32_t placed = afterLoss ? placeAfterLoss(c, n) : c; // the counter as the silence places it
        m_ResyncSilentMs = 0;

        if (n < kGraphNpBoxes)
            ++m_Np[size_t(n)];

        if (m_LastCounter == 0 && m_FirstBlockBeforePeriod) {
            // Its records were taken at the period before: timed at this
            // one they would be placed too early. The recording starts
            // with the sample after its newest.
            m_FirstBlockBeforePeriod = false;
            m_TimeOffset = CLng(double(c) * m_TimeInterval);
            m_LastCounter = c;
            m_bEmptyBlock = true;
            if (m_Sink)
                m_Sink->BlockDecoded(false);
            return;
        }

        // New samples and the ones the device overwrote before this poll.
        int32_t d = placed - m_LastCounter;
        int32_t lost = 0;
        if (d > n) {
            if (afterLoss) {
                m_GapSamples += d - n;
                if (m_Sink)
                    m_Sink->SamplesMissedWhileLost(d - n, nextSampleMs);
            } else if (m_LastCounter > 0) {
                lost = d - n;
                m_LostLast = lost;
                m_LostTotal += lost;
                m_LostMax = std::max(m_LostMax, lost);
                if (m_Sink)
                    m_Sink->SamplesLost(lost, nextSampleMs);
            }
            d = n;
        }
        if (lost > 10)
            ++m_LostEvents;

        // The first block fixes the time base: its oldest record is time 0.
        if (m_LastCounter == 0)
            m_TimeOffset = CLng(double(c - n) * m_TimeInterval);

        if (d == 0) {
            // The counter is kept also without a new record, so that samples
            // lost before this block are not counted again by the next one.
            m_LastCounter = c;
            m_bEmptyBlock = true;
            if (m_Sink)
                m_Sink->BlockDecoded(false);
            return;
        }

        const int first = cmd == 151 ? 4 : 6;
        const int32_t supply = cmd == 151 ? 0 : short16(&data[4]);
        std::array<int32_t, 11> valori{};
        for (int32_t i = n - d; i < n; ++i) {
            const size_t at = size_t(first) + size_t(i) * size_t(recLen);
            if (at + size_t(recLen) > data.size())
                break;
            if (!readRecord(cmd, family, &data[at], recLen, supply, valori))
                continue;
            valori[0] = CLng(double(c - n + i) * m_TimeInterval - double(m_TimeOffset));
            if (m_Sink)
                m_Sink->AddPoint(valori);
        }

        m_LastCounter = c;
        m_Text1 = QString::number(c) + QLatin1Char(' ') + QString::number(d);
        if (m_Sink)
            m_Sink->BlockDecoded(true);
    } catch (...) {
        // The block is dropped; m_LastCounter keeps its value, so the next
        // block is decoded against the same reference.
        if (m_Sink)
            m_Sink->DecoderError();
    }
}

void GraphAcquisition::ChangePeriod(double period)
{
    if (m_LastCounter > 0 && m_TimeInterval > 0 && period != m_TimeInterval)
        m_TimeOffset = CLng(double(m_TimeOffset) + double(m_LastCounter - 1) * (period - m_TimeInterval));
    m_TimeInterval = period;
}

void GraphAcquisition::ResetContatori()
{
    for (int i = 0; i <= 5; ++i)
        m_Np[size_t(i)] = 0;
    m_LostTotal = 0;
    m_LostLast = 0;
    m_LostMax = 0;
    m_Text1.clear();
}
