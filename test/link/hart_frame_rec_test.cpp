/*
 * Checks how received HART bytes become a parsed HartFrameRec and how requests are paired with
 * their answers. The parser tests build an answer's bytes, place them in a record, run
 * ParseFrameRx and read the outcome from ErrCode; the fixture's counters show which hooks fired on
 * the way. Those hooks must be installed before the parse. The remaining tests need no fixture:
 * they call the debug helpers on a hand-filled record, or compare raw request and answer bytes
 * directly.
 */
#include "link/hart_frame_rec.h"
#include "link/link_hooks.h"
#include "test_support.h"
#include "support/hart_frames.h"

#include <vector>

namespace {

// An answer frame, long (device type 0x26) or short (address 0).
std::vector<uint8_t> frameAnswer(uint8_t cmd, std::vector<uint8_t> data, bool longFrame = true, int preambles = 5)
{
    return longFrame ? hart_frames::frame(0x86, {0x26, 0x50, 0x12, 0x34, 0x56}, cmd, data, preambles)
                     : hart_frames::frame(0x06, {0x80}, cmd, data, preambles);
}

// Copies no more than RxBuf holds, but RxCount keeps the full length of the input, so an empty
// vector gives a record with nothing received.
HartFrameRec frameReceived(const std::vector<uint8_t> &bytes)
{
    HartFrameRec rec;
    for (size_t i = 0; i < bytes.size() && i < rec.RxBuf.size(); ++i)
        rec.RxBuf[i] = bytes[i];
    rec.RxCount = int32_t(bytes.size());
    return rec;
}

struct CounterFixture : NmqzTest {
    int ok = 0, crcErr = 0, err = 0, coldStart = 0;
    bool simulateCrcFail = false;
    void SetUp() override
    {
        NmqzTest::SetUp();
        // The hooks are filled by position: simulated checksum failure, good frame, checksum
        // error, error. The first clears its flag as it is read, so one setting spoils one parse.
        // The lambdas hold this, so they are valid only while the fixture lives.
        frameRxHooks() = FrameRxHooks{[this] {
                                                const bool f = simulateCrcFail;
                                                simulateCrcFail = false;
                                                return f;
                                            },
                                            [this] { ++ok; }, [this] { ++crcErr; }, [this] { ++err; }};
        // Only calls that switch the indication on are counted; a call with false leaves coldStart
        // unchanged.
        linkHooks().showColdStart = [this](bool on) { coldStart += on ? 1 : 0; };
    }
};

} // namespace

TEST_F(CounterFixture, GoodLongAnswerCountsAsGood)
{
    auto rec = frameReceived(frameAnswer(151, {0, 0, 1, 2, 3}));
    ParseFrameRx(rec, 151);
    EXPECT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(rec.Cmd, 151);
    // The count of 5 includes the two status bytes, and Data starts with them too, so the last
    // payload byte, 3, is at Data[4].
    EXPECT_EQ(rec.ByteCount, 5);
    EXPECT_EQ(rec.Data[4], 3);
    EXPECT_EQ(rec.LongAddr[4], 0x56);
    EXPECT_EQ(rec.RespCode, 0);
    EXPECT_EQ(rec.DevStatus, 0);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(coldStart, 0);
}

TEST_F(CounterFixture, SimulatedChecksumFailureIsOneShot)
{
    simulateCrcFail = true;
    auto rec = frameReceived(frameAnswer(151, {0, 0}));
    ParseFrameRx(rec, 151);
    EXPECT_EQ(rec.ErrCode, 7);
    // A checksum failure is counted twice, once as a checksum error and once as a general error.
    EXPECT_EQ(crcErr, 1);
    EXPECT_EQ(err, 1);
    // The same record is parsed again without refilling it, so the parser must leave RxBuf and
    // RxCount usable and replace the old ErrCode.
    ParseFrameRx(rec, 151);
    EXPECT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(ok, 1);
}

TEST_F(CounterFixture, OutcomesOfReceivedSequences)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int16_t requested;
        int16_t err;
    };
    auto bad = frameAnswer(151, {0, 0, 9});
    // Flipping one bit of the last byte, the checksum, leaves the rest of the frame intact, so the
    // result must be 7 and no earlier error.
    bad.back() ^= 0x01;
    auto cut = frameAnswer(151, {0, 0, 9});
    cut.pop_back();
    // 201 is the first count over the limit. No data follows it, yet 6 is expected and not -1, so
    // the count is refused without waiting for the bytes it announces.
    std::vector<uint8_t> bigCount = {0xFF, 0xFF, 0x86, 1, 2, 3, 4, 5, 151, 201};
    std::vector<uint8_t> badDelim = {0xFF, 0xFF, 0x02, 0x80, 0, 0};
    std::vector<uint8_t> onePreamble = frameAnswer(151, {0, 0}, true, 1);
    std::vector<uint8_t> noisyStart = frameAnswer(151, {0, 0}, true, 2);
    noisyStart.insert(noisyStart.begin(), {0x00, 0x13});
    // ErrCode is 0 for a good frame, 1 for a device error and -1 for an incomplete one. Another
    // command's answer is refused with 5 when it carries a payload, as {0, 0, 1} does; with the
    // two status bytes alone it is taken, and its response code decides: 32 gives 1, 0 gives 0.
    const std::vector<Case> cases = {
        {"good", frameAnswer(151, {0, 0}), 151, 0},
        {"device error", frameAnswer(151, {64, 0}), 151, 1},
        {"warning 8 is good", frameAnswer(151, {8, 0}), 151, 0},
        {"short frame parsed to the end", frameAnswer(151, {0, 0}, false), 151, 0},
        {"bad delimiter", badDelim, 151, 4},
        {"other command", frameAnswer(152, {0, 0, 1}), 151, 5},
        {"other command bare error answer", frameAnswer(152, {32, 0}), 151, 1},
        {"other command bare good answer", frameAnswer(152, {0, 0}), 151, 0},
        {"byte count above 200", bigCount, 151, 6},
        {"checksum", bad, 151, 7},
        {"cut before checksum", cut, 151, -1},
        {"nothing received", {}, 151, -1},
        {"single preamble: delimiter is noise", onePreamble, 151, -1},
        {"noise before two preambles", noisyStart, 151, 0},
        {"byte count 0", frameAnswer(151, {}), 151, 0},
    };
    for (const auto &c : cases) {
        auto rec = frameReceived(c.bytes);
        ParseFrameRx(rec, c.requested);
        EXPECT_EQ(rec.ErrCode, c.err) << c.name;
    }
}

TEST_F(CounterFixture, ColdStartBitShownEvenOnDeviceError)
{
    // 64 is the response code and 0x20 the cold start bit of the device status. The frame itself
    // is sound, so both ok and err go up.
    auto rec = frameReceived(frameAnswer(151, {64, 0x20}));
    ParseFrameRx(rec, 151);
    EXPECT_EQ(rec.ErrCode, 1);
    EXPECT_EQ(coldStart, 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(err, 1);
}

TEST_F(CounterFixture, ReceiveCountBeyondTheBufferIsLimited)
{
    HartFrameRec rec;
    // A buffer of nothing but preambles never yields a delimiter, so the result is -1 however far
    // the parser reads.
    rec.RxBuf.fill(0xFF);
    rec.RxCount = 100000;
    ParseFrameRx(rec, 151);
    EXPECT_EQ(rec.ErrCode, -1);
    rec.RxCount = -5;
    ParseFrameRx(rec, 151);
    EXPECT_EQ(rec.ErrCode, -1);
}

TEST_F(CounterFixture, CommandByteLastInBufferIsAnotherCommand)
{
    // 201 bytes whose last one is the command byte: the byte count never
    // arrived, so an answer of another command is refused.
    HartFrameRec rec;
    rec.RxBuf.fill(0xFF);
    // The delimiter at 194 puts the five address bytes at 195 to 199 and the command at 200, the
    // last byte received. That byte is still the 0xFF fill, hence the Cmd expected below.
    rec.RxBuf[194] = 0x86;
    rec.RxCount = 201;
    ParseFrameRx(rec, 151);
    EXPECT_EQ(rec.Cmd, 0xFF);
    EXPECT_EQ(rec.ErrCode, 5);
}

TEST_F(CounterFixture, FrameToDebugReachesTheInstalledDebugger)
{
    auto rec = frameReceived(frameAnswer(151, {0, 0}));
    ParseFrameRx(rec, 151);
    FrameToDebug(rec); // nothing installed: nothing happens
    int seen = 0;
    // Adding up Cmd checks the record and the number of calls at once: a second call would give
    // 302.
    frameDebugHooks().rx = [&](const HartFrameRec &r) { seen += r.Cmd; };
    FrameToDebug(rec);
    EXPECT_EQ(seen, 151);
}

TEST(FrameDebugHelpers, VerdictAndStopConditions)
{
    HartFrameRec rec;
    rec.Cmd = 152;
    rec.ErrCode = 7;
    EXPECT_STREQ(FrameVerdictText(7), "CRC Err");
    EXPECT_STREQ(FrameVerdictText(5), "Gen. Err");
    EXPECT_STREQ(FrameVerdictText(0), "Frame OK");
    EXPECT_STREQ(FrameVerdictText(-1), "Frame OK");
    EXPECT_TRUE(FrameStopConditionHolds(0, rec, 0));
    EXPECT_TRUE(FrameStopConditionHolds(1, rec, 152));
    EXPECT_FALSE(FrameStopConditionHolds(1, rec, 151));
    EXPECT_TRUE(FrameStopConditionHolds(4, rec, 0));
    EXPECT_TRUE(FrameStopConditionHolds(5, rec, 0));
    for (int code : {2, 3, 6})
        EXPECT_FALSE(FrameStopConditionHolds(code, rec, 152)) << code;
    // Going from 7 to 5 separates the two conditions: 4 holds for the checksum error only, while 5
    // holds for both codes.
    rec.ErrCode = 5;
    EXPECT_FALSE(FrameStopConditionHolds(4, rec, 0));
    EXPECT_TRUE(FrameStopConditionHolds(5, rec, 0));
}

// An answer belongs to the request sent when it carries the same command
// and, for a parameter command, the same parameter code; a bare answer of
// another command is the device's answer all the same (the parser takes
// it), and what is not a whole frame is left to the parser.
TEST(AnswerBelongsToRequest, CommandAndParameterCodeDecide)
{
    using namespace hart_frames;
    const Bytes read26 = request(133, {0x00, 0x6D}, true);
    struct Case {
        const char *what;
        Bytes request, answer;
        bool belongs;
    };
    // The command is compared first, so 131 is refused even with the matching code 0x6D. In an
    // answer the code follows the two status bytes; a bare answer has none to compare and is
    // accepted.
    const Case cases[] = {
        {"same command and code", read26, longAnswer(133, answerData(0, 0, {0x00, 0x6D, 3})), true},
        {"same command, another code", read26, longAnswer(133, answerData(0, 0, {0x00, 0x6C, 3})), false},
        {"another command with a payload", read26, longAnswer(131, answerData(0, 0, {0x00, 0x6D, 0, 0, 0, 1})),
         false},
        {"a bare answer of another command", read26, longAnswer(48, answerData(32, 0, {})), true},
        {"a bare error answer naming no code", read26, longAnswer(133, answerData(2, 0, {})), true},
        {"a write confirmed for another code", request(130, {0x00, 0x90, 0, 0, 0, 1}, true),
         longAnswer(130, answerData(0, 0, {0x00, 0x8F, 0, 0, 0, 1})), false},
        {"a command without a code", request(3, {}, true), longAnswer(3, answerData(0, 0, {1, 2, 3})), true},
        {"the fast-capture stream is never compared", request(150, {1, 0, 0}, true),
         longAnswer(160, answerData(0, 0, {1, 2, 3, 4})), true},
        {"an answer cut before its data", read26, Bytes{0xFF, 0xFF, 0x86, 0xA6, 0x51, 0x12, 0x34, 0x56, 133, 5, 0},
         true},
        {"noise before the preambles", read26,
         [] {
             // The answer carries code 0x6C against the 0x6D requested. Bytes not recognised as a
             // frame would be accepted, so the false expected here shows that the search gets past
             // the noise.
             Bytes b{0x12, 0x00};
             const Bytes a = longAnswer(133, answerData(0, 0, {0x00, 0x6C, 3}));
             b.insert(b.end(), a.begin(), a.end());
             return b;
         }(),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnswerBelongsToRequest(c.request.data(), int(c.request.size()), c.answer.data(), int(c.answer.size())),
                  c.belongs);
    }
}

// Answers that cannot be told apart by what they carry: the same address,
// command and code, whatever else the requests carry.
TEST(AnswersLookAlike, SameCommandAndCode)
{
    using namespace hart_frames;
    // For 130 and 131 the first two data bytes are the code and must match, while the value
    // written after it is ignored. For 212 those bytes are not compared, so slots 3 and 4 look
    // alike.
    const struct {
        const char *what;
        Bytes a, b;
        bool alike;
    } cases[] = {
        {"event slots 3 and 4", request(212, {0, 3}, true), request(212, {0, 4}, true), true},
        {"the same slot twice", request(212, {0, 3}, true), request(212, {0, 3}, true), true},
        {"two parameter reads", request(131, {0x00, 0x6D}, true), request(131, {0x00, 0x6E}, true), false},
        {"one parameter written with two values", request(130, {0x00, 0x90, 0, 0, 0, 1}, true),
         request(130, {0x00, 0x90, 0, 0, 0, 2}, true), true},
        {"two commands", request(210, {}, true), request(211, {}, true), false},
        {"command 0 at two polling addresses", request(0, {}, false, 2), request(0, {}, false, 3), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnswersLookAlike(c.a.data(), int(c.a.size()), c.b.data(), int(c.b.size())), c.alike);
    }
}
