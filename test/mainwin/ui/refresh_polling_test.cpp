// The polling cycle of the main window: a device that falls silent is
// declared lost after ten failed cycles, polling slows down, and when it
// answers again its configuration is downloaded again and polling resumes.
#include "startup_fixture.h"

#include "support/chained_wait.h"

#include "common/ui/frm_ok.h"
#include "params/par_table.h"
#include "params/sw_version.h"

#include <QApplication>
#include <functional>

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

// The port's device goes away (an adapter pulled): every exchange fails at
// the port. The polling recovers the port as after a time-out, quietly
// (no message box at each cycle), waits the long period between cycles,
// and shows the loss on the LED and as "Communication Lost". When the
// device is back the port is opened again and the configuration read anew.
TEST_F(Polling, VanishedPortIsPolledSlowlyAndFoundAgain)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    port->gone = true;
    const int callsBefore = port->setups + port->exchanges;
    // Thirty seconds of polling: each cycle comes after the period the one
    // before it set.
    int cycles = 0;
    for (int elapsed = 0; elapsed < 30000; elapsed += m.TimerRefresh->interval()) {
        m.RefreshStdVariabili();
        ++cycles;
    }
    EXPECT_LE(cycles, 16);
    EXPECT_LE(port->setups + port->exchanges - callsBefore, 3 * cycles) << "port calls per cycle";
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls()[0].text);
    EXPECT_TRUE(m.m_CommPersa);
    EXPECT_EQ(m.TCfg_Param(36)->text(), QStringLiteral("Communication Lost"));
    EXPECT_LT(gPortHandle, 0);
    EXPECT_EQ(gPortCom, 1);
    // The LED's lit phase is red.
    for (int i = 0; i < 2 && !bLedSpento; ++i)
        TmrLedComm_Timer();
    TmrLedComm_Timer();
    EXPECT_FALSE(bLedSpento);
    EXPECT_EQ(m.ShLedComm->fillColor(), QColor(255, 0, 0));

    port->gone = false;
    device->requests.clear();
    for (int i = 0; i < 3 && m.m_CommPersa; ++i)
        m.RefreshStdVariabili();
    EXPECT_FALSE(m.m_CommPersa);
    EXPECT_TRUE(port->isOpen());
    const auto seen = commandsSeen();
    EXPECT_GT(std::count(seen.begin(), seen.end(), 131), 20) << "configuration downloaded again";
}

// The device answers the poll after being lost but falls silent again
// while its configuration is read anew: the link stays on the same port,
// and the next answer starts the re-download again.
TEST_F(Polling, FailedReDownloadKeepsPollingOnThePort)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, -1, -1});
    for (int i = 0; i < 10; ++i)
        m.RefreshStdVariabili();
    ASSERT_TRUE(m.m_CommPersa);

    device->clearFaults();
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, 12, 5}); // the download's first read
    m.RefreshStdVariabili();
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download failed"));
    EXPECT_EQ(gPortCom, 1);
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(m.m_CommPersa);

    device->requests.clear();
    m.RefreshStdVariabili();
    EXPECT_FALSE(m.m_CommPersa);
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download ok"));
    const auto seen = commandsSeen();
    EXPECT_GT(std::count(seen.begin(), seen.end(), 131), 20);
}

// After the port was lost and could not be opened again, the user's
// Download (the button or the menu) opens it again and reads the device.
TEST_F(Polling, UsersDownloadReopensAClosedPort)
{
    ScriptedMsgBox boxes;
    frmMain &m = start();
    for (bool menu : {false, true}) {
        port->gone = true;
        m.RefreshStdVariabili();
        ASSERT_LT(gPortHandle, 0);
        port->gone = false;
        device->requests.clear();
        if (menu)
            m.MnuDownload_Click();
        else
            m.CmdDownload_Click();
        EXPECT_EQ(gPortHandle, 0) << menu;
        EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Download ok")) << menu;
        const auto seen = commandsSeen();
        EXPECT_GT(std::count(seen.begin(), seen.end(), 131), 20) << menu;
    }
}

// On the modem one entry is read every 1250 ms and a pass over the list
// takes over ten seconds. After a user command that wrote a parameter, the
// entries that show what it changed are read by the next cycles, then the
// list goes on with the entry it was at; a read changes nothing.
TEST_F(Polling, EntriesACommandTouchesAreReadNextOnTheModem)
{
    using Read = std::pair<int, int>; // command, parameter code or selector
    struct Case {
        const char *what;
        int16_t cmd;
        int32_t code;
        QString data;
        std::vector<Read> next;
    } cases[] = {
        {"set-point", 130, 129, QStringLiteral("8000"), {{3, 0}, {33, 3}}},
        {"service mode", 132, 109, QStringLiteral("3"), {{133, 109}, {3, 0}, {33, 3}}},
        {"calibration data source", 132, 90, QStringLiteral("1"), {{133, 90}, {3, 0}, {33, 3}}},
        {"a parameter the list does not read", 130, GetParCode(10), QStringLiteral("0"), {{3, 0}, {33, 3}}},
        {"a read", 131, 111, QString(), {}},
    };
    linkSteps = {confirm(1, 1)};
    ASSERT_TRUE(Main());
    ASSERT_EQ(gModCom, 1);
    frmMain &m = form<frmMain>();
    m.TimerRefresh->stop();
    ASSERT_TRUE(m.m_Refresh);
    const ClsRefresh &list = *m.m_Refresh;
    auto readOf = [](const sim::SimRequest &r) {
        if (r.command == 33 && !r.data.empty())
            return Read{33, r.data[0]};
        if (r.data.size() >= 2 && r.command >= 129 && r.command <= 135)
            return Read{r.command, (r.data[0] << 8) | r.data[1]};
        return Read{r.command, 0};
    };
    // The entry each cycle reads (extra reads follow it).
    auto cycle = [&] {
        device->requests.clear();
        m.RefreshStdVariabili();
        return device->requests.empty() ? Read{-1, -1} : readOf(device->requests.front());
    };
    for (const Case &c : cases) {
        cycle(); // somewhere in the list
        const Read listNext{list.Cmd(list.IdxCmd()), list.Par(list.IdxCmd())};
        ASSERT_TRUE(SendCommand(c.cmd, c.code, c.data, 5)) << c.what;
        for (const Read &want : c.next) {
            const Read got = cycle();
            EXPECT_EQ(got, want) << c.what;
        }
        EXPECT_EQ(cycle(), listNext) << c.what << ": the list goes on where it was";
    }
}

// Each polling exchange and each user command paints the main window at
// most once, with the exchange's outcome: not once before it (the command
// field) and once more after it, nor for a button whose state stays.
TEST_F(Polling, AnExchangePaintsTheMainWindowOnce)
{
    frmMain &m = start();
    for (QTimer *t : m.findChildren<QTimer *>())
        t->stop();
    // The page with the fields of the exchange (command, response code,
    // device status) in front.
    for (int i = 0; i < m.SSTabMain->count(); ++i)
        if (m.SSTabMain->widget(i)->isAncestorOf(m.txtComando))
            m.SSTabMain->setCurrentIndex(i);
    m.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m.txtComando->isVisible());
    m.RefreshStdVariabili();
    QCoreApplication::processEvents();

    struct Count : QObject, ChainedWait {
        explicit Count(QWidget *w) : window(w) {}
        QWidget *window;
        int exchanges = 0;
        int passes = 0; // repaints of the window
        void exchangeStarted() override
        {
            ++exchanges;
            ChainedWait::exchangeStarted();
        }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::UpdateRequest && o == window)
                ++passes;
            return false;
        }
    } count(&m);
    const struct {
        const char *what;
        std::function<void()> exchange;
    } cases[] = {
        {"polling", [&m] { m.RefreshStdVariabili(); }},
        {"user command", [] { EXPECT_TRUE(SendCommand(131, 111, QString(), 3)); }},
    };
    qApp->installEventFilter(&count);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        count.exchanges = count.passes = 0;
        for (int i = 0; i < 12; ++i) {
            c.exchange();
            QCoreApplication::processEvents();
        }
        EXPECT_GE(count.exchanges, 12);
        EXPECT_LE(count.passes, count.exchanges);
    }
    qApp->removeEventFilter(&count);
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
