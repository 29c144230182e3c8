/*
 * Checks how clsPacket turns a command into request bytes, frames them, sends them and judges the
 * answer. An exchange runs in a fixed order: Prepare builds the request data, Complete wraps it in
 * a frame, and SendRec sends it and sets the error and error code. A scripted port supplies the
 * reply bytes and the port result, so each outcome can be provoked on its own, and hooks record
 * what the packet reports to the rest of the program. The last test swaps that port for a
 * simulated positioner. The packing of 6-bit text is tested apart, without a port.
 */
#include "common/trace_sink.h"
#include "common/vb.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "mainwin/run_state.h"
#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_port_backend.h"
#include "test_support.h"
#include "support/hart_frames.h"

#include <QStringList>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// A port that answers every exchange with fixed bytes and a fixed result.
class ReplyBackend : public PortBackend {
public:
    Bytes reply;
    // Stays in force until changed, so a test that sets a time-out has to put PortOk back before
    // it expects a good exchange.
    int32_t result = PortOk;
    Bytes lastSent;
    int32_t portList(uint8_t *, int16_t *count) override { return *count = 0, PortOk; }
    int32_t setup(int32_t, PortLinkMode) override { return PortOk; }
    // The bytes are delivered whatever the result is, which lets a time-out carry a partial
    // answer. The copy is cut at the receiver's capacity, so an oversized reply cannot run past
    // its buffer.
    int32_t sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t capacity) override
    {
        lastSent.assign(tx, tx + txLen);
        const int n = std::min<int>(int(reply.size()), capacity);
        std::copy(reply.begin(), reply.begin() + n, rx);
        *rxCount = n;
        return result;
    }
    int32_t close() override { return PortOk; }
};

// The address counts only for short frames; with longFrame set it is ignored and the helper's own
// long address is used.
Bytes answerFrame(uint8_t cmd, Bytes data, uint8_t address = 0x80, bool longFrame = false)
{
    return longFrame ? hart_frames::longAnswer(cmd, data) : hart_frames::shortAnswer(cmd, data, address);
}

// Fourteen bytes, response code and status included. The long address is made from bytes 3 and 4
// and the last three, 11 to 13, which gives 26 51 12 34 56. Byte 5 is the preamble count, here 9.
Bytes identity(uint8_t rc = 0, uint8_t status = 0)
{
    return {rc, status, 254, 0x26, 0x51, 9, 7, 2, 24, 8, 0, 0x12, 0x34, 0x56};
}

// Cuts at ReqCount, so bytes left in the buffer by an earlier, longer request are not compared.
Bytes requestData(const clsPacket &p) { return Bytes(p.ReqData().begin(), p.ReqData().begin() + p.ReqCount()); }
Bytes txFrame(const clsPacket &p) { return Bytes(p.TxBuf().begin(), p.TxBuf().begin() + p.TxLen()); }

class PacketTest : public NmqzTest {
protected:
    clsPacket packet;
    // Not owned: SetUp hands the backend over to setPortBackend. The pointer must not be used once
    // another backend has been installed.
    ReplyBackend *port = nullptr;
    // A start value that is not empty, so a hook called with an empty text can be told from a hook
    // that was never called.
    QString longAddressText = QStringLiteral("unset");
    QString debugBuf = QStringLiteral("unset");
    QStringList events;

    void SetUp() override
    {
        NmqzTest::SetUp();
        auto b = std::make_unique<ReplyBackend>();
        port = b.get();
        setPortBackend(std::move(b));
        // The backend has to be in place first, since this call opens the port through it.
        ASSERT_EQ(ESetupPort(1), 0);
        // These hooks capture the fixture and write into its members, so they may run only while
        // the fixture lives.
        auto &h = linkHooks();
        h.setLongAddressText = [this](const QString &t) { longAddressText = t; };
        h.setDebugBuf = [this](const QString &t) { debugBuf = t; };
        h.setCmdPollStato = [this](bool on) { events << QStringLiteral("poll %1").arg(on); };
        h.showColdStart = [this](bool on) { events << QStringLiteral("cold %1").arg(on); };
    }
    void TearDown() override
    {
        setPortBackend(nullptr);
        NmqzTest::TearDown();
    }
    // Runs one whole exchange in the order the packet needs and returns its error. It sets the
    // reply but not port->result, which carries over from the previous call. Prepare is checked
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    int16_t exchange(int16_t cmd, const Bytes &reply, bool longFrame = false, QString pa = QStringLiteral("0"),
                     int32_t param = 0, const QString &data = QString())
    {
        port->reply = reply;
        EXPECT_TRUE(packet.Prepare(cmd, param, data));
        packet.Complete(cmd, pa, longFrame);
        packet.SendRec(cmd, pa, longFrame);
        return packet.GetError();
    }
};

} // namespace

TEST_F(PacketTest, ShortAndLongRequestFramesAreByteExact)
{
    ASSERT_TRUE(packet.Prepare(0, 0, QString()));
    packet.Complete(0, QStringLiteral("3"), false);
    // Five preambles, the delimiter, 0x83 for polling address 3 with bit 0x80 set, the command, a
    // byte count of 0, the checksum and two trailing zero bytes. The checksum is the XOR from the
    // delimiter on: 02 ^ 83 ^ 00 ^ 00 = 81.
    EXPECT_EQ(txFrame(packet), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x83, 0x00, 0x00, 0x81, 0x00, 0x00}));

    // Identify to learn the long address, then a long frame with data and
    // the preamble count the device asked for.
    ASSERT_EQ(exchange(0, answerFrame(0, identity())), 0);
    packet.SetNPreambleTx(7);
    ASSERT_TRUE(packet.Prepare(131, 50, QString()));
    packet.Complete(131, QStringLiteral("0"), true);
    // Round brackets matter here: they make seven bytes of 0xFF, where braces would make the two
    // bytes 7 and 0xFF.
    Bytes expect(7, 0xFF);
    Bytes body{0x82, 0x26 & 0xBF, 0x51, 0x12, 0x34, 0x56, 131, 2, 0x00, 50};
    // Preambles stay out of the XOR. For this body, delimiter to last data byte, it comes to 0x36.
    uint8_t x = 0;
    for (uint8_t b : body)
        x ^= b;
    expect.insert(expect.end(), body.begin(), body.end());
    expect.insert(expect.end(), {x, 0, 0});
    EXPECT_EQ(txFrame(packet), expect);
    EXPECT_EQ(packet.TxLen(), 7 + 1 + 5 + 1 + 1 + 2 + 1 + 2);

    // The burst bit of the first address byte is cleared; the master bit kept.
    ASSERT_EQ(exchange(0, answerFrame(0, {0, 0, 254, 0xE6, 0x51, 5, 7, 2, 24, 8, 0, 1, 2, 3})), 0);
    ASSERT_TRUE(packet.Prepare(3, 0, QString()));
    packet.Complete(3, QStringLiteral("0"), true);
    // The 7 preambles set earlier are still in force after the second identity exchange, which
    // puts the first address byte at index 8. 0xE6 loses bit 0x40 and becomes 0xA6.
    EXPECT_EQ(packet.TxBuf()[8], 0xA6); // after 7 preambles and the delimiter
}

TEST_F(PacketTest, PreambleCountIsKeptWithinItsBounds)
{
    packet.SetNPreambleTx(2);
    EXPECT_EQ(packet.NPreambleTx(), 5);
    packet.SetNPreambleTx(255);
    EXPECT_EQ(packet.NPreambleTx(), 20);
    // The largest request still fits: 20 preambles, long frame, 51 bytes
    // would be 82 bytes; the longest request data built is command 17's 24.
    ASSERT_TRUE(packet.Prepare(17, 0, QStringLiteral("x")));
    EXPECT_NO_THROW(packet.Complete(17, QStringLiteral("0"), true));
    // Command 17 pads even the single letter to 32 characters; at 6 bits each that is 24 bytes,
    // and the whole frame is 55.
    EXPECT_EQ(packet.TxLen(), 20 + 1 + 5 + 1 + 1 + 24 + 1 + 2);
}

TEST_F(PacketTest, RequestDataOfEveryCommand)
{
    // Command 18 takes the fields not passed as data from these hooks. With the date empty the
    // request is only 18 bytes, 6 for the tag and 12 for the descriptor.
    linkHooks().hartTag = [] { return QStringLiteral("tag1"); };
    linkHooks().hartDesc = [] { return QStringLiteral("main valve"); };
    linkHooks().hartDate = [] { return QStringLiteral(""); };
    QString t;
    struct Case {
        int16_t cmd;
        int32_t param;
        QString data;
        Bytes expect;
    };
    // Expected text comes from the simulator's packer, so a mistake in the packet's own packing
    // cannot hide by appearing on both sides.
    auto packed = [](const QString &s, int n) { return sim::packAscii(s, n); };
    Bytes tagDesc = packed(QStringLiteral("TAG1"), 8);
    for (uint8_t b : packed(QStringLiteral("NEW DESCRIPTOR"), 16))
        tagDesc.push_back(b);
    Bytes msg = packed(QStringLiteral("HELLO"), 32);
    // Numbers go out high byte first, and a decimal comma is accepted: "1,5" becomes 3F C0 00 00.
    // A parameter wider than 16 bits keeps its low two bytes, 0x12345 giving 23 45. Halves round
    // to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and 1234.5 gives 1234. An empty
    // expectation means that Prepare succeeds with no request data.
    const std::vector<Case> cases = {
        {6, 0, QStringLiteral("63"), {63, 0}},
        {17, 0, QStringLiteral("hello"), msg},
        {17, 0, QStringLiteral("hello") + QString(40, QLatin1Char('x')), packed(QStringLiteral("HELLO") + QString(27, QLatin1Char('X')), 32)},
        {18, 2, QStringLiteral("new descriptor"), tagDesc},
        {19, 0, QStringLiteral("70000"), {0x01, 0x11, 0x70}},
        {33, 0, QString(), {0, 1, 2}},
        {33, 3, QString(), {3, 4, 5}},
        {33, 6, QString(), {6, 7}},
        {33, 1, QString(), {}},
        {51, 0, QStringLiteral("0123"), {0, 1, 2, 3}},
        {89, 0, QString(QChar(31)) + QChar(12) + QChar(120) + QChar(200) + QStringLiteral("abcdef"),
         {31, 12, 120, 200, 'a', 'b', 'c', 'd', 'e', 'f'}},
        {129, 17, QString(), {0, 17}},
        {131, 50, QString(), {0, 50}},
        {133, 109, QString(), {0, 109}},
        {135, 165, QString(), {0, 165}},
        {131, 0x12345, QString(), {0x23, 0x45}},
        {128, 17, QStringLiteral("1,5"), {0, 17, 0x3F, 0xC0, 0, 0}},
        {130, 50, QStringLiteral("-1"), {0, 50, 0xFF, 0xFF, 0xFF, 0xFF}},
        {130, 50, QStringLiteral("1234.5"), {0, 50, 0, 0, 0x04, 0xD2}},
        {132, 109, QStringLiteral("2.5"), {0, 109, 2}},
        {132, 109, QStringLiteral("3.5"), {0, 109, 4}},
        {150, 1, QStringLiteral("2"), {1, 0, 2}},
        {150, 1, QStringLiteral("-1"), {1, 0xFF, 0xFF}},
        {134, 5, QStringLiteral("9"), {}},
        {0, 0, QString(), {}},
        {3, 0, QString(), {}},
        {48, 0, QString(), {}},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(packet.Prepare(c.cmd, c.param, c.data)) << c.cmd;
        EXPECT_EQ(requestData(packet), c.expect) << c.cmd << " " << c.data.toStdString();
        // Prepare leaves the error at -1 until an exchange has been judged, so 0 cannot be
        // mistaken for the result of a request not yet sent.
        EXPECT_EQ(packet.GetError(), -1);
    }

    // Command 18 with a full date in the window: 21 bytes, day month year.
    linkHooks().hartDate = [] { return QStringLiteral("12/31/2020"); };
    ASSERT_TRUE(packet.Prepare(18, 2, QStringLiteral("new descriptor")));
    Bytes withDate = tagDesc;
    // The year is sent as an offset from 1900 in one byte: 2020 gives 120.
    withDate.insert(withDate.end(), {31, 12, 120});
    EXPECT_EQ(requestData(packet), withDate);
    // A date given as data.
    ASSERT_TRUE(packet.Prepare(18, 3, QStringLiteral("01/02/1999")));
    EXPECT_EQ(packet.ReqCount(), 21);
    // The text is read month first, so 01/02 is the second of January, while the request carries
    // the day before the month.
    EXPECT_EQ(packet.ReqData()[18], 2);
    EXPECT_EQ(packet.ReqData()[19], 1);
    EXPECT_EQ(packet.ReqData()[20], 99);
}

TEST_F(PacketTest, RequestDataThatCannotBeBuiltFailsWithRunTimeError)
{
    struct Case {
        int16_t cmd;
        int32_t param;
        QString data;
        int16_t code;
    };
    // Each row breaks one limit. 256 and 300 do not fit a byte, 3000000000 exceeds a signed 32-bit
    // value, and the year 2200 would need the offset 300. Command 51 wants four digits, and
    // command 89 rejects the five characters given here.
    const std::vector<Case> cases = {
        {6, 0, QStringLiteral("256"), vb::ErrOverflow},
        {6, 0, QStringLiteral("abc"), vb::ErrTypeMismatch},
        {51, 0, QStringLiteral("01a3"), vb::ErrTypeMismatch},
        {51, 0, QStringLiteral("01"), vb::ErrTypeMismatch},
        {89, 0, QStringLiteral("short"), vb::ErrInvalidCall},
        {132, 109, QStringLiteral("300"), vb::ErrOverflow},
        {130, 50, QStringLiteral("3000000000"), vb::ErrOverflow},
        {150, 256, QStringLiteral("1"), vb::ErrOverflow},
        {18, 3, QStringLiteral("01/02/2200"), vb::ErrOverflow},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(packet.Prepare(c.cmd, c.param, c.data)) << c.cmd << " " << c.data.toStdString();
        // Error 9 marks any run-time error; which one it was is found only in the error code.
        EXPECT_EQ(packet.GetError(), 9);
        EXPECT_EQ(packet.GetErrorCode(), c.code) << c.cmd << " " << c.data.toStdString();
    }
}

TEST(PackAscii, BothDirectionsAndLimits)
{
    std::array<uint8_t, 32> bytes{};
    // Codes 0x01 to 0x08 packed by hand: A to H.
    const Bytes ah{0x04, 0x20, 0xC4, 0x14, 0x61, 0xC8};
    std::copy(ah.begin(), ah.end(), bytes.begin());
    QString text;
    // The first argument is the direction: 1 unpacks bytes into text, 0 packs text into bytes. The
    // length is counted in the source's units, bytes when unpacking and characters when packing,
    // and the result in the other's: 6 bytes give 8 characters.
    EXPECT_EQ(clsPacket::PackAscii(1, 6, text, 0, bytes), 8);
    EXPECT_EQ(text, QStringLiteral("ABCDEFGH"));

    // A code 0x20 is a blank; packing gives the same bytes back.
    QString blanks = QStringLiteral("A B ");
    // The filler shows exactly which bytes packing touches. Four characters from index 2 fill
    // bytes 2 to 4 and clear byte 5.
    bytes.fill(0xEE);
    EXPECT_EQ(clsPacket::PackAscii(0, 4, blanks, 2, bytes), 3);
    EXPECT_EQ(bytes[1], 0xEE); // before start untouched
    EXPECT_EQ(bytes[5], 0x00); // the byte after the last completed one is zeroed
    EXPECT_EQ(bytes[6], 0xEE);
    QString back;
    EXPECT_EQ(clsPacket::PackAscii(1, 3, back, 2, bytes), 4);
    EXPECT_EQ(back, QStringLiteral("A B "));
    // Three characters fill two bytes and start a third.
    EXPECT_EQ(clsPacket::PackAscii(0, 3, blanks, 0, bytes), 2);
    // "A B" has the codes 01, 20 and 02, or 18 bits: 00000110 00000000 10. The last two bits land
    // at the top of the third byte, giving 0x80, but that byte is not in the returned count.
    EXPECT_EQ(bytes[2], 0x80);

    QString msg = QStringLiteral("HELLO WORLD 0123456789 _.-/+*#@!");
    std::array<uint8_t, 32> out{};
    EXPECT_EQ(clsPacket::PackAscii(0, 32, msg, 0, out), 24);
    QString round;
    EXPECT_EQ(clsPacket::PackAscii(1, 24, round, 0, out), 32);
    EXPECT_EQ(round, msg);

    QString shortText = QStringLiteral("AB");
    // Two failures come back as negative results: -2 for a text shorter than the length asked for,
    // -1 for a length that is too large. The second wins when both apply, as with 51 characters
    // asked of a 32-character text.
    EXPECT_EQ(clsPacket::PackAscii(0, 8, shortText, 0, out), -2);
    EXPECT_EQ(clsPacket::PackAscii(0, 51, msg, 0, out), -1);
    QString longText(45, QLatin1Char('A'));
    // 43 characters need 258 bits, two more than the 32 bytes hold. This length is still accepted
    // by the length check, so it ends in an exception instead of -1.
    EXPECT_THROW(clsPacket::PackAscii(0, 43, longText, 0, out), VbError);
    EXPECT_THROW(clsPacket::PackAscii(1, 32, round, 0, out), VbError);
    // Never outside the array.
    EXPECT_THROW(clsPacket::PackAscii(1, 24, round, 10, out), VbError);
    EXPECT_THROW(clsPacket::PackAscii(0, 32, msg, 10, out), VbError);
}

TEST_F(PacketTest, OutcomeOfEachErrorValueFromReceivedBytes)
{
    // The last byte of an answer frame is its checksum, so flipping one bit there spoils nothing
    // else.
    auto bad = answerFrame(3, {0, 0, 1});
    bad.back() ^= 1;
    auto cut = answerFrame(3, {0, 0, 1, 2});
    cut.pop_back();
    // 0x02 is the delimiter of a request, where an answer has 0x06. The checksum is right, 02 ^ 80
    // ^ 03 ^ 02 = 83, so the delimiter alone causes the error.
    const Bytes badDelim{0xFF, 0xFF, 0x02, 0x80, 3, 2, 0, 0, 0x83};
    // The frame ends right after its byte count, so a count of 201 has to be refused before any
    // data is looked at.
    const Bytes bigCount{0xFF, 0xFF, 0x06, 0x80, 3, 201};
    struct Case {
        const char *name;
        Bytes reply;
        int32_t result;
        int16_t err;
        int16_t code;
    };
    // The same packet runs through all rows, so an error or code left over from the row before
    // would show up. An answer to another command is refused only if it carries data beyond
    // response code and status. A result of -1 means that no complete frame was found, for which
    // at least two preambles are needed.
    const std::vector<Case> cases = {
        {"good", answerFrame(3, {0, 0, 1, 2}), PortOk, 0, 0},
        {"warning 8 decoded", answerFrame(3, {8, 0}), PortOk, 0, 0},
        {"device error", answerFrame(3, {64, 0}), PortOk, 1, 0},
        {"time-out with a partial answer", {0xFF, 0xFF, 0x06}, PortTimeout, 2, 0},
        {"silence on the direct link", {}, PortTimeout, 10, 1},
        {"bad delimiter", badDelim, PortOk, 4, 0},
        {"another command", answerFrame(48, {0, 0, 1, 2, 3}), PortOk, 5, 0},
        {"another command, bare answer", answerFrame(48, {0, 0}), PortOk, 0, 0},
        {"another command, bare error", answerFrame(48, {32, 0}), PortOk, 1, 0},
        {"byte count above 200", bigCount, PortOk, 6, 0},
        {"checksum", bad, PortOk, 7, 0},
        {"short address", answerFrame(3, {0, 0}, 0x85), PortOk, 8, 0},
        {"master and burst bits ignored", answerFrame(3, {0, 0}, 0x40), PortOk, 0, 0},
        {"too many bytes", Bytes(201, 0xFF), PortOverflow, 10, 3},
        {"empty answer on the direct link", {}, PortOk, 10, 1},
        {"cut before the checksum", cut, PortOk, -1, 0},
        {"single preamble", Bytes{0xFF, 0x06, 0x80, 3, 2, 0, 0, 0x87}, PortOk, -1, 0},
        {"byte count 0 is a success", answerFrame(3, {}), PortOk, 0, 0},
    };
    for (const auto &c : cases) {
        port->result = c.result;
        const int16_t e = exchange(3, c.reply);
        EXPECT_EQ(e, c.err) << c.name;
        EXPECT_EQ(packet.GetErrorCode(), c.code) << c.name;
    }
}

TEST_F(PacketTest, RunTimeErrorsAndClosedPort)
{
    // A polling address text that is no byte.
    port->reply = answerFrame(3, {0, 0});
    ASSERT_TRUE(packet.Prepare(3, 0, QString()));
    // Complete is left out on purpose, so the bad address text first meets the conversion inside
    // SendRec, which has to turn it into an error.
    packet.SendRec(3, QStringLiteral("abc"), false);
    EXPECT_EQ(packet.GetError(), 9);
    EXPECT_EQ(packet.GetErrorCode(), vb::ErrTypeMismatch);

    // An error inside the decoder ends the exchange with error 9.
    linkHooks().decodeResponse = [](clsPacket &) { throw VbError(vb::ErrOverflow); };
    EXPECT_EQ(exchange(3, answerFrame(3, {0, 0})), 9);
    EXPECT_EQ(packet.GetErrorCode(), vb::ErrOverflow);

    // A closed port: error 11, code 1, nothing sent.
    packet.SetPortHandle(-1);
    // Cleared so that an empty buffer afterwards proves nothing was sent. The decoder still
    // throws, so reaching it would give 9 instead of 11.
    port->lastSent.clear();
    EXPECT_EQ(exchange(3, answerFrame(3, {0, 0})), 11);
    EXPECT_EQ(packet.GetErrorCode(), 1);
    EXPECT_TRUE(port->lastSent.empty());
}

TEST_F(PacketTest, ByteCountZeroAndOneReadZeroedData)
{
    EXPECT_EQ(exchange(3, answerFrame(3, {})), 0);
    EXPECT_EQ(packet.GetResponseCode(), 0);
    EXPECT_EQ(packet.GetDeviceStatus(), 0);
    // A one-byte answer has a response code but no status byte; the status must read 0 and not
    // whatever follows in the buffer.
    EXPECT_EQ(exchange(3, answerFrame(3, {8})), 0);
    EXPECT_EQ(packet.GetResponseCode(), 8);
    EXPECT_EQ(packet.GetDeviceStatus(), 0);
}

TEST_F(PacketTest, FailedAnswersAreDumpedForDiagnosis)
{
    auto cut = answerFrame(3, {0, 0});
    cut.pop_back();
    exchange(3, cut);
    // The dump holds the bytes as received, each followed by a blank, and ends before the checksum
    // that was cut off.
    EXPECT_EQ(debugBuf, QStringLiteral("FF FF FF FF FF 06 80 03 02 00 00 "));
    debugBuf = QStringLiteral("kept");
    port->result = PortTimeout;
    // A time-out without bytes has nothing to dump, so the text already shown must stay.
    exchange(3, {});
    EXPECT_EQ(debugBuf, QStringLiteral("kept"));
    port->result = PortOk;
    exchange(3, answerFrame(3, {0, 0}));
    EXPECT_EQ(debugBuf, QStringLiteral("kept"));
}

TEST_F(PacketTest, LongAddressOnlyFromGoodIdentityAnswers)
{
    EXPECT_EQ(exchange(0, answerFrame(0, identity())), 0);
    EXPECT_EQ(longAddressText, QStringLiteral("2651123456"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(packet.GetReqLongAddressByte(i), (Bytes{0x26, 0x51, 0x12, 0x34, 0x56})[size_t(i)]);
    // Index 5 lies past the five address bytes but still reads as 0; the exception starts at 6.
    EXPECT_EQ(packet.GetReqLongAddressByte(5), 0);
    EXPECT_THROW(packet.GetReqLongAddressByte(6), VbError);
    EXPECT_THROW(packet.GetReqLongAddressByte(-1), VbError);

    Bytes other{0, 0, 254, 0x11, 0x22, 5, 7, 2, 24, 8, 0, 0x33, 0x44, 0x55};
    longAddressText = QStringLiteral("unchanged");
    // Error answer, short answer, answer to a long-frame request: kept.
    other[0] = 64;
    EXPECT_EQ(exchange(0, answerFrame(0, other)), 1);
    other[0] = 0;
    // Thirteen bytes stop one short of the last address byte. The exchange still succeeds, but a
    // partial address must not replace the known one.
    EXPECT_EQ(exchange(0, answerFrame(0, Bytes(other.begin(), other.begin() + 13))), 0);
    EXPECT_EQ(exchange(0, answerFrame(0, other, 0x80, true), true), 0);
    EXPECT_EQ(longAddressText, QStringLiteral("unchanged"));
    EXPECT_EQ(packet.GetReqLongAddressByte(0), 0x26);

    // Response code 8 is a good answer.
    other[0] = 8;
    EXPECT_EQ(exchange(0, answerFrame(0, other)), 0);
    EXPECT_EQ(longAddressText, QStringLiteral("1122334455"));

    packet.ResetRequestLongAddress();
    EXPECT_EQ(longAddressText, QString());
    EXPECT_EQ(packet.GetReqLongAddressByte(0), 0);
}

TEST_F(PacketTest, ColdStartConcernsThisAnswerEvenAfterANestedExchange)
{
    bool nested = false;
    linkHooks().decodeResponse = [&](clsPacket &p) {
        // The hook also runs for the answer to the inner exchange. The flag is set before that
        // exchange starts; otherwise the hook would call itself without end.
        if (nested)
            return;
        nested = true;
        port->reply = answerFrame(131, {0, 0, 0, 50, 0, 0, 0, 1});
        ASSERT_TRUE(p.Prepare(131, 50, QString()));
        p.Complete(131, QStringLiteral("0"), false);
        p.SendRec(131, QStringLiteral("0"), false);
        EXPECT_EQ(p.GetError(), 0);
    };
    EXPECT_EQ(exchange(3, answerFrame(3, {0, 0x20})), 0);
    // Each exchange reports its own "poll 0". The cold start bit 0x20 is in the outer answer only,
    // so it must survive the inner exchange, which reuses the same packet and brings a status of
    // 0.
    EXPECT_EQ(events, (QStringList{QStringLiteral("poll 0"), QStringLiteral("poll 0"), QStringLiteral("cold 1")}));

    // Also on a device error.
    events.clear();
    EXPECT_EQ(exchange(3, answerFrame(3, {64, 0x20})), 1);
    EXPECT_EQ(events, (QStringList{QStringLiteral("poll 0"), QStringLiteral("cold 1")}));
    events.clear();
    port->result = PortTimeout;
    exchange(3, {0xFF});
    // After a time-out there is no status to read, so polling is reported and a cold start is not.
    EXPECT_EQ(events, QStringList{QStringLiteral("poll 1")});
}

TEST_F(PacketTest, TracesOnTheDirectLinkAndCommFlagOnTheModemLink)
{
    QStringList lines;
    bool enabled = true;
    hartTraceHooks().enabled = [&] { return enabled; };
    hartTraceHooks().appendLine = [&](const QString &l) { lines << l; };
    exchange(3, answerFrame(3, {0, 0}));
    ASSERT_EQ(lines.size(), 2);
    // The trace holds the complete frame, including the two zero bytes that follow the checksum
    // 81.
    EXPECT_EQ(lines[0], QStringLiteral("sent: FFFFFFFFFF0280030081") + QStringLiteral("0000"));
    EXPECT_EQ(lines[1], QStringLiteral("received: FFFFFFFFFF06800302000087"));
    enabled = false;
    exchange(3, answerFrame(3, {0, 0}));
    EXPECT_EQ(lines.size(), 2);

    enabled = true;
    gModCom = 1;
    int modeAsked = 0;
    // Counts the calls and returns -1, the value after the comma.
    linkHooks().hartModeIndex = [&] { return ++modeAsked, -1; };
    gCommOk = true;
    port->result = PortTimeout;
    // On the direct link this silence gives error 10 with code 1. On the modem link it stays a
    // plain time-out and also clears gCommOk.
    EXPECT_EQ(exchange(3, {}), 2);
    EXPECT_FALSE(gCommOk);
    EXPECT_EQ(lines.size(), 2); // no trace lines on the modem link
    EXPECT_EQ(modeAsked, 1);
    // On the modem link an empty answer keeps the library's result.
    port->result = PortOk;
    EXPECT_EQ(exchange(3, {}), -1);
}

TEST_F(PacketTest, ResponseCodeTexts)
{
    EXPECT_EQ(ResponseCodeMessage(2), QStringLiteral("Invalid Selection"));
    EXPECT_EQ(ResponseCodeMessage(7), QStringLiteral("In Write Protect Mode (Device In Service)"));
    EXPECT_EQ(ResponseCodeMessage(32), QStringLiteral("Device is Busy"));
    EXPECT_EQ(ResponseCodeMessage(136), QStringLiteral("Longitudinal Parity Error (CRC)"));
    EXPECT_EQ(ResponseCodeMessage(1), QString());
    exchange(3, answerFrame(3, {64, 0}));
    EXPECT_EQ(packet.GetResponseCodeMessage(), QStringLiteral("Command Not Implemented"));
    EXPECT_TRUE(packet.IsResponseCodeEqualCmdNotImplemented());
    // Response code 2 counts as "not implemented" too, although its own text is "Invalid
    // Selection".
    exchange(3, answerFrame(3, {2, 0}));
    EXPECT_TRUE(packet.IsResponseCodeEqualCmdNotImplemented());
    exchange(3, answerFrame(3, {136, 0}));
    EXPECT_TRUE(packet.IsResponseCodeEqualCheckSumErr());
    EXPECT_FALSE(packet.IsResponseCodeEqualCmdNotImplemented());
}

TEST_F(PacketTest, ExchangesWithTheSimulatedPositioner)
{
    // Shared with the backend, so the test can inject faults and read stored values while the port
    // is using the device.
    auto device = std::make_shared<sim::SimDevice>(sim::Family::QZM);
    device->identity.preambles = 9;
    // This replaces the fixture's scripted port, so neither port nor exchange() may be used from
    // here on, and the port has to be set up again.
    setPortBackend(std::make_unique<sim::SimPortBackend>(device));
    ASSERT_EQ(ESetupPort(1), 0);
    int decoded = 0;
    linkHooks().decodeResponse = [&](clsPacket &p) {
        ++decoded;
        // Data starts with response code and status, which puts the preamble count of an identity
        // answer at index 5.
        if (p.Rx().Cmd == 0)
            p.SetNPreambleTx(p.Rx().Data[5]);
    };
    auto run = [&](int16_t cmd, int32_t param, const QString &data, bool longFrame) {
        EXPECT_TRUE(packet.Prepare(cmd, param, data));
        packet.Complete(cmd, QStringLiteral("0"), longFrame);
        packet.SendRec(cmd, QStringLiteral("0"), longFrame);
        return packet.GetError();
    };
    EXPECT_EQ(run(0, 0, QString(), false), 0);
    EXPECT_EQ(longAddressText, QStringLiteral("2651123456"));
    EXPECT_EQ(packet.NPreambleTx(), 9);
    EXPECT_EQ(run(135, sim::kFirmwareVersionCode, QString(), true), 0);
    QString version;
    std::array<uint8_t, 201> data = packet.Rx().Data;
    // Index 4 skips response code, status and the two-byte parameter number. The 12 bytes after
    // them unpack to 16 characters, padding included, hence the trim.
    EXPECT_EQ(clsPacket::PackAscii(1, 12, version, 4, data), 16);
    EXPECT_EQ(version.trimmed(), QStringLiteral("MZN_2.4.000 H"));
    EXPECT_EQ(run(130, 50, QStringLiteral("125"), true), 0);
    EXPECT_EQ(device->longValue(50), 125);
    // One decode for each of the three good answers so far: identity, version and the write.
    EXPECT_EQ(decoded, 3);

    device->injectFault({sim::SimFault::Busy, 0, -1, 1});
    EXPECT_EQ(run(131, 50, QString(), true), 1);
    EXPECT_EQ(packet.GetResponseCode(), 32);
    device->injectFault({sim::SimFault::NoAnswer, 0, -1, 1});
    EXPECT_EQ(run(131, 50, QString(), true), 10); // empty answer on the direct link
    EXPECT_EQ(packet.GetErrorCode(), 1);
    gModCom = 1;
    device->injectFault({sim::SimFault::NoAnswer, 0, -1, 1});
    // The same silence as before, now judged as on a modem link: 2 instead of 10.
    EXPECT_EQ(run(131, 50, QString(), true), 2);
}
