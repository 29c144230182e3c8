// The frame of the answer decoder (common head and end, dispatch by
// command) and the answers of the identity and link commands, the HART
// message, tag, descriptor and date, the dynamic-variable assignment and
// the device clock.
#include "link/ui/decode_response.h"

#include "common/ui/forms.h"
#include "common/util.h"
#include "common/vb.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dyn_var.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/ui/decode_internal.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "params/sw_version.h"
#include "platform/nm_conv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <optional>

DecoderHooks &decoderHooks()
{
    static DecoderHooks hooks;
    return hooks;
}

// Tests start without any hook installed.
static const RunStateReset reset_decoderHooks([] { decoderHooks() = {}; });

namespace {

// The identifier of the device whose own serial number the display shows
// (none until parameter 49 is read).
std::optional<uint32_t> &serialOwner()
{
    static std::optional<uint32_t> owner;
    return owner;
}

const RunStateReset resetSerialOwner([] { serialOwner().reset(); });

AnswerData takeAnswer(const clsPacket &packet)
{
    AnswerData a;
    const HartFrameRec &rx = packet.Rx();
    a.cmd = rx.Cmd;
    a.byteCount = std::min<int>(rx.ByteCount, 200);
    a.data = rx.Data;
    a.reqCount = std::min<int>(packet.ReqCount(), int(a.reqData.size()));
    a.reqData = packet.ReqData();
    return a;
}

// Commands 0, 11 and 21: the HART identity answer.
void decodeIdentity(clsPacket &packet, const AnswerData &a)
{
    if (!a.has(13))
        return;
    packet.SetNPreambleTx(a.byte(5));
    frmAbout &about = form<frmAbout>();
    about.THARTRevision->setText(Format(a.byte(6), QStringLiteral("0.0"), true));
    gHartRev = a.byte(6);
    about.TDeviceRevision->setText(QString::number(a.byte(7)));
    // The identifier stands in for the serial number until the device's
    // own is read; once read, answers of the same device leave it (the
    // field shows it in hexadecimal, which is seldom a number). Another
    // device's answer shows that device's identifier.
    frmMain &m = form<frmMain>();
    const uint32_t id = uint32_t(a.byte(11)) << 16 | uint32_t(a.byte(12)) << 8 | uint32_t(a.byte(13));
    if (serialOwner() == id)
        return;
    if (!IsNumeric(m.TCfg_Param(49)->text())) {
        serialOwner().reset();
        ShowSerialNumber(double(id));
    }
}

// Commands 12 and 17: the HART message.
void decodeMessage(const AnswerData &a)
{
    if (a.byteCount < 26)
        return;
    const QString text = unpackText(a, 2, 24);
    if (text.size() != 32)
        return;
    frmMain &m = form<frmMain>();
    m.txtHARTMessage->setText(text);
    m.LbMessage->setText(text);
}

// Commands 13 and 18: tag, descriptor and date, each only after the one
// before it succeeded.
void decodeTagDescDate(const AnswerData &a)
{
    if (a.byteCount < 23)
        return;
    frmMain &m = form<frmMain>();
    const QString tag = unpackText(a, 2, 6);
    if (tag.size() != 8)
        return;
    m.txtHARTTag->setText(tag);
    m.LbTag->setText(tag);
    const QString desc = unpackText(a, 8, 12);
    if (desc.size() != 16)
        return;
    m.txtHARTDesc->setText(desc);
    m.LbDesc->setText(desc);
    m.txtHARTDate->setText(Format(a.byte(21), QStringLiteral("00")) + QLatin1Char('/') +
                           Format(a.byte(20), QStringLiteral("00")) + QLatin1Char('/') +
                           Format(a.byte(22) + 1900, QStringLiteral("0000")));
}

// Command 90: the device clock.
void decodeClock(const AnswerData &a)
{
    if (!a.has(7))
        return;
    frmMain &m = form<frmMain>();
    m.TxtDate->setText(Format(a.byte(3), QStringLiteral("00")) + QLatin1Char('/') +
                       Format(a.byte(2), QStringLiteral("00")) + QLatin1Char('/') +
                       Format(a.byte(4) + 1900, QStringLiteral("0000")));
    // Units of 8 ms (the last byte, 1/32 ms, is below the resolution shown).
    const double t = double(a.byte(5)) * 65536.0 + double(a.byte(6)) * 256.0 + double(a.byte(7));
    const int64_t s = int64_t(roundHalfEven(t / 125.0));
    const int64_t h = s / 3600;
    const int64_t mi = (s - 3600 * h) / 60;
    const int64_t sec = s - 3600 * h - 60 * mi;
    m.txtTime->setText(Format(double(h), QStringLiteral("00")) + QLatin1Char(':') +
                       Format(double(mi), QStringLiteral("00")) + QLatin1Char(':') +
                       Format(double(sec), QStringLiteral("00")));
    m.TxtDate->setVisible(true);
    m.txtTime->setVisible(true);
    if (auto *caption = m.findChild<QLabel *>(QStringLiteral("LbDateTime")))
        caption->setVisible(true);
    m.CmdSendDate->setVisible(true);
    if (QWidget *box = m.CmdSendDate->parentWidget(); box && box != &m)
        box->setVisible(true);
}

void dispatch(clsPacket &packet, const AnswerData &a)
{
    switch (a.cmd) {
    case 0:
    case 11:
    case 21:
        decodeIdentity(packet, a);
        break;
    case 3:
        DecodeDynVarAnswer(a);
        break;
    case 6:
        if (a.has(2)) {
            form<frmMain>().txtPollingAddress->setText(QString::number(a.byte(2)));
            // The next command identifies the device anew at its new address.
            packet.ResetRequestLongAddress();
        }
        break;
    case 7:
        if (a.has(2))
            form<frmMain>().txtPollingAddress->setText(QString::number(a.byte(2)));
        break;
    case 12:
    case 17:
        decodeMessage(a);
        break;
    case 13:
    case 18:
        decodeTagDescDate(a);
        break;
    case 33:
        DecodeDevVarAnswer(a);
        break;
    case 48:
        DecodeStatusAnswer(a);
        break;
    case 50:
        form<frmDynVar>().MostraAssegnamento(a.received());
        break;
    case 90:
        decodeClock(a);
        break;
    case 128:
    case 129:
    case 130:
    case 131:
    case 132:
    case 133:
    case 135:
        DecodeParamAnswer(packet, a);
        break;
    case 160:
        DecodeFastCaptureSample(a);
        break;
    default: // 150 and every other command: only the head and end
        break;
    }
}

} // namespace

int32_t AnswerData::u16(int i) const
{
    int32_t r = 0;
    getUShortIeeeINV(bytesAt(data, i), r);
    return r;
}

int16_t AnswerData::s16(int i) const
{
    int16_t r = 0;
    getShortIeeeINV(bytesAt(data, i), r);
    return r;
}

double AnswerData::s32(int i) const
{
    double r = 0;
    getLongDIeeeINV(bytesAt(data, i), r);
    return r;
}

float AnswerData::single(int i) const
{
    float r = 0;
    getSingleIeeeINV(bytesAt(data, i), r);
    return r;
}

QString unpackText(const AnswerData &a, int start, int count)
{
    if (count <= 0 || !a.has(start + count - 1))
        return {};
    std::array<uint8_t, 201> bytes = a.data;
    QString text;
    const int16_t n = clsPacket::PackAscii(1, uint8_t(count), text, uint8_t(start), std::span<uint8_t>(bytes));
    if (n != count * 4 / 3)
        return {};
    return text;
}

void ShowSerialNumber(double v)
{
    frmMain &m = form<frmMain>();
    m.LbSerialNumber->setText(v == 16777215.0 ? QStringLiteral("P???????")
                                              : QStringLiteral("P") + Format(v, QStringLiteral("0000000")));
    m.TCfg_Param(49)->setText(Hex6(v));
    FrmCalibration &cal = form<FrmCalibration>();
    cal.TSerialNr->setText(Format(v, QStringLiteral("0")));
    cal.LbSerialNr->setText(QStringLiteral(" (") + Hex6(v) + QLatin1Char(')'));
}

void ShowDeviceSerialNumber(double v, uint32_t deviceId)
{
    ShowSerialNumber(v);
    serialOwner() = deviceId;
}

void SetCfgParamText(int16_t index, const QString &text)
{
    frmMain &m = form<frmMain>();
    if (m.TCfg_Param.exists(index))
        m.TCfg_Param(index)->setText(text);
}

void DecodeResponse(clsPacket &packet)
{
    // Common head: the device answered.
    frmMain &m = form<frmMain>();
    m.TimeTMOutComm->stop();
    m.TimeTMOutComm->start();
    gCommOk = true;

    const AnswerData a = takeAnswer(packet);
    EventBlock block;
    dispatch(packet, a);
}

void installAnswerDecoder()
{
    linkHooks().decodeResponse = [](clsPacket &packet) { DecodeResponse(packet); };
}
