/*
 * Reads and writes set-up values directly in the controls of the device windows, so the controls
 * themselves are the store and nothing is cached here. Parameters 81 and 85 share one path:
 * options() picks the button array, and the getter, clearer and setter work on what it returns.
 * For 81 the clearer and setter also update the program-wide actuator type, so buttons and type
 * have to be changed through these functions to stay in step.
 */
#include "params/ui/setup_accessors.h"

#include "common/ui/forms.h"
#include "common/vb.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_setup_act_size.h"
#include "device/ui/frm_setup_act_type.h"
#include "device/ui/frm_setup_boost_type.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "mainwin/run_state.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/text_helpers.h"

#include <QButtonGroup>

namespace {

// The null returned for an index other than 81 and 85 is what makes the callers do nothing, or
// return -1, for such an index.
ControlArray<QRadioButton> *options(int16_t index)
{
    if (index == 81)
        return &form<FrmSetupActType>().OptCfg_Param_81;
    if (index == 85)
        return &form<FrmSetupBoostType>().OptCfg_Param_85;
    return nullptr;
}

// Clears every option of the array (the options of a group are exclusive,
// so the group lets go of its last checked button while they are cleared).
void clearOptions(ControlArray<QRadioButton> &opts)
{
    for (auto [i, opt] : opts) {
        QButtonGroup *group = opt->group();
        const bool exclusive = group && group->exclusive();
        if (exclusive)
            group->setExclusive(false);
        opt->setChecked(false);
        if (exclusive)
            group->setExclusive(true);
    }
}

} // namespace

float GetCfgPar72_74(int16_t n)
{
    if (n < 1 || n > 3)
        return 0.0f;
    return ValPuntoSingle(form<FrmDigOutsCfg>().TCfg_Param_72_74(n)->text());
}

void SetCfgPar72_74(int16_t n, double value)
{
    if (n == 1 || n == 2)
        form<FrmDigOutsCfg>().TCfg_Param_72_74(n)->setText(Format(value, QStringLiteral("0.00")));
    else if (n == 3)
        form<FrmDigOutsCfg>().TCfg_Param_72_74(n)->setText(Format(value, QStringLiteral("0.0")));
}

void InitOptCfgPar(int16_t index)
{
    if (index == 81) {
        FrmSetupActType &w = form<FrmSetupActType>();
        for (auto [i, label] : w.LCfg_Param_81)
            label->setText(GetOptCfgParText(81, int16_t(i)));
    } else if (index == 85) {
        FrmSetupBoostType &w = form<FrmSetupBoostType>();
        for (auto [i, label] : w.LCfg_Param_85)
            label->setText(GetOptCfgParText(85, int16_t(i)));
    }
}

void ClearOptCfgPar(int16_t index)
{
    ControlArray<QRadioButton> *opts = options(index);
    if (!opts)
        return;
    if (index == 81)
        ClearDeviceActType();
    clearOptions(*opts);
}

int16_t GetOptCfgParValue(int16_t index)
{
    ControlArray<QRadioButton> *opts = options(index);
    if (!opts)
        return -1;
    for (auto [i, opt] : *opts) {
        if (opt->isChecked())
            return int16_t(i);
    }
    return -1;
}

void SetOptCfgParValue(int16_t index, int16_t code)
{
    ControlArray<QRadioButton> *opts = options(index);
    if (!opts)
        return;
    // Clearing first means that a code without a button leaves no option selected, instead of the
    // earlier one.
    ClearOptCfgPar(index);
    if (index == 81) {
        // Codes of 81 start at 1 and codes of 85 at 0, hence the two bounds: three buttons for 81
        // accept 1 to 3, two buttons for 85 accept 0 to 1.
        if (code >= 1 && code <= opts->count() && opts->exists(code))
            (*opts)(code)->setChecked(true);
        // Runs even when no button matched the code, and has to follow ClearOptCfgPar, which
        // resets the same type through ClearDeviceActType.
        SetDeviceActType(code);
    } else if (code >= 0 && code <= opts->count() - 1 && opts->exists(code)) {
        (*opts)(code)->setChecked(true);
    }
}

void ClearNSupplyPress()
{
    form<FrmSetupNSupplyPress>().TCfg_Param_82->clear();
}

double GetNSupplyPress()
{
    return ValPunto(form<FrmSetupNSupplyPress>().TCfg_Param_82->text());
}

void SetNSupplyPress(double value)
{
    form<FrmSetupNSupplyPress>().TCfg_Param_82->setText(Format(value, QStringLiteral("0.0")));
}

bool IsNSupplyPressValid()
{
    if (!IsNumeroPunto(form<FrmSetupNSupplyPress>().TCfg_Param_82->text()))
        return false;
    // The range is tested in single precision, so a text such as 10.0000001 rounds to 10 and is
    // accepted.
    const float v = float(GetNSupplyPress());
    return v >= 0.0f && v <= 10.0f;
}

void InitActSizeSlider()
{
    QSlider *s = form<FrmSetupActSize>().SliCfg_Param_84;
    s->setMinimum(1);
    s->setMaximum(10);
    s->setValue(5);
    s->setTickInterval(1);
    // The 5 set above is only a resting position: while the box is greyed, GetActSize returns 0
    // whatever the slider holds.
    SetActSizeCheck(2);
}

void SetActSize(int16_t size)
{
    if (size < 0) {
        SetActSizeCheck(2);
    } else if (size == 0) {
        SetActSizeCheck(1);
    } else {
        SetActSizeCheck(0);
        QSlider *s = form<FrmSetupActSize>().SliCfg_Param_84;
        // A size beyond the slider's range is pulled to its nearest end: with the range 1 to 10,
        // size 12 is shown and read back as 10.
        s->setValue(qBound(s->minimum(), int(size), s->maximum()));
    }
}

int16_t GetActSize()
{
    FrmSetupActSize &w = form<FrmSetupActSize>();
    // Checked and greyed both read as 0, so a negative size given to SetActSize comes back as 0.
    if (w.CckCfg_Param_84->checkState() != Qt::Unchecked)
        return 0;
    return int16_t(w.SliCfg_Param_84->value());
}

bool IsActSizeValid()
{
    const int16_t size = GetActSize();
    return size >= 0 && size <= 10;
}

void SetActSizeCheck(int16_t state)
{
    // The named object lives until the function returns, so the flag still holds while
    // setCheckState emits its signals.
    const EventBlock block;
    const Qt::CheckState s = state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
    form<FrmSetupActSize>().CckCfg_Param_84->setCheckState(s);
}

void SetActSizeCaption(int16_t size)
{
    form<FrmSetupActSize>().SliCfg_Param_84->setToolTip(GetActSizeText(size));
}
