// Answers of the parameter commands: 128/129 single precision, 130/131
// 32-bit integer, 132/133 byte, 135 text. A write's echo is decoded like the
// matching read, so it refreshes the field of the parameter; a few echoes
// have further effects (the copy of a tuning value to its twin, the reset of
// the long address, the analog-output cache).
#include "common/hooks.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/frm_4ma_position.h"
#include "device/ui/frm_board_type.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_misc_par.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_table.h"
#include "graphs/ui/frm_graf_slow.h"
#include "link/cls_packet.h"
#include "link/transaction.h"
#include "link/ui/decode_internal.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/twin_params.h"
#include "mainwin/ui/ui_state.h"
#include "params/cal_messages.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"
#include "params/sw_version.h"
#include "params/ui/dev_var_display.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/text_helpers_ui.h"
#include "params/ui/value_stores.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {


// The box is read afresh at each call, so the tuning copies below follow its state at the moment
// the write echo is decoded.
bool tuningMono()
{
    return form<frmMain>().CckTuningMONO->isChecked();
}

// SetStatoInterfaccia with the service mode the main window's list shows.
void refreshInterfaceState() { SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel); }

// Goes through Qt's setCheckState, so slots connected to the box run when the state really
// changes, and not when the device repeats the value already shown.
void setCheck(QCheckBox *box, bool on)
{
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// An index for which the window has no box is ignored; existence is tested before the element is
// touched.
void setCfgCheck(int16_t index, bool on)
{
    frmMain &m = form<frmMain>();
    if (m.CckCfg_Param.exists(index))
        setCheck(m.CckCfg_Param(index), on);
}

// A value the device just gave: a field marked as holding a file's value
// not in the device loses that mark.
void fromDevice(QWidget *field)
{
    form<frmMain>().MarkNotInDevice(field, false);
}

QString fmt(double v, const char *pattern)
{
    return Format(v, QString::fromLatin1(pattern));
}

// Commands 128 and 129.
void decodeSingle(const AnswerData &a, int16_t index)
{
    // A code outside the table ends here: single-precision answers have no decoding by device
    // code, unlike the integer and byte ones.
    if (index < 0)
        return;
    // The value fills data bytes 4 to 7, behind response code, device status and the two-byte
    // parameter code. DecodeParamAnswer has already checked that byte 7 arrived.
    const double v = a.single(4);
    // A single-precision answer for a row of another kind shows two decimals.
    SetCfgParamText(index, GetParKind(index) == ParKind::Single ? ParShownText(index, v) : fmt(v, "0.00"));
    if ((index == 2 || index == 3) && form<frmMain>().CckCfg_Param.exists(index))
        SetCheckDaCfgParam(form<frmMain>().CckCfg_Param(index), index);
    // Copying to the twin hangs on the write echo, so merely reading rows 0, 2 or 4 refreshes the
    // field and leaves the twin alone.
    if (a.cmd == CmdWriteSingle && (index == 0 || index == 2 || index == 4) && tuningMono())
        CopiaParamMono(index);
}

// Commands 130 and 131 of a parameter in the table.
void decodeLongByIndex(clsPacket &packet, const AnswerData &a, int16_t index)
{
    // A double holds every 32-bit integer exactly, and the divisions further down keep their
    // fractions.
    const double v = a.s32(4);
    const bool echo = a.cmd == CmdWriteLong;
    frmMain &m = form<frmMain>();
    switch (index) {
    case 6:
        gBandaMorta = v;
        if (gStoricoAttivo)
            form<FrmGrafSlow>().GraficoSlow.SetCurveDeadBand(2, v, 0);
        m.TDeadBand->setText(ParShownText(6, v));
        fromDevice(m.TDeadBand);
        break;
    case 7:
    case 8: {
        // Rows 7 and 8 are the two ends of one range: index - 7 gives 0 for the lower limit and 1
        // for the upper. The text fields get the formatted string, while the limit setters and the
        // table window get the raw number; all must be updated together or the windows disagree.
        const QString text = ParShownText(index, v);
        SetCfgParamText(index, text);
        FrmSetupPosSens &pos = form<FrmSetupPosSens>();
        pos.TCurrPosADCLimits(index - 7)->setText(text);
        SetLimitPosADC(m, int16_t(index - 7), v);
        SetLimitPosADC(pos, int16_t(index - 7), v);
        if (index == 7) {
            form<FrmTable>().SetPosLimitInf(v);
            form<FrmCalibration>().TMinSensPos->setText(text);
        } else {
            form<FrmTable>().SetPosLimitSup(v);
            form<FrmCalibration>().TMaxSensPos->setText(text);
        }
        break;
    }
    case 32:
        SetCfgParamText(index, ParShownText(index, v));
        if (echo && tuningMono())
            CopiaParamMono(32);
        break;
    case 35: {
        // As with the limits, the fields take the formatted text, while both sliders and the table
        // window's probe position take the raw reading.
        const QString text = ParShownText(35, v);
        SetCfgParamText(35, text);
        FrmSetupPosSens &pos = form<FrmSetupPosSens>();
        pos.TCurrPosADCReading->setText(text);
        SetSliderPosADC(m, v);
        SetSliderPosADC(pos, v);
        form<FrmTable>().SetProbePosition(v);
        form<FrmCalibration>().TActSensPos->setText(text);
        break;
    }
    case 36:
        // The field shows a message instead of the number, so the numeric code is handed on
        // separately. Row 37 works the same way.
        SetCfgParamText(36, GetCalibStateMsg(v));
        SetCalibStateCode(v);
        break;
    case 37:
        SetCfgParamText(37, GetAutoConfigMsg(v));
        SetAutoConfigResult(v);
        break;
    case 38: ShowSetPoint(v); break;
    case 49:
        // The identifier is put together from bytes 2 to 4 of the request's long address, highest
        // first: 0x12, 0x34, 0x56 give 0x123456. It has to be taken before the reset below, which
        // discards that address.
        ShowDeviceSerialNumber(v, uint32_t(packet.GetReqLongAddressByte(2)) << 16 |
                                      uint32_t(packet.GetReqLongAddressByte(3)) << 8 | packet.GetReqLongAddressByte(4));
        // A new serial number is a new device identifier: identify anew.
        if (echo)
            packet.ResetRequestLongAddress();
        break;
    case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58:
    case 59: case 60: case 61: case 62: case 63: case 64: case 65: case 66:
        // Rows 51 to 66 become curve points 1 to 16, and the raw integer is divided by the row's
        // scale before it is stored.
        SetUserCurvePoint(int16_t(index - 50), v / GetParScale(index));
        ScriviLogDownload(QStringLiteral("    tcfg param 51-66   ") + QString::number(index));
        break;
    case 68:
    case 69:
        // Rows 68 and 69 become numbers 1 and 2. The value is stored first because Data2Form is
        // given just the number, not the value.
        SetCfgPar68_69(int16_t(index - 67), CLng(v));
        form<FrmDigOutsCfg>().Data2Form(int16_t(index - 67));
        break;
    case 72:
    case 73:
        // Rows 72 and 73 fill places 1 and 2; place 3 comes from row 74, which arrives as a byte
        // and is handled in decodeByteByIndex.
        SetCfgPar72_74(int16_t(index - 71), v / GetParScale(index));
        break;
    case 75:
    case 76: {
        const QString text = ParShownText(index, v);
        SetCfgParamText(index, text);
        // After a write the cache entry is set to -1 before the interface state is worked out
        // again; a read answer just refreshes the two text fields.
        if (echo) {
            SetParamCache(index, -1);
            refreshInterfaceState();
        }
        FrmCalibration &cal = form<FrmCalibration>();
        (index == 75 ? cal.T4mAOutDac : cal.T20mAOutDac)->setText(text);
        break;
    }
    case 86: case 87: case 88: case 89:
        // The status words are shown from the additional-status answer.
        break;
    case 90:
        SetMinToolVersion(CLng(v));
        break;
    case 94:
        // Zero is shown as a word; other values get the row's normal number format.
        SetCfgParamText(94, v == 0 ? QStringLiteral("OFF") : ParShownText(94, v));
        fromDevice(m.TCfg_Param(94));
        break;
    default:
        // An integer answer for a row of another kind shows the whole number.
        SetCfgParamText(index, GetParKind(index) == ParKind::Long ? ParShownText(index, v) : fmt(v, "0"));
        break;
    }
}

// Commands 130 and 131 of a device code outside the table.
void decodeLongByCode(const AnswerData &a, int32_t code)
{
    // The cases below are device codes, not table rows, and the two number ranges overlap: row 87
    // is a status word in decodeLongByIndex, while code 87 here fills calibration and
    // miscellaneous fields. A code without a case is ignored.
    const double v = a.s32(4);
    const QString text = fmt(v, "0");
    FrmCalibration &cal = form<FrmCalibration>();
    frmMain &m = form<frmMain>();
    switch (code) {
    case 0: cal.TActmAInp->setText(text); break;
    case 2: cal.TPBRaw->setText(text); break;
    case 3: cal.TPIRaw->setText(text); break;
    case 4: cal.TPARaw->setText(text); break;
    case 77: cal.T4mAAdc->setText(text); break;
    case 78: cal.T20mAAdc->setText(text); break;
    case 81: cal.TPB0bar->setText(text); break;
    case 82: cal.TPB3bar->setText(text); break;
    case 83: cal.TPI0bar->setText(text); break;
    case 84: cal.TPI3bar->setText(text); break;
    case 85: cal.TPA0bar->setText(text); break;
    case 86: cal.TPA3bar->setText(text); break;
    case 87:
        cal.TPIL0bar->setText(text);
        form<FrmMiscPar>().TCfg_Param(1000)->setText(text);
        break;
    case 88: cal.TPIL3bar->setText(text); break;
    case 127: cal.TPILRaw->setText(text); break;
    case 164: m.txtAttrito->setText(fmt(v / 1000, "0.00")); break;
    // The raw number counts hundredths, so 250 stands for 2.5. Codes 196 and 197 are also accepted
    // as byte answers, in decodeByteByCode, with the same scaling.
    case 196: m.TQuickExit0->setText(fmt(v / 100, "0.00")); fromDevice(m.TQuickExit0); break;
    case 197: m.TQuickExit100->setText(fmt(v / 100, "0.00")); fromDevice(m.TQuickExit100); break;
    case 203: cal.TILDacOffset->setText(text); break;
    case 206: cal.TSpoolCorrection->setText(text); break;
    default: break;
    }
}

// Commands 132 and 133 of a parameter in the table.
void decodeByteByIndex(const AnswerData &a, int16_t index)
{
    const uint8_t b = a.byte(4);
    const bool echo = a.cmd == CmdWriteByte;
    switch (index) {
    case 18: case 26: case 48: case 67: case 70: case 71: case 79: case 80:
        SetData_CmbCfg_Param(index, b);
        if (index == 18) {
            // The comparison must come before the assignment. The signal is emitted after
            // gServiceMode holds the new value, so its receivers see the new mode, and a repeated
            // read of the same mode emits nothing.
            const bool modeChanged = gServiceMode != b;
            gServiceMode = b;
            if (modeChanged && formLoaded<frmMain>())
                emit form<frmMain>().DeviceStateChanged();
            // The calibration window follows the mode while it is shown.
            if (formLoaded<FrmCalibration>() && form<FrmCalibration>().isVisible())
                form<FrmCalibration>().UpdateCalibEnabling();
            // Unlike the other copies, this one does not depend on tuningMono(): a written mode of
            // 1 or 2 is enough, and other modes are not copied.
            if (echo && (b == 1 || b == 2))
                CopiaParamMono(18);
            // The mode comes straight from the answer here; the other branches use
            // refreshInterfaceState(), which reads it back from the main window's list.
            SetStatoInterfaccia(int16_t(b), gPasswordLevel);
        } else if (index == 48) {
            SetEtichetteTuning();
            refreshInterfaceState();
        } else if (index == 26 || index == 79 || index == 80) {
            refreshInterfaceState();
        }
        break;
    case 19: case 20: case 21: case 22:
        // Exactly 1 means checked; 0 and values such as 2 clear the box. The boxes in
        // decodeByteByCode differ: there each nonzero byte checks them.
        setCfgCheck(index, b == 1);
        break;
    case 23: case 24: case 25: case 45: case 91: case 95:
        setCfgCheck(index, b == 1);
        // The mark is removed through the box itself, so its existence is tested again here;
        // setCfgCheck returns nothing that would tell whether it found one.
        if ((index == 91 || index == 95) && form<frmMain>().CckCfg_Param.exists(index))
            fromDevice(form<frmMain>().CckCfg_Param(index));
        if (echo && index == 24 && tuningMono())
            CopiaParamMono(24);
        break;
    case 39:
        form<frmAbout>().TClDataSource->setText(GetCalDataSourceMsg(b));
        break;
    case 42:
    case 44:
    case 46:
        SetCfgParamText(index, ParShownText(index, b));
        if (echo && index == 42 && tuningMono())
            CopiaParamMono(42);
        break;
    case 74:
        // Third place of the group whose first two places come from rows 72 and 73 as 32-bit
        // integers.
        SetCfgPar72_74(3, b / GetParScale(74));
        break;
    case 81:
    case 85:
        if (index == 81)
            ShowDevVarRow(5, b != 1);
        SetOptCfgParValue(index, int16_t(b));
        refreshInterfaceState();
        break;
    case 82:
        SetNSupplyPress(b / GetParScale(82));
        break;
    case 84:
        SetActSize(int16_t(b));
        refreshInterfaceState();
        break;
    case 92:
        // The value is put in place first, since the two refresh calls at the end of this case are
        // not given it.
        SetT4mAPositionText(int16_t(b));
        fromDevice(form<frmMain>().T4mAPosition);
        form<frm4mAPosition>().Data2Form();
        form<frmMain>().SistemaInterfaccia0_100Position();
        break;
    case 1001:
        // 1001 is a table row here, whereas element 1000 of the same window is filled from device
        // code 87 in decodeLongByCode.
        form<FrmMiscPar>().TCfg_Param(1001)->setText(ParShownText(1001, b));
        break;
    default:
        break;
    }
}

// Commands 132 and 133 of a device code outside the table.
void decodeByteByCode(const AnswerData &a, int32_t code)
{
    // As in decodeLongByCode, the cases are device codes that have no table row, and unknown ones
    // are ignored.
    const uint8_t b = a.byte(4);
    frmMain &m = form<frmMain>();
    switch (code) {
    case 188: setCheck(m.CkQExit100, b != 0); fromDevice(m.CkQExit100); break;
    case 195: setCheck(m.CkQExit0, b != 0); fromDevice(m.CkQExit0); break;
    // Dividing by 100.0 rather than 100 keeps the fraction of the integer byte: 25 gives 0.25, not
    // 0.
    case 196: m.TQuickExit0->setText(fmt(b / 100.0, "0.00")); fromDevice(m.TQuickExit0); break;
    case 197: m.TQuickExit100->setText(fmt(b / 100.0, "0.00")); fromDevice(m.TQuickExit100); break;
    case 198:
        // A byte beyond the end of the list selects -1, which Qt takes as no selection: with three
        // items, 0 to 2 are selected and 3 leaves the box blank.
        m.CmbPressureFallBack->setCurrentIndex(b < m.CmbPressureFallBack->count() ? int(b) : -1);
        fromDevice(m.CmbPressureFallBack);
        break;
    case 201:
        setCheck(form<FrmDigOutsCfg>().CkPressureSSD, b != 0);
        fromDevice(form<FrmDigOutsCfg>().CkPressureSSD);
        break;
    case 207: form<FrmBoardType>().SetBordType(b); break;
    default: break;
    }
}

// Command 135: the firmware version text (index 83).
void decodeText(const AnswerData &a, int16_t index)
{
    // Sixteen bytes are two of status, two of parameter code and twelve of packed text, which
    // unpack to 16 characters at four for every three bytes.
    if (a.byteCount < 16 || index != 83)
        return;
    QString text = unpackText(a, 4, 12);
    // unpackText gives an empty string when it fails; leaving here keeps the version stored
    // earlier.
    if (text.size() != 16)
        return;
    // The version is stored before the compatibility check and the main window hook, because
    // neither of them is handed the text.
    gDeviceSWVersion.VerStr = text;
    SetDeviceSWVersion(text);
    CheckSWCompatibility(true);
    callHook(swVersionHooks().adaptMainWindow);
}

} // namespace

// Expects the raw, unscaled number, since ParShownText formats it by row 38. One string serves
// both fields, so the two windows agree.
void ShowSetPoint(double hundredths)
{
    const QString text = ParShownText(38, hundredths);
    SetCfgParamText(38, text);
    form<FrmTable>().TReqPos->setText(text);
}

// The parameter code is read from bytes 2 and 3, high byte first (0x00, 0xC4 is 196), and looked
// up in the table. The command then chooses the value's type, and the lookup chooses between
// decoding by table row and by device code.
void DecodeParamAnswer(clsPacket &packet, const AnswerData &a)
{
    // Without both code bytes the parameter is unknown, so an answer shorter than four bytes
    // changes nothing.
    if (!a.has(3))
        return;
    const int32_t code = a.u16(2);
    const int32_t found = GetParIndex(code);
    // Each negative lookup result becomes -1, the one value the branches below treat as "not in
    // the table".
    const int16_t index = found < 0 ? int16_t(-1) : int16_t(found);
    switch (a.cmd) {
    case CmdWriteSingle:
    case CmdReadSingle:
        // The four value bytes must have arrived; otherwise the missing ones would be read as if
        // they had been sent, and a false value shown.
        if (a.has(7))
            decodeSingle(a, index);
        break;
    case CmdWriteLong:
    case CmdReadLong:
        if (!a.has(7))
            break;
        if (index >= 0)
            decodeLongByIndex(packet, a, index);
        else
            decodeLongByCode(a, code);
        break;
    case CmdWriteByte:
    case CmdReadByte:
        // A byte value needs just data byte 4, so the shorter answer is accepted here.
        if (!a.has(4))
            break;
        if (index >= 0)
            decodeByteByIndex(a, index);
        else
            decodeByteByCode(a, code);
        break;
    case CmdReadText:
        // No length check at this point: decodeText makes its own, along with the test for row 83.
        decodeText(a, index);
        break;
    default:
        break;
    }
}
