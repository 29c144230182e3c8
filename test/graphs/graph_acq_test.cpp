// Block acquisition of the live graph: poll frame, block decoding, protocol
// learning and test-command acknowledgement, against hand-made answers and
// against the simulated positioner on a stepped clock.
#include "graphs/graph_acq.h"

#include "common/util.h"
#include "graphs/graph_poll_thread.h"
#include "link/transaction.h"
#include "params/features.h"
#include "params/sw_version.h"
#include "platform/port_library.h"
#include "sim/sim_graph.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Sample = std::array<int32_t, 11>;

struct RecordingSink : GraphAcqSink {
    std::vector<Sample> samples;
    int blocks = 0, emptyBlocks = 0, alive = 0, errors = 0, moves = 0, txFrames = 0;
    Bytes lastTx;
    void AddPoint(std::span<const int32_t> v) override
    {
        Sample s{};
        std::copy_n(v.begin(), std::min<size_t>(v.size(), s.size()), s.begin());
        samples.push_back(s);
    }
    void BlockDecoded(bool newSamples) override { ++(newSamples ? blocks : emptyBlocks); }
    void LinkAlive() override { ++alive; }
    void DecoderError() override { ++errors; }
    void EseguiMovimento() override { ++moves; }
    int lost = 0, restored = 0;
    std::vector<std::pair<int32_t, double>> missed; // samples missed while lost, and the first one's time
    void SamplesMissedWhileLost(int32_t n, double atMs) override { missed.emplace_back(n, atMs); }
    void LinkLost() override { ++lost; }
    void LinkRestored() override { ++restored; }
    void ShowTxFrame(std::span<const uint8_t> f, int len) override
    {
        ++txFrames;
        lastTx.assign(f.begin(), f.begin() + len);
    }
    std::vector<int32_t> times() const
    {
        std::vector<int32_t> t;
        for (const Sample &s : samples)
            t.push_back(s[0]);
        return t;
    }
};

void setDevice(const char *version)
{
    QString text = QString::fromLatin1(version);
    ConvertStringSWVersion(text, gDeviceSWVersion);
}

// A long answer frame to cmd carrying data (response code, status, payload).
Bytes answer(uint8_t cmd, const Bytes &data, bool badChecksum = false)
{
    Bytes f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x86, 0x26, 0x51, 0x12, 0x34, 0x56, cmd, uint8_t(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    uint8_t x = 0;
    for (size_t i = 5; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(badChecksum ? uint8_t(x ^ 0x5A) : x);
    return f;
}

void put16(Bytes &b, int v)
{
    b.push_back(uint8_t((v >> 8) & 0xFF));
    b.push_back(uint8_t(v & 0xFF));
}

// One record of a block; k makes its values distinct (actual 1000 + k ...).
Bytes record(int cmd, bool qzm, int k, uint8_t status = 0)
{
    Bytes r;
    put16(r, 1000 + k);
    put16(r, 2000 + k);
    put16(r, 3000 + k);
    put16(r, -100 - k);
    if (cmd == 151) {
        put16(r, 6000 + k);
        return r;
    }
    if (cmd == 200) {
        r.push_back(status);
        if (qzm)
            r.push_back(uint8_t(200 + k));
    } else {
        put16(r, -500 - k);
        if (qzm)
            r.push_back(uint8_t(200 + k));
    }
    unsigned sum = 0;
    for (uint8_t b : r)
        sum += b;
    r.push_back(uint8_t(sum));
    if (cmd == 202 && !qzm)
        r.push_back(0);
    return r;
}

// Data of a block answer: response code 0, status 0, counter, n records.
Bytes block(int cmd, bool qzm, uint8_t counter, int n, int supply = 5800, uint8_t status = 0)
{
    Bytes d{0, 0, counter, uint8_t(n)};
    if (cmd != 151)
        put16(d, supply);
    for (int k = 0; k < n; ++k) {
        const Bytes r = record(cmd, qzm, k, status);
        d.insert(d.end(), r.begin(), r.end());
    }
    return d;
}

class GraphAcqTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        acq.SetSink(&sink);
        setDevice("QZN_2.4.000 H");
    }
    // Hands the acquisition a reply to its poll of cmd, as if received.
    void receive(int16_t expectedCmd, const Bytes &frame)
    {
        acq.m_ExpectedCmd = expectedCmd;
        ResetFrameRecParser(acq.m_Rx);
        std::copy(frame.begin(), frame.end(), acq.m_Rx.RxBuf.begin());
        acq.m_Rx.RxCount = int32_t(frame.size());
        acq.ElaboraRisposta();
    }
    RecordingSink sink;
    GraphAcquisition acq;
};

TEST(GraphPollFrame, LongAddressCommandCounterRateAndChecksum)
{
    std::array<uint8_t, 101> buf{};
    const int len = GraphAcquisition::BuildPollFrame(buf, {0xE6, 0x0A, 0x01, 0x02, 0x03, 0}, 202, 0x2D, 2);
    ASSERT_EQ(len, 18);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + len), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xA6, 0x0A, 0x01, 0x02,
                                                            0x03, 0xCA, 0x02, 0x2D, 0x02, 0xC9, 0x00, 0x00}));
}

// The decoder's counting and timing over a table of blocks.
TEST_F(GraphAcqTest, CounterExtensionTimingAndLossTable)
{
    struct Case {
        const char *what;
        int32_t lastCounter;
        int32_t timeOffset;
        uint8_t counter;
        int records;
        std::vector<int32_t> times;
        int32_t lostLast, lostEvents;
        const char *text1;
    };
    const std::vector<Case> cases = {
        // 300 → counter 45 extends to 301: only the newest record (sample 300) is new.
        {"wrap", 300, 0, 45, 3, {9360}, 0, 0, "301 1"},
        // The first block fixes the time base: its oldest record is time 0.
        {"first block", 0, 0, 10, 4, {0, 31, 63, 94}, 0, 0, "10 4"},
        // 20 new samples but 4 records: 16 lost, counted as a rate event.
        {"loss", 100, 0, 120, 4, {3619, 3650, 3682, 3713}, 16, 1, "120 4"},
        // Nothing new: no sample, nothing updated (polled again at once).
        {"same counter", 50, 0, 50, 3, {}, 0, 0, ""},
        // A loss of exactly 10 is shown but is not a rate event.
        {"loss of 10", 100, 0, 114, 4, {3432, 3463, 3494, 3526}, 10, 0, "114 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sink = RecordingSink{};
        acq = GraphAcquisition(&sink);
        acq.m_TimeInterval = 31.2;
        acq.m_LastCounter = c.lastCounter;
        acq.m_TimeOffset = c.timeOffset;
        receive(200, answer(200, block(200, false, c.counter, c.records)));
        EXPECT_EQ(sink.times(), c.times);
        EXPECT_EQ(acq.m_LostLast, c.lostLast);
        EXPECT_EQ(acq.m_LostEvents, c.lostEvents);
        EXPECT_EQ(acq.m_Text1, QString::fromLatin1(c.text1));
        EXPECT_EQ(acq.m_bEmptyBlock, c.times.empty());
        EXPECT_EQ(acq.m_CounterByte, c.counter);
        EXPECT_EQ(acq.m_Np[size_t(c.records)], 1);
    }
}

// A device whose counter moves on by one a poll but that announces no
// record: each poll loses that one sample, counted once, and no block
// counts as a rate event.
TEST_F(GraphAcqTest, LossBeforeEmptyBlocksIsCountedOnce)
{
    acq.m_TimeInterval = 31.2;
    acq.m_LastCounter = 100;
    for (int k = 1; k <= 50; ++k)
        receive(200, answer(200, block(200, false, uint8_t(100 + k), 0)));
    EXPECT_EQ(acq.m_LostTotal, 50);
    EXPECT_EQ(acq.m_LostMax, 1);
    EXPECT_EQ(acq.m_LostEvents, 0);
    EXPECT_EQ(acq.m_LastCounter, 150);
    EXPECT_TRUE(sink.samples.empty());
    // A block with records afterwards counts only what it missed itself.
    receive(200, answer(200, block(200, false, 153, 2)));
    EXPECT_EQ(acq.m_LostTotal, 51);
    EXPECT_EQ(sink.samples.size(), 2u);
}

// The trend's thread exchanges the polls; the application's thread takes
// them later, here after a hold of 2 s. The silence is judged by when the
// answers came: a poll that timed out 400 ms after the last block, taken
// after the hold with the block that followed it, is no loss; polls that
// found no answer for 1.5 s after the last block are one, however soon
// they are taken.
TEST_F(GraphAcqTest, PolledAnswersTakenLateAreTimedByWhenTheyCame)
{
    int64_t now = 1000;
    setTickSourceForTest([&now] { return uint32_t(now); });
    // A poll of 200 that ended at endMs: a block with that counter, or no
    // answer (counter 0).
    const auto polled = [this](int64_t endMs, uint8_t counter) {
        PolledAnswer a;
        a.cmd = 200;
        a.frameLen = GraphAcquisition::BuildPollFrame(a.frame, acq.m_LongAddr, 200, 0, 2);
        a.sentTick = uint32_t(endMs - 30);
        a.endTick = uint32_t(endMs);
        if (counter == 0) {
            a.result = PortTimeout;
        } else {
            const Bytes f = answer(200, block(200, false, counter, 7));
            std::copy(f.begin(), f.end(), a.rx.begin());
            a.count = int32_t(f.size());
            a.result = PortOk;
        }
        return a;
    };
    const struct {
        const char *name;
        std::vector<std::pair<int64_t, uint8_t>> later; // end of each later poll, its counter (0: no answer)
        int64_t takenAt;
        int lost;
    } cases[] = {
        {"a time-out among answers, taken after a hold", {{1400, 0}, {1450, 14}, {1500, 21}}, 3500, 0},
        {"no answer for 1.5 s", {{1400, 0}, {1800, 0}, {2200, 0}, {2600, 0}}, 2700, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink = RecordingSink{};
        acq = GraphAcquisition(&sink);
        acq.m_Clock = [&now] { return now; };
        acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
        now = 1000;
        acq.RestartSupervision();
        acq.TakePolledAnswer(polled(1000, 7));
        ASSERT_EQ(sink.blocks, 1);
        now = c.takenAt;
        for (const auto &[end, counter] : c.later)
            acq.TakePolledAnswer(polled(end, counter));
        EXPECT_EQ(sink.lost, c.lost);
        EXPECT_EQ(sink.restored, 0);
        EXPECT_EQ(acq.m_bLinkLost, c.lost > 0);
    }
}

// After a silence of 10 s (100 samples at 100 ms) the device answers with a
// counter that fits the silence, or with one of a device that restarted
// (behind or ahead of the silence): the samples missed are timed on the
// recording's own time base, from the one after the last sample charted to
// the one before the first sample of the new block, whatever the new
// block's counter did to the base.
TEST_F(GraphAcqTest, SamplesMissedInASilenceAreTimedOnTheRecordingsBase)
{
    int64_t now = 1000;
    setTickSourceForTest([&now] { return uint32_t(now); });
    const auto polled = [this](int64_t endMs, uint8_t counter) {
        PolledAnswer a;
        a.cmd = 200;
        a.frameLen = GraphAcquisition::BuildPollFrame(a.frame, acq.m_LongAddr, 200, 0, 2);
        a.sentTick = uint32_t(endMs - 30);
        a.endTick = uint32_t(endMs);
        a.result = PortTimeout;
        if (counter != 0) {
            const Bytes f = answer(200, block(200, false, counter, 7));
            std::copy(f.begin(), f.end(), a.rx.begin());
            a.count = int32_t(f.size());
            a.result = PortOk;
        }
        return a;
    };
    for (const uint8_t counter : {uint8_t(114), uint8_t(20), uint8_t(200)}) {
        SCOPED_TRACE(int(counter));
        sink = RecordingSink{};
        acq = GraphAcquisition(&sink);
        acq.m_Clock = [&now] { return now; };
        acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
        acq.m_TimeInterval = 100;
        now = 1000;
        acq.RestartSupervision();
        // Samples 0 to 13 at 0 to 1300 ms, then silence.
        for (const auto &[end, c] :
             std::vector<std::pair<int64_t, uint8_t>>{{1000, 7}, {1700, 14}, {2300, 0}, {2900, 0}, {3500, 0}}) {
            now = end;
            acq.TakePolledAnswer(polled(end, c));
        }
        ASSERT_TRUE(acq.m_bLinkLost);
        ASSERT_EQ(sink.times().back(), 1300);
        now = 11700;
        acq.TakePolledAnswer(polled(11700, counter));
        ASSERT_EQ(sink.restored, 1);
        ASSERT_EQ(sink.missed.size(), 1u);
        EXPECT_EQ(sink.missed[0].first, 93);
        EXPECT_DOUBLE_EQ(sink.missed[0].second, 1400) << "the sample after the last one charted";
        EXPECT_EQ(sink.samples[14][0], 10700) << "the block's oldest record follows the missed ones";
    }
    setTickSourceForTest({});
}

TEST_F(GraphAcqTest, RecordLayoutsByCommandAndFamily)
{
    struct Case {
        const char *version;
        int cmd;
        uint8_t status;
        Sample expected; // newest record of a 2-record first block
    };
    const std::vector<Case> cases = {
        {"QZN_1.7.000 H", 151, 0, {31, 1001, 2001, 6001, 3001, -101, 0, 0, 0, 0, 0}},
        {"QZN_2.4.000 H", 200, 0x03, {31, 1001, 2001, 5800, 3001, -101, 0, 0x33, 0, 0, 0}},
        {"QZN_2.4.000 H", 200, 0x02, {31, 1001, 2001, 5800, 3001, -101, 0, 0x22, 0, 0, 0}},
        {"QZM_2.2.011 H", 200, 0x03, {31, 1001, 2001, 5800, 3001, -101, 0, 0x03, 0, 201, 0}},
        {"QZN_2.4.000 H", 202, 0, {31, 1001, 2001, 5800, 3001, -101, 0, -501, 0, 0, 0}},
        {"QZM_2.2.011 H", 202, 0, {31, 1001, 2001, 5800, 3001, -101, 0, -501, 0, 201, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.cmd));
        setDevice(c.version);
        sink = RecordingSink{};
        acq = GraphAcquisition(&sink);
        acq.m_TimeInterval = 31.2;
        const bool qzm = gDeviceSWVersion.Family == FamilyQZM;
        receive(int16_t(c.cmd), answer(uint8_t(c.cmd), block(c.cmd, qzm, 2, 2, 5800, c.status)));
        ASSERT_EQ(sink.samples.size(), 2u);
        EXPECT_EQ(sink.samples[1], c.expected);
        EXPECT_EQ(sink.alive, 1);
    }
}

TEST_F(GraphAcqTest, RecordWithBadCheckByteIsDroppedWithoutCount)
{
    for (int cmd : {200, 202}) {
        SCOPED_TRACE(cmd);
        sink = RecordingSink{};
        acq = GraphAcquisition(&sink);
        acq.m_TimeInterval = 15.6;
        Bytes data = block(cmd, false, 3, 3);
        const int recLen = cmd == 200 ? 10 : 12;
        data[size_t(6 + recLen + 1)] ^= 0x01; // a bit of the middle record's actual position
        receive(int16_t(cmd), answer(uint8_t(cmd), data));
        ASSERT_EQ(sink.samples.size(), 2u);
        EXPECT_EQ(sink.samples[0][1], 1000);
        EXPECT_EQ(sink.samples[1][1], 1002);
        EXPECT_EQ(acq.m_LostTotal, 0);
        EXPECT_EQ(acq.m_Text1, QStringLiteral("3 3"));
    }
}

// A frame checksum error: 200 and 202 blocks still deliver their checked
// records (202 also marks the device as speaking 202); a 151 block is lost.
TEST_F(GraphAcqTest, FrameChecksumErrorDecodes200And202ButNot151)
{
    struct Case {
        const char *version;
        int cmd;
        size_t samples;
        int32_t subKind;
    };
    for (const Case &c :
         {Case{"QZN_2.4.000 H", 200, 2, 2}, Case{"QZN_2.4.000 H", 202, 2, 1}, Case{"QZN_1.7.000 H", 151, 0, 2}}) {
        SCOPED_TRACE(c.cmd);
        setDevice(c.version);
        gDeviceSWVersion.SubKind = 2;
        sink = RecordingSink{};
        acq = GraphAcquisition(&sink);
        receive(int16_t(c.cmd), answer(uint8_t(c.cmd), block(c.cmd, false, 2, 2), true));
        EXPECT_EQ(acq.m_Rx.ErrCode, 7);
        EXPECT_EQ(sink.samples.size(), c.samples);
        EXPECT_EQ(gDeviceSWVersion.SubKind, c.subKind);
    }
}

TEST_F(GraphAcqTest, DeviceRefusing202FallsBackTo200Or151)
{
    struct Case {
        const char *version;
        int16_t fallback;
    };
    for (const Case &c : {Case{"QZN_2.4.000 H", 200}, Case{"QZN_1.9.000 H", 151}, Case{"QZM_2.2.011 H", 200}}) {
        SCOPED_TRACE(c.version);
        setDevice(c.version);
        gDeviceSWVersion.SubKind = 0;
        EXPECT_EQ(GraphAcquisition::GraphPollCommand(), 202);
        receive(202, answer(202, {64, 0}));
        EXPECT_EQ(gDeviceSWVersion.SubKind, 2);
        EXPECT_EQ(GraphAcquisition::GraphPollCommand(), c.fallback);
    }
    // A device that answers 202 is marked so, and a later refusal changes nothing.
    gDeviceSWVersion.SubKind = 0;
    receive(202, answer(202, block(202, false, 1, 1)));
    EXPECT_EQ(gDeviceSWVersion.SubKind, 1);
    receive(202, answer(202, {64, 0}));
    EXPECT_EQ(gDeviceSWVersion.SubKind, 1);
}

// A bare 152 with code 0 or 8 acknowledges the test command; a refusal
// ends it (the device will not take it however often it is sent) and is
// kept with its code; a busy device, a damaged answer or none leave it
// pending, to be tried again, by the acquisition and the poll thread alike.
TEST_F(GraphAcqTest, TestCommandAcknowledgedOnlyByBare152WithCode0Or8)
{
    struct Case {
        const char *what;
        Bytes frame;
        bool pending;
        uint8_t refusal;
    };
    const std::vector<Case> cases = {
        {"code 0", answer(152, {0, 0}), false, 0},
        {"code 8", answer(152, {8, 0}), false, 0},
        {"code 16", answer(152, {16, 0}), false, 16},
        {"code 64", answer(152, {64, 0}), false, 64},
        {"busy", answer(152, {32, 0}), true, 0},
        {"longer answer", answer(152, {0, 0, 1}), true, 0},
        {"checksum error", answer(152, {0, 0}, true), true, 0},
        {"no answer", {}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        acq.m_bTestCmdReq = true;
        acq.m_TestCmdRefusal = 0;
        receive(200, c.frame);
        EXPECT_EQ(acq.m_bTestCmdReq, c.pending);
        EXPECT_EQ(acq.m_TestCmdRefusal, c.refusal);
        EXPECT_TRUE(sink.samples.empty());
        // The poll thread, which tries the command again on its own, takes
        // the same answer the same way.
        PolledAnswer a;
        a.command = true;
        a.cmd = 200;
        a.result = c.frame.empty() ? PortTimeout : PortOk;
        a.count = int32_t(std::min(c.frame.size(), a.rx.size()));
        std::copy_n(c.frame.begin(), a.count, a.rx.begin());
        EXPECT_EQ(TestCommandSettled(a), !c.pending);
    }
}

// Blocks of more than 7 records are decoded whole; the points-per-frame
// read-out has boxes 0 to 7 only.
TEST_F(GraphAcqTest, BlockOfMoreThanSevenRecordsDecodedInFull)
{
    acq.m_TimeInterval = 15.6;
    receive(202, answer(202, block(202, false, 12, 9)));
    EXPECT_EQ(sink.samples.size(), 9u);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(std::accumulate(acq.m_Np.begin(), acq.m_Np.end(), 0), 0);
    EXPECT_EQ(acq.m_LastCounter, 12);
}

// A high counter at the start with a long period: the time offset needs
// more than 16 bits and the block is still decoded.
TEST_F(GraphAcqTest, HighCounterAtStartWithSlowRate)
{
    acq.m_TimeInterval = 11 * 15.6;
    receive(200, answer(200, block(200, false, 250, 7)));
    EXPECT_EQ(acq.m_TimeOffset, 41699); // 243 x 171.6 rounded
    EXPECT_EQ(sink.times(), (std::vector<int32_t>{0, 171, 343, 515, 686, 858, 1029}));
}

// A run-time error inside the decoder drops the block and counts an error;
// the next block is decoded against the same reference.
TEST_F(GraphAcqTest, DecoderErrorKeepsLastCounter)
{
    acq.m_LastCounter = 40;
    acq.m_TimeInterval = 1e9; // sample times beyond 32 bits
    receive(200, answer(200, block(200, false, 42, 3)));
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(acq.m_LastCounter, 40);
    acq.m_TimeInterval = 15.6;
    receive(200, answer(200, block(200, false, 43, 3)));
    EXPECT_EQ(sink.samples.size(), 3u);
    EXPECT_EQ(acq.m_LastCounter, 43);
}

TEST_F(GraphAcqTest, MoveRequestRunsAfterTheReplyAndOnlyOnce)
{
    acq.m_bMoveReq = true;
    receive(200, answer(200, block(200, false, 5, 2)));
    EXPECT_EQ(sink.moves, 1);
    EXPECT_FALSE(acq.m_bMoveReq);
    receive(200, {});
    EXPECT_EQ(sink.moves, 1);
}

// ---- against the simulated positioner ------------------------------------

class GraphAcqSimTest : public NmqzTest {
protected:
    void start(sim::Family family, const char *version)
    {
        link.reset();
        link = std::make_unique<sim::SimLink>(family, QString::fromLatin1(version));
        link->device->setClock([this] { return now; });
        setDevice(version);
        gDeviceSWVersion.SubKind = 0;
        acq.SetSink(&sink);
        acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
        acq.m_bLongAddrOk = true;
    }
    // Polls every stepMs of device time for durationMs.
    void run(double stepMs, double durationMs)
    {
        const double end = now + durationMs;
        while (now < end) {
            now += stepMs;
            acq.RichiediDatiGrafico();
        }
    }
    double now = 1000;
    std::unique_ptr<sim::SimLink> link;
    RecordingSink sink;
    GraphAcquisition acq;
};

// 20 s at rates 1 and 2, QZ speaking 200 and QZM 202: no sample lost and
// the sample times step by the rate's period.
TEST_F(GraphAcqSimTest, TwentySecondsWithoutLoss)
{
    struct Case {
        sim::Family family;
        const char *version;
        int rate;
        int16_t command;
    };
    for (const Case &c :
         {Case{sim::Family::QZ, "QZN_2.4.000 H", 1, 200}, Case{sim::Family::QZ, "QZN_2.4.000 H", 2, 200},
          Case{sim::Family::QZM, "QZM_2.2.011 H", 1, 202}, Case{sim::Family::QZM, "QZM_2.2.011 H", 2, 202}}) {
        SCOPED_TRACE(std::string(c.version) + " rate " + std::to_string(c.rate));
        sink = RecordingSink{};
        acq = GraphAcquisition();
        start(c.family, c.version);
        acq.m_Rate = uint8_t(c.rate);
        acq.m_TimeInterval = c.rate * 15.6;
        acq.RichiediDatiGrafico(); // the first poll sends the rate
        acq.m_LastCounter = 0;
        sink.samples.clear();
        run(40, 20000);
        EXPECT_EQ(acq.m_ExpectedCmd, c.command);
        EXPECT_EQ(acq.m_LostTotal, 0);
        ASSERT_GT(sink.samples.size(), size_t(20000 / (c.rate * 15.6)) - 10);
        for (size_t k = 1; k < sink.samples.size(); ++k) {
            const double expected = double(k) * c.rate * 15.6;
            ASSERT_NEAR(sink.samples[k][0], expected, 1.0) << k;
        }
        EXPECT_EQ(sink.errors, 0);
        // The values are the device's: supply and a position near the valve's.
        EXPECT_EQ(sink.samples.back()[3], 6000);
        EXPECT_EQ(sink.samples.back()[2], 5000);
    }
}

TEST_F(GraphAcqSimTest, LearnsTheCommandTheFirmwareSpeaks)
{
    struct Case {
        int graph;
        int16_t command;
    };
    for (const Case &c : {Case{202, 202}, Case{200, 200}, Case{151, 200}}) {
        SCOPED_TRACE(c.graph);
        sink = RecordingSink{};
        acq = GraphAcquisition();
        start(sim::Family::QZ, "QZN_2.4.000 H");
        link->device->graph->highestCommand = c.graph;
        run(50, 500);
        // A firmware with 151 only refuses 200 as well: nothing is decoded.
        EXPECT_EQ(acq.m_ExpectedCmd, c.command);
        EXPECT_EQ(sink.samples.empty(), c.graph == 151);
        EXPECT_EQ(gDeviceSWVersion.SubKind, c.graph == 202 ? 1 : 2);
    }
    // An old QZ speaks 151 after the refusal of 202.
    sink = RecordingSink{};
    acq = GraphAcquisition();
    start(sim::Family::QZ, "QZN_1.9.000 H");
    run(50, 500);
    EXPECT_EQ(acq.m_ExpectedCmd, 151);
    EXPECT_FALSE(sink.samples.empty());
    EXPECT_EQ(sink.samples.back()[3], 6000);
}

// A device whose counter stands still: each call polls at most 4 times.
TEST_F(GraphAcqSimTest, StalledCounterPollsAtMostFourTimesPerCall)
{
    start(sim::Family::QZ, "QZN_2.4.000 H");
    run(50, 500);
    EXPECT_FALSE(sink.samples.empty());
    int64_t before = acq.m_Polls;
    now += 50;
    acq.RichiediDatiGrafico();
    EXPECT_EQ(acq.m_Polls - before, 1);
    link->device->graph->stalled = true;
    const size_t samples = sink.samples.size();
    before = acq.m_Polls;
    now += 100;
    acq.RichiediDatiGrafico();
    EXPECT_EQ(acq.m_Polls - before, 4);
    EXPECT_TRUE(acq.m_bEmptyBlock);
    EXPECT_EQ(sink.samples.size(), samples);
}

// Polled too slowly for the device's 7 records: samples are counted lost,
// and each block losing more than 10 is a rate event.
TEST_F(GraphAcqSimTest, SlowPollingCountsLostSamples)
{
    start(sim::Family::QZ, "QZN_2.4.000 H");
    acq.m_Rate = 1;
    acq.m_TimeInterval = 15.6;
    acq.RichiediDatiGrafico();
    acq.m_LastCounter = 0;
    run(312, 312 * 12); // about 20 samples a poll, 7 records a block
    EXPECT_NEAR(acq.m_LostLast, 13, 1);
    EXPECT_NEAR(acq.m_LostMax, 13, 1);
    EXPECT_EQ(acq.m_LostEvents, 11);
    EXPECT_NEAR(acq.m_LostTotal, 11 * 13, 11);
    // Fewer records per block: more lost at the same pace.
    link->device->graph->recordsPerBlock = 4;
    run(312, 312);
    EXPECT_NEAR(acq.m_LostLast, 16, 1);
}

// The poll goes to the long address the packet object learnt from the
// device's identification (fetched once, again after Init clears it).
TEST_F(GraphAcqSimTest, PollUsesTheIdentifiedLongAddress)
{
    start(sim::Family::QZ, "QZN_2.4.000 H");
    link->device->identity.manufacturer = 0xE6;
    link->device->identity.deviceType = 0x0A;
    link->device->identity.deviceId = 0x010203;
    ASSERT_TRUE(SendCommand(0, 0, QString(), 5));
    acq.m_LongAddr = {};
    acq.m_bLongAddrOk = false;
    acq.RichiediDatiGrafico();
    EXPECT_TRUE(acq.m_bLongAddrOk);
    const sim::SimRequest &r = link->device->requests.back();
    EXPECT_EQ(r.command, 202);
    EXPECT_EQ(r.address, (Bytes{0xA6, 0x0A, 0x01, 0x02, 0x03}));
    EXPECT_EQ(r.data, (Bytes{0, 2}));
    EXPECT_EQ(acq.m_TxLen, 18);
}

TEST_F(GraphAcqSimTest, TestCommandAcknowledgedBySimulator)
{
    start(sim::Family::QZ, "QZN_2.4.000 H");
    const Bytes frame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x26, 0x51, 0x12, 0x34, 0x56, 152, 3, 2, 0, 3, 0xFF};
    Bytes f = frame;
    uint8_t x = 0;
    for (size_t i = 5; i + 1 < f.size(); ++i)
        x ^= f[i];
    f.back() = x;
    acq.m_bTestCmdReq = true;
    acq.SendFrame(f, int(f.size()), 200);
    EXPECT_FALSE(acq.m_bTestCmdReq);
    ASSERT_EQ(link->device->graph->testCommands.size(), 1u);
    EXPECT_EQ(link->device->graph->testCommands[0], (Bytes{2, 0, 3}));
    EXPECT_EQ(sink.lastTx, f);

    // Refused: no longer pending, the refusal kept with its code.
    link->device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 16, 152, 1});
    acq.m_bTestCmdReq = true;
    acq.SendFrame(f, int(f.size()), 200);
    EXPECT_FALSE(acq.m_bTestCmdReq);
    EXPECT_EQ(acq.m_TestCmdRefusal, 16);
}

} // namespace

// A block carries the device's newest 7 samples: polls as far apart as the
// span lose nothing, a period further apart they lose.
TEST_F(GraphAcqSimTest, PollsAsFarApartAsTheSpanLoseNoSample)
{
    for (int rate : {2, 11, 14}) {
        SCOPED_TRACE(rate);
        const double period = rate * LinePlan::kTickMs;
        for (double apart : {LinePlan::spanMs(period), LinePlan::spanMs(period) + period}) {
            sink = RecordingSink{};
            acq = GraphAcquisition();
            start(sim::Family::QZ, "QZN_2.4.000 H");
            acq.m_Rate = uint8_t(rate);
            acq.m_TimeInterval = period;
            acq.RichiediDatiGrafico();
            acq.m_LastCounter = 0;
            run(apart, 40 * apart);
            EXPECT_EQ(acq.m_LostTotal > 0, apart > LinePlan::spanMs(period)) << apart << " ms apart";
        }
    }
}

// The bytes of a poll's exchange by command and family: what the plan
// (graphs/line_plan.h) counts on the line for each poll.
TEST(GraphLineTime, PollExchangeBytesByCommandAndFamily)
{
    EXPECT_EQ(GraphPollExchangeBytes(151, 0), 18 + 14 + 4 + 7 * 10);
    EXPECT_EQ(GraphPollExchangeBytes(200, 0), 108);
    EXPECT_EQ(GraphPollExchangeBytes(200, 1), 18 + 14 + 6 + 7 * 11);
    EXPECT_EQ(GraphPollExchangeBytes(202, 0), 18 + 14 + 6 + 7 * 12);
}
