// The fast-capture position graphs through the real serial port path:
// nmqz-sim on a pseudo-terminal, the graph timer run by the event loop.
// "Start+Move" captures the valve's step, "Ciclic" starts the next capture,
// the position trend keeps drawing through the device's restart at 9 s,
// and the File menus write values that load back unchanged and a bitmap.
#include "chart/ui/plot_surface.h"
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_v1.h"
#include "graphs/ui/graph_file_dialog.h"
#include "link/cls_packet.h"
#include "link/serial_wrapper.h"
#include "link/transaction.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/fast_capture.h"
#include "mainwin/ui/frm_main.h"
#include "params/par_table.h"
#include "params/sw_version.h"
#include "sim/sim_process.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

namespace {

constexpr int kPositionPort = 46;

QByteArray savedFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PosGraphPtyTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        // The valve holds still for a second after a new set-point: the
        // capture that starts after it then begins before the valve moves
        // also on a machine too loaded to send the next request at once.
        ASSERT_FALSE(startSimOnPort(sim,
                                    {QStringLiteral("--family"), QStringLiteral("QZ"), QStringLiteral("--version"),
                                     QStringLiteral("QZN_1.5.000 H"), QStringLiteral("--dead-time"),
                                     QStringLiteral("1000")},
                                    kPositionPort)
                         .isEmpty())
            << qPrintable(sim.errorString());
        gModCom = 0;
        gPortCom = kPositionPort;
        gPacket = std::make_unique<clsPacket>();
        QString version = QStringLiteral("QZN_1.5.000 H");
        ConvertStringSWVersion(version, gDeviceSWVersion);
        gFileLog = tempPath(QStringLiteral("NMQZ.log"));
        InstallActivities(form<frmMain>());
        installAnswerDecoder();
        InstallFastCapture();
        InstallFrmGrafV1();
        ApriPorta();
        ASSERT_EQ(gPortHandle, 0);
        ASSERT_TRUE(SendCommand(0, 0, QString(), 3));
        graphFileHooks().chooseFile = [this](QFileDialog &) { return offered; };
    }
    void TearDown() override
    {
        StopGrafico();
        ClosePort();
        gPacket.reset();
        sim.kill();
        sim.waitForFinished(2000);
        NmqzTest::TearDown();
    }
    // Runs the event loop (the graph timer) until done() or the time is up.
    static bool runUntil(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    FrmGrafFix &fixWindow()
    {
        gTipoGrafico = 0;
        FrmGrafFix &g = form<FrmGrafFix>();
        g.resize(820, 560);
        g.show();
        for (int c : {3, 4, 5})
            form<FrmCfgGraf>().CkDraw(c)->setCheckState(Qt::Checked);
        g.CkClear->setChecked(true);
        return g;
    }
    QProcess sim;
    QString offered;
};

TEST_F(PosGraphPtyTest, StartMoveCapturesTheStepAndTheMenusSaveIt)
{
    ScriptedMsgBox boxes;
    FrmGrafFix &g = fixWindow();
    // The valve rests at 20 %.
    ASSERT_TRUE(SendCommand(130, GetParCode(38), QStringLiteral("2000"), 5));
    runUntil([] { return false; }, 1500);

    // "Start+Move": the set-point goes to 60 %, then the capture starts.
    g.TPosGraf->setText(QStringLiteral("60"));
    g.CmdStartMoveGraf->click();
    ASSERT_TRUE(gAttGrafico);
    ASSERT_TRUE(runUntil([] { return !gAttGrafico; }, 60000)) << "the capture did not end";
    EXPECT_GE(gNumPuntiFix, 295);
    EXPECT_LE(gNumPuntiFix, 300);
    const int last = gNumPuntiFix - 1;
    // Every sample of the capture, in time order, the step on them.
    for (int i = 1; i <= last; ++i)
        ASSERT_NEAR(gPuntiFix[0][size_t(i)] - gPuntiFix[0][size_t(i - 1)], 31.2, 1.0) << "sample " << i;
    EXPECT_EQ(gPuntiFix[2][size_t(last)], 6000);
    EXPECT_LT(gPuntiFix[1][0], 2500);
    EXPECT_NEAR(gPuntiFix[1][size_t(last)], 6000, 100);
    // Only the two tries that found the device silent at the end failed.
    EXPECT_LE(gErrRunGraph, 2) << qPrintable(g.LbErrRunGraph->text());
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
    g.grab().save(picturePath(QStringLiteral("graf_fix_pty_capture.png")));

    // Save Values, then load them back into an emptied buffer.
    const QString values = tempPath(QStringLiteral("fix_values.txt"));
    offered = values;
    g.MnuSaveValues->trigger();
    const auto captured = gPuntiFix;
    const int16_t count = gNumPuntiFix;
    g.CmdClear->click();
    ASSERT_EQ(gNumPuntiFix, 0);
    g.MnuLoadValues->trigger();
    EXPECT_EQ(gNumPuntiFix, count);
    EXPECT_EQ(gPuntiFix, captured);
    const QString image = tempPath(QStringLiteral("fix_plot.bmp"));
    offered = image;
    g.MnuSaveGraf->trigger();
    EXPECT_TRUE(savedFileBytes(image).startsWith("BM"));
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
}

TEST_F(PosGraphPtyTest, CiclicStartsTheNextCapture)
{
    ScriptedMsgBox boxes;
    FrmGrafFix &g = fixWindow();
    // Checking "Ciclic" starts a capture, and its end starts the next.
    g.CkContinuo->click();
    ASSERT_TRUE(gAttGrafico);
    int highest = 0;
    ASSERT_TRUE(runUntil(
        [&highest] {
            if (gNumPuntiFix < highest)
                return true; // the next capture counts from 0 again
            highest = gNumPuntiFix;
            return false;
        },
        60000));
    EXPECT_GE(highest, 295);
    EXPECT_TRUE(runUntil([] { return gNumPuntiFix >= 20; }, 10000));
    EXPECT_TRUE(gAttGrafico);
    g.CkContinuo->click();
    StopGrafico();
    EXPECT_FALSE(gAttGrafico);
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
}

TEST_F(PosGraphPtyTest, PositionTrendDrawsPastTheRestartAndSavesIt)
{
    ScriptedMsgBox boxes;
    gTipoGrafico = 1;
    FrmGrafV1 &g = form<FrmGrafV1>();
    g.show();
    g.CmdStartGraf->click();
    ASSERT_TRUE(gAttGrafico);
    ASSERT_EQ(g.CmdStartGraf->text(), QStringLiteral("Stop"));
    // The device's capture ends after 300 samples (9.4 s) unless the decoder
    // starts it again at 9 s; the chart goes on past 14 s of samples.
    auto newest = [&g] {
        std::vector<int32_t> v;
        uint8_t colour = 0;
        int32_t t = -1;
        for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false)
            t = v[0];
        return t;
    };
    ASSERT_TRUE(runUntil([&] { return !gAttGrafico || g.Grafico.NumPunti() >= 460; }, 90000));
    EXPECT_TRUE(gAttGrafico) << "the stream ended at " << newest() << " ms";
    EXPECT_GE(g.Grafico.NumPunti(), 460);
    EXPECT_GT(newest(), 14000);
    EXPECT_TRUE(g.LbErrRunGraph->text().isEmpty()) << qPrintable(g.LbErrRunGraph->text());
    g.CmdStartGraf->click();
    EXPECT_FALSE(gAttGrafico);
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Start"));
    g.Grafico.ZoomAll(30000);
    runUntil([&g] { return !g.Grafico.CurveSet(0)->TimerPending(); }, 10000);
    g.grab().save(picturePath(QStringLiteral("frm_graf_v1_pty.png")));

    // Save Values and load them back unchanged; Save Image.
    const QString values = tempPath(QStringLiteral("v1_values.txt"));
    offered = values;
    g.MnuSaveValues->trigger();
    const QByteArray saved = savedFileBytes(values);
    EXPECT_GE(saved.count('\n'), 461);
    g.CmdClear->click();
    g.MnuLoadValues->trigger();
    EXPECT_GE(g.Grafico.NumPunti(), 460);
    const QString again = tempPath(QStringLiteral("v1_again.txt"));
    offered = again;
    g.MnuSaveValues->trigger();
    EXPECT_EQ(savedFileBytes(again), saved);
    const QString image = tempPath(QStringLiteral("v1_plot.bmp"));
    offered = image;
    g.MnuSaveGraf->trigger();
    EXPECT_TRUE(savedFileBytes(image).startsWith("BM"));
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
}

// nmqz-sim killed during the position trend and started again on the same
// --link path: the window says "Communication Lost" with one event-log line
// and no message box, keeps "Stop", tries the device at most once a second
// while it is away, and goes on by itself into the same chart once the
// program is back: the silence is a gap, every time rises, none repeats.
TEST_F(PosGraphPtyTest, PositionTrendResumesAfterTheSimulatorIsKilledAndStartedAgain)
{
    ScriptedMsgBox boxes;
    QStringList events;
    reportHooks().eventLog = [&](const QString &text, int, const QString &) { events << text; };
    // The fixture's program gives way to one on a --link path.
    ClosePort();
    sim.kill();
    sim.waitForFinished(2000);
    const QString linkPath = tempPath(QStringLiteral("pos-link"));
    const QStringList args{QStringLiteral("--family"),      QStringLiteral("QZ"),     QStringLiteral("--version"),
                           QStringLiteral("QZN_1.5.000 H"), QStringLiteral("--link"), linkPath};
    ASSERT_FALSE(startSimOnPort(sim, args, kPositionPort).isEmpty());
    appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPositionPort), linkPath);
    ApriPorta();
    ASSERT_EQ(gPortHandle, 0);
    ASSERT_TRUE(SendCommand(0, 0, QString(), 3));

    gTipoGrafico = 1;
    FrmGrafV1 &g = form<FrmGrafV1>();
    g.show();
    g.CmdStartGraf->click();
    ASSERT_TRUE(gAttGrafico);
    ASSERT_TRUE(runUntil([&g] { return g.Grafico.NumPunti() > 30; }, 20000));

    sim.kill();
    ASSERT_TRUE(sim.waitForFinished(5000));
    // Killed, the program leaves its link behind; its terminal's number may
    // go to another test's program at once, so the link goes too.
    QFile::remove(linkPath);
    ASSERT_TRUE(runUntil([] { return FastCaptureLost(); }, 10000));
    const int before = g.Grafico.NumPunti();
    EXPECT_FALSE(gAttGrafico);
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Stop"));
    EXPECT_EQ(g.LbErrRunGraph->text(), QStringLiteral("Communication Lost"));
    EXPECT_EQ(events.count(QStringLiteral("Fast capture: Communication Lost")), 1) << qPrintable(events.join('|'));
    // Tries while the device is away: never more than one a second.
    const int triesBefore = FastCaptureRetries();
    QElapsedTimer away;
    away.start();
    runUntil([] { return false; }, 2500);
    const int tries = FastCaptureRetries() - triesBefore;
    EXPECT_LE(tries, away.elapsed() / kFastCaptureRetryMs + 1);
    EXPECT_FALSE(form<frmMain>().TimerGraf->isActive());
    EXPECT_EQ(g.Grafico.NumPunti(), before);

    ASSERT_FALSE(startSimOnPort(sim, args, kPositionPort).isEmpty());
    appSettings()->setValue(QStringLiteral("Ports/COM%1").arg(kPositionPort), linkPath);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(runUntil([&] { return gAttGrafico && g.Grafico.NumPunti() > before + 20; }, 20000));
    std::printf("[ position trend resumed %lld ms after the restart; %d tries in %lld ms away ]\n",
                static_cast<long long>(t.elapsed()), tries, static_cast<long long>(away.elapsed()));
    EXPECT_FALSE(FastCaptureLost());
    EXPECT_TRUE(g.LbErrRunGraph->text().isEmpty()) << qPrintable(g.LbErrRunGraph->text());
    EXPECT_EQ(g.CmdStartGraf->text(), QStringLiteral("Stop"));
    EXPECT_EQ(events.count(QStringLiteral("Fast capture: communication restored")), 1);
    std::vector<int32_t> v, times;
    uint8_t colour = 0;
    for (bool first = true; g.Grafico.GetNextPoint(first, v, colour, 0); first = false)
        times.push_back(v[0]);
    int32_t widest = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        ASSERT_GT(times[i], times[i - 1]) << "sample " << i;
        widest = std::max(widest, times[i] - times[i - 1]);
    }
    // At least the 2.5 s waited above passed between the last sample heard
    // and the restart.
    EXPECT_GT(widest, 2000) << "the silence is a gap";
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
    g.CmdStartGraf->click();
    EXPECT_FALSE(gAttGrafico);
}

} // namespace

#endif
