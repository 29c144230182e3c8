// The simulated positioner behind the port library, in-process: tests
// install it with setPortBackend and every exchange of the tool reaches the
// simulated device without a serial port. Like the serial port, an exchange
// delivers one complete frame (paced to the line's speed when asked); the
// bytes after it are kept for a following receive-only call (nothing to
// send) and dropped before a new request.
//
// The line between them keeps every byte the device sent with the time it
// arrives: paced, one byte time after the other from the end of the request
// and the turnaround, and never before the device has finished its earlier
// answers; a Split or Late fault holds bytes back. An exchange takes what
// has arrived within the port library's waits (first byte, gap, overall,
// counted from the request's end) and leaves the rest on the line, where a
// later exchange meets it; after an answer that did not come whole the next
// request waits out the rest of that exchange's overall bound, as the
// serial port does. Unpaced and with nothing held back, everything is there
// at once and a silent device times out at once.
#pragma once

#include "platform/port_library.h"
#include "sim/sim_device.h"
#include "sim/sim_wire.h"

#include <QElapsedTimer>

#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace sim {

class SimPortBackend : public PortBackend {
public:
    explicit SimPortBackend(std::shared_ptr<SimDevice> device, std::vector<int> ports = {1});

    int32_t portList(uint8_t *ports, int16_t *count) override;
    int32_t setup(int32_t portNumber, PortLinkMode mode) override;
    int32_t sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t capacity) override;
    int32_t close() override;
    // A port whose adapter was pulled is missing.
    PortOpenFailure openFailure() const override { return gone ? PortOpenFailure::Missing : PortOpenFailure::None; }
    // What the device has sent by now (its due stream frames), without
    // waiting even when paced.
    int32_t inputWaiting(int32_t *bytes, int32_t *frames) override;
    // The line may be lent to the live trend's poll thread when lendable
    // is set: the in-process line belongs to no thread, and the port
    // library hands it from one thread to the other, so that only one
    // uses it at a time. A test that lends it runs that thread on its own
    // clock (GraphPollThread::SetPausesForTest); the others keep the
    // recording on the window's timer.
    bool lendable = false;
    bool canMove() const override { return lendable; }
    bool moveTo(QThread *) override { return lendable; }

    // Paced to a baud rate, an exchange lasts as long as on the line (the
    // request's bytes, the turnaround, the answer's bytes; a silent device
    // the link mode's first-byte wait), waited in slices with the port
    // library's keep-alive between them, as the serial port does.
    WirePace pace;
    // How a paced exchange spends its time on the line: by default the port
    // library's wait with its keep-alive (the real clock); a test on a
    // simulated clock advances that clock by the same milliseconds instead.
    std::function<void(int ms)> spend;
    // The result the next set-ups give (0: open as usual).
    int32_t setupResult = 0;
    // The device went away (an adapter pulled): an exchange on the open
    // port fails at once and closes it (PortLost), set-ups fail
    // (PortOpenFailed), as the serial port library does.
    bool gone = false;
    // The positioner restarted: a fresh device answers on the same line
    // from now on, and what the old one had not yet delivered is lost.
    void restartDevice(std::shared_ptr<SimDevice> fresh)
    {
        device_ = std::move(fresh);
        leftover_.clear();
        heldWhileFrozen_.clear();
        line_.clear();
        lineFreeAt_ = 0;
    }
    // The line's time in milliseconds: it advances by the simulated time
    // spent while spend is set, else with the real time; from one clock to
    // the other it goes on where it was.
    double lineNow() const;
    bool isOpen() const { return open_; }
    int openedPort() const { return port_; }
    PortLinkMode mode() const { return mode_; }
    int setups = 0;
    int exchanges = 0;
    int inputChecks = 0;
    std::vector<int> ports;

private:
    std::shared_ptr<SimDevice> device_;
    bool open_ = false;
    int port_ = -1;
    PortLinkMode mode_ = PortLinkMode::Rs232;
    std::vector<uint8_t> leftover_;
    std::vector<uint8_t> heldWhileFrozen_; // requests that came while the device was frozen

    struct LineByte {
        double at; // when it has arrived, line time
        uint8_t b;
    };
    std::deque<LineByte> line_;  // sent by the device, not yet taken, in order
    double lineFreeAt_ = 0;      // when the device has sent everything it sent so far
    double owedUntil_ = 0;       // an answer that did not come whole may arrive until then
    std::vector<uint8_t> owedHead_; // the part of that answer that came in time
    double spent_ = 0;           // simulated time spent (spend set)
    QElapsedTimer realClock_;
    // The clock the line's time followed when last read, the time then,
    // and what the line's time adds to that clock's reading.
    mutable bool spending_ = false;
    mutable double lastLineNow_ = 0;
    mutable double clockOffset_ = 0;

    // Puts what the device sent on the line from `from` on.
    void putOnLine(const std::vector<uint8_t> &bytes, double from, const std::optional<SimLineDelay> &delay);
    // Drops what the device still sends for an answer that timed out.
    double waitOutOwedAnswer(double now, const PortWaits &waits);
    // Spends the line's time from `from` until `until` (whole ms) and
    // moves `from` on by what it spent.
    void spendUntil(double &from, double until);
};

} // namespace sim
