/*
 * Stores received device values and shows them in several windows. SetDevVar keeps the received
 * number in gDevVar and converts only the copy it displays, which lets ShowDevVarUnits send the
 * stored numbers through it again after a change of units. Variable 5 can depend on the stored
 * variable 4, so the order in which the two arrive affects what row 5 shows.
 */
#include "params/ui/dev_var_display.h"

#include "common/ui/forms.h"
#include "common/units.h"
#include "common/vb.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/features.h"
#include "params/sw_version.h"

#include <cmath>

float gDeltaP = 0.0f;

namespace {

// Supplies the run-state reset with a function that sets gDeltaP back to 0.
const RunStateReset resetDeltaP([] { gDeltaP = 0.0f; });

// A position bar takes the value limited to its range.
void setBar(QProgressBar *bar, double value)
{
    // A NaN would pass both range tests below and reach the int cast, whose result is then
    // undefined, so it is sent to the minimum with the infinities.
    if (!std::isfinite(value)) {
        bar->setValue(bar->minimum());
        return;
    }
    // The range is tested on the double, so a value too large for int never reaches the cast.
    const double r = roundHalfEven(value);
    if (r < bar->minimum())
        bar->setValue(bar->minimum());
    else if (r > bar->maximum())
        bar->setValue(bar->maximum());
    else
        bar->setValue(int(r));
}

// The live trend sets the read-outs at every sample: a field whose text
// stays is not laid out and painted again.
template <typename Field> void setShown(Field *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

QString text2(double v) { return Format(v, QStringLiteral("0.00")); }
QString text1(double v) { return Format(v, QStringLiteral("0.0")); }

} // namespace

void InitDevVarDisplay()
{
    frmMain &w = form<frmMain>();
    for (int n = 0; n < 8; ++n)
        w.TDEVVAR(n)->clear();
    const QString unit = units::pressureUnit(gMeasUnits);
    for (int n = 3; n <= 5; ++n)
        w.LDEVVARUI(n)->setText(unit);
    w.LDEVVARUI(6)->setText(units::temperatureUnit(gMeasUnits));
}

void ShowDevVarUnits()
{
    frmMain &w = form<frmMain>();
    for (int16_t n = 3; n <= 6; ++n) {
        // An empty box has no value to convert; without this test the stored number would appear
        // as if it had been received.
        if (!w.TDEVVAR(n)->text().isEmpty())
            SetDevVar(n, gDevVar[size_t(n)]);
    }
    // Rows skipped above did not get a label from SetDevVar, so the labels are set for all of them
    // here.
    const QString unit = units::pressureUnit(gMeasUnits);
    for (int n = 3; n <= 5; ++n)
        w.LDEVVARUI(n)->setText(unit);
    w.LDEVVARUI(6)->setText(units::temperatureUnit(gMeasUnits));
}

void SetDevVar(int16_t n, float value)
{
    if (n < 0 || n > 7)
        return;
    // Stored before any change below. A repeated call with the stored number thus starts from the
    // received value and does not subtract or invert twice.
    gDevVar[size_t(n)] = value;
    // With 5.0 stored for variable 4, a received 3.2 is shown as 1.8.
    if (n == 5 && IsDevVar5Delta())
        value = gDevVar[4] - value;

    frmMain &w = form<frmMain>();
    switch (n) {
    case 0:
        setShown(w.TDEVVAR(0), text2(value));
        // The position is a fraction and the bar counts in percent: 0.5 shows "0.50" and asks the
        // bar for 50.
        setBar(w.ProgBarActPos, double(value) * 100.0);
        setShown(form<FrmCalibration>().TActPos, text2(value));
        break;
    case 1:
        setShown(w.TDEVVAR(1), text2(value));
        setBar(w.ProgBarReqPos, double(value) * 100.0);
        break;
    case 2:
        // Mirrors the 4 to 20 mA span: 4 becomes 20, 6 becomes 18 and 20 becomes 4. Only the
        // display is inverted.
        if (w.maInversion())
            value = 20.0f - value + 4.0f;
        setShown(w.TDEVVAR(2), text2(value));
        w.TDEVVAR(2)->setEnabled(true);
        setShown(form<FrmCalibration>().TmAInput, text2(value));
        break;
    case 3:
    case 4:
    case 5: {
        FrmCalibration &cal = form<FrmCalibration>();
        const QString unit = units::pressureUnit(gMeasUnits);
        const double inUnit = units::pressureFromBar(double(value), gMeasUnits);
        // PSI numbers are larger, so one decimal is enough: 5 bar shows as "5.00" or as "72.5".
        const QString shown = units::imperial(gMeasUnits) ? text1(inUnit) : text2(inUnit);
        setShown(w.LDEVVARUI(n), unit);
        setShown(w.TDEVVAR(n), shown);
        setShown(cal.TDEVVAR(n), shown);
        setShown(cal.LDEVVARUI(n), unit);
        if (n == 5) {
            // Firmware 1.0 and 1.1 of a single-acting actuator report the
            // actuator pressure as variable 5 only.
            if (IsDeviceSW1_0or1_1() && GetActuatorType() == 1) {
                // Row 4 copies the finished texts of row 5, so this has to follow the setShown
                // calls above.
                gDevVar[4] = gDevVar[5];
                setShown(w.TDEVVAR(4), w.TDEVVAR(5)->text());
                setShown(w.LDEVVARUI(4), w.LDEVVARUI(5)->text());
            }
            // Still in bar whatever unit is shown, and already the difference when variable 5 is
            // treated as a delta.
            gDeltaP = value;
        }
        break;
    }
    case 6:
        setShown(w.LDEVVARUI(6), units::temperatureUnit(gMeasUnits));
        setShown(w.TDEVVAR(6), text1(units::temperatureFromCelsius(value, gMeasUnits)));
        break;
    case 7: setShown(w.TDEVVAR(7), text2(value)); break;
    }
}

void ShowDevVarRow(int16_t n, bool show)
{
    frmMain &w = form<frmMain>();
    if (n == 2) {
        w.TDEVVAR(2)->setEnabled(show);
    } else if (n == 5) {
        w.LDEVVARNAME(5)->setVisible(show);
        w.TDEVVAR(5)->setVisible(show);
        w.LDEVVARUI(5)->setVisible(show);
        w.TDEVVAR(5)->setEnabled(show);
        form<FrmCfgGraf>().SetCkDraw(5, show);
        form<FrmGraf>().SetCkDraw(5, show);
    }
}

void ClearElabVar()
{
    form<frmMain>().TELABVAR(0)->clear();
    form<FrmSetupNSupplyPress>().TELABVAR(1)->clear();
}

QString GetElabVar(int32_t n)
{
    // Returns the displayed text, so the number is rounded as shown and is empty after
    // ClearElabVar.
    if (n == 0)
        return form<frmMain>().TELABVAR(0)->text();
    if (n == 1)
        return form<FrmSetupNSupplyPress>().TELABVAR(1)->text();
    return QString();
}

void SetElabVar(int16_t n, double value)
{
    if (n == 0)
        form<frmMain>().TELABVAR(0)->setText(text2(value));
    else if (n == 1)
        form<FrmSetupNSupplyPress>().TELABVAR(1)->setText(text1(value));
}
