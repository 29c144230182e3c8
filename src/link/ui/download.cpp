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

bool DownloadConfigurazione(int16_t showFlag)
{
    traceTime();
    ApriLogDownload();
    bool result = false;
    if (gPortCom < 1)
        return false;
    FrmDownload &dl = form<FrmDownload>();
    StartActivity(ActDownload);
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

    QString text;
    if (!failed) {
        dl.ProgressBarWait->setValue(100);
        text = QStringLiteral("Download ok");
        setStatoConfigurazione(true);
        showColdStart(false);
        setStatoInterfaccia();
        gConfigLetta = true;
        result = true;
    } else {
        text = QStringLiteral("Download ") + (gAttDownload ? QStringLiteral("failed") : QStringLiteral("aborted"));
        result = false;
        if (!gConfigLetta) {
            ChiudiPorta();
            gPortCom = -1;
        }
    }
    lastDownloadOk() = result;
    StopActivity(ActDownload);
    ChiudiLogDownload();
    showResult(dl, text, showFlag != 0);
    traceTime();
    return result;
}

// The fields a configuration file fills that the upload leaves out: the
// dead band and the 4 mA position always, the others where the device
// lacks them.
static QList<QWidget *> unwrittenFields(frmMain &w)
{
    QList<QWidget *> out{w.TDeadBand, w.T4mAPosition};
    if (!IsParTransferred(94))
        out << w.TCfg_Param(94);
    for (int16_t i : {int16_t(91), int16_t(95)})
        if (!IsParTransferred(i) && w.CckCfg_Param.exists(i))
            out << w.CckCfg_Param(i);
    if (!HasQuickExit())
        out << w.CkQExit100 << w.CkQExit0 << w.TQuickExit100 << w.TQuickExit0;
    if (!HasPressureFallBack() || w.CmbPressureFallBack->currentIndex() < 0)
        out << w.CmbPressureFallBack;
    if (!HasPressureSSD())
        out << form<FrmDigOutsCfg>().CkPressureSSD;
    return out;
}

bool UploadConfigurazione(int16_t completo)
{
    if (gPortCom < 1)
        return false;
    StartActivity(ActUpload);
    frmMain &w = form<frmMain>();
    FrmWait &wait = form<FrmWait>();
    int failures = 0;
    bool aborted = false;
    bool closingFailed = false;
    int step = 0;
    auto write = [&failures](int16_t cmd, int32_t code, const QString &data) {
        if (!send(cmd, code, data))
            ++failures;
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
            if (uploadedFromField(i)) {
                write(GetParWriteCmd(i), code, ParDeviceText(i, fieldText(i)));
            } else if ((i >= 23 && i <= 25) || i == 45 || i == 91 || i == 95) {
                if ((i != 91 && i != 95) || IsParTransferred(i))
                    write(CmdWriteByte, code, check(i));
            } else if (i == 26 || i == 48 || i == 67 || i == 70 || i == 71 || i == 79 || i == 80) {
                write(CmdWriteByte, code, Str(GetCmbCfgParamValue(i)));
            } else if (i >= 51 && i <= 66) {
                write(GetParWriteCmd(i), code, ParDeviceNumberText(i, GetUserCurvePoint(int16_t(i - 50))));
            } else if (i == 68 || i == 69) {
                write(CmdWriteLong, code, Str(GetCfgPar68_69(int16_t(i - 67))));
            } else if (i == 72 || i == 73) {
                write(GetParWriteCmd(i), code, ParDeviceNumberText(i, GetCfgPar72_74(int16_t(i - 71))));
            } else if (i == 74) {
                write(GetParWriteCmd(i), code, ParDeviceNumberText(i, GetCfgPar72_74(3)));
            } else if (i == 81 || i == 85) {
                write(CmdWriteByte, code, Str(GetOptCfgParValue(i)));
            } else if (i == 84) {
                write(CmdWriteByte, code, Str(GetActSize()));
            } else if (i == 94) {
                // Written under the gate the download reads it under.
                if (IsParTransferred(94)) {
                    const QString t = fieldText(94).trimmed();
                    write(GetParWriteCmd(i), code, t == QStringLiteral("OFF") ? Str(0) : ParDeviceText(i, t));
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
                write(CmdWriteByte, 188, QString::number(w.CkQExit100->isChecked() ? 1 : 0));
                write(CmdWriteByte, 195, QString::number(w.CkQExit0->isChecked() ? 1 : 0));
                write(CmdWriteLong, 196, StrSingle(ParseShownNumber(w.TQuickExit0->text()) * 100.0f));
                write(CmdWriteLong, 197, StrSingle(ParseShownNumber(w.TQuickExit100->text()) * 100.0f));
            }
            if (HasPressureFallBack() && w.CmbPressureFallBack->currentIndex() >= 0)
                write(CmdWriteByte, 198, Str(w.CmbPressureFallBack->currentIndex()));
            if (HasPressureSSD())
                write(CmdWriteByte, 201, QString::number(form<FrmDigOutsCfg>().CkPressureSSD->isChecked() ? 1 : 0));
            if (completo != 0) {
                FrmCalibration &cal = form<FrmCalibration>();
                // A calibration value is written only as the number the field
                // shows: an empty or wrong field would otherwise reach the
                // device as 0.
                auto writeCal = [&](int32_t code, const QLineEdit *field) {
                    bool ok = false;
                    ParseShownNumber(field->text(), &ok);
                    if (ok)
                        write(CmdWriteLong, code, field->text().trimmed());
                    else
                        ++failures;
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
                    write(CmdWriteByte, 207, QString::number(board));
            }
            // The command register: 12304 makes the device store what it got.
            if (w.TCfg_Param.exists(50))
                w.TCfg_Param(50)->setText(QStringLiteral("12304"));
            closingFailed = !send(CmdWriteLong, GetParCode(50), QStringLiteral("12304"));
            if (!gAttUpload)
                aborted = true;
            else if (!closingFailed) {
                ++step;
                wait.ProgressBarWait->setValue(progressOf(step));
                if (wait.isVisible())
                    wait.setFocus();
            }
        }
    } catch (...) {
        ErroreInSub(QStringLiteral("UploadConfigurazione"));
        closingFailed = true;
    }

    bool result = false;
    QString text;
    if (!aborted && !closingFailed && failures == 0) {
        text = QStringLiteral("Upload ok");
        // Fields from a file that the upload did not write stay marked as
        // not in the device once their panels say "from the device".
        QList<QWidget *> stillFromFile;
        for (QWidget *f : unwrittenFields(w))
            if (gStatoConfigurazione == 1 || w.IsMarkedNotInDevice(f))
                stillFromFile << f;
        setStatoConfigurazione(completo != 0);
        for (QWidget *f : stillFromFile)
            w.MarkNotInDevice(f, true);
        showColdStart(false);
        setStatoInterfaccia();
        result = true;
    } else {
        text = QStringLiteral("Upload ") + (aborted || !gAttUpload ? QStringLiteral("aborted") : QStringLiteral("failed"));
    }
    StopActivity(ActUpload);
    showResult(wait, text, true);
    wait.hide();
    return result;
}

void InstallDownload()
{
    downloadWindowHooks().download = [] { DownloadConfigurazione(1); };
}
