// The receive record of one HART answer frame, the byte-wise parser that
// checks an answer held in such a record, and the hand-over of a parsed
// answer to the frame debugger.
//
// The graph acquisition and the device event log build their own long
// frames and exchange them outside the packet object; they keep one record
// each, fill RxBuf/RxCount from the exchange and call ParseFrameRx. The
// packet object embeds the same record for its own answers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct HartFrameRec {
    int16_t Cmd = -1;                   // command number of the answer (-1: none parsed)
    uint8_t ByteCount = 0;              // byte count of the answer
    uint8_t DataIdx = 0;                // index of the next data byte while parsing
    std::array<uint8_t, 201> Data{};    // 0 response code, 1 device status, 2.. payload
    uint8_t NPreamble = 0;              // 0xFF preambles counted
    uint8_t XorSum = 0;                 // running checksum
    uint8_t Delimiter = 0;              // delimiter byte of the answer
    uint8_t ShortAddr = 0;              // address byte of a short-frame answer
    std::array<uint8_t, 6> LongAddr{};  // address bytes of a long-frame answer (0..4 used)
    uint8_t LongAddrIdx = 0;            // index of the next long-address byte
    int32_t State = 1;                  // parser state 1..7 (FrameRxState)
    int16_t ErrCode = -1;               // outcome (see ParseFrameRx; packet object adds 2, 8..11)
    int16_t ErrSub = 0;                 // additional error code (packet object)
    int32_t RxCount = 0;                // received bytes in RxBuf
    std::array<uint8_t, 201> RxBuf{};   // received bytes as the port library delivered them
    uint8_t RespCode = 255;             // response code of a good answer
    uint8_t DevStatus = 255;            // device status of a good answer
};

// The states of the receive parser, in the order the bytes of an answer come.
enum FrameRxState : int32_t {
    RxPreamble = 1,  // 0xFF preambles, then the delimiter
    RxShortAddr = 2, // address byte of a short frame
    RxLongAddr = 3,  // five address bytes of a long frame
    RxCommand = 4,   // command number
    RxByteCount = 5, // byte count
    RxData = 6,      // response code, device status and payload
    RxChecksum = 7,  // checksum
};

// What the callers of the parser check differently.
struct FrameRxRules {
    int16_t requestedCmd = -1;   // the command the answer must carry
    int expectedShortAddr = -1;  // 0..63: a short answer from another address is error 8
    bool cmd160Exempt = false;   // command 160 (asked or answered) skips the command check
    bool graphCounters = false;  // the graph manager's checksum fault and counters apply
};

// Runs the receive parser over rec.RxBuf[0 .. RxCount-1] from rec.State.
// Returns true when the checksum matched (RespCode and DevStatus set,
// ErrCode left as it was, -1); otherwise ErrCode holds the error (4 to 8) or
// stays -1 when the frame is incomplete.
bool RunFrameRxParser(HartFrameRec &rec, const FrameRxRules &rules);

// Puts the parser fields of a record back to their start values: Cmd -1,
// counters, checksum, addresses and indexes 0, State 1, RespCode and
// DevStatus 255. Data, RxBuf, RxCount, ErrCode and ErrSub are left alone.
void ResetFrameRecParser(HartFrameRec &rec);

// Parses rec.RxBuf[0 .. RxCount-1] as the answer to requestedCmd.
// ErrCode ends as: -1 frame incomplete (or nothing received), 0 good
// answer, 1 response code neither 0 nor 8, 4 delimiter neither 0x06 nor
// 0x86, 5 answer to another command (unless its byte count is 2), 6 byte
// count above 200, 7 checksum mismatch. A receive count outside 0..201 is
// limited to the buffer; nothing outside the record is ever read.
void ParseFrameRx(HartFrameRec &rec, int16_t requestedCmd);

// What a frame says of the request it carries or answers: its command
// and, for the parameter commands (128 to 135), the parameter code in its
// data (a request's first two data bytes; an answer's two bytes after the
// response code and device status). code is -1 where the frame carries
// none.
struct FrameKey {
    int cmd = -1;
    int code = -1;
    int count = 0; // the frame's byte count
};
// The key of a complete request frame at the start of bytes[0..len); none
// when the bytes hold no complete frame.
std::optional<FrameKey> RequestFrameKey(const uint8_t *bytes, int len);
std::optional<FrameKey> AnswerFrameKey(const uint8_t *bytes, int len);
// Whether a complete answer belongs to the request sent: the same command
// and, where both carry a parameter code, the same code; of another
// command only a bare answer (byte count 2), as the parser accepts it.
// Command 160 (the
// fast-capture stream) is never compared. Bytes that are not a complete
// frame on either side are left to the parser: they belong.
bool AnswerBelongsToRequest(const uint8_t *tx, int txLen, const uint8_t *rx, int rxLen);
// Whether the answers to two requests cannot be told apart by what they
// carry: the same address, command and parameter code (or none); the
// same request twice, or the device's event log read slot by slot.
bool AnswersLookAlike(const uint8_t *txA, int lenA, const uint8_t *txB, int lenB);
// Whether a command carries a parameter code first in its data.
constexpr bool IsParameterCommand(int cmd) { return cmd >= 128 && cmd <= 135; }

// Hands a parsed answer to the frame debugger (which decides whether it
// captures, shows the bytes with their verdict and applies its stop
// condition). Without an installed debugger nothing happens.
void FrameToDebug(const HartFrameRec &rec);

// The frame debugger window installs itself here. rx receives every parsed
// answer passed to FrameToDebug; tx is called by the senders of raw frames.
struct FrameDebugHooks {
    std::function<void(const HartFrameRec &)> rx;
    std::function<void(const uint8_t *bytes, int len)> tx;
};
FrameDebugHooks &frameDebugHooks();

// The verdict text of a parsed answer as the frame debugger shows it:
// "CRC Err" for 7, "Gen. Err" for any other positive code, else "Frame OK".
const char *FrameVerdictText(int16_t errCode);

// Whether the debugger's stop condition (code as kept in the Tag of its
// condition list) holds for a parsed answer; commandNumber is the number
// in the text of its command list. 0 Any: yes; 1 Command: the command number equals the
// number; 4 CRC Err: ErrCode 7; 5 Gen. Err: ErrCode above 0;
// 2, 3, 6 and anything else: no.
bool FrameStopConditionHolds(int conditionCode, const HartFrameRec &rec, int commandNumber);

// The counters and the one-shot checksum fault of the graph acquisition
// manager, which ParseFrameRx updates. Each may be empty.
struct FrameRxHooks {
    std::function<bool()> takeSimulateCrcFail; // returns m_bSimulateCrcFail and clears it
    std::function<void()> countCrcOk;          // TCRCOk + 1
    std::function<void()> countCrcErr;         // TCrcErr + 1
    std::function<void()> countErr;            // Terr + 1
};
FrameRxHooks &frameRxHooks();
