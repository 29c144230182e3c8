// The serial port library of the device link: open a port in one of the
// two link modes, exchange one HART request and its answer, close the port,
// list the ports present.
//
// Port numbers. The tool names ports "COM"n. The settings section "Ports"
// maps each number to a device path ("COM7=/dev/ttyUSB0"). A serial port
// that the system enumerates and that has no number yet gets the lowest
// free number (1 to 255) and the mapping is written to the section, so a
// number stays with its device; the same mapping is noted under
// "Ports/Found" ("Found/COM1=/dev/ttyS0"), which tells a number the library
// gave from one the user set up. A number whose configured path exists is
// listed even when the system does not enumerate it (a pseudo-terminal, a
// symbolic link made by a udev rule).
//
// Line settings.
// - HART modem link (ESetupPortHart): 1200 baud, 8 data bits, odd parity,
//   1 stop bit, no flow control. Request-to-send is raised while the
//   request is sent (it keys the modem's carrier) and dropped once the last
//   byte has left the port, so the modem listens for the answer.
// - Direct RS232 link (ESetupPort): 57600 baud, 8 data bits, odd parity,
//   1 stop bit, no flow control; RTS and DTR are left raised.
// On a pseudo-terminal (the simulated positioner) a line setting or a
// modem-control request that the terminal does not support is tolerated;
// on any other port it fails the set-up (result 7).
//
// One exchange (ESendReceiveCom). Stale input is discarded, the whole
// request is sent (the two trailing zero bytes of a frame included: they
// keep the modem's carrier up until the checksum has left), then the answer
// is collected until a complete frame has arrived. With nothing to send
// (transmit length 0) the call only receives: the next frame a streaming
// device sends, starting with the bytes that followed the frame delivered
// by the previous call. A complete frame is: at least two 0xFF
// preambles, a delimiter (bit 7 set: a five-byte address follows, else one
// byte), the command, the byte count, that many data bytes and the checksum.
// Bytes before the preambles are skipped as line noise. The wait ends
//   - at once when a complete frame is in (result 0; the bytes up to its
//     checksum are delivered), or
//   - when no byte has arrived within the first-byte wait after the request
//     left, or the line has stayed quiet for the gap time after the last
//     byte, or the overall bound has passed (result 2, the bytes received so
//     far are delivered).
// These waits are the line's: when the program was away longer than a
// wait (a keep-alive call that paints, a thread woken late) and bytes came
// meanwhile, the line spoke, and the wait goes on from when they were read.
// So is the gap in the middle of a frame: this PC may hold back bytes the
// line carried in time (a loaded system, a converter, a simulator that
// runs late) and deliver them together later. Once nothing has come for
// the gap, the exchange waits on while bytes delivered then could still
// have been on the line in time, and bytes that come are judged by the
// line's time: when the count of bytes since the answer's first is more
// than the line could have brought with a pause of the gap among them,
// the line never paused, and the answer goes on; otherwise (a device that
// stopped mid-frame) the exchange ends as above, and what came after the
// pause is part of the answer still owed.
// Waits: HART modem link 1000 ms first byte, 100 ms gap, 3000 ms overall;
// direct link 300 ms first byte, 30 ms gap, 600 ms overall.
// An answer that did not come whole may still be on its way (a device that
// answers late, a converter or a loaded PC that delivers it in pieces).
// Before the next request goes out, the line is given the rest of that
// exchange's overall bound, counted from its request and across a close and
// a new set-up of the port: what arrives meanwhile is read and dropped, and
// the wait ends early once whole frames have come and the line has stayed
// quiet for the gap time (the part of the answer that came in time and the
// rest that follows it make one frame). So one try of an exchange takes at most the
// overall bound, and a late answer is never taken for the next request.
//
// The limit argument (callers pass 200) is the highest index of the
// caller's receive buffer: at most limit + 1 bytes are written (201 with
// 200). When more bytes arrive before the frame is complete, the buffer is
// filled up to its end and the result is 3.
//
// A port whose device went away (an adapter pulled, the simulated
// positioner ended) fails its writes and reads at once. Such an error ends
// the exchange at once with result 10, and the library closes the port:
// a closed port raises no further events, so nothing spins on a dead line,
// and later exchanges give 4 until the port is set up again.
//
// Keeping the program alive. A HART modem exchange lasts a few hundred
// milliseconds, a silent device a second per try. None of the library's
// waits blocks for more than kPortKeepAliveMs at a time: between slices it
// calls the installed PortWaitHandler's keepAlive (the windows install one
// that repaints; see docs/architecture.md). The serial port's one fixed
// wait, the request's own time on the line before RTS drops, is waited in
// slices too, up to its last kPortRtsGuardMs. On a pseudo-terminal the
// line is instant; the simulated positioner, paced to a baud rate, adds
// the request's wire time to its answer, so the whole time a user waits
// is still spent inside these waits.
//
// An exchange never starts inside another: ESendReceiveCom called while
// one waits (from something the keep-alive ran) gives 2 with nothing
// received and touches neither the port nor the open exchange.
//
// Lending the port to a thread. A caller that exchanges from a thread of
// its own (the live trend's polls, which must not wait behind the
// windows' painting) borrows the open serial port with lendPort. Every
// entry point called from another thread first takes the port back: it
// runs the lender's reclaim, which ends the borrower's exchanges and has
// it call givePortBack before it returns. Keep-alive calls and the wait
// handler belong to the application's thread: a borrower's waits call
// neither, and an exchange under way on one thread does not hold up the
// other's (none can reach the port while it is lent elsewhere). The lender
// waits for the borrower's exchange with portWaitUntil, which counts as an
// exchange under way on the lender's thread: the windows are kept alive as
// in one, and nothing the keep-alive runs reaches the port meanwhile
// (ESendReceiveCom and EInputWaiting give 2, the set-ups and EClosePort
// give 2 and touch nothing while the port is still lent, the port is not
// lent again, and no reclaim runs inside the wait).
//
// What has arrived without waiting (EInputWaiting). A device that streams
// frames by itself may have sent several since the last receive: the
// caller reads on while complete frames are waiting, so it never waits for
// a frame that has not come. The call takes what the line holds now into
// the library's buffer (the bytes a receive-only exchange starts with) and
// reports that buffer: its byte count and how many complete frames follow
// one another from its start (each as a receive-only exchange would
// deliver it). It never waits and calls no keep-alive. Results: 0; 4 no port
// is open; 9 an argument is missing; 10 the port failed (and was closed);
// 2 with nothing reported while an exchange waits.
//
// Stopping a thread's exchanges. A thread that exchanges on its own (the
// live trend's polls) names a stop flag with setPortStopRequest; once
// another thread raises it, an exchange of that thread that waits on a
// silent line ends at the next slice of its wait: one whose answer has not
// started as an answer that did not come whole (result 2, the answer still
// owed as above), one still waiting for an earlier answer before its
// request goes out with result 11 and nothing sent (the earlier answer
// stays owed). An answer under way is still taken whole, or until the line
// stays quiet for the gap.
//
// Results: 0 success; 2 the wait ended without a complete answer; 3 more
// bytes arrived than fit; 4 no port is open; 5 the port number has no
// device (not configured and not found); 6 the port could not be opened
// (missing, busy or no permission); 7 a line setting was refused; 8 the
// request could not be sent in time; 9 an argument is out of range; 10
// the port failed while sending or receiving and was closed; 11 stopped
// before the request went out.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QThread;

enum PortResult : int32_t {
    PortOk = 0,
    PortTimeout = 2,
    PortOverflow = 3,
    PortNotOpen = 4,
    PortUnknown = 5,
    PortOpenFailed = 6,
    PortSettingsFailed = 7,
    PortWriteFailed = 8,
    PortBadArgument = 9,
    PortLost = 10,
    PortStopped = 11,
};

enum class PortLinkMode { Rs232, HartModem };

// Why the last set-up of a port gave 6 (PortOpenFailed): the device is
// missing, another program holds the port (a serial port library keeps a
// port to one program at a time), or the user may not use it.
enum class PortOpenFailure { None, Missing, InUse, NoPermission };
PortOpenFailure EPortOpenFailure();

// Port numbers present, at most 101, each below 256, in increasing order.
int32_t EPortList(uint8_t *ports, int16_t *count);
int32_t ESetupPort(int32_t portNumber);
int32_t ESetupPortHart(int32_t portNumber);
int32_t ESendReceiveCom(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t limit);
int32_t EClosePort();
int32_t EInputWaiting(int32_t *bytes, int32_t *frames);

// Length of the complete answer frame at the start of bytes[0..len), noise
// before the preambles included; 0 while the frame is not complete. A
// frame whose byte count is above 200 is never complete.
int frameCompleteLength(const uint8_t *bytes, int len);
// While that frame is not complete, the fewest bytes still to come before
// it can be (what its header announces once it has arrived); 0 once it is.
int frameBytesMissing(const uint8_t *bytes, int len);
// Complete frames one after the other from the start of bytes[0..len).
int completeFrames(const uint8_t *bytes, int len);

// The waits of a link mode (first byte, gap after the last byte, overall).
struct PortWaits {
    int firstByteMs;
    int gapMs;
    int overallMs;
};
PortWaits portWaits(PortLinkMode mode);

// Longest single blocking wait of the library between two keep-alive calls:
// half the gap allowed between the bytes of an answer on the direct link,
// so that the rest of an answer streaming in is slept through in one piece.
constexpr int kPortKeepAliveMs = 15;
// The end of a request's time on the line is waited in one piece, so that
// RTS drops on time even when a keep-alive call takes a while.
constexpr int kPortRtsGuardMs = 30;

// What runs while an exchange waits. Only one handler; not owned.
class PortWaitHandler {
public:
    virtual ~PortWaitHandler() = default;
    virtual void exchangeStarted() {}
    // Called at least every kPortKeepAliveMs while the exchange waits.
    virtual void keepAlive() {}
    virtual void exchangeEnded() {}
};
void setPortWaitHandler(PortWaitHandler *handler);
PortWaitHandler *portWaitHandler();
// Backends call this while they wait for the line.
void portKeepAlive();
// Waits ms milliseconds in slices, calling portKeepAlive between them.
void portWaitFor(int ms);
// Waits on the calling thread for what another thread does, as an exchange
// under way on this thread: slice is called until it returns true, each
// call a wait of at most kPortKeepAliveMs, with portKeepAlive between the
// calls and the wait handler told of the start and the end. No exchange of
// this thread starts meanwhile (see "Lending the port" above).
void portWaitUntil(const std::function<bool()> &slice);
// Whether an exchange is under way on the calling thread.
bool portExchangeInProgress();
// The flag that stops the calling thread's exchanges (see "Stopping a
// thread's exchanges" above); nullptr: none. Not owned.
void setPortStopRequest(const std::atomic<bool> *stop);

// When the calling thread's last exchange put its request on the line, on
// the tick count (GetTickCount): after the wait for an answer still owed
// (see above), which can last seconds on the modem. A recording times its
// exchanges from this, not from the call. Set when the exchange is asked
// for, and again by a backend that tells the library (portRequestGoesOut)
// as the request goes out; one that does not leaves the call's tick.
uint32_t portRequestTick();
// Backends call this as a request goes on the line, after any wait for an
// earlier answer.
void portRequestGoesOut();

// How the waits for an answer still owed (see above) have ended since the
// program started: the owed answer came whole and the line went quiet, or
// the exchange's overall bound passed first.
struct OwedAnswerWaits {
    int64_t completed = 0;
    int64_t boundPassed = 0;
};
OwedAnswerWaits owedAnswerWaits();

// What sits behind the library: the serial port, or a simulated device in
// tests. Arguments are checked by the library before they reach a backend.
class PortBackend {
public:
    virtual ~PortBackend() = default;
    // Port numbers the backend offers (at most 101, each 1..255).
    virtual int32_t portList(uint8_t *ports, int16_t *count) = 0;
    virtual int32_t setup(int32_t portNumber, PortLinkMode mode) = 0;
    // rx holds capacity bytes (limit + 1).
    virtual int32_t sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t capacity) = 0;
    // Closing a port that is not open does nothing.
    virtual int32_t close() = 0;
    // Why the last setup gave PortOpenFailed.
    virtual PortOpenFailure openFailure() const { return PortOpenFailure::None; }
    // The bytes a receive-only exchange would start with, taken from the
    // line without waiting, and the complete frames among them
    // (completeFrames). A backend that buffers nothing reports 0 and 0.
    virtual int32_t inputWaiting(int32_t *bytes, int32_t *frames)
    {
        *bytes = 0;
        *frames = 0;
        return PortOk;
    }
    // Hands the open port to another thread's use; false where it cannot.
    virtual bool canMove() const { return false; }
    virtual bool moveTo(QThread *thread)
    {
        (void)thread;
        return false;
    }
};

// Lends the open port to borrower (see above); reclaim runs on the thread
// that takes it back. False, with nothing lent, when no port is open or
// the backend is not a serial port (a simulated device in tests).
bool lendPort(QThread *borrower, std::function<void()> reclaim);
// Called on the borrowing thread once it is done with the port: the port
// belongs to the application's thread again.
void givePortBack();
// Whether the port is lent out now, and whether it could be (open, and a
// serial port).
bool portLent();
bool portLendable();
// Takes a lent port back to the calling thread (the entry points do this
// themselves).
void takePortBack();

// Installs a backend in place of the serial port (tests); nullptr puts the
// serial port back. The library takes ownership; the previous backend is
// closed and destroyed.
void setPortBackend(std::unique_ptr<PortBackend> backend);
PortBackend &portBackend();

// The serial-port backend's mapping of port numbers to device paths.
QString portDevicePath(int32_t portNumber);
// Whether the settings section "Ports" maps the number as the user set it
// up: mapped, and not the number the library gave a port it found (or the
// user has changed that mapping since).
bool isPortMappedByUser(int32_t portNumber);
// Whether a device path names a pseudo-terminal.
bool isPseudoTerminal(const QString &path);
