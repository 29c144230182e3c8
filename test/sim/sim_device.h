// The simulated positioner: a device that answers HART requests as the
// real QZ / QZM positioners do, for the tool's tests and for trying the
// tool without a device.
//
// It keeps a parameter store by device code for the four value kinds
// (single, 32-bit integer, byte, text), answers the universal and common
// commands the tool uses and the parameter reads and writes 128 to 135,
// moves a valve toward the set-point (sim_valve.h), and
// misbehaves on request (SimFault). The parameters a device offers follow
// its family and firmware version (hasParam): a read or write of one it
// does not have is answered with response code 2 "Invalid Selection".
// Command 48 answers the status bytes, command 150 starts ("1") and stops
// ("2") the fast-capture stream of command 160 frames; the event log and
// the digital outputs are in sim_event_log.h, the raw readings, command
// register and self tune in sim_calibration.h. Further commands
// are added with setHandler (tests, event log ...).
#pragma once

#include "sim/sim_valve.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sim {

class SimEventLog;
class SimCalibration;
class SimGraph;

enum class Family { QZ, QZM };

enum class ParamKind { Single, Long, Byte, Text };

// Device code of the firmware version text (parameter index 83).
constexpr int kFirmwareVersionCode = 165;
// Device code of the set-point (parameter index 38), hundredths of a percent.
constexpr int kSetPointCode = 129;
// Device code of the service mode (parameter index 18).
constexpr int kServiceModeCode = 109;
// Device codes of the status words ST0 to ST3 (parameter indexes 86 to 89).
constexpr int kStatusWordCode = 173;
// Fast capture: the device's time counter ticks every 15.6 ms.
constexpr double kCaptureTickMs = 15.6;

// A misbehaviour of the device for the next answers.
struct SimFault {
    enum Kind {
        NoAnswer,     // the device stays silent
        BadChecksum,  // the answer's checksum byte is wrong
        OtherCommand, // the answer carries another command number
        ResponseCode, // the answer carries responseCode (payload kept for 0 and 8 only)
        Busy,         // response code 32 "Device is Busy", no payload
        CutFrame,     // the answer stops before its checksum
        Refused,      // the device refuses the request with responseCode and
                      // does not carry it out (the other kinds act first)
        Unheard,      // the request never reaches the device (a cut line): not
                      // recorded, not carried out, no answer
        Split,        // the answer reaches the line in two pieces: its first
                      // splitAt bytes, the rest delayMs later
        Late,         // the whole answer reaches the line delayMs late
        Held,         // the whole answer is on the line in time, but this PC
                      // delivers it from byte splitAt on delayMs late: the
                      // bytes due by then all at once, the rest at their pace
    };
    Kind kind = NoAnswer;
    uint8_t responseCode = 0;
    int command = -1; // only answers to this command; -1 any
    int count = 1;    // answers affected; -1 every one
    int code = -1;    // only answers to parameter commands (128 to 135) of this device code; -1 any
    double delayMs = 0; // Split, Late and Held: how long the (rest of the) answer is held back
    int splitAt = 8;    // Split and Held: the bytes of the first piece
};

// Where the line holds back an answer the device sent: from byte atByte of
// what one feed returned, delayMs longer than the line's own pace.
// Held back on the PC instead (catchUp): the bytes keep their places on
// the line, and those due by the end of the delay arrive together then.
struct SimLineDelay {
    int atByte = 0;
    double delayMs = 0;
    bool catchUp = false;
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

// An answer the device sent and the request it answered, as the device
// knows it: what a test holds the tool's reading of the line against. A
// request the device heard and left unanswered (a fault, a frozen command)
// is kept too, with no bytes.
struct SimSentAnswer {
    int request = -1;     // the request's index in requests; -1: a frame sent by itself (a stream)
    uint8_t command = 0;  // the request's command (a stream frame's own)
    int code = -1;        // the request's device code, for the parameter commands 128 to 135; else -1
    std::vector<uint8_t> requestData; // the request's data
    std::vector<uint8_t> bytes;       // the answer as it left the device, preambles to checksum
    double heardMs = -1;              // the device's clock when the request was whole (ms); -1 not known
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

    // Adds or replaces the handler of a command; handler() returns the one
    // in place (empty when none), so an addition can wrap it.
    void setHandler(uint8_t command, Handler handler);
    Handler handler(uint8_t command) const;

    // Frames the device sends by itself (a fast-capture stream): send()
    // queues one as a long-frame answer to command, takeOutput() drains the
    // queue. tick, when set, runs before each feed and takeOutput, so a
    // streaming command can queue its frames when they are due.
    void send(uint8_t command, const SimAnswer &answer);
    std::vector<uint8_t> takeOutput();
    std::function<void(SimDevice &)> tick;
    // The hold-back a Split or Late fault put on what the last feed
    // returned (none when no such fault applied); taken once.
    std::optional<SimLineDelay> takeLineDelay()
    {
        auto d = lineDelay_;
        lineDelay_.reset();
        return d;
    }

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
    // The whole parameter store, as a copy to put back later (the device's
    // user and factory copies of its configuration).
    struct Param {
        ParamKind kind;
        float single;
        int32_t integer;
        QString text;
    };
    using ParamStore = std::map<int, Param>;
    ParamStore paramStore() const { return params_; }
    void setParamStore(const ParamStore &store) { params_ = store; }

    void setFirmwareVersion(const QString &version) { setText(kFirmwareVersionCode, version); }
    QString firmwareVersion() const { return text(kFirmwareVersionCode).value_or(QString()); }
    Family family() const { return family_; }
    // Whether the firmware is at least major.minor.build (a version text
    // that cannot be read passes every gate, as a development firmware).
    bool firmwareAtLeast(int major, int minor, int build = 0) const;
    // Whether this family and firmware offer the parameter of a code at all
    // (whatever is in the store).
    bool hasParam(int code) const;

    // Service mode (the byte parameter of index 18): 0 to 4, 5 only for QZM
    // from firmware 2.2.11. A write of another value is refused with
    // response code 3 "Passed Parameter Too Large".
    uint8_t serviceMode() const { return byteValue(kServiceModeCode).value_or(0); }
    void setServiceMode(uint8_t mode) { setByte(kServiceModeCode, mode); }
    uint8_t maxServiceMode() const;

    // The status the device reports: the three device-specific status bytes
    // (latched status 0, instantaneous errors, latched errors), the
    // operating status and the input/output status answered by command 48
    // in this order, and the status words ST0 to ST3 that mirror them.
    void setStatus(uint8_t latched0, uint8_t instErrors, uint8_t latchedErrors, uint8_t operating, uint8_t io);

    // Fast capture. While it runs, one command 160 frame is queued every
    // captureIntervalMs of device time (two ticks; at most captureBacklog
    // waiting); the frame carries the 16-bit tick counter since the start,
    // actual and requested position x 100 and the pressures PA, DP and PI in
    // mbar. The capture ends by itself after captureSamples frames; a new
    // start (command 150 "1") begins the count again.
    bool capturing() const { return captureStart_ >= 0; }
    double captureIntervalMs = 2 * kCaptureTickMs;
    int captureSamples = 300;
    int captureBacklog = 64;
    int framesStreamed = 0;
    // The pressures (mbar) the valve position gives: PA, DP, PI. Friction:
    // PA and DP are frictionBar higher while the valve last moved open,
    // lower while it last moved closed (the direction of the last movement
    // now, or one given). Every answer with pressures takes them from here.
    std::array<int16_t, 3> pressuresAt(double position) const { return pressuresAt(position, valve.direction()); }
    std::array<int16_t, 3> pressuresAt(double position, int direction) const;
    double frictionBar = 0;
    double frictionOffsetBar() const { return frictionBar * valve.direction(); }

    // Faults, applied in order to the next answers they match.
    void injectFault(const SimFault &fault) { faults_.push_back(fault); }
    void clearFaults() { faults_.clear(); }
    // The device frozen until its clock reads untilMs (a processor held,
    // a process stopped): the line in-process (SimPortBackend) keeps what
    // comes meanwhile and hands it over once the device is awake, which
    // answers it then, one answer after the other, in their order.
    void freezeUntil(double untilMs) { frozenUntilMs_ = untilMs; }
    bool frozen() const { return nowMs() < frozenUntilMs_; }

    // Time in milliseconds; by default the time since the device was made.
    void setClock(std::function<double()> nowMs) { clock_ = std::move(nowMs); }
    double nowMs() const { return clock_(); }

    // Actual and requested position in percent.
    double actualPosition() { return valve.positionAt(nowMs()); }
    double requestedPosition() const { return valve.requestedAt(nowMs()); }
    void setRequestedPosition(double percent);

    SimIdentity identity;
    uint8_t pollingAddress = 0;
    // The device status byte of every answer; the cold-start flag is added
    // while it is owed (coldStartOwed).
    uint8_t deviceStatus = 0;
    // Like a real device, a device just started raises the cold-start flag
    // (0x20) in its answers to each master (primary, secondary) until that
    // master has had one answer with it. setColdStart(false): a device that
    // raises it to nobody (nmqz-sim --no-cold-start), true: as just started.
    static constexpr uint8_t kColdStartFlag = 0x20;
    void setColdStart(bool raised) { coldStartOwed_ = {raised, raised}; }
    bool coldStartOwed(bool primaryMaster) const { return coldStartOwed_[primaryMaster ? 1 : 0]; }
    uint8_t answerPreambles = 5;
    QString message = QStringLiteral("SIMULATED POSITIONER");
    QString tag = QStringLiteral("VALVE1");
    QString descriptor = QStringLiteral("NMQZ SIMULATOR");
    std::array<uint8_t, 3> date{14, 12, 126}; // day, month, year - 1900
    std::array<uint8_t, 6> additionalStatus{};   // command 48 bytes 2..7
    std::array<uint8_t, 4> dynVarAssignment{0, 1, 2, 3};
    // Real-time clock (QZM only; a QZ device answers commands 89 and 90
    // with "Command Not Implemented"). The clock reads rtcBase plus the
    // device time; the date and time are wall-clock values without a zone.
    // Command 90 answers date, time of day (1/32 ms), the date and time it
    // was last set and the clock flags (0); command 89 sets it and echoes
    // the request.
    QDateTime rtcBase = initialRtcBase();
    QDateTime rtcLastSet = rtcBase;
    QDateTime rtcNow() const { return rtcBase.addMSecs(qint64(nowMs())); }
    static QDateTime initialRtcBase();
    float supplyPressure = 6.0f;    // bar
    float temperature = 25.0f;      // degrees C
    SimValve valve;
    // The event log and the digital outputs (commands 48, 210 to 213).
    std::shared_ptr<SimEventLog> eventLog;
    // Raw readings, command register and self tune (sim_calibration.h).
    std::shared_ptr<SimCalibration> calibration;
    // The block sampling of the live graph (commands 151, 200, 202, 152).
    std::shared_ptr<SimGraph> graph;

    // What arrived: every complete request, in order.
    std::vector<SimRequest> requests;
    // What the device sent: every answer (none for a request it heard and
    // left unanswered), and every frame it sent by itself, in order.
    std::vector<SimSentAnswer> answersSent;

private:
    std::vector<uint8_t> handleFrame(const uint8_t *frame, int len);
    bool addressedToMe(const SimRequest &req) const;
    // The answer's frame; an answer that carries the cold-start flag owed
    // to its master pays it.
    std::vector<uint8_t> buildAnswer(const SimRequest &req, const SimAnswer &a);
    SimAnswer dispatch(const SimRequest &req);
    void installStandardHandlers();
    void loadDefaults();
    const Param *find(int code, ParamKind kind) const;
    void startCapture();
    void stopCapture() { captureStart_ = -1; }
    void streamDueFrames();

    Family family_;
    std::map<int, Param> params_;
    std::map<uint8_t, Handler> handlers_;
    std::deque<SimFault> faults_;
    std::function<double()> clock_;
    std::vector<uint8_t> pending_;
    std::optional<SimLineDelay> lineDelay_;   // of the last feed
    std::optional<SimLineDelay> frameDelay_;  // of the frame being answered
    double frozenUntilMs_ = -1;               // freezeUntil
    std::vector<uint8_t> outbox_;
    std::array<bool, 2> coldStartOwed_{true, true}; // [0] secondary master, [1] primary
    double captureStart_ = -1; // device time of the start; below 0 not capturing
    long captureSent_ = 0;     // frames due so far since the start
};

// The request in a frame as the device reads it: nothing when the bytes
// hold no whole request frame of a master (a bad checksum is still read).
std::optional<SimRequest> readRequest(const uint8_t *frame, int len);

// Where the tool read an answer that the device sent to another request:
// why the bytes rx (which may start with line noise) are not the device's
// answer to a request with the same command and data as tx (a retry's
// answer serves every try), or an empty text when they are. sent is the
// device's record (answersSent, or an nmqz-sim answer log).
QString answerMismatch(const std::vector<SimSentAnswer> &sent, const uint8_t *tx, int txLen, const uint8_t *rx,
                       int rxLen);

// One line of nmqz-sim's answer log, and the log read back.
QString answerLogLine(const SimSentAnswer &a);
std::vector<SimSentAnswer> readAnswerLog(const QString &text);

// HART packed ASCII of a text padded with blanks to chars characters.
std::vector<uint8_t> packAscii(const QString &text, int chars);
QString unpackAscii(const uint8_t *bytes, int n);
// Big-endian helpers.
void putFloat(std::vector<uint8_t> &out, float v);
void putInt32(std::vector<uint8_t> &out, int32_t v);
float getFloat(const uint8_t *p);
int32_t getInt32(const uint8_t *p);

} // namespace sim
