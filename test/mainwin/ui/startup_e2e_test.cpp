// End to end: the simulated positioner runs as the program nmqz-sim on a
// pseudo-terminal mapped to a port number; start-up confirms that port in
// the link dialog, identifies and downloads the device, shows the main
// window, and the polling follows the simulated valve as it moves.
#include "sim/sim_process.h"
#include "common/app_paths.h"
#include "link/ui/decode_response.h"
#include "startup_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>

#if defined(Q_OS_LINUX) && defined(NMQZ_SIM_PROGRAM)

namespace {

constexpr int kStartPort = 43;

class StartupEndToEnd : public StartupFixture {
protected:
    QProcess sim;

    void SetUp() override
    {
        StartupFixture::SetUp();
        setPortBackend(nullptr); // the real serial port library
        ASSERT_FALSE(startSimOnPort(sim, {QStringLiteral("--tau"), QStringLiteral("300")}, kStartPort).isEmpty()) << qPrintable(sim.errorString());
    }
    void TearDown() override
    {
        if (formLoaded<frmMain>())
            form<frmMain>().TimerRefresh->stop();
        ChiudiPorta();
        sim.kill();
        sim.waitForFinished(2000);
        StartupFixture::TearDown();
    }

    // Runs the program's events until the condition holds or the time is up.
    template <class F> bool waitFor(F condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
};

TEST_F(StartupEndToEnd, LinkDialogDownloadAndLivePolling)
{
    ScriptedMsgBox boxes;
    QString portTip;
    linkSteps = {[&](FrmSelezione &s) {
        const int i = s.CmbPorta->findData(kStartPort);
        ASSERT_GE(i, 0);
        portTip = s.CmbPorta->itemData(i, Qt::ToolTipRole).toString();
        confirm(kStartPort)(s);
    }};
    ASSERT_TRUE(Main());
    EXPECT_TRUE(portTip.startsWith(QStringLiteral("/dev/")));
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls()[0].text);

    frmMain &m = form<frmMain>();
    ASSERT_TRUE(m.isVisible());
    EXPECT_EQ(gPortCom, kStartPort);
    EXPECT_TRUE(gConfigLetta);
    EXPECT_EQ(m.LbTag->text().trimmed(), QStringLiteral("VALVE1"));
    EXPECT_EQ(m.txtHARTTag->text().trimmed(), QStringLiteral("VALVE1"));
    EXPECT_FALSE(m.txtLongAddress->text().trimmed().isEmpty());
    EXPECT_EQ(gTitolo, QStringLiteral("Brindle - QZ Positioner System - Farlink"));
    EXPECT_TRUE(m.TimerRefresh->isActive());

    // The valve rests at the simulator's set-point of 50 %.
    EXPECT_TRUE(waitFor([] { return std::abs(gActPosition - 50.0f) < 1.0f; }, 5000)) << gActPosition;
    m.SSTabMain->setCurrentIndex(0);
    m.grab().save(picturePath(QStringLiteral("main_after_download.png")));

    // A new set-point: the polled position follows the valve.
    ASSERT_TRUE(SendCommand(130, 129, QStringLiteral("8000"), 5));
    std::vector<float> seen;
    EXPECT_TRUE(waitFor(
        [&] {
            if (seen.empty() || seen.back() != gActPosition)
                seen.push_back(gActPosition);
            return gActPosition > 79.0f;
        },
        8000))
        << gActPosition << " err " << gPacket->GetError() << " code " << gPacket->GetErrorCode() << " errs "
        << m.m_ErroriRefresh << " act " << m.TimerRefresh->isActive() << " cmd "
        << qPrintable(m.txtComando->text()) << " flags " << gCmdInCorso << gRefreshInCorso << gAttDownload << gStatoConfigurazione;
    EXPECT_GE(seen.size(), 3u) << "intermediate positions polled while the valve moved";
    EXPECT_FALSE(m.TDEVVAR(0)->text().isEmpty());
    m.grab().save(picturePath(QStringLiteral("main_polling.png")));
}

// A port that another program holds (here a second serial port object on
// the same terminal, as a copy of the program still ending holds it) is
// said in words; the link dialog comes again, and once the port is free
// the start-up goes on.
TEST_F(StartupEndToEnd, APortAnotherProgramHoldsIsSaidInWords)
{
    ScriptedMsgBox boxes;
    QSerialPort holder;
    holder.setPortName(portDevicePath(kStartPort));
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << qPrintable(holder.errorString());
    linkSteps = {confirm(kStartPort), [&](FrmSelezione &s) {
                     holder.close();
                     confirm(kStartPort)(s);
                 }};
    ASSERT_TRUE(Main());
    EXPECT_EQ(gPortCom, kStartPort);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("Port COM43 is in use by another program")));
    EXPECT_FALSE(boxes.anyContains(QStringLiteral("WRONG Farlink communication port.")));
}

} // namespace

#endif
