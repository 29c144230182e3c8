// The position graph window: manual set-point, mouse gestures and their
// read-outs, the sample buffer's end, and whole captures from the
// simulated positioner (Start+Move, "Ciclic").
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/zoom.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/frm_main.h"
#include "mainwin/ui/window_placeholders.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <algorithm>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class GrafFix : public NmqzTest {
protected:
    void TearDown() override
    {
        link.reset();
        NmqzTest::TearDown();
    }
    FrmGrafFix &window()
    {
        FrmGrafFix &g = form<FrmGrafFix>();
        g.resize(820, 560);
        return g;
    }
    std::unique_ptr<sim::SimLink> link;
};

TEST_F(GrafFix, ManualSetPointIsCheckedWithItsMessages)
{
    FrmGrafFix &g = window();
    ScriptedMsgBox box;
    const struct {
        const char *text;
        bool ok;
        float value;
        const char *message;
    } cases[] = {{"-20", true, -20, nullptr},
                 {"120", true, 120, nullptr},
                 {"37,5", true, 37.5f, nullptr},
                 {"120.1", false, 0, "Manual Setpoint is out of range (-20-120)"},
                 {"abc", false, 0, "Manual Setpoint must be a number"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        box.clear();
        g.TPosGraf->setText(QString::fromLatin1(c.text));
        float p = 0;
        EXPECT_EQ(g.GetTPosGraf(p), c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(p, c.value);
            EXPECT_TRUE(box.calls().empty());
        } else {
            ASSERT_EQ(box.calls().size(), 1u);
            EXPECT_EQ(box.calls()[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(box.calls()[0].title, QStringLiteral("Manual SetPoint"));
            EXPECT_EQ(box.calls()[0].style, 64);
        }
    }
}

TEST_F(GrafFix, MouseGesturesZoomMeasureAndPan)
{
    FrmGrafFix &g = window();
    PlotSurface &p = *g.PicCrv;
    g.PlotMouseDown(1, 0, 1000, 8000);
    g.PlotMouseMove(1, 0, 1500, 7500);
    EXPECT_EQ(g.LbX->text(), QStringLiteral("X1.500s"));
    EXPECT_EQ(g.LbY1->text(), QStringLiteral("Y75.00%"));
    EXPECT_EQ(g.LbY2->text(), QStringLiteral("Y7.50bar"));
    EXPECT_TRUE(ZoomShowsRectangle());
    g.PlotMouseUp(1, 0, 3000, 2000);
    EXPECT_FALSE(ZoomShowsRectangle());
    EXPECT_DOUBLE_EQ(p.ScaleLeft(), 1000);
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 2000);
    EXPECT_DOUBLE_EQ(p.ScaleTop(), 8000);
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), -6000);

    // Right button: the distance read-outs while it is held.
    g.ZoomAll();
    g.PlotMouseDown(2, 0, 1000, 1000);
    EXPECT_TRUE(g.distanceFlag());
    g.PlotMouseMove(2, 0, 3500, 3500);
    EXPECT_TRUE(ZoomShowsLine());
    EXPECT_EQ(g.LbDTime->text(), QStringLiteral("2.500sec"));
    EXPECT_EQ(g.LbDPerc->text(), QStringLiteral("25.00%"));
    EXPECT_EQ(g.LbDPres->text(), QStringLiteral("2.50bar"));
    g.PlotMouseUp(2, 0, 3500, 3500);
    EXPECT_FALSE(g.distanceFlag());
    EXPECT_FALSE(ZoomShowsLine());
    g.PlotMouseMove(0, 0, 5000, 5000); // no longer measuring
    EXPECT_EQ(g.LbDTime->text(), QStringLiteral("2.500sec"));

    // Middle button: the view follows the pointer.
    g.PlotMouseDown(4, 0, 5000, 5000);
    g.PlotMouseMove(4, 0, 5100, 4800);
    EXPECT_DOUBLE_EQ(p.ScaleLeft(), -600);
    EXPECT_DOUBLE_EQ(p.ScaleTop(), 10700);
    g.PlotMouseUp(4, 0, 5000, 5000);
    EXPECT_DOUBLE_EQ(p.ScaleLeft(), -600);
    EXPECT_DOUBLE_EQ(p.ScaleTop(), 10700);

    // PSI read-outs after an activation with the other units.
    gMeasUnits = 1;
    EXPECT_EQ(g.logoY1().Caption(), QStringLiteral("  Position (%)"));
    gAsseXGrafico[0] = QStringLiteral("  Closed - Open (%)");
    g.Activate();
    EXPECT_EQ(g.logoY2().Caption(), QStringLiteral("  Pressure (PSI )"));
    EXPECT_EQ(g.logoY1().Caption(), gAsseXGrafico[0]); // the valve action's axis caption
    g.PlotMouseDown(2, 0, 1000, 2500);
    g.PlotMouseMove(2, 0, 3500, 5000);
    EXPECT_EQ(g.LbY2->text(), QStringLiteral("Y75.0PSI"));
    EXPECT_EQ(g.LbDPres->text(), QStringLiteral("37.5PSI"));
    g.PlotMouseUp(2, 0, 3500, 5000);
}

// The wheel zooms about the centre; the arrow keys of the form move the view.
TEST_F(GrafFix, WheelAndArrowKeys)
{
    FrmGrafFix &g = window();
    g.show(); // the plot gets its laid-out size
    PlotSurface &p = *g.PicCrv;
    g.MouseWheel(120);
    EXPECT_NEAR(p.ScaleWidth(), 11000 / 1.2, 1e-6);
    g.MouseWheel(-120);
    EXPECT_NEAR(p.ScaleWidth(), 11000, 1e-6);
    g.MouseWheel(0); // not upward: out
    EXPECT_NEAR(p.ScaleWidth(), 11000 * 1.2, 1e-6);

    // From the full view: left and right by the width of "00000", right no
    // further than the right bound (0 here); up and down stop at their
    // bounds at once.
    g.ZoomAll();
    const double w = std::abs(p.TextWidth(QStringLiteral("00000")));
    const struct {
        Qt::Key key;
        double left, top;
    } cases[] = {{Qt::Key_Left, -500 - w, 10500},
                 {Qt::Key_Right, std::min(-500 + w, 0.0), 10500},
                 {Qt::Key_Up, -500, 11100},
                 {Qt::Key_Down, -500, 9900}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.key));
        g.ZoomAll();
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&g, &key);
        EXPECT_NEAR(p.ScaleLeft(), c.left, 1e-6);
        EXPECT_NEAR(p.ScaleTop(), c.top, 1e-6);
    }
    const double l = p.ScaleLeft();
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&g, &a);
    EXPECT_EQ(p.ScaleLeft(), l);
}

TEST_F(GrafFix, ReleaseRedrawLeavesNothingOfTheRubberBand)
{
    FrmGrafFix &g = window();
    g.show();
    g.ZoomAll();
    const QImage before = g.PicCrv->grab().toImage();
    g.PlotMouseDown(1, 0, 1000, 8000);
    g.PlotMouseMove(1, 0, 500, 9000); // up and left: no zoom on release
    QCoreApplication::processEvents();
    const QImage during = g.PicCrv->grab().toImage();
    EXPECT_NE(during, before); // the rectangle shows while dragging
    g.PlotMouseUp(1, 0, 500, 9000);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.PicCrv->grab().toImage(), before);
}

TEST_F(GrafFix, ASampleBeyondTheBufferIsReportedOncePerCapture)
{
    FrmGrafFix &g = window();
    ScriptedMsgBox box;
    const std::array<int32_t, 8> v{1, 2, 3, 4, 5, 6, 7, 8};
    gNumPuntiFix = 299;
    g.AddPoint(v);
    EXPECT_EQ(gPuntiFix[7][299], 8);
    for (gNumPuntiFix = 300; gNumPuntiFix < 305; ++gNumPuntiFix)
        g.AddPoint(v);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.calls()[0].text.contains(QStringLiteral("GrafFix.AddPoint")));
    // The next capture reports again.
    gNumPuntiFix = 0;
    g.AddPoint(v);
    gNumPuntiFix = 300;
    g.AddPoint(v);
    EXPECT_EQ(box.calls().size(), 2u);
}

// The graph timer's redraw, the capture start's reset and the graph
// configuration's OK reach the window.
TEST_F(GrafFix, HooksReachTheWindow)
{
    FrmGrafFix &g = window();
    InstallFrmGrafFix();
    for (int i = 0; i < 10; ++i) {
        gPuntiFix[0][size_t(i)] = i * 31;
        gPuntiFix[1][size_t(i)] = 1000 + i * 100;
    }
    gNumPuntiFix = 10;
    gTipoGrafico = 0;
    pendingWindowHooks().redrawLiveGraph();
    EXPECT_EQ(g.LastIndexSonda(), 8);

    // A start without "Clear" keeps the picture, with it the plot is drawn anew.
    const QImage drawn = g.PicCrv->image();
    pendingWindowHooks().resetPositionGraph();
    EXPECT_EQ(g.LastIndexSonda(), 0);
    EXPECT_EQ(g.PicCrv->image(), drawn);
    g.CkClear->setChecked(true);
    gNumPuntiFix = 0;
    pendingWindowHooks().resetPositionGraph();
    EXPECT_NE(g.PicCrv->image(), drawn);

    gNumPuntiFix = 10;
    cfgGrafHooks().refreshGrafFix();
    EXPECT_EQ(g.LastIndexSonda(), 8);
}

// Whole captures from the simulated positioner through the graph timer.
class GrafFixCapture : public GrafFix {
protected:
    void SetUp() override
    {
        GrafFix::SetUp();
        link = std::make_unique<sim::SimLink>(sim::Family::QZ, QStringLiteral("QZN_1.5.000 H"), false, true);
        InstallActivities(form<frmMain>());
        installAnswerDecoder();
        InstallFastCapture();
        link->device->setClock([this] { return now; });
        link->device->setRequestedPosition(20);
        now = 5000; // the valve rests at 20 %
        ASSERT_TRUE(SendCommand(0, 0, QString(), 1));
        gTipoGrafico = 0;
    }
    // Runs the graph timer one sample period at a time while the capture runs.
    int runCapture()
    {
        int passes = 0;
        while (gAttGrafico && passes < 400) {
            now += 2 * 15.6;
            TimerGraf_Timer();
            ++passes;
        }
        return passes;
    }
    double now = 0;
};

TEST_F(GrafFixCapture, StartMoveCapturesTheStepAndCiclicStartsTheNext)
{
    FrmGrafFix &g = window();
    g.show();
    for (int c : {3, 4, 5}) // the pressures too
        form<FrmCfgGraf>().CkDraw(c)->setCheckState(Qt::Checked);
    g.TPosGraf->setText(QStringLiteral("60"));
    g.CmdStartMoveGraf_Click();
    ASSERT_TRUE(gAttGrafico);
    EXPECT_DOUBLE_EQ(link->device->requestedPosition(), 60);
    runCapture();
    EXPECT_FALSE(gAttGrafico);
    // The device sent its 300 samples. The decoder counts anew while the
    // second sample's ticks are 4 or fewer, so ticks 0, 2 and 4 all land at
    // index 0: 298 samples from 62 ms to 9.3 s.
    EXPECT_EQ(link->device->framesStreamed, 300);
    ASSERT_EQ(gNumPuntiFix, 298);
    EXPECT_EQ(gPuntiFix[0][0], 62);
    EXPECT_NEAR(gPuntiFix[0][297], 299 * 31.2, 1);
    EXPECT_LT(gPuntiFix[1][0], 2500);         // the valve just leaving 20 %
    EXPECT_EQ(gPuntiFix[2][0], 6000);         // requested from the start
    EXPECT_NEAR(gPuntiFix[1][297], 6000, 50); // and reached
    EXPECT_EQ(g.LastIndexSonda(), 296);
    g.PicCrv->image().save(picturePath(QStringLiteral("graf_fix_capture.png")));
    g.grab().save(picturePath(QStringLiteral("graf_fix_window.png")));

    // Zoom on the step and measure it: the review picture of the gestures.
    g.PlotMouseDown(1, 0, 0, 7000);
    g.PlotMouseUp(1, 0, 1500, 1000);
    g.PlotMouseDown(2, 0, 100, 2000);
    g.PlotMouseMove(2, 0, 900, 6000);
    QCoreApplication::processEvents();
    g.grab().save(picturePath(QStringLiteral("graf_fix_zoom_distance.png")));
    EXPECT_EQ(g.LbDTime->text(), QStringLiteral("0.800sec"));
    g.PlotMouseUp(2, 0, 900, 6000);

    // "Ciclic": the end of a capture starts the next one.
    g.CkContinuo->setChecked(true);
    g.CmdStartGraf_Click();
    ASSERT_TRUE(gAttGrafico);
    const int starts = link->device->framesStreamed;
    int passes = 0, highest = 0;
    while (gNumPuntiFix >= highest && passes < 400) { // until the count starts again
        highest = gNumPuntiFix;
        now += 2 * 15.6;
        TimerGraf_Timer();
        ++passes;
    }
    EXPECT_EQ(highest, 298);
    EXPECT_LT(passes, 400);
    EXPECT_TRUE(gAttGrafico); // the next capture runs
    now += 2 * 15.6;
    TimerGraf_Timer();
    EXPECT_GT(link->device->framesStreamed, starts + 300);
    EXPECT_TRUE(g.LbErrRunGraph->text().isEmpty());
}

// A capture of 300 samples (9.4 s of device time) read by the 60 ms graph
// timer: every tick reads all frames that have arrived, so the capture ends
// once the device has sent its last sample, not after one tick per sample.
TEST_F(GrafFixCapture, CaptureIsReadAsFastAsTheDeviceSendsIt)
{
    FrmGrafFix &g = window();
    g.show();
    g.CmdStartGraf_Click();
    ASSERT_TRUE(gAttGrafico);
    const double tickMs = form<frmMain>().TimerGraf->interval();
    const double deviceMs = link->device->captureSamples * link->device->captureIntervalMs;
    int ticks = 0;
    while (gAttGrafico && ticks < 400) {
        now += tickMs;
        TimerGraf_Timer();
        ++ticks;
        if (gAttGrafico) {
            ASSERT_GE(gNumPuntiFix, link->device->framesStreamed - 3) << "tick " << ticks;
        }
    }
    EXPECT_FALSE(gAttGrafico);
    EXPECT_EQ(link->device->framesStreamed, 300);
    EXPECT_EQ(gNumPuntiFix, 298);
    // The ticks of the device's capture, and the two that find it silent.
    EXPECT_LE(ticks, int(deviceMs / tickMs) + 4);
}

// "Ciclic" captures when the device's port fails: the window says
// "Communication Lost" once, without a message box; once a second the port
// is tried quietly; when the device is back the next capture starts by
// itself and runs to its end.
TEST_F(GrafFixCapture, CiclicCaptureResumesAfterTheDeviceCameBack)
{
    ScriptedMsgBox boxes;
    FrmGrafFix &g = window();
    g.show();
    g.CkContinuo->setChecked(true);
    g.CmdStartGraf_Click();
    ASSERT_TRUE(gAttGrafico);
    const double tickMs = form<frmMain>().TimerGraf->interval();
    for (int i = 0; i < 20; ++i) {
        now += tickMs;
        TimerGraf_Timer();
    }
    ASSERT_TRUE(gAttGrafico);
    link->port->gone = true;
    now += tickMs;
    TimerGraf_Timer();
    ASSERT_FALSE(gAttGrafico);
    EXPECT_TRUE(FastCaptureLost());
    EXPECT_EQ(g.LbErrRunGraph->text(), QStringLiteral("Communication Lost"));
    EXPECT_EQ(link->events.count(QStringLiteral("Fast capture: Communication Lost")), 1);
    const int setups = link->port->setups, exchanges = link->port->exchanges;
    for (int i = 0; i < 5; ++i) {
        now += 1000;
        FastCaptureRetry_Timer();
        ASSERT_FALSE(gAttGrafico);
    }
    EXPECT_EQ(link->port->setups - setups, 5);
    EXPECT_EQ(link->port->exchanges - exchanges, 0);
    link->port->gone = false;
    now += 1000;
    FastCaptureRetry_Timer();
    ASSERT_TRUE(gAttGrafico);
    EXPECT_TRUE(g.LbErrRunGraph->text().isEmpty());
    EXPECT_EQ(link->events.count(QStringLiteral("Fast capture: communication restored")), 1);
    // The new capture from its first sample.
    int highest = 0;
    for (int i = 0; i < 400 && gNumPuntiFix >= highest; ++i) {
        highest = gNumPuntiFix;
        now += tickMs;
        TimerGraf_Timer();
    }
    EXPECT_EQ(highest, 298);
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
    g.CkContinuo->setChecked(false);
    StopGrafico();
}

// Start+Move needs the direct link and a valid set-point.
TEST_F(GrafFixCapture, StartMoveSendsNothingOnBadInputOrTheModem)
{
    FrmGrafFix &g = window();
    ScriptedMsgBox box;
    link->device->requests.clear();
    g.TPosGraf->setText(QStringLiteral("abc"));
    g.CmdStartMoveGraf_Click();
    EXPECT_FALSE(gAttGrafico);
    g.TPosGraf->setText(QStringLiteral("50"));
    gModCom = 1;
    g.CmdStartMoveGraf_Click();
    EXPECT_FALSE(gAttGrafico);
    EXPECT_TRUE(link->device->requests.empty());
    EXPECT_EQ(box.calls().size(), 1u);
}

} // namespace
