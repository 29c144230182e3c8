// The position trend window of graph kind 1: its chart set-up by family and
// unit system, the limit lines, the curve panel, the value labels, the log
// line, the set-point checks, and Start / Move / the capture restart against
// the simulated positioner.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_v1.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/display_helpers.h"
#include "mainwin/ui/window_placeholders.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/startup.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

class PositionTrend : public NmqzTest {
protected:
    void TearDown() override
    {
        link.reset();
        curveColourChooser() = nullptr;
        NmqzTest::TearDown();
    }
    // The window made for a device of the family (the chart is set up at
    // load).
    FrmGrafV1 &window(int family)
    {
        gDeviceSWVersion = SWVersion{};
        gDeviceSWVersion.Family = family;
        gDeviceSWVersion.ActType = 2;
        gDeviceSWVersion.Major = 1;
        gDeviceSWVersion.Minor = 6;
        gDeviceSWVersion.VerType = VerTypeRelease;
        gTipoGrafico = 1;
        return form<FrmGrafV1>();
    }
    // The main window's limit fields and options.
    static void limits(const QString &lower, const QString &upper, int optInf, int optSup)
    {
        frmMain &m = form<frmMain>();
        m.TCfg_Param(77)->setText(lower);
        m.TCfg_Param(78)->setText(upper);
        for (int i : {79, 80}) {
            QComboBox *c = m.CmbCfg_Param(i);
            while (c->count() < 4)
                c->addItem(QString::number(c->count()));
        }
        m.CmbCfg_Param(79)->setCurrentIndex(optInf);
        m.CmbCfg_Param(80)->setCurrentIndex(optSup);
    }
    void online(bool modem = false)
    {
        link = std::make_unique<sim::SimLink>(sim::Family::QZ, QStringLiteral("QZN_1.6.000 H"), modem, true);
        InstallActivities(form<frmMain>());
        installAnswerDecoder();
        InstallFastCapture();
        link->device->setClock([this] { return now; });
    }
    std::unique_ptr<sim::SimLink> link;
    double now = 0;
};

const GraphCurveRec &firstCurve(FrmGrafV1 &g, int n, int set = 0) { return g.Grafico.CurveSet(set)->Curve(n); }

TEST_F(PositionTrend, CurvesFollowTheFamily)
{
    {
        FrmGrafV1 &g = window(FamilyQZ);
        EXPECT_EQ(g.Grafico.CurveSet(0)->NumCurve(), 7);
        const char *names[] = {"ActPosition", "ReqPosition", "PI", "PA", "DP", "Err", "status"};
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(firstCurve(g, n).Name, QString::fromLatin1(names[n - 1])) << n;
        EXPECT_EQ(firstCurve(g, 5).Offset, 5000);
        EXPECT_EQ(firstCurve(g, 6).CurveType, CurveDifference);
        EXPECT_FALSE(firstCurve(g, 6).Enabled);
        EXPECT_EQ(firstCurve(g, 7).CurveType, CurveStatusBits);
        EXPECT_EQ(firstCurve(g, 7, 1).CurveType, CurveStatusBits);
        EXPECT_TRUE(firstCurve(g, 7).Enabled);
        EXPECT_EQ(g.Grafico.UnitL(0).Scale, 0.01);
        EXPECT_EQ(g.Grafico.UnitL(5).Scale, -0.01);
        EXPECT_EQ(g.Grafico.UnitL(5).Offset, 100);
        EXPECT_EQ(g.Grafico.UnitX(1).Scale, 10);
        EXPECT_EQ(g.CmbUmXGraph->count(), 2);
        EXPECT_EQ(g.CmbYDxUmGraph->currentIndex(), 0);
    }
    unloadForm<FrmGrafV1>();
    {
        FrmGrafV1 &g = window(FamilyQZM);
        EXPECT_EQ(g.Grafico.CurveSet(0)->NumCurve(), 9);
        EXPECT_TRUE(firstCurve(g, 5).Name.isEmpty()); // no DP of its own
        EXPECT_EQ(firstCurve(g, 7).Name, QStringLiteral("Spool position"));
        EXPECT_DOUBLE_EQ(firstCurve(g, 7).Scale, 10000.0 / 255);
        EXPECT_EQ(firstCurve(g, 8).Name, QStringLiteral("DP"));
        EXPECT_EQ(firstCurve(g, 8).CurveType, CurveDifference);
        EXPECT_EQ(firstCurve(g, 8).Idx1, 4);
        EXPECT_EQ(firstCurve(g, 8).Idx2, 5);
        EXPECT_EQ(firstCurve(g, 8).Offset, 5000);
        EXPECT_EQ(firstCurve(g, 9).Offset, -14900);
        EXPECT_EQ(firstCurve(g, 9).Scale, 100.0);
    }
    unloadForm<FrmGrafV1>();
    EXPECT_EQ(window(FamilyUnset).Grafico.CurveSet(0)->NumCurve(), 7);
}

// The right axis and the pressure curves by unit system; a DP of 0 reads 0
// on the "Delta Press" axis in both.
TEST_F(PositionTrend, PressureUnitsOnActivation)
{
    FrmGrafV1 &g = window(FamilyQZ);
    struct Case {
        int units;
        const char *press, *delta, *form, *unit;
        double scale;
        int offset;
        double curveScale;
    } cases[] = {
        {1, "  Pressure (PSI )", "  Delta Pressure (PSI )", "0.0", "PSI", 0.015, -75, 0.966918292648554},
        {0, "  Pressure (bar )", "  Delta Pressure (bar )", "0.00", "bar", 0.001, -5, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        gMeasUnits = int16_t(c.units);
        g.Form_Activate();
        EXPECT_EQ(g.Grafico.UnitR(0).NameExt, QString::fromLatin1(c.press));
        EXPECT_EQ(g.Grafico.UnitR(1).NameExt, QString::fromLatin1(c.delta));
        EXPECT_EQ(g.Grafico.UnitR(0).Name, QStringLiteral("Press"));
        EXPECT_EQ(g.Grafico.UnitR(1).Name, QStringLiteral("Delta Press"));
        for (int n = 0; n <= 1; ++n) {
            EXPECT_NEAR(g.Grafico.UnitR(n).Scale, c.scale, 1e-15);
            EXPECT_EQ(g.Grafico.UnitR(n).Form, QString::fromLatin1(c.form));
            EXPECT_EQ(g.Grafico.UnitR(n).Um, QString::fromLatin1(c.unit));
        }
        EXPECT_EQ(g.Grafico.UnitR(0).Offset, 0);
        EXPECT_EQ(g.Grafico.UnitR(1).Offset, c.offset);
        for (int n = 3; n <= 5; ++n)
            EXPECT_NEAR(firstCurve(g, n).Scale, c.curveScale, 1e-14) << n;
        // 1000 data units read 1 bar or 15 PSI; a DP of 0 drawn at 5000.
        EXPECT_NEAR(1000 * g.Grafico.UnitR(0).Scale, c.units ? 15.0 : 1.0, 1e-12);
        EXPECT_NEAR(5000 * g.Grafico.UnitR(1).Scale + g.Grafico.UnitR(1).Offset, 0.0, 1e-9);
        EXPECT_EQ(g.UnitText(), QString::fromLatin1(c.unit));
    }
}

TEST_F(PositionTrend, LimitLinesAndInvertedAxis)
{
    FrmGrafV1 &g = window(FamilyQZ);
    limits(QStringLiteral("20"), QStringLiteral("95,5"), 1, 2);
    g.AggiornaVisualizzazioneLimiti();
    EXPECT_EQ(g.Grafico.LimHor(0).Value, 2000);
    EXPECT_EQ(g.Grafico.LimHor(0).Label, QStringLiteral("Limit"));
    EXPECT_TRUE(g.Grafico.LimHor(0).Enabled);
    EXPECT_EQ(g.Grafico.LimHor(2).Value, 9550);
    EXPECT_EQ(g.Grafico.LimHor(2).Label, QStringLiteral("CutOff"));
    EXPECT_TRUE(g.Grafico.LimHor(2).Enabled);
    for (int i : {1, 3})
        EXPECT_FALSE(g.Grafico.LimHor(i).Enabled);
    for (int i = 0; i <= 3; ++i)
        EXPECT_FALSE(g.Grafico.LimVer(i).Enabled);

    // " 0 - Top": a 20 % lower limit at 80 % of the scale, the positions
    // drawn as 10000 minus the value, the inverted left unit.
    g.CkInverted->click();
    EXPECT_EQ(g.Grafico.LimHor(0).Value, 8000);
    EXPECT_EQ(g.Grafico.LimHor(2).Value, 450);
    for (int s = 0; s <= 1; ++s)
        for (int n = 1; n <= 2; ++n) {
            EXPECT_EQ(firstCurve(g, n, s).Scale, -1.0);
            EXPECT_EQ(firstCurve(g, n, s).Offset, 10000);
        }
    EXPECT_EQ(g.Grafico.IdxL(), 5);
    g.CkInverted->click();
    EXPECT_EQ(g.Grafico.LimHor(0).Value, 2000);
    EXPECT_EQ(firstCurve(g, 1).Scale, 1.0);
    EXPECT_EQ(g.Grafico.IdxL(), 0);

    // Option 3 reads "CutOff" too; 0 hides the line.
    limits(QStringLiteral("20"), QStringLiteral("95"), 0, 3);
    g.AggiornaVisualizzazioneLimiti();
    EXPECT_FALSE(g.Grafico.LimHor(0).Enabled);
    EXPECT_EQ(g.Grafico.LimHor(2).Label, QStringLiteral("CutOff"));
    EXPECT_TRUE(g.Grafico.LimHor(2).Enabled);
    // With samples on the chart the limits last read are kept.
    g.AddPoint(std::vector<int32_t>{0, 5000, 5000, 0, 0, 0, 0, 0});
    limits(QStringLiteral("10"), QStringLiteral("90"), 1, 1);
    g.AggiornaVisualizzazioneLimiti();
    EXPECT_EQ(g.Grafico.LimHor(2).Value, 9500);
    EXPECT_EQ(g.Grafico.LimHor(2).Label, QStringLiteral("CutOff"));
}

TEST_F(PositionTrend, PositionCaptionFollowsInversion)
{
    FrmGrafV1 &g = window(FamilyQZ);
    optionListHooks().getCmbCfgParamValue = [](int16_t i) -> int16_t { return i == 48 ? 1 : -1; };
    gAsseXGrafico = {QStringLiteral("Position (0% closed)"), QStringLiteral("Position (0% open)")};
    g.AggiornaEtichettaPosizione();
    EXPECT_EQ(g.Grafico.UnitL(0).NameExt, QStringLiteral("Position (0% closed)"));
    EXPECT_EQ(g.RememberedValveAction(), 1);
    g.CkInverted->click();
    EXPECT_EQ(g.Grafico.UnitL(0).NameExt, QStringLiteral("Position (0% open)"));
    EXPECT_EQ(g.Grafico.CaptionY(), QStringLiteral("Position (0% open)"));
    // An empty caption leaves the caption and the remembered action.
    optionListHooks().getCmbCfgParamValue = [](int16_t) -> int16_t { return 0; };
    gAsseXGrafico = {QString(), QString()};
    g.AggiornaEtichettaPosizione();
    EXPECT_EQ(g.Grafico.UnitL(0).NameExt, QStringLiteral("Position (0% open)"));
    EXPECT_EQ(g.RememberedValveAction(), 1);

    // A curve box redraws the chart on the unit of the inversion: the caption
    // stays the one of the inversion.
    gAsseXGrafico = {QStringLiteral("Position (0% closed)"), QStringLiteral("Position (0% open)")};
    g.CkDraw(3)->click();
    EXPECT_EQ(g.Grafico.CaptionY(), QStringLiteral("Position (0% open)"));
    g.CkInverted->click();
    g.CkDraw(3)->click();
    EXPECT_EQ(g.Grafico.CaptionY(), QStringLiteral("Position (0% closed)"));
}

TEST_F(PositionTrend, CurvePanelSwitchesAndColours)
{
    FrmGrafV1 &g = window(FamilyQZ);
    EXPECT_EQ(CheckValue(g.CkDraw(1)), 1);
    EXPECT_EQ(CheckValue(g.CkDraw(3)), 0);
    EXPECT_EQ(g.PicColor(7)->palette().color(QPalette::Window), QColor(255, 128, 128));
    // Ticking a box enables its curve in both sets.
    g.CkDraw(3)->click();
    EXPECT_TRUE(firstCurve(g, 3).Enabled);
    EXPECT_TRUE(firstCurve(g, 3, 1).Enabled);
    EXPECT_EQ(firstCurve(g, 3).Color, RGB(255, 255, 128));

    // Switches 6 and 7 are not the window's to change.
    g.CkDraw(6)->setCheckState(Qt::Checked);
    g.SetCkDraw(6, false);
    g.SetCkDraw(7, false);
    EXPECT_EQ(CheckValue(g.CkDraw(6)), 1);
    EXPECT_EQ(CheckValue(g.CkDraw(7)), 0);
    EXPECT_TRUE(g.CkDraw(6)->isEnabled());
    EXPECT_FALSE(g.CkDraw(7)->isHidden());
    EXPECT_TRUE(g.PicColor(7)->isEnabled());
    // Nor are they offered: the legend shows curves 1 to 5 only.
    for (int i : {6, 7}) {
        EXPECT_FALSE(g.CkDraw(i)->isVisibleTo(&g)) << i;
        EXPECT_FALSE(g.PicColor(i)->isVisibleTo(&g)) << i;
    }
    EXPECT_TRUE(g.CkDraw(5)->isVisibleTo(&g));
    // ... and are never applied to the chart: curve 6 stays off, 7 on.
    EXPECT_FALSE(firstCurve(g, 6).Enabled);
    EXPECT_TRUE(firstCurve(g, 7).Enabled);

    // A withdrawn curve: grey box, hidden, curve off; CheckCkDraw clears it.
    g.SetCkDraw(3, false);
    EXPECT_EQ(CheckValue(g.CkDraw(3)), 2);
    EXPECT_TRUE(g.CkDraw(3)->isHidden());
    EXPECT_FALSE(firstCurve(g, 3).Enabled);
    g.CheckCkDraw();
    EXPECT_EQ(CheckValue(g.CkDraw(3)), 0);
    EXPECT_FALSE(g.PicColor(3)->isEnabled());
    g.SetCkDraw(3, true);
    EXPECT_EQ(CheckValue(g.CkDraw(3)), 0);
    EXPECT_FALSE(g.CkDraw(3)->isHidden());

    // A colour chosen on a swatch goes to the curve; a cancelled dialog
    // keeps it.
    curveColourChooser() = [](const QColor &) -> std::optional<QColor> { return QColor(10, 20, 30); };
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(g.PicColor(1), &dbl);
    EXPECT_EQ(firstCurve(g, 1).Color, RGB(10, 20, 30));
    EXPECT_EQ(firstCurve(g, 1, 1).Color, RGB(10, 20, 30));
    curveColourChooser() = [](const QColor &) -> std::optional<QColor> { return std::nullopt; };
    g.PicColor_DblClick(1);
    EXPECT_EQ(firstCurve(g, 1).Color, RGB(10, 20, 30));

    // The graph configuration dialog's OK reaches the window.
    InstallFrmGrafV1();
    g.CkDraw(4)->setCheckState(Qt::Checked);
    g.Grafico.SetCurveEnabled(4, false, 0);
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    cfg.DatiModificati = true;
    cfg.CmdOK_Click();
    EXPECT_TRUE(firstCurve(g, 4).Enabled);
}

TEST_F(PositionTrend, ValueLabelsFollowTheUnitSystem)
{
    FrmGrafV1 &g = window(FamilyQZ);
    const std::vector<int32_t> v{100, 4567, 5000, 2000, 1500, -250, 0, 0};
    g.AddPoint(v);
    EXPECT_EQ(g.Grafico.NumPunti(), 1);
    EXPECT_EQ(g.LbActPosition->text(), QStringLiteral("45.67"));
    EXPECT_EQ(g.LbReqPosition->text(), QStringLiteral("50.00"));
    EXPECT_EQ(g.LbPa->text(), QStringLiteral("2.00"));
    EXPECT_EQ(g.LbPb->text(), QStringLiteral("1.50"));
    EXPECT_EQ(g.LbDP->text(), QStringLiteral("-0.25"));
    gMeasUnits = 1;
    g.AddPoint(v);
    EXPECT_EQ(g.LbPa->text(), QStringLiteral("29.01"));
    EXPECT_EQ(g.LbPb->text(), QStringLiteral("21.76"));
    EXPECT_EQ(g.LbDP->text(), QStringLiteral("-3.63"));
    EXPECT_EQ(g.LbActPosition->text(), QStringLiteral("45.67"));

    // Activation hides the labels; PulisciNumeriGrafico empties them.
    g.VisualizzaNumeriGrafico(true);
    g.Form_Activate();
    EXPECT_TRUE(g.LbPa->isHidden());
    g.PulisciNumeriGrafico();
    EXPECT_TRUE(g.LbActPosition->text().isEmpty());
}

TEST_F(PositionTrend, LogLineAndItsFailures)
{
    FrmGrafV1 &g = window(FamilyQZ);
    ScriptedMsgBox box;
    gFileLog = tempPath(QStringLiteral("NMQZ.log"));
    g.AggiornaLog(QStringLiteral("first"), false);
    g.AggiornaLog(QStringLiteral("second"), true);
    QFile f(gFileLog);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("first ")) << lines[0].constData();
    EXPECT_TRUE(lines[0].endsWith("\r"));
    EXPECT_GT(lines[0].size(), int(sizeof("first ")));
    EXPECT_TRUE(lines[1].startsWith("second "));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("second"));
    EXPECT_EQ(box.calls()[0].style, 48);
    EXPECT_EQ(box.calls()[0].title, QStringLiteral("Log Message"));

    // A log file that cannot be written: the window's own message.
    box.clear();
    gFileLog = tempPath(QStringLiteral("missing/dir/NMQZ.log"));
    g.AggiornaLog(QStringLiteral("third"), true);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.calls()[0].text.startsWith(QStringLiteral("Error 75 in Sub 'AggiornaLog'") + gCrLf))
        << qPrintable(box.calls()[0].text);
    EXPECT_EQ(box.calls()[0].title, QStringLiteral("Log Message"));
}

TEST_F(PositionTrend, SetPointChecksAndMove)
{
    online();
    FrmGrafV1 &g = window(FamilyQZ);
    ScriptedMsgBox box;
    struct Case {
        const char *text;
        bool ok;
        const char *message;
    } cases[] = {
        {"-20", true, nullptr},
        {"120", true, nullptr},
        {"60,5", true, nullptr},
        {"120.1", false, "Manual Setpoint is out of range (-20-120)"},
        {"abc", false, "Manual Setpoint must be a number"},
    };
    for (const Case &c : cases) {
        box.clear();
        g.TPosGraf->setText(QString::fromLatin1(c.text));
        float p = -99;
        EXPECT_EQ(g.GetTPosGraf(p), c.ok) << c.text;
        if (c.ok) {
            EXPECT_TRUE(box.calls().empty());
            continue;
        }
        ASSERT_EQ(box.calls().size(), 1u) << c.text;
        EXPECT_EQ(box.calls()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(box.calls()[0].style, 64);
        EXPECT_EQ(box.calls()[0].title, QStringLiteral("Manual SetPoint"));
    }
    // Move writes the set-point (parameter 38) and starts no graph.
    g.TPosGraf->setText(QStringLiteral("60"));
    g.CmdMove->click();
    EXPECT_EQ(link->device->longValue(sim::kSetPointCode).value_or(-1), 6000);
    EXPECT_FALSE(gAttGrafico);
    // A refused value sends nothing.
    link->device->requests.clear();
    g.TPosGraf->setText(QStringLiteral("abc"));
    g.CmdMove->click();
    EXPECT_TRUE(link->device->requests.empty());
}

// Start on the HART modem: the live graph is refused, so the window stays
// ready to start.
TEST_F(PositionTrend, RefusedStartLeavesStart)
{
    online(true);
    FrmGrafV1 &g = window(FamilyQZ);
    g.show();
    g.CmdStartGraf->click();
    EXPECT_FALSE(gAttGrafico);
    EXPECT_FALSE(g.bGraphRunning);
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Start"));
    EXPECT_TRUE(g.LbActPosition->isHidden());
}

// Through the simulated positioner: Start streams samples onto the chart,
// the decoder's restart at 9 s keeps the device streaming, and the graph
// timer goes on drawing after it; Stop ends the stream.
TEST_F(PositionTrend, KeepsDrawingAcrossTheCaptureRestart)
{
    online();
    FrmGrafV1 &g = window(FamilyQZ);
    int redraws = 0;
    pendingWindowHooks().redrawLiveGraph = [&redraws] {
        ++redraws;
        RedrawGraficoV1();
    };
    ASSERT_TRUE(SendCommand(0, 0, QString(), 1));
    link->device->setRequestedPosition(30);
    gAsseXGrafico = {QStringLiteral("Position (0% closed)"), QStringLiteral("Position (0% open)")};
    limits(QStringLiteral("5"), QStringLiteral("95"), 1, 2);
    g.show();
    g.CmdStartGraf->click();
    ASSERT_TRUE(gAttGrafico);
    EXPECT_TRUE(g.bGraphRunning);
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(g.LbActPosition->isHidden());

    auto starts = [this] {
        int n = 0;
        for (const sim::SimRequest &r : link->device->requests)
            n += r.command == 150 && r.data.size() >= 3 && r.data[2] == 1;
        return n;
    };
    ASSERT_EQ(starts(), 1);
    int32_t afterRestart = -1;
    QImage before;
    // 14 s of device time, one timer tick per sample interval; the device
    // would end its capture after 300 samples (9.4 s).
    const double step = link->device->captureIntervalMs;
    for (int i = 0; i < int(14000 / step); ++i) {
        now += step;
        if (i == int(5000 / step))
            link->device->setRequestedPosition(70);
        TimerGraf_Timer();
        ASSERT_TRUE(gAttGrafico) << "capture ended at " << now;
        if (starts() == 1)
            before = g.PicCrv->image();
        else if (afterRestart < 0)
            afterRestart = g.Grafico.NumPunti();
    }
    EXPECT_GE(starts(), 2);
    ASSERT_GT(afterRestart, 250);
    EXPECT_GT(g.Grafico.NumPunti(), afterRestart + 100);
    EXPECT_GT(redraws, 400);
    EXPECT_EQ(gErrRunGraph, 0);
    EXPECT_NE(g.PicCrv->image(), before); // drawn on after the restart
    EXPECT_FALSE(g.LbActPosition->text().isEmpty());
    // The newest sample is on the chart with the time running on.
    std::vector<int32_t> v;
    uint8_t colour = 0;
    int32_t t = -1, prev = -1;
    bool ordered = true;
    for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false) {
        ordered = ordered && v[0] >= prev;
        prev = t = v[0];
    }
    EXPECT_TRUE(ordered);
    EXPECT_GT(t, 12000);
    EXPECT_NEAR(v[2], 7000, 1);

    // Review picture of the running window.
    // The graph timer stays out of the way while the redraw finishes.
    std::optional<QSignalBlocker> holdTimer(std::in_place, form<frmMain>().TimerGraf);
    g.Grafico.ZoomAll(30000);
    g.Grafico.RefreshView();
    QElapsedTimer wait;
    wait.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (g.Grafico.CurveSet(0)->TimerPending() && wait.elapsed() < 10000);
    EXPECT_TRUE(g.grab().toImage().save(picturePath(QStringLiteral("frm_graf_v1_running.png"))));

    // A rubber band around the step becomes the view; a distance line
    // measures the step while the right button is held.
    PlotSurface &p = *g.PicCrv;
    const double width = p.ScaleWidth();
    g.Grafico.PlotMouseDown(1, 0, 3000, 8500);
    g.Grafico.PlotMouseMove(1, 0, 9000, 1500);
    g.Grafico.PlotMouseUp(1, 0, 9000, 1500);
    EXPECT_LT(p.ScaleWidth(), width / 2);
    EXPECT_LT(p.ScaleLeft(), 5000);
    EXPECT_GT(p.ScaleLeft() + p.ScaleWidth(), 6000);
    wait.restart();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (g.Grafico.CurveSet(0)->TimerPending() && wait.elapsed() < 10000);
    g.Grafico.PlotMouseDown(2, 0, 5000, 3000);
    g.Grafico.PlotMouseMove(2, 0, 6200, 7000);
    QApplication::processEvents();
    EXPECT_TRUE(g.grab().toImage().save(picturePath(QStringLiteral("frm_graf_v1_zoom_distance.png"))));
    g.Grafico.PlotMouseUp(2, 0, 6200, 7000);
    holdTimer.reset();
    // Stop: the stream ends and the window is ready to start again.
    g.CmdStartGraf->click();
    EXPECT_FALSE(gAttGrafico);
    EXPECT_FALSE(g.bGraphRunning);
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Start"));
    EXPECT_TRUE(g.LbActPosition->text().isEmpty());

    // The stopped graph with " 0 - Top" and PSI: positions and limits
    // upside down.
    gMeasUnits = 1;
    g.Form_Activate();
    g.VisualizzaNumeriGrafico(true);
    g.CkInverted->click();
    EXPECT_EQ(g.Grafico.LimHor(0).Value, 9500);
    wait.restart();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (g.Grafico.CurveSet(0)->TimerPending() && wait.elapsed() < 10000);
    EXPECT_TRUE(g.grab().toImage().save(picturePath(QStringLiteral("frm_graf_v1_inverted_psi.png"))));
}

// The device streams a sample every 31.2 ms of its clock and the graph
// timer ticks every 60 ms: each tick reads every frame that has arrived
// but the newest, which the next tick's receive finds waiting, so the
// chart keeps up with the device and a tick never waits for a frame.
TEST_F(PositionTrend, EachTickReadsEveryFrameThatHasArrived)
{
    online();
    FrmGrafV1 &g = window(FamilyQZ);
    ASSERT_TRUE(SendCommand(0, 0, QString(), 1));
    g.show();
    g.CmdStartGraf->click();
    ASSERT_TRUE(gAttGrafico);
    const double tickMs = form<frmMain>().TimerGraf->interval();
    ASSERT_GT(tickMs, link->device->captureIntervalMs);
    auto newest = [&g] {
        std::vector<int32_t> v;
        uint8_t colour = 0;
        int32_t t = -1;
        for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false)
            t = v[0];
        return t;
    };
    // 6 s of device time, within the device's 300-sample capture.
    const double start = now;
    for (int i = 0; i < 100; ++i) {
        now += tickMs;
        const int before = link->port->exchanges;
        TimerGraf_Timer();
        ASSERT_TRUE(gAttGrafico) << "tick " << i;
        // Everything sent is on the chart after the tick but the newest.
        ASSERT_EQ(g.Grafico.NumPunti(), link->device->framesStreamed - 1) << "tick " << i;
        // One receive per frame that had arrived.
        ASSERT_LE(link->port->exchanges - before, 3) << "tick " << i;
    }
    EXPECT_GE(link->device->framesStreamed, int((now - start) / link->device->captureIntervalMs));
    EXPECT_NEAR(newest(), (link->device->framesStreamed - 2) * link->device->captureIntervalMs, 1.0);
    EXPECT_EQ(gErrRunGraph, 0);
    g.CmdStartGraf->click();
    EXPECT_FALSE(gAttGrafico);
}

// The device goes away during the position trend, first its port (an
// adapter pulled), then its answers (a silent device): each time the
// window says "Communication Lost" with one event-log line and no message
// box, keeps "Stop", leaves the graph timer off and tries the device once
// a retry tick (a second) with at most a set-up and one exchange; when the
// device is back the trend goes on by itself in the same chart, the
// silence a gap in it, no sample repeated.
TEST_F(PositionTrend, LostDeviceIsShownRetriedQuietlyAndResumedIntoTheSameChart)
{
    online();
    ScriptedMsgBox boxes;
    fastCaptureClock() = [this] { return int64_t(now); };
    FrmGrafV1 &g = window(FamilyQZ);
    ASSERT_TRUE(SendCommand(0, 0, QString(), 1));
    g.show();
    g.CmdStartGraf->click();
    ASSERT_TRUE(gAttGrafico);
    QTimer *graphTimer = form<frmMain>().TimerGraf;
    const double tickMs = graphTimer->interval();
    auto ticks = [&](int n) {
        for (int i = 0; i < n && gAttGrafico; ++i) {
            now += tickMs;
            TimerGraf_Timer();
        }
    };
    auto times = [&g] {
        std::vector<int32_t> out, v;
        uint8_t colour = 0;
        for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false)
            out.push_back(v[0]);
        return out;
    };
    ticks(40);
    ASSERT_TRUE(gAttGrafico);

    struct Outage {
        const char *name;
        std::function<void(bool)> set;
    };
    const double interval = link->device->captureIntervalMs;
    const std::vector<Outage> outages = {
        {"port gone", [this](bool on) { link->port->gone = on; }},
        {"device silent",
         [this, interval](bool on) {
             link->device->captureIntervalMs = on ? 0 : interval;
             if (on)
                 link->device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1});
             else
                 link->device->clearFaults();
         }},
    };
    const double outageMs = 10000;
    int k = 0;
    for (const Outage &o : outages) {
        ++k;
        SCOPED_TRACE(o.name);
        const int32_t lastBefore = times().back();
        o.set(true);
        const double lostAt = now;
        ticks(3);
        ASSERT_FALSE(gAttGrafico);
        EXPECT_TRUE(FastCaptureLost());
        EXPECT_EQ(g.LbErrRunGraph->text(), QStringLiteral("Communication Lost"));
        EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Stop"));
        EXPECT_EQ(link->events.count(QStringLiteral("Fast capture: Communication Lost")), k);
        EXPECT_FALSE(graphTimer->isActive());
        auto *retry = form<frmMain>().findChild<QTimer *>(QStringLiteral("TmrCaptureRetry"));
        ASSERT_NE(retry, nullptr);
        EXPECT_TRUE(retry->isActive());
        EXPECT_TRUE(retry->isSingleShot());
        EXPECT_GE(retry->interval(), 1000);

        // The outage, one retry tick a second.
        const int calls = link->port->setups + link->port->exchanges;
        int tries = 0;
        while (now < lostAt + outageMs) {
            now += 1000;
            FastCaptureRetry_Timer();
            ++tries;
            ASSERT_FALSE(gAttGrafico);
            EXPECT_FALSE(graphTimer->isActive());
        }
        EXPECT_LE(link->port->setups + link->port->exchanges - calls, 2 * tries);
        EXPECT_EQ(FastCaptureRetries(), tries);
        EXPECT_EQ(link->events.count(QStringLiteral("Fast capture: Communication Lost")), k);
        EXPECT_EQ(g.LbErrRunGraph->text(), QStringLiteral("Communication Lost"));

        o.set(false);
        now += 1000;
        FastCaptureRetry_Timer();
        ASSERT_TRUE(gAttGrafico);
        EXPECT_FALSE(FastCaptureLost());
        EXPECT_TRUE(g.LbErrRunGraph->text().isEmpty()) << qPrintable(g.LbErrRunGraph->text());
        EXPECT_EQ(link->events.count(QStringLiteral("Fast capture: communication restored")), k);
        const int resumedAt = g.Grafico.NumPunti();
        ticks(40);
        ASSERT_TRUE(gAttGrafico);
        EXPECT_GT(g.Grafico.NumPunti(), resumedAt + 60);

        // The chart's time runs on through the silence: the newest sample
        // is as far from the newest before the loss as the device's clock
        // went on (the restart placed by the silence, the device's own
        // times after it). The silence is a gap; every time rises, none
        // repeats.
        const std::vector<int32_t> t = times();
        EXPECT_NEAR(t.back() - lastBefore, now - lostAt, 3 * tickMs);
        int32_t widest = 0;
        for (size_t i = 1; i < t.size(); ++i)
            widest = std::max(widest, t[i] - t[i - 1]);
        EXPECT_GT(widest, 4000);
        EXPECT_TRUE(std::adjacent_find(t.begin(), t.end(), std::greater_equal<int32_t>()) == t.end());
    }
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
    g.CmdStartGraf->click();
    EXPECT_FALSE(gAttGrafico);
}

TEST_F(PositionTrend, ListsAndRoll)
{
    FrmGrafV1 &g = window(FamilyQZ);
    // Position as X: the X-Y plot on curve 1 in percent.
    g.CmbUmXGraph->setCurrentIndex(1);
    g.CmbUmXGraph_Click();
    EXPECT_EQ(g.Grafico.IdxX(), 1);
    EXPECT_EQ(g.Grafico.CurveSet(0)->BaseCurve(), 1);
    EXPECT_EQ(g.Grafico.UnitX(1).Um, QStringLiteral("%"));
    g.CmbUmXGraph->setCurrentIndex(0);
    g.CmbUmXGraph_Click();
    EXPECT_EQ(g.Grafico.IdxX(), 0);
    EXPECT_EQ(g.Grafico.CurveSet(0)->BaseCurve(), 0);
    // The distance unit list keeps its choice over a reload.
    ASSERT_EQ(g.CmbUmDelta->count(), 2);
    g.CmbUmDelta->setCurrentIndex(1);
    g.CmbUmDeltaReload();
    EXPECT_EQ(g.CmbUmDelta->currentIndex(), 1);
    EXPECT_EQ(g.CmbUmDelta->itemText(1), QStringLiteral("Pressure"));
    // The wheel zooms in (away from the user) and out again.
    const double w0 = g.PicCrv->ScaleWidth();
    g.MouseWheel(1);
    const double w1 = g.PicCrv->ScaleWidth();
    EXPECT_LT(w1, w0);
    QWheelEvent out(QPointF(5, 5), g.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&g, &out);
    EXPECT_GT(g.PicCrv->ScaleWidth(), w1);
    // "Roll" switches the chart's scrolling.
    g.CkAllinea->click();
    EXPECT_TRUE(g.Grafico.CurveSet(0)->Scorrimento());
    g.CkAllinea->click();
    EXPECT_FALSE(g.Grafico.CurveSet(0)->Scorrimento());
}

// Hiding the value labels leaves the plot as it is; a plot of another size
// is drawn anew, nothing of the old size left on it.
TEST_F(PositionTrend, PlotIsDrawnAnewAtEverySize)
{
    FrmGrafV1 &g = window(FamilyQZ);
    g.resize(1000, 700);
    g.show();
    for (int i = 0; i < 200; ++i)
        g.AddPoint(std::vector<int32_t>{i * 31, 3000 + 20 * i, 6000, 6000, 3000, 500, 0, 0});
    auto settle = [&g] {
        QElapsedTimer wait;
        wait.start();
        do
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        while (g.Grafico.CurveSet(0)->TimerPending() && wait.elapsed() < 10000);
    };
    g.VisualizzaNumeriGrafico(true);
    QApplication::processEvents();
    const QSize plot = g.PicCrv->size();
    g.PulisciNumeriGrafico();
    QApplication::processEvents();
    EXPECT_EQ(g.PicCrv->size(), plot);

    g.Grafico.ZoomAll(30000);
    settle();
    g.resize(1100, 800);
    QApplication::processEvents();
    settle();
    ASSERT_NE(g.PicCrv->size(), plot);
    const QImage afterResize = g.PicCrv->image();
    g.Grafico.RefreshView();
    settle();
    EXPECT_EQ(afterResize, g.PicCrv->image());
}

TEST_F(PositionTrend, WindowChooserClosesIt)
{
    FrmGrafV1 &g = window(FamilyQZ);
    InstallFrmGrafV1();
    g.show();
    g.bGraphRunning = true;
    g.CmdStartGraf->setText(QStringLiteral("Stop"));
    gTipoGrafico = 2;
    ASSERT_TRUE(pendingWindowHooks().chiudiGraficoV1);
    pendingWindowHooks().chiudiGraficoV1();
    EXPECT_FALSE(g.isVisible());
    EXPECT_FALSE(g.bGraphRunning);
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Start"));
    // The close box hides and keeps the chart.
    g.show();
    g.AddPoint(std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0, 0});
    g.close();
    EXPECT_FALSE(g.isVisible());
    EXPECT_TRUE(formLoaded<FrmGrafV1>());
    EXPECT_EQ(g.Grafico.NumPunti(), 1);
}

// The graph command brings the window of the graph kind to the front also
// when it is already open behind another window.
TEST_F(PositionTrend, GraphCommandBringsTheOpenWindowToTheFront)
{
    FrmGrafV1 &g = window(FamilyQZ);
    g.show();
    frmMain &m = form<frmMain>();
    m.show();
    m.activateWindow();
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != &m)
        GTEST_SKIP() << "the platform does not activate windows";
    MostraGraficoScelto(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &g);
}

} // namespace
