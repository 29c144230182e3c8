// The historic graph: its chart by family, the samples the answer decoder
// feeds it while the history switch is on (and not while it is off), the
// midnight restart of its time base, its redraw and the configuration
// dialog's OK.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf_slow.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/window_placeholders.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/frm_main.h"
#include "params/par_table.h"
#include "params/sw_version.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cmath>

namespace {

class HistoricGraph : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        gDeviceSWVersion = SWVersion{};
        gDeviceSWVersion.Family = FamilyQZ;
        gDeviceSWVersion.ActType = 2;
        gDeviceSWVersion.Major = 2;
        gDeviceSWVersion.Minor = 4;
        gDeviceSWVersion.VerType = VerTypeRelease;
    }
    void TearDown() override
    {
        link.reset();
        NmqzTest::TearDown();
    }
    void online()
    {
        link = std::make_unique<sim::SimLink>(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
        InstallActivities(form<frmMain>());
        installAnswerDecoder();
        InstallFrmGrafSlow();
    }
    // The samples of curve set 0 in time order.
    static std::vector<std::vector<int32_t>> samples(FrmGrafSlow &g)
    {
        std::vector<std::vector<int32_t>> out;
        std::vector<int32_t> v;
        uint8_t colour = 0;
        for (bool first = true; g.GraficoSlow.GetNextPoint(first, v, colour, 0); first = false)
            out.push_back(v);
        return out;
    }
    std::unique_ptr<sim::SimLink> link;
};

const GraphCurveRec &slowCurve(FrmGrafSlow &g, int n) { return g.GraficoSlow.CurveSet(0)->Curve(n); }

TEST_F(HistoricGraph, CurvesFollowTheFamily)
{
    {
        FrmGrafSlow &g = form<FrmGrafSlow>();
        EXPECT_EQ(g.GraficoSlow.CurveSet(0)->NumCurve(), 7);
        const char *names[] = {"ActPosition", "ReqPosition", "PI", "PA", "DP", "Err", "status"};
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(slowCurve(g, n).Name, QString::fromLatin1(names[n - 1])) << n;
        EXPECT_EQ(slowCurve(g, 5).Offset, 5000);
        EXPECT_EQ(slowCurve(g, 6).CurveType, CurveDifference);
        EXPECT_FALSE(slowCurve(g, 6).Enabled);
        EXPECT_EQ(slowCurve(g, 7).CurveType, CurveStatusBits);
        EXPECT_EQ(g.GraficoSlow.UnitX(0).NameExt, QStringLiteral("Time (s)"));
        EXPECT_EQ(g.GraficoSlow.UnitL(8).Name, QStringLiteral("Error"));
        EXPECT_EQ(g.GraficoSlow.IdxL(), 0);
    }
    unloadForm<FrmGrafSlow>();
    gDeviceSWVersion.Family = FamilyQZM;
    {
        FrmGrafSlow &g = form<FrmGrafSlow>();
        EXPECT_EQ(g.GraficoSlow.CurveSet(0)->NumCurve(), 9);
        EXPECT_TRUE(slowCurve(g, 5).Name.isEmpty());
        EXPECT_EQ(slowCurve(g, 7).Name, QStringLiteral("Spool position"));
        EXPECT_DOUBLE_EQ(slowCurve(g, 7).Scale, 10000.0 / 255);
        EXPECT_EQ(slowCurve(g, 8).CurveType, CurveDifference);
        EXPECT_EQ(slowCurve(g, 8).Idx1, 4);
        EXPECT_EQ(slowCurve(g, 8).Idx2, 5);
        EXPECT_EQ(slowCurve(g, 9).Name, QStringLiteral("PWM position"));
        EXPECT_EQ(slowCurve(g, 9).Offset, -14900);
    }
    unloadForm<FrmGrafSlow>();
    gDeviceSWVersion.Family = FamilyUnset;
    EXPECT_EQ(form<FrmGrafSlow>().GraficoSlow.CurveSet(0)->NumCurve(), 7);
}

TEST_F(HistoricGraph, SampleFromTheDeviceVariables)
{
    FrmGrafSlow &g = form<FrmGrafSlow>();
    gDevVar = {45.678f, 0.125f, 4.0f, 2.5f, 1.25f, -0.5f, 20.0f, 0.0f};
    g.AddPoint(1234.4f);
    const auto s = samples(g);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0][1], 4568);
    EXPECT_EQ(s[0][2], 12); // 12.5, the half to even
    EXPECT_EQ(s[0][3], 2500);
    EXPECT_EQ(s[0][4], 1250);
    EXPECT_EQ(s[0][5], -500);
    EXPECT_EQ(s[0][6], 0);
    // A value that does not fit is reported and the sample dropped.
    ScriptedMsgBox box;
    gDevVar[3] = 1e9f;
    g.AddPoint(2000);
    EXPECT_EQ(samples(g).size(), 1u);
    EXPECT_TRUE(box.anyContains(QStringLiteral("GrafSlow.AddPoint")));
}

// Command 3 answers feed the graph only while the switch is on; with it off
// no answer creates the window and the dialog's OK leaves it alone.
TEST_F(HistoricGraph, DecoderFeedsItOnlyWithTheSwitchOn)
{
    online();
    ASSERT_TRUE(SendCommand(0, 0, QString(), 1));
    ASSERT_TRUE(SendCommand(3, 0, QString(), 1));
    EXPECT_FALSE(formLoaded<FrmGrafSlow>());
    form<FrmCfgGraf>().DatiModificati = true;
    form<FrmCfgGraf>().CmdOK_Click();
    EXPECT_FALSE(formLoaded<FrmGrafSlow>());
    pendingWindowHooks().redrawHistory();
    EXPECT_FALSE(formLoaded<FrmGrafSlow>());

    gStoricoAttivo = true;
    double clock = 3600;
    decoderHooks().secondsSinceMidnight = [&clock] { return clock; };
    gT0Storico = -1;
    link->device->setRequestedPosition(40);
    for (double t : {3600.0, 3601.5, 3603.0}) {
        clock = t;
        ASSERT_TRUE(SendCommand(3, 0, QString(), 1));
    }
    FrmGrafSlow &g = form<FrmGrafSlow>();
    auto s = samples(g);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0][2], CLng(double(gDevVar[1]) * 100));
    EXPECT_EQ(s[2][2], 4000);
    EXPECT_EQ(gTempoStorico, 3000.0f);

    // Just after midnight the reference is taken again: time restarts at 0.
    clock = 1.0;
    ASSERT_TRUE(SendCommand(3, 0, QString(), 1));
    EXPECT_EQ(gT0Storico, 1.0f);
    EXPECT_EQ(gTempoStorico, 0.0f);
    EXPECT_EQ(samples(g).size(), 4u);

    // The dead band read from the device reaches curve 2.
    g.GraficoSlow.SetCurveDeadBand(2, 0, 0);
    ASSERT_TRUE(SendCommand(131, GetParCode(6), QString(), 1));
    EXPECT_GT(gBandaMorta, 0);
    EXPECT_EQ(slowCurve(g, 2).DeadBand, gBandaMorta);

    // The dialog's OK re-colours it, the background redraw draws it.
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    cfg.CkDraw(3)->setCheckState(Qt::Checked);
    QPalette pal = cfg.PicColor(3)->palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    cfg.PicColor(3)->setPalette(pal);
    cfg.DatiModificati = true;
    cfg.CmdOK_Click();
    EXPECT_TRUE(slowCurve(g, 3).Enabled);
    EXPECT_EQ(slowCurve(g, 3).Color, RGB(0, 128, 0));
    pendingWindowHooks().redrawHistory();
}

// With the switch on, every fast-capture sample is also a history sample
// at the sample's own time.
TEST_F(HistoricGraph, FastCaptureSamplesFeedIt)
{
    online();
    InstallFastCapture();
    double now = 0;
    link->device->setClock([&now] { return now; });
    ASSERT_TRUE(SendCommand(0, 0, QString(), 1));
    gStoricoAttivo = true;
    gTipoGrafico = 1;
    StartGrafico();
    ASSERT_TRUE(gAttGrafico);
    // The receives below are the test's own: the graph timer, armed by the
    // start, must not add one when a slow first run lets it fire inside them.
    form<frmMain>().TimerGraf->stop();
    FrmGrafSlow &g = form<FrmGrafSlow>();
    g.GraficoSlow.Clear();
    now = 200;
    const int before = int(samples(g).size());
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(form<frmMain>().RunGraph(2), 0);
    const auto s = samples(g);
    ASSERT_EQ(int(s.size()), before + 5);
    EXPECT_EQ(gTempoStorico, float(CLng(4 * 2 * 15.6)));
    StopGrafico();
}

TEST_F(HistoricGraph, ButtonsAndReviewPicture)
{
    FrmGrafSlow &g = form<FrmGrafSlow>();
    g.show();
    g.CkSliding->click();
    g.CkSliding->click();
    EXPECT_TRUE(g.CkSliding->isChecked());
    // A slow trend: the valve steps from 20 % to 70 %, the pressures follow.
    for (int i = 0; i <= 120; ++i) {
        const double pos = i < 40 ? 20 : 70 - 50 * std::exp(-(i - 40) / 6.0);
        gDevVar = {float(pos + (i % 7) * 0.05), i < 40 ? 20.0f : 70.0f, 0, float(1.5 + pos / 40),
                   float(3.0 - pos / 50), float(pos / 40 - 1.5), 0, 0};
        g.AddPoint(float(i * 250));
    }
    g.CmdZall->click();
    g.GraficoSlow.DisegnaCurve();
    g.CmdRefresh->click();
    QElapsedTimer wait;
    wait.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (g.GraficoSlow.CurveSet(0)->TimerPending() && wait.elapsed() < 10000);
    EXPECT_TRUE(g.grab().toImage().save(picturePath(QStringLiteral("frm_graf_slow.png"))));
    g.CmdGraphCfg->click();
    EXPECT_TRUE(form<FrmCfgGraf>().isVisible());
    EXPECT_FALSE(form<FrmCfgGraf>().DatiModificati);
    g.CmdClose->click();
    EXPECT_FALSE(g.isVisible());
    EXPECT_TRUE(formLoaded<FrmGrafSlow>());
}

} // namespace
