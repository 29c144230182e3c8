// The text and date entry dialog: the form checks of every kind and the
// data handed to the device command.
#include "common/ui/forms.h"
#include "params/ui/frm_send_str.h"
#include "sim/sim_link.h"
#include "test_support.h"

namespace {

class SendStrTest : public NmqzTest {
protected:
    // Loads the dialog with one entry to check. The type selects the rules: 0 is text padded to a
    // fixed length, 1 text up to a maximum length, 2 a date, 3 a time and 4 a date with time.
    FrmSendStr &setUp(int16_t type, int16_t maxLen, int16_t cmd, int32_t par, const QString &text)
    {
        FrmSendStr &d = form<FrmSendStr>();
        d.LbErr->setVisible(false);
        d.StrType = type;
        d.MaxStrLen = maxLen;
        d.HARTsetcmd = cmd;
        d.HARTparcmd = par;
        d.TStrGen->setText(text);
        return d;
    }
};

TEST_F(SendStrTest, RefusedTextsKeepTheDialogOpen)
{
    sim::SimLink link;
    struct Case {
        int16_t type, maxLen;
        const char *text;
        const char *error;
    };
    // A date or time of the wrong length gets the message about the format, and one of the right
    // length with wrong content the message about validity: "1:00:00" has seven characters, while
    // "24:00:00" has eight but no such hour.
    const Case cases[] = {
        {1, 8, "", "Parameter is not defined"},
        {2, 10, "", "Parameter is not defined"},
        {1, 8, "VALVE1234", "Max String Lenght is: 8"},
        {2, 10, "12/31/20", "Valid date format is mm/dd/yyyy"},
        {2, 10, "02/30/2020", "Date is not valid (mm/dd/yyyy)"},
        {2, 10, "12-31-2020", "Date is not valid (mm/dd/yyyy)"},
        {2, 10, "13/01/2020", "Date is not valid (mm/dd/yyyy)"},
        {2, 10, "12/31/1899", "Date is not valid (mm/dd/yyyy)"}, // the device keeps years 1900..2155
        {3, 8, "24:00:00", "Time is not valid (hh:mm:ss)"},
        {3, 8, "1:00:00", "Valid time format is hh:mm:ss"},
        {4, 19, "12/31/2020 23:59", "Valid date & time format is mm/dd/yyyy hh:mm:ss"}, // one ampersand shown
        {4, 19, "12-31-2020 23:59:59", "Date & time is not valid (mm/dd/yyyy hh:mm:ss)"},
        {4, 19, "12/31/2020 23.59:59", "Date & time is not valid (mm/dd/yyyy hh:mm:ss)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FrmSendStr &d = setUp(c.type, c.maxLen, 18, 1, QString::fromLatin1(c.text));
        d.CmdInvia_Click();
        EXPECT_TRUE(d.LbErr->isVisibleTo(&d));
        EXPECT_EQ(d.LbErr->text(), QString::fromLatin1(c.error));
        EXPECT_TRUE(formLoaded<FrmSendStr>());
        unloadForm<FrmSendStr>();
    }
    // The list is not cleared between cases, so one check covers them all.
    EXPECT_TRUE(link.device->requests.empty());
}

TEST_F(SendStrTest, AcceptedTextsAreSentAndTheDialogUnloads)
{
    sim::SimLink link;
    // Fixed length: padded to the length, also in the field.
    FrmSendStr &d = setUp(0, 8, 18, 1, QStringLiteral("ABC"));
    QString sent;
    link.device->setHandler(18, [&sent](sim::SimDevice &, const sim::SimRequest &r) {
        // Packed ASCII uses six bits a character, so the eight characters fill exactly six bytes.
        sent = sim::unpackAscii(r.data.data(), 6);
        return sim::SimAnswer{0, r.data, false};
    });
    d.CmdInvia_Click();
    EXPECT_EQ(d.TStrGen->text(), QStringLiteral("ABC     ")); // destroyed only by the event loop
    EXPECT_EQ(sent, QStringLiteral("ABC     "));
    EXPECT_FALSE(formLoaded<FrmSendStr>());

    // A date and time becomes the ten clock bytes of command 89.
    std::vector<uint8_t> clock;
    link.device->setHandler(89, [&clock](sim::SimDevice &, const sim::SimRequest &r) {
        clock = r.data;
        return sim::SimAnswer{0, r.data, false};
    });
    setUp(4, 19, 89, 0, QStringLiteral("12/31/2020 23:59:59")).CmdInvia_Click();
    // After the leading 1 come day, month and year minus 1900 (2020 gives 120). The time is
    // counted in 1/32 ms since midnight, high byte first: 86399 s * 32000 = 2764768000 =
    // 0xA4CB0300. Two zero bytes complete the ten.
    EXPECT_EQ(clock, (std::vector<uint8_t>{1, 31, 12, 120, 0xA4, 0xCB, 0x03, 0, 0, 0}));

    // Cancel sends nothing.
    link.device->requests.clear();
    setUp(1, 8, 18, 1, QStringLiteral("X")).CmdAnnulla_Click();
    EXPECT_FALSE(formLoaded<FrmSendStr>());
    EXPECT_TRUE(link.device->requests.empty());
}

} // namespace
