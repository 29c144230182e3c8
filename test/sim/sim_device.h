// The simulated positioner: a device that answers HART requests as the
// real QZ / QZM positioners do, for the tool's tests and for trying the
// tool without a device.
//
// It keeps a parameter store by device code for the four value kinds
// (single, 32-bit integer, byte, text), answers the universal and common
// commands the tool uses and the parameter reads and writes 128 to 135,
// moves a valve toward the set-point (dead time, first-order lag), and
// misbehaves on request (SimFault). Further commands are added with
// setHandler (fast capture, tests, event log, service mode ...).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sim {

enum class Family { QZ, QZM };

enum class ParamKind { Single, Long, Byte, Text };

// Device code of the firmware version text (parameter index 83).
constexpr int kFirmwareVersionCode = 165;
// Device code of the set-point (parameter index 38), hundredths of a percent.
constexpr int kSetPointCode = 129;
// Device code of the service mode (parameter index 18).
constexpr int kServiceModeCode = 109;

// A misbehaviour of the device for the next answers.
struct SimFault {
    enum Kind {
        NoAnswer,      // the device stays silent
        BadChecksum,   // the answer's checksum byte is wrong
        OtherCommand,  // the answer carries another command number
        ResponseCode,  // the answer carries responseCode (payload kept for 0 and 8 only)
        Busy,          // response code 32 "Device is Busy", no payload
        CutFrame,      // the answer stops before its checksum
    };
    Kind kind = NoAnswer;
    uint8_t responseCode = 0;
    int command = -1; // only answers to this command; -1 any
    int count = 1;    // answers affected; -1 every one
};

// Valve travel: the position follows the set-point seen deadTimeMs ago
// with a first-order lag of time constant tauMs. Positions in percent.
class SimValve {
public:
    double deadTimeMs = 50;
    double tauMs = 200;

    void reset(double position, double nowMs);
    void setSetPoint(double sp, double nowMs);
    double setPoint() const { return setPoints_.empty() ? 0 : setPoints_.back().second; }
    double positionAt(double nowMs);

private:
    double position_ = 0;
    double time_ = 0;
    std::deque<std::pair<double, double>> setPoints_; // (time, set-point), oldest first
};

struct SimIdentity {
    uint8_t manufacturer = 0x26;
    uint8_t deviceType = 0x51;
    uint32_t deviceId = 0x123456; // 24 bits
    uint8_t preambles = 5;        // preambles the device asks for
    uint8_t universalRev = 7;
    uint8_t deviceRev = 2;
    uint8_t softwareRev = 24;
    uint8_t hardwareRev = 8;
    uint8_t flags = 0;
};

// A received request frame.
struct SimRequest {
    uint8_t delimiter = 0;
    std::vector<uint8_t> address; // 1 or 5 bytes as sent
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

// What a command handler returns: a response code and the payload after
// response code and device status.
struct SimAnswer {
    uint8_t responseCode = 0;
    std::vector<uint8_t> payload;
    bool silent = false; // no answer at all
};

class SimDevice {
public:
    using Handler = std::function<SimAnswer(SimDevice &, const SimRequest &)>;

    explicit SimDevice(Family family = Family::QZ, const QString &firmwareVersion = QString());

    // Feeds received line bytes; returns the bytes the device sends back
    // (nothing while no complete request addressed to it has arrived).
    std::vector<uint8_t> feed(const uint8_t *bytes, int len);
    std::vector<uint8_t> feed(const std::vector<uint8_t> &bytes) { return feed(bytes.data(), int(bytes.size())); }

    // Adds or replaces the handler of a command.
    void setHandler(uint8_t command, Handler handler);

    // Frames the device sends by itself (a fast-capture stream): send()
    // queues one as a long-frame answer to command, takeOutput() drains the
    // queue. tick, when set, runs before each feed and takeOutput, so a
    // streaming command can queue its frames when they are due.
    void send(uint8_t command, const SimAnswer &answer);
    std::vector<uint8_t> takeOutput();
    std::function<void(SimDevice &)> tick;

    // Parameter store by device code.
    void setSingle(int code, float v) { params_[code] = Param{ParamKind::Single, v, 0, QString()}; }
    void setLong(int code, int32_t v) { params_[code] = Param{ParamKind::Long, 0, v, QString()}; }
    void setByte(int code, uint8_t v) { params_[code] = Param{ParamKind::Byte, 0, v, QString()}; }
    void setText(int code, const QString &v) { params_[code] = Param{ParamKind::Text, 0, 0, v}; }
    void removeParam(int code) { params_.erase(code); }
    std::optional<float> single(int code) const;
    std::optional<int32_t> longValue(int code) const;
    std::optional<uint8_t> byteValue(int code) const;
    std::optional<QString> text(int code) const;

    void setFirmwareVersion(const QString &version) { setText(kFirmwareVersionCode, version); }
    QString firmwareVersion() const { return text(kFirmwareVersionCode).value_or(QString()); }
    Family family() const { return family_; }

    // Faults, applied in order to the next answers they match.
    void injectFault(const SimFault &fault) { faults_.push_back(fault); }
    void clearFaults() { faults_.clear(); }

    // Time in milliseconds; by default the time since the device was made.
    void setClock(std::function<double()> nowMs) { clock_ = std::move(nowMs); }
    double nowMs() const { return clock_(); }

    // Actual and requested position in percent.
    double actualPosition() { return valve.positionAt(nowMs()); }
    double requestedPosition() const { return valve.setPoint(); }
    void setRequestedPosition(double percent);

    SimIdentity identity;
    uint8_t pollingAddress = 0;
    uint8_t deviceStatus = 0;
    uint8_t answerPreambles = 5;
    QString message = QStringLiteral("SIMULATED POSITIONER");
    QString tag = QStringLiteral("VALVE1");
    QString descriptor = QStringLiteral("NMQZ SIMULATOR");
    std::array<uint8_t, 3> date{14, 12, 126}; // day, month, year - 1900
    std::array<uint8_t, 6> additionalStatus{};   // command 48 bytes 2..7
    std::array<uint8_t, 4> dynVarAssignment{0, 1, 2, 3};
    float supplyPressure = 6.0f;    // bar
    float temperature = 25.0f;      // degrees C
    SimValve valve;

    // What arrived: every complete request, in order.
    std::vector<SimRequest> requests;

private:
    struct Param {
        ParamKind kind;
        float single;
        int32_t integer;
        QString text;
    };

    std::vector<uint8_t> handleFrame(const uint8_t *frame, int len);
    bool addressedToMe(const SimRequest &req) const;
    std::vector<uint8_t> buildAnswer(const SimRequest &req, const SimAnswer &a) const;
    SimAnswer dispatch(const SimRequest &req);
    void installStandardHandlers();
    void loadDefaults();
    const Param *find(int code, ParamKind kind) const;

    Family family_;
    std::map<int, Param> params_;
    std::map<uint8_t, Handler> handlers_;
    std::deque<SimFault> faults_;
    std::function<double()> clock_;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> outbox_;
};

// HART packed ASCII of a text padded with blanks to chars characters.
std::vector<uint8_t> packAscii(const QString &text, int chars);
QString unpackAscii(const uint8_t *bytes, int n);
// Big-endian helpers.
void putFloat(std::vector<uint8_t> &out, float v);
void putInt32(std::vector<uint8_t> &out, int32_t v);
float getFloat(const uint8_t *p);
int32_t getInt32(const uint8_t *p);

} // namespace sim
