/*
 * Builds a request frame, exchanges it over the serial port and checks the answer. The order is
 * Prepare, which clears the packet and collects the data bytes, then Complete, which writes the
 * frame, then SendRec, which sends it and has ParseAnswer judge and decode the reply. The outcome
 * stays in the received record, where the getters read it. The long address taken from an identity
 * answer is used by later long frames.
 */
#include "link/cls_packet.h"

#include "common/hooks.h"
#include "common/run_state_reset.h"
#include "common/trace_sink.h"
#include "common/vb.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/payloads.h"
#include "link/serial_wrapper.h"
#include "platform/port_library.h"

#include <algorithm>
#include <optional>

std::unique_ptr<clsPacket> gPacket;

// The packet object does not exist until start-up creates it.
static const RunStateReset resetPacket([] { gPacket.reset(); });

LinkHooks &linkHooks()
{
    static LinkHooks hooks;
    return hooks;
}

// Tests start without any hook installed.
static const RunStateReset reset_linkHooks([] { linkHooks() = {}; });

namespace {

QString hex2(uint8_t b) { return QStringLiteral("%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper(); }

// The separator follows the last byte too: 02 and 80 with a blank give "02 80 " with a blank at
// the end.
QString hexBytes(const uint8_t *bytes, int n, const QString &sep)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += hex2(bytes[i]) + sep;
    return s;
}


} // namespace

// A code without an entry, 0 among them, gives an empty text.
QString ResponseCodeMessage(int code)
{
    switch (code) {
    case 2: return QStringLiteral("Invalid Selection");
    case 3: return QStringLiteral("Passed Parameter Too Large");
    case 4: return QStringLiteral("Passed Parameter Too Small");
    case 5: return QStringLiteral("Too Few Data Bytes Received");
    case 6: return QStringLiteral("Device-Specific Command Error");
    case 7: return QStringLiteral("In Write Protect Mode (Device In Service)");
    case 8: return QStringLiteral("Set To Nearest Possible Value (WARNING)");
    case 9: return QStringLiteral("Invalid Date Code Detected");
    case 12: return QStringLiteral("Invalid Mode Selection");
    case 29: return QStringLiteral("Device In Service");
    case 32: return QStringLiteral("Device is Busy");
    case 33: return QStringLiteral("Delayed Response Initiated");
    case 64: return QStringLiteral("Command Not Implemented");
    case 136: return QStringLiteral("Longitudinal Parity Error (CRC)");
    default: return QString();
    }
}

clsPacket::clsPacket()
{
    ClearAll();
    nPreambleTx_ = 5;
}

void clsPacket::ResetRx()
{
    ResetFrameRecParser(rx_);
    rx_.RxCount = 0;
}

// The long address, the preamble count and the port handle are left alone, so they carry over from
// one Prepare to the next.
void clsPacket::ClearAll()
{
    reqData_.fill(0);
    txBuf_.fill(0);
    rx_.Data.fill(0);
    rx_.RxBuf.fill(0);
    reqCount_ = 0;
    txLen_ = 0;
    ResetRx();
    // -1 means no outcome yet, which keeps a fresh packet apart from one whose answer was good
    // (0).
    SetError(-1);
    SetErrorCode(0);
}

void clsPacket::AddByte(uint8_t b)
{
    if (reqCount_ >= reqData_.size())
        throw VbError(vb::ErrSubscript);
    reqData_[reqCount_++] = b;
}

bool clsPacket::Prepare(int16_t cmd, int32_t param, const QString &data)
{
    ClearAll();
    try {
        // The builder hands over its bytes one at a time through AddByte, so a request that is too
        // long throws there and ends as error 9 with the VB error number. Some bytes may already
        // be stored when false is returned.
        BuildRequestData(cmd, param, data, [this](uint8_t b) { AddByte(b); });
        return true;
    } catch (const VbError &e) {
        SetError(9);
        SetErrorCode(int16_t(e.number));
    } catch (...) {
        SetError(9);
        SetErrorCode(51); // internal error
    }
    return false;
}

// Appends at txLen_, so Prepare must have cleared the packet first; a second call would add
// another frame behind the first. Unlike Prepare and SendRec it lets its exceptions out to the
// caller.
void clsPacket::Complete(int16_t cmd, const QString &pollingaddress, bool flglongaddress)
{
    const uint8_t pa = TextToByte(pollingaddress);
    auto put = [this](uint8_t b) {
        if (txLen_ >= txBuf_.size())
            throw VbError(vb::ErrSubscript);
        txBuf_[txLen_++] = b;
    };
    for (int i = 0; i < nPreambleTx_; ++i)
        put(0xFF);
    // The check byte covers the frame from here on; the preamble bytes before it are left out.
    const uint8_t first = txLen_;
    if (flglongaddress) {
        put(0x82);
        // Clears bit 0x40 of the first address byte and keeps the others: 0xE6 is sent as 0xA6.
        put(reqLongAddr_[0] & 0xBF);
        for (int i = 1; i <= 4; ++i)
            put(reqLongAddr_[size_t(i)]);
    } else {
        put(0x02);
        // The polling address keeps its low six bits and gets the top bit set: address 1 is sent
        // as 0x81.
        put(uint8_t((pa & 0x3F) | 0x80));
    }
    put(uint8_t(cmd & 0xFF));
    put(reqCount_);
    for (int i = 0; i < reqCount_; ++i)
        put(reqData_[size_t(i)]);
    uint8_t sum = 0;
    // Exclusive or of all bytes from the start byte to the last data byte. Command 0 to address 0
    // without data is 02 80 00 00, which gives 82.
    for (int i = first; i < txLen_; ++i)
        sum ^= txBuf_[size_t(i)];
    put(sum);
    // Two zero bytes follow the check byte; they are part of the length sent but not of the sum.
    put(0);
    put(0);
}

// Sends the frame Complete has written and leaves the outcome in the error fields: 11 without a
// port handle, 2 or 10 for a failed exchange, 9 for an exception, otherwise what ParseAnswer
// finds. A call during a running exchange returns at once and leaves the fields as they are.
void clsPacket::SendRec(int16_t cmd, QString pollingaddress, bool flglongaddress)
{
    // Never a second exchange on a packet while one waits for its answer.
    if (portExchangeInProgress())
        return;
    if (portHandle_ < 0) {
        SetError(11);
        SetErrorCode(1);
        return;
    }
    try {
        // A receive-only exchange (the fast-capture stream) names no polling
        // address: the empty text is not converted, and a short-frame
        // answer's address is then not compared.
        std::optional<uint8_t> pa;
        if (!pollingaddress.isEmpty())
            pa = TextToByte(pollingaddress);
        int32_t result;
        if (gModCom == 1) {
            // A negative index from the hook is taken as mode 0.
            const int mode = std::max(0, callHook(linkHooks().hartModeIndex));
            result = SendReceiveComHart(txBuf_, txLen_, rx_.RxBuf, rx_.RxCount, 200, int16_t(mode));
        } else {
            TraceSent();
            result = SendReceiveCom(txBuf_, txLen_, rx_.RxBuf, rx_.RxCount, 200);
            TraceReceived();
        }
        if (result == 2) {
            // The state set here is cleared only by an exchange that returns 0; the other failures
            // below leave it as it was.
            callHook(linkHooks().setCmdPollStato, true);
            SetError(2);
            return;
        }
        if (result != 0) {
            SetError(10);
            // Limits the library's 32-bit result instead of letting it wrap: 40000 is stored as
            // 32767.
            SetErrorCode(int16_t(std::clamp<int32_t>(result, INT16_MIN, INT16_MAX)));
            return;
        }
        callHook(linkHooks().setCmdPollStato, false);
        ParseAnswer(cmd, pa, flglongaddress);
        if (rx_.ErrCode != 0)
            DumpReceived();
    } catch (const VbError &e) {
        SetError(9);
        SetErrorCode(int16_t(e.number));
    } catch (...) {
        SetError(9);
        SetErrorCode(51); // internal error
    }
}

void clsPacket::ParseAnswer(int16_t cmd, std::optional<uint8_t> pollingAddress, bool flglongaddress)
{
    // The count is checked before the parser and the request comparison use it to walk through the
    // buffer.
    if (rx_.RxCount < 0 || rx_.RxCount > int32_t(rx_.RxBuf.size()))
        throw VbError(vb::ErrSubscript);
    FrameRxRules rules;
    rules.requestedCmd = cmd;
    // No polling address given (a receive-only exchange): not compared.
    rules.expectedShortAddr = pollingAddress ? (*pollingAddress & 0x3F) : -1;
    rules.cmd160Exempt = true;
    if (!RunFrameRxParser(rx_, rules))
        return;
    // A parameter answer names the parameter it carries: one that names
    // another than the request (a late answer to an earlier request) is an
    // answer to another request, never decoded into that other parameter.
    if (!AnswerBelongsToRequest(txBuf_.data(), txLen_, rx_.RxBuf.data(), rx_.RxCount)) {
        SetError(5);
        return;
    }
    // Kept here: a nested exchange inside the decoder overwrites the record,
    // and the cold-start check concerns this answer.
    const uint8_t status = rx_.DevStatus;
    // Code 8 only warns that the nearest possible value was set, so its answer is decoded like one
    // with code 0.
    const bool good = rx_.RespCode == 0 || rx_.RespCode == 8;
    // The long address comes only from a good identity answer that carries
    // the bytes it is taken from.
    if (rx_.Cmd == 0 && !flglongaddress && good && rx_.ByteCount >= 14)
        StoreLongAddress();
    if (!good) {
        SetError(1);
    } else {
        // Decoding comes before SetError(0), because a nested exchange in the decoder leaves its
        // own error in the record. If the decoder throws, the zero is never set and SendRec
        // records error 9.
        callHook(linkHooks().decodeResponse, *this);
        SetError(0);
    }
    // Tested for refused answers too, since the status byte comes with both kinds: 0x30 has the
    // bit set, 0x10 has not.
    if (status & 0x20)
        callHook(linkHooks().showColdStart, true);
}

void clsPacket::DumpReceived() const
{
    const int n = std::clamp<int32_t>(rx_.RxCount, 0, int32_t(rx_.RxBuf.size()));
    callHook(linkHooks().setDebugBuf, hexBytes(rx_.RxBuf.data(), n, QStringLiteral(" ")));
}

// The five bytes do not lie side by side in the answer. The highest index read is 13, which is why
// ParseAnswer asks for at least 14 bytes.
void clsPacket::StoreLongAddress()
{
    reqLongAddr_[0] = rx_.Data[3];
    reqLongAddr_[1] = rx_.Data[4];
    reqLongAddr_[2] = rx_.Data[11];
    reqLongAddr_[3] = rx_.Data[12];
    reqLongAddr_[4] = rx_.Data[13];
    callHook(linkHooks().setLongAddressText, hexBytes(reqLongAddr_.data(), 5, QString()));
}

// ClearAll does not touch the long address, so it has to be forgotten here; until the next
// identity answer a long frame would carry zeros.
void clsPacket::ResetRequestLongAddress()
{
    for (int i = 0; i <= 4; ++i)
        reqLongAddr_[size_t(i)] = 0;
    callHook(linkHooks().setLongAddressText, QString());
}

void clsPacket::SetPortHandle(int32_t handle) { portHandle_ = handle; }

// Limited before the cast, so that a negative or large number cannot wrap to some other count.
void clsPacket::SetNPreambleTx(int n) { nPreambleTx_ = uint8_t(std::clamp(n, kMinPreambles, kMaxPreambles)); }

int16_t clsPacket::GetError() const { return rx_.ErrCode; }
int16_t clsPacket::GetErrorCode() const { return rx_.ErrSub; }
int16_t clsPacket::GetCommand() const { return rx_.Cmd; }
int16_t clsPacket::GetResponseCode() const { return rx_.RespCode; }
int16_t clsPacket::GetDeviceStatus() const { return rx_.DevStatus; }
QString clsPacket::GetResponseCodeMessage() const { return ResponseCodeMessage(rx_.RespCode); }
bool clsPacket::IsResponseCodeEqualCmdNotImplemented() const { return rx_.RespCode == 64 || rx_.RespCode == 2; }
bool clsPacket::IsResponseCodeEqualCheckSumErr() const { return rx_.RespCode == 136; }

bool clsPacket::IsPortFailure() const
{
    return rx_.ErrCode == 10 && (rx_.ErrSub == PortLost || rx_.ErrSub == PortNotOpen);
}

bool clsPacket::IsNoAnswer() const
{
    // Covers the outcomes in which nothing came back. Errors 1 and 5, where an answer arrived but
    // was refused or belonged to another request, do not count.
    return rx_.ErrCode == 2 || rx_.ErrCode == 11 || (rx_.ErrCode == 10 && rx_.ErrSub == 1) || IsPortFailure();
}

uint8_t clsPacket::GetReqLongAddressByte(int i) const
{
    if (i < 0 || i >= int(reqLongAddr_.size()))
        throw VbError(vb::ErrSubscript);
    return reqLongAddr_[size_t(i)];
}

void clsPacket::TraceSent() const
{
    // Asked first, so that the hex text is not built when tracing is off.
    if (hartTraceHooks().isEnabled())
        hartTraceHooks().append(QStringLiteral("sent: ") + hexBytes(txBuf_.data(), txLen_, QString()));
}

void clsPacket::TraceReceived() const
{
    if (hartTraceHooks().isEnabled()) {
        // SendRec traces before ParseAnswer has checked the count, so it is limited to the buffer
        // here.
        const int n = std::clamp<int32_t>(rx_.RxCount, 0, int32_t(rx_.RxBuf.size()));
        hartTraceHooks().append(QStringLiteral("received: ") + hexBytes(rx_.RxBuf.data(), n, QString()));
    }
}

// Converts between text and packed six-bit characters, four characters to three bytes. Direction 1
// unpacks, any other value packs; length counts characters when packing and bytes when unpacking.
// The result is the number of bytes or characters made, -1 for a length over 50, or -2 when
// direction is 0 and the text is too short; other faults throw a VbError.
int16_t clsPacket::PackAscii(uint8_t direction, uint8_t length, QString &text, uint8_t start, std::span<uint8_t> bytes)
{
    if (length > 50)
        return -1;
    if (direction == 0 && text.size() < length)
        return -2;
    if (direction != 1) {
        // The bit count must fit in a byte, so the real limit is 42 characters (252 bits); 43 to
        // 50 throw. When unpacking, 31 bytes pass and 32 throw.
        if (int(length) * 6 > 255)
            throw VbError(vb::ErrOverflow);
        auto at = [&](int idx) -> uint8_t & {
            if (idx < 0 || size_t(idx) >= bytes.size())
                throw VbError(vb::ErrSubscript);
            return bytes[size_t(idx)];
        };
        int bit = 0;
        for (int c = 0; c < length; ++c) {
            if (c >= text.size())
                throw VbError(vb::ErrInvalidCall);
            // Keeps six bits: "A" (0x41) becomes 0x01, "1" (0x31) stays 0x31. Only characters from
            // 0x20 to 0x5F come back unchanged from unpacking.
            const uint8_t code = charCode(text[c]) & 0x3F;
            for (int k = 5; k >= 0; --k) {
                const int idx = start + bit / 8;
                // Each byte is zeroed when its first bit is reached, because the bits are only
                // or-ed in and old contents would show through. The highest bit goes first: "ABCD"
                // becomes 04 20 C4.
                if (bit % 8 == 0)
                    at(idx) = 0;
                if (code & (1 << k))
                    at(idx) |= uint8_t(0x80 >> (bit % 8));
                ++bit;
                // The byte after a completed one is zeroed as well, when the
                // array holds it.
                if (bit % 8 == 0 && size_t(start + bit / 8) < bytes.size())
                    bytes[size_t(start + bit / 8)] = 0;
            }
        }
        // Counts whole bytes only: 4 characters give 3, and 5 also give 3 although their last bits
        // start a fourth byte.
        return int16_t(int(length) * 6 / 8);
    }
    if (int(length) * 8 > 255)
        throw VbError(vb::ErrOverflow);
    if (size_t(start) + length > bytes.size())
        throw VbError(vb::ErrSubscript);
    text.clear();
    uint32_t acc = 0;
    int nbits = 0;
    for (int i = 0; i < length; ++i) {
        acc = (acc << 8) | bytes[size_t(start) + size_t(i)];
        nbits += 8;
        while (nbits >= 6) {
            uint8_t c = uint8_t((acc >> (nbits - 6)) & 0x3F);
            nbits -= 6;
            // Codes below 0x20 get back the bit lost in packing: 0x01 becomes 0x41, "A", while
            // 0x31 stays "1".
            if ((c & 0x20) == 0)
                c = uint8_t(c + 0x40);
            text.append(QChar(c));
        }
        // Keeps just the bits not used yet, at most four, so the accumulator cannot overflow
        // however many bytes follow.
        acc &= (1u << nbits) - 1;
    }
    // Agrees with the characters appended: 3 bytes give 4, and 4 bytes give 5 with two bits left
    // over and dropped.
    return int16_t(int(length) * 8 / 6);
}
