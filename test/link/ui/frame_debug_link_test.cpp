// The frame debugger fed by the link's raw frame parser: answers parsed by
// ParseFrameRx and handed over by FrameToDebug, requests by the send hook.
#include "common/ui/forms.h"
#include "link/hart_frame_rec.h"
#include "link/ui/frm_debug_frame.h"
#include "test_support.h"
#include "support/hart_frames.h"

#include <QCheckBox>
#include <QLabel>
#include <vector>

namespace {

// A long-frame answer: preambles, delimiter 0x86, five address bytes, the
// command, the byte count, response code, device status, payload, checksum.
std::vector<uint8_t> answerFrame(uint8_t cmd, uint8_t respCode, std::vector<uint8_t> payload, bool goodChecksum = true)
{
    return hart_frames::frame(0x86, {0xA6, 0x82, 0x01, 0x02, 0x03}, cmd, hart_frames::answerData(respCode, 0, payload), 5,
                              goodChecksum);
}

const std::vector<uint8_t> kPoll{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xA6, 0x82, 0x01, 0x02, 0x03, 0x97, 0x00, 0xB0};

class FrameDebugLinkTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        installFrameDebugger();
    }
    // One exchange as the graph acquisition does it: the request goes out
    // through the send hook, the answer is parsed and then handed over.
    HartFrameRec exchange(const std::vector<uint8_t> &reply, int16_t requested = 151)
    {
        frameDebugHooks().tx(kPoll.data(), int(kPoll.size()));
        HartFrameRec rec;
        ResetFrameRecParser(rec);
        std::copy(reply.begin(), reply.end(), rec.RxBuf.begin());
        rec.RxCount = int32_t(reply.size());
        ParseFrameRx(rec, requested);
        FrameToDebug(rec);
        return rec;
    }
};

} // namespace

TEST_F(FrameDebugLinkTest, ParsedAnswersShowTheirVerdict)
{
    FrmDebugFrame &w = form<FrmDebugFrame>();
    w.CmbWhat->setCurrentIndex(FrmDebugFrame::StopWrongData); // no frame ends this capture
    w.CkCapture->setChecked(true);

    bool simulateCrcFail = false;
    frameRxHooks().takeSimulateCrcFail = [&] { return std::exchange(simulateCrcFail, false); };

    struct Case { const char *what; std::vector<uint8_t> reply; bool crcFail; int err; const char *text; };
    const Case cases[] = {
        {"good answer", answerFrame(151, 0, {1, 2, 3, 4}), false, 0, "Frame OK"},
        {"response code 8 is good", answerFrame(151, 8, {}), false, 0, "Frame OK"},
        {"bad checksum", answerFrame(151, 0, {1, 2}, false), false, 7, "CRC Err"},
        {"simulated checksum failure", answerFrame(151, 0, {1, 2}), true, 7, "CRC Err"},
        {"device response error", answerFrame(151, 64, {}), false, 1, "Gen. Err"},
        {"answer to another command", answerFrame(152, 0, {9}), false, 5, "Gen. Err"},
        {"frame cut short", std::vector<uint8_t>{0xFF, 0xFF, 0x86, 0xA6, 0x82}, false, -1, "Frame OK"},
    };
    for (const Case &c : cases) {
        simulateCrcFail = c.crcFail;
        const HartFrameRec rec = exchange(c.reply);
        EXPECT_EQ(rec.ErrCode, c.err) << c.what;
        EXPECT_EQ(w.LbErr->text(), QString::fromLatin1(c.text)) << c.what;
        ASSERT_EQ(w.rowCount(false), int(c.reply.size())) << c.what;
        EXPECT_EQ(w.LbRxDec(int(c.reply.size()) - 1)->text(), QString::number(c.reply.back())) << c.what;
        EXPECT_EQ(w.rowCount(true), int(kPoll.size())) << c.what;
        EXPECT_EQ(w.LbTxHex(11)->text(), QStringLiteral("97")) << c.what;
        EXPECT_TRUE(w.Capturing()) << c.what;
    }
}

TEST_F(FrameDebugLinkTest, EachStopConditionEndsTheCaptureAsChosen)
{
    FrmDebugFrame &w = form<FrmDebugFrame>();
    // Stop code, command list entry, and the answers of one run: the capture
    // must survive every answer but the last, and end on the last (or
    // survive all of them when lastStops is false).
    struct Case { int code; int nr; std::vector<std::vector<uint8_t>> replies; bool lastStops; };
    const auto good151 = answerFrame(151, 0, {1});
    const auto good152 = answerFrame(152, 0, {1});
    const auto crc = answerFrame(151, 0, {1}, false);
    const auto resp = answerFrame(151, 64, {});
    const Case cases[] = {
        {FrmDebugFrame::StopAny, 0, {good151}, true},
        {FrmDebugFrame::StopCommand, 1, {good151, crc, good152}, true},
        {FrmDebugFrame::StopCommand, 0, {good152, good151}, true},
        {FrmDebugFrame::StopByteTimeout, 0, {good151, crc, resp}, false},
        {FrmDebugFrame::StopTimerTimeout, 0, {good151, crc, resp}, false},
        {FrmDebugFrame::StopCrcErr, 0, {good151, resp, crc}, true},
        {FrmDebugFrame::StopGenErr, 0, {good151, resp}, true},
        {FrmDebugFrame::StopGenErr, 0, {good151, crc}, true},
        {FrmDebugFrame::StopWrongData, 0, {good151, crc, resp}, false},
    };
    for (const Case &c : cases) {
        w.CmbWhat->setCurrentIndex(c.code);
        w.CmbNrCmd->setCurrentIndex(c.nr);
        w.CkCapture->setChecked(true);
        for (size_t i = 0; i < c.replies.size(); ++i) {
            const auto &reply = c.replies[i];
            exchange(reply, reply[11]); // each answers its own request
            const bool last = i + 1 == c.replies.size();
            EXPECT_EQ(!w.Capturing(), last && c.lastStops) << "code " << c.code << " answer " << i;
        }
        w.CkCapture->setChecked(false);
    }
}

TEST_F(FrameDebugLinkTest, NothingReachesADebuggerThatIsClosedOrIdle)
{
    // Never opened: the hooks do not create the window.
    exchange(answerFrame(151, 0, {}));
    frameDebugHooks().tx(nullptr, 5);
    EXPECT_FALSE(formLoaded<FrmDebugFrame>());

    // Opened but not capturing: the panes stay empty.
    FrmDebugFrame &w = form<FrmDebugFrame>();
    exchange(answerFrame(151, 0, {}));
    EXPECT_EQ(w.rowCount(true), 1);
    EXPECT_EQ(w.rowCount(false), 1);
    EXPECT_EQ(w.LbErr->text(), QString());

    // A count the record cannot hold is cut to its buffer; a negative send
    // count shows nothing.
    w.CkCapture->setChecked(true);
    HartFrameRec rec;
    rec.RxCount = 5000;
    rec.ErrCode = 0;
    FrameToDebug(rec);
    EXPECT_EQ(w.rowCount(false), 201);
    frameDebugHooks().tx(kPoll.data(), -3);
    EXPECT_EQ(w.rowCount(true), 1);
}
