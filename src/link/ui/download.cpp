#include "link/ui/download.h"

#include "common/hooks.h"
#include "common/msg_box_mng.h"
#include "common/trace_sink.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "common/ui/frm_ok.h"
#include "common/ui/window_place.h"
#include "common/vb.h"
#include "device/ui/frm_board_type.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/transaction.h"
#include "link/ui/frm_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/ui_state.h"
#include "params/features.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/ui/setup_accessors.h"
#include "params/ui/value_stores.h"
#include "params/password_level.h"
#include "params/sw_version.h"

#include <QCoreApplication>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kTries = 5;
constexpr int kSteps = 102; // 96 parameters and 6 further steps

void traceTime() { hartTraceHooks().append(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); }

int progressOf(int step) { return int(std::floor(float(step) * 100.0f / float(kSteps))); }

bool send(int16_t cmd, int32_t code, const QString &data = QString())
{
    return SendCommand(cmd, code, data, kTries);
}

QString fieldText(int16_t index)
{
    frmMain &w = form<frmMain>();
    return w.TCfg_Param.exists(index) ? w.TCfg_Param(index)->text() : QString();
}

void showColdStart(bool on)
{
    callHook(linkHooks().showColdStart, on);
}

// The main window's configuration state after a transfer (0: the values
// shown are the device's).
void setStatoConfigurazione(bool calibData)
{
    if (formLoaded<frmMain>())
        form<frmMain>().SetStatoConfigurazione(0, calibData);
}

void setStatoInterfaccia() { SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel); }

// Leaves the result in the result window, over the progress window; shown
// only when asked (a failure to show it is not the operation's failure).
void showResult(const QWidget &over, const QString &text, bool show)
{
    try {
        frmOK &ok = form<frmOK>();
        if (show) {
            ok.ShowOver(over, text);
        } else {
            ok.setGeometry(over.geometry());
            ok.LblStato->setText(text);
        }
    } catch (...) {
    }
}

bool &lastDownloadOk()
{
    static bool ok = false;
    return ok;
}

const RunStateReset resetLastDownload([] { lastDownloadOk() = false; });

} // namespace

bool LastDownloadSucceeded() { return lastDownloadOk(); }

bool IdentificaDispositivo()
{
    bool result = false;
    traceTime();
    ApriLogDownload();
    if (gPortCom >= 1) {
        StartActivity(ActDownload);
        if (send(12, 0) && send(13, 0) && send(CmdReadText, GetParCode(83))) {
            result = true;
            if (IsFw18OrQZM())
                send(CmdReadByte, 192);
        }
        StopActivity(ActDownload);
    }
    return result;
}

namespace {

// A field a configuration file fills that the upload leaves out, and why.
struct UnwrittenField {
    QWidget *field;
    QString name;
    bool neverWritten; // the upload never writes it; else this device lacks it
};

// The fields a configuration file fills that the upload leaves out: the
// dead band and the 4 mA position always, the others where the device
// lacks them.
QList<UnwrittenField> unwrittenFields(frmMain &w)
{
    QList<UnwrittenField> out{{w.TDeadBand, QStringLiteral("Dead band"), true},
                              {w.T4mAPosition, QStringLiteral("4 mA position"), true}};
    if (!IsParTransferred(94))
        out.append({w.TCfg_Param(94), QStringLiteral("Stability Control Factor"), false});
    const std::pair<int16_t, QString> checks[] = {{91, QStringLiteral("Spool oscillation detection")},
                                                  {95, QStringLiteral("Dynamic offset map bit")}};
    for (const auto &[i, name] : checks)
        if (!IsParTransferred(i) && w.CckCfg_Param.exists(i))
            out.append({w.CckCfg_Param(i), name, false});
    if (!HasQuickExit())
        for (QWidget *f : {static_cast<QWidget *>(w.CkQExit100), static_cast<QWidget *>(w.CkQExit0),
                           static_cast<QWidget *>(w.TQuickExit100), static_cast<QWidget *>(w.TQuickExit0)})
            out.append({f, QStringLiteral("Quick exit"), false});
    if (!HasPressureFallBack() || w.CmbPressureFallBack->currentIndex() < 0)
        out.append({w.CmbPressureFallBack, QStringLiteral("Pressure fall-back"), false});
    if (!HasPressureSSD())
        out.append({form<FrmDigOutsCfg>().CkPressureSSD, QStringLiteral("Pressure safety shut-down"), false});
    return out;
}

// Names joined with ", ", each once, in their order.
QString joinedOnce(const QStringList &names)
{
    QStringList once;
    for (const QString &n : names)
        if (!once.contains(n))
            once << n;
    return once.join(QStringLiteral(", "));
}

// The lines that tell which loaded values stayed out of the device, and why.
QString unwrittenLoadedText(const QList<UnwrittenField> &fields)
{
    QStringList never, lacking;
    for (const UnwrittenField &f : fields)
        (f.neverWritten ? never : lacking) << f.name;
    QString text;
    if (!never.isEmpty())
        text += gCrLf + QStringLiteral("Not written, kept as loaded: ") + joinedOnce(never) +
                QStringLiteral(" (the upload never writes them: send each from its own field)");
    if (!lacking.isEmpty())
        text += gCrLf + QStringLiteral("Not written, kept as loaded: ") + joinedOnce(lacking) +
                QStringLiteral(" (this device's firmware does not have them)");
    return text;
}

// The name on screen of a value the upload writes that has no caption of
// its own: a box by the caption it stands beside and its own text, a list
// or a value of another window as the data check names it.
QString shownNameWithoutCaption(int16_t index)
{
    frmMain &w = form<frmMain>();
    const auto label = [&w](int16_t i) { return w.LCfg_Param.exists(i) ? w.LCfg_Param(i)->text() : QString(); };
    const auto box = [&w](int16_t i) { return w.CckCfg_Param.exists(i) ? w.CckCfg_Param(i)->text() : QString(); };
    FrmDigOutsCfg &dig = form<FrmDigOutsCfg>();
    switch (index) {
    case 23: return label(31) + box(23); // the box beside the close velocity limit
    case 24: return label(32) + box(24); // the box beside the open velocity limit
    case 45: return w.LabelCfg4->text() + box(45);
    case 48: return QStringLiteral("0% signal/signal fail position");
    case 68: return QStringLiteral("Digital ") + dig.LCfg_Param_68->text();
    case 69: return QStringLiteral("Digital ") + dig.LCfg_Param_69->text();
    case 72:
    case 73:
    case 74: return dig.LCfg_Param_72_74(int16_t(index - 71))->text();
    case 79:
    case 80: return label(int16_t(index - 2)) + QStringLiteral(" function");
    case 81: return QStringLiteral("Actuator type");
    case 84: return QStringLiteral("Actuator size");
    case 85: return QStringLiteral("Booster type");
    case 91: return w.LabelSpoolOscill->text();
    case 95: return w.LbDynOffMapBit->text();
    default: return QString();
    }
}

// What the user reads of a parameter the upload writes: its caption, or
// the name it shows by, with its index.
QString captionedName(int16_t index)
{
    QString caption = GetParCaption(index).trimmed();
    if (caption.isEmpty())
        caption = shownNameWithoutCaption(index).simplified();
    return caption.isEmpty() ? QStringLiteral("parameter ") + QString::number(index)
                             : caption + QStringLiteral(" [") + QString::number(index) + QLatin1Char(']');
}

// The values a transfer did not move, named after the head; runs of curve
// points as one range. From stopAt on the transfer went no further (a lost
// port, a read that stopped the download): the value it stopped at stands
// for itself and every one after it.
QString notDoneText(const QString &head, const QStringList &names, int stopAt)
{
    const QString point = QStringLiteral("curve point ");
    // Runs of curve points are merged before the stop; the value stopped at
    // stands alone.
    const int merged = stopAt >= 0 ? stopAt : int(names.size());
    QStringList shown;
    for (int k = 0; k < merged; ++k) {
        int end = k;
        if (names[k].startsWith(point)) {
            const int first = names[k].mid(point.size()).toInt();
            while (end + 1 < merged && names[end + 1] == point + QString::number(first + end + 1 - k))
                ++end;
            if (end > k) {
                shown << QStringLiteral("curve points ") + QString::number(first) + QStringLiteral(" to ") +
                             QString::number(first + end - k);
                k = end;
                continue;
            }
        }
        shown << names[k];
    }
    if (stopAt >= 0)
        shown << names[stopAt];
    QString text = head + shown.join(QStringLiteral(", "));
    if (stopAt >= 0 && names.size() > stopAt + 1)
        text += QStringLiteral(" and the ") + QString::number(names.size() - stopAt - 1) +
                QStringLiteral(" values after it");
    return text;
}

// One run of parameter indexes the upload writes alike: the command (0:
// the parameter table's write command), the text it sends, whether this
// device has the parameter (none: always), and the name a failed write is
// listed by (none: the caption-based name).
struct UploadRange {
    int16_t first, last;
    int16_t cmd;
    QString (*value)(int16_t i);
    bool (*present)(int16_t i) = nullptr;
    QString (*name)(int16_t i) = nullptr;
};

QString fromField(int16_t i) { return ParDeviceText(i, fieldText(i)); }
QString fromCheckBox(int16_t i)
{
    frmMain &w = form<frmMain>();
    return QString::number(w.CckCfg_Param.exists(i) && w.CckCfg_Param(i)->isChecked() ? 1 : 0);
}
QString fromList(int16_t i) { return Str(GetCmbCfgParamValue(i)); }
QString fromCurvePoint(int16_t i) { return ParDeviceNumberText(i, GetUserCurvePoint(int16_t(i - 50))); }
QString curvePointName(int16_t i) { return QStringLiteral("curve point ") + QString::number(i - 50); }
QString fromDigitalScale(int16_t i) { return Str(GetCfgPar68_69(int16_t(i - 67))); }
QString fromDigitalOut(int16_t i) { return ParDeviceNumberText(i, GetCfgPar72_74(int16_t(i - 71))); }
QString fromOption(int16_t i) { return Str(GetOptCfgParValue(i)); }
QString fromActuatorSize(int16_t) { return Str(GetActSize()); }
// "OFF" in the field is the device's 0.
QString fromStabilityFactor(int16_t i)
{
    const QString t = fieldText(i).trimmed();
    return t == QStringLiteral("OFF") ? Str(0) : ParDeviceText(i, t);
}
// Written under the gate the download reads them under.
bool transferred(int16_t i) { return IsParTransferred(i); }

// Indexes 0..95 not in a range are not written by the upload.
const UploadRange kUploadRanges[] = {
    {0, 5, 0, fromField},
    {7, 17, 0, fromField},
    {23, 25, CmdWriteByte, fromCheckBox},
    {26, 26, CmdWriteByte, fromList},
    {31, 34, 0, fromField},
    {40, 44, 0, fromField},
    {45, 45, CmdWriteByte, fromCheckBox},
    {46, 46, 0, fromField},
    {48, 48, CmdWriteByte, fromList},
    {51, 66, 0, fromCurvePoint, nullptr, curvePointName},
    {67, 67, CmdWriteByte, fromList},
    {68, 69, CmdWriteLong, fromDigitalScale},
    {70, 71, CmdWriteByte, fromList},
    {72, 74, 0, fromDigitalOut},
    {75, 78, 0, fromField},
    {79, 80, CmdWriteByte, fromList},
    {81, 81, CmdWriteByte, fromOption},
    {84, 84, CmdWriteByte, fromActuatorSize},
    {85, 85, CmdWriteByte, fromOption},
    {91, 91, CmdWriteByte, fromCheckBox, transferred},
    {94, 94, 0, fromStabilityFactor, transferred},
    {95, 95, CmdWriteByte, fromCheckBox, transferred},
};

const UploadRange *uploadRangeOf(int16_t i)
{
    for (const UploadRange &r : kUploadRanges)
        if (i >= r.first && i <= r.last)
            return &r;
    return nullptr;
}

// The name a parameter of the table is listed by when it was not read:
// as the upload names it, or by the label beside its field where it has
// no caption.
QString parameterName(int16_t i)
{
    const UploadRange *r = uploadRangeOf(i);
    if (r && r->name)
        return r->name(i);
    frmMain &w = form<frmMain>();
    const QString label = w.LCfg_Param.exists(i) ? w.LCfg_Param(i)->text().simplified() : QString();
    if (GetParCaption(i).trimmed().isEmpty() && shownNameWithoutCaption(i).isEmpty() && !label.isEmpty())
        return label + QStringLiteral(" [") + QString::number(i) + QLatin1Char(']');
    return captionedName(i);
}

// The calibration points: device code and the calibration window's field.
std::array<std::pair<int32_t, QLineEdit *>, 10> calibrationPoints(FrmCalibration &cal)
{
    return {{{77, cal.T4mAAdc},
             {78, cal.T20mAAdc},
             {81, cal.TPB0bar},
             {82, cal.TPB3bar},
             {83, cal.TPI0bar},
             {84, cal.TPI3bar},
             {85, cal.TPA0bar},
             {86, cal.TPA3bar},
             {87, cal.TPIL0bar},
             {88, cal.TPIL3bar}}};
}

QString calibrationName(const QLineEdit *field) { return QStringLiteral("calibration ") + field->objectName(); }

const QString kStoreNotSent =
    QStringLiteral("The store command was not sent: the stored configuration was not changed.");

// The upload's writes: what was not written, by name, and where the port
// was lost (-1: never).
struct UploadWrites {
    const MultiExchangeCommand &multi;
    QStringList notWritten;
    int lostAt = -1;

    void write(int16_t cmd, int32_t code, const QString &data, const QString &name)
    {
        if (send(cmd, code, data))
            return;
        notWritten << name;
        if (lostAt < 0 && multi.portLost())
            lostAt = int(notWritten.size()) - 1;
    }
};

// The values of the features this device's firmware has, after the
// parameters.
void writeFeatureValues(UploadWrites &out, frmMain &w)
{
    if (HasQuickExit()) {
        out.write(CmdWriteByte, 188, QString::number(w.CkQExit100->isChecked() ? 1 : 0),
                  QStringLiteral("Quick exit at 100%"));
        out.write(CmdWriteByte, 195, QString::number(w.CkQExit0->isChecked() ? 1 : 0),
                  QStringLiteral("Quick exit at 0%"));
        out.write(CmdWriteLong, 196, StrSingle(ParseShownNumber(w.TQuickExit0->text()) * 100.0f),
                  QStringLiteral("Quick exit 0% value"));
        out.write(CmdWriteLong, 197, StrSingle(ParseShownNumber(w.TQuickExit100->text()) * 100.0f),
                  QStringLiteral("Quick exit 100% value"));
    }
    if (HasPressureFallBack() && w.CmbPressureFallBack->currentIndex() >= 0)
        out.write(CmdWriteByte, 198, Str(w.CmbPressureFallBack->currentIndex()), QStringLiteral("Pressure fall-back"));
    if (HasPressureSSD())
        out.write(CmdWriteByte, 201, QString::number(form<FrmDigOutsCfg>().CkPressureSSD->isChecked() ? 1 : 0),
                  QStringLiteral("Pressure safety shut-down"));
}

// The calibration values and the board type (a complete upload). A
// calibration value is written only as the number the field shows: an
// empty or wrong field would otherwise reach the device as 0.
void writeCalibration(UploadWrites &out)
{
    FrmCalibration &cal = form<FrmCalibration>();
    auto writeCal = [&](int32_t code, const QLineEdit *field) {
        const QString name = calibrationName(field);
        bool ok = false;
        ParseShownNumber(field->text(), &ok);
        if (ok)
            out.write(CmdWriteLong, code, field->text().trimmed(), name);
        else
            out.notWritten << name;
    };
    for (const auto &[code, field] : calibrationPoints(cal))
        writeCal(code, field);
    if (HasILDacOffset())
        writeCal(203, cal.TILDacOffset);
    if (HasSpoolCorrection())
        writeCal(206, cal.TSpoolCorrection);
    uint8_t board = 0;
    if (HasBoardType() && form<FrmBoardType>().GetBoardType(board))
        out.write(CmdWriteByte, 207, QString::number(board), QStringLiteral("Board type"));
}

// The index of a main window's parameter field, -1 for another field.
int16_t parameterFieldIndex(frmMain &w, const QWidget *field)
{
    for (int16_t i = 0; i <= 95; ++i)
        if (w.TCfg_Param.exists(i) && w.TCfg_Param(i) == field)
            return i;
    return -1;
}

// A value entered with no device connected that the upload did not write:
// the field, what it is called, and its tip.
struct OfflineEditLeft {
    QWidget *field;
    QString name;
    QString tip;
};

// A stored upload: the panels say "from the device", except the fields
// from a file and the values entered with no device connected that the
// upload did not write, which stay marked and are named in the result; the
// values entered offline that it left out head the result.
QString finishStoredUpload(frmMain &w, bool calibData)
{
    QList<UnwrittenField> stillFromFile;
    for (const UnwrittenField &f : unwrittenFields(w))
        if (gStatoConfigurazione == 1 || w.IsMarkedNotInDevice(f.field))
            stillFromFile << f;
    QList<OfflineEditLeft> offlineLeft;
    for (QWidget *field : w.EnteredOfflineFields()) {
        auto unwritten = std::find_if(stillFromFile.cbegin(), stillFromFile.cend(),
                                      [field](const UnwrittenField &f) { return f.field == field; });
        if (unwritten != stillFromFile.cend())
            offlineLeft.append({field, unwritten->name, field->toolTip()});
        else if (!UploadWritesField(field))
            offlineLeft.append({field, captionedName(parameterFieldIndex(w, field)), field->toolTip()});
    }
    setStatoConfigurazione(calibData);
    for (const UnwrittenField &f : stillFromFile)
        w.MarkNotInDevice(f.field, true);
    QStringList offlineNames;
    for (const OfflineEditLeft &e : offlineLeft) {
        w.MarkEnteredOffline(e.field, e.tip);
        offlineNames << e.name;
    }
    showColdStart(false);
    setStatoInterfaccia();
    QString headline = QStringLiteral("Upload ok");
    if (!offlineNames.isEmpty())
        headline += QStringLiteral(", but these values entered with no device connected were not written: ") +
                    joinedOnce(offlineNames);
    return headline + unwrittenLoadedText(stillFromFile);
}

// The result of an upload that did not store: aborted or failed, what was
// not written, and whether the store command went out.
QString unstoredUploadText(const UploadWrites &writes, bool aborted, bool stored, bool closingFailed)
{
    QString text = QStringLiteral("Upload ") + (aborted ? QStringLiteral("aborted") : QStringLiteral("failed"));
    if (!writes.notWritten.isEmpty())
        text += gCrLf + notDoneText(QStringLiteral("Not written (the device did not confirm them): "),
                                    writes.notWritten, writes.lostAt);
    if (!stored && !closingFailed)
        text += gCrLf + kStoreNotSent;
    else if (closingFailed && writes.notWritten.isEmpty())
        text += gCrLf + QStringLiteral("The device did not confirm the store command.");
    return text;
}

// One read of the download: command, device code (the digital-output
// window's own reads: command 0) and the name a read that failed is listed
// by.
struct PlannedRead {
    int16_t cmd;
    int32_t code;
    QString name;
};

// The reads after the parameters, in their order, for this device's link
// and firmware.
std::vector<PlannedRead> lastReads()
{
    std::vector<PlannedRead> out;
    if (gModCom == 0)
        out.push_back({7, 0, QStringLiteral("Polling address")});
    if (HasQuickExit()) {
        out.push_back({CmdReadByte, 188, QStringLiteral("Quick exit at 100%")});
        out.push_back({CmdReadByte, 195, QStringLiteral("Quick exit at 0%")});
        out.push_back({CmdReadLong, 196, QStringLiteral("Quick exit 0% value")});
        out.push_back({CmdReadLong, 197, QStringLiteral("Quick exit 100% value")});
    }
    if (HasPressureFallBack())
        out.push_back({CmdReadByte, 198, QStringLiteral("Pressure fall-back")});
    if (HasPressureSSD())
        out.push_back({CmdReadByte, 201, QStringLiteral("Pressure safety shut-down")});
    FrmCalibration &cal = form<FrmCalibration>();
    if (HasSpoolCorrection())
        out.push_back({CmdReadLong, 206, calibrationName(cal.TSpoolCorrection)});
    for (const auto &[code, field] : calibrationPoints(cal))
        out.push_back({CmdReadLong, code, calibrationName(field)});
    if (IsQZMFamily() && DeviceSWBuildAtLeast(2, 2, 11))
        out.push_back({CmdReadLong, 164, QStringLiteral("Friction")});
    if (HasILDacOffset())
        out.push_back({CmdReadLong, 203, calibrationName(cal.TILDacOffset)});
    if (IsQZFamily())
        out.push_back({0, 0, QStringLiteral("Digital outputs")});
    if (HasBoardType())
        out.push_back({CmdReadByte, 207, QStringLiteral("Board type")});
    return out;
}

// The download's reads: what the device did not give, by name, and what
// was left unread after the read at which the download stopped.
struct DownloadReads {
    const MultiExchangeCommand &multi;
    QStringList notRead;
    QStringList left;

    // True when the device gave the value, or answered that it lacks the
    // parameter ("Command Not Implemented", "Invalid Selection").
    bool read(const PlannedRead &r)
    {
        bool ok = false;
        if (r.cmd == 0) {
            ok = form<FrmDigOutsCfg>().InitForm();
        } else {
            ok = send(r.cmd, r.code) || (!multi.portLost() && gPacket && !gPacket->IsNoAnswer() &&
                                         gPacket->IsResponseCodeEqualCmdNotImplemented());
        }
        if (!ok)
            notRead << r.name;
        return ok;
    }

    // "Not read (...): ..." as the upload names what it did not write; empty
    // when every read was answered.
    QString text() const
    {
        if (notRead.isEmpty())
            return QString();
        return notDoneText(QStringLiteral("Not read (the device did not give them): "), notRead + left,
                           left.isEmpty() ? -1 : int(notRead.size()) - 1);
    }
};

} // namespace

bool UploadWritesField(const QWidget *field)
{
    if (!field || !formLoaded<frmMain>())
        return true;
    frmMain &w = form<frmMain>();
    if (field == w.TDeadBand || field == w.T4mAPosition)
        return false;
    const int16_t index = parameterFieldIndex(w, field);
    // The command register is the upload's own last write (the store).
    return index < 0 || index == 50 || uploadRangeOf(index) != nullptr;
}

DownloadOutcome DownloadConfigurazione(int16_t showFlag)
{
    traceTime();
    ApriLogDownload();
    if (gPortCom < 1)
        return {};
    FrmDownload &dl = form<FrmDownload>();
    StartActivity(ActDownload);
    MultiExchangeCommand multi;
    DownloadReads reads{multi};
    QCoreApplication::processEvents();
    dl.ProgressBarWait->setValue(0);
    int step = 0;
    bool failed = false;
    bool identified = false; // the device answered the identity reads
    // Restarts seen once the device answered the first read: one during
    // the reads leaves those before it stale.
    uint32_t coldStartsAfterFirstRead = 0;
    try {
        auto stepDone = [&] {
            ++step;
            dl.ProgressBarWait->setValue(progressOf(step));
        };
        failed = !send(12, 0) || !gAttDownload;
        coldStartsAfterFirstRead = gColdStartsSeen;
        if (!failed) {
            stepDone();
            identified = send(13, 0);
            failed = !identified || !gAttDownload;
        }
        if (!failed) {
            stepDone();
            // The windows adapt to the firmware the text gives; the reads
            // that follow depend on it.
            failed = !reads.read({CmdReadText, GetParCode(83), parameterName(83)});
            callHook(swVersionHooks().adaptMainWindow);
            const std::vector<PlannedRead> last = lastReads();
            // Every read is checked; the download stops at the first the
            // device does not give, and names it and what it left unread.
            int16_t i = 0;
            for (; i <= 95 && !failed; ++i) {
                if (IsParTransferred(i) && !reads.read({GetParReadCmd(i), GetParCode(i), parameterName(i)}))
                    failed = true;
                else if (!gAttDownload)
                    failed = true;
                else {
                    stepDone();
                    QCoreApplication::processEvents();
                }
            }
            size_t k = 0;
            for (; k < last.size() && !failed; ++k)
                failed = !reads.read(last[k]) || !gAttDownload;
            if (failed && gAttDownload && !reads.notRead.isEmpty()) {
                for (; i <= 95; ++i)
                    if (IsParTransferred(i))
                        reads.left << parameterName(i);
                for (; k < last.size(); ++k)
                    reads.left << last[k].name;
            }
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("DownloadConfigurazione"));
        failed = true;
    }

    DownloadOutcome outcome;
    if (!failed) {
        dl.ProgressBarWait->setValue(100);
        outcome.end = DownloadOutcome::End::Ok;
        setStatoConfigurazione(true);
        showColdStart(false);
        setStatoInterfaccia();
        gConfigLetta = true;
        // A device that still raises the cold-start flag in the last answer
        // of a whole download keeps it raised: its later answers tell no
        // new restart.
        gColdStartFlagKept = gPacket && (gPacket->GetDeviceStatus() & 0x20) != 0;
        ShowConfigStale(gColdStartsSeen != coldStartsAfterFirstRead && !gColdStartFlagKept);
    } else {
        outcome.end = gAttDownload ? DownloadOutcome::End::Failed : DownloadOutcome::End::Aborted;
        const bool lost = multi.portLost();
        // A device that answered its identity reads is there: what it did
        // not give is named.
        if (gAttDownload)
            outcome.cause = lost                                            ? DownloadOutcome::Cause::PortLost
                            : !identified && gPacket && gPacket->IsNoAnswer() ? DownloadOutcome::Cause::NoAnswer
                                                                              : DownloadOutcome::Cause::ReadsFailed;
        outcome.notRead = reads.text();
        // Shown in the result, the loss needs no box of its own.
        if (showFlag != 0)
            outcome.loss = multi.outcome().text();
        else if (multi.outermost())
            SayPortLoss(multi.outcome());
        if (!gConfigLetta) {
            ChiudiPorta();
            gPortCom = -1;
        }
    }
    lastDownloadOk() = outcome.ok();
    StopActivity(ActDownload);
    ChiudiLogDownload();
    showResult(dl, downloadResultText(outcome), showFlag != 0);
    traceTime();
    return outcome;
}

bool UploadConfigurazione(int16_t completo)
{
    if (gPortCom < 1)
        return false;
    StartActivity(ActUpload);
    MultiExchangeCommand multi;
    frmMain &w = form<frmMain>();
    FrmWait &wait = form<FrmWait>();
    UploadWrites writes{multi};
    bool aborted = false;
    bool closingFailed = false;
    bool stored = false;
    int step = 0;
    try {
        w.CckTuningMONO->setChecked(false);
        placeWindow(wait, QPoint(w.x() + w.width() / 2 - wait.width() / 2, w.y() + w.height() / 2 - wait.height() / 2));
        wait.lblAttivita->setText(QStringLiteral("Uploading"));
        wait.show();
        QCoreApplication::processEvents();
        wait.ProgressBarWait->setValue(0);
        if (wait.isVisible())
            wait.setFocus();

        for (int16_t i = 0; i <= 95 && !aborted; ++i) {
            const UploadRange *r = uploadRangeOf(i);
            if (r && (!r->present || r->present(i)))
                writes.write(r->cmd != 0 ? r->cmd : GetParWriteCmd(i), GetParCode(i), r->value(i),
                             r->name ? r->name(i) : captionedName(i));
            if (!gAttUpload) {
                aborted = true;
                break;
            }
            ++step;
            wait.ProgressBarWait->setValue(progressOf(step));
        }

        if (!aborted) {
            writeFeatureValues(writes, w);
            if (completo != 0)
                writeCalibration(writes);
            // The command register: 12304 makes the device store what it
            // got, so it goes out only when every value arrived; after a
            // failed write the device keeps its stored configuration.
            if (!gAttUpload) {
                aborted = true;
            } else if (writes.notWritten.isEmpty()) {
                if (w.TCfg_Param.exists(50))
                    w.TCfg_Param(50)->setText(QStringLiteral("12304"));
                closingFailed = !send(CmdWriteLong, GetParCode(50), QStringLiteral("12304"));
                stored = !closingFailed;
                if (!gAttUpload)
                    aborted = true;
                else if (!closingFailed) {
                    ++step;
                    wait.ProgressBarWait->setValue(progressOf(step));
                    if (wait.isVisible())
                        wait.setFocus();
                }
            }
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("UploadConfigurazione"));
        closingFailed = true;
    }

    const bool result = stored && !aborted;
    QString text;
    if (result) {
        text = finishStoredUpload(w, completo != 0);
    } else {
        text = unstoredUploadText(writes, aborted || !gAttUpload, stored, closingFailed);
        if (multi.portLost())
            text += gCrLf + multi.outcome().text();
    }
    StopActivity(ActUpload);
    showResult(wait, text, true);
    wait.hide();
    return result;
}

void InstallDownload()
{
    downloadWindowHooks().download = [] { return DownloadConfigurazione(1); };
}
