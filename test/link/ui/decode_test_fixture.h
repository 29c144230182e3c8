// Shared by the answer decoder tests: a port backend that answers each
// request with the next scripted reply, builders of answer frames and of
// their payload bytes, and a fixture that runs one whole exchange through
// the packet object (Prepare, Complete, SendRec) so that the decoder sees
// exactly what it sees in use.
#pragma once

#include "common/msg_box_mng.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "platform/nm_conv.h"
#include "platform/port_library.h"
#include "test_support.h"
#include "support/hart_frames.h"

#include <QString>
#include <cstring>
#include <deque>
#include <vector>

using Bytes = std::vector<uint8_t>;

class ScriptedBackend : public PortBackend {
public:
    std::deque<Bytes> replies;  // answered in order; none left: no byte received
    std::vector<Bytes> requests; // every frame sent

    int32_t portList(uint8_t *, int16_t *count) override
    {
        *count = 0;
        return 0;
    }
    int32_t setup(int32_t, PortLinkMode) override { return 0; }
    int32_t sendReceive(const uint8_t *tx, int32_t txLen, uint8_t *rx, int32_t *rxCount, int32_t capacity) override
    {
        requests.emplace_back(tx, tx + txLen);
        *rxCount = 0;
        if (replies.empty())
            return 0;
        Bytes r = replies.front();
        replies.pop_front();
        const int n = std::min<int>(int(r.size()), capacity);
        std::memcpy(rx, r.data(), size_t(n));
        *rxCount = n;
        return 0;
    }
    int32_t close() override { return 0; }
};

// A short-frame answer at polling address 0: preambles, 0x06, the address,
// the command, the byte count, response code, device status, payload and
// the checksum.
inline Bytes answerFrame(uint8_t cmd, const Bytes &payload, uint8_t respCode = 0, uint8_t status = 0)
{
    return hart_frames::shortAnswer(cmd, hart_frames::answerData(respCode, status, payload));
}

// Payload pieces, most significant byte first.
inline Bytes be16(int v) { return {uint8_t((v >> 8) & 0xFF), uint8_t(v & 0xFF)}; }
inline Bytes be32(int32_t v)
{
    const uint32_t u = uint32_t(v);
    return {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
}
inline Bytes beSingle(float f)
{
    std::array<uint8_t, 4> b{};
    getBytesSingleIeeeINV(f, b);
    return {b.begin(), b.end()};
}
// HART packed ASCII of a text whose length is a multiple of 4.
inline Bytes packed(QString text)
{
    std::array<uint8_t, 60> b{};
    const int n = clsPacket::PackAscii(0, uint8_t(text.size()), text, 0, b);
    return {b.begin(), b.begin() + n};
}
inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const Bytes &p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

class DecodeTest : public NmqzTest {
protected:
    ScriptedBackend *port = nullptr;
    ScriptedMsgBox boxes; // any message box is recorded, never shown

    void SetUp() override
    {
        NmqzTest::SetUp();
        auto backend = std::make_unique<ScriptedBackend>();
        port = backend.get();
        setPortBackend(std::move(backend));
        gModCom = 0;
        gPacket = std::make_unique<clsPacket>();
        installAnswerDecoder();
    }
    void TearDown() override
    {
        gPacket.reset();
        setPortBackend(nullptr);
        NmqzTest::TearDown();
    }

    // One exchange of cmd whose answer is reply; returns the packet's error.
    int exchange(int16_t cmd, const Bytes &reply, int32_t param = 0, const QString &data = QString())
    {
        port->replies.push_back(reply);
        return exchangeQueued(cmd, param, data);
    }
    int exchangeQueued(int16_t cmd, int32_t param = 0, const QString &data = QString())
    {
        gPacket->Prepare(cmd, param, data);
        gPacket->Complete(cmd, QStringLiteral("0"), false);
        gPacket->SendRec(cmd, QStringLiteral("0"), false);
        return gPacket->GetError();
    }
    // The command number of each request sent, in order.
    std::vector<int> commandsSent() const
    {
        std::vector<int> r;
        for (const Bytes &f : port->requests) {
            size_t i = 0;
            while (i < f.size() && f[i] == 0xFF)
                ++i;
            const size_t at = i + (i < f.size() && f[i] == 0x82 ? 6 : 2);
            r.push_back(at < f.size() ? f[at] : -1);
        }
        return r;
    }
    // The answer of a parameter command: code, then the value bytes.
    int paramAnswer(uint8_t cmd, int code, const Bytes &value, uint8_t respCode = 0)
    {
        return exchange(cmd, answerFrame(cmd, cat({be16(code), value}), respCode), code,
                        cmd == 128 || cmd == 130 || cmd == 132 ? QStringLiteral("0") : QString());
    }
};
