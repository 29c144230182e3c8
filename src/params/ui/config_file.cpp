/*
 * Moves the configuration between the windows and the parameter stores on one side and a
 * ConfigFileValues record on the other; file lines are built from that record and parsed into it.
 * Saving collects the record and writes it. Loading parses the whole file, then resets the stores,
 * applies the record, and last refreshes what depends on the applied values, such as row 5 and the
 * position limits. Optional members that are unset mean "not in this configuration" and are
 * skipped when applying.
 */
#include "params/ui/config_file.h"

#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/frm_board_type.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "params/cal_messages.h"
#include "params/features.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/text_helpers.h"
#include "params/ui/dev_var_display.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/text_helpers_ui.h"
#include "params/ui/value_stores.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>

namespace {

// These tables decide what is collected for saving. Applying walks the entries of the record
// instead, so an index added here also needs a widget that fieldOf, CckCfg_Param or the list
// setters can reach.
const int16_t kFieldIndexes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                 16, 17, 31, 32, 33, 34, 40, 41, 42, 43, 44, 46, 75, 76, 77, 78};
const int16_t kCheckIndexes[] = {23, 24, 25, 45, 91};
const int16_t kListIndexes[] = {26, 48, 67, 70, 71, 79, 80};

QLineEdit *fieldOf(int16_t n)
{
    frmMain &m = form<frmMain>();
    // Index 6 has its own box and is not taken from the TCfg_Param set.
    return n == 6 ? m.TDeadBand : m.TCfg_Param(n);
}

// The calibration window's field of a device code.
QLineEdit *calibField(int32_t code)
{
    FrmCalibration &c = form<FrmCalibration>();
    switch (code) {
    case 60: return c.TMinSensPos;
    case 61: return c.TMaxSensPos;
    case 81: return c.TPB0bar;
    case 82: return c.TPB3bar;
    case 83: return c.TPI0bar;
    case 84: return c.TPI3bar;
    case 87: return c.TPIL0bar;
    case 88: return c.TPIL3bar;
    case 77: return c.T4mAAdc;
    case 78: return c.T20mAAdc;
    case 85: return c.TPA0bar;
    case 86: return c.TPA3bar;
    case 147: return c.T4mAOutDac;
    case 148: return c.T20mAOutDac;
    case 156: return c.TSerialNr;
    case 203: return c.TILDacOffset;
    case 206: return c.TSpoolCorrection;
    // ApplyConfigFileValues tests for this null, but CollectConfigFileValues does not. Each code
    // that CfgCalibrationCodes returns therefore needs a case above.
    default: return nullptr;
    }
}

// The inverse of setCheck: 0 unchecked, 1 checked, 2 partly checked.
int16_t checkValue(const QCheckBox *b)
{
    switch (b->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void setCheck(QCheckBox *b, int16_t v)
{
    // Values other than 1 and 2 uncheck the box.
    b->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// A number of the file ("." as decimal point) as the user reads numbers.
QString shownNumber(const QString &fileNumber)
{
    // Where the locale has a decimal comma, "1.5" is shown as "1,5". ValPunto reads both forms, so
    // later reads of the field get the same number.
    QString s = fileNumber;
    return s.replace(u'.', QLocale().decimalPoint());
}

} // namespace

ConfigFileValues CollectConfigFileValues()
{
    frmMain &m = form<frmMain>();
    ConfigFileValues v;
    for (const int16_t n : kFieldIndexes)
        v.fields[n] = fieldOf(n)->text();
    // Two states only: a partly checked box is saved as 0. Box 95 is collected separately below
    // because its third state is kept.
    for (const int16_t n : kCheckIndexes)
        v.checks[n] = m.CckCfg_Param(n)->checkState() == Qt::Checked ? 1 : 0;
    // Code and text are both collected, but applying uses only the code.
    for (const int16_t n : kListIndexes)
        v.lists[n] = {GetCmbCfgParamValue(n), Trim(GetCmbCfgParamText(n))};
    // The array counts from 0 and the curve points from 1, so curve[0] is point 1 and curve[15] is
    // point 16.
    for (int i = 0; i < 16; ++i)
        v.curve[i] = GetUserCurvePoint(int16_t(i + 1));
    v.masks = {GetCfgPar68_69(1), GetCfgPar68_69(2)};
    FrmDigOutsCfg &dig = form<FrmDigOutsCfg>();
    for (int i = 0; i < 3; ++i)
        v.digOutLimits[i] = dig.TCfg_Param_72_74(int16_t(i + 1))->text();
    for (const int16_t n : {int16_t(81), int16_t(85)}) {
        const int16_t code = GetOptCfgParValue(n);
        v.options[n] = {code, Trim(GetOptCfgParText(n, code))};
    }
    const int16_t size = GetActSize();
    v.actSize = CfgCodeText{size, Trim(GetActSizeText(size))};
    v.fourMaPosition = CfgCodeText{g4mAPosition, m.T4mAPosition->text()};
    v.stability = m.TCfg_Param(94)->text();

    // Members of a feature that is not present stay unset, so applying such a record leaves those
    // widgets alone.
    if (HasQuickExit()) {
        v.qExit100 = m.CkQExit100->checkState() == Qt::Checked ? 1 : 0;
        v.qExit0 = m.CkQExit0->checkState() == Qt::Checked ? 1 : 0;
        v.tQuickExit100 = m.TQuickExit100->text();
        v.tQuickExit0 = m.TQuickExit0->text();
    }
    if (HasPressureFallBack())
        v.pressureFallBack = int16_t(m.CmbPressureFallBack->currentIndex());
    if (HasPressureSSD())
        v.pressureSSD = dig.CkPressureSSD->checkState() == Qt::Checked ? 1 : 0;
    for (const int32_t code : CfgCalibrationCodes())
        v.calib[code] = calibField(code)->text();
    // Code 203 is collected in any case, 206 only with the spool correction feature.
    v.calib[203] = calibField(203)->text();
    if (HasSpoolCorrection())
        v.calib[206] = calibField(206)->text();
    uint8_t board = 0;
    // The board type is taken only when the window reports that it has one; otherwise the member
    // stays unset.
    if (HasBoardType() && form<FrmBoardType>().GetBoardType(board))
        v.boardType = board;
    if (IsQZFamily())
        v.dynOffMap = checkValue(m.CckCfg_Param(95));
    // The saved version and actuator type are those of the device, not those of a file loaded
    // earlier.
    v.actType = gDeviceSWVersion.ActType;
    v.verSwStr = gDeviceSWVersion.VerStr;
    return v;
}

void ApplyConfigFileValues(const ConfigFileValues &v)
{
    frmMain &m = form<frmMain>();
    FrmDigOutsCfg &dig = form<FrmDigOutsCfg>();

    // A field without an entry in the record keeps its present text.
    for (const auto &[n, text] : v.fields)
        fieldOf(n)->setText(shownNumber(text));
    // Anything but 1 unchecks the box, so a 2 cannot bring up the partly checked state here.
    for (const auto &[n, value] : v.checks)
        setCheck(m.CckCfg_Param(n), value == 1 ? 1 : 0);
    for (const auto &[n, c] : v.lists)
        SetData_CmbCfg_Param(n, c.code);
    for (int i = 0; i < 16; ++i) {
        if (v.curve[i])
            SetUserCurvePoint(int16_t(i + 1), *v.curve[i]);
    }
    for (int i = 0; i < 2; ++i) {
        if (!v.masks[i])
            continue;
        // A mask that was never read stays "not set" instead of becoming 0.
        if (*v.masks[i] != 65536)
            SetCfgPar68_69(int16_t(i + 1), *v.masks[i]);
        // Called also when the mask was 65536 and nothing was stored.
        dig.Data2Form(int16_t(i + 1));
    }
    for (int i = 0; i < 3; ++i) {
        if (!v.digOutLimits[i])
            continue;
        // An empty limit has to clear the box; ValPunto would turn it into 0, which is a limit of
        // its own.
        if (v.digOutLimits[i]->isEmpty())
            dig.TCfg_Param_72_74(int16_t(i + 1))->clear();
        else
            SetCfgPar72_74(int16_t(i + 1), ValPunto(*v.digOutLimits[i]));
    }
    for (const auto &[n, c] : v.options)
        SetOptCfgParValue(n, c.code);
    if (v.actSize)
        SetActSize(v.actSize->code);
    if (v.fourMaPosition)
        SetT4mAPositionText(v.fourMaPosition->code);
    // An empty stability value is shown as "OFF" instead of a blank field.
    if (v.stability)
        m.TCfg_Param(94)->setText(v.stability->isEmpty() ? QStringLiteral("OFF") : *v.stability);

    if (v.qExit100)
        setCheck(m.CkQExit100, *v.qExit100);
    if (v.qExit0)
        setCheck(m.CkQExit0, *v.qExit0);
    if (v.tQuickExit100)
        m.TQuickExit100->setText(shownNumber(*v.tQuickExit100));
    if (v.tQuickExit0)
        m.TQuickExit0->setText(shownNumber(*v.tQuickExit0));
    if (v.pressureFallBack) {
        const int i = *v.pressureFallBack;
        // An index outside the list selects nothing: with three entries, 3 gives -1.
        m.CmbPressureFallBack->setCurrentIndex(i >= 0 && i < m.CmbPressureFallBack->count() ? i : -1);
    }
    if (v.pressureSSD)
        setCheck(dig.CkPressureSSD, *v.pressureSSD);
    for (const auto &[code, text] : v.calib) {
        // Codes that have no field in the calibration window are passed over.
        if (QLineEdit *f = calibField(code))
            f->setText(shownNumber(text));
    }
    if (v.boardType)
        form<FrmBoardType>().SetBordType(uint8_t(*v.boardType));
    if (v.dynOffMap)
        setCheck(m.CckCfg_Param(95), *v.dynOffMap);
    if (v.verSwStr) {
        QString text = *v.verSwStr;
        // The version goes to gFileSWVersion, so the device's own version text is not touched by a
        // load.
        ConvertStringSWVersion(text, gFileSWVersion);
    }
    if (v.actType)
        gFileSWVersion.ActType = *v.actType;
}

bool SalvaParametriQZ(const QString &fileName)
{
    try {
        // The lines are complete before the write begins, so an error while collecting leaves an
        // existing file as it is.
        const TextFileResult r = writeTextFileLines(fileName, BuildConfigFileLines(CollectConfigFileValues()));
        // Thrown into the handler below, so a failed write is reported in the same way as an error
        // while collecting.
        if (!r.ok)
            throw VbError(vb::ErrPathFile, QStringLiteral("Path/File access error\n%1").arg(r.error));
        return true;
    } catch (...) {
        ErroreInSub(QStringLiteral("SalvaParametriQZ"));
        return false;
    }
}

bool CaricaParametriQZK(const QString &fileName)
{
    // Read and check everything before anything on screen changes.
    QStringList lines;
    QString why;
    bool notFound = false;
    if (!readTextFileLines(fileName, kConfigFileKind, lines, &why, &notFound)) {
        // "File not found" only for a file that is not there; a file that
        // is there but cannot be read, or is far too large, says why.
        const int number = notFound ? vb::ErrFileNotFound : vb::ErrPathFile;
        ErroreInSub(QStringLiteral("CaricaParametriQZK"), number,
                    vbErrorDescription(number) + QStringLiteral("\n") + why);
        return false;
    }
    ConfigFileValues values;
    ConfigReadError bad;
    // The family flags are passed in, so the parser gets the connected device's family from its
    // caller.
    if (!ParseConfigFileLines(lines, ConfigReadContext{IsQZFamily(), IsQZMFamily()}, values, bad)) {
        // A file with no configuration line at all gets a plain message; a bad line is reported
        // with its number and text.
        if (bad.kind == ConfigReadError::Kind::NoConfigLine) {
            MsgBoxMessage(QStringLiteral("File ") + QDir::toNativeSeparators(fileName) +
                              QStringLiteral(" is not a configuration file: no line in it holds a configuration value"),
                          vbExclamation, QString());
            return false;
        }
        ErroreInSub(QStringLiteral("CaricaParametriQZK"), bad.number,
                    QStringLiteral("%1\n%2, line %3: %4").arg(bad.description, fileName).arg(bad.line).arg(bad.text));
        return false;
    }

    // The device's actuator type stays what the device said; the file's
    // option only changes what the wizard page shows.
    const int32_t deviceActType = gDeviceSWVersion.ActType;
    try {
        // Reached only with a fully parsed file. The resets come before the apply step because
        // that step skips members the file did not set, and older values would otherwise remain in
        // the stores.
        ClearAutoConfigResult();
        ClearUserCurve();
        InitCfgPar68_69();
        ClearOptCfgPar(81);
        ClearOptCfgPar(85);
        ClearNSupplyPress();
        InitActSizeSlider();
        InitSWVersion(gFileSWVersion);

        // Lives until the end of the try block, so it also covers the refresh steps and the
        // message box. An exception destroys it before the handler runs.
        EventBlock block;
        ApplyConfigFileValues(values);

        // Needs option 81 as just applied: the value 1 hides row 5.
        ShowDevVarRow(5, GetOptCfgParValue(81) != 1);
        frmMain &m = form<frmMain>();
        // Pass 0 pairs check 2 with field 7, pass 1 pairs check 3 with field 8. The limit is read
        // back from the field, so it has to follow the apply step, and it goes to both the main
        // and the sensor setup window.
        for (int16_t i = 0; i < 2; ++i) {
            SetCheckDaCfgParam(m.CckCfg_Param(int16_t(2 + i)), int16_t(2 + i));
            const double limit = ValPunto(m.TCfg_Param(int16_t(7 + i))->text());
            SetLimitPosADC(m, i, limit);
            SetLimitPosADC(form<FrmSetupPosSens>(), i, limit);
        }
        gDeviceSWVersion.ActType = deviceActType;
        MsgBoxMessage(QStringLiteral("File Vers.: ") + gFileSWVersion.VerStr + QStringLiteral("  Device Vers: ") +
                          gDeviceSWVersion.VerStr,
                      vbOKOnly, QCoreApplication::applicationName());
        return true;
    } catch (...) {
        // Restored here as well, since the exception may have come before the line above that does
        // it.
        gDeviceSWVersion.ActType = deviceActType;
        ErroreInSub(QStringLiteral("CaricaParametriQZK"));
        return false;
    }
}
