// The decoder's frame (common head and end, event blocking, errors) and the
// identity, link, message, tag, clock and assignment answers, fed through
// the packet object as received bytes.
#include "common/ui/forms.h"
#include "common/vb.h"
#include "decode_test_fixture.h"
#include "device/ui/frm_calibration.h"
#include "device/ui/frm_dyn_var.h"
#include "mainwin/ui/frm_about.h"
#include "mainwin/ui/frm_main.h"
#include "params/option_texts.h"
#include "params/sw_version.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// Identity payload: expansion, manufacturer, device type, preambles, HART
// revision, device revision, software, hardware, flags, identifier.
Bytes identity(uint8_t preambles, uint8_t hartRev, uint8_t devRev, uint8_t id0, uint8_t id1, uint8_t id2)
{
    return {254, 0x26, 0x82, preambles, hartRev, devRev, 1, 2, 0, id0, id1, id2};
}

class DecodeResponseTest : public DecodeTest {};

TEST_F(DecodeResponseTest, EveryDecodedAnswerMarksTheLinkAliveAndRestartsTheTimeout)
{
    frmMain &m = form<frmMain>();
    gCommOk = false;
    ASSERT_FALSE(m.TimeTMOutComm->isActive());
    // A command the decoder has no branch for still gets the common head.
    EXPECT_EQ(exchange(134, answerFrame(134, {1, 2})), 0);
    EXPECT_TRUE(gCommOk);
    EXPECT_TRUE(m.TimeTMOutComm->isActive());
    EXPECT_FALSE(gBloccoEventi);

    // A device error answer is not decoded.
    gCommOk = false;
    m.TimeTMOutComm->stop();
    EXPECT_EQ(exchange(7, answerFrame(7, {4}, 64)), 1);
    EXPECT_FALSE(gCommOk);
    EXPECT_FALSE(m.TimeTMOutComm->isActive());
    EXPECT_EQ(m.txtPollingAddress->text(), QString());
}

TEST_F(DecodeResponseTest, EventBlockingIsHeldWhileFillingAndRestoredAfterwards)
{
    // What a change handler of a filled field sees.
    std::vector<bool> seen;
    QObject::connect(form<frmMain>().TDEVVAR(0), &QLineEdit::textChanged, [&] { seen.push_back(gBloccoEventi); });
    gBloccoEventi = false;
    EXPECT_EQ(exchange(3, answerFrame(3, cat({beSingle(12), {57}, beSingle(40), {57}, beSingle(45.5f)}))), 0);
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(gBloccoEventi);

    // A caller that itself holds the flag (a file being read) keeps it.
    gBloccoEventi = true;
    EXPECT_EQ(exchange(3, answerFrame(3, cat({beSingle(12), {57}, beSingle(41), {57}, beSingle(45.5f)}))), 0);
    EXPECT_TRUE(gBloccoEventi);
}

TEST_F(DecodeResponseTest, AnErrorInsideTheDecoderIsReportedByTheExchangeAndReleasesTheFlag)
{
    optionListHooks().setDataCmbCfgParam = [](int16_t, int16_t) { throw VbError(6); };
    gBloccoEventi = false;
    EXPECT_EQ(exchange(133, answerFrame(133, {0, 109, 3}), 109), 9);
    EXPECT_EQ(gPacket->GetErrorCode(), 6);
    EXPECT_FALSE(gBloccoEventi);
}

TEST_F(DecodeResponseTest, IdentityAnswerSetsPreamblesRevisionsAndSerialNumber)
{
    // The HART revision keeps "." whatever the user's decimal separator.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(exchange(0, answerFrame(0, identity(7, 5, 3, 0x00, 0x04, 0xD2))), 0);
    QLocale::setDefault(saved);

    EXPECT_EQ(gPacket->NPreambleTx(), 7);
    EXPECT_EQ(gHartRev, 5);
    frmAbout &about = form<frmAbout>();
    EXPECT_EQ(about.THARTRevision->text(), QStringLiteral("5.0"));
    EXPECT_EQ(about.TDeviceRevision->text(), QStringLiteral("3"));
    frmMain &m = form<frmMain>();
    EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P0001234"));
    EXPECT_EQ(m.TCfg_Param(49)->text(), QStringLiteral("0004D2"));
    EXPECT_EQ(form<FrmCalibration>().TSerialNr->text(), QStringLiteral("1234"));
    EXPECT_EQ(form<FrmCalibration>().LbSerialNr->text(), QStringLiteral(" (0004D2)"));
    // The long address was taken from the same answer.
    EXPECT_EQ(gPacket->GetReqLongAddressByte(0), 0x26);
    EXPECT_EQ(gPacket->GetReqLongAddressByte(4), 0xD2);
}

TEST_F(DecodeResponseTest, IdentityWithoutSerialNumberAndWithANumberAlreadyShown)
{
    EXPECT_EQ(exchange(0, answerFrame(0, identity(5, 7, 1, 0xFF, 0xFF, 0xFF))), 0);
    frmMain &m = form<frmMain>();
    EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P???????"));
    EXPECT_EQ(m.TCfg_Param(49)->text(), QStringLiteral("FFFFFF"));

    // A field that holds a number keeps the serial displays; the rest is set.
    m.TCfg_Param(49)->setText(QStringLiteral("000123"));
    EXPECT_EQ(exchange(0, answerFrame(0, identity(6, 6, 9, 0x00, 0x00, 0x05))), 0);
    EXPECT_EQ(m.TCfg_Param(49)->text(), QStringLiteral("000123"));
    EXPECT_EQ(m.LbSerialNumber->text(), QStringLiteral("P???????"));
    EXPECT_EQ(gPacket->NPreambleTx(), 6);
    EXPECT_EQ(form<frmAbout>().TDeviceRevision->text(), QStringLiteral("9"));
    EXPECT_EQ(form<frmAbout>().THARTRevision->text(), QStringLiteral("6.0"));
}

TEST_F(DecodeResponseTest, PollingAddressAnswers)
{
    QStringList longAddress;
    linkHooks().setLongAddressText = [&](const QString &t) { longAddress << t; };
    EXPECT_EQ(exchange(0, answerFrame(0, identity(5, 7, 1, 1, 2, 3))), 0);
    ASSERT_EQ(longAddress.size(), 1);
    EXPECT_EQ(longAddress[0], QStringLiteral("2682010203"));

    // Writing the polling address forgets the long address.
    EXPECT_EQ(exchange(6, answerFrame(6, {3}), 0, QStringLiteral("3")), 0);
    frmMain &m = form<frmMain>();
    EXPECT_EQ(m.txtPollingAddress->text(), QStringLiteral("3"));
    EXPECT_EQ(longAddress.last(), QString());
    EXPECT_EQ(gPacket->GetReqLongAddressByte(0), 0);

    // Reading the loop configuration, with the warning response code 8.
    EXPECT_EQ(exchange(7, answerFrame(7, {12, 1}, 8)), 0);
    EXPECT_EQ(m.txtPollingAddress->text(), QStringLiteral("12"));
}

TEST_F(DecodeResponseTest, MessageNeedsItsFullLength)
{
    const QString text = QStringLiteral("VALVE 12 ON LINE 4 SECTION B 777");
    ASSERT_EQ(text.size(), 32);
    const Bytes bytes = packed(text);
    ASSERT_EQ(bytes.size(), 24u);
    frmMain &m = form<frmMain>();

    // 25 data bytes: one short.
    EXPECT_EQ(exchange(12, answerFrame(12, Bytes(bytes.begin(), bytes.end() - 1))), 0);
    EXPECT_EQ(m.txtHARTMessage->text(), QString());

    EXPECT_EQ(exchange(17, answerFrame(17, bytes)), 0);
    EXPECT_EQ(m.txtHARTMessage->text(), text);
    EXPECT_EQ(m.LbMessage->text(), text);
}

TEST_F(DecodeResponseTest, TagDescriptorAndDate)
{
    const Bytes payload = cat({packed(QStringLiteral("PV-101 A")), packed(QStringLiteral("FEED WATER VALVE")), {24, 6, 125}});
    ASSERT_EQ(payload.size(), 21u);
    frmMain &m = form<frmMain>();

    // One byte short of the date: nothing.
    EXPECT_EQ(exchange(13, answerFrame(13, Bytes(payload.begin(), payload.end() - 1))), 0);
    EXPECT_EQ(m.txtHARTTag->text(), QString());
    EXPECT_EQ(m.txtHARTDate->text(), QString());

    EXPECT_EQ(exchange(18, answerFrame(18, payload)), 0);
    EXPECT_EQ(m.txtHARTTag->text(), QStringLiteral("PV-101 A"));
    EXPECT_EQ(m.LbTag->text(), QStringLiteral("PV-101 A"));
    EXPECT_EQ(m.txtHARTDesc->text(), QStringLiteral("FEED WATER VALVE"));
    EXPECT_EQ(m.LbDesc->text(), QStringLiteral("FEED WATER VALVE"));
    EXPECT_EQ(m.txtHARTDate->text(), QStringLiteral("06/24/2025"));
}

TEST_F(DecodeResponseTest, DeviceClock)
{
    frmMain &m = form<frmMain>();
    m.TxtDate->setVisible(false);
    m.CmdSendDate->setVisible(false);
    EXPECT_EQ(exchange(90, answerFrame(90, {31, 12, 120, 0x00, 0x00, 0x7D, 0x00})), 0);
    EXPECT_EQ(m.TxtDate->text(), QStringLiteral("12/31/2020"));
    EXPECT_EQ(m.txtTime->text(), QStringLiteral("00:00:01"));
    EXPECT_FALSE(m.TxtDate->isHidden());
    EXPECT_FALSE(m.txtTime->isHidden());
    EXPECT_FALSE(m.CmdSendDate->isHidden());

    // 10 800 000 units of 8 ms round to 86400 s.
    EXPECT_EQ(exchange(90, answerFrame(90, {1, 1, 100, 0xA4, 0xCB, 0x80, 0x00})), 0);
    EXPECT_EQ(m.txtTime->text(), QStringLiteral("24:00:00"));
    // 465438 units: 3723.504 s, shown rounded to the second.
    EXPECT_EQ(exchange(90, answerFrame(90, {1, 1, 100, 0x07, 0x1A, 0x1E, 0x00})), 0);
    EXPECT_EQ(m.txtTime->text(), QStringLiteral("01:02:04"));
}

TEST_F(DecodeResponseTest, DynamicVariableAssignmentReachesItsWindow)
{
    EXPECT_EQ(exchange(50, answerFrame(50, {0, 1, 6, 9})), 0);
    frmDynVar &w = form<frmDynVar>();
    EXPECT_EQ(w.lbActual(0)->text(), QStringLiteral("ActPos"));
    EXPECT_EQ(w.lbActual(1)->text(), QStringLiteral("ReqPos"));
    EXPECT_EQ(w.lbActual(2)->text(), QStringLiteral("TE"));
    EXPECT_EQ(w.lbActual(3)->text(), QStringLiteral("Unknown"));
}

// Answers too short for their layout: the head still runs (the device did
// answer), but no field, store or window changes and nothing is read past
// the received bytes.
TEST_F(DecodeResponseTest, ShortAnswersChangeNothing)
{
    gDevVar.fill(-99);
    frmMain &m = form<frmMain>();
    const uint8_t preambles = gPacket->NPreambleTx();
    gTipoGrafico = 2;
    gNumPuntiFix = 7;

    struct Case {
        uint8_t cmd;
        Bytes payload;
    };
    const std::vector<Case> cases{
        {0, {254, 0x26, 0x82, 9, 7, 1, 1, 2, 0, 0, 0}}, // identifier cut
        {3, cat({beSingle(12), {57}, beSingle(40)})}, // no secondary variable
        {6, {}},
        {7, {}},
        {33, {0, 57, 0x42, 0x20}},                    // a cut slot
        {48, {1, 0, 0x80, 0x12}},                     // no input/output byte
        {90, {31, 12, 120, 0, 0}},
        {129, cat({be16(17), {0x41, 0x20}})},         // value cut
        {131, be16(60)},                               // no value
        {131, {0}},                                    // code cut
        {133, be16(109)},                              // no byte
        {135, cat({be16(165), Bytes(11, 0x41)})},     // text cut
        {160, cat({be16(700), be16(100), be16(200)})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cmd);
        gCommOk = false;
        // A parameter read asks for the code its answer names.
        const int32_t code = c.cmd >= 129 && c.cmd <= 135 && c.payload.size() >= 2 ? c.payload[0] << 8 | c.payload[1]
                             : c.cmd >= 129                                           ? 17
                                                                                      : 0;
        EXPECT_EQ(exchange(c.cmd, answerFrame(c.cmd, c.payload), code, c.cmd == 6 ? QStringLiteral("3") : QString()), 0);
        EXPECT_TRUE(gCommOk);
    }
    EXPECT_EQ(port->requests.size(), cases.size()); // no restart of fast capture
    for (float v : gDevVar)
        EXPECT_EQ(v, -99.0f);
    EXPECT_EQ(m.TDEVVAR(0)->text(), QString());
    EXPECT_EQ(gPacket->NPreambleTx(), preambles);
    EXPECT_EQ(gNumPuntiFix, 7);
    EXPECT_EQ(m.txtPollingAddress->text(), QString());
    EXPECT_EQ(m.TCfg_Param(0)->text(), QString());
    EXPECT_EQ(m.TCfg_Param(7)->text(), QString());
    EXPECT_EQ(m.TCfg_Param(86)->text(), QString());
    EXPECT_EQ(m.TxtInfo_uiStatus03->toPlainText(), QString());
    EXPECT_EQ(m.TxtDate->text(), QString());
    EXPECT_EQ(m.LbSerialNumber->text(), QString());
    EXPECT_EQ(form<frmAbout>().THARTRevision->text(), QString());
    EXPECT_EQ(DeviceSWVersionText(), QString());
    EXPECT_FALSE(gBloccoEventi);
}

} // namespace
