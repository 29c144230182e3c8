// "Poll Device" against the simulated positioner: the search over the
// polling addresses with its progress, the device found at a non-zero
// address, a device answering only on its second try, the abort from the
// wait window and a search that finds nothing.
#include "common/ui/forms.h"
#include "common/ui/frm_ok.h"
#include "link/transaction.h"
#include "link/ui/frm_wait.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/activities.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "sim/sim_link.h"
#include "test_support.h"

namespace {

// Clicks CmdPoll on the main form against a simulated link and checks what the search leaves
// behind: the message in frmOK, the fields of frmMain, the state of the wait window and the number
// of exchanges on the port. The exchange count is the main evidence, since a silent address costs
// two exchanges and an answering one ends the search. The fixture puts 3 in the address field
// before each test, so a found address replaces it and an unsuccessful search must bring it back.
class Poll : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        link = std::make_unique<sim::SimLink>(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"), false, true);
        InstallActivities(form<frmMain>());
        form<frmMain>().txtPollingAddress->setText(QStringLiteral("3"));
    }
    void TearDown() override
    {
        // The link goes before the base fixture is torn down, the reverse of the order in SetUp.
        link.reset();
        NmqzTest::TearDown();
    }
    void hartRevision(const QString &rev) { form<frmAbout>().THARTRevision->setText(rev); }
    QString result() { return form<frmOK>().LblStato->text(); }
    std::unique_ptr<sim::SimLink> link;
};

TEST_F(Poll, FindsTheDeviceAtItsNonZeroAddress)
{
    link->device->pollingAddress = 5;
    hartRevision(QStringLiteral("7.0"));
    std::vector<int> progress;
    QObject::connect(form<FrmWait>().ProgressBarWait, &QProgressBar::valueChanged,
                     [&](int v) { progress.push_back(v); });
    frmMain &m = form<frmMain>();
    m.CmdPoll->click();

    EXPECT_EQ(result(), QStringLiteral("Field Device found at polling address 5"));
    EXPECT_TRUE(form<frmOK>().isVisible());
    EXPECT_FALSE(form<FrmWait>().isVisible());
    EXPECT_EQ(m.txtPollingAddress->text(), QStringLiteral("5"));
    EXPECT_EQ(m.txtComando->text(), QStringLiteral("0"));
    EXPECT_EQ(m.txtResponseCode->text(), QStringLiteral("00"));
    EXPECT_FALSE(m.txtLongAddress->text().isEmpty()) << "the long address of the device found";
    // Addresses 0 to 4 twice each, then 5 once.
    EXPECT_EQ(link->port->exchanges, 11);
    // Progress in percent of the 64 addresses, after each address.
    const std::vector<int> expected = {1, 3, 4, 6, 7, 9};
    // Percentages are cut to whole numbers: the first address gives 100/64 = 1, the sixth 600/64 =
    // 9. The search stops at address 5, so the bar goes no further.
    EXPECT_EQ(progress, expected);
    EXPECT_FALSE(gAttPolling);
    EXPECT_EQ(form<FrmWait>().lblAttivita->text(), QStringLiteral("Device Polling"));

    // Later commands go to the device found.
    EXPECT_TRUE(SendCommand(13, 0, QString(), 1));
}

TEST_F(Poll, DeviceAnsweringOnItsSecondTryIsFound)
{
    link->device->pollingAddress = 2;
    // One answer is suppressed. The total of 6 is two tries each at 0 and 1, then a silent and an
    // answered try at 2.
    link->device->injectFault({sim::SimFault::NoAnswer, 0, 0, 1});
    hartRevision(QStringLiteral("5.0"));
    form<frmMain>().CmdPoll->click();
    EXPECT_EQ(result(), QStringLiteral("Field Device found at polling address 2"));
    EXPECT_EQ(link->port->exchanges, 6);
}

TEST_F(Poll, NothingFoundSearchesUpToTheRevisionLimitAndPutsTheAddressBack)
{
    struct Case {
        const char *revision;
        // Two tries per address: 32 covers addresses 0 to 15, 128 covers 0 to 63. An empty
        // revision gets the short range.
        int exchanges;
    } cases[] = {{"5.0", 32}, {"", 32}, {"7.0", 128}};
    link->device->pollingAddress = 63;
    // The silence has no end here, so even the 7.0 search, which reaches the device's own address
    // 63, finds nothing.
    link->device->injectFault({sim::SimFault::NoAnswer, 0, -1, -1});
    for (const Case &c : cases) {
        // The cases share one link, so the count starts again for each.
        link->port->exchanges = 0;
        hartRevision(QString::fromLatin1(c.revision));
        frmMain &m = form<frmMain>();
        m.CmdPoll->click();
        EXPECT_EQ(result(), QStringLiteral("No Field Device found")) << c.revision;
        EXPECT_EQ(link->port->exchanges, c.exchanges) << c.revision;
        EXPECT_EQ(m.txtPollingAddress->text(), QStringLiteral("3")) << "the user's address comes back";
        EXPECT_TRUE(m.txtLongAddress->text().isEmpty());
        EXPECT_EQ(form<FrmWait>().ProgressBarWait->value(), 100);
        EXPECT_EQ(m.txtResponseCode->text(), QStringLiteral("FF"));
    }
}

TEST_F(Poll, AbortFromTheWaitWindowEndsTheSearch)
{
    link->device->pollingAddress = 40;
    hartRevision(QStringLiteral("7.0"));
    frmMain &m = form<frmMain>();
    QString addressAtAbort;
    // The search writes each address into this field before trying it, so the click lands inside
    // the running search, ahead of the first exchange at 10.
    auto c = QObject::connect(m.txtPollingAddress, &QLineEdit::textChanged, [&](const QString &t) {
        if (t == QStringLiteral("10")) {
            addressAtAbort = t;
            form<FrmWait>().CmdAbort->click();
        }
    });
    m.CmdPoll->click();
    // The lambda refers to a local of this test, so the connection ends here.
    QObject::disconnect(c);
    EXPECT_EQ(addressAtAbort, QStringLiteral("10"));
    EXPECT_EQ(result(), QStringLiteral("Device Polling aborted"));
    EXPECT_EQ(link->port->exchanges, 20) << "addresses 0 to 9, none at 10";
    EXPECT_EQ(m.txtPollingAddress->text(), QStringLiteral("3"));
    EXPECT_FALSE(gAttPolling);
}

TEST_F(Poll, NoPortDoesNothing)
{
    gPortCom = 0;
    form<frmMain>().CmdPoll->click();
    // The simulated link is still there, so a count of zero shows that gPortCom alone stops the
    // command.
    EXPECT_EQ(link->port->exchanges, 0);
    EXPECT_FALSE(form<frmOK>().isVisible());
    EXPECT_FALSE(form<FrmWait>().isVisible());
}

} // namespace
