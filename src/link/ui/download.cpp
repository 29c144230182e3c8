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
#include <cmath>

namespace {

constexpr int kTries = 5;
constexpr int kSteps = 102; // 96 parameters and 6 further steps

void traceTime() { hartTraceHooks().append(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); }

int progressOf(int step) { return int(std::floor(float(step) * 100.0f / float(kSteps))); }

bool send(int16_t cmd, int32_t code, const QString &data = QString())
{
    return SendCommand(cmd, code, data, kTries);
}

// The parameters the upload writes from their text field, converted as the
// table says.
bool uploadedFromField(int16_t i)
{
    return (i >= 0 && i <= 5) || (i >= 7 && i <= 17) || (i >= 31 && i <= 34) || (i >= 40 && i <= 44) || i == 46 ||
           (i >= 75 && i <= 78);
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

DownloadOutcome DownloadConfigurazione(int16_t showFlag)
{
    traceTime();
    ApriLogDownload();
    if (gPortCom < 1)
        return {};
    FrmDownload &dl = form<FrmDownload>();
    StartActivity(ActDownload);
    MultiExchangeCommand multi;
    QCoreApplication::processEvents();
    dl.ProgressBarWait->setValue(0);
    int step = 0;
    bool failed = false;
    try {
        auto stepDone = [&] {
            ++step;
            dl.ProgressBarWait->setValue(progressOf(step));
        };
        failed = !send(12, 0) || !gAttDownload;
        if (!failed) {
            stepDone();
            failed = !send(13, 0) || !gAttDownload;
        }
        if (!failed) {
            stepDone();
            send(CmdReadText, GetParCode(83));
            callHook(swVersionHooks().adaptMainWindow);
            bool ok = true;
            for (int16_t i = 0; i <= 95 && !failed; ++i) {
                if (IsParTransferred(i))
                    ok = send(GetParReadCmd(i), GetParCode(i));
                if (!ok && gPacket && !gPacket->IsResponseCodeEqualCmdNotImplemented())
                    failed = true;
                else if (!gAttDownload)
                    failed = true;
                else {
                    stepDone();
                    QCoreApplication::processEvents();
                }
            }
        }
        if (!failed) {
            if (gModCom == 0)
                send(7, 0);
            if (HasQuickExit()) {
                send(CmdReadByte, 188);
                send(CmdReadByte, 195);
                send(CmdReadLong, 196);
                send(CmdReadLong, 197);
            }
            if (HasPressureFallBack())
                send(CmdReadByte, 198);
            if (HasPressureSSD())
                send(CmdReadByte, 201);
            if (HasSpoolCorrection())
                send(CmdReadLong, 206);
            for (int code : {77, 78, 81, 82, 83, 84, 85, 86, 87, 88})
                send(CmdReadLong, code);
            if (IsQZMFamily() && DeviceSWBuildAtLeast(2, 2, 11))
                send(CmdReadLong, 164);
            if (HasILDacOffset())
                send(CmdReadLong, 203);
            if (IsQZFamily())
                form<FrmDigOutsCfg>().InitForm();
            if (HasBoardType())
                send(CmdReadByte, 207);
            // An abort during the last reads still counts.
            failed = !gAttDownload;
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
    } else {
        outcome.end = gAttDownload ? DownloadOutcome::End::Failed : DownloadOutcome::End::Aborted;
        const bool lost = multi.portLost();
        if (gAttDownload)
            outcome.cause = lost                             ? DownloadOutcome::Cause::PortLost
                            : gPacket && gPacket->IsNoAnswer() ? DownloadOutcome::Cause::NoAnswer
                                                               : DownloadOutcome::Cause::ReadsFailed;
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

// What the user reads of a parameter the upload writes.
QString uploadName(int16_t index)
{
    if (index >= 51 && index <= 66)
        return QStringLiteral("curve point ") + QString::number(index - 50);
    QString caption = GetParCaption(index).trimmed();
    if (caption.isEmpty())
        caption = shownNameWithoutCaption(index).simplified();
    return caption.isEmpty() ? QStringLiteral("parameter ") + QString::number(index)
                             : caption + QStringLiteral(" [") + QString::number(index) + QLatin1Char(']');
}

// The writes that failed, named; runs of curve points as one range. After
// a lost port the upload went no further: the first value it could not
// send stands for it and every one after it.
QString notWrittenText(const QStringList &names, int lostAt)
{
    const QString point = QStringLiteral("curve point ");
    // Runs of curve points are merged before the loss; the value lost at
    // stands alone.
    const int merged = lostAt >= 0 ? lostAt : int(names.size());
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
    if (lostAt >= 0)
        shown << names[lostAt];
    QString text = QStringLiteral("Not written (the device did not confirm them): ") + shown.join(QStringLiteral(", "));
    if (lostAt >= 0 && names.size() > lostAt + 1)
        text += QStringLiteral(" and the ") + QString::number(names.size() - lostAt - 1) +
                QStringLiteral(" values after it");
    return text;
}

const QString kStoreNotSent =
    QStringLiteral("The store command was not sent: the stored configuration was not changed.");

} // namespace

bool UploadConfigurazione(int16_t completo)
{
    if (gPortCom < 1)
        return false;
    StartActivity(ActUpload);
    MultiExchangeCommand multi;
    frmMain &w = form<frmMain>();
    FrmWait &wait = form<FrmWait>();
    // What was not written, by name; where the port was lost (-1: never).
    QStringList notWritten;
    int lostAt = -1;
    bool aborted = false;
    bool closingFailed = false;
    bool stored = false;
    int step = 0;
    auto write = [&](int16_t cmd, int32_t code, const QString &data, const QString &name) {
        if (send(cmd, code, data))
            return;
        notWritten << name;
        if (lostAt < 0 && multi.portLost())
            lostAt = int(notWritten.size()) - 1;
    };
    try {
        w.CckTuningMONO->setChecked(false);
        placeWindow(wait, QPoint(w.x() + w.width() / 2 - wait.width() / 2, w.y() + w.height() / 2 - wait.height() / 2));
        wait.lblAttivita->setText(QStringLiteral("Uploading"));
        wait.show();
        QCoreApplication::processEvents();
        wait.ProgressBarWait->setValue(0);
        if (wait.isVisible())
            wait.setFocus();

        auto check = [&w](int16_t i) {
            return QString::number(w.CckCfg_Param.exists(i) && w.CckCfg_Param(i)->isChecked() ? 1 : 0);
        };
        for (int16_t i = 0; i <= 95 && !aborted; ++i) {
            const int32_t code = GetParCode(i);
            const QString name = uploadName(i);
            if (uploadedFromField(i)) {
                write(GetParWriteCmd(i), code, ParDeviceText(i, fieldText(i)), name);
            } else if ((i >= 23 && i <= 25) || i == 45 || i == 91 || i == 95) {
                if ((i != 91 && i != 95) || IsParTransferred(i))
                    write(CmdWriteByte, code, check(i), name);
            } else if (i == 26 || i == 48 || i == 67 || i == 70 || i == 71 || i == 79 || i == 80) {
                write(CmdWriteByte, code, Str(GetCmbCfgParamValue(i)), name);
            } else if (i >= 51 && i <= 66) {
                write(GetParWriteCmd(i), code, ParDeviceNumberText(i, GetUserCurvePoint(int16_t(i - 50))), name);
            } else if (i == 68 || i == 69) {
                write(CmdWriteLong, code, Str(GetCfgPar68_69(int16_t(i - 67))), name);
            } else if (i == 72 || i == 73) {
                write(GetParWriteCmd(i), code, ParDeviceNumberText(i, GetCfgPar72_74(int16_t(i - 71))), name);
            } else if (i == 74) {
                write(GetParWriteCmd(i), code, ParDeviceNumberText(i, GetCfgPar72_74(3)), name);
            } else if (i == 81 || i == 85) {
                write(CmdWriteByte, code, Str(GetOptCfgParValue(i)), name);
            } else if (i == 84) {
                write(CmdWriteByte, code, Str(GetActSize()), name);
            } else if (i == 94) {
                // Written under the gate the download reads it under.
                if (IsParTransferred(94)) {
                    const QString t = fieldText(94).trimmed();
                    write(GetParWriteCmd(i), code, t == QStringLiteral("OFF") ? Str(0) : ParDeviceText(i, t), name);
                }
            }
            if (!gAttUpload) {
                aborted = true;
                break;
            }
            ++step;
            wait.ProgressBarWait->setValue(progressOf(step));
        }

        if (!aborted) {
            if (HasQuickExit()) {
                write(CmdWriteByte, 188, QString::number(w.CkQExit100->isChecked() ? 1 : 0),
                      QStringLiteral("Quick exit at 100%"));
                write(CmdWriteByte, 195, QString::number(w.CkQExit0->isChecked() ? 1 : 0),
                      QStringLiteral("Quick exit at 0%"));
                write(CmdWriteLong, 196, StrSingle(ParseShownNumber(w.TQuickExit0->text()) * 100.0f),
                      QStringLiteral("Quick exit 0% value"));
                write(CmdWriteLong, 197, StrSingle(ParseShownNumber(w.TQuickExit100->text()) * 100.0f),
                      QStringLiteral("Quick exit 100% value"));
            }
            if (HasPressureFallBack() && w.CmbPressureFallBack->currentIndex() >= 0)
                write(CmdWriteByte, 198, Str(w.CmbPressureFallBack->currentIndex()),
                      QStringLiteral("Pressure fall-back"));
            if (HasPressureSSD())
                write(CmdWriteByte, 201, QString::number(form<FrmDigOutsCfg>().CkPressureSSD->isChecked() ? 1 : 0),
                      QStringLiteral("Pressure safety shut-down"));
            if (completo != 0) {
                FrmCalibration &cal = form<FrmCalibration>();
                // A calibration value is written only as the number the field
                // shows: an empty or wrong field would otherwise reach the
                // device as 0.
                auto writeCal = [&](int32_t code, const QLineEdit *field) {
                    const QString name = QStringLiteral("calibration ") + field->objectName();
                    bool ok = false;
                    ParseShownNumber(field->text(), &ok);
                    if (ok)
                        write(CmdWriteLong, code, field->text().trimmed(), name);
                    else
                        notWritten << name;
                };
                const std::pair<int32_t, QLineEdit *> points[] = {
                    {77, cal.T4mAAdc}, {78, cal.T20mAAdc}, {81, cal.TPB0bar},  {82, cal.TPB3bar},
                    {83, cal.TPI0bar}, {84, cal.TPI3bar},  {85, cal.TPA0bar},  {86, cal.TPA3bar},
                    {87, cal.TPIL0bar}, {88, cal.TPIL3bar},
                };
                for (const auto &[code, field] : points)
                    writeCal(code, field);
                if (HasILDacOffset())
                    writeCal(203, cal.TILDacOffset);
                if (HasSpoolCorrection())
                    writeCal(206, cal.TSpoolCorrection);
                uint8_t board = 0;
                if (HasBoardType() && form<FrmBoardType>().GetBoardType(board))
                    write(CmdWriteByte, 207, QString::number(board), QStringLiteral("Board type"));
            }
            // The command register: 12304 makes the device store what it
            // got, so it goes out only when every value arrived; after a
            // failed write the device keeps its stored configuration.
            if (!gAttUpload) {
                aborted = true;
            } else if (notWritten.isEmpty()) {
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

    bool result = false;
    QString text;
    if (stored && !aborted) {
        text = QStringLiteral("Upload ok");
        // Fields from a file that the upload did not write stay marked as
        // not in the device once their panels say "from the device", and
        // the result names them.
        QList<UnwrittenField> stillFromFile;
        for (const UnwrittenField &f : unwrittenFields(w))
            if (gStatoConfigurazione == 1 || w.IsMarkedNotInDevice(f.field))
                stillFromFile << f;
        setStatoConfigurazione(completo != 0);
        for (const UnwrittenField &f : stillFromFile)
            w.MarkNotInDevice(f.field, true);
        text += unwrittenLoadedText(stillFromFile);
        showColdStart(false);
        setStatoInterfaccia();
        result = true;
    } else {
        text = QStringLiteral("Upload ") + (aborted || !gAttUpload ? QStringLiteral("aborted") : QStringLiteral("failed"));
        if (!notWritten.isEmpty())
            text += gCrLf + notWrittenText(notWritten, lostAt);
        if (!stored && !closingFailed)
            text += gCrLf + kStoreNotSent;
        else if (closingFailed && notWritten.isEmpty())
            text += gCrLf + QStringLiteral("The device did not confirm the store command.");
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
