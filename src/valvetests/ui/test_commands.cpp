/*
 * Mode switches, the set-point and the test command reach the positioner by two routes:
 * SendCommand writes directly and reports success, while the test command is built in the shared
 * gTestFrame and only requested from the acquisition manager. ImpostaManuale and ImpostaInServizio
 * work as a pair through gManualeDaTest: the first records which test switched the device, and the
 * second offers the way back only if that mark matches.
 */
#include "valvetests/ui/test_commands.h"

#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/cls_packet.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"

std::optional<int32_t> gManualeDaTest;
std::array<uint8_t, 6> gLongAddr{};
bool gLongAddrOk = false;
bool gDispositivoPerso = false;
bool gInServiceRefused = false;

static RunStateReset resetTestCommands([] {
    gManualeDaTest.reset();
    gLongAddr.fill(0);
    gLongAddrOk = false;
    gDispositivoPerso = false;
    gInServiceRefused = false;
});

namespace {
constexpr int16_t kParModo = 18; // program parameter: service mode
constexpr int16_t kCmdWriteByte = 132;
constexpr int16_t kCmdWriteLong = 130;
constexpr int32_t kCodeSetPoint = 129; // device code of the position set-point
constexpr int16_t kTries = 5;
} // namespace

bool ImpostaManuale(int32_t tipo)
{
    // The old mark goes before the mode is checked, so a device already in manual mode leaves no
    // mark and ImpostaInServizio will not offer to change it.
    gManualeDaTest.reset();
    if (GetCmbCfgParamValue(kParModo) == kModoManuale && !gDispositivoPerso)
        return true;
    if (MsgBoxMessage(QStringLiteral("System has to be in Manual Mode, put it?"), vbYesNo, QString()) != vbYes)
        return false;
    if (SendCommand(kCmdWriteByte, GetParCode(kParModo), QString::number(kModoManuale), kTries)) {
        gManualeDaTest = tipo;
        gDispositivoPerso = false;
        return true;
    }
    MsgBoxMessage(QStringLiteral("Impossible put system in manual mode"), vbCritical, QString());
    return false;
}

void NotaModoDispositivo(int16_t modo)
{
    if (modo == kModoInServizio)
        gManualeDaTest.reset();
}

void ImpostaInServizio(int32_t tipo)
{
    const int16_t modo = GetCmbCfgParamValue(kParModo);
    NotaModoDispositivo(modo);
    // With the mark at 2, a call with tipo 2 or 0 goes on to the question, and one with tipo 1
    // does not.
    const bool propria = gManualeDaTest && (tipo == 0 || tipo == *gManualeDaTest);
    if (!gAttSetupTune && modo != kModoInServizio && propria) {
        gInServiceRefused = false;
        if (MsgBoxMessage(QStringLiteral("Put System In Service?"), vbYesNo, QString()) == vbYes) {
            // A failed write keeps the mark, so a later call can ask again; a successful one
            // clears it.
            if (SendCommand(kCmdWriteByte, GetParCode(kParModo), QString::number(kModoInServizio), kTries))
                gManualeDaTest.reset();
            else
                MsgBoxMessage(QStringLiteral("Impossible put system in service mode"), vbCritical, QString());
        } else {
            gManualeDaTest.reset();
            gInServiceRefused = true;
        }
    }
    form<FrmGraf>().SetNormalView();
}

void ScriviSetPoint()
{
    int32_t sp = 0;
    try {
        // The set-point is sent in hundredths: a position of 45.5 becomes 4550.
        sp = CLng(double(gActPosition) * 100);
    } catch (const VbError &) {
        // a position no device reports; the write is left out
        return;
    }
    SendCommand(kCmdWriteLong, kCodeSetPoint, QString::number(sp), kTries);
}

void LeggiIndirizzoLungo()
{
    if (!gPacket)
        return;
    for (int i = 0; i < 6; ++i)
        gLongAddr[size_t(i)] = gPacket->GetReqLongAddressByte(i);
    gLongAddrOk = true;
}

bool ComponiComandoTest(uint8_t testCode, std::span<const uint8_t> payload)
{
    const size_t n = payload.size() + 1; // byte count: test code and payload
    // The fixed 16 bytes are 5 preamble, 1 delimiter, 5 address, 1 command, 1 byte count, 1
    // checksum and 2 closing zeros. A payload of 2 bytes gives n = 3 and a frame of 19 bytes.
    if (16 + n > gTestFrame.size())
        return false;
    LeggiIndirizzoLungo();
    gTestFrame.fill(0);
    size_t k = 0;
    for (int i = 0; i < 5; ++i)
        gTestFrame[k++] = 0xFF;
    gTestFrame[k++] = 0x82;
    // The mask clears bit 6, the burst mode bit of a HART long address, and leaves the master bit
    // above it as read.
    gTestFrame[k++] = uint8_t(gLongAddr[0] & 0xBF);
    for (size_t i = 1; i <= 4; ++i)
        gTestFrame[k++] = gLongAddr[i];
    gTestFrame[k++] = 152;
    gTestFrame[k++] = uint8_t(n);
    gTestFrame[k++] = testCode;
    for (uint8_t b : payload)
        gTestFrame[k++] = b;
    // The checksum is the XOR of everything from the delimiter at index 5 to the last payload
    // byte; the preamble is left out.
    uint8_t x = 0;
    for (size_t i = 5; i < k; ++i)
        x ^= gTestFrame[i];
    gTestFrame[k++] = x;
    gTestFrame[k++] = 0;
    gTestFrame[k++] = 0;
    gTestFrameLen = uint8_t(k);
    return true;
}

bool InviaComandoTest(uint8_t testCode, std::span<const uint8_t> payload)
{
    if (!ComponiComandoTest(testCode, payload))
        return false;
    form<FrmGrafMng>().SetTestCommandReq();
    return true;
}
