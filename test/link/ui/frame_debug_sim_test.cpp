// The frame debugger watching real exchanges with the simulated positioner,
// the way the graph acquisition makes them: its own long request frame, the
// port library, the raw frame parser, then the debugger's hooks.
#include "common/ui/forms.h"
#include "link/hart_frame_rec.h"
#include "link/serial_wrapper.h"
#include "link/ui/frm_debug_frame.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_port_backend.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <vector>

namespace {

class FrameDebugSimTest : public NmqzTest {
protected:
    std::shared_ptr<sim::SimDevice> device;

    void SetUp() override
    {
        NmqzTest::SetUp();
        device = std::make_shared<sim::SimDevice>(sim::Family::QZ);
        // A block poll answer: a sample count and four samples of 32-bit values.
        device->setHandler(151, [](sim::SimDevice &, const sim::SimRequest &) {
            sim::SimAnswer a;
            a.payload.push_back(4);
            for (int32_t v : {1000, 5000, 5000, 6000})
                sim::putInt32(a.payload, v);
            return a;
        });
        setPortBackend(std::make_unique<sim::SimPortBackend>(device));
        ASSERT_EQ(ESetupPort(1), 0);
        installFrameDebugger();
    }
    void TearDown() override
    {
        setPortBackend(nullptr);
        NmqzTest::TearDown();
    }

    // The long request frame of a command without data, addressed to the
    // simulated device.
    std::vector<uint8_t> request(uint8_t cmd) const
    {
        const auto &id = device->identity;
        std::vector<uint8_t> f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82,
                               uint8_t(0x80 | (id.manufacturer & 0x3F)), id.deviceType,
                               uint8_t(id.deviceId >> 16), uint8_t(id.deviceId >> 8), uint8_t(id.deviceId), cmd, 0};
        uint8_t x = 0;
        for (size_t i = 5; i < f.size(); ++i)
            x ^= f[i];
        f.push_back(x);
        return f;
    }

    // One poll: the request is shown while capturing, sent, the answer is
    // parsed and handed to the debugger.
    HartFrameRec poll(uint8_t cmd = 151)
    {
        const std::vector<uint8_t> tx = request(cmd);
        if (formLoaded<FrmDebugFrame>() && form<FrmDebugFrame>().Capturing())
            frameDebugHooks().tx(tx.data(), int(tx.size()));
        HartFrameRec rec;
        ResetFrameRecParser(rec);
        int32_t count = 0;
        SendReceiveCom(tx, int32_t(tx.size()), rec.RxBuf, count, 200);
        rec.RxCount = count;
        ParseFrameRx(rec, cmd);
        FrameToDebug(rec);
        return rec;
    }
};

} // namespace

TEST_F(FrameDebugSimTest, CaptureOfPollsStopsOnTheChecksumError)
{
    FrmDebugFrame &w = form<FrmDebugFrame>();
    w.CmbWhat->setCurrentIndex(FrmDebugFrame::StopCrcErr);
    w.CkCapture->setChecked(true);

    HartFrameRec rec = poll();
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("Frame OK"));
    EXPECT_TRUE(w.Capturing());
    EXPECT_EQ(w.rowCount(true), int(request(151).size()));
    EXPECT_EQ(w.rowCount(false), rec.RxCount);

    // A device response error is a general error, not a checksum error.
    device->injectFault(sim::SimFault{sim::SimFault::ResponseCode, 64, -1, 1});
    rec = poll();
    EXPECT_EQ(rec.ErrCode, 1);
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("Gen. Err"));
    EXPECT_TRUE(w.Capturing());

    device->injectFault(sim::SimFault{sim::SimFault::BadChecksum, 0, -1, 1});
    rec = poll();
    ASSERT_EQ(rec.ErrCode, 7);
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("CRC Err"));
    EXPECT_FALSE(w.Capturing()) << "the checksum error ends the capture";

    // The failed answer stays on screen; later polls do not replace it.
    const int shown = w.rowCount(false);
    ASSERT_EQ(shown, rec.RxCount);
    for (int i = 0; i < shown; ++i)
        ASSERT_EQ(w.LbRxDec(i)->text(), QString::number(rec.RxBuf[size_t(i)])) << i;
    poll();
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("CRC Err"));

    // Copying the answer gives its bytes, one line each.
    w.CopyRx->click();
    QString expected;
    for (int i = 0; i < shown; ++i)
        expected += QStringLiteral("%1\t%2\t\r\n").arg(i).arg(rec.RxBuf[size_t(i)]);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(FrameDebugSimTest, CommandAndGeneralErrorConditions)
{
    FrmDebugFrame &w = form<FrmDebugFrame>();
    // "Command" with 152: polls with 151 never end the capture, even failing ones.
    w.CmbWhat->setCurrentIndex(FrmDebugFrame::StopCommand);
    w.CmbNrCmd->setCurrentIndex(1);
    w.CkCapture->setChecked(true);
    poll();
    device->injectFault(sim::SimFault{sim::SimFault::BadChecksum, 0, -1, 1});
    poll();
    EXPECT_TRUE(w.Capturing());
    device->setHandler(152, [](sim::SimDevice &, const sim::SimRequest &) { return sim::SimAnswer{0, {1, 2}, false}; });
    const HartFrameRec rec = poll(152);
    EXPECT_EQ(rec.ErrCode, 0);
    EXPECT_FALSE(w.Capturing());
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("Frame OK"));

    // "Gen. Err": a silent device leaves the record incomplete ("Frame OK",
    // no stop); an answer to another command ends the capture.
    w.CmbWhat->setCurrentIndex(FrmDebugFrame::StopGenErr);
    w.CkCapture->setChecked(true);
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, 1});
    EXPECT_EQ(poll().ErrCode, -1);
    EXPECT_TRUE(w.Capturing());
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("Frame OK"));
    device->injectFault(sim::SimFault{sim::SimFault::OtherCommand, 0, -1, 1});
    EXPECT_EQ(poll().ErrCode, 5);
    EXPECT_FALSE(w.Capturing());
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("Gen. Err"));
}
