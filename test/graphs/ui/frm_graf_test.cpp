// The live trend window: curve sets by family, the sample labels, the three
// views, the limit lines, the layout timer, the command states, the manual
// move against the simulated positioner, and the graph configuration
// dialog's OK.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_mng.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/startup.h"
#include "mainwin/ui/ui_state.h"
#include "mainwin/ui/window_placeholders.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/ui/dev_var_display.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <cmath>

namespace {

// Drives the real trend window through its public widgets and methods and reads the result back
// from labels, check boxes and curve records. Tests with a conversation put a simulated positioner
// behind the link. The path is the same in most tests: a version record goes into
// gDeviceSWVersion, the window takes it with SetSwVersion, samples or clicks follow, then the
// chart's state is compared. The forms and the g... variables are shared program state, so a table
// row that needs a fresh window unloads the old one, and whatever the new window reads at its
// creation must be set before graph() is called.
class TrendWindow : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        gTipoGrafico = 2;
        // The hook answers only index 18 and reads mode at the moment of the call. A test can
        // therefore change the service mode between two steps by assigning mode, without
        // installing the hook again. It captures the fixture, so it is valid only while the
        // fixture lives.
        optionListHooks().getCmbCfgParamValue = [this](int16_t i) -> int16_t { return i == 18 ? mode : -1; };
    }
    void TearDown() override
    {
        // form<>() creates a form that does not exist yet, hence the formLoaded check: without it,
        // a test that never touched the manager would get one built here just to be stopped. The
        // acquisition has to stop before the base class tears down what it runs on.
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        // The chooser is a global function object. Emptying it keeps a lambda installed by one
        // test from answering a swatch click in the next.
        curveColourChooser() = nullptr;
        NmqzTest::TearDown();
    }
    // A device of the family and actuator type, then the window takes it.
    FrmGraf &graph(int family, int actType, int major = 2, int minor = 4, int build = 0, int subKind = 0)
    {
        // Starting from an empty record keeps fields of the previous table row, such as VerStr,
        // out of the next one. The returned reference is good only until unloadForm<FrmGraf>();
        // after that graph() has to be called again.
        gDeviceSWVersion = SWVersion{};
        gDeviceSWVersion.SubKind = subKind;
        gDeviceSWVersion.Family = family;
        gDeviceSWVersion.ActType = actType;
        gDeviceSWVersion.Major = int16_t(major);
        gDeviceSWVersion.Minor = int16_t(minor);
        gDeviceSWVersion.Build = int16_t(build);
        gDeviceSWVersion.VerType = VerTypeRelease;
        FrmGraf &g = form<FrmGraf>();
        g.SetSwVersion();
        return g;
    }
    // Collects the numbers of the boxes whose CheckValue is 1. A box in the grey state reads 2, as
    // the SetCkDraw test shows, and is not counted as ticked.
    static std::vector<int> ticked(FrmGraf &g)
    {
        std::vector<int> out;
        for (int i = 1; i <= 9; ++i)
            if (CheckValue(g.CkDraw(i)) == 1)
                out.push_back(i);
        return out;
    }
    // Service mode returned by the hook. The default 4 takes a set-point in percent, from -20 to
    // 120.
    int16_t mode = 4;
};

// Curves are numbered from 1 and curve sets from 0. Set 0 is the default; tests that need the
// second set pass 1, because the window has to configure both alike.
const GraphCurveRec &curve(FrmGraf &g, int n, int set = 0) { return g.Grafico.CurveSet(set)->Curve(n); }

// A left click in the middle of a widget.
void clickOn(QWidget *w, Qt::MouseButton b)
{
    // The events go straight to the widget with sendEvent, which returns after they were handled,
    // so a caller can check the result on the next line. The release carries NoButton as its held
    // buttons, because none is down any more by then.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TEST_F(TrendWindow, CurveSetFollowsFamilyActuatorAndFirmware)
{
    // Several fields serve more than one widget: box4Shown also covers LbPb, spoolShown covers
    // LbPWM and tripShown covers CkT(1). spoolScale and pwmOffset are compared for QZM rows only,
    // so the zeros in the other rows are fillers and not expectations. A scale of 10000 / 4095
    // draws a raw 4095 at the full height of 10000, and 10000 / 255 does the same for a raw 255.
    struct Case {
        int family, act, major, minor, build, subKind;
        int curves;
        const char *name4, *name5, *box4, *box5;
        bool box4Shown, box5Shown, spoolShown, tripShown, dp2Shown;
        double spoolScale;
        int pwmOffset;
    } cases[] = {
        {FamilyQZ, 2, 2, 4, 0, 0, 7, "PA", "DP", "PA", "DP", true, true, false, true, false, 0, 0},
        {FamilyQZ, 1, 2, 4, 0, 0, 7, "PA", "DP", "PA", "DP", true, false, false, true, false, 0, 0},
        {FamilyQZM, 2, 2, 2, 17, 0, 9, "POut2", "PB", "POut2", "POut1", true, true, true, false, true, 10000.0 / 4095,
         0},
        {FamilyQZM, 2, 2, 2, 16, 2, 9, "POut2", "PB", "POut2", "POut1", true, true, true, false, true, 10000.0 / 255,
         -14900},
        {FamilyQZM, 1, 2, 3, 0, 0, 9, "POut2", "PB", "POut2", "DP", true, false, true, false, true, 10000.0 / 4095, 0},
        // The Compact has no valve pressures and no digital inputs: none
        // of their boxes is offered.
        {FamilyPZ, 2, 1, 0, 0, 0, 9, "", "", "PA", "DP", false, false, false, false, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " act " << c.act << " build " << c.build);
        // Each row builds its own window and unloads it at the end of the loop body. Hidden boxes
        // and curve names of one family therefore cannot carry over into the next row.
        FrmGraf &g = graph(c.family, c.act, c.major, c.minor, c.build, c.subKind);
        EXPECT_EQ(g.Grafico.CurveSet(0)->NumCurve(), c.curves);
        EXPECT_EQ(curve(g, 1).Name, QStringLiteral("ActPosition"));
        EXPECT_EQ(curve(g, 2).Name, QStringLiteral("ReqPosition"));
        EXPECT_EQ(curve(g, 3).Name, QStringLiteral("PI"));
        EXPECT_EQ(curve(g, 4).Name, QString::fromLatin1(c.name4));
        EXPECT_EQ(curve(g, 5).Name, QString::fromLatin1(c.name5));
        EXPECT_EQ(curve(g, 6).Name, QStringLiteral("Err"));
        EXPECT_EQ(curve(g, 6).CurveType, CurveDifference);
        EXPECT_EQ(curve(g, 6).Offset, 5000);
        EXPECT_EQ(g.CkDraw(4)->text(), QString::fromLatin1(c.box4));
        EXPECT_EQ(g.CkDraw(5)->text(), QString::fromLatin1(c.box5));
        // isHidden is asked instead of isVisible because the window is never shown in this test.
        // isVisible would be false for every widget, while isHidden tells which ones were hidden
        // on their own account.
        EXPECT_EQ(!g.CkDraw(4)->isHidden(), c.box4Shown);
        EXPECT_EQ(!g.LbPb->isHidden(), c.box4Shown);
        EXPECT_EQ(!g.CkDraw(5)->isHidden(), c.box5Shown);
        EXPECT_EQ(!g.LabelTrip->isHidden(), c.tripShown);
        EXPECT_EQ(!g.CkDraw(7)->isHidden(), c.spoolShown);
        EXPECT_EQ(!g.LbPWM->isHidden(), c.spoolShown);
        EXPECT_EQ(!g.CkT(1)->isHidden(), c.tripShown);
        EXPECT_EQ(!g.LBDp2->isHidden(), c.dp2Shown);
        if (c.family == FamilyQZ) {
            // On a QZ, curve 5 is itself a difference that can be negative, so it is drawn around
            // the middle of the plot: 0 mbar lies at 5000. Curve 7 carries the status bits, in
            // both sets.
            EXPECT_EQ(curve(g, 5).Offset, 5000);
            EXPECT_EQ(curve(g, 7).CurveType, CurveStatusBits);
            EXPECT_EQ(curve(g, 7, 1).CurveType, CurveStatusBits);
            EXPECT_EQ(curve(g, 7).Name, QStringLiteral("status"));
        }
        if (c.family == FamilyQZM) {
            // On a QZM, curve 5 is a plain pressure and starts at 0. The difference moves to curve
            // 8, which the chart computes from curves 4 and 5 and centres at 5000.
            EXPECT_EQ(curve(g, 5).Offset, 0);
            EXPECT_EQ(curve(g, 7).Name, QStringLiteral("Spool position"));
            EXPECT_DOUBLE_EQ(curve(g, 7).Scale, c.spoolScale);
            EXPECT_EQ(curve(g, 8).CurveType, CurveDifference);
            EXPECT_EQ(curve(g, 8).Idx1, 4);
            EXPECT_EQ(curve(g, 8).Idx2, 5);
            EXPECT_EQ(curve(g, 8).Offset, 5000);
            EXPECT_EQ(curve(g, 9).Offset, c.pwmOffset);
            EXPECT_DOUBLE_EQ(curve(g, 9).Scale, 100.0);
        }
        EXPECT_EQ(g.actTYPE(), 0);
        unloadForm<FrmGraf>();
    }
}

// A QZM graph shown while a QZ device is connected (a loaded file): the
// spool and PWM controls follow the connected device, the curves the graph.
TEST_F(TrendWindow, SpoolAndPwmControlsFollowTheConnectedDevice)
{
    // The window first takes a QZ device, then only its own record is changed to QZM;
    // gDeviceSWVersion stays QZ. The two sources now disagree, which shows which of them each
    // control follows.
    FrmGraf &g = graph(FamilyQZ, 2);
    SWVersion file = g.swVersion();
    file.Family = FamilyQZM;
    g.SetSwVersionRecord(file);
    // Rebuilds the curves from the window's record, giving nine instead of seven. Boxes 7 and 9
    // stay hidden because the connected QZ has neither value, while box 8 shows since it belongs
    // to the curves of the graph.
    g.InizializzaGrafico();
    EXPECT_EQ(g.Grafico.CurveSet(0)->NumCurve(), 9);
    EXPECT_EQ(curve(g, 7).Name, QStringLiteral("Spool position"));
    EXPECT_EQ(curve(g, 9).Name, QStringLiteral("PWM position"));
    EXPECT_TRUE(g.CkDraw(7)->isHidden());
    EXPECT_TRUE(g.CkDraw(9)->isHidden());
    EXPECT_FALSE(g.CkDraw(8)->isHidden());
}

TEST_F(TrendWindow, VersionChangeRebuildsOnlyWhenTheCurveSetCouldDiffer)
{
    FrmGraf &g = graph(FamilyQZ, 2);
    // A sample has eleven values. Value 0 is the time in ms, 1 and 2 are the actual and requested
    // position in hundredths of a percent, 3 to 5 are pressures in mbar, 7 is shown as spool and 9
    // as PWM. 5000 thus means 50.00 %.
    const std::vector<int32_t> sample = {0, 5000, 5000, 6000, 3000, 1000, 0, 0, 0, 0, 0};
    g.AddPoint(sample);
    ASSERT_EQ(g.Grafico.NumPunti(), 1);
    // Sub-kind and version text are not compared: the samples stay.
    gDeviceSWVersion.SubKind = 2;
    gDeviceSWVersion.VerStr = QStringLiteral("QZN_2.4.000 H");
    g.SetSwVersion();
    EXPECT_EQ(g.Grafico.NumPunti(), 1);
    // A different build rebuilds the chart, which starts empty.
    gDeviceSWVersion.Build = 1;
    g.SetSwVersion();
    EXPECT_EQ(g.Grafico.NumPunti(), 0);
    EXPECT_EQ(g.swVersion().Build, 1);
    // The sub-kind is checked only now, after the rebuild: whatever triggers it, the window ends
    // up with the whole device record and not just the field that differed.
    EXPECT_EQ(g.swVersion().SubKind, 2);
}

TEST_F(TrendWindow, ActivationWithAnEmptyChartTakesTheDeviceVersion)
{
    FrmGraf &g = form<FrmGraf>();
    EXPECT_EQ(g.swVersion().Family, 0); // all zero at creation: read as QZ
    EXPECT_EQ(g.Grafico.CurveSet(0)->NumCurve(), 7);
    gDeviceSWVersion.Family = FamilyQZM;
    gDeviceSWVersion.ActType = 2;
    // Showing the window activates it. The chart has no samples yet, so the QZM record set after
    // the window's creation is taken over and the chart goes from seven to nine curves.
    g.show();
    EXPECT_EQ(g.swVersion().Family, FamilyQZM);
    EXPECT_EQ(g.Grafico.CurveSet(0)->NumCurve(), 9);
    EXPECT_FALSE(g.LbActPosition->isEnabled()); // every activation greys the numbers
    // With samples on the chart an activation keeps the graph's record.
    g.AddPoint(std::vector<int32_t>{0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0});
    // Hiding and showing again gives a second activation. The sample added just before must now
    // protect the record: taking QZ here would rebuild the chart under data recorded as QZM.
    g.hide();
    gDeviceSWVersion.Family = FamilyQZ;
    g.show();
    EXPECT_EQ(g.swVersion().Family, FamilyQZM);
}

TEST_F(TrendWindow, ZoomAllSpanByView)
{
    FrmGraf &g = graph(FamilyQZ, 2);
    g.show();
    // The only sample lies at time 0, so the data has no extent of its own and ZoomAll falls back
    // on its minimum span. That makes the widths of the three views comparable.
    g.AddPoint(std::vector<int32_t>{0, 5000, 5000, 0, 0, 0, 0, 0, 0, 0, 0});
    g.SetNormalView();
    g.ZoomAll();
    const double time = g.PicCrv->ScaleWidth();
    g.SetVSView();
    g.ZoomAll();
    const double vs = g.PicCrv->ScaleWidth();
    g.SetErrView();
    g.ZoomAll();
    const double err = g.PicCrv->ScaleWidth();
    // The same margins around the minimum spans 10000 and 5000.
    EXPECT_NEAR(time / vs, 2.0, 1e-9);
    EXPECT_NEAR(err, vs, 1e-9);
    // The error view left the list at entry 2, so choosing 0 and then 1 are both real changes and
    // each sets a new width. The width for entry 0 is 300 times the one for entry 1.
    g.CmbUmXGraph->setCurrentIndex(0);
    const double list0 = g.PicCrv->ScaleWidth();
    g.CmbUmXGraph->setCurrentIndex(1);
    EXPECT_NEAR(list0 / g.PicCrv->ScaleWidth(), 300.0, 1e-9);
}

TEST_F(TrendWindow, LeftUnitTableReadsPressuresAndDifferences)
{
    constexpr double kPsiDrawn = 14.503774389728312 / 15;
    FrmGraf &g = graph(FamilyQZM, 2);
    // plot is a height on the chart and reads is the number the axis has to show there, as plot *
    // Scale + Offset. Entry 7 at 5966.9 gives 5966.9 * 0.015 - 75 = 14.50 PSI. Entries 6, 7 and 8
    // are tested at two heights, which fixes both their scale and their offset.
    struct Case {
        int entry;
        double plot, reads;
    } cases[] = {
        // In PSI the pressure curves are drawn at mbar x 14.5038 / 15, so
        // 1000 mbar sits at 966.9 and the PSI entries read it as 1 bar.
        {0, 5000, 50.0}, {5, 2500, 75.0}, {1, 6000, 6.0}, {2, 1000 * kPsiDrawn, 14.503774389728313},
        {6, 5000, 0.0},  {6, 6000, 1.0},  {7, 5000, 0.0}, {7, 5000 + 1000 * kPsiDrawn, 14.503774389728313},
        {8, 5000, 0.0},  {8, 7500, 50.0},
    };
    for (const Case &c : cases) {
        const GraphUnitRec &u = g.Grafico.UnitL(c.entry);
        EXPECT_NEAR(c.plot * u.Scale + u.Offset, c.reads, 1e-9) << "entry " << c.entry;
    }
    EXPECT_EQ(g.Grafico.UnitL(7).Name, QStringLiteral("Delta Pressure (PSI)"));
    EXPECT_EQ(g.Grafico.UnitL(8).Form, QStringLiteral("0.0"));
}

TEST_F(TrendWindow, SampleLabelsAndSharedValues)
{
    // stored5 is value 5 as the chart keeps it, which can differ from the sample: on a
    // single-effect QZM the incoming 2000 is stored as 0, and its label reads 0.00. deltaP is the
    // shared gDeltaP, which stays in bar even when the labels show PSI: 2000 - 1000 mbar gives 1.0
    // there and 14.50 on the label.
    struct Case {
        int family, act, units;
        std::vector<int32_t> v;
        const char *act_, *req, *err, *pi, *pb, *dp, *dp2;
        float deltaP;
        int32_t stored5;
    } cases[] = {
        // Error of the shown numbers: both read 50.00.
        {FamilyQZ,
         2,
         0,
         {0, 5000, 5000, 6000, 3000, 1000, 0, 7, 0, 300, 0},
         "50.00",
         "50.00",
         "0.00",
         "6.00",
         "3.00",
         "1.00",
         "2.00",
         2.0f,
         1000},
        {FamilyQZ,
         2,
         0,
         {0, 4000, 5000, 0, 0, 0, 0, 0, 0, 0, 0},
         "40.00",
         "50.00",
         "-10.00",
         "0.00",
         "0.00",
         "0.00",
         "0.00",
         0.0f,
         0},
        // PSI: supply 6000 mbar reads 87.02; the difference takes PSI too.
        {FamilyQZ,
         2,
         1,
         {0, 0, 0, 6000, 2000, 1000, 0, 0, 0, 0, 0},
         "0.00",
         "0.00",
         "0.00",
         "87.02",
         "29.01",
         "14.50",
         "14.50",
         1.0f,
         1000},
        // QZM single effect: no second pressure.
        {FamilyQZM,
         1,
         0,
         {0, 1000, 1000, 6000, 3000, 2000, 0, 4095, 0, 512, 0},
         "10.00",
         "10.00",
         "0.00",
         "6.00",
         "3.00",
         "0.00",
         "3.00",
         3.0f,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pi);
        // The unit is set before the window exists, so its labels and curve scales are built for
        // that unit from the start.
        gMeasUnits = int16_t(c.units);
        FrmGraf &g = graph(c.family, c.act);
        g.AddPoint(c.v);
        EXPECT_EQ(g.LbActPosition->text(), QString::fromLatin1(c.act_));
        EXPECT_EQ(g.LbReqPosition->text(), QString::fromLatin1(c.req));
        // The error is actual minus requested, so 40.00 against 50.00 reads -10.00.
        EXPECT_EQ(g.LberrPos->text(), QString::fromLatin1(c.err));
        EXPECT_EQ(g.LbPi->text(), QString::fromLatin1(c.pi));
        EXPECT_EQ(g.LbPb->text(), QString::fromLatin1(c.pb));
        EXPECT_EQ(g.LbDP->text(), QString::fromLatin1(c.dp));
        // The second difference is value 4 minus value 5: 3000 - 1000 mbar reads 2.00 bar. On the
        // single-effect QZM nothing is subtracted and the whole 3000 mbar counts, giving 3.00.
        EXPECT_EQ(g.LBDp2->text(), QString::fromLatin1(c.dp2));
        EXPECT_EQ(g.LbSpola->text(), QString::number(c.v[7]));
        EXPECT_EQ(g.LbPWM->text(), QString::number(c.v[9]));
        EXPECT_FLOAT_EQ(gDeltaP, c.deltaP);
        EXPECT_FLOAT_EQ(gActPosition, c.v[1] / 100.0f);
        EXPECT_FLOAT_EQ(gReqPosition, c.v[2] / 100.0f);
        std::vector<int32_t> back;
        // Reads the sample back from the chart, since value 5 may have been changed between
        // AddPoint and the store.
        ASSERT_TRUE(g.Grafico.GetPoint(0, back, 0));
        EXPECT_EQ(back.at(5), c.stored5);
        unloadForm<FrmGraf>();
    }
    // The act/req error of 50.004 and 49.996 %: both show 50.00, error 0.00.
    FrmGraf &g = graph(FamilyQZ, 2);
    g.AddPoint(std::vector<int32_t>{0, 5000, 5000, 0, 0, 0, 0, 0, 0, 0, 0});
    g.LbActPosition->clear();
    g.PulisciNumeriGrafico();
    EXPECT_TRUE(g.LbActPosition->text().isEmpty());
    EXPECT_FALSE(g.LbActPosition->isEnabled());
    EXPECT_EQ(g.LBDp2->text(), QStringLiteral("0.00")); // not cleared
    // The reverse of PulisciNumeriGrafico as far as the grey state goes: the number labels are
    // enabled again, LbPWM among them.
    g.VisualizzaNumeriGrafico(true);
    EXPECT_TRUE(g.LbPWM->isEnabled());
}

// Two scales work together in PSI. A 6000 mbar sample is drawn at 6000 * 14.5038 / 15 = 5801.5,
// and the axis reads that height as 5801.5 * 0.015 = 87.02 PSI. Changing one of the scales without
// the other would make the curves disagree with the axis.
TEST_F(TrendWindow, PressureUnitSetsTheRightAxisAndPressureCurveScales)
{
    for (int units : {0, 1}) {
        gMeasUnits = int16_t(units);
        FrmGraf &g = graph(FamilyQZ, 2);
        g.ImpostaUnitaPressione();
        const bool psi = units == 1;
        EXPECT_EQ(g.UmPressione(), psi ? QStringLiteral("PSI") : QStringLiteral("bar"));
        EXPECT_EQ(g.Grafico.UnitR(0).NameExt,
                  psi ? QStringLiteral("  Pressure (PSI )") : QStringLiteral("  Pressure (bar )"));
        EXPECT_EQ(g.Grafico.UnitR(1).NameExt,
                  psi ? QStringLiteral("  Delta Pressure (PSI )") : QStringLiteral("  Delta Pressure (bar )"));
        EXPECT_NEAR(g.Grafico.UnitR(0).Scale, psi ? 0.015 : 0.001, 1e-12);
        // The offset of the difference axis puts its zero at half height, where the difference
        // curve has its zero: 5000 * 0.001 - 5 = 0 in bar and 5000 * 0.015 - 75 = 0 in PSI.
        EXPECT_EQ(g.Grafico.UnitR(1).Offset, psi ? -75 : -5);
        EXPECT_EQ(g.Grafico.UnitR(0).Form, psi ? QStringLiteral("0.0") : QStringLiteral("0.00"));
        // The full height (10000 plot units) is 10 bar or 150 PSI.
        const double top = 10000 * g.Grafico.UnitR(0).Scale;
        EXPECT_NEAR(top, psi ? 150.0 : 10.0, 1e-9);
        EXPECT_NEAR(curve(g, 3).Scale, psi ? 14.503774389728312 / 15 : 1.0, 1e-12);
        EXPECT_NEAR(curve(g, 5).Scale, psi ? 14.503774389728312 / 15 : 1.0, 1e-12);
        unloadForm<FrmGraf>();
    }
}

TEST_F(TrendWindow, ViewsTickTheirCurvesAndSetTheAxes)
{
    // ticked holds the boxes that must remain ticked after the view was chosen. xIndex is checked
    // twice, as the entry in the X unit list and as the base curve: 0 is time, 1 the actual and 2
    // the requested position. leftUnit is an entry of the left unit table, so a valve signature
    // moves between 1 and 2, or 6 and 7, with the pressure unit.
    struct Case {
        int family, act, units, testType;
        char view; // T time, V valve signature, E error
        std::vector<int> ticked;
        int leftUnit, xIndex, tipo;
        bool rightAxis;
    } cases[] = {
        // Boxes a view does not name keep their state (all ticked before).
        {FamilyQZ, 2, 0, 1, 'T', {1, 2, 7, 8, 9}, 0, 0, 0, true},
        {FamilyQZ, 2, 0, 2, 'T', {1, 2, 5, 7, 8, 9}, 0, 0, 0, true},
        {FamilyQZ, 1, 0, 2, 'T', {1, 2, 4, 7, 8, 9}, 0, 0, 0, true},
        {FamilyQZM, 2, 0, 2, 'T', {1, 2, 7, 8, 9}, 0, 0, 0, true},
        {FamilyQZM, 2, 0, 0, 'T', {1, 2, 7, 8, 9}, 0, 0, 0, true},
        {FamilyQZM, 1, 0, 2, 'T', {1, 2, 4, 7, 8, 9}, 0, 0, 0, true},
        {FamilyQZ, 2, 0, 0, 'V', {5, 7, 8, 9}, 6, 1, 1, false},
        {FamilyQZ, 1, 1, 0, 'V', {4, 7, 8, 9}, 2, 1, 1, false},
        {FamilyQZM, 2, 1, 0, 'V', {7, 8, 9}, 7, 1, 1, false},
        {FamilyQZM, 1, 0, 0, 'V', {4, 7, 9}, 1, 1, 1, false},
        {FamilyQZ, 2, 0, 0, 'E', {6, 7, 8, 9}, 8, 2, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " act " << c.act << " view " << c.view << " test "
                                        << c.testType);
        gMeasUnits = int16_t(c.units);
        FrmGraf &g = graph(c.family, c.act);
        g.show();
        g.m_GrafTestType = c.testType;
        // Every curve ticked first, so the view has to untick what it hides.
        for (int i = 1; i <= 9; ++i)
            g.CkDraw(i)->setCheckState(Qt::Checked);
        if (c.view == 'T') {
            // The error view unticks boxes 1 and 2 and ticks 6. The time view then has to tick and
            // untick boxes again, and to bring back the right axis and the Start button, instead
            // of just finding them as it needs them.
            g.SetErrView(); // from another view, so the time view comes back
            g.CmdNormalView_Click();
        } else if (c.view == 'V') {
            g.CmdVsView_Click();
        } else {
            g.CmdErrView_Click();
        }
        // Example: for a single-effect QZM the valve signature leaves 4, 7 and 9. Box 8 goes as
        // well, because its difference needs the second pressure, while the double-effect QZM
        // keeps 8 and drops 4 and 5.
        EXPECT_EQ(ticked(g), c.ticked);
        EXPECT_EQ(g.TipoVista(), c.tipo);
        EXPECT_EQ(g.CmbUmXGraph->currentIndex(), c.xIndex);
        EXPECT_EQ(g.Grafico.CurveSet(0)->BaseCurve(), c.xIndex);
        EXPECT_EQ(g.Grafico.IdxL(), c.leftUnit);
        EXPECT_EQ(g.Grafico.MUDxEnabled(), c.rightAxis);
        EXPECT_EQ(!g.CmbYDxUmGraph->isHidden(), c.rightAxis);
        EXPECT_EQ(!g.CkInverted->isHidden(), c.rightAxis);
        // Start is offered in the time view only; the two X/Y views lock it.
        EXPECT_EQ(g.CmdStartGraf->isEnabled(), c.view == 'T');
        unloadForm<FrmGraf>();
    }
}

// The error view halves the scale of the position curves, so the next view has to set it again.
// Left at 0.5, a position of 80 % would be placed at 40 % of the X axis in the valve signature.
TEST_F(TrendWindow, ValveSignatureViewAfterTheErrorViewTakesItsOwnMode)
{
    FrmGraf &g = graph(FamilyQZ, 2);
    g.show();
    g.SetErrView();
    EXPECT_EQ(curve(g, 1).Scale, 0.5);
    g.SetVSView();
    EXPECT_EQ(g.TipoVista(), 1);
    // The position that gives X is drawn at its true scale.
    EXPECT_EQ(curve(g, 1).Scale, 1.0);
    EXPECT_EQ(curve(g, 1).Offset, 0);
    // A running test sets the test type of the time view.
    gTipoTestInCorso = 3;
    g.SetNormalView();
    EXPECT_EQ(g.m_GrafTestType, 3);
}

TEST_F(TrendWindow, PositionScaleFollowsTheViewAndTheInversion)
{
    // The expected curve is raw * scale + offset. Inverted, a position of 2000 is drawn at -2000 +
    // 10000 = 8000. In the error view it is 0.5 * raw + 2500, so 0 to 10000 fills only the middle
    // half, 2500 to 7500, and the inversion box has no effect there.
    struct Case {
        char view;
        bool inverted;
        double scale;
        int offset, unit;
    } cases[] = {
        {'T', false, 1.0, 0, 0},
        {'T', true, -1.0, 10000, 5},
        {'E', false, 0.5, 2500, 8},
        {'E', true, 0.5, 2500, 8},
    };
    for (const Case &c : cases) {
        FrmGraf &g = graph(FamilyQZ, 2);
        g.show();
        // setChecked changes the box but sends no clicked signal. The time view rows therefore add
        // two real clicks, which run the click handler and leave the box as the row wants it.
        g.CkInverted->setChecked(c.inverted);
        if (c.view == 'T')
            g.CkInverted->click(), g.CkInverted->click(); // two user clicks: back to the wanted state
        else
            g.SetErrView();
        // Both curve sets must get the same position scale, otherwise the same sample would lie at
        // two heights.
        for (int set : {0, 1}) {
            EXPECT_EQ(curve(g, 1, set).Scale, c.scale) << c.view << c.inverted;
            EXPECT_EQ(curve(g, 2, set).Offset, c.offset) << c.view << c.inverted;
        }
        EXPECT_EQ(g.Grafico.IdxL(), c.unit);
        unloadForm<FrmGraf>();
    }
}

TEST_F(TrendWindow, DeltaListOffersTheWaveOnlyForAWaveTest)
{
    // The frequency and amplitude come from the test window through hooks. They are set before the
    // reload, because the reload composes the text of the wave item from them.
    frmGrafHooks().waveFrequency = [] { return 1.5f; };
    frmGrafHooks().waveAmplitude = [] { return 20.0f; };
    FrmGraf &g = graph(FamilyQZ, 2);
    g.CmbUmDeltaReload();
    EXPECT_EQ(g.CmbUmDelta->count(), 2);
    // Only test type 3 offers the third item. The reload also hands the frequency to the chart as
    // its reference.
    g.m_GrafTestType = 3;
    g.CmbUmDeltaReload();
    ASSERT_EQ(g.CmbUmDelta->count(), 3);
    EXPECT_EQ(g.CmbUmDelta->itemText(2), QStringLiteral("Wave  (1.5Hz  20%)"));
    EXPECT_FLOAT_EQ(g.Grafico.RefFreq(), 1.5f);
    g.CmbUmDelta->setCurrentIndex(2);
    EXPECT_EQ(g.Grafico.DeltaMode(), 2);
    // A reload refills the list but keeps the user's choice while that item still exists. When the
    // wave item goes away, list and chart fall back to entry 0 together; a chart left in mode 2
    // would have no matching entry.
    g.CmbUmDeltaReload();
    EXPECT_EQ(g.CmbUmDelta->currentIndex(), 2); // kept
    g.m_GrafTestType = 0;
    g.CmbUmDeltaReload();
    EXPECT_EQ(g.CmbUmDelta->currentIndex(), 0); // the wave item is gone
    EXPECT_EQ(g.Grafico.DeltaMode(), 0);
    g.CmbUmDelta->setCurrentIndex(1);
    EXPECT_EQ(g.Grafico.DeltaMode(), 1);
}

TEST_F(TrendWindow, ManualSetPointIsCheckedAgainstTheServiceModeRange)
{
    FrmGraf &g = graph(FamilyQZM, 2);
    ScriptedMsgBox boxes;
    // The service mode picks the range: 3 and 4 allow -20 to 120, 1 allows 0 to 1023, 2 allows
    // -10000 to 10000 and 5 allows 0 to 4096. Limits are inclusive, as 1023, -10000 and 4096 pass.
    // Both comma and point are taken as the decimal sign, and an empty text counts as not a
    // number.
    struct Case {
        int16_t mode;
        const char *text;
        bool ok;
        float value;
        const char *message;
    } cases[] = {
        {4, "50.5", true, 50.5f, nullptr},
        {4, "12,5", true, 12.5f, nullptr},
        {4, "-20", true, -20.0f, nullptr},
        {4, "120.1", false, 0, "Manual Setpoint is out of range (-20-120)"},
        {4, "", false, 0, "Manual Setpoint must be a number"},
        {4, "abc", false, 0, "Manual Setpoint must be a number"},
        {3, "130", false, 0, "Manual Setpoint is out of range (-20-120)"},
        {1, "1023", true, 1023, nullptr},
        {1, "-1", false, 0, "Manual Setpoint is out of range (0-1023)"},
        {2, "-10000", true, -10000, nullptr},
        {2, "10001", false, 0, "Manual Setpoint is out of range (-10000-10000)"},
        {5, "4096", true, 4096, nullptr},
        {5, "4097", false, 0, "Manual Setpoint is out of range (0-4096)"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        mode = c.mode;
        g.TPosGraf->setText(QString::fromLatin1(c.text));
        // The start value equals no expected result, so a GetTPosGraf that reports success without
        // writing pos is noticed.
        float pos = -999;
        EXPECT_EQ(g.GetTPosGraf(pos), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(pos, c.value);
            EXPECT_TRUE(boxes.calls().empty());
        } else {
            // A refusal shows exactly one box. boxes.clear() at the top of the loop keeps the
            // count per row.
            ASSERT_EQ(boxes.calls().size(), 1u) << c.text;
            EXPECT_EQ(boxes.calls()[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("Manual SetPoint"));
            EXPECT_EQ(boxes.calls()[0].style & 0x70, 64);
        }
    }
}

TEST_F(TrendWindow, MoveWritesTheSetPointOrThePressurizationValue)
{
    sim::SimLink link(sim::Family::QZM, QStringLiteral("QZM_2.3.000 H"));
    ScriptedMsgBox boxes;
    FrmGraf &g = graph(FamilyQZM, 2, 2, 3, 0);
    g.show();
    // The first argument enables the Move button, the second the set-point field.
    g.EnableManualMove(true, true);
    EXPECT_TRUE(g.CmdMove->isEnabled());
    EXPECT_TRUE(g.TPosGraf->isEnabled());
    // code is the parameter the write must address and value what the device must hold afterwards.
    // Mode 4 scales percent by 100, so 50.5 becomes 5050 in code 129. Mode 1 writes the raw number
    // to code 128.
    struct Case {
        int16_t mode;
        const char *text;
        int code;
        int32_t value;
    } cases[] = {{4, "50.5", 129, 5050}, {1, "512", 128, 512}};
    for (const Case &c : cases) {
        mode = c.mode;
        // The simulator's request log is emptied first, so that only requests of this move are
        // counted below.
        link.device->requests.clear();
        g.TPosGraf->setText(QString::fromLatin1(c.text));
        g.CmdMove->click(); // not acquiring: the move runs at once
        std::vector<std::pair<int, int>> writes;
        // Commands below 128 are left out because the move may be accompanied by ordinary reads.
        // What remains must be a single request, command 130 with the expected code.
        for (const auto &r : link.seen())
            if (r.first >= 128)
                writes.push_back(r);
        ASSERT_EQ(writes.size(), 1u) << c.text;
        EXPECT_EQ(writes[0], std::make_pair(130, c.code));
        EXPECT_EQ(link.device->longValue(c.code).value_or(-1), c.value);
    }
    // A refused set-point sends nothing.
    mode = 4;
    link.device->requests.clear();
    g.TPosGraf->setText(QStringLiteral("121"));
    // 121 lies just above the upper end of 120, so the move ends at the range check and only the
    // message appears.
    g.EseguiMovimento();
    for (const auto &r : link.seen())
        EXPECT_LT(r.first, 128);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("out of range")));
}

TEST_F(TrendWindow, CommandStatesFollowKindRunningAndInterface)
{
    FrmGraf &g = graph(FamilyQZ, 2);
    g.show();
    // Zooms and the chart's mouse follow the acquisition alone; the views,
    // curve boxes and the other commands also the window's interface flag.
    struct Case {
        int16_t kind;
        bool running, iface, cmdMove, debug;
        bool start, move, clear, zoom, curves, panel;
    } cases[] = {
        {2, false, true, true, false, true, true, true, true, true, false},
        {2, true, true, true, true, true, true, true, false, false, true},
        {2, false, false, true, true, false, false, false, true, false, true},
        {1, false, true, true, true, false, false, true, true, true, false},
    };
    for (const Case &c : cases) {
        gTipoGrafico = c.kind;
        gDebugMode = c.debug;
        // The running flag is set by hand, with no acquisition behind it, so that the states can
        // be checked without a link. It is put back after the loop, before TearDown stops the
        // manager.
        form<FrmGrafMng>().m_bGrafRunning = c.running;
        g.EnableManualMove(c.cmdMove, false);
        // Called last, once kind, flag and move permission are in place, as it brings the commands
        // in line with all of them. In the third row it overrules the move permission given one
        // line earlier.
        g.EnableInterface(c.iface);
        EXPECT_EQ(g.CmdStartGraf->isEnabled(), c.start) << c.kind << c.running << c.iface;
        EXPECT_EQ(g.CmdMove->isEnabled(), c.move);
        EXPECT_EQ(g.CmdClear->isEnabled(), c.clear);
        EXPECT_EQ(g.mnuLoadGraph->isEnabled(), c.clear);
        EXPECT_EQ(g.CmdZall->isEnabled(), c.zoom);
        EXPECT_EQ(g.cmdZoomIn->isEnabled(), c.zoom);
        EXPECT_EQ(g.CkDraw(3)->isEnabled(), c.curves);
        EXPECT_EQ(g.CmdNormalView->isEnabled(), c.curves);
        EXPECT_EQ(g.Grafico.InterfaceEnabled(), c.zoom);
        EXPECT_EQ(!g.CmdProvaPolling->isHidden(), c.panel);
        EXPECT_FALSE(g.TPosGraf->isEnabled());
    }
    form<FrmGrafMng>().m_bGrafRunning = false;
}

TEST_F(TrendWindow, AfterATestRunTheChartShowsTheRunAndCanBeZoomed)
{
    sim::SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
    FrmGraf &g = graph(FamilyQZ, 2);
    FrmGrafMng &m = form<FrmGrafMng>();
    // The test never asks the device for its identification, so it enters the long address and its
    // valid flag itself before starting.
    m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
    m.m_Acq.m_bLongAddrOk = true;
    g.show();
    // A 12 s step test: the test window holds the commands while it runs
    // and after it ended; the chart last showed 0..160 s.
    gTipoTestInCorso = 1;
    m.StartGrafico(true);
    ASSERT_TRUE(m.m_bGrafRunning);
    g.EnableInterface(false);
    // Forces a view far wider than the run, so that the stop has something to correct.
    g.PicCrv->ScaleLeft(0);
    g.PicCrv->ScaleWidth(160000);
    // 201 samples, 60 ms apart, cover 0 to 12000 ms.
    for (int i = 0; i <= 200; ++i)
        g.AddPoint(std::vector<int32_t>{60 * i, 5000, 5000, 0, 0, 0, 0, 0, 0, 0, 0});
    const double first = g.Grafico.CurveSet(0)->GetXMin(), last = g.Grafico.CurveSet(0)->GetXMax();
    ASSERT_GT(last - first, 11000);
    m.StopGrafico();
    gTipoTestInCorso = 0;
    g.EnableInterface(false);

    // The whole run must be in view and fill more than half of the width. For 12000 ms the width
    // has to stay below 24000, which the old 160000 does not.
    EXPECT_LE(g.PicCrv->ScaleLeft(), first);
    EXPECT_GE(g.PicCrv->ScaleLeft() + g.PicCrv->ScaleWidth(), last);
    EXPECT_LT(g.PicCrv->ScaleWidth(), 2 * (last - first));
    // Zooms and the chart's mouse are open; what would change the test's
    // chart stays held.
    for (QWidget *w : {static_cast<QWidget *>(g.CmdZall), static_cast<QWidget *>(g.CmdZallHor),
                       static_cast<QWidget *>(g.CmdZallVert), static_cast<QWidget *>(g.cmdZoomIn),
                       static_cast<QWidget *>(g.cmdZoomOut), static_cast<QWidget *>(g.CmdRefresh)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(g.Grafico.InterfaceEnabled());
    EXPECT_FALSE(g.CmdStartGraf->isEnabled());
    EXPECT_FALSE(g.CmdClear->isEnabled());
    EXPECT_FALSE(g.CkDraw(1)->isEnabled());
    const double width = g.PicCrv->ScaleWidth();
    g.cmdZoomIn->click();
    EXPECT_LT(g.PicCrv->ScaleWidth(), width);
}

TEST_F(TrendWindow, StartAndCloseDriveTheManager)
{
    sim::SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
    int shown = 0;
    frmGrafHooks().mostraTestAttivo = [&] { ++shown; };
    FrmGraf &g = graph(FamilyQZ, 2);
    FrmGrafMng &m = form<FrmGrafMng>();
    m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
    m.m_Acq.m_bLongAddrOk = true;
    g.show();
    // A start by the user is not a test, so the click has to put the test type of an earlier run
    // back to 0.
    g.m_GrafTestType = 2;
    g.CmdStartGraf->click();
    ASSERT_TRUE(m.m_bGrafRunning);
    EXPECT_EQ(g.m_GrafTestType, 0);
    // While running, Start stops and keeps the version record.
    gDeviceSWVersion.Family = FamilyQZM;
    g.CmdStartGraf_Click();
    EXPECT_FALSE(m.m_bGrafRunning);
    EXPECT_EQ(g.swVersion().Family, FamilyQZ);
    // Stopped, Start takes the device record.
    gDeviceSWVersion.Family = FamilyQZ;
    gDeviceSWVersion.Build = 7;
    g.CmdStartGraf_Click();
    EXPECT_TRUE(m.m_bGrafRunning);
    EXPECT_EQ(g.swVersion().Build, 7);

    // The close box with a test running: hidden, test window in front, the
    // acquisition goes on.
    g.AddPoint(std::vector<int32_t>{0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0});
    gTipoTestInCorso = 1;
    g.close();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(m.m_bGrafRunning);
    EXPECT_EQ(g.LbActPosition->text(), QStringLiteral("1.00"));
    // Without a test: stopped and the numbers cleared; the window survives.
    gTipoTestInCorso = 0;
    // Closing only hid the window, so the same object can be shown again and the reference g
    // remains valid. This time Esc has to stop the acquisition that survived the first close.
    g.show();
    g.CmdEsc->click();
    EXPECT_FALSE(g.isVisible());
    EXPECT_FALSE(m.m_bGrafRunning);
    EXPECT_TRUE(g.LbActPosition->text().isEmpty());
    EXPECT_TRUE(formLoaded<FrmGraf>());
}

// The acquisition's panel opened from the chart ("GraphMng") goes with the
// chart, whichever way the chart is closed while the trend runs: the close
// box with a test running (the acquisition goes on), "Esc" without.
TEST_F(TrendWindow, ClosingTheChartTakesTheAcquisitionPanelAlong)
{
    sim::SimLink link(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
    frmGrafHooks().mostraTestAttivo = [] {};
    FrmGraf &g = graph(FamilyQZ, 2);
    FrmGrafMng &m = form<FrmGrafMng>();
    m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
    m.m_Acq.m_bLongAddrOk = true;
    // The first number goes into gTipoTestInCorso before the window is closed. The order matters:
    // the row with a test leaves the acquisition running, so the second row finds it running and
    // does not click Start, which would stop it.
    const std::pair<int, std::function<void()>> closes[] = {
        {1, [&g] { g.close(); }},
        {0, [&g] { g.CmdEsc->click(); }},
    };
    for (const auto &[test, close] : closes) {
        SCOPED_TRACE(test);
        g.show();
        if (!m.m_bGrafRunning)
            g.CmdStartGraf->click();
        ASSERT_TRUE(m.m_bGrafRunning);
        g.CmdProvaPolling->click();
        ASSERT_TRUE(m.isVisible());
        gTipoTestInCorso = test;
        close();
        EXPECT_FALSE(g.isVisible());
        EXPECT_FALSE(m.isVisible()) << "the GraphMng panel stayed on screen";
        // The panel is hidden in both cases, but the acquisition ends only when no test is in
        // progress.
        EXPECT_EQ(m.m_bGrafRunning, test != 0);
    }
    gTipoTestInCorso = 0;
}

TEST_F(TrendWindow, CurveBoxesAndSwatchesReconfigureTheChart)
{
    FrmGraf &g = graph(FamilyQZ, 2);
    g.show();
    // A colour chosen for swatch 5 gives the lighter second colour.
    curveColourChooser() = [](const QColor &) { return std::optional<QColor>(QColor(200, 220, 100)); };
    clickOn(g.PicColor(5), Qt::LeftButton);
    for (int set : {0, 1}) {
        EXPECT_EQ(curve(g, 5, set).Color, RGB(200, 220, 100));
        EXPECT_EQ(curve(g, 5, set).Color2, RGB(255, 255, 200));
    }
    // A cancelled dialog keeps the colour.
    curveColourChooser() = [](const QColor &) { return std::optional<QColor>(); };
    clickOn(g.PicColor(5), Qt::LeftButton);
    EXPECT_EQ(toVbColor(g.PicColor(5)->palette().color(QPalette::Window)), RGB(200, 220, 100));
    // A user click on box 3 shows the curve in both sets.
    g.CkDraw(3)->click();
    EXPECT_TRUE(curve(g, 3, 0).Enabled);
    EXPECT_TRUE(curve(g, 3, 1).Enabled);
    // SetCkDraw: 1..5 only.
    g.SetCkDraw(6, false);
    EXPECT_FALSE(g.CkDraw(6)->isHidden());
    // Disabling a curve takes two steps. SetCkDraw hides the box and puts it in the grey state 2,
    // which marks it; NascondiCurveDisabilitate later turns the marked box into an unticked,
    // disabled one.
    g.SetCkDraw(2, false);
    EXPECT_EQ(CheckValue(g.CkDraw(2)), 2);
    EXPECT_TRUE(g.CkDraw(2)->isHidden());
    EXPECT_TRUE(g.PicColor(2)->isHidden());
    g.NascondiCurveDisabilitate();
    EXPECT_EQ(CheckValue(g.CkDraw(2)), 0);
    EXPECT_FALSE(g.CkDraw(2)->isEnabled());
    // Trip rows: both boxes give the mask 51; a QZM graph leaves it alone.
    g.CkT(1)->click();
    g.CkT(2)->click();
    EXPECT_EQ(g.Grafico.CurveSet(0)->CurveVisibleMask(), 51);
    EXPECT_EQ(g.Grafico.CurveSet(1)->CurveVisibleMask(), 51);
    g.CkT(2)->click();
    EXPECT_EQ(g.Grafico.CurveSet(0)->CurveVisibleMask(), 0x11);
}

TEST_F(TrendWindow, DigitalInputAndActuatorControls)
{
    FrmGraf &g = graph(FamilyQZ, 2);
    // The box is ticked first so that DisableDICurve has something to untick. EnableDICurve makes
    // it usable again and sets GraphDIEnabled.
    g.CkT(1)->setChecked(true);
    g.DisableDICurve();
    EXPECT_FALSE(g.CkT(1)->isChecked());
    EXPECT_FALSE(g.CkT(2)->isEnabled());
    EXPECT_FALSE(g.LabelTrip->isEnabled());
    EXPECT_FALSE(g.GraphDIEnabled);
    g.EnableDICurve();
    EXPECT_TRUE(g.CkT(1)->isEnabled());
    EXPECT_TRUE(g.GraphDIEnabled);
    unloadForm<FrmGraf>();

    // A second window under its own name, since the first one has just been unloaded. On a QZM the
    // enable call must have no effect: there is no trip row to bring back.
    FrmGraf &m = graph(FamilyQZM, 2);
    m.DisableDICurve();
    m.EnableDICurve();
    EXPECT_FALSE(m.GraphDIEnabled);
    EXPECT_FALSE(m.CkT(1)->isEnabled());
    // Single effect hides and unticks the fifth curve; double effect shows it unticked.
    m.CkDraw(5)->setCheckState(Qt::Checked);
    SWVersion rec = m.swVersion();
    // The actuator type is changed in the window's own record and not in the device's, and
    // SetActuatorType then adapts box, label and tick to it. Going back to double effect shows the
    // box again but does not restore the old tick.
    rec.ActType = 1;
    m.SetSwVersionRecord(rec);
    m.SetActuatorType();
    EXPECT_TRUE(m.CkDraw(5)->isHidden());
    EXPECT_TRUE(m.LbDP->isHidden());
    EXPECT_EQ(CheckValue(m.CkDraw(5)), 0);
    rec.ActType = 2;
    m.SetSwVersionRecord(rec);
    m.SetActuatorType();
    EXPECT_FALSE(m.CkDraw(5)->isHidden());
    EXPECT_EQ(m.CkDraw(5)->text(), QStringLiteral("POut1"));
    EXPECT_EQ(CheckValue(m.CkDraw(5)), 0);
}

// The main window's limit fields.
void setLimits(const QString &inf, const QString &sup, int optInf, int optSup, const QString &qInf, const QString &qSup,
               bool qInfOn, bool qSupOn)
{
    frmMain &m = form<frmMain>();
    m.TCfg_Param(77)->setText(inf);
    m.TCfg_Param(78)->setText(sup);
    // The lists must hold the four kinds 0 to 3 before an index is selected, because a QComboBox
    // cannot select an entry it does not have. Entries already present are kept, so the function
    // can be called for each table row.
    for (int i : {79, 80}) {
        QComboBox *c = m.CmbCfg_Param(i);
        while (c->count() < 4)
            c->addItem(QString::number(c->count()));
    }
    m.CmbCfg_Param(79)->setCurrentIndex(optInf);
    m.CmbCfg_Param(80)->setCurrentIndex(optSup);
    m.TQuickExit0->setText(qInf);
    m.TQuickExit100->setText(qSup);
    m.CkQExit0->setChecked(qInfOn);
    m.CkQExit100->setChecked(qSupOn);
}

TEST_F(TrendWindow, LimitLinesByKindQuickExitViewAndInversion)
{
    // optInf is the kind of the lower limit: 0 none, 1 limit, 2 cut-off, 3 soft cut-off. With
    // quick exit ticked its line appears only for kind 2. value is in plot units: 5 % is 500, and
    // inverted in the time view it becomes 10000 - 500 = 9500. In the X/Y views the inversion does
    // not move it.
    struct Case {
        int optInf;
        bool qOn;
        bool inverted;
        char view;
        const char *label;
        bool limOn, quickOn;
        float value;
        bool limLabelUp;
    } cases[] = {
        {0, true, false, 'T', "", false, false, 500, true},
        {1, true, false, 'T', " Limit ", true, false, 500, true},
        {2, true, false, 'T', " CutOff ", true, true, 500, true},
        {3, false, false, 'T', " Soft CutOff ", true, false, 500, true},
        {2, true, true, 'T', " CutOff ", true, true, 9500, false},
        {2, true, true, 'V', " CutOff ", true, true, 500, true},
        {2, true, false, 'E', " CutOff ", true, true, 500, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.optInf << c.qOn << c.inverted << c.view);
        // The fields are filled before the window is created, so that it finds them while its
        // chart is empty. The decimal comma in 97,5 is accepted as well and ends up as 9750.
        setLimits(QStringLiteral("5"), QStringLiteral("95"), c.optInf, 1, QStringLiteral("3"), QStringLiteral("97,5"),
                  c.qOn, true);
        FrmGraf &g = graph(FamilyQZ, 2);
        g.show();
        g.CkInverted->setChecked(c.inverted);
        if (c.view == 'T')
            g.SetNormalView();
        else if (c.view == 'V')
            g.SetVSView();
        else
            g.SetErrView();
        const bool xy = c.view != 'T';
        // In the time view position runs upwards and its limits are horizontal lines; in the X/Y
        // views position is on the X axis and they are vertical. In both arrays 0 and 3 are the
        // lower and upper limit, 1 and 4 their dead-band companions, 2 and 5 the quick exits.
        const GraphLimitLineRec &lim = xy ? g.Grafico.LimVer(0) : g.Grafico.LimHor(0);
        const GraphLimitLineRec &qe = xy ? g.Grafico.LimVer(2) : g.Grafico.LimHor(2);
        EXPECT_EQ(lim.Label, QString::fromLatin1(c.label));
        EXPECT_EQ(lim.Enabled, c.limOn);
        EXPECT_EQ(qe.Enabled, c.quickOn);
        EXPECT_EQ(qe.Label, QStringLiteral(" Quick Exit "));
        EXPECT_FLOAT_EQ(lim.Value, c.value);
        // The other orientation is off; the dead-band companion never shows.
        EXPECT_FALSE((xy ? g.Grafico.LimHor(0) : g.Grafico.LimVer(0)).Enabled);
        EXPECT_FALSE(g.Grafico.LimHor(1).Enabled);
        EXPECT_FALSE(g.Grafico.LimVer(1).Enabled);
        // The label of the limit and that of the quick exit sit on opposite sides of their lines,
        // and both change sides when the time view is inverted.
        EXPECT_EQ(g.Grafico.LimHor(0).LabelUp, c.limLabelUp);
        EXPECT_EQ(g.Grafico.LimHor(2).LabelUp, !c.limLabelUp);
        // Upper end: a plain limit at 95 %, quick exit at 97.5 % not drawn.
        const GraphLimitLineRec &up = xy ? g.Grafico.LimVer(3) : g.Grafico.LimHor(3);
        EXPECT_EQ(up.Label, QStringLiteral(" Limit "));
        EXPECT_TRUE(up.Enabled);
        EXPECT_FALSE((xy ? g.Grafico.LimVer(5) : g.Grafico.LimHor(5)).Enabled);
        EXPECT_FLOAT_EQ(g.m_QExitSup, 9750);
        unloadForm<FrmGraf>();
    }
}

TEST_F(TrendWindow, LimitsFollowTheMainWindowOnlyWhileTheChartIsEmpty)
{
    gBandaMorta = 50;
    setLimits(QStringLiteral("5"), QStringLiteral("95"), 1, 1, QStringLiteral("0"), QStringLiteral("100"), false,
              false);
    FrmGraf &g = graph(FamilyQZ, 2);
    g.AggiornaVisualizzazioneLimiti();
    EXPECT_FLOAT_EQ(g.Grafico.LimHor(0).Value, 500);
    // The companion lies one dead band inside the limit: 500 + 50 = 550 at the lower end and 9500
    // - 50 = 9450 at the upper one.
    EXPECT_FLOAT_EQ(g.Grafico.LimHor(1).Value, 550);
    EXPECT_FLOAT_EQ(g.Grafico.LimHor(4).Value, 9450);
    EXPECT_FLOAT_EQ(g.GetGrafDeadBand(0), 50);
    EXPECT_DOUBLE_EQ(curve(g, 2).DeadBand, 50);
    g.AddPoint(std::vector<int32_t>{0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0});
    form<frmMain>().TCfg_Param(77)->setText(QStringLiteral("10"));
    // With a sample on the chart the new 10 % is not taken, so recorded data keeps the limits it
    // was recorded with. ClearGraph empties the chart first and then reads the fields, giving
    // 1000.
    g.AggiornaVisualizzazioneLimiti();
    EXPECT_FLOAT_EQ(g.Grafico.LimHor(0).Value, 500);
    g.ClearGraph();
    EXPECT_EQ(g.Grafico.NumPunti(), 0);
    EXPECT_FLOAT_EQ(g.Grafico.LimHor(0).Value, 1000);
    // 0 is accepted above, while 3 is out of range and raises VbError instead of returning a
    // number.
    EXPECT_THROW(g.GetGrafDeadBand(3), VbError);
}

TEST_F(TrendWindow, ResizeStepsRedrawOnceAfterTheLast)
{
    FrmGraf &g = graph(FamilyQZ, 2);
    g.show();
    QApplication::processEvents();
    int fired = 0;
    QObject::connect(g.TmrEndResize, &QTimer::timeout, [&fired] { ++fired; });
    // Each size step starts the 250 ms wait again, so the timer is still running after the tenth
    // step and fires once, after the last.
    for (int i = 0; i < 10; ++i) {
        g.resize(900 + 10 * i, 650 + 5 * i);
        QApplication::processEvents();
    }
    EXPECT_TRUE(g.TmrEndResize->isActive());
    EXPECT_EQ(g.TmrEndResize->interval(), 250);
    QElapsedTimer wait;
    wait.start();
    // The wait ends by itself after 10 s, so a timer that keeps running fails the check below
    // instead of hanging the test.
    while (g.TmrEndResize->isActive() && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(fired, 1);
    // Layout margins: plot bottom 130 pixels above the client's bottom.
    const int bottom = g.Client->height() - 130;
    EXPECT_EQ(g.PicCrv->y() + g.PicCrv->height(), bottom);
    EXPECT_EQ(g.PicAsseX->y(), bottom + 1);
    EXPECT_EQ(g.FrMain->y(), g.PicAsseX->y() + g.PicAsseX->height() + 2);
    EXPECT_EQ(g.picAsseY2->x(), g.Client->width() - g.CmdZall->width() - g.picAsseY2->width() - 4);
    EXPECT_EQ(g.CmdZall->x(), g.Client->width() - g.CmdZall->width() - 2);
    EXPECT_EQ(g.CmdRefresh->x(), g.CmdZall->x());
    // Too small a window keeps the last sizes that could be applied.
    const int plotHeight = g.PicCrv->height();
    // With the bottom margin of 130 pixels, a client area 60 pixels high would give the plot a
    // height of -70. Such a height is not applied and the plot keeps its last one.
    g.resize(200, 60);
    QApplication::processEvents();
    EXPECT_GE(g.PicCrv->height(), 0);
    EXPECT_EQ(g.PicCrv->height(), g.Client->height() - 130 >= 0 ? g.Client->height() - 130 : plotHeight);
    EXPECT_GE(g.FrMain->x(), 0);
}

TEST_F(TrendWindow, ConfigurationDialogOkReachesTheWindowOfTheGraphKind)
{
    int fix = 0, v1 = 0, slow = 0;
    // The counters are never reset, so the expectations in the table are running totals: the
    // second row still has fix at 1 from the first. The third row raises none of them, because
    // kind 2 is the live window, which the dialog reaches without these hooks.
    cfgGrafHooks().refreshGrafFix = [&] { ++fix; };
    cfgGrafHooks().riconfiguraGrafV1 = [&] { ++v1; };
    cfgGrafHooks().riconfiguraGrafSlow = [&] { ++slow; };
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    // Without a change nothing is reconfigured.
    gTipoGrafico = 1;
    cfg.DatiModificati = false;
    cfg.show();
    cfg.CmdOK->click();
    EXPECT_EQ(v1, 0);
    EXPECT_FALSE(cfg.isVisible());
    // storico is the history switch. In the second row it is on together with kind 1, so one OK
    // reaches both that graph and the history graph.
    struct Case {
        int16_t kind;
        bool storico;
        int fix, v1, slow;
    } cases[] = {{0, false, 1, 0, 0}, {1, true, 1, 1, 1}, {2, false, 1, 1, 1}};
    for (const Case &c : cases) {
        gTipoGrafico = c.kind;
        gStoricoAttivo = c.storico;
        cfg.DatiModificati = false;
        cfg.show();
        // The click, not the test, has to set DatiModificati; without it OK would only close the
        // dialog, as checked above.
        cfg.CkDraw(3)->click();
        EXPECT_TRUE(cfg.DatiModificati);
        cfg.CmdOK->click();
        EXPECT_EQ(fix, c.fix);
        EXPECT_EQ(v1, c.v1);
        EXPECT_EQ(slow, c.slow);
    }
    // Kind 2 re-applied the live window's own swatches to its chart.
    FrmGraf &g = form<FrmGraf>();
    EXPECT_EQ(curve(g, 3).Color, toVbColor(g.PicColor(3)->palette().color(QPalette::Window)));

    // Swatch clicks: ignored while the live graph runs; a cancel keeps the colour.
    cfg.DatiModificati = false;
    curveColourChooser() = [](const QColor &) { return std::optional<QColor>(QColor(1, 2, 3)); };
    // The chooser would deliver a new colour, so the flag staying false shows that the click was
    // stopped before the chooser's result could be used.
    gAttGrafico = true;
    clickOn(cfg.PicColor(1), Qt::LeftButton);
    EXPECT_FALSE(cfg.DatiModificati);
    gAttGrafico = false;
    curveColourChooser() = [](const QColor &) { return std::optional<QColor>(); };
    clickOn(cfg.PicColor(1), Qt::LeftButton);
    EXPECT_EQ(toVbColor(cfg.PicColor(1)->palette().color(QPalette::Window)), RGB(0, 0, 255));
    EXPECT_FALSE(cfg.DatiModificati);
    curveColourChooser() = [](const QColor &) { return std::optional<QColor>(QColor(1, 2, 3)); };
    clickOn(cfg.PicColor(1), Qt::LeftButton);
    EXPECT_EQ(toVbColor(cfg.PicColor(1)->palette().color(QPalette::Window)), RGB(1, 2, 3));
    EXPECT_TRUE(cfg.DatiModificati);

    // CheckCkDraw: grey boxes become hidden unticked ones; others stay.
    cfg.SetCkDraw(5, false);
    cfg.CkDraw(4)->setCheckState(Qt::Checked);
    cfg.CheckCkDraw();
    EXPECT_EQ(cfg.CkDraw(5)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(cfg.CkDraw(5)->isHidden());
    EXPECT_FALSE(cfg.CkDraw(5)->isEnabled());
    EXPECT_EQ(cfg.CkDraw(4)->checkState(), Qt::Checked);
    cfg.SetCkDraw(5, true);
    EXPECT_FALSE(cfg.CkDraw(5)->isHidden());
    EXPECT_EQ(cfg.CkDraw(5)->checkState(), Qt::Unchecked);
    // 8 and 0 lie outside the boxes SetCkDraw handles. Such a call has to be ignored, so box 8
    // stays on screen.
    cfg.SetCkDraw(8, false);
    cfg.SetCkDraw(0, true);
    EXPECT_FALSE(cfg.CkDraw(8)->isHidden());
}

TEST_F(TrendWindow, ManualMoveHooksReachTheWindow)
{
    // The main window reaches the chart only through hooks, which InstallStartup fills in. Each
    // one is checked to be set before it is called.
    InstallStartup();
    FrmGraf &g = graph(FamilyQZ, 2);
    g.show();
    ASSERT_TRUE(pendingWindowHooks().enableManualMoveGraf);
    pendingWindowHooks().enableManualMoveGraf(true, true);
    EXPECT_TRUE(g.CmdMove->isEnabled());
    EXPECT_TRUE(g.TPosGraf->isEnabled());
    pendingWindowHooks().enableManualMoveGraf(false, false);
    EXPECT_FALSE(g.CmdMove->isEnabled());
    ASSERT_TRUE(pendingWindowHooks().aggiornaAbilitazioniCampiGraf);
    pendingWindowHooks().aggiornaAbilitazioniCampiGraf();
}

// "Move" in manual mode during a live acquisition: the window's button goes
// through the manager, the device gets code 129 = 5050 between two polls,
// and the requested and actual position curves follow to 50.5 %.
TEST_F(TrendWindow, MoveDuringAcquisitionWritesTheSetPointAndTheCurveFollows)
{
    installGrafMng();
    sim::SimLink link(sim::Family::QZM, QStringLiteral("QZM_2.3.000 H"));
    double now = 1000;
    // The device reads its time from now, which only tick moves forward. Seconds of valve travel
    // therefore pass without real waiting.
    link.device->setClock([&now] { return now; });
    QString text = QStringLiteral("QZM_2.3.000 H");
    ConvertStringSWVersion(text, gDeviceSWVersion);
    // The actuator type is set after the conversion, which fills the record from the version text.
    gDeviceSWVersion.ActType = 2;
    FrmGrafMng &m = form<FrmGrafMng>();
    m.m_Acq.m_LongAddr = {0x26, 0x51, 0x12, 0x34, 0x56, 0};
    m.m_Acq.m_bLongAddrOk = true;
    // The valve rests at 20 % before the move.
    link.device->valve.reset(20, now);
    link.device->valve.setSetPoint(20, now);
    link.device->setLong(sim::kSetPointCode, 2000);
    FrmGraf &g = form<FrmGraf>();
    g.show();
    QApplication::processEvents(); // the activation greys the numbers before the start
    mode = 4;
    // Plays the acquisition timer by hand: every 20 ms of simulated time calls the timer's handler
    // once, so 500 ms are 25 calls.
    auto tick = [&](double durationMs) {
        for (const double end = now + durationMs; now < end;) {
            now += 20;
            m.TimerProc_Timer();
        }
    };
    g.CmdStartGraf->click();
    ASSERT_TRUE(m.m_bGrafRunning);
    tick(500);
    g.EnableManualMove(true, true);
    g.TPosGraf->setText(QStringLiteral("50.5"));
    // While acquiring, the click does not write at once. The write goes out during the ticks that
    // follow, so the device is checked only after them.
    g.CmdMove->click();
    tick(3000);
    EXPECT_EQ(link.device->longValue(129).value_or(-1), 5050);
    bool wrote = false;
    for (const auto &r : link.seen())
        wrote = wrote || r == std::make_pair(130, 129);
    EXPECT_TRUE(wrote);
    // The newest sample on the chart and the labels show the new set-point
    // and the valve close to it.
    std::vector<int32_t> last;
    ASSERT_TRUE(g.Grafico.GetPoint(g.Grafico.NumPunti() - 1, last, 0));
    EXPECT_EQ(last.at(2), 5050);
    // The valve approaches its target gradually, so 3 s after the move it may still be up to 50
    // units, or 0.5 %, away from it.
    EXPECT_NEAR(last.at(1), 5050, 50);
    EXPECT_EQ(g.LbReqPosition->text(), QStringLiteral("50.50"));
    // Review picture of the live window after the move.
    g.ZoomAll();
    g.Grafico.RefreshView();
    QElapsedTimer wait;
    wait.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while ((g.Grafico.CurveSet(0)->TimerPending() || g.TmrEndResize->isActive()) && wait.elapsed() < 10000);
    EXPECT_TRUE(g.grab().toImage().save(picturePath(QStringLiteral("frm_graf_live_move.png"))));
    g.CmdStartGraf->click();
    EXPECT_FALSE(m.m_bGrafRunning);
    // The acquisition has already ended with the click; a second stop has to be harmless.
    m.StopGrafico();
}

// ---------------------------------------------------------------- pictures

// 40 s of a valve following a set-point that steps and ramps, with the
// pressures of a double-effect actuator.
void feed(FrmGraf &g)
{
    for (int32_t i = 0; i < 2600; ++i) {
        // Rounding the product for each sample keeps the rounding error from adding up: the times
        // run 0, 16, 31, 47 and end near 40.5 s.
        const int32_t t = int32_t(std::lround(i * 15.6));
        const double s = t / 1000.0;
        // 20 % for 10 s, 80 % for the next 10 s, then from 20 % upwards by 3 % a second.
        const int32_t sp = s < 10 ? 2000 : s < 20 ? 8000 : int32_t(2000 + (s - 20) * 300);
        // Static, so the position carries on from sample to sample, and a second call of feed
        // would go on from where the first one ended.
        static double pos = 2000;
        // Each sample covers 2 % of the remaining distance: the step from 2000 to 8000 first moves
        // the valve by 6000 * 0.02 = 120.
        pos += (std::min<int32_t>(sp, 9500) - pos) * 0.02;
        const int32_t p = int32_t(pos);
        // Port pressure and the difference across the piston (QZ sends
        // the difference as value 5).
        const int32_t pa = 1500 + p / 2, dp = 2 * (std::min<int32_t>(sp, 9500) - p) + 500;
        g.AddPoint(std::vector<int32_t>{t, p, std::min<int32_t>(sp, 9500), 6000, pa, dp, 0, (i / 400) % 4, 0, 300, 0});
    }
}

TEST_F(TrendWindow, ReviewPicturesOfTheViews)
{
    setLimits(QStringLiteral("5"), QStringLiteral("95"), 2, 3, QStringLiteral("3"), QStringLiteral("97"), true, true);
    FrmGraf &g = graph(FamilyQZ, 2);
    g.show();
    // The limits are applied before feed, because they are no longer read from the main window
    // once the chart has samples.
    g.AggiornaVisualizzazioneLimiti();
    feed(g);
    // Test type 2 makes the time view of a double-effect QZ draw the pressure difference too.
    g.m_GrafTestType = 2;
    // The shots run in this order on one window, and the inversion ticked for the second stays
    // ticked. The last two views do not depend on it.
    struct Shot {
        const char *file;
        std::function<void()> view;
    } shots[] = {
        {"frm_graf_time.png", [&] { g.SetNormalView(); }},
        {"frm_graf_inverted.png",
         [&] {
             g.CkInverted->setChecked(true);
             g.SetNormalView();
         }},
        {"frm_graf_vs.png", [&] { g.SetVSView(); }},
        {"frm_graf_error.png", [&] { g.SetErrView(); }},
    };
    for (const Shot &s : shots) {
        s.view();
        g.VisualizzaNumeriGrafico(true);
        g.Grafico.RefreshView();
        // Long redraws are split over timer ticks: let them finish.
        QElapsedTimer wait;
        wait.start();
        do
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        while ((g.Grafico.CurveSet(0)->TimerPending() || g.TmrEndResize->isActive()) && wait.elapsed() < 10000);
        g.VisualizzaNumeriGrafico(true); // as while an acquisition runs
        const QImage img = g.grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(picturePath(QString::fromLatin1(s.file))));
    }
}

} // namespace
