// The HART panel: identity fields open the text dialog (reading the
// identity first when a field is empty), the texts are written in packed
// ASCII and read back from the simulated positioner, the polling address
// dialog follows the HART revision and the send/receive mode is stored.
#include "common/app_paths.h"
#include "common/ui/forms.h"
#include "link/ui/decode_response.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_main.h"
#include "params/sw_version.h"
#include "params/ui/frm_send_par.h"
#include "params/ui/frm_send_str.h"
#include "sim/sim_link.h"
#include "test_support.h"

#include <QSettings>

namespace {

using HartIdentTest = NmqzTest;

// Calls the four click handlers directly and inspects the text dialog each one prepares. All
// fields are filled first, because an empty one would make the handler read from the device before
// it opens the dialog.
TEST_F(HartIdentTest, IdentityFieldsSetUpTheTextDialog)
{
    // Created before any handler runs, so that commands go to the simulated device, whose request
    // list later shows what was sent.
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    w.txtHARTMessage->setText(QStringLiteral("HELLO"));
    w.txtHARTTag->setText(QStringLiteral("TAG1"));
    w.txtHARTDesc->setText(QStringLiteral("DESC"));
    w.txtHARTDate->setText(QStringLiteral("12/14/2026"));
    // One row per field: the handler, then what the dialog must hold afterwards. The command and
    // parameter say what a later send will write, while type and length describe the text it may
    // accept.
    struct Case {
        void (frmMain::*commit)();
        const char *name;
        int16_t cmd;
        int32_t par;
        int16_t type, maxLen;
        const char *text;
    };
    // In HART, command 17 writes the message, and command 18 writes tag, descriptor and date
    // together, so the parameter 1, 2 or 3 tells which of the three is being edited. The text
    // lengths 32, 8 and 16 are multiples of four because packed ASCII puts four characters into
    // three bytes.
    const Case cases[] = {
        {&frmMain::txtHARTMessage_MouseUp, "Message", 17, 0, 1, 32, "HELLO"},
        {&frmMain::txtHARTTag_MouseUp, "Tag", 18, 1, 1, 8, "TAG1"},
        {&frmMain::txtHARTDesc_MouseUp, "Descriptor", 18, 2, 1, 16, "DESC"},
        {&frmMain::txtHARTDate_MouseUp, "Date [mm/dd/yyyy]", 18, 3, 2, 10, "12/14/2026"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (w.*c.commit)();
        // form() hands back the same dialog each time, so every row must overwrite all that the
        // row before it left there.
        FrmSendStr &d = form<FrmSendStr>();
        EXPECT_EQ(d.LbNomePar->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(d.HARTsetcmd, c.cmd);
        EXPECT_EQ(d.HARTparcmd, c.par);
        EXPECT_EQ(d.StrType, c.type);
        EXPECT_EQ(d.MaxStrLen, c.maxLen);
        EXPECT_EQ(d.TStrGen->text(), QString::fromLatin1(c.text));
        EXPECT_FALSE(d.LbErr->isVisibleTo(&d));
    }
    // All fields filled: nothing was read.
    EXPECT_TRUE(link.device->requests.empty());
}

// Shows that the handlers fetch what is missing before they open the dialog, and that the field
// clicked need not be the empty one.
TEST_F(HartIdentTest, EmptyFieldsAreReadFirst)
{
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    w.txtHARTTag->setText(QStringLiteral("TAG1"));
    w.txtHARTDesc->setText(QStringLiteral("DESC"));
    w.txtHARTMessage->setText(QStringLiteral("HELLO"));
    w.txtHARTDate->clear();
    w.txtHARTTag_MouseUp();
    // The tag itself is filled and only the date is empty, yet command 13 is sent. The three items
    // are written together, so a missing one has to be known before any of them can be changed.
    EXPECT_EQ(link.commands().back(), 13);
    // Forgets the first read, so the command found below can only come from the click on the
    // message.
    link.device->requests.clear();
    w.txtHARTMessage->clear();
    w.txtHARTMessage_MouseUp();
    EXPECT_EQ(link.commands().back(), 12);
    EXPECT_EQ(form<FrmSendStr>().MaxStrLen, 32);
}

TEST_F(HartIdentTest, IdentityIsWrittenPackedAndReadBack)
{
    sim::SimLink link;
    installAnswerDecoder(); // the echoes keep the fields up to date
    frmMain &w = form<frmMain>();
    w.txtHARTMessage->setText(QStringLiteral("OLD MESSAGE"));
    w.txtHARTTag->setText(QStringLiteral("VALVE1"));
    w.txtHARTDesc->setText(QStringLiteral("NMQZ SIMULATOR"));
    w.txtHARTDate->setText(QStringLiteral("12/14/2026"));

    w.txtHARTTag_MouseUp();
    // The lower case is deliberate: packed ASCII has six bits per character and no small letters,
    // so the device must end up with capitals.
    form<FrmSendStr>().TStrGen->setText(QStringLiteral("fcv-101"));
    form<FrmSendStr>().CmdInvia_Click();
    // Seven characters are padded with one space to the fixed tag length of eight.
    EXPECT_EQ(link.device->tag, QStringLiteral("FCV-101 "));
    EXPECT_EQ(link.device->descriptor, QStringLiteral("NMQZ SIMULATOR  ")); // the other items kept
    // The bytes are day, month and year minus 1900, so 12/14/2026 becomes 14, 12 and 126.
    EXPECT_EQ(link.device->date, (std::array<uint8_t, 3>{14, 12, 126}));

    w.txtHARTDesc_MouseUp();
    form<FrmSendStr>().TStrGen->setText(QStringLiteral("Feed pump valve"));
    form<FrmSendStr>().CmdInvia_Click();
    EXPECT_EQ(link.device->descriptor, QStringLiteral("FEED PUMP VALVE "));

    w.txtHARTDate_MouseUp();
    // 2024 is a leap year, so the check of the typed date has to accept February 29.
    form<FrmSendStr>().TStrGen->setText(QStringLiteral("02/29/2024"));
    form<FrmSendStr>().CmdInvia_Click();
    EXPECT_EQ(link.device->date, (std::array<uint8_t, 3>{29, 2, 124}));

    w.txtHARTMessage_MouseUp();
    form<FrmSendStr>().TStrGen->setText(QStringLiteral("Serviced 2024"));
    form<FrmSendStr>().CmdInvia_Click();
    EXPECT_EQ(link.device->message.trimmed(), QStringLiteral("SERVICED 2024"));

    // Read back from the device into the fields.
    w.txtHARTTag->clear();
    // Emptied so that the texts compared below must come from the device's answers and not from
    // the earlier edits.
    w.txtHARTMessage->clear();
    w.txtHARTDate->clear();
    link.device->requests.clear();
    EXPECT_TRUE(SendCommand(13, 0, QString(), 5));
    EXPECT_TRUE(SendCommand(12, 0, QString(), 5));
    // Exactly one request for each call, in this order: a repeated or additional read would fail.
    EXPECT_EQ(link.commands(), (std::vector<int>{13, 12}));
    EXPECT_EQ(w.txtHARTTag->text().trimmed(), QStringLiteral("FCV-101"));
    EXPECT_EQ(w.txtHARTDesc->text().trimmed(), QStringLiteral("FEED PUMP VALVE"));
    // The way back from the bytes 29, 2 and 124: the year gets its 1900 again and the month goes
    // first.
    EXPECT_EQ(w.txtHARTDate->text(), QStringLiteral("02/29/2024"));
    EXPECT_EQ(w.txtHARTMessage->text().trimmed(), QStringLiteral("SERVICED 2024"));
}

// Covers the upper limit of the address and the two ways the dialog can finish: changing the field
// alone or preparing a device command.
TEST_F(HartIdentTest, PollingAddressDialogFollowsRevisionAndLink)
{
    sim::SimLink link;
    frmMain &w = form<frmMain>();
    w.txtPollingAddress->setText(QStringLiteral("0"));
    const struct {
        // HART revisions up to 5 allow polling addresses 0 to 15, and revision 6 widened the range
        // to 63. The rows 5 and 6 lie on either side of that step.
        uint8_t rev;
        double limSup;
    } revs[] = {{5, 15}, {6, 63}, {7, 63}};
    for (const auto &r : revs) {
        gHartRev = r.rev;
        w.txtPollingAddress_MouseUp();
        EXPECT_EQ(form<FrmSendPar>().LimSup, r.limSup) << int(r.rev);
        EXPECT_EQ(form<FrmSendPar>().LbNomePar->text(), QStringLiteral("Polling Address"));
    }
    // Without a long address only the field changes.
    w.txtLongAddress->clear();
    w.txtPollingAddress_MouseUp();
    FrmSendPar &d = form<FrmSendPar>();
    // With -1 as the command there is nothing to send, and parameter 6 marks the polling address
    // instead. Once a long address is known, the 6 moves to the command and the parameter is 0.
    EXPECT_EQ(d.HARTsetcmd, -1);
    EXPECT_EQ(d.HARTparcmd, 6);
    d.TParGen->setText(QStringLiteral("3"));
    d.CmdInvia_Click();
    EXPECT_EQ(w.txtPollingAddress->text(), QStringLiteral("3"));
    // The list is still empty after the three revision rows too, so opening this dialog never
    // reads from the device.
    EXPECT_TRUE(link.device->requests.empty());

    // With the device identified the address is written with command 6.
    w.txtPollingAddress->setText(QStringLiteral("0"));
    w.txtLongAddress->setText(QStringLiteral("26 51 12 34 56"));
    w.txtPollingAddress_MouseUp();
    EXPECT_EQ(form<FrmSendPar>().HARTsetcmd, 6);
    EXPECT_EQ(form<FrmSendPar>().HARTparcmd, 0);
}

TEST_F(HartIdentTest, SendReceiveModeIsStored)
{
    frmMain &w = form<frmMain>();
    w.CmbHARTMode->clear();
    // Adding to an empty combo box makes the first entry current, so selecting entry 1 next is a
    // real change and gets stored.
    w.CmbHARTMode->addItems({QStringLiteral("Time Management"), QStringLiteral("Time Management (Performance)")});
    w.CmbHARTMode->setCurrentIndex(1);
    // The stored text is the index with a space in front, and the comparison is exact. Code that
    // reads the setting has to cope with that space.
    EXPECT_EQ(appSettings()->value(QStringLiteral("HART/SendReceiveMode")).toString(), QStringLiteral(" 1"));
    w.CmbHARTMode->setCurrentIndex(0);
    EXPECT_EQ(appSettings()->value(QStringLiteral("HART/SendReceiveMode")).toString(), QStringLiteral(" 0"));
    // Filling the list does not overwrite the stored choice.
    appSettings()->setValue(QStringLiteral("HART/SendReceiveMode"), QStringLiteral(" 1"));
    // Clearing moves the current index to -1 and adding an entry moves it to 0. Neither change may
    // reach the store, or the user's choice would be lost each time the list is built.
    w.CmbHARTMode->clear();
    w.CmbHARTMode->addItem(QStringLiteral("Time Management"));
    EXPECT_EQ(appSettings()->value(QStringLiteral("HART/SendReceiveMode")).toString(), QStringLiteral(" 1"));
}

} // namespace
