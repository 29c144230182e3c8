// Received answer frames: the byte-wise frame parser of the receive record,
// the port library's test for a complete frame, and the packet object
// completing one exchange with the bytes as its answer.
//
// Input: the requested command, a flag byte (bit 0 long-address request,
// bit 1 HART modem link, bit 2 a receive count taken from the next four
// bytes instead of the frame's length, bits 3-4 the port result 0, 2, 3 or
// another), the polling address, then the received bytes.
#include "fuzz_backend.h"
#include "fuzz_support.h"

#include "link/cls_packet.h"
#include "link/hart_frame_rec.h"
#include "mainwin/run_state.h"

#include <algorithm>

namespace {

fuzz::ReplyBackend *port = nullptr;

bool oneOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    port = &fuzz::installReplyBackend();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const int16_t cmd = in.byte();
    const uint8_t flags = in.byte();
    const uint8_t pollingAddress = in.byte() & 0x3F;
    const bool longAddress = flags & 1;
    const int32_t forcedCount = (flags & 4) ? int32_t(in.u32()) : 0;
    const QByteArray bytes = in.rest();
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int len = int(bytes.size());

    // The parser of the receive record, over what fits in it (or over any
    // receive count the record's owner left).
    HartFrameRec rec;
    const int kept = std::min(len, int(rec.RxBuf.size()));
    std::copy(b, b + kept, rec.RxBuf.begin());
    rec.RxCount = (flags & 4) ? forcedCount : kept;
    ParseFrameRx(rec, cmd);
    FUZZ_CHECK(oneOf(rec.ErrCode, {-1, 0, 1, 4, 5, 6, 7}));
    if (rec.ErrCode == 0 || rec.ErrCode == 1) {
        FUZZ_CHECK(rec.ByteCount <= 200);
        FUZZ_CHECK((rec.ErrCode == 0) == (rec.RespCode == 0 || rec.RespCode == 8));
    }

    // A frame the port library calls complete is never "incomplete" for the
    // parser, when it fits the receive buffer.
    const int complete = frameCompleteLength(b, len);
    FUZZ_CHECK(complete >= 0 && complete <= len);
    if (complete > 0 && complete <= int(rec.RxBuf.size())) {
        HartFrameRec whole;
        std::copy(b, b + complete, whole.RxBuf.begin());
        whole.RxCount = complete;
        ParseFrameRx(whole, cmd);
        FUZZ_CHECK(whole.ErrCode != -1);
    }

    // The packet object: request, frame, exchange, parse.
    gModCom = (flags & 2) ? 1 : 0;
    clsPacket packet;
    packet.SetPortHandle(0);
    packet.Prepare(cmd, 0, QString()); // a command without a request layout fails here; the frame is still made
    packet.Complete(cmd, QString::number(pollingAddress), longAddress);
    FUZZ_CHECK(packet.TxLen() <= packet.TxBuf().size());
    static const int32_t results[] = {0, 2, 3, 8};
    port->reply.assign(b, b + len);
    port->result = results[(flags >> 3) & 3];
    packet.SendRec(cmd, QString::number(pollingAddress), longAddress);
    const int16_t e = packet.GetError();
    FUZZ_CHECK(oneOf(e, {-1, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
    if (e == 0)
        FUZZ_CHECK(packet.GetResponseCode() == 0 || packet.GetResponseCode() == 8);
    // Whatever arrived, the long address stays readable and in range.
    for (int i = 0; i < 6; ++i)
        (void)packet.GetReqLongAddressByte(i);
    if (port->result == 0 && complete > 0 && complete <= int(rec.RxBuf.size()) && e != 9 && e != 10)
        FUZZ_CHECK(e != -1);
    fuzz::endInput();
    return 0;
}
