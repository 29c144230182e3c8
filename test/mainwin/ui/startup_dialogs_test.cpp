// The link dialog "Select Communication" and the device dialog "Device
// Selection", driven through their members.
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "link/serial_wrapper.h"
#include "mainwin/run_state.h"
#include "mainwin/startup.h"
#include "mainwin/ui/frm_select_device.h"
#include "mainwin/ui/frm_selezione.h"
#include "params/sw_version.h"
#include "platform/port_library.h"
#include "sim/sim_port_backend.h"
#include "test_support.h"

#include <QTemporaryFile>
#include <algorithm>

namespace {

class LinkDialog : public NmqzTest {
protected:
    sim::SimPortBackend *ports = nullptr;

    void SetUp() override
    {
        NmqzTest::SetUp();
        auto backend = std::make_unique<sim::SimPortBackend>(std::make_shared<sim::SimDevice>(), std::vector<int>{3, 7});
        ports = backend.get();
        setPortBackend(std::move(backend));
    }
    void TearDown() override
    {
        unloadForm<FrmSelezione>();
        setPortBackend(nullptr);
        NmqzTest::TearDown();
    }
    static QString stored(const char *key) { return appSettings()->value(QStringLiteral("Config/") + key).toString(); }
    static void store(const char *key, const QString &v) { appSettings()->setValue(QStringLiteral("Config/") + key, v); }
    static FrmSelezione &fresh()
    {
        unloadForm<FrmSelezione>();
        return form<FrmSelezione>();
    }
};

QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

TEST_F(LinkDialog, FirstStartOffersRs232WithoutPollingAddress)
{
    FrmSelezione &d = fresh();
    EXPECT_TRUE(gSelezioneAnnullata);
    EXPECT_EQ(d.CmbModalita->currentText(), QStringLiteral("RS232"));
    EXPECT_EQ(d.CmbBaudRate->currentText(), QStringLiteral("57600"));
    EXPECT_TRUE(d.CmbBaudRate->isHidden()); // a built program
    EXPECT_TRUE(d.txtPolAdr->isHidden());
    EXPECT_TRUE(d.LbPollingAddress->isHidden());
    EXPECT_EQ(items(d.CmbPorta), QStringList({"COM3", "COM7", "NOPORT"}));
    EXPECT_EQ(d.CmbPorta->currentText(), QStringLiteral("NOPORT")); // the stored default "-1"
    EXPECT_EQ(d.CmbPorta->itemData(2).toInt(), -1);
    EXPECT_TRUE(d.Timer1->isActive());

    d.CmbModalita->setCurrentIndex(1);
    EXPECT_FALSE(d.txtPolAdr->isHidden());
    EXPECT_EQ(d.txtPolAdr->text(), QStringLiteral("0"));
    EXPECT_EQ(d.CmbBaudRate->currentText(), QStringLiteral("1200"));
}

TEST_F(LinkDialog, StoredChoicesArePreselected)
{
    store("ModCom", QStringLiteral("1"));
    store("PortCom", QStringLiteral("7"));
    store("PolAdr", QStringLiteral("12"));
    FrmSelezione &d = fresh();
    EXPECT_EQ(d.CmbModalita->currentText(), QStringLiteral("HART MODEM"));
    EXPECT_EQ(d.CmbPorta->currentText(), QStringLiteral("COM7"));
    EXPECT_EQ(d.txtPolAdr->text(), QStringLiteral("12"));

    // A mode outside 0..1 gives the HART modem; a port no longer present the first item.
    store("ModCom", QStringLiteral("5"));
    store("PortCom", QStringLiteral("9"));
    FrmSelezione &e = fresh();
    EXPECT_EQ(e.CmbModalita->currentText(), QStringLiteral("HART MODEM"));
    EXPECT_EQ(e.CmbPorta->currentText(), QStringLiteral("COM3"));
}

// The stored port is mapped to a device that is not there: the dialog
// keeps it selected and says so, and its tip names the missing path.
// Confirming it tries that port, never another one.
TEST_F(LinkDialog, StoredPortWhoseDeviceIsMissingStaysMarked)
{
    const QString missing = tempPath(QStringLiteral("ttyUSB9"));
    appSettings()->setValue(QStringLiteral("Ports/COM9"), missing);
    store("PortCom", QStringLiteral("9"));
    FrmSelezione &d = fresh();
    EXPECT_EQ(items(d.CmbPorta), QStringList({"COM3", "COM7", "COM9 (not found)", "NOPORT"}));
    EXPECT_EQ(d.CmbPorta->currentText(), QStringLiteral("COM9 (not found)"));
    EXPECT_EQ(d.CmbPorta->toolTip(), missing);
    d.Timer1_Timer();
    EXPECT_EQ(d.CmbPorta->currentText(), QStringLiteral("COM9 (not found)")) << "the refresh keeps it";
    d.CmbPorta->setCurrentIndex(0);
    d.Timer1_Timer();
    EXPECT_EQ(items(d.CmbPorta), QStringList({"COM3", "COM7", "COM9 (not found)", "NOPORT"})) << "still there to go back to";
    EXPECT_EQ(d.CmbPorta->currentText(), QStringLiteral("COM3"));
    d.CmbPorta->setCurrentIndex(2);
    d.show();
    d.grab().save(picturePath(QStringLiteral("link_dialog_missing_port.png")));
    d.CmdConferma_Click();
    EXPECT_EQ(gPortCom, 9);
}

TEST_F(LinkDialog, PollingAddressCheckedOnlyForTheHartModem)
{
    ScriptedMsgBox boxes;
    FrmSelezione &d = fresh();
    d.CmbModalita->setCurrentIndex(1);
    for (const char *bad : {"64", "-1", "abc", ""}) {
        SCOPED_TRACE(bad);
        boxes.clear();
        d.txtPolAdr->setText(QString::fromLatin1(bad));
        d.CmdConferma_Click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Polling Address Not Valid (0-63)"));
        EXPECT_EQ(boxes.calls()[0].style, 16);
        EXPECT_TRUE(gSelezioneAnnullata);
        EXPECT_TRUE(d.Timer1->isActive());
        EXPECT_TRUE(stored("ModCom").isEmpty());
    }
    d.txtPolAdr->setText(QStringLiteral(" 63 "));
    d.CmbPorta->setCurrentIndex(1);
    d.CmdConferma_Click();
    EXPECT_FALSE(gSelezioneAnnullata);
    EXPECT_FALSE(d.Timer1->isActive());
    EXPECT_EQ(gPolAdr, 63);
    EXPECT_EQ(gModCom, 1);
    EXPECT_EQ(gPortCom, 7);
    EXPECT_TRUE(gAutoComm);
    EXPECT_EQ(stored("ModCom"), QStringLiteral("1"));
    EXPECT_EQ(stored("PortCom"), QStringLiteral("7"));
    EXPECT_EQ(stored("AutoComm"), QStringLiteral("1"));
    EXPECT_EQ(stored("PolAdr"), QStringLiteral(" 63 "));
}

TEST_F(LinkDialog, Rs232AcceptsAnyAddressTextAndNoPortIsStoredAsMinusOne)
{
    ScriptedMsgBox boxes;
    gPolAdr = 9;
    FrmSelezione &d = fresh();
    d.txtPolAdr->setText(QStringLiteral("not a number"));
    d.CmbPorta->setCurrentIndex(d.CmbPorta->findText(QStringLiteral("NOPORT")));
    d.CmdConferma_Click();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(gPolAdr, 9);
    EXPECT_EQ(gPortCom, -1);
    EXPECT_EQ(stored("PortCom"), QStringLiteral("-1"));
    EXPECT_EQ(stored("PolAdr"), QStringLiteral("not a number"));
}

TEST_F(LinkDialog, ClosingIsACancelAndNewPortsAppearWithoutChangingTheSelection)
{
    FrmSelezione &d = fresh();
    d.CmbPorta->setCurrentIndex(1);
    ports->ports = {1, 3, 7};
    d.Timer1_Timer();
    EXPECT_EQ(items(d.CmbPorta), QStringList({"COM1", "COM3", "COM7", "NOPORT"}));
    EXPECT_EQ(d.CmbPorta->currentText(), QStringLiteral("COM7"));
    d.show();
    d.close();
    EXPECT_FALSE(d.Timer1->isActive());
    EXPECT_TRUE(gSelezioneAnnullata);
}

// Without a port used last time (or with NOPORT stored), the dialog
// offers the port the settings section "Ports" maps, not NOPORT; a port
// used last time comes first.
TEST_F(LinkDialog, MappedPortIsPreselectedWhenNoneWasUsedLast)
{
    appSettings()->setValue(QStringLiteral("Ports/COM7"), tempPath(QStringLiteral("ttyS7")));
    struct Case {
        const char *stored;
        const char *expect;
    } cases[] = {{nullptr, "COM7"}, {"-1", "COM7"}, {"3", "COM3"}};
    for (const Case &c : cases) {
        if (c.stored)
            store("PortCom", QString::fromLatin1(c.stored));
        FrmSelezione &d = fresh();
        EXPECT_EQ(d.CmbPorta->currentText(), QString::fromLatin1(c.expect)) << (c.stored ? c.stored : "none stored");
    }
}

// A port the port library numbered when it found it (COM3, noted under
// "Ports/Found") does not go ahead of the port the user mapped (COM7);
// once the user has changed that number's mapping it is theirs.
TEST_F(LinkDialog, PortTheUserMappedGoesAheadOfOneTheLibraryNumbered)
{
    auto settings = appSettings();
    settings->setValue(QStringLiteral("Ports/COM3"), tempPath(QStringLiteral("ttyS0")));
    settings->setValue(QStringLiteral("Ports/Found/COM3"), tempPath(QStringLiteral("ttyS0")));
    settings->setValue(QStringLiteral("Ports/COM7"), tempPath(QStringLiteral("ttyS7")));
    EXPECT_EQ(fresh().CmbPorta->currentText(), QStringLiteral("COM7"));
    EXPECT_FALSE(isPortMappedByUser(3));
    EXPECT_TRUE(isPortMappedByUser(7));
    EXPECT_FALSE(isPortMappedByUser(9)); // not mapped at all

    settings->setValue(QStringLiteral("Ports/COM3"), tempPath(QStringLiteral("ttyUSB0")));
    EXPECT_TRUE(isPortMappedByUser(3));
    EXPECT_EQ(fresh().CmbPorta->currentText(), QStringLiteral("COM3"));
    // A port used last time still comes first.
    store("PortCom", QStringLiteral("7"));
    EXPECT_EQ(fresh().CmbPorta->currentText(), QStringLiteral("COM7"));
}

// The serial-port library notes each number it gives a port it finds; a
// number the user mapped stays the user's.
class PortNumbering : public NmqzTest {};

TEST_F(PortNumbering, NumbersTheLibraryGivesAreNotedAsFound)
{
    setPortBackend(nullptr);
    QTemporaryFile own;
    ASSERT_TRUE(own.open());
    appSettings()->setValue(QStringLiteral("Ports/COM200"), own.fileName());
    const std::vector<int> present = PortNumbersPresent();
    EXPECT_NE(std::find(present.begin(), present.end(), 200), present.end());
    EXPECT_TRUE(isPortMappedByUser(200));
    for (int n : present) {
        if (n == 200)
            continue;
        // Found on this machine (none where the system has no serial port).
        EXPECT_FALSE(isPortMappedByUser(n)) << n;
        EXPECT_EQ(appSettings()->value(QStringLiteral("Ports/Found/COM%1").arg(n)).toString(), portDevicePath(n));
    }
}

// The dialog is wide enough for its whole title "Select Communication"
// beside the title bar's icon and buttons.
TEST_F(LinkDialog, WideEnoughForItsTitle)
{
    FrmSelezione &d = fresh();
    d.show();
    QFont bold = d.font();
    bold.setBold(true);
    EXPECT_GE(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()) + 100) << d.width();
    d.grab().save(picturePath(QStringLiteral("link_dialog.png")));
}

TEST_F(LinkDialog, DeviceDialogHandsOverTheOfflineDevice)
{
    const struct {
        bool qzm, dbl;
        int32_t family;
        int act;
    } cases[] = {{false, false, FamilyQZ, 1}, {true, true, FamilyQZM, 2}};
    for (const auto &c : cases) {
        resetRunStateForTest();
        frmSelectDevice &d = form<frmSelectDevice>();
        (c.qzm ? d.opQZM : d.opQZ)->setChecked(true);
        (c.dbl ? d.opDBL : d.opSNG)->setChecked(true);
        d.show();
        d.CmdOK_Click();
        EXPECT_TRUE(gDeviceChosen);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(gDeviceSWVersion.Family, c.family);
        EXPECT_EQ(gDeviceSWVersion.Major, 2);
        EXPECT_EQ(gDeviceSWVersion.Minor, 4);
        EXPECT_EQ(gDeviceSWVersion.ActType, c.act);
        unloadForm<frmSelectDevice>();
    }
}

} // namespace
