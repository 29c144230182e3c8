// The answer decoder, off screen: each input is one good answer that the
// packet object receives and hands to the decoder, which fills the main
// window's fields and the other windows and stores.
//
// Input: the command, the request's parameter (two bytes; the device code
// of a parameter command, the slot group of command 33), the response code
// (0 or, with bit 0 set, 8), the device status, then the answer's data
// after response code and status (at most 189 bytes, so that the frame fits
// the receive buffer). The frame around it
// is made here with a correct checksum, so every input reaches the decoder.
#include "fuzz_backend.h"
#include "fuzz_support.h"

#include "common/ui/forms.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"

#include <QApplication>
#include <memory>
#include <vector>

namespace {

fuzz::ReplyBackend *port = nullptr;

// The longest data after response code and status whose frame (five
// preambles, delimiter, address, command, byte count, response code,
// status, data, checksum) fits the 201 bytes of the receive buffer.
constexpr size_t kMaxPayload = 201 - 12;

std::vector<uint8_t> answerFrame(uint8_t cmd, uint8_t respCode, uint8_t status, const QByteArray &payload)
{
    std::vector<uint8_t> f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x80, cmd, uint8_t(payload.size() + 2), respCode, status};
    f.insert(f.end(), payload.begin(), payload.end());
    uint8_t x = 0;
    for (size_t i = 5; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(x);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(fuzz::appArgc(*argc), *argv);
    (void)app;
    fuzz::usePrivateFolders();
    port = &fuzz::installReplyBackend();
    gModCom = 0;
    gPacket = std::make_unique<clsPacket>();
    installAnswerDecoder();
    form<frmMain>(); // the main window installs the decoder's services
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t cmd = in.byte();
    const int32_t param = in.u16();
    const uint8_t respCode = (in.byte() & 1) ? 8 : 0;
    const uint8_t status = in.byte();
    QByteArray payload = in.bytes(kMaxPayload);
    // A parameter answer names the parameter asked for (one naming another
    // is refused before the decoder, as an answer to another request).
    if (cmd >= 128 && cmd <= 135 && payload.size() >= 2) {
        payload[0] = char((param >> 8) & 0xFF);
        payload[1] = char(param & 0xFF);
    }

    const bool write = cmd == 128 || cmd == 130 || cmd == 132;
    gBloccoEventi = false;
    gPacket->Prepare(cmd, param, write ? QStringLiteral("0") : QString());
    gPacket->Complete(cmd, QStringLiteral("0"), false);
    port->reply = answerFrame(cmd, respCode, status, payload);
    gPacket->SendRec(cmd, QStringLiteral("0"), false);

    // The answer was decoded, or a run-time error of the decoder was caught
    // by the exchange; nothing but the tool's own run-time errors escapes.
    const int16_t e = gPacket->GetError();
    FUZZ_CHECK(e == 0 || e == 9);
    if (e == 9)
        FUZZ_CHECK(gPacket->GetErrorCode() != 51);
    FUZZ_CHECK(!gBloccoEventi);
    fuzz::endInput();
    return 0;
}
