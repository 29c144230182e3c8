#include "link/hart_frame_rec.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_event_log.h"
#include "sim/sim_port_backend.h"
#include "support/hart_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

using Bytes = std::vector<uint8_t>;

namespace {

Bytes request(uint8_t cmd, Bytes data, bool longFrame = false, uint8_t pollingAddress = 0)
{
    return hart_frames::request(cmd, data, longFrame, pollingAddress);
}

// The device's answer parsed as the tool parses raw frames.
HartFrameRec parse(const Bytes &answer, int16_t cmd)
{
    HartFrameRec rec;
    std::copy(answer.begin(), answer.begin() + std::min<size_t>(answer.size(), 201), rec.RxBuf.begin());
    rec.RxCount = int32_t(std::min<size_t>(answer.size(), 201));
    ParseFrameRx(rec, cmd);
    return rec;
}

struct SimTest : ::testing::Test {
    double now = 0;
    sim::SimDevice dev;
    SimTest() { dev.setClock([this] { return now; }); }
    HartFrameRec ask(uint8_t cmd, Bytes data = {}, bool longFrame = true)
    {
        return parse(dev.feed(request(cmd, std::move(data), longFrame)), cmd);
    }
};

} // namespace

// Like a device just started, the simulated one raises the cold-start flag
// (0x20) in its first answer to each master (primary, secondary), beside its
// own status, and in no later one; one started without it raises it to
// nobody (nmqz-sim --no-cold-start).
TEST_F(SimTest, ColdStartFlagInTheFirstAnswerToEachMaster)
{
    auto fromSecondary = [this](uint8_t cmd) {
        Bytes f = hart_frames::frame(0x02, {0x00}, cmd, {});
        f.insert(f.end(), {0, 0});
        return parse(dev.feed(f), cmd);
    };
    EXPECT_EQ(ask(0, {}, false).DevStatus, 0x20);
    EXPECT_EQ(ask(0, {}, false).DevStatus, 0x00);
    EXPECT_EQ(ask(48).DevStatus, 0x00);
    dev.deviceStatus = 0x10;
    EXPECT_EQ(fromSecondary(0).DevStatus, 0x30);
    EXPECT_EQ(fromSecondary(0).DevStatus, 0x10);

    sim::SimDevice quiet;
    quiet.setColdStart(false);
    EXPECT_EQ(parse(quiet.feed(request(0, {}, false)), 0).DevStatus, 0x00);
}

TEST_F(SimTest, IdentityAndAddressing)
{
    dev.identity.preambles = 12;
    auto rec = ask(0, {}, false);
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(rec.ByteCount, 14);
    EXPECT_EQ(rec.Delimiter, 0x06);
    EXPECT_EQ(rec.ShortAddr, 0x80);
    EXPECT_EQ(rec.Data[2], 254);
    EXPECT_EQ(rec.Data[3], 0x26);
    EXPECT_EQ(rec.Data[4], 0x51);
    EXPECT_EQ(rec.Data[5], 12);
    EXPECT_EQ(rec.Data[6], 7);
    EXPECT_EQ((Bytes{rec.Data[11], rec.Data[12], rec.Data[13]}), (Bytes{0x12, 0x34, 0x56}));

    // Another polling address or long address: silence.
    EXPECT_TRUE(dev.feed(request(0, {}, false, 5)).empty());
    Bytes other = request(3, {}, true);
    other[7] = 0x52;
    other[12] ^= 0x02 ^ 0x00; // keep the frame well-formed: fix the checksum
    uint8_t x = 0;
    for (size_t i = 5; i < other.size() - 3; ++i)
        x ^= other[i];
    other[other.size() - 3] = x;
    EXPECT_TRUE(dev.feed(other).empty());

    // Command 6 changes the polling address; the next short frame must use it.
    rec = ask(6, {7, 0});
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(rec.Data[2], 7);
    EXPECT_TRUE(dev.feed(request(0, {}, false, 0)).empty());
    EXPECT_EQ(parse(dev.feed(request(0, {}, false, 7)), 0).ErrCode, 0);
    EXPECT_EQ(ask(6, {64, 0}).Data[0], 2);
}

TEST_F(SimTest, DamagedRequestsAndNoiseOnTheLine)
{
    Bytes bad = request(0, {}, false);
    bad[bad.size() - 3] ^= 0xFF;
    auto rec = parse(dev.feed(bad), 0);
    EXPECT_EQ(rec.ErrCode, 1);
    EXPECT_EQ(rec.RespCode, 136);

    // A request split over several reads, with noise before it.
    Bytes req = request(0, {}, false);
    Bytes noisy{0x00, 0x13};
    noisy.insert(noisy.end(), req.begin(), req.begin() + 6);
    EXPECT_TRUE(dev.feed(noisy).empty());
    const Bytes rest(req.begin() + 6, req.end());
    EXPECT_EQ(parse(dev.feed(rest), 0).ErrCode, 0);
}

TEST_F(SimTest, TextsAndStatus)
{
    auto rec = ask(17, sim::packAscii(QStringLiteral("new message"), 32));
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(dev.message.trimmed(), QStringLiteral("NEW MESSAGE"));
    rec = ask(12);
    EXPECT_EQ(rec.ByteCount, 26);
    EXPECT_EQ(sim::unpackAscii(rec.Data.data() + 2, 24).trimmed(), QStringLiteral("NEW MESSAGE"));

    Bytes tag = sim::packAscii(QStringLiteral("PV-101"), 8);
    for (uint8_t b : sim::packAscii(QStringLiteral("FEED VALVE"), 16))
        tag.push_back(b);
    tag.insert(tag.end(), {31, 12, 120});
    ASSERT_EQ(ask(18, tag).ErrCode, 0);
    rec = ask(13);
    EXPECT_EQ(rec.ByteCount, 23);
    EXPECT_EQ(sim::unpackAscii(rec.Data.data() + 2, 6), QStringLiteral("PV-101  "));
    EXPECT_EQ(sim::unpackAscii(rec.Data.data() + 8, 12).trimmed(), QStringLiteral("FEED VALVE"));
    EXPECT_EQ((Bytes{rec.Data[20], rec.Data[21], rec.Data[22]}), (Bytes{31, 12, 120}));
    EXPECT_EQ(ask(18, {1, 2, 3}).RespCode, 5);

    dev.additionalStatus = {0x01, 0x00, 0x80, 0x12, 0x34, 0x00};
    dev.deviceStatus = 0x20;
    rec = ask(48);
    EXPECT_EQ(rec.DevStatus, 0x20);
    EXPECT_EQ((Bytes{rec.Data[2], rec.Data[3], rec.Data[4], rec.Data[5], rec.Data[6]}),
              (Bytes{0x01, 0x00, 0x80, 0x12, 0x34}));

    ASSERT_EQ(ask(51, {1, 0, 2, 3}).ErrCode, 0);
    rec = ask(50);
    EXPECT_EQ((Bytes{rec.Data[2], rec.Data[3], rec.Data[4], rec.Data[5]}), (Bytes{1, 0, 2, 3}));
}

TEST_F(SimTest, ParameterStoreByKind)
{
    auto rec = ask(135, {0, sim::kFirmwareVersionCode});
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(rec.ByteCount, 16);
    EXPECT_EQ(sim::unpackAscii(rec.Data.data() + 4, 12).trimmed(), QStringLiteral("QZN_2.4.000 H"));
    dev.setFirmwareVersion(QStringLiteral("QZN_1.7.012"));
    rec = ask(135, {0, sim::kFirmwareVersionCode});
    EXPECT_EQ(sim::unpackAscii(rec.Data.data() + 4, 12).trimmed(), QStringLiteral("QZN_1.7.012"));
    EXPECT_EQ(sim::SimDevice(sim::Family::QZM).firmwareVersion(), QStringLiteral("MZN_2.4.000 H"));

    // Single: write echoes the value taken; read returns it.
    Bytes w{0, 17};
    sim::putFloat(w, 2.25f);
    rec = ask(128, w);
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(rec.ByteCount, 8);
    EXPECT_EQ(sim::getFloat(rec.Data.data() + 4), 2.25f);
    EXPECT_EQ(sim::getFloat(ask(129, {0, 17}).Data.data() + 4), 2.25f);

    // Long, negative.
    Bytes l{0, 50};
    sim::putInt32(l, -125);
    ASSERT_EQ(ask(130, l).ErrCode, 0);
    EXPECT_EQ(sim::getInt32(ask(131, {0, 50}).Data.data() + 4), -125);

    // Byte.
    ASSERT_EQ(ask(132, {0, 109, 0}).ErrCode, 0);
    rec = ask(133, {0, 109});
    EXPECT_EQ(rec.ByteCount, 5);
    EXPECT_EQ(rec.Data[4], 0);

    // Unknown code or wrong kind: Invalid Selection; short data: too few bytes.
    EXPECT_EQ(ask(131, {0x0F, 0xFF}).RespCode, 2);
    EXPECT_EQ(ask(129, {0, 50}).RespCode, 2);
    EXPECT_EQ(ask(130, {0, 50, 1}).RespCode, 5);
    EXPECT_EQ(ask(134).RespCode, 64);
}

TEST_F(SimTest, FaultsOnRequest)
{
    dev.injectFault({sim::SimFault::NoAnswer, 0, 3, 2});
    EXPECT_EQ(ask(0).ErrCode, 0); // another command: unaffected
    EXPECT_TRUE(dev.feed(request(3, {}, true)).empty());
    EXPECT_TRUE(dev.feed(request(3, {}, true)).empty());
    EXPECT_EQ(ask(3).ErrCode, 0); // used up

    dev.injectFault({sim::SimFault::BadChecksum});
    EXPECT_EQ(ask(3).ErrCode, 7);
    dev.injectFault({sim::SimFault::OtherCommand});
    auto rec = ask(3);
    EXPECT_EQ(rec.ErrCode, 5);
    EXPECT_EQ(rec.Cmd, 4);
    dev.injectFault({sim::SimFault::OtherCommand});
    EXPECT_EQ(ask(48).ErrCode, 5); // even when the answer would be a bare one
    dev.injectFault({sim::SimFault::ResponseCode, 7});
    rec = ask(3);
    EXPECT_EQ(rec.ErrCode, 1);
    EXPECT_EQ(rec.RespCode, 7);
    EXPECT_EQ(rec.ByteCount, 2);
    dev.injectFault({sim::SimFault::ResponseCode, 8});
    rec = ask(3);
    EXPECT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(rec.RespCode, 8);
    EXPECT_GT(rec.ByteCount, 2);
    dev.injectFault({sim::SimFault::Busy});
    EXPECT_EQ(ask(3).RespCode, 32);
    dev.injectFault({sim::SimFault::CutFrame});
    EXPECT_EQ(ask(3).ErrCode, -1);
    dev.injectFault({sim::SimFault::Busy, 0, -1, -1});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ask(0).RespCode, 32);
    dev.clearFaults();
    EXPECT_EQ(ask(0).RespCode, 0);
}

TEST_F(SimTest, ValveFollowsTheSetPointWithDeadTimeAndLag)
{
    dev.valve.deadTimeMs = 100;
    dev.valve.tauMs = 500;
    dev.valve.reset(0, now);
    dev.setRequestedPosition(0);
    now = 1000;
    Bytes w{0, sim::kSetPointCode};
    sim::putInt32(w, 8000); // 80.00 %
    ASSERT_EQ(ask(130, w).ErrCode, 0);
    EXPECT_DOUBLE_EQ(dev.requestedPosition(), 80.0);
    now = 1099;
    EXPECT_NEAR(dev.actualPosition(), 0.0, 1e-9); // still within the dead time
    now = 1100 + 500;
    EXPECT_NEAR(dev.actualPosition(), 80.0 * (1 - std::exp(-1.0)), 1e-6);
    now = 1100 + 5000;
    EXPECT_NEAR(dev.actualPosition(), 80.0, 0.01);

    // Two quick set-point changes are both seen, each after the dead time.
    const double p0 = dev.actualPosition();
    dev.setRequestedPosition(20);
    now += 50;
    dev.setRequestedPosition(40);
    const double t0 = now - 50;
    now = t0 + 100;
    EXPECT_NEAR(dev.actualPosition(), 80 + (p0 - 80) * std::exp(-100.0 / 500), 1e-6);
    now = t0 + 100 + 50; // 50 ms of travel toward 20 %, then the 40 % arrives
    const double p1 = 20 + (80 + (p0 - 80) * std::exp(-100.0 / 500) - 20) * std::exp(-50.0 / 500);
    EXPECT_NEAR(dev.actualPosition(), p1, 1e-6);
    now += 1000;
    EXPECT_NEAR(dev.actualPosition(), 40 + (p1 - 40) * std::exp(-1000.0 / 500), 1e-6);

    // Commands 3 and 33 report it.
    auto rec = ask(3);
    EXPECT_NEAR(sim::getFloat(rec.Data.data() + 7), dev.actualPosition(), 1e-4);
    EXPECT_FLOAT_EQ(sim::getFloat(rec.Data.data() + 12), 40.0f);
    EXPECT_FLOAT_EQ(sim::getFloat(rec.Data.data() + 2), 4.0f + 16.0f * 0.4f);
    rec = ask(33, {3, 6});
    EXPECT_EQ(rec.ByteCount, 14);
    EXPECT_EQ(rec.Data[2], 3);
    EXPECT_EQ(rec.Data[3], 7); // bar
    EXPECT_EQ(rec.Data[8], 6);
    EXPECT_EQ(rec.Data[9], 32); // degrees C
}

// A stretch whose end lies exactly where it starts (a set-point seen the
// moment the walk reaches it, up to rounding) must not stop the walk. The
// valve runs in a thread of its own, so that a walk that never ends fails
// the test instead of hanging it.
TEST(SimValve, ZeroLengthStretchEnds)
{
    auto *valve = new sim::SimValve; // left to the thread should it never end
    auto done = std::make_shared<std::promise<double>>();
    std::future<double> result = done->get_future();
    std::thread([valve, done] {
        valve->reset(0, 0);
        valve->setSetPoint(50, 59.35857081274424);
        done->set_value(valve->positionAt(203.72592452702969));
    }).detach();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the walk never ended";
    const double tau = valve->tauMs;
    const double moving = 203.72592452702969 - (59.35857081274424 + valve->deadTimeMs);
    EXPECT_NEAR(result.get(), 50 * (1 - std::exp(-moving / tau)), 1e-9);
    delete valve;
}

// Packed ASCII of every length: four characters fill three bytes, and the
// characters of a shorter last group take a last byte of their own.
TEST(SimPackedAscii, EveryLengthFitsItsBytes)
{
    for (int chars = 1; chars <= 9; ++chars) {
        const QString text = QStringLiteral("ABCDEFGHI").left(chars);
        const std::vector<uint8_t> packed = sim::packAscii(text, chars);
        EXPECT_EQ(int(packed.size()), (chars * 6 + 7) / 8) << chars;
        EXPECT_TRUE(sim::unpackAscii(packed.data(), int(packed.size())).startsWith(text)) << chars;
    }
}

TEST_F(SimTest, CommandsCanBeAdded)
{
    int started = 0;
    dev.setHandler(150, [&](sim::SimDevice &, const sim::SimRequest &r) {
        ++started;
        return sim::SimAnswer{0, r.data, false};
    });
    auto rec = ask(150, {1, 0, 1});
    EXPECT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(dev.requests.back().command, 150);
    dev.setHandler(151, [](sim::SimDevice &, const sim::SimRequest &) { return sim::SimAnswer{0, {}, true}; });
    EXPECT_TRUE(dev.feed(request(151, {}, true)).empty());
}

TEST_F(SimTest, StreamedFramesArriveOneByOneThroughThePortLibrary)
{
    auto device = std::make_shared<sim::SimDevice>();
    int sample = 0;
    device->setHandler(150, [&](sim::SimDevice &d, const sim::SimRequest &r) {
        d.tick = [&](sim::SimDevice &dd) {
            // Two samples become due at once.
            for (int k = 0; k < 2 && sample < 4; ++k, ++sample)
                dd.send(160, sim::SimAnswer{0, {0, uint8_t(sample)}, false});
        };
        return sim::SimAnswer{0, r.data, false};
    });
    setPortBackend(std::make_unique<sim::SimPortBackend>(device));
    ASSERT_EQ(ESetupPort(1), PortOk);
    const Bytes start = request(150, {1, 0, 1}, true);
    uint8_t rx[201];
    int32_t count = 0;
    ASSERT_EQ(ESendReceiveCom(start.data(), int32_t(start.size()), rx, &count, 200), PortOk);
    EXPECT_EQ(parse(Bytes(rx, rx + count), 150).ErrCode, 0);
    // Receive only: one frame per call, in order; the rest waits.
    for (int expect = 0; expect < 4; ++expect) {
        ASSERT_EQ(ESendReceiveCom(nullptr, 0, rx, &count, 200), PortBadArgument); // no buffer given
        uint8_t none[1] = {0};
        ASSERT_EQ(ESendReceiveCom(none, 0, rx, &count, 200), PortOk) << expect;
        const auto rec = parse(Bytes(rx, rx + count), 160);
        ASSERT_EQ(rec.ErrCode, 0);
        EXPECT_EQ(rec.Data[3], expect);
    }
    uint8_t none[1] = {0};
    EXPECT_EQ(ESendReceiveCom(none, 0, rx, &count, 200), PortTimeout);
    EXPECT_EQ(count, 0);
    setPortBackend(nullptr);
}

// Which parameters a device has follows its family and firmware: a read or
// write of one it lacks gets Invalid Selection, whatever the store holds.
TEST(SimFirmware, ParameterSetByFamilyAndVersion)
{
    struct Case {
        sim::Family family;
        const char *firmware;
        int code;
        bool present;
    };
    const Case cases[] = {
        {sim::Family::QZ, "QZN_1.1.000 H", 173, false}, {sim::Family::QZ, "QZN_1.2.000 H", 176, true},
        {sim::Family::QZ, "QZN_1.2.000 H", 180, false}, {sim::Family::QZ, "QZN_1.3.000 H", 183, true},
        {sim::Family::QZ, "QZN_1.7.000 H", 191, false}, {sim::Family::QZ, "QZN_1.8.000 H", 191, true},
        {sim::Family::QZM, "MZN_1.5.000 H", 191, true}, {sim::Family::QZ, "QZN_1.8.000 H", 193, false},
        {sim::Family::QZ, "QZN_1.9.000 H", 193, true},  {sim::Family::QZ, "QZN_2.3.000 H", 188, false},
        {sim::Family::QZ, "QZN_2.4.000 H", 197, true},  {sim::Family::QZM, "MZN_2.4.000 H", 196, false},
        {sim::Family::QZ, "QZN_2.4.000 H", 201, true},  {sim::Family::QZM, "MZN_1.5.000 H", 198, true},
        {sim::Family::QZM, "MZN_2.2.018 H", 206, false}, {sim::Family::QZM, "MZN_2.2.019 H", 206, true},
        {sim::Family::QZ, "QZN_2.4.000 H", 206, false}, {sim::Family::QZM, "MZN_2.2.010 H", 164, false},
        {sim::Family::QZM, "MZN_2.2.011 H", 164, true}, {sim::Family::QZM, "MZN_2.3.002 H", 207, false},
        {sim::Family::QZM, "MZN_2.3.003 H", 207, true}, {sim::Family::QZM, "MZN_2.2.019 H", 203, false},
        {sim::Family::QZM, "MZN_2.3.000 H", 203, true}, {sim::Family::QZ, "QZN_1.0.000 H", 17, true},
    };
    for (const Case &c : cases) {
        sim::SimDevice dev(c.family, QString::fromLatin1(c.firmware));
        const std::string what = std::string(c.firmware) + " code " + std::to_string(c.code);
        EXPECT_EQ(dev.hasParam(c.code), c.present) << what;
        // Whatever its kind, the read of the code answers or refuses.
        int read = -1;
        for (uint8_t cmd : {129, 131, 133}) {
            const auto rec = parse(dev.feed(request(cmd, {uint8_t(c.code >> 8), uint8_t(c.code)})), cmd);
            if (rec.RespCode == 0)
                read = cmd;
            else
                EXPECT_EQ(rec.RespCode, 2) << what;
        }
        EXPECT_EQ(read >= 0, c.present) << what;
    }
    // A write of a parameter the firmware lacks is refused and changes nothing.
    sim::SimDevice old(sim::Family::QZ, QStringLiteral("QZN_1.7.000 H"));
    const auto rec = parse(old.feed(request(130, {0, 191, 0, 0, 0, 9})), 130);
    EXPECT_EQ(rec.RespCode, 2);
    EXPECT_EQ(old.longValue(191).value_or(-1), 0);
    // An unreadable version text is taken as a development firmware.
    old.setFirmwareVersion(QStringLiteral("DEBUG"));
    EXPECT_TRUE(old.hasParam(207) == false && old.hasParam(191));
}

TEST_F(SimTest, ServiceModeStatusAndFaultByCode)
{
    // Service mode: writes change it, within the modes of the device.
    EXPECT_EQ(dev.serviceMode(), 3);
    ASSERT_EQ(ask(132, {0, 109, 4}).RespCode, 0);
    EXPECT_EQ(dev.serviceMode(), 4);
    EXPECT_EQ(ask(132, {0, 109, 5}).RespCode, 3); // QZ: no fixed-spool mode
    EXPECT_EQ(dev.serviceMode(), 4);
    sim::SimDevice qzm(sim::Family::QZM, QStringLiteral("MZN_2.2.011 H"));
    EXPECT_EQ(parse(qzm.feed(request(132, {0, 109, 5})), 132).RespCode, 0);
    EXPECT_EQ(qzm.serviceMode(), 5);
    EXPECT_EQ(parse(qzm.feed(request(132, {0, 109, 6})), 132).RespCode, 3);

    // Status bytes of command 48 and the status words that mirror them.
    dev.setStatus(0x01, 0x00, 0x80, 0x12, 0x34);
    dev.deviceStatus = 0x10;
    auto rec = ask(48);
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(rec.DevStatus, 0x10);
    EXPECT_EQ(Bytes(rec.Data.begin() + 2, rec.Data.begin() + 7), (Bytes{0x01, 0x00, 0x80, 0x12, 0x34}));
    EXPECT_EQ(sim::getInt32(ask(131, {0, 175}).Data.data() + 4), 0x80);
    EXPECT_EQ(sim::getInt32(ask(131, {0, 176}).Data.data() + 4), 0x3412);

    // A fault limited to one parameter code leaves the other reads alone.
    dev.injectFault({sim::SimFault::ResponseCode, 64, 131, -1, 180});
    EXPECT_EQ(ask(131, {0, 50}).RespCode, 0);
    EXPECT_EQ(ask(131, {0, 180}).RespCode, 64);
    EXPECT_EQ(ask(131, {0, 180}).RespCode, 64);
    EXPECT_EQ(ask(133, {0, 109}).RespCode, 0);
}

// Command 150 "1" starts the stream of command 160 frames, one every two
// 15.6 ms ticks, "2" stops it; the frames carry the counter, positions and pressures.
TEST_F(SimTest, FastCaptureStream)
{
    dev.valve.deadTimeMs = 0;
    dev.valve.tauMs = 0;
    dev.setRequestedPosition(40.0);
    now = 1000;
    auto rec = ask(150, {1, 0, 1});
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(Bytes(rec.Data.begin() + 2, rec.Data.begin() + 5), (Bytes{1, 0, 1}));
    EXPECT_TRUE(dev.capturing());

    now += 3 * sim::kCaptureTickMs + 1;
    Bytes out = dev.takeOutput();
    int frames = 0;
    while (!out.empty()) {
        const int n = frameCompleteLength(out.data(), int(out.size()));
        ASSERT_GT(n, 0);
        const auto f = parse(Bytes(out.begin(), out.begin() + n), 160);
        ASSERT_EQ(f.ErrCode, 0);
        EXPECT_EQ(f.Delimiter, 0x86);
        EXPECT_EQ(f.ByteCount, 14);
        const auto be16 = [&](int i) { return int16_t(f.Data[size_t(i)] << 8 | f.Data[size_t(i + 1)]); };
        EXPECT_EQ(be16(2), 2 * frames); // ticks since the start: one frame every two
        EXPECT_EQ(be16(4), 4000);
        EXPECT_EQ(be16(6), 4000);
        const auto p = dev.pressuresAt(40.0);
        EXPECT_EQ(be16(8), p[0]);
        EXPECT_EQ(be16(10), p[1]);
        EXPECT_EQ(be16(12), 6000);
        out.erase(out.begin(), out.begin() + n);
        ++frames;
    }
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(dev.takeOutput().empty()); // none due yet

    // A listener that stays away loses the oldest frames only.
    now += 1000 * sim::kCaptureTickMs;
    out = dev.takeOutput();
    EXPECT_EQ(int(out.size()), dev.captureBacklog * 28);

    // The stop answer may follow frames already due; then nothing more.
    now += 2 * sim::kCaptureTickMs;
    out = dev.feed(request(150, {1, 0, 2}, true));
    EXPECT_FALSE(dev.capturing());
    now += 100;
    EXPECT_TRUE(dev.takeOutput().empty());
    EXPECT_EQ(ask(150, {1, 0, 7}).RespCode, 2);
    EXPECT_EQ(ask(150, {1}).RespCode, 5);
}

// A capture ends by itself after its 300 frames; command 150 "1" while it
// runs begins the count again, so a listener that restarts in time keeps
// the stream going.
TEST_F(SimTest, FastCaptureEndsAfterItsSamplesUnlessRestarted)
{
    dev.captureBacklog = 1000;
    now = 0;
    ASSERT_EQ(ask(150, {1, 0, 1}).ErrCode, 0);
    auto countFrames = [&] {
        Bytes out = dev.takeOutput();
        int frames = 0;
        while (!out.empty()) {
            const int n = frameCompleteLength(out.data(), int(out.size()));
            if (n <= 0)
                break;
            out.erase(out.begin(), out.begin() + n);
            ++frames;
        }
        return frames;
    };
    now = 299 * 2 * sim::kCaptureTickMs - 1;
    EXPECT_EQ(countFrames(), 299);
    EXPECT_TRUE(dev.capturing());
    // Restarted before the 300th: a fresh count of 300 from here.
    ASSERT_EQ(ask(150, {1, 0, 1}).ErrCode, 0);
    now += 20000;
    EXPECT_EQ(countFrames(), 300);
    EXPECT_FALSE(dev.capturing());
    now += 20000;
    EXPECT_EQ(countFrames(), 0);

    dev.captureSamples = 5;
    ASSERT_EQ(ask(150, {1, 0, 1}).ErrCode, 0);
    now += 1000;
    EXPECT_EQ(countFrames(), 5);
}

// A QZM device keeps a real-time clock, set with command 89 and read with
// command 90 in the HART layout (date, time of day in 1/32 ms, the date and
// time it was last set, flags); a QZ device has none.
TEST(SimClock, QzmKeepsTheTimeItWasSetToAndQzHasNoClock)
{
    double now = 0;
    sim::SimDevice qzm(sim::Family::QZM);
    qzm.setClock([&] { return now; });
    auto ask = [](sim::SimDevice &d, uint8_t cmd, const Bytes &data) {
        return parse(d.feed(request(cmd, data, true)), cmd);
    };
    auto be32 = [](uint32_t v) { return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    const uint32_t lastSecond = (23u * 3600u + 59u * 60u + 59u) * 1000u * 32u;
    Bytes set{1, 31, 12, 120};
    for (uint8_t b : be32(lastSecond))
        set.push_back(b);
    set.insert(set.end(), {0, 0});
    auto rec = ask(qzm, 89, set);
    ASSERT_EQ(rec.ErrCode, 0);
    EXPECT_EQ(Bytes(rec.Data.begin() + 2, rec.Data.begin() + 12), set) << "the request echoed";

    now += 1500;
    rec = ask(qzm, 90, {});
    ASSERT_EQ(rec.ErrCode, 0);
    ASSERT_EQ(rec.ByteCount, 17);
    Bytes expected{1, 1, 121};
    for (uint8_t b : be32(500u * 32u))
        expected.push_back(b);
    expected.insert(expected.end(), {31, 12, 120});
    for (uint8_t b : be32(lastSecond))
        expected.push_back(b);
    expected.push_back(0);
    EXPECT_EQ(Bytes(rec.Data.begin() + 2, rec.Data.begin() + 17), expected);

    // Unset, the clock runs from the computer's date.
    sim::SimDevice fresh(sim::Family::QZM);
    rec = ask(fresh, 90, {});
    ASSERT_EQ(rec.ErrCode, 0);
    const QDate today = QDate::currentDate();
    EXPECT_NEAR(QDate(1900 + rec.Data[4], rec.Data[3], rec.Data[2]).daysTo(today), 0, 1);

    // A date that does not exist, or too few bytes: refused, clock kept.
    Bytes bad = set;
    bad[1] = 32;
    EXPECT_EQ(ask(qzm, 89, bad).RespCode, 2);
    EXPECT_EQ(ask(qzm, 89, {1, 1, 1}).RespCode, 5);
    EXPECT_EQ(ask(qzm, 90, {}).Data[2], 1);

    sim::SimDevice qz(sim::Family::QZ);
    EXPECT_EQ(ask(qz, 90, {}).RespCode, 64);
    EXPECT_EQ(ask(qz, 89, set).RespCode, 64);
}

// Command 51 takes device variables 0 to 6; another code is an invalid
// selection and changes nothing.
TEST_F(SimTest, DynamicVariableAssignmentRefusesUnknownVariables)
{
    ASSERT_EQ(ask(51, {0, 1, 4, 6}).ErrCode, 0);
    EXPECT_EQ(ask(51, {0, 1, 7, 2}).RespCode, 2);
    EXPECT_EQ(ask(51, {0, 1, 2}).RespCode, 5);
    // A refusal on request: the request is not carried out.
    dev.injectFault({sim::SimFault::Refused, 7, 51, 1});
    EXPECT_EQ(ask(51, {0, 1, 2, 2}).RespCode, 7);
    const auto rec = ask(50);
    EXPECT_EQ((Bytes{rec.Data[2], rec.Data[3], rec.Data[4], rec.Data[5]}), (Bytes{0, 1, 4, 6}));
}

// The device's record of what it sent: each answer with the request it
// answered. It is the judge of which request an answer the tool read
// belongs to: an answer to a read of another parameter, or to another slot
// of the event log, is told apart from the answer to the request itself,
// whatever noise or preambles the receiver took ahead of it; an answer the
// device never sent, or a frame it sent by itself, is no answer to a
// request. The nmqz-sim log keeps the same record.
TEST_F(SimTest, RecordOfAnswersJudgesWhichRequestAnAnswerBelongsTo)
{
    const Bytes read56 = request(131, {0, 56}, true);
    const Bytes read64 = request(131, {0, 64}, true);
    const Bytes answer56 = dev.feed(read56);
    now = 2500.5; // each answer with the time its request was heard
    const Bytes answer64 = dev.feed(read64);
    dev.send(160, sim::SimAnswer{0, {1, 2}, false});
    ASSERT_EQ(dev.answersSent.size(), 3u);
    EXPECT_EQ(dev.answersSent[0].request, 0);
    EXPECT_EQ(dev.answersSent[0].command, 131);
    EXPECT_EQ(dev.answersSent[0].code, 56);
    EXPECT_EQ(dev.answersSent[0].bytes, answer56);
    EXPECT_EQ(dev.answersSent[1].request, 1);
    EXPECT_EQ(dev.answersSent[1].code, 64);
    EXPECT_EQ(dev.answersSent[1].requestData, (Bytes{0, 64}));
    EXPECT_EQ(dev.answersSent[1].heardMs, 2500.5);
    EXPECT_EQ(dev.answersSent[2].request, -1);

    auto judge = [this](const Bytes &tx, const Bytes &rx) {
        return sim::answerMismatch(dev.answersSent, tx.data(), int(tx.size()), rx.data(), int(rx.size()))
            .toStdString();
    };
    EXPECT_EQ(judge(read64, answer64), "");
    EXPECT_EQ(judge(read56, answer64), "the tool read the answer to request 1 (command 131 code 64) for command 131 code 56");
    // Noise ahead of the answer, and two of its preambles lost.
    Bytes noisy{0x12, 0x34};
    noisy.insert(noisy.end(), answer56.begin() + 2, answer56.end());
    EXPECT_EQ(judge(read56, noisy), "");
    Bytes other = answer56;
    other[other.size() - 2] ^= 1;
    EXPECT_EQ(judge(read56, other), "the tool read, for command 131 code 56, an answer the device never sent");

    // The event log: one slot's answer for another slot's read.
    dev.eventLog->preload(0, sim::sampleEvents(3));
    const Bytes slot1 = request(212, {0, 1}, true);
    const Bytes slot2 = request(212, {0, 2}, true);
    const Bytes event1 = dev.feed(slot1);
    dev.feed(slot2);
    EXPECT_EQ(judge(slot1, event1), "");
    EXPECT_EQ(judge(slot2, event1), "the tool read the answer to request 2 (command 212 data 0001) for command 212 data 0002");

    // The same record through nmqz-sim's log.
    QString log;
    for (const sim::SimSentAnswer &a : dev.answersSent)
        log += sim::answerLogLine(a) + QLatin1Char('\n');
    const std::vector<sim::SimSentAnswer> back = sim::readAnswerLog(log);
    ASSERT_EQ(back.size(), dev.answersSent.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].request, dev.answersSent[i].request) << i;
        EXPECT_EQ(back[i].command, dev.answersSent[i].command) << i;
        EXPECT_EQ(back[i].code, dev.answersSent[i].code) << i;
        EXPECT_EQ(back[i].requestData, dev.answersSent[i].requestData) << i;
        EXPECT_EQ(back[i].bytes, dev.answersSent[i].bytes) << i;
        EXPECT_NEAR(back[i].heardMs, dev.answersSent[i].heardMs, 0.05) << i;
    }
    EXPECT_EQ(sim::answerMismatch(back, slot2.data(), int(slot2.size()), event1.data(), int(event1.size())),
              QStringLiteral("the tool read the answer to request 2 (command 212 data 0001) for command 212 data 0002"));
}
