// The start-up sequence: offline, a port that cannot be opened, a download
// that fails and a successful start, each driven through the dialogs.
#include "startup_fixture.h"

#include "common/ui/frm_msg_box.h"
#include "common/ui/frm_ok.h"
#include "common/ui/report_windows.h"
#include "common/ui/window_place.h"
#include "graphs/ui/frm_cfg_rec.h"
#include "mainwin/ui/ui_state.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include "params/sw_version.h"

#include <QDir>
#include <QFile>

namespace {

class StartupFlow : public StartupFixture {};

TEST_F(StartupFlow, OfflineDeviceOpensTheMainWindowWithoutAnyExchange)
{
    ScriptedMsgBox boxes;
    chooseOffline(true);
    ASSERT_TRUE(Main());
    frmMain &m = form<frmMain>();
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(form<frmPreparing>().isVisible());
    EXPECT_EQ(gPortCom, -1);
    EXPECT_FALSE(gAutoComm);
    EXPECT_TRUE(gDeviceChosen);
    EXPECT_EQ(port->setups, 0);
    EXPECT_EQ(port->exchanges, 0);
    EXPECT_TRUE(device->requests.empty());
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls()[0].text);
    EXPECT_FALSE(m.TimerRefresh->isActive());
    EXPECT_EQ(gTitolo, QStringLiteral("Brindle - QZM Positioner System - Farlink"));
    EXPECT_TRUE(m.windowTitle().startsWith(gTitolo));
    EXPECT_EQ(linkShown, 1);
}

// The ini file is read once a run, before the first dialog: one that can
// be neither read nor written is said once, though the main window's
// initialisation follows.
TEST_F(StartupFlow, AnIniFileInTheWayIsSaidOnce)
{
    QFile::remove(IniFileName());
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("NMQZ.ini")));
    ScriptedMsgBox boxes;
    chooseOffline(true);
    ASSERT_TRUE(Main());
    EXPECT_TRUE(form<frmMain>().isVisible());
    EXPECT_EQ(gNpGraph, 30000);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QDir::toNativeSeparators(IniFileName()) + QStringLiteral(": ")))
        << qPrintable(boxes.calls()[0].text);
}

TEST_F(StartupFlow, ClosingADialogEndsTheProgram)
{
    EXPECT_FALSE(Main()); // link dialog closed
    EXPECT_FALSE(formLoaded<frmMain>() && form<frmMain>().isVisible());

    resetRunState();
    linkSteps = {confirm(-1)};
    deviceStep = [](frmSelectDevice &d) { d.close(); };
    EXPECT_FALSE(Main()); // device dialog closed
    EXPECT_FALSE(gDeviceChosen);
}

TEST_F(StartupFlow, PortThatCannotBeOpenedOffersTheLinkDialogAgain)
{
    ScriptedMsgBox boxes;
    port->setupResult = PortOpenFailed;
    bool preselected = false;
    linkSteps = {confirm(1, 1), [&](FrmSelezione &s) {
                     preselected = s.CmbPorta->currentData().toInt() == 1 && s.CmbModalita->currentIndex() == 1;
                     s.close();
                 }};
    EXPECT_FALSE(Main());
    EXPECT_EQ(linkShown, 2);
    EXPECT_TRUE(preselected);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Error on port characteristics setting (1)"));
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("WRONG Farlink communication port. 1  H -1"));
    EXPECT_EQ(boxes.calls()[1].style, 0);
    EXPECT_TRUE(device->requests.empty());
}

// An adapter gone from the PC: each Confirm of its port says so in one box,
// with what to do, and offers the link dialog again; the message log has
// it once.
TEST_F(StartupFlow, APortGoneFromThePcIsSaidInWordsAtEachConfirm)
{
    ScriptedMsgBox boxes;
    QStringList log;
    reportHooks().messageLog = [&log](const QString &line) { log << line; };
    port->gone = true;
    linkSteps = {confirm(1, 1), confirm(1, 1), [](FrmSelezione &s) { s.close(); }};
    EXPECT_FALSE(Main());
    EXPECT_EQ(linkShown, 3);
    const QString said = QStringLiteral("Port COM1 is gone from the PC (its adapter or cable was removed).") + gCrLf +
                         QStringLiteral("Connect it and confirm the port again, or choose another port.");
    ASSERT_EQ(boxes.calls().size(), 2u);
    for (const auto &box : boxes.calls()) {
        EXPECT_EQ(box.text, said);
        EXPECT_EQ(box.style, 0);
    }
    EXPECT_EQ(log.filter(QStringLiteral("is gone from the PC")).size(), 1)
        << qPrintable(log.join(QStringLiteral(" | ")));
    EXPECT_TRUE(device->requests.empty());
}

TEST_F(StartupFlow, FailedDownloadClosesThePortAndTheNextConfirmStartsAgain)
{
    ScriptedMsgBox boxes;
    device->injectFault(sim::SimFault{sim::SimFault::NoAnswer, 0, 13, -1});
    bool portClosed = false;
    bool resultWindowShownWithLinkDialog = true;
    linkSteps = {confirm(1), [&](FrmSelezione &s) {
                     portClosed = !port->isOpen() && gPortHandle < 0;
                     resultWindowShownWithLinkDialog = form<frmOK>().isVisible();
                     device->clearFaults();
                     device->requests.clear();
                     confirm(1)(s);
                 }};
    ASSERT_TRUE(Main());
    EXPECT_EQ(linkShown, 2);
    EXPECT_TRUE(portClosed);
    // The failure was told in a box on top, before the link dialog came
    // again, and the result window was not left behind that dialog.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].kind, MsgBoxCall::Api);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Download failed\r\nNo device answered on port COM1."));
    EXPECT_FALSE(resultWindowShownWithLinkDialog);
    frmMain &m = form<frmMain>();
    EXPECT_TRUE(m.isVisible());
    // The second pass identified the device and downloaded its configuration.
    const auto seen = commandsSeen();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 12), 2); // identification and download
    EXPECT_GT(std::count(seen.begin(), seen.end(), 131), 20);
    EXPECT_EQ(m.LbTag->text().trimmed(), device->tag);
    EXPECT_TRUE(gConfigLetta);
    EXPECT_EQ(gPortCom, 1);
    EXPECT_TRUE(m.TimerRefresh->isActive());
    EXPECT_EQ(m.TimerRefresh->interval(), 50);
    EXPECT_EQ(m.TimeTMOutComm->interval(), 1000);
    // The list items of the window were filled once, not once per pass.
    EXPECT_EQ(m.CmbHARTMode->count(), 2);
    EXPECT_EQ(m.CmbLCLimsCalib->count(), 2);
}

// Whatever stops the start-up's download, the link dialog comes again with
// a box on top that says the download failed and why: no device, a device
// that refused reads, or the port lost half way (whose words the result
// window held until then); and, once the device was identified, what was
// not read.
TEST_F(StartupFlow, FailedDownloadSaysWhyInABoxBeforeTheLinkDialogComesAgain)
{
    const struct {
        const char *name;
        std::function<void()> cut; // applied once the device is identified
        QString why;
    } cases[] = {
        {"silent device", [this] { device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1}); },
         QStringLiteral("No device answered on port COM1.")},
        {"refused reads", [this] { device->injectFault({sim::SimFault::Refused, 16, 131, -1}); },
         QStringLiteral("The device on port COM1 did not answer every read of the configuration.\r\n"
                        "Not read (the device did not give them): Dead band (%) [6] and the 105 values after it")},
        {"port lost",
         [this] {
             // The adapter is pulled after the fifth parameter read.
             device->tick = [this](sim::SimDevice &d) {
                 if (std::count_if(d.requests.begin(), d.requests.end(), [](const auto &r) { return r.command == 131; }) >= 5)
                     port->gone = true;
             };
         },
         QStringLiteral("Port COM1 was lost during the download.\r\n"
                        "Communication Lost: port COM1 is gone from the PC (its adapter or cable was removed)\r\n"
                        "Not read (the device did not give them): 10.0% [9] and the 102 values after it")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetRunState();
        plugInAFreshDevice();
        linkShown = 0;
        ScriptedMsgBox boxes;
        std::vector<MsgBoxCall> boxesBeforeTheDialog;
        bool resultWindowShownWithLinkDialog = true;
        // The identification goes through; the download meets the cut.
        const auto download = startupDialogHooks().download;
        startupDialogHooks().download = [&] {
            c.cut();
            download();
        };
        linkSteps = {confirm(1), [&](FrmSelezione &s) {
                         boxesBeforeTheDialog = boxes.calls();
                         resultWindowShownWithLinkDialog = form<frmOK>().isVisible();
                         s.close();
                     }};
        EXPECT_FALSE(Main());
        EXPECT_EQ(linkShown, 2);
        EXPECT_EQ(boxesBeforeTheDialog.size(), 1u);
        if (boxesBeforeTheDialog.empty())
            continue;
        EXPECT_EQ(boxesBeforeTheDialog[0].kind, MsgBoxCall::Api);
        EXPECT_EQ(boxesBeforeTheDialog[0].text.toStdString(), (QStringLiteral("Download failed\r\n") + c.why).toStdString());
        EXPECT_EQ(boxesBeforeTheDialog[0].title, QStringLiteral("QZ-QZM Farlink"));
        EXPECT_FALSE(resultWindowShownWithLinkDialog);
        EXPECT_EQ(gPortCom, -1);
    }
}

TEST_F(StartupFlow, InitialisationSettingsAndTraceMode)
{
    appSettings()->setValue(QStringLiteral("HART/SendReceiveMode"), QStringLiteral("2"));
    appSettings()->setValue(QStringLiteral("Config/MeasUnits"), QStringLiteral("5"));
    gCommandLine() = QStringLiteral("rv");
    linkSteps = {confirm(1, 1)};
    ASSERT_TRUE(Main());
    frmMain &m = form<frmMain>();
    EXPECT_EQ(m.CmbHARTMode->currentIndex(), 0);
    EXPECT_EQ(appSettings()->value(QStringLiteral("HART/SendReceiveMode")).toString(), QStringLiteral("0"));
    EXPECT_EQ(gMeasUnits, 0);
    EXPECT_FALSE(gDebugMode);
    EXPECT_TRUE(m.CmdDebugHart->isHidden());
    EXPECT_EQ(m.TimeTMOutComm->interval(), 4000);
    EXPECT_EQ(m.TimerRefresh->interval(), 1250);
    EXPECT_EQ(gFileLog, QDir(folder()).filePath(QStringLiteral("NMQZ.log")));
    QCoreApplication::processEvents(); // placed by its frame once shown
    EXPECT_EQ(m.y(), 0);
    EXPECT_GE(m.x(), 0);
    gCommandLine().clear();
}

// Stored list choices beyond any number start as the first item, as any
// other choice outside the list does.
TEST_F(StartupFlow, StoredChoicesBeyondAnyNumberStartAsTheFirstItem)
{
    appSettings()->setValue(QStringLiteral("HART/SendReceiveMode"), QStringLiteral("1E400"));
    appSettings()->setValue(QStringLiteral("Config/MeasUnits"), QStringLiteral("-1e400"));
    linkSteps = {confirm(1, 1)};
    ASSERT_NO_THROW(ASSERT_TRUE(Main()));
    EXPECT_EQ(form<frmMain>().CmbHARTMode->currentIndex(), 0);
    EXPECT_EQ(gMeasUnits, 0);
}

// The "Data Recording" menu on the direct link: enabled for a logged-in
// user, it opens, and its two entries show the recording window in the
// status view and in the start/stop view. Not logged in it stays disabled;
// on the HART modem link it is not offered.
TEST_F(StartupFlow, DataRecordingMenuOpensAndShowsTheRecordingWindow)
{
    ScriptedMsgBox boxes;
    linkSteps = {confirm(1)};
    ASSERT_TRUE(Main());
    frmMain &m = form<frmMain>();
    EXPECT_FALSE(m.MnuDataRec->menuAction()->isEnabled()) << "not logged in";
    SetStatoInterfaccia(0, 1);
    EXPECT_TRUE(m.MnuDataRec->menuAction()->isEnabled());
    EXPECT_TRUE(m.MnuDataRec->menuAction()->isVisible());
    EXPECT_TRUE(m.MnuDataRec->isEnabled()) << "the menu itself opens";
    EXPECT_TRUE(m.MnuStatusRec->isEnabled());

    m.MnuStatusRec->trigger();
    EXPECT_TRUE(form<FrmCfgRec>().isVisible());
    EXPECT_FALSE(form<FrmCfgRec>().isModal());
    EXPECT_EQ(form<FrmCfgRec>().OptionRec, 1);
    form<FrmCfgRec>().hide();
    m.MnuStartStopRec->trigger();
    EXPECT_TRUE(form<FrmCfgRec>().isVisible());
    EXPECT_EQ(form<FrmCfgRec>().OptionRec, 2);

    gModCom = 1;
    SetStatoInterfaccia(0, 1);
    EXPECT_FALSE(m.MnuDataRec->menuAction()->isVisible());
}

// The main window opens with its whole frame, title bar included, on the
// area of the screen that the panels leave free: here a small screen with
// a panel along its top.
TEST_F(StartupFlow, MainWindowOpensWithItsFrameOnTheScreen)
{
    const QRect area(0, 32, 1024, 600);
    setAvailableAreaForTest(area);
    ScriptedMsgBox boxes;
    linkSteps = {confirm(1)};
    const bool started = Main();
    QCoreApplication::processEvents(); // placed by its frame once shown
    setAvailableAreaForTest(QRect());
    ASSERT_TRUE(started);
    frmMain &m = form<frmMain>();
    const QRect frame = m.frameGeometry();
    EXPECT_EQ(frame.top(), area.top());
    EXPECT_GE(frame.left(), area.left());
    EXPECT_LE(frame.bottom(), area.bottom()) << "made to fit: " << m.height();
}

TEST_F(StartupFlow, DownloadResultStaysAboveTheMainWindow)
{
    ScriptedMsgBox boxes;
    linkSteps = {confirm(1)};
    ASSERT_TRUE(Main());
    QCoreApplication::processEvents();
    frmOK &ok = form<frmOK>();
    ASSERT_TRUE(ok.isVisible());
    EXPECT_EQ(ok.LblStato->text(), QStringLiteral("Download ok"));
    EXPECT_EQ(QApplication::activeWindow(), &ok);
}

// A message the initialisation shows (here: a settings store that takes no
// byte) comes before the main window is shown: it is brought back on top,
// or it would sit unseen behind the main window.
TEST_F(StartupFlow, InitialisationMessageStaysAboveTheMainWindow)
{
    installReportWindows();
    chooseOffline(false);
    {
        FileSizeLimitZero full;
        ASSERT_TRUE(Main());
    }
    QCoreApplication::processEvents();
    FrmMsgBox &box = form<FrmMsgBox>();
    ASSERT_TRUE(box.isVisible());
    EXPECT_TRUE(box.TxtMessage->toPlainText().contains(QStringLiteral("The settings could not be saved")))
        << qPrintable(box.TxtMessage->toPlainText());
    EXPECT_EQ(QApplication::activeWindow(), &box);
}

} // namespace
