/*
 * Decodes received answers byte by byte into a record the caller owns, and separately matches raw
 * request and answer bytes. ParseFrameRx restarts the record, runs the state machine in
 * RunFrameRxParser, then turns the response code into the final outcome and reports to the
 * counters. The key functions use no record: they locate a frame in raw bytes through frameBody
 * and compare command, parameter code or address, leaving the checksum to the parser. Counters and
 * debugger are reached through hook sets that live once for the whole program.
 */
#include "link/hart_frame_rec.h"

#include "common/hooks.h"
#include "common/run_state_reset.h"
#include "link/link_hooks.h"

#include <algorithm>

void ResetFrameRecParser(HartFrameRec &rec)
{
    rec.Cmd = -1;
    rec.ByteCount = 0;
    rec.DataIdx = 0;
    rec.NPreamble = 0;
    rec.XorSum = 0;
    rec.Delimiter = 0;
    rec.ShortAddr = 0;
    rec.LongAddr.fill(0);
    rec.LongAddrIdx = 0;
    rec.State = RxPreamble;
    rec.RespCode = 255;
    rec.DevStatus = 255;
}

FrameRxHooks &frameRxHooks()
{
    // Created at the first call, so another static object may use it during start-up whatever the
    // order of initialisation.
    static FrameRxHooks counters;
    return counters;
}

// Tests start without any hook installed.
static const RunStateReset reset_frameRxHooks([] { frameRxHooks() = {}; });

FrameDebugHooks &frameDebugHooks()
{
    static FrameDebugHooks sink;
    return sink;
}

// Tests start without any hook installed.
static const RunStateReset reset_frameDebugHooks([] { frameDebugHooks() = {}; });


bool RunFrameRxParser(HartFrameRec &rec, const FrameRxRules &rules)
{
    const int count = std::clamp<int32_t>(rec.RxCount, 0, int32_t(rec.RxBuf.size()));
    // ErrCode must be -1 on entry, or no byte is parsed; any error set below ends the loop before
    // the next byte.
    for (int i = 0; i < count && rec.ErrCode == -1; ++i) {
        const uint8_t b = rec.RxBuf[size_t(i)];
        switch (rec.State) {
        case RxPreamble:
            if (b == 0xFF) {
                if (rec.NPreamble < 255)
                    ++rec.NPreamble;
            } else if (rec.NPreamble >= 2) {
                // The checksum runs from the delimiter on, so preambles and noise before it stay
                // out of XorSum.
                rec.Delimiter = b;
                rec.XorSum ^= b;
                if (b == 0x06) {
                    rec.State = RxShortAddr;
                } else if (b == 0x86) {
                    rec.LongAddrIdx = 0;
                    rec.State = RxLongAddr;
                } else {
                    rec.ErrCode = 4;
                }
            }
            break;
        case RxShortAddr:
            rec.ShortAddr = b;
            rec.XorSum ^= b;
            // Only the low six bits are compared: with 5 expected, an address byte of 0x85 gives
            // 0x80 after the XOR and 0 after the mask, so it matches.
            if (rules.expectedShortAddr >= 0 && ((rules.expectedShortAddr ^ b) & 0x3F) != 0)
                rec.ErrCode = 8;
            rec.State = RxCommand;
            break;
        case RxLongAddr:
            if (rec.LongAddrIdx < rec.LongAddr.size())
                rec.LongAddr[rec.LongAddrIdx] = b;
            rec.XorSum ^= b;
            ++rec.LongAddrIdx;
            if (rec.LongAddrIdx >= 5)
                rec.State = RxCommand;
            break;
        case RxCommand:
            rec.Cmd = b;
            rec.XorSum ^= b;
            if (!(rules.cmd160Exempt && (rec.Cmd == 160 || rules.requestedCmd == 160))) {
                // An answer of another command is accepted only as a bare
                // error answer (byte count 2); a byte count that never
                // arrived is not 2.
                const bool bare = i + 1 < count && rec.RxBuf[size_t(i) + 1] == 2;
                // With command 3 requested, an answer of command 0 passes when its byte count is 2
                // and is error 5 when it is 14.
                if (rec.Cmd != rules.requestedCmd && !bare)
                    rec.ErrCode = 5;
            }
            rec.State = RxByteCount;
            break;
        case RxByteCount:
            rec.ByteCount = b;
            rec.DataIdx = 0;
            rec.XorSum ^= b;
            // Error 6 stops the loop before RxData, which keeps DataIdx at 199 or below and so
            // inside Data.
            if (b > 200)
                rec.ErrCode = 6;
            // A zero count must bypass RxData, because that state stores a byte before it tests
            // the count.
            rec.State = b > 0 ? RxData : RxChecksum;
            break;
        case RxData:
            rec.Data[rec.DataIdx] = b;
            rec.XorSum ^= b;
            ++rec.DataIdx;
            if (rec.DataIdx >= rec.ByteCount)
                rec.State = RxChecksum;
            break;
        case RxChecksum: {
            const auto &counters = frameRxHooks();
            uint8_t c = b;
            // The hook is asked only once a checksum byte has arrived, so a pending simulated
            // fault is not used up by an incomplete answer.
            if (rules.graphCounters && counters.takeSimulateCrcFail && counters.takeSimulateCrcFail())
                c = uint8_t(c + 1);
            // The received checksum is compared, not folded in: for 06 80 03 02 00 00 the running
            // XOR is 0x87, which the next byte must equal.
            if (c != rec.XorSum) {
                rec.ErrCode = 7;
                if (rules.graphCounters)
                    callHook(counters.countCrcErr);
                return false;
            }
            rec.RespCode = rec.Data[0];
            rec.DevStatus = rec.Data[1];
            return true;
        }
        default:
            // A state outside 1..7 left by the owner: nothing more to parse.
            return false;
        }
    }
    return false;
}

void ParseFrameRx(HartFrameRec &rec, int16_t requestedCmd)
{
    // The parser clears LongAddrIdx and DataIdx itself when it reaches those stages, but relies on
    // these four being set beforehand.
    rec.State = RxPreamble;
    rec.NPreamble = 0;
    rec.XorSum = 0;
    rec.ErrCode = -1;

    FrameRxRules rules;
    rules.requestedCmd = requestedCmd;
    rules.graphCounters = true;
    if (RunFrameRxParser(rec, rules)) {
        rec.ErrCode = (rec.RespCode != 0 && rec.RespCode != 8) ? 1 : 0;
        if (rec.DevStatus & 0x20)
            callHook(linkHooks().showColdStart, true);
        callHook(frameRxHooks().countCrcOk);
    }
    // Counted on top of the checksum counters: a response code of 5 raises both countCrcOk and
    // countErr, a mismatch both countCrcErr and countErr, and an incomplete answer (-1) none.
    if (rec.ErrCode > 0)
        callHook(frameRxHooks().countErr);
}

namespace {

// The command, byte count and data of the complete frame at the start of
// bytes[0..len): noise and preambles before its delimiter skipped.
struct FrameBody {
    int cmd = -1;
    // Points into the caller's buffer, as address does, so a FrameBody must not outlive those
    // bytes.
    const uint8_t *data = nullptr;
    int count = 0;
    const uint8_t *address = nullptr; // delimiter and address bytes
    int addressLen = 0;
};

std::optional<FrameBody> frameBody(const uint8_t *bytes, int len)
{
    if (!bytes || len <= 0)
        return std::nullopt;
    int preambles = 0;
    for (int i = 0; i < len; ++i) {
        if (bytes[i] == 0xFF) {
            ++preambles;
            continue;
        }
        if (preambles < 2)
            continue;
        // Bit 0x80 of the delimiter marks a long address: with the delimiter at index 2, the
        // command is at 8 for 0x86 and at 4 for 0x06.
        const int cmdAt = i + 1 + ((bytes[i] & 0x80) ? 5 : 1);
        if (cmdAt + 1 >= len)
            return std::nullopt;
        const int count = bytes[cmdAt + 1];
        if (cmdAt + 2 + count > len)
            return std::nullopt;
        return FrameBody{bytes[cmdAt], bytes + cmdAt + 2, count, bytes + i, cmdAt - i};
    }
    return std::nullopt;
}

int codeAt(const FrameBody &f, int at)
{
    if (!IsParameterCommand(f.cmd) || f.count < at + 2)
        return -1;
    // High byte first: 0x01 0x2C gives 300.
    return f.data[at] << 8 | f.data[at + 1];
}

} // namespace

std::optional<FrameKey> RequestFrameKey(const uint8_t *bytes, int len)
{
    const auto f = frameBody(bytes, len);
    if (!f)
        return std::nullopt;
    return FrameKey{f->cmd, codeAt(*f, 0), f->count};
}

std::optional<FrameKey> AnswerFrameKey(const uint8_t *bytes, int len)
{
    const auto f = frameBody(bytes, len);
    if (!f)
        return std::nullopt;
    // Response code and device status come before the parameter code.
    return FrameKey{f->cmd, codeAt(*f, 2), f->count};
}

bool AnswerBelongsToRequest(const uint8_t *tx, int txLen, const uint8_t *rx, int rxLen)
{
    const auto asked = RequestFrameKey(tx, txLen);
    const auto answered = AnswerFrameKey(rx, rxLen);
    if (!asked || !answered || asked->cmd == 160 || answered->cmd == 160)
        return true;
    // A bare answer (response code and device status only) of another
    // command is the device's answer to this request all the same, as the
    // parser takes it.
    if (asked->cmd != answered->cmd)
        return answered->count == 2;
    // An answer with only response code and status has code -1, so a device's refusal still
    // belongs to a request that carried a code.
    return asked->code < 0 || answered->code < 0 || asked->code == answered->code;
}

bool AnswersLookAlike(const uint8_t *txA, int lenA, const uint8_t *txB, int lenB)
{
    const auto a = frameBody(txA, lenA);
    const auto b = frameBody(txB, lenB);
    // Both buffers hold requests, hence offset 0 for both codes. The compared address range starts
    // at the delimiter, so a short and a long frame never look alike, and an incomplete frame on
    // either side gives false.
    return a && b && a->cmd == b->cmd && codeAt(*a, 0) == codeAt(*b, 0) &&
           std::equal(a->address, a->address + a->addressLen, b->address, b->address + b->addressLen);
}

const char *FrameVerdictText(int16_t errCode)
{
    // Tested first, since 7 would also satisfy the general test below.
    if (errCode == 7)
        return "CRC Err";
    if (errCode > 0)
        return "Gen. Err";
    return "Frame OK";
}

bool FrameStopConditionHolds(int conditionCode, const HartFrameRec &rec, int commandNumber)
{
    switch (conditionCode) {
    case 0: return true;
    case 1: return commandNumber == rec.Cmd;
    case 4: return rec.ErrCode == 7;
    case 5: return rec.ErrCode > 0;
    default: return false;
    }
}

void FrameToDebug(const HartFrameRec &rec)
{
    const auto &sink = frameDebugHooks();
    if (sink.rx)
        sink.rx(rec);
}
