#include "link/serial_wrapper.h"

#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "link/cls_packet.h"
#include "link/hart_frame_rec.h"
#include "link/line_turns.h"
#include "link/link_state.h"
#include "common/util.h"
#include "platform/port_library.h"

#include <algorithm>
#include <array>
#include <vector>

int32_t SetupPort(int32_t portNumber)
{
    // A line set up anew may be another line: its turns are measured anew.
    forgetLineTurns();
    return gModCom == 1 ? ESetupPortHart(portNumber) : ESetupPort(portNumber);
}

// Answers of other requests passed over in one exchange: one per try of
// a request that timed out, so a whole transaction's worth.
constexpr int kOtherAnswersPassedOver = 4;

// A request whose answer did not come whole: it may still come, ahead of
// the answers to the requests after it. After as many good answers as an
// exchange can pass over, it can no longer be mistaken for one.
struct OwedAnswer {
    std::vector<uint8_t> request;
    int answersSince = 0;
};

// Those owed since the line was last found quiet, oldest first.
static std::vector<OwedAnswer> &owedRequests()
{
    static std::vector<OwedAnswer> requests;
    return requests;
}

static const RunStateReset resetOwedRequests([] {
    takePortBack(); // a thread that borrowed the port may still use them
    owedRequests().clear();
});

// Reads the frame that follows on the line in place of the one in rx. The
// one in rx stays when no whole frame follows, or when onlyOwn and the next
// one is not this request's. Returns the receive's result.
static int32_t readOn(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &count,
                      int32_t limit, bool onlyOwn)
{
    std::array<uint8_t, 256> held{};
    const int32_t kept = std::clamp<int32_t>(count, 0, int32_t(std::min(held.size(), rx.size())));
    std::copy_n(rx.begin(), kept, held.begin());
    int32_t next = 0;
    const int32_t r = ESendReceiveCom(tx.data(), 0, rx.data(), &next, limit);
    const bool whole = r == PortOk && frameCompleteLength(rx.data(), std::clamp<int32_t>(next, 0, limit + 1)) > 0;
    if (whole && (!onlyOwn || AnswerBelongsToRequest(tx.data(), txLen, rx.data(), next)))
        count = next;
    else
        std::copy_n(held.begin(), kept, rx.begin());
    return r;
}

static bool portGone(int32_t r) { return r == PortLost || r == PortNotOpen; }

static int32_t exchange(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                        int32_t limit)
{
    rxCount = 0;
    if (rx.empty() || txLen < 0 || size_t(txLen) > tx.size())
        return PortBadArgument;
    limit = std::clamp<int32_t>(limit, 0, int32_t(rx.size()) - 1);
    // Asked for while an exchange of this thread waits (or its wait for the
    // thread the port is lent to): refused, as the port library refuses it,
    // and nothing noted as owed; the requests owed may belong to the
    // borrower meanwhile.
    if (portExchangeInProgress())
        return PortTimeout;
    // A thread the port is lent to keeps these counts and the requests
    // owed: it hands them over with the port.
    takePortBack();
    int32_t count = 0;
    const int64_t cameWhole = owedAnswerWaits().completed;
    const int64_t passedBound = owedAnswerWaits().boundPassed;
    const uint32_t sent = GetTickCount();
    const int32_t r = ESendReceiveCom(tx.data(), txLen, rx.data(), &count, limit);
    // The turn of a request answered at once by its own whole answer, with
    // no wait for an earlier answer before it, is the line's own.
    if (r == PortOk && txLen > 0 && count > 0 && owedAnswerWaits().completed == cameWhole &&
        owedAnswerWaits().boundPassed == passedBound && frameCompleteLength(rx.data(), count) > 0 &&
        AnswerBelongsToRequest(tx.data(), txLen, rx.data(), count))
        noteLineTurn(txLen + count, ElapsedMs(sent));
    auto &owed = owedRequests();
    // Before this request went out, the port waited for the rest of the
    // last answer that did not come whole, and it came: that answer has
    // been read and dropped, so its request is owed nothing any more.
    if (owedAnswerWaits().completed > cameWhole && !owed.empty())
        owed.pop_back();
    if (r == PortOk && txLen > 0) {
        // An answer that belongs to another request (the late answer to an
        // earlier one, still on the line) is passed over: the answer to
        // this request follows it. When none follows, the other answer is
        // handed on as it came, and the parser refuses it.
        for (int passed = 0;
             passed < kOtherAnswersPassedOver && !AnswerBelongsToRequest(tx.data(), txLen, rx.data(), count);
             ++passed) {
            const int32_t next = readOn(tx, txLen, rx, count, limit, false);
            if (portGone(next))
                return next;
            if (next != PortOk)
                break;
        }
        // Requests whose answers never came whole may still be answered,
        // in their order, before this one. Where such an answer looks like
        // the answer to another request than its own (the event log's
        // reads of one slot after another), the last of this request's
        // frames to come before the line stays quiet for a first-byte wait
        // is its answer. The same request asked again gets the same answer
        // from either.
        const bool mistakable = std::any_of(owed.begin(), owed.end(), [&](const OwedAnswer &o) {
            return AnswersLookAlike(o.request.data(), int(o.request.size()), tx.data(), txLen) &&
                   !std::equal(o.request.begin(), o.request.end(), tx.begin(), tx.begin() + txLen);
        });
        if (mistakable) {
            owed.clear();
            for (int more = 0; more < kOtherAnswersPassedOver; ++more) {
                const int32_t next = readOn(tx, txLen, rx, count, limit, true);
                if (portGone(next))
                    return next;
                if (next != PortOk)
                    break;
            }
        } else {
            for (OwedAnswer &o : owed)
                ++o.answersSince;
            std::erase_if(owed, [](const OwedAnswer &o) { return o.answersSince >= kOtherAnswersPassedOver; });
        }
    }
    if (txLen > 0 && r == PortTimeout) {
        if (owed.size() >= size_t(kOtherAnswersPassedOver))
            owed.erase(owed.begin());
        owed.push_back({std::vector<uint8_t>(tx.begin(), tx.begin() + txLen)});
    } else if (portGone(r)) {
        owed.clear();
    }
    rxCount = std::clamp<int32_t>(count, 0, limit + 1);
    return r;
}

int32_t ExchangeOnLine(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                       int32_t limit)
{
    return exchange(tx, txLen, rx, rxCount, limit);
}

uint32_t RequestTickSince(uint32_t called)
{
    const uint32_t tick = portRequestTick();
    return int32_t(tick - called) > 0 ? tick : called;
}

int32_t SendReceiveComResult(int32_t result, int32_t rxCount)
{
    // A port that failed or is closed is not a silent device: its result
    // goes through, so that the link reopens the port.
    if (portGone(result)) {
        gCommOk = false; // the communication LED shows it at once
        return result;
    }
    return rxCount == 0 ? 1 : result;
}

int32_t SendReceiveCom(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                       int32_t limit)
{
    const int32_t r = exchange(tx, txLen, rx, rxCount, limit);
    return SendReceiveComResult(r, rxCount);
}

int32_t SendReceiveComHart(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                           int32_t limit, int16_t /*mode*/)
{
    const int32_t r = exchange(tx, txLen, rx, rxCount, limit);
    gCommOk = false;
    return r;
}

int32_t ClosePort()
{
    EClosePort();
    return 0;
}

int32_t NoOpTimes(int16_t &, int16_t &) { return 0; }

QString PortNotOpenedWords(int32_t port, PortOpenFailure why)
{
    const QString name = QStringLiteral("COM") + QString::number(port);
    switch (why) {
    case PortOpenFailure::Missing:
        return QStringLiteral("port ") + name +
               QStringLiteral(" is gone from the PC (its adapter or cable was removed)");
    case PortOpenFailure::InUse: return QStringLiteral("port ") + name + QStringLiteral(" is held by another program");
    case PortOpenFailure::NoPermission: return QStringLiteral("no permission to open port ") + name;
    case PortOpenFailure::None: break;
    }
    return QStringLiteral("Error on port characteristics setting (") + QString::number(port) + QStringLiteral(")");
}

// The failure ApriPorta said last, until the port opens: the link's quiet
// reopening meets it at every polling cycle while an adapter is gone.
static QString &lastPortFailureSaid()
{
    static QString said;
    return said;
}

static const RunStateReset resetLastPortFailure([] { lastPortFailureSaid().clear(); });

QString PortFailureSaid() { return lastPortFailureSaid(); }

void ApriPorta(bool showError)
{
    gPortHandle = -1;
    if (gPortCom >= 1) {
        gPortHandle = SetupPort(gPortCom);
        if (gPortHandle != 0) {
            const PortOpenFailure why = EPortOpenFailure();
            ClosePort();
            gPortHandle = -1;
            QString words = PortNotOpenedWords(gPortCom, why);
            words[0] = words[0].toUpper();
            if (showError || words != lastPortFailureSaid())
                SegnalaErrore(words, 16, QString(), false, false, showError);
            lastPortFailureSaid() = words;
        } else {
            lastPortFailureSaid().clear();
        }
    }
    if (gPacket)
        gPacket->SetPortHandle(gPortHandle);
}

bool ReopenPortQuietly()
{
    ClosePort();
    if (SetupPort(gPortCom) != 0) {
        ClosePort();
        return false;
    }
    gPortHandle = 0;
    if (gPacket)
        gPacket->SetPortHandle(gPortHandle);
    return true;
}

std::vector<int> PortNumbersPresent()
{
    std::array<uint8_t, 101> buf{};
    int16_t count = 0;
    EPortList(buf.data(), &count);
    std::vector<int> ports;
    for (int i = 0; i < std::clamp<int>(count, 0, int(buf.size())); ++i)
        ports.push_back(buf[size_t(i)]);
    return ports;
}

int MissingMappedPort(int port, const std::vector<int> &present)
{
    if (port < 1 || port > 255 || std::find(present.begin(), present.end(), port) != present.end())
        return -1;
    return portDevicePath(port).isEmpty() ? -1 : port;
}
