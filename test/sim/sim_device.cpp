/*
 * Simulates a positioner on a serial line. Received bytes collect in feed() until a frame is
 * complete; handleFrame() then parses it, checks the address, applies the configured faults and
 * hands the request to the handler stored for its command, and buildAnswer() wraps the result. The
 * handlers work on shared state: the parameter map, the valve model and the identity. Frames the
 * device sends by itself wait in an outbox that takeOutput() empties, and feed() puts them ahead
 * of its answers. Requests and sent answers are recorded, so that answerMismatch() can tell
 * whether a tool paired an answer with the right request.
 */
#include "sim/sim_device.h"

#include "platform/port_library.h"
#include "sim/sim_calibration.h"
#include "sim/sim_event_log.h"
#include "sim/sim_graph.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace sim {

// --- Byte helpers ------------------------------------------------------------

std::vector<uint8_t> packAscii(const QString &text, int chars)
{
    // Padding or cutting to the wanted length keeps t[c] below in range. Upper case matters
    // because six bits cannot hold lower case: 'a' (0x61) would shrink to 0x21, which reads back
    // as '!'.
    const QString t = text.leftJustified(chars, QLatin1Char(' '), true).toUpper();
    // The last byte holds the remaining bits when chars is not a multiple
    // of 4.
    std::vector<uint8_t> out(size_t((chars * 6 + 7) / 8), 0);
    int bit = 0;
    for (int c = 0; c < chars; ++c) {
        const uint8_t code = uint8_t(t[c].unicode() & 0x3F);
        // The bit counter runs across the whole output, highest bit first, so four characters fill
        // three bytes: 8 characters take 6 bytes and 32 take 24.
        for (int k = 5; k >= 0; --k, ++bit)
            if (code & (1 << k))
                out[size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
    }
    return out;
}

QString unpackAscii(const uint8_t *bytes, int n)
{
    // Works as a bit queue: eight bits enter per byte and six leave per character. Bits left over
    // at the end are dropped, so 6 bytes give exactly 8 characters. Padding blanks stay in the
    // text.
    QString s;
    uint32_t acc = 0;
    int bits = 0;
    for (int i = 0; i < n; ++i) {
        acc = (acc << 8) | bytes[i];
        bits += 8;
        while (bits >= 6) {
            uint8_t c = uint8_t((acc >> (bits - 6)) & 0x3F);
            bits -= 6;
            // Codes below 0x20 lost bit 0x40 when they were packed: 0x01 becomes 'A' (0x41) again.
            // Codes from 0x20 up stand for themselves, as 0x31 does for '1'.
            if (!(c & 0x20))
                c += 0x40;
            s += QChar(c);
        }
        // Keeps just the bits not yet used, at most four, so that the next shift by eight cannot
        // push old bits into later characters.
        acc &= (1u << bits) - 1;
    }
    return s;
}

void putInt32(std::vector<uint8_t> &out, int32_t v)
{
    // The high byte goes first. Shifting the unsigned copy avoids sign extension; -2 is written as
    // FF FF FF FE.
    const auto u = uint32_t(v);
    out.insert(out.end(), {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
}

// Sends the float's bit pattern in the same byte order as an integer, so 1.5 becomes 3F C0 00 00.
void putFloat(std::vector<uint8_t> &out, float v) { putInt32(out, std::bit_cast<int32_t>(v)); }

int32_t getInt32(const uint8_t *p)
{
    // The bytes are widened to 32 bits before the shift; otherwise a first byte of 0x80 or more
    // would be shifted into the sign bit of an int.
    return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}

float getFloat(const uint8_t *p) { return std::bit_cast<float>(getInt32(p)); }

// The caller must have checked that at least two data bytes are present.
static int code16(const SimRequest &r) { return (int(r.data[0]) << 8) | r.data[1]; }

// Whether a fault applies to a request (its command and, for the parameter
// commands 128 to 135, its device code).
static bool matches(const SimFault &f, const SimRequest &req)
{
    // A negative command or code in the fault is a wildcard. A fault with a code set does not
    // match command 3, say, whatever data that request carries.
    if (f.command >= 0 && f.command != req.command)
        return false;
    return f.code < 0 || (req.command >= 128 && req.command <= 135 && req.data.size() >= 2 && code16(req) == f.code);
}

static void putCode(std::vector<uint8_t> &out, int code) { out.insert(out.end(), {uint8_t(code >> 8), uint8_t(code)}); }

// Gives -1 where there is no device code to name, either because the command is outside 128 to 135
// or because the data is too short.
static int parameterCode(uint8_t command, const std::vector<uint8_t> &data)
{
    return command >= 128 && command <= 135 && data.size() >= 2 ? (int(data[0]) << 8 | data[1]) : -1;
}

// --- Reading a request -----------------------------------------------------------

namespace {

// Keeps two failures apart: no ReadFrame at all means the bytes are not a request, which
// handleFrame() meets with silence, while a frame that is not intact still names its request and
// gets a communication error.
struct ReadFrame {
    SimRequest request;
    bool intact = false; // its checksum holds
};

std::optional<ReadFrame> readFrame(const uint8_t *frame, int len)
{
    int i = 0;
    int preambles = 0;
    // At least two 0xFF must have passed before another byte counts as the delimiter. Other bytes
    // that come earlier are stepped over as noise.
    for (; i < len; ++i) {
        if (frame[i] == 0xFF)
            ++preambles;
        else if (preambles >= 2)
            break;
    }
    if (i >= len)
        return std::nullopt;
    const int first = i;
    ReadFrame f;
    SimRequest &req = f.request;
    req.delimiter = frame[i++];
    // The delimiter's top bit selects the address form: 0x82 announces five address bytes, 0x02 a
    // single one.
    const int addrLen = (req.delimiter & 0x80) ? 5 : 1;
    // The two extra bytes are the command and the data count, which are read next without a
    // further check.
    if (i + addrLen + 2 > len)
        return std::nullopt;
    req.address.assign(frame + i, frame + i + addrLen);
    i += addrLen;
    req.command = frame[i++];
    const int count = frame[i++];
    // The one extra byte is the checksum, which must lie inside the buffer because it is read
    // after the data.
    if ((req.delimiter & 0x07) != 0x02 || i + count + 1 > len)
        return std::nullopt; // not a request from a master
    req.data.assign(frame + i, frame + i + count);
    i += count;
    uint8_t x = 0;
    // The checksum is the XOR from the delimiter to the last data byte. Preambles stay out of it,
    // so losing some of them does no harm.
    for (int k = first; k < i; ++k)
        x ^= frame[k];
    f.intact = x == frame[i];
    return f;
}

// The part of a frame from its delimiter on: what a receiver that took
// fewer preambles, or noise before them, still reads the same.
std::vector<uint8_t> frameBody(const std::vector<uint8_t> &bytes)
{
    // Bytes that are nothing but 0xFF give an empty body, which answerMismatch() skips.
    const auto at = std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0xFF; });
    return std::vector<uint8_t>(at, bytes.end());
}

QString hexText(const std::vector<uint8_t> &bytes)
{
    // The dash keeps an empty field visible. Without it the blank-separated log line would have
    // two blanks in a row, and readAnswerLog() turns the dash back into no bytes.
    return bytes.empty() ? QStringLiteral("-")
                         : QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                                          qsizetype(bytes.size()))
                                                   .toHex());
}

QString describeRequest(uint8_t command, const std::vector<uint8_t> &data)
{
    // Data 00 17 of command 131 reads "command 131 code 23"; a request without a device code shows
    // its data in hex instead.
    const int code = parameterCode(command, data);
    return code >= 0 ? QStringLiteral("command %1 code %2").arg(command).arg(code)
                     : QStringLiteral("command %1 data %2").arg(command).arg(hexText(data));
}

} // namespace

std::optional<SimRequest> readRequest(const uint8_t *frame, int len)
{
    // The checksum result is dropped here, so a damaged request is returned like an intact one.
    if (auto f = readFrame(frame, len))
        return f->request;
    return std::nullopt;
}

QString answerMismatch(const std::vector<SimSentAnswer> &sent, const uint8_t *tx, int txLen, const uint8_t *rx,
                       int rxLen)
{
    // With txLen 0 the tool asked nothing, and what it read should be a frame the device sent by
    // itself. An empty result string means the answer belongs to the request.
    const std::optional<SimRequest> asked = txLen > 0 ? readRequest(tx, txLen) : std::nullopt;
    if (txLen > 0 && !asked)
        return QStringLiteral("the tool sent no request frame");
    const SimSentAnswer *other = nullptr;
    // The newest answers come first, because the same bytes may have been sent more than once and
    // the latest sending is the likeliest source.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
        const std::vector<uint8_t> body = frameBody(it->bytes);
        // The body is compared with the tail of what was read, so noise or missing preambles at
        // the front do not matter. Extra bytes after the frame do prevent a match.
        if (body.empty() || int(body.size()) > rxLen || !std::equal(body.begin(), body.end(), rx + rxLen - body.size()))
            continue;
        // An answer fits when it was given to a request with the same command and data, which also
        // accepts the answer to an identical earlier request. Frames sent by the device itself
        // carry a negative request number.
        const bool same = asked ? it->request >= 0 && it->command == asked->command && it->requestData == asked->data
                                : it->request < 0;
        if (same)
            return QString();
        // Remembers the newest frame whose bytes match but whose request does not; the search goes
        // on, since an older one may still fit.
        if (!other)
            other = &*it;
    }
    const QString what = asked ? describeRequest(asked->command, asked->data) : QStringLiteral("a frame it sent by itself");
    if (!other)
        return QStringLiteral("the tool read, for %1, an answer the device never sent").arg(what);
    const QString whose = other->request < 0
                              ? QStringLiteral("a frame the device sent by itself")
                              : QStringLiteral("the answer to request %1 (%2)")
                                    .arg(other->request)
                                    .arg(describeRequest(other->command, other->requestData));
    return QStringLiteral("the tool read %1 for %2").arg(whose, what);
}

QString answerLogLine(const SimSentAnswer &a)
{
    // The fields are request number, command, device code, request data and answer bytes,
    // separated by single blanks. readAnswerLog() relies on this order.
    const QString line = QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(a.request)
                             .arg(a.command)
                             .arg(a.code)
                             .arg(hexText(a.requestData), hexText(a.bytes));
    // A negative time means none was recorded, and the line then ends after five fields.
    return a.heardMs < 0 ? line : line + QStringLiteral(" %1").arg(a.heardMs, 0, 'f', 1);
}

std::vector<SimSentAnswer> readAnswerLog(const QString &text)
{
    std::vector<SimSentAnswer> out;
    auto bytesOf = [](const QString &hex) {
        if (hex == QLatin1String("-"))
            return std::vector<uint8_t>();
        const QByteArray b = QByteArray::fromHex(hex.toLatin1());
        return std::vector<uint8_t>(b.begin(), b.end());
    };
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        // Five fields are a line without a time, six one with it. Lines with another number of
        // fields are skipped without an error.
        if (f.size() != 5 && f.size() != 6)
            continue;
        SimSentAnswer a;
        a.request = f[0].toInt();
        a.command = uint8_t(f[1].toInt());
        a.code = f[2].toInt();
        a.requestData = bytesOf(f[3]);
        a.bytes = bytesOf(f[4]);
        if (f.size() == 6)
            a.heardMs = f[5].toDouble();
        out.push_back(std::move(a));
    }
    return out;
}

// --- Device ------------------------------------------------------------------

QDateTime SimDevice::initialRtcBase()
{
    const QDateTime local = QDateTime::currentDateTime();
    // Takes the local wall-clock date and time and labels them UTC, so adding milliseconds later
    // crosses no daylight-saving jump.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

SimDevice::SimDevice(Family family, const QString &firmwareVersion) : family_(family)
{
    // The clock function shares ownership of the timer, so the timer lives as long as the function
    // or a copy of it. The clock counts fractional milliseconds from construction.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    clock_ = [timer] { return double(timer->nsecsElapsed()) / 1e6; };
    loadDefaults();
    // Has to follow loadDefaults(), which writes the family's own version text and would overwrite
    // the one asked for.
    if (!firmwareVersion.isEmpty())
        setFirmwareVersion(firmwareVersion);
    installStandardHandlers();
    eventLog = std::make_shared<SimEventLog>();
    SimEventLog::install(*this);
    graph = std::make_shared<SimGraph>();
    SimGraph::install(*this, graph);
    // The valve and the stored set-point must start in agreement: 50.0 % here is 5000 in the
    // hundredths of a percent that the parameter holds.
    valve.reset(50.0, nowMs());
    setLong(kSetPointCode, 5000);
    SimCalibration::install(*this);
}

void SimDevice::setRequestedPosition(double percent)
{
    // Updates the valve model and the set-point parameter together, so a parameter read agrees
    // with the motion. The parameter is rounded to hundredths: 33.333 % is stored as 3333, while
    // the valve gets the full value.
    valve.setSetPoint(percent, nowMs());
    params_[kSetPointCode] = Param{ParamKind::Long, 0, int32_t(std::lround(percent * 100)), QString()};
}

std::optional<float> SimDevice::single(int code) const
{
    // A code stored under another kind counts as absent, so asking for a Long through single()
    // gives no value and no conversion.
    if (auto p = find(code, ParamKind::Single))
        return p->single;
    return std::nullopt;
}
std::optional<int32_t> SimDevice::longValue(int code) const
{
    if (auto p = find(code, ParamKind::Long))
        return p->integer;
    return std::nullopt;
}
std::optional<uint8_t> SimDevice::byteValue(int code) const
{
    if (auto p = find(code, ParamKind::Byte))
        return uint8_t(p->integer);
    return std::nullopt;
}
std::optional<QString> SimDevice::text(int code) const
{
    if (auto p = find(code, ParamKind::Text))
        return p->text;
    return std::nullopt;
}

const SimDevice::Param *SimDevice::find(int code, ParamKind kind) const
{
    auto it = params_.find(code);
    // The pointer refers to the entry inside the map and is null when the code is missing or has
    // another kind.
    return it != params_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void SimDevice::setHandler(uint8_t command, Handler handler) { handlers_[command] = std::move(handler); }

SimDevice::Handler SimDevice::handler(uint8_t command) const
{
    auto it = handlers_.find(command);
    // An empty Handler stands for a command without one, so the result has to be tested before it
    // is called.
    return it == handlers_.end() ? Handler() : it->second;
}

void SimDevice::send(uint8_t command, const SimAnswer &answer)
{
    SimRequest as;
    // There is no request to answer, so one is made up from the device's own identity. Its
    // five-byte address makes buildAnswer() use the long frame form, and the top bit of the first
    // byte selects the master the frame goes to.
    as.command = command;
    as.address = {uint8_t(0x80 | (identity.manufacturer & 0x3F)), identity.deviceType, uint8_t(identity.deviceId >> 16),
                  uint8_t(identity.deviceId >> 8), uint8_t(identity.deviceId)};
    const auto frame = buildAnswer(as, answer);
    outbox_.insert(outbox_.end(), frame.begin(), frame.end());
    // Request number -1 marks a frame the device sent by itself; answerMismatch() depends on that
    // sign.
    answersSent.push_back(SimSentAnswer{-1, command, -1, {}, frame});
}

bool SimDevice::firmwareAtLeast(int major, int minor, int build) const
{
    static const QRegularExpression re(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+)"));
    const auto m = re.match(firmwareVersion());
    // A version text without three dotted numbers passes as new enough for everything.
    if (!m.hasMatch())
        return true;
    const std::array<int, 3> have{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    // Arrays compare element by element from the left, so 2.4.0 is at least 2.2.11: the second
    // number decides and the third is not looked at.
    return have >= std::array<int, 3>{major, minor, build};
}

bool SimDevice::hasParam(int code) const
{
    // Decides by family and firmware whether a code exists, regardless of what the map holds;
    // loadDefaults() fills the map alike for both. Codes not listed below exist in every version.
    // A new code with a version limit needs a case here.
    const bool qzm = family_ == Family::QZM;
    switch (code) {
    case 173: case 174: case 175: case 176: // status words
        return firmwareAtLeast(1, 2);
    case 180: case 183: // minimum tool version, spool oscillation detection
        return firmwareAtLeast(1, 3);
    case 46: // 4 mA position
        return firmwareAtLeast(1, 8);
    case 191: case 192: // stability control factor, start-up byte
        return qzm || firmwareAtLeast(1, 8);
    case 193: // dynamic offset map bit
        return firmwareAtLeast(1, 9);
    case 188: case 195: case 196: case 197: // quick exit
    case 201:                               // pressure safety shut-down
        return !qzm && firmwareAtLeast(2, 4);
    case 198: // pressure fall-back
        return qzm || firmwareAtLeast(2, 4);
    case 164: // friction
        // Outside the QZM family this code exists in every version; within it, from 2.2.11 on.
        return !qzm || firmwareAtLeast(2, 2, 11);
    case 206: // spool correction
        return qzm && firmwareAtLeast(2, 2, 19);
    case 203: // inner-loop DAC offset
        return qzm && firmwareAtLeast(2, 3, 0);
    case 207: // board type
        return qzm && firmwareAtLeast(2, 3, 3);
    default:
        return true;
    }
}

uint8_t SimDevice::maxServiceMode() const
{
    // The write handler refuses a service mode above this limit with response code 3.
    return family_ == Family::QZM && firmwareAtLeast(2, 2, 11) ? 5 : 4;
}

void SimDevice::setStatus(uint8_t latched0, uint8_t instErrors, uint8_t latchedErrors, uint8_t operating, uint8_t io)
{
    // The status is held twice, as raw bytes for command 48 and as parameters for the parameter
    // reads. Changing one without the other would make the two reads disagree.
    additionalStatus[0] = latched0;
    additionalStatus[1] = instErrors;
    additionalStatus[2] = latchedErrors;
    additionalStatus[3] = operating;
    additionalStatus[4] = io;
    setLong(kStatusWordCode, latched0);
    setLong(kStatusWordCode + 1, instErrors);
    setLong(kStatusWordCode + 2, latchedErrors);
    // The last word carries two bytes, with io in the upper one: io 0x01 and operating 0x02 give
    // 0x0102, which is 258.
    setLong(kStatusWordCode + 3, int32_t(io) << 8 | operating);
}

std::array<int16_t, 3> SimDevice::pressuresAt(double position, int direction) const
{
    // The results are thousandths of a bar. At position 50 without friction pa is 1000 + 1500 =
    // 2500 and the second value is 0. Friction shifts both by the same amount, with the sign of
    // the direction of travel.
    const double pa = 1000.0 + 30.0 * position + 1000.0 * frictionBar * direction;
    const double pi = supplyPressure * 1000.0;
    return {int16_t(std::lround(pa)), int16_t(std::lround(pa - 2500.0)), int16_t(std::lround(pi))};
}

void SimDevice::startCapture()
{
    captureStart_ = std::max(0.0, nowMs());
    // Sample numbers begin again at zero, so a start during a running capture begins a new one.
    captureSent_ = 0;
}

void SimDevice::streamDueFrames()
{
    if (!capturing() || captureIntervalMs <= 0)
        return;
    const double now = nowMs();
    // The first frame is due at the start itself, hence the + 1. With an interval of 10 ms, 25 ms
    // after the start three frames are due, those for 0, 10 and 20 ms.
    long due = long(std::floor((now - captureStart_) / captureIntervalMs)) + 1;
    if (captureSamples > 0 && due > captureSamples)
        due = captureSamples;
    // Lost samples still count as sent. With 100 due, 10 sent and a backlog of 20, sending resumes
    // at sample 80, and the receiver sees the gap in the time counter.
    if (due - captureSent_ > captureBacklog) // nobody listened: the oldest are lost
        captureSent_ = due - captureBacklog;
    for (; captureSent_ < due; ++captureSent_) {
        // Each sample is computed for its nominal time and not for now, so the values do not
        // depend on how often the output is fetched.
        const double at = captureStart_ + double(captureSent_) * captureIntervalMs;
        // Counts ticks since the start and wraps after 65535. The small addend keeps a quotient
        // such as 2.9999999999 from being floored to the tick before.
        const auto n = uint16_t(long(std::floor((at - captureStart_) / kCaptureTickMs + 1e-9)) & 0xFFFF);
        int direction = 0;
        const double pos = valve.positionAt(at, &direction);
        const auto p = pressuresAt(pos, direction);
        // Writes the low 16 bits, high byte first; negative values go out in two's complement, so
        // -1200 becomes FB 50.
        auto put16 = [](std::vector<uint8_t> &out, int v) {
            out.push_back(uint8_t((v >> 8) & 0xFF));
            out.push_back(uint8_t(v & 0xFF));
        };
        SimAnswer a;
        put16(a.payload, n);
        put16(a.payload, int(std::lround(pos * 100)));
        put16(a.payload, int(std::lround(valve.requestedAt(at) * 100)));
        put16(a.payload, p[0]);
        put16(a.payload, p[1]);
        put16(a.payload, p[2]);
        send(160, a);
        ++framesStreamed;
    }
    if (captureSamples > 0 && captureSent_ >= captureSamples)
        stopCapture(); // the capture is complete
}

std::vector<uint8_t> SimDevice::takeOutput()
{
    // Due capture frames are queued first, then the tick runs. Both come before the swap, so
    // whatever the tick sends leaves with this same output.
    streamDueFrames();
    if (tick)
        tick(*this);
    std::vector<uint8_t> out;
    // Swapping with an empty vector hands over the queued bytes and clears the outbox in one step,
    // so no byte is delivered twice.
    out.swap(outbox_);
    return out;
}

std::vector<uint8_t> SimDevice::feed(const uint8_t *bytes, int len)
{
    // What the device sent by itself goes out ahead of the answers to the new bytes. Capture
    // frames due by now therefore show the state before these requests take effect.
    std::vector<uint8_t> out = takeOutput();
    lineDelay_.reset();
    // An incomplete frame stays in pending_ between calls, so a request may arrive in pieces. The
    // loop also handles several requests that arrive in one piece.
    pending_.insert(pending_.end(), bytes, bytes + len);
    for (;;) {
        // Bytes that cannot start a frame (no preamble yet) are line noise.
        if (std::find(pending_.begin(), pending_.end(), uint8_t(0xFF)) == pending_.end()) {
            pending_.clear();
            break;
        }
        const int n = frameCompleteLength(pending_.data(), int(pending_.size()));
        if (n <= 0) {
            // Bounds the buffer when no frame completes: beyond 1024 bytes just the newest 256 are
            // kept, where a frame now arriving would be.
            if (pending_.size() > 1024)
                pending_.erase(pending_.begin(), pending_.end() - 256);
            break;
        }
        // handleFrame() sets this again if a delay fault applies; without the reset, the delay of
        // an earlier frame would spread to this answer.
        frameDelay_.reset();
        // The number of requests shows afterwards whether this frame was heard, which an empty
        // answer alone cannot tell.
        const size_t heard = requests.size();
        const auto answer = handleFrame(pending_.data(), n);
        if (!answer.empty() || requests.size() > heard) {
            // Every answer follows the request it answers, the last one
            // recorded; a request heard and left unanswered has none.
            const SimRequest &req = requests.back();
            answersSent.push_back(SimSentAnswer{int(requests.size()) - 1, req.command,
                                                parameterCode(req.command, req.data), req.data, answer, nowMs()});
        }
        // Moves the delay from a position in the answer to one in the whole output: with 20 bytes
        // already in out and a split at 5, the pause comes at byte 25. A split beyond the answer
        // is pulled back to its end. The first delay of a call wins.
        if (frameDelay_ && !answer.empty() && !lineDelay_)
            lineDelay_ = SimLineDelay{int(out.size()) + std::min(frameDelay_->atByte, int(answer.size())),
                                      frameDelay_->delayMs, frameDelay_->catchUp};
        out.insert(out.end(), answer.begin(), answer.end());
        pending_.erase(pending_.begin(), pending_.begin() + n);
    }
    return out;
}

std::vector<uint8_t> SimDevice::handleFrame(const uint8_t *frame, int len)
{
    // The order of the checks decides what the device notices. Unreadable frames, foreign
    // addresses and unheard requests leave no trace. After that the request is recorded, then
    // tested for damage and refusal, and just then carried out. The remaining faults change the
    // answer to a request that has already taken effect.
    const std::optional<ReadFrame> read = readFrame(frame, len);
    if (!read)
        return {};
    const SimRequest &req = read->request;
    if (!addressedToMe(req))
        return {};
    // A cut line: the request is lost on the way.
    const auto unheard = std::find_if(faults_.begin(), faults_.end(), [&req](const SimFault &f) {
        return f.kind == SimFault::Unheard && matches(f, req);
    });
    if (unheard != faults_.end()) {
        // A positive count is the number of uses left: 2 drops to 1 on the first match, and the
        // second match removes the fault. A fault that starts at zero or below stays in force.
        if (unheard->count > 0 && --unheard->count == 0)
            faults_.erase(unheard);
        return {};
    }
    // Recorded before the checksum is judged, so damaged requests are listed too. feed() relies on
    // this entry being the last when it logs the answer.
    requests.push_back(req);
    if (!read->intact) {
        // The request arrived damaged: communication error, longitudinal parity.
        return buildAnswer(req, SimAnswer{136, {}, false});
    }
    // A refusal: the request is not carried out.
    const auto refusal = std::find_if(faults_.begin(), faults_.end(), [&req](const SimFault &f) {
        return f.kind == SimFault::Refused && matches(f, req);
    });
    SimAnswer a;
    if (refusal != faults_.end()) {
        a = SimAnswer{refusal->responseCode, {}, false};
        if (refusal->count > 0 && --refusal->count == 0)
            faults_.erase(refusal);
    } else {
        a = dispatch(req);
    }
    // The handler has run and the request stays recorded; feed() then logs an empty answer for it.
    if (a.silent)
        return {};

    // Faults that match this answer.
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->kind == SimFault::Refused || it->kind == SimFault::Unheard || !matches(*it, req))
            continue;
        // A copy is needed because the erase below invalidates the iterator. The loop is left
        // after this fault, so the iterator is not used again.
        const SimFault f = *it;
        if (it->count > 0 && --it->count == 0)
            faults_.erase(it);
        switch (f.kind) {
        case SimFault::NoAnswer:
            return {};
        case SimFault::Busy:
            a = SimAnswer{32, {}, false};
            break;
        case SimFault::ResponseCode:
            a.responseCode = f.responseCode;
            // Codes 0 and 8 keep their data; other codes go out without any. Unlike a refusal, the
            // handler has already run, so a write has changed the device even though the answer
            // reports an error.
            if (f.responseCode != 0 && f.responseCode != 8)
                a.payload.clear();
            break;
        case SimFault::OtherCommand: {
            SimRequest other = req;
            // The frame is well formed and its checksum holds; just the command differs from the
            // one asked for. 255 wraps to 0.
            other.command = uint8_t(req.command + 1);
            if (a.payload.empty())
                a.payload.push_back(0); // a bare answer would be accepted
            return buildAnswer(other, a);
        }
        case SimFault::BadChecksum: {
            auto bytes = buildAnswer(req, a);
            // XOR with a non-zero value changes the checksum whatever it was, so the frame is sure
            // to fail the test.
            bytes.back() ^= 0x5A;
            return bytes;
        }
        case SimFault::CutFrame: {
            auto bytes = buildAnswer(req, a);
            // Drops the checksum and the byte before it, while the count byte still announces the
            // full length.
            bytes.resize(bytes.size() - std::min<size_t>(2, bytes.size()));
            return bytes;
        }
        case SimFault::Split:
            // A negative split position is taken as 0, which delays the answer from its first byte
            // on. The bytes themselves are unchanged; feed() passes the delay on.
            frameDelay_ = SimLineDelay{std::max(f.splitAt, 0), f.delayMs};
            break;
        case SimFault::Late:
            frameDelay_ = SimLineDelay{0, f.delayMs};
            break;
        case SimFault::Held:
            frameDelay_ = SimLineDelay{std::max(f.splitAt, 0), f.delayMs, true};
            break;
        case SimFault::Refused:
        case SimFault::Unheard: break;
        }
        // Just the first matching fault shapes an answer; later ones keep their counts for the
        // requests that follow.
        break;
    }
    return buildAnswer(req, a);
}

bool SimDevice::addressedToMe(const SimRequest &req) const
{
    // The short form compares the six low bits; the top bits, such as the master's, play no part.
    if (req.address.size() == 1)
        return (req.address[0] & 0x3F) == (pollingAddress & 0x3F);
    const std::array<uint8_t, 5> mine{uint8_t(identity.manufacturer & 0x3F), identity.deviceType,
                                      uint8_t(identity.deviceId >> 16), uint8_t(identity.deviceId >> 8),
                                      uint8_t(identity.deviceId)};
    // The long form matches on the device's full identity, or on an address of zeros, which
    // reaches the device without knowing it. The two top bits of the first byte are left out in
    // both cases. readFrame() yields addresses of one or five bytes, so the indexing holds.
    bool match = (req.address[0] & 0x3F) == mine[0];
    bool broadcast = (req.address[0] & 0x3F) == 0;
    for (int k = 1; k < 5; ++k) {
        match = match && req.address[size_t(k)] == mine[size_t(k)];
        broadcast = broadcast && req.address[size_t(k)] == 0;
    }
    return match || broadcast;
}

std::vector<uint8_t> SimDevice::buildAnswer(const SimRequest &req, const SimAnswer &a)
{
    // The master's bit is the top bit of the address's first byte.
    const size_t master = !req.address.empty() && (req.address[0] & 0x80) ? 1 : 0;
    // The cold-start flag is owed to each of the two masters separately and is cleared by the
    // first answer built for that master. An answer that a fault then damages has used it up as
    // well.
    const uint8_t status = coldStartOwed_[master] ? uint8_t(deviceStatus | kColdStartFlag) : deviceStatus;
    coldStartOwed_[master] = false;
    std::vector<uint8_t> f(answerPreambles, 0xFF);
    const size_t first = f.size();
    const bool longFrame = req.address.size() == 5;
    // The low three bits are 6 here and not 2, so readFrame() does not mistake the device's own
    // answer for a request.
    f.push_back(longFrame ? 0x86 : 0x06);
    if (longFrame) {
        f.insert(f.end(), req.address.begin(), req.address.end());
    } else {
        // Uses the polling address as it is now, so the answer to a command 6 already carries the
        // new one.
        f.push_back(uint8_t((req.address[0] & 0x80) | (pollingAddress & 0x3F)));
    }
    f.push_back(req.command);
    // The count covers the response code and the status byte as well as the payload: 12 payload
    // bytes give a count of 14.
    f.push_back(uint8_t(std::min<size_t>(2 + a.payload.size(), 255)));
    f.push_back(a.responseCode);
    f.push_back(status);
    f.insert(f.end(), a.payload.begin(), a.payload.end());
    uint8_t x = 0;
    for (size_t i = first; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(x);
    return f;
}

SimAnswer SimDevice::dispatch(const SimRequest &req)
{
    auto it = handlers_.find(req.command);
    if (it == handlers_.end())
        return SimAnswer{64, {}, false}; // Command Not Implemented
    // Runs before the handler, so the event log looks at the device before this request changes
    // it.
    eventLog->watch(*this);
    return it->second(*this, req);
}

void SimDevice::installStandardHandlers()
{
    auto identityAnswer = [](SimDevice &d, const SimRequest &) {
        const auto &id = d.identity;
        return SimAnswer{0,
                         {254, id.manufacturer, id.deviceType, id.preambles, id.universalRev, id.deviceRev,
                          id.softwareRev, id.hardwareRev, id.flags, uint8_t(id.deviceId >> 16),
                          uint8_t(id.deviceId >> 8), uint8_t(id.deviceId)},
                         false};
    };
    setHandler(0, identityAnswer);
    setHandler(11, identityAnswer);

    setHandler(3, [](SimDevice &d, const SimRequest &) {
        SimAnswer a;
        const double sp = d.requestedPosition();
        // Maps 0 to 100 % onto 4 to 20 mA, so 50 % gives 12 mA. The current has no unit byte; the
        // four values after it have theirs in front.
        putFloat(a.payload, float(4.0 + 16.0 * sp / 100.0));
        a.payload.push_back(57);
        putFloat(a.payload, float(d.actualPosition()));
        a.payload.push_back(57);
        putFloat(a.payload, float(sp));
        a.payload.push_back(7);
        putFloat(a.payload, d.supplyPressure);
        a.payload.push_back(32);
        putFloat(a.payload, d.temperature);
        return a;
    });

    setHandler(6, [](SimDevice &d, const SimRequest &r) {
        // The handlers here share their error codes: 5 for too few data bytes and 2 for a value or
        // selection that is not accepted. These tests come before any change to the device.
        if (r.data.empty())
            return SimAnswer{5, {}, false};
        if (r.data[0] > 63)
            return SimAnswer{2, {}, false};
        SimAnswer a{0, {r.data[0], uint8_t(r.data.size() > 1 ? r.data[1] : 0)}, false};
        d.pollingAddress = r.data[0];
        return a;
    });
    setHandler(7, [](SimDevice &d, const SimRequest &) { return SimAnswer{0, {d.pollingAddress, 0}, false}; });

    setHandler(12, [](SimDevice &d, const SimRequest &) { return SimAnswer{0, packAscii(d.message, 32), false}; });
    setHandler(17, [](SimDevice &d, const SimRequest &r) {
        if (r.data.size() < 24)
            return SimAnswer{5, {}, false};
        // 24 packed bytes hold the 32 characters of the message. The answer repeats those bytes,
        // and extra data is ignored.
        d.message = unpackAscii(r.data.data(), 24);
        return SimAnswer{0, std::vector<uint8_t>(r.data.begin(), r.data.begin() + 24), false};
    });
    // Serves the read and the write. Its payload of 6, 12 and 3 bytes has the same layout as the
    // data that command 18 takes, and after a write it is built from the stored values.
    auto tagAnswer = [](SimDevice &d) {
        SimAnswer a{0, packAscii(d.tag, 8), false};
        const auto desc = packAscii(d.descriptor, 16);
        a.payload.insert(a.payload.end(), desc.begin(), desc.end());
        a.payload.insert(a.payload.end(), d.date.begin(), d.date.end());
        return a;
    };
    setHandler(13, [tagAnswer](SimDevice &d, const SimRequest &) { return tagAnswer(d); });
    setHandler(18, [tagAnswer](SimDevice &d, const SimRequest &r) {
        if (r.data.size() < 21)
            return SimAnswer{5, {}, false};
        d.tag = unpackAscii(r.data.data(), 6);
        d.descriptor = unpackAscii(r.data.data() + 6, 12);
        d.date = {r.data[18], r.data[19], r.data[20]};
        return tagAnswer(d);
    });

    setHandler(33, [](SimDevice &d, const SimRequest &r) {
        SimAnswer a;
        for (uint8_t code : r.data) {
            // One bad code rejects the whole request, even if values for earlier codes have
            // already been collected. A request without codes gets an answer without values.
            if (code > 7)
                return SimAnswer{2, {}, false};
            const double pos = d.actualPosition();
            const double sp = d.requestedPosition();
            float v = 0;
            uint8_t unit = 57; // percent
            switch (code) {
            case 0: v = float(pos); break;
            case 1: v = float(sp); break;
            case 2: v = float(4.0 + 16.0 * sp / 100.0), unit = 39; break;                 // mA
            case 3: v = d.supplyPressure, unit = 7; break;                                 // bar
            // At position 50 without friction this gives 2.5 bar, the same as the 2500 that
            // pressuresAt() returns.
            case 4: v = float(1.0 + 3.0 * pos / 100.0 + d.frictionOffsetBar()), unit = 7; break;       // bar
            case 5: v = float(0.5 + 3.0 * pos / 100.0 - 1.0 + d.frictionOffsetBar()), unit = 7; break; // bar
            case 6: v = d.temperature, unit = 32; break;                                   // degrees C
            default: v = 0; break;
            }
            a.payload.push_back(code);
            a.payload.push_back(unit);
            putFloat(a.payload, v);
        }
        return a;
    });

    setHandler(48, [](SimDevice &d, const SimRequest &) {
        return SimAnswer{0, std::vector<uint8_t>(d.additionalStatus.begin(), d.additionalStatus.end()), false};
    });
    // Fast-capture control: control byte, then the 16-bit request, 1 start
    // and 2 stop; the answer echoes the three bytes.
    setHandler(150, [](SimDevice &d, const SimRequest &r) {
        if (r.data.size() < 3)
            return SimAnswer{5, {}, false};
        const int request = r.data[1] << 8 | r.data[2];
        if (request == 1)
            d.startCapture();
        else if (request == 2)
            d.stopCapture();
        else
            return SimAnswer{2, {}, false};
        return SimAnswer{0, std::vector<uint8_t>(r.data.begin(), r.data.begin() + 3), false};
    });
    auto putRtc = [](std::vector<uint8_t> &out, const QDateTime &t) {
        const QDate day = t.date();
        out.push_back(uint8_t(day.day()));
        out.push_back(uint8_t(day.month()));
        // The year is stored as an offset from 1900, so 2024 becomes 124.
        out.push_back(uint8_t(day.year() - 1900));
        // The time of day counts in 1/32 ms. The product is formed unsigned because it passes the
        // signed range late in the day: 86399999 x 32 is 2764799968, which still fits 32 unsigned
        // bits.
        putInt32(out, int32_t(uint32_t(t.time().msecsSinceStartOfDay()) * 32u));
    };
    setHandler(90, [putRtc](SimDevice &d, const SimRequest &) {
        // Another family answers 64, just as dispatch() does for a command without a handler.
        if (d.family() != Family::QZM)
            return SimAnswer{64, {}, false};
        SimAnswer a;
        putRtc(a.payload, d.rtcNow());
        putRtc(a.payload, d.rtcLastSet);
        a.payload.push_back(0); // clock flags: running, set
        return a;
    });
    setHandler(89, [](SimDevice &d, const SimRequest &r) {
        if (d.family() != Family::QZM)
            return SimAnswer{64, {}, false};
        if (r.data.size() < 8)
            return SimAnswer{5, {}, false};
        const QDate day(1900 + r.data[3], r.data[2], r.data[1]);
        // The cast back to unsigned restores times late in the day, which getInt32() returns as
        // negative. Dividing by 32 drops fractions of a millisecond.
        const uint32_t t = uint32_t(getInt32(r.data.data() + 4)) / 32u;
        // 86400000 ms is a full day, so the largest time accepted is one millisecond less. Date
        // and time are both tested before the clock is touched.
        if (!day.isValid() || t >= 86400000u)
            return SimAnswer{2, {}, false};
        const QDateTime set(day, QTime::fromMSecsSinceStartOfDay(int(t)), Qt::UTC);
        // The base is the clock time at simulator time zero: base plus nowMs() gives the set time
        // at this moment and runs on from there.
        d.rtcBase = set.addMSecs(-qint64(d.nowMs()));
        d.rtcLastSet = set;
        return SimAnswer{0, r.data, false};
    });
    setHandler(50, [](SimDevice &d, const SimRequest &) {
        return SimAnswer{0, std::vector<uint8_t>(d.dynVarAssignment.begin(), d.dynVarAssignment.end()), false};
    });
    setHandler(51, [](SimDevice &d, const SimRequest &r) {
        if (r.data.size() < 4)
            return SimAnswer{5, {}, false};
        // Device variables 0 to 6; any other code is an invalid selection
        // and changes nothing.
        for (int k = 0; k < 4; ++k)
            if (r.data[size_t(k)] > 6)
                return SimAnswer{2, {}, false};
        for (int k = 0; k < 4; ++k)
            d.dynVarAssignment[size_t(k)] = r.data[size_t(k)];
        return SimAnswer{0, std::vector<uint8_t>(r.data.begin(), r.data.begin() + 4), false};
    });

    // Parameter reads and writes.
    auto read = [](ParamKind kind) {
        // One body serves the four read commands, with the expected kind bound in. Reading a Byte
        // parameter with the command for Long values is answered with code 2, like an unknown
        // code.
        return [kind](SimDevice &d, const SimRequest &r) {
            if (r.data.size() < 2)
                return SimAnswer{5, {}, false};
            const int code = code16(r);
            // Both tests are needed: hasParam() hides codes that this family or firmware lacks
            // although the map holds defaults for them, and find() rejects a wrong kind.
            const Param *p = d.hasParam(code) ? d.find(code, kind) : nullptr;
            if (!p)
                return SimAnswer{2, {}, false};
            SimAnswer a;
            putCode(a.payload, code);
            switch (kind) {
            case ParamKind::Single: putFloat(a.payload, p->single); break;
            case ParamKind::Long: putInt32(a.payload, p->integer); break;
            case ParamKind::Byte: a.payload.push_back(uint8_t(p->integer)); break;
            case ParamKind::Text: {
                const auto t = packAscii(p->text, 16);
                a.payload.insert(a.payload.end(), t.begin(), t.end());
                break;
            }
            }
            return a;
        };
    };
    setHandler(129, read(ParamKind::Single));
    setHandler(131, read(ParamKind::Long));
    setHandler(133, read(ParamKind::Byte));
    setHandler(135, read(ParamKind::Text));

    auto write = [](ParamKind kind, size_t valueBytes) {
        return [kind, valueBytes](SimDevice &d, const SimRequest &r) {
            if (r.data.size() < 2 + valueBytes)
                return SimAnswer{5, {}, false};
            const int code = code16(r);
            // A write changes existing parameters and cannot create one or alter its kind, so
            // loadDefaults() fixes what can be written.
            if (!d.hasParam(code) || !d.find(code, kind))
                return SimAnswer{2, {}, false};
            const uint8_t *v = r.data.data() + 2;
            // Tested before the value is stored, so a refused mode leaves the device in its old
            // one.
            if (code == kServiceModeCode && kind == ParamKind::Byte && v[0] > d.maxServiceMode())
                return SimAnswer{3, {}, false};
            switch (kind) {
            case ParamKind::Single: d.setSingle(code, getFloat(v)); break;
            case ParamKind::Long:
                d.setLong(code, getInt32(v));
                // Storing the number alone would leave the valve where it is. A written 4250 also
                // goes to the valve as 42.5 %.
                if (code == kSetPointCode)
                    d.setRequestedPosition(getInt32(v) / 100.0);
                break;
            case ParamKind::Byte: d.setByte(code, v[0]); break;
            case ParamKind::Text: break;
            }
            // The answer repeats the code and value as received; data beyond them is dropped.
            return SimAnswer{0, std::vector<uint8_t>(r.data.begin(), r.data.begin() + long(2 + valueBytes)), false};
        };
    };
    setHandler(128, write(ParamKind::Single, 4));
    setHandler(130, write(ParamKind::Long, 4));
    setHandler(132, write(ParamKind::Byte, 1));
}

void SimDevice::loadDefaults()
{
    // Tuning: gains, integral and derivative times.
    setSingle(17, 1.5f);
    setSingle(18, 1.2f);
    setSingle(19, 250.0f);
    setSingle(20, 250.0f);
    setSingle(21, 0.0f);
    setSingle(22, 0.0f);

    struct L {
        int code;
        int32_t v;
    };
    // The table an entry stands in also fixes its kind: these codes are found as Long and nothing
    // else. Codes that an old firmware lacks are listed too, since hasParam() filters them at
    // access time.
    const L longs[] = {
        {50, 50},    {60, 200},   {61, 3900},  {51, 0},     {52, 10000}, {55, 50},    {56, 9950},  {64, 0},
        {65, 0},     {53, 0},     {54, 10000}, {1, 2048},   {111, 0},    {162, 0},    {58, 0},     {59, 0},
        {118, 100},  {128, 0},    {156, 1234}, {110, 0},    {143, 0},    {144, 0},    {134, 1000}, {135, 9000},
        {147, 100},  {148, 4000}, {157, 50},   {158, 9950}, {173, 0},    {174, 0},    {175, 0},    {176, 0},
        {180, 0},    {191, 0},    {0, 12000},  {2, 1000},   {3, 1000},   {4, 1000},   {77, 800},   {78, 3900},
        {81, 100},   {82, 3100},  {83, 100},   {84, 3100},  {85, 100},   {86, 3100},  {87, 100},   {88, 3100},
        {127, 1000}, {164, 1500}, {196, 0},    {197, 0},    {203, 0},    {206, 0},
    };
    for (const auto &l : longs)
        setLong(l.code, l.v);
    for (int code = 68; code <= 76; ++code) // DP offset map
        setLong(code, 0);
    // Point k + 1 holds k x 10000 / 15, rounded: 667 for k = 1 and 10000 for k = 15. The curve's
    // output then equals its input to within the rounding.
    for (int k = 0; k < 16; ++k) // user curve: linear
        setLong(23 + k, int32_t(std::lround(k * 10000.0 / 15.0)));

    struct B {
        int code;
        uint8_t v;
    };
    const B bytes[] = {
        {109, 3}, {39, 0},  {40, 0},  {42, 0},  {43, 0},  {44, 0},  {45, 0},  {41, 0},  {47, 0},  {90, 0},
        {132, 5}, {119, 20}, {117, 0}, {131, 5}, {133, 0}, {149, 0}, {145, 0}, {146, 0}, {136, 20}, {159, 0},
        {160, 0}, {161, 1}, {163, 60}, {166, 3}, {167, 0}, {183, 0}, {46, 0},  {193, 0}, {49, 0},  {188, 0},
        {195, 0}, {198, 0}, {201, 0}, {207, 0}, {192, 0},
    };
    for (const auto &b : bytes)
        setByte(b.code, b.v);

    // hasParam() and maxServiceMode() depend on this text, so a device built without a version
    // behaves as firmware 2.4.0 of its family.
    setFirmwareVersion(family_ == Family::QZM ? QStringLiteral("MZN_2.4.000 H") : QStringLiteral("QZN_2.4.000 H"));
}

} // namespace sim
