// The polling cycle of the main window: a device that falls silent is
// declared lost after ten failed cycles, polling slows down, and when it
// answers again its configuration is downloaded again and polling resumes.
#include "startup_fixture.h"

#include "params/sw_version.h"

namespace {

class Polling : public StartupFixture {
protected:
    frmMain &start()
    {
        linkSteps = {confirm(1)};
        EXPECT_TRUE(Main());
        frmMain &m = form<frmMain>();
        // The cycles are run here one by one.
        m.TimerRefresh->stop();
        return m;
    }
};

TEST_F(Polling, SilentDeviceIsLostAndDownloadedAgainWhenItAnswers)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    ASSERT_TRUE(m.m_Refresh);
    EXPECT_EQ(m.m_Refresh->NumCmd(), 11); // QZ 2.4: start-up mode read included

    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
    for (int i = 1; i <= 9; ++i)
        m.RefreshStdVariabili();
    EXPECT_EQ(m.m_ErroriRefresh, 9);
    EXPECT_FALSE(m.m_CommPersa);
    EXPECT_NE(m.TCfg_Param(36)->text(), QStringLiteral("Communication Lost"));
    EXPECT_EQ(m.TimerRefresh->interval(), 2000);
    m.RefreshStdVariabili();
    EXPECT_EQ(m.m_ErroriRefresh, 10);
    EXPECT_TRUE(m.m_CommPersa);
    EXPECT_EQ(m.TCfg_Param(36)->text(), QStringLiteral("Communication Lost"));
    m.RefreshStdVariabili();
    EXPECT_EQ(m.m_ErroriRefresh, 10);

    // The device answers again, now with an older firmware.
    device->clearFaults();
    device->setFirmwareVersion(QStringLiteral("QZN_1.8.001 H"));
    device->requests.clear();
    m.RefreshStdVariabili();
    EXPECT_FALSE(m.m_CommPersa);
    EXPECT_EQ(m.m_ErroriRefresh, 0);
    EXPECT_EQ(m.TimerRefresh->interval(), 50);
    const auto seen = commandsSeen();
    EXPECT_GT(std::count(seen.begin(), seen.end(), 131), 20) << "configuration downloaded again";
    EXPECT_NE(m.TCfg_Param(36)->text(), QStringLiteral("Communication Lost"));
    EXPECT_EQ(gDeviceSWVersion.Build, 1);

    // The next cycle polls with a list made for that firmware.
    m.RefreshStdVariabili();
    EXPECT_EQ(m.m_Refresh->NumCmd(), 10);
    EXPECT_EQ(m.m_ErroriRefresh, 0);
}

TEST_F(Polling, GoodCycleInBetweenRestartsTheCountAndActivitiesStopTheCycle)
{
    frmMain &m = start();
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
    for (int i = 0; i < 9; ++i)
        m.RefreshStdVariabili();
    EXPECT_EQ(m.m_ErroriRefresh, 9);
    device->clearFaults();
    m.RefreshStdVariabili();
    EXPECT_EQ(m.m_ErroriRefresh, 0);
    EXPECT_FALSE(m.m_CommPersa);

    const size_t before = device->requests.size();
    for (int code : {ActDownload, ActFileDialog, ActExit}) {
        activityFlag(code) = true;
        m.RefreshStdVariabili();
        activityFlag(code) = false;
    }
    gStatoConfigurazione = 1;
    m.RefreshStdVariabili();
    gStatoConfigurazione = 0;
    EXPECT_EQ(device->requests.size(), before);
    gAttPressurizeAB = true; // the manual pressurization needs polling
    m.RefreshStdVariabili();
    gAttPressurizeAB = false;
    EXPECT_GT(device->requests.size(), before);
}

TEST_F(Polling, RefreshTimerRunsTheCycle)
{
    frmMain &m = start();
    device->requests.clear();
    m.TimerRefresh->start();
    QElapsedTimer t;
    t.start();
    while (device->requests.size() < 5 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(device->requests.size(), 5u);
}

} // namespace
