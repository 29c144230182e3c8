// Device variables shown in the chosen units in the main window and the
// calibration window.
#include "common/ui/forms.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/sw_version.h"
#include "params/ui/dev_var_display.h"
#include "test_support.h"

namespace {
// Adds nothing to NmqzTest; it only gives these tests a suite name of their own.
class DevVarDisplay : public NmqzTest {};
} // namespace

TEST_F(DevVarDisplay, PressuresInBarOrPsi)
{
    frmMain &w = form<frmMain>();
    FrmCalibration &cal = form<FrmCalibration>();
    struct Case {
        int16_t units;
        int16_t n;
        float bar;
        const char *text;
        const char *unit;
    };
    // One bar is about 14.5 PSI, so 10 bar reads 145.0 and -0.5 bar, about -7.25, reads -7.3. Bar
    // is shown with two decimals and PSI with one. 6.125 is exact in binary, so it is a true tie,
    // and the expected 6.13 fixes rounding away from zero.
    const Case cases[] = {
        {0, 3, 1.0f, "1.00", "bar"},  {1, 3, 1.0f, "14.5", "PSI"},  {0, 4, 6.125f, "6.13", "bar"},
        {1, 4, 6.0f, "87.0", "PSI"},  {1, 5, -0.5f, "-7.3", "PSI"}, {0, 5, 2.0f, "2.00", "bar"},
        {1, 3, 10.0f, "145.0", "PSI"},
    };
    for (const Case &c : cases) {
        // The units must be set before SetDevVar, because that call writes both the value text and
        // the unit label.
        gMeasUnits = c.units;
        SetDevVar(c.n, c.bar);
        EXPECT_EQ(w.TDEVVAR(c.n)->text(), QString::fromLatin1(c.text)) << c.n << " " << c.units;
        EXPECT_EQ(w.LDEVVARUI(c.n)->text(), QString::fromLatin1(c.unit));
        EXPECT_EQ(cal.TDEVVAR(c.n)->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(cal.LDEVVARUI(c.n)->text(), QString::fromLatin1(c.unit));
        EXPECT_EQ(gDevVar[size_t(c.n)], c.bar); // stored as received
    }
    // Variable 5 last received 2.0 bar. The case after it touches only variable 3, so the
    // difference must still be 2.0.
    EXPECT_FLOAT_EQ(gDeltaP, 2.0f);
}

TEST_F(DevVarDisplay, TemperatureInCelsiusOrFahrenheit)
{
    frmMain &w = form<frmMain>();
    // Fahrenheit is value * 1.8 + 32: 100 gives 212.0, and -40 is the point where both scales
    // agree, which checks the sign handling.
    const std::tuple<int16_t, float, const char *, const char *> cases[] = {
        {0, 21.34f, "21.3", "\u00B0C"}, {1, 100.0f, "212.0", "\u00B0F"},
        {1, 0.0f, "32.0", "\u00B0F"},   {1, -40.0f, "-40.0", "\u00B0F"}};
    for (auto [units, value, text, unit] : cases) {
        gMeasUnits = units;
        SetDevVar(6, value);
        EXPECT_EQ(w.TDEVVAR(6)->text(), QString::fromLatin1(text)) << value;
        // The degree sign takes two bytes in UTF-8, so reading the expected unit as Latin-1 would
        // give two characters and never match.
        EXPECT_EQ(w.LDEVVARUI(6)->text(), QString::fromUtf8(unit));
        EXPECT_EQ(gDevVar[6], value);
    }
}

TEST_F(DevVarDisplay, PositionsCurrentAndBars)
{
    frmMain &w = form<frmMain>();
    FrmCalibration &cal = form<FrmCalibration>();
    SetDevVar(0, 45.678f);
    EXPECT_EQ(w.TDEVVAR(0)->text(), QStringLiteral("45.68"));
    EXPECT_EQ(cal.TActPos->text(), QStringLiteral("45.68"));
    // The bar counts hundredths of a percent: 45.678 becomes 4568. A value of 130 would be 13000
    // and is held at 10000.
    EXPECT_EQ(w.ProgBarActPos->value(), 4568);
    SetDevVar(0, 130.0f);
    EXPECT_EQ(w.ProgBarActPos->value(), 10000);
    // Only the bar is clamped at 0; the text still shows the negative position.
    SetDevVar(1, -5.0f);
    EXPECT_EQ(w.TDEVVAR(1)->text(), QStringLiteral("-5.00"));
    EXPECT_EQ(w.ProgBarReqPos->value(), 0);
    SetDevVar(7, 3.14159f);
    EXPECT_EQ(w.TDEVVAR(7)->text(), QStringLiteral("3.14"));

    // The input current is mirrored inside 4..20 mA while the 4 mA position
    // is the opposite of a known fail position.
    w.TDEVVAR(2)->setEnabled(false);
    // Disabled just above, so that the check below proves SetDevVar enables the box again.
    SetDevVar(2, 4.0f);
    EXPECT_EQ(w.TDEVVAR(2)->text(), QStringLiteral("4.00"));
    EXPECT_TRUE(w.TDEVVAR(2)->isEnabled());
    gFailPosition = 0;
    g4mAPosition = 1;
    // Mirroring is 24 minus the current: 4 mA reads 20.00 and 20 mA reads 4.00. Only the display
    // is mirrored; gDevVar keeps the received current.
    SetDevVar(2, 4.0f);
    EXPECT_EQ(w.TDEVVAR(2)->text(), QStringLiteral("20.00"));
    EXPECT_EQ(cal.TmAInput->text(), QStringLiteral("20.00"));
    SetDevVar(2, 20.0f);
    EXPECT_EQ(w.TDEVVAR(2)->text(), QStringLiteral("4.00"));
    EXPECT_EQ(gDevVar[2], 20.0f);

    // Numbers outside 0..7 are ignored.
    const auto before = gDevVar;
    SetDevVar(8, 1.0f);
    SetDevVar(-1, 1.0f);
    EXPECT_EQ(gDevVar, before);
}

TEST_F(DevVarDisplay, DifferentialPressureRules)
{
    frmMain &w = form<frmMain>();
    // QZM 2.3.4 double effect: variable 5 is shown as variable 4 minus it.
    gDeviceSWVersion.Family = FamilyQZM;
    gDeviceSWVersion.Major = 2;
    gDeviceSWVersion.Minor = 3;
    gDeviceSWVersion.Build = 4;
    gDeviceSWVersion.VerType = VerTypeRelease;
    gDeviceSWVersion.ActType = 2;
    // Variable 4 goes first because the display of variable 5 is worked out from the stored 4: 5.0
    // - 2.0 = 3.00. The stored variable 5 stays at 2.0.
    SetDevVar(4, 5.0f);
    SetDevVar(5, 2.0f);
    EXPECT_EQ(w.TDEVVAR(5)->text(), QStringLiteral("3.00"));
    EXPECT_FLOAT_EQ(gDeltaP, 3.0f);
    EXPECT_EQ(gDevVar[5], 2.0f);

    // Firmware 1.1 with a single-acting actuator: variable 5 replaces 4.
    gDeviceSWVersion.Family = FamilyQZ;
    gDeviceSWVersion.Major = 1;
    gDeviceSWVersion.Minor = 1;
    gDeviceSWVersion.ActType = 1;
    gMeasUnits = 1;
    // The 9.0 is there to be overwritten: after variable 5 arrives, the stored 4 is 2.0 bar, shown
    // as 29.0 PSI.
    SetDevVar(4, 9.0f);
    SetDevVar(5, 2.0f);
    EXPECT_EQ(gDevVar[4], 2.0f);
    EXPECT_EQ(w.TDEVVAR(4)->text(), QStringLiteral("29.0"));
    EXPECT_EQ(w.LDEVVARUI(4)->text(), QStringLiteral("PSI"));
    EXPECT_FLOAT_EQ(gDeltaP, 2.0f); // in bar, whatever the display unit
    // Double acting on the same firmware leaves variable 4 alone.
    gDeviceSWVersion.ActType = 2;
    SetDevVar(4, 9.0f);
    SetDevVar(5, 2.0f);
    EXPECT_EQ(gDevVar[4], 9.0f);
    EXPECT_EQ(w.TDEVVAR(4)->text(), QStringLiteral("130.5"));
}

TEST_F(DevVarDisplay, InitRowsAndElaboratedVariables)
{
    frmMain &w = form<frmMain>();
    // Every row gets a text first, so the empty boxes checked below can only come from
    // InitDevVarDisplay.
    for (int16_t n = 0; n < 8; ++n)
        SetDevVar(n, 1.0f);
    gMeasUnits = 1;
    InitDevVarDisplay();
    for (int n = 0; n < 8; ++n)
        EXPECT_TRUE(w.TDEVVAR(n)->text().isEmpty()) << n;
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(w.LDEVVARUI(n)->text(), QStringLiteral("PSI"));
    gMeasUnits = 0;
    InitDevVarDisplay();
    EXPECT_EQ(w.LDEVVARUI(4)->text(), QStringLiteral("bar"));

    ShowDevVarRow(5, false);
    // isVisibleTo tells whether the widget would appear once w is shown, so these checks do not
    // need the window on screen.
    EXPECT_FALSE(w.LDEVVARNAME(5)->isVisibleTo(&w));
    EXPECT_FALSE(w.TDEVVAR(5)->isVisibleTo(&w));
    EXPECT_FALSE(w.LDEVVARUI(5)->isVisibleTo(&w));
    // The graph windows stop offering curve 5.
    EXPECT_FALSE(form<FrmCfgGraf>().CkDraw(5)->isEnabled());
    EXPECT_FALSE(form<FrmGraf>().CkDraw(5)->isEnabled());
    ShowDevVarRow(5, true);
    EXPECT_TRUE(form<FrmCfgGraf>().CkDraw(5)->isEnabled());
    EXPECT_TRUE(form<FrmGraf>().CkDraw(5)->isEnabled());
    EXPECT_TRUE(w.TDEVVAR(5)->isVisibleTo(&w));
    EXPECT_TRUE(w.TDEVVAR(5)->isEnabled());
    ShowDevVarRow(2, false);
    EXPECT_FALSE(w.TDEVVAR(2)->isEnabled());
    // Unlike row 5, row 3 stays visible when asked to hide.
    ShowDevVarRow(3, false);
    EXPECT_TRUE(w.TDEVVAR(3)->isVisibleTo(&w));

    // Variable 0 is kept with two decimals and variable 1 with one, so the exact tie 6.25 becomes
    // 6.3. Number 2 is not stored and reads back empty.
    SetElabVar(0, 1.234);
    SetElabVar(1, 6.25);
    SetElabVar(2, 9.0);
    EXPECT_EQ(GetElabVar(0), QStringLiteral("1.23"));
    EXPECT_EQ(GetElabVar(1), QStringLiteral("6.3"));
    EXPECT_EQ(form<FrmSetupNSupplyPress>().TELABVAR(1)->text(), QStringLiteral("6.3"));
    EXPECT_EQ(GetElabVar(2), QString());
    ClearElabVar();
    EXPECT_EQ(GetElabVar(0), QString());
    EXPECT_EQ(GetElabVar(1), QString());
}
