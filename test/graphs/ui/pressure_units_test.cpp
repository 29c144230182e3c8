// Imperial units across the pressure displays: the live trend's value
// labels, its cursor read-out on the pressure axis and in the valve-signature
// view, the position trend and the position graph all show the same mbar
// sample as the same number of PSI (or bar).
#include "chart/ui/plot_surface.h"
#include "common/ui/forms.h"
#include "common/units.h"
#include "common/vb.h"
#include "graphs/pos_graph.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_v1.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/ui/dev_var_display.h"
#include "test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class PressureUnits : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        optionListHooks().getCmbCfgParamValue = [](int16_t i) -> int16_t { return i == 18 ? 4 : -1; };
    }
    static void device(int family, int actType)
    {
        gDeviceSWVersion = SWVersion{};
        gDeviceSWVersion.Family = family;
        gDeviceSWVersion.ActType = actType;
        gDeviceSWVersion.Major = 2;
        gDeviceSWVersion.Minor = 4;
        gDeviceSWVersion.VerType = VerTypeRelease;
    }
    // The plot Y at which curve n of set 0 draws sample 0.
    static double plotY(clsGraph &g, int n)
    {
        const GraphCurveRec &c = g.CurveSet(0)->Curve(n);
        if (c.CurveType == CurveDifference) {
            const GraphCurveRec &a = g.CurveSet(0)->Curve(c.Idx1);
            const GraphCurveRec &b = g.CurveSet(0)->Curve(c.Idx2);
            return double(a.Points.at(0)) * a.Scale - double(b.Points.at(0)) * b.Scale + c.Offset;
        }
        return double(c.Points.at(0)) * c.Scale + c.Offset;
    }
};

TEST_F(PressureUnits, LiveTrendLabelsAxisAndValveSignatureReadTheSamePressure)
{
    // PI 6000, PA 4000, PB 1000 mbar: DP 3000 mbar. 1 bar is 14.5038 PSI.
    const std::vector<int32_t> sample{0, 5000, 5000, 6000, 4000, 1000, 0, 0, 0, 0, 0};
    const struct {
        int measUnits;
        const char *pi, *piAxis, *paAxis, *dp;
    } cases[] = {
        {1, "87.02", "87.0PSI", "58.0PSI", "43.51PSI"},
        {0, "6.00", "6.00bar", "4.00bar", "3.00bar"},
    };
    for (const auto &u : cases) {
        SCOPED_TRACE(u.measUnits);
        gMeasUnits = int16_t(u.measUnits);
        device(FamilyQZM, 2);
        FrmGraf &g = form<FrmGraf>();
        g.SetSwVersion();
        g.show(); // the activation sets the pressure axis
        g.AddPoint(sample);
        EXPECT_EQ(g.LbPi->text(), QLatin1String(u.pi));
        // The right axis's cursor read-out on each pressure curve.
        for (const auto &[n, text] : {std::pair{3, u.piAxis}, std::pair{4, u.paAxis}}) {
            SCOPED_TRACE(n);
            g.Grafico.AggiornaCoordinate(1000, float(plotY(g.Grafico, n)));
            EXPECT_EQ(g.Grafico.TxtY2(), QLatin1String(text));
        }
        // The valve-signature view reads the pressure difference on the left axis.
        g.CmdVsView_Click();
        g.Grafico.AggiornaCoordinate(5000, float(plotY(g.Grafico, 8)));
        EXPECT_EQ(g.Grafico.TxtY(), QLatin1String(u.dp));
        unloadForm<FrmGraf>();
    }
    // Single acting: the valve-signature view reads the actuator pressure.
    gMeasUnits = 1;
    device(FamilyQZ, 1);
    FrmGraf &g = form<FrmGraf>();
    g.SetSwVersion();
    g.show();
    g.AddPoint(sample);
    g.CmdVsView_Click();
    g.Grafico.AggiornaCoordinate(5000, float(plotY(g.Grafico, 4)));
    EXPECT_EQ(g.Grafico.TxtY(), QStringLiteral("58.02PSI"));
}

TEST_F(PressureUnits, PositionTrendAndPositionGraphAgreeWithTheLiveTrend)
{
    gMeasUnits = 1;
    device(FamilyQZ, 2);
    gTipoGrafico = 1;
    FrmGrafV1 &v1 = form<FrmGrafV1>();
    v1.Form_Activate();
    v1.AddPoint(std::vector<int32_t>{0, 5000, 5000, 6000, 4000, 1000, 0, 0, 0, 0, 0});
    EXPECT_EQ(v1.LbPa->text(), QStringLiteral("87.02"));
    v1.Grafico.AggiornaCoordinate(1000, float(plotY(v1.Grafico, 3)));
    EXPECT_EQ(v1.Grafico.TxtY2(), QStringLiteral("87.0PSI"));

    FrmGrafFix &fix = form<FrmGrafFix>();
    fix.Activate();
    // The position graph draws a pressure curve at mbar x k.
    EXPECT_EQ(fix.graph().cursorPressure(6000 * fix.units().k), QStringLiteral("Y87.0PSI"));
    EXPECT_NEAR(fix.units().k, 14.5037744 / 15, 1e-8) << "15 PSI per 1000 plot units";
    EXPECT_NEAR(fix.units().readFactor, 14.5037744, 1e-7);
}

// The device-variable rows take the chosen units when the user switches,
// also before the next value arrives: the temperature's unit included.
TEST_F(PressureUnits, DeviceVariableRowsFollowAUnitSwitch)
{
    gMeasUnits = 0;
    InitDevVarDisplay();
    SetDevVar(3, 6.0f);
    SetDevVar(6, 25.0f);
    frmMain &w = form<frmMain>();
    EXPECT_EQ(w.LDEVVARUI(6)->text(), QStringLiteral("\u00B0C"));
    gAttInizializza = true; // no device exchange
    w.MnuSistemaMisura_Click(1);
    EXPECT_EQ(w.LDEVVARUI(3)->text(), QStringLiteral("PSI"));
    EXPECT_EQ(w.TDEVVAR(3)->text(), QStringLiteral("87.0"));
    EXPECT_EQ(w.LDEVVARUI(6)->text(), QStringLiteral("\u00B0F"));
    EXPECT_EQ(w.TDEVVAR(6)->text(), QStringLiteral("77.0"));
    // Cleared rows keep no value but still name the unit.
    InitDevVarDisplay();
    EXPECT_EQ(w.LDEVVARUI(6)->text(), QStringLiteral("\u00B0F"));
    EXPECT_TRUE(w.TDEVVAR(6)->text().isEmpty());
}

} // namespace
