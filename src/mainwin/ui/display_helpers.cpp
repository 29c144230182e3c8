#include "mainwin/ui/display_helpers.h"

#include "common/hooks.h"
#include "common/ui/forms.h"
#include "device/ui/frm_setup_pos_sens.h"
#include "device/ui/frm_setup_tune.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_v1.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_main.h"
#include "params/cal_messages.h"
#include "mainwin/ui/startup.h"
#include "mainwin/ui/ui_state.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/option_texts.h"
#include "params/password_level.h"
#include "params/sw_version.h"

#include <QDateTime>
#include <algorithm>
#include <QProgressBar>
#include <QSlider>
#include <algorithm>
#include <array>

namespace {

// Read flags of parameter indexes 75 and 76.
std::array<int16_t, 2> gFlagDac4_20{0, 0};
const RunStateReset resetFlags([] { gFlagDac4_20 = {0, 0}; });

// Value clamped to the bar's range: below Min gives Min, above Max gives Max.
template <class Bar> void setClamped(Bar *bar, double value)
{
    if (!bar)
        return;
    const double lo = bar->minimum(), hi = bar->maximum();
    double v = value;
    if (!(v >= lo && v <= hi))
        v = v < lo ? lo : hi;
    bar->setValue(int(v));
}

// The position-sensor controls of a window, when it has them.
struct SensorControls {
    QSlider *slider = nullptr;
    QWidget *bar = nullptr;
    std::function<QWidget *(int)> limit;
    std::function<QWidget *(int)> valid;
};

SensorControls sensorControls(QWidget &form)
{
    SensorControls c;
    if (auto *m = qobject_cast<frmMain *>(&form)) {
        c.slider = m->SliderPosADC;
        c.bar = m->PicturePosADC;
        c.limit = [m](int i) -> QWidget * { return m->PictureLimitPosADC(i); };
        c.valid = [m](int i) -> QWidget * { return m->PictureValidLimitPosADC.exists(i) ? m->PictureValidLimitPosADC(i) : nullptr; };
    } else if (auto *p = qobject_cast<FrmSetupPosSens *>(&form)) {
        c.slider = p->SliderPosADC;
        c.bar = p->PicturePosADC;
        c.limit = [p](int i) -> QWidget * { return p->PictureLimitPosADC(i); };
        c.valid = [p](int i) -> QWidget * { return p->PictureValidLimitPosADC.exists(i) ? p->PictureValidLimitPosADC(i) : nullptr; };
    }
    return c;
}

// Where the bar's left and top edges lie in the marker's parent: the
// marker is either the bar's sibling or its child.
QPoint barOrigin(const QWidget *bar, const QWidget *marker)
{
    return marker->parentWidget() == bar ? QPoint(0, 0) : bar->pos();
}

} // namespace

void InitProgBarActPos()
{
    QProgressBar *b = form<frmMain>().ProgBarActPos;
    b->setRange(0, 10000);
    b->setValue(0);
}

void InitProgBarReqPos()
{
    QProgressBar *b = form<frmMain>().ProgBarReqPos;
    b->setRange(0, 10000);
    b->setValue(0);
}

void SetProgBarActPos(double value)
{
    try {
        setClamped(form<frmMain>().ProgBarActPos, value);
    } catch (...) {
    }
}

void SetProgBarReqPos(double value)
{
    try {
        setClamped(form<frmMain>().ProgBarReqPos, value);
    } catch (...) {
    }
}

void InitProgBarSetupTune()
{
    QProgressBar *b = form<FrmSetupTune>().ProgBarSetupTune;
    b->setRange(0, 1000);
    b->setValue(0);
}

void SetProgBarSetupTune(double value)
{
    try {
        setClamped(form<FrmSetupTune>().ProgBarSetupTune, value);
    } catch (...) {
    }
}

void InitSliderPosADC(QWidget &form)
{
    try {
        const SensorControls c = sensorControls(form);
        if (!c.slider)
            return;
        c.slider->setRange(0, 4095);
        c.slider->setValue(0);
        c.slider->setTickInterval(std::max(1, 4095 / 32));
    } catch (...) {
    }
}

void SetSliderPosADC(QWidget &form, double value)
{
    try {
        setClamped(sensorControls(form).slider, value);
    } catch (...) {
    }
}

void SetLimitPosADC(QWidget &form, int16_t index, double value)
{
    const SensorControls c = sensorControls(form);
    if (!c.bar || !c.limit)
        return;
    QWidget *marker = c.limit(index); // raises 340 for a missing element
    const QPoint o = barOrigin(c.bar, marker);
    // A value far outside the sensor range (a hand-made file) still gives
    // a position that fits an int.
    const double x = std::clamp(value * c.bar->width() / 4095.0, -1e6, 1e6);
    marker->move(o.x() + int(x - marker->width() / 2.0), o.y() + c.bar->height());
}

void SetValidLimitPosADC(QWidget &form, int16_t index, double value)
{
    try {
        const SensorControls c = sensorControls(form);
        if (!c.bar || !c.valid || (index != 0 && index != 1))
            return;
        QWidget *band = c.valid(index);
        if (!band)
            return;
        const QPoint o = barOrigin(c.bar, band);
        const int w = c.bar->width();
        const int x = int(value * w / 4095.0);
        if (index == 0)
            band->setGeometry(o.x(), o.y(), std::max(1, x), band->height());
        else
            band->setGeometry(o.x() + x, o.y(), x >= w ? 1 : w - x, band->height());
    } catch (...) {
    }
}

void ShowColdStart(bool show)
{
    // Counted, so that a question asked before a restart can tell that
    // the device it was asked about has gone through one.
    if (show)
        ++gColdStartsSeen;
    frmMain &w = form<frmMain>();
    w.LbColdStart->setVisible(show);
    w.PictureColdStart->setVisible(show);
    // The configuration shown is the device's from before the restart. A
    // device that keeps the flag raised in every answer (the last download
    // ended with it) has not restarted again; a download under way decides
    // for itself.
    if (show && gConfigLetta && gStatoConfigurazione == 0 && !gColdStartFlagKept && !activityFlag(ActDownload))
        ShowConfigStale(true);
}

void ShowConfigStale(bool stale)
{
    gConfigStale = gConfigReadDue = stale;
    if (formLoaded<frmMain>())
        form<frmMain>().LbConfigStale->setVisible(stale);
}

void StartSetupTune()
{
    // A new run starts without the result of the last one.
    ClearAutoConfigResult();
    if (formLoaded<frmMain>())
        form<frmMain>().TCfg_Param(37)->clear();
    SetProgBarSetupTune(0);
    StartActivity(ActSelfTune);
    FrmSetupTune &t = form<FrmSetupTune>();
    t.CmdCancel->setEnabled(false);
    t.CmdAbort->setEnabled(true);
    t.LinkLost = false;
    // The run starts by putting the device out of service (mode 0).
    WizardPage::TuneLeftOutOfService = true;
    t.PictureExc->hide();
    t.TxtSetupTuneError->clear();
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
}

void EndSetupTune(const SelfTuneEnd &end)
{
    StopActivity(ActSelfTune);
    FrmSetupTune &t = form<FrmSetupTune>();
    t.LinkLost = false;
    t.CmdCancel->setEnabled(true);
    t.CmdAbort->setEnabled(false);
    SetTuningOk(end.tuningOk());
    SetStatoInterfaccia(GetCmbCfgParamValue(18), gPasswordLevel);
    if (t.CmdStart->isEnabled())
        t.CmdStart->setFocus();
    else
        t.CmdCancel->setFocus();
}

int16_t GetParamCache(int16_t index)
{
    if (index == 75)
        return gFlagDac4_20[0];
    if (index == 76)
        return gFlagDac4_20[1];
    return 0;
}

void SetParamCache(int16_t index, int16_t value)
{
    if (index == 75)
        gFlagDac4_20[0] = value;
    else if (index == 76)
        gFlagDac4_20[1] = value;
}

void MostraGraficoScelto(bool forTest)
{
    // Shown in front and active, also when it is already open behind
    // another window.
    auto bringUp = [](QWidget &w) {
        w.show();
        w.raise();
        w.activateWindow();
    };
    auto closeV1 = [] {
        callHookElse(pendingWindowHooks().chiudiGraficoV1, [] {
            if (formLoaded<FrmGrafV1>())
                form<FrmGrafV1>().hide();
        });
    };
    if (forTest) {
        if (formLoaded<FrmGrafFix>())
            form<FrmGrafFix>().hide();
        closeV1();
        bringUp(form<FrmGraf>());
        return;
    }
    switch (gTipoGrafico) {
    case 0:
        if (formLoaded<FrmGraf>())
            form<FrmGraf>().hide();
        closeV1();
        bringUp(form<FrmGrafFix>());
        break;
    case 1:
        if (formLoaded<FrmGraf>())
            form<FrmGraf>().hide();
        if (formLoaded<FrmGrafFix>())
            form<FrmGrafFix>().hide();
        bringUp(form<FrmGrafV1>());
        break;
    default:
        if (formLoaded<FrmGrafFix>())
            form<FrmGrafFix>().hide();
        closeV1();
        bringUp(form<FrmGraf>());
        break;
    }
}

QVariant GetFailPositionIndex()
{
    if (gFailPosition == 0)
        return QVariant(int16_t(1));
    if (gFailPosition == 1)
        return QVariant(int16_t(0));
    return QVariant(int16_t(-1));
}

void PreparaDatiRtc(uint8_t day, uint8_t month, int16_t year, uint8_t hour, uint8_t minute, uint8_t second,
                    QString &data)
{
    const uint32_t t = (uint32_t(hour) * 3600u + uint32_t(minute) * 60u + uint32_t(second)) * 1000u * 32u;
    const std::array<uint8_t, 10> bytes{1,
                                        day,
                                        month,
                                        uint8_t(year - 1900),
                                        uint8_t(t >> 24),
                                        uint8_t((t >> 16) & 0xFF),
                                        uint8_t((t >> 8) & 0xFF),
                                        0,
                                        0,
                                        0};
    data.clear();
    for (uint8_t b : bytes)
        data += QChar(char16_t(b));
}

void InviaDataOra()
{
    // Only QZM devices have a clock (the refresh list reads it only there).
    if (gDeviceSWVersion.Family != FamilyQZM)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    QString data;
    PreparaDatiRtc(uint8_t(d.day()), uint8_t(d.month()), int16_t(d.year()), uint8_t(t.hour()), uint8_t(t.minute()),
                   uint8_t(t.second()), data);
    SendCommand(89, 0, data, 5);
}
