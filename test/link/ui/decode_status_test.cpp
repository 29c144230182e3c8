// Dynamic variables (command 3), device variables (33) and the additional
// status (48).
#include "common/ui/forms.h"
#include "decode_test_fixture.h"
#include "device/ui/frm_setup_n_supply_press.h"
#include "mainwin/ui/frm_main.h"
#include "params/sw_version.h"

#include <QLineEdit>

namespace {

class DecodeStatusTest : public DecodeTest {
protected:
    double clock = 100;

    void SetUp() override
    {
        DecodeTest::SetUp();
        decoderHooks().secondsSinceMidnight = [this] { return clock; };
    }

    Bytes dynVars(float current, float primary, float secondary)
    {
        return cat({beSingle(current), {57}, beSingle(primary), {57}, beSingle(secondary), {7}, beSingle(3)});
    }
    Bytes slot(uint8_t code, uint8_t unit, float v) { return cat({{code, unit}, beSingle(v)}); }
    static QString shown(int n) { return form<frmMain>().TDEVVAR(n)->text(); }
    // Marks every device variable as not received.
    static void forget()
    {
        gDevVar.fill(-99);
        for (int n = 0; n < 8; ++n)
            form<frmMain>().TDEVVAR(n)->clear();
        form<frmMain>().TELABVAR(0)->clear();
        form<FrmSetupNSupplyPress>().TELABVAR(1)->clear();
    }
};

TEST_F(DecodeStatusTest, DynamicVariablesAndTheHistoryTimeBase)
{
    EXPECT_EQ(exchange(3, answerFrame(3, dynVars(12, 40, 45.5f))), 0);
    EXPECT_EQ(gDevVar[2], 12.0f);
    EXPECT_EQ(gDevVar[0], 40.0f);
    EXPECT_EQ(gDevVar[1], 45.5f);
    EXPECT_EQ(shown(0), QStringLiteral("40.00"));
    EXPECT_EQ(shown(1), QStringLiteral("45.50"));
    EXPECT_EQ(shown(2), QStringLiteral("12.00"));
    EXPECT_EQ(form<frmMain>().TELABVAR(0)->text(), QStringLiteral("5.50"));
    EXPECT_EQ(gActPosition, 40.0f);
    EXPECT_EQ(gReqPosition, 45.5f);
    EXPECT_EQ(gT0Storico, 100.0f);
    EXPECT_EQ(gTempoStorico, 0.0f);

    clock = 101.5;
    EXPECT_EQ(exchange(3, answerFrame(3, dynVars(12, 40, 45.5f))), 0);
    EXPECT_EQ(gTempoStorico, 1500.0f);

    // After midnight the time base starts anew instead of going negative.
    clock = 2;
    EXPECT_EQ(exchange(3, answerFrame(3, dynVars(12, 40, 45.5f))), 0);
    EXPECT_EQ(gT0Storico, 2.0f);
    EXPECT_EQ(gTempoStorico, 0.0f);
}

TEST_F(DecodeStatusTest, DeviceVariablesBySlotAndUnit)
{
    // Request of the codes 3, 4, 5; the second slot carries psi (6).
    forget();
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(3, 7, 1.5f), slot(4, 6, 20), slot(5, 7, 0.5f)})), 3), 0);
    EXPECT_EQ(gDevVar[3], 1.5f);
    EXPECT_EQ(gDevVar[4], -99.0f);
    EXPECT_EQ(gDevVar[5], 0.5f);
    EXPECT_EQ(shown(3), QStringLiteral("1.50"));
    EXPECT_EQ(shown(4), QString());
    EXPECT_EQ(form<FrmSetupNSupplyPress>().TELABVAR(1)->text(), QStringLiteral("1.5"));

    // Request of two codes (6 and 7): two slots only, although three came;
    // temperature only in degrees Celsius, variable 7 in any unit.
    forget();
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(6, 32, 21.5f), slot(7, 99, 3), slot(0, 57, 50)})), 6), 0);
    EXPECT_EQ(shown(6), QStringLiteral("21.5"));
    EXPECT_EQ(gDevVar[7], 3.0f);
    EXPECT_EQ(gDevVar[0], -99.0f);
    forget();
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(6, 33, 70), slot(7, 0, 1)})), 6), 0);
    EXPECT_EQ(gDevVar[6], -99.0f);
    EXPECT_EQ(gDevVar[7], 1.0f);

    // Codes 0, 1, 2: the deviation uses the actual position just stored.
    forget();
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(0, 57, 40), slot(1, 57, 42.25f), slot(2, 39, 8)})), 0), 0);
    EXPECT_EQ(gDevVar[0], 40.0f);
    EXPECT_EQ(gDevVar[1], 42.25f);
    EXPECT_EQ(gDevVar[2], 8.0f);
    EXPECT_EQ(form<frmMain>().TELABVAR(0)->text(), QStringLiteral("2.25"));

    // An answer that ends inside its second slot decodes the first only.
    forget();
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(3, 7, 2), {4, 7, 0x40}})), 3), 0);
    EXPECT_EQ(gDevVar[3], 2.0f);
    EXPECT_EQ(gDevVar[4], -99.0f);
}

TEST_F(DecodeStatusTest, AdditionalStatusInBothLayouts)
{
    frmMain &m = form<frmMain>();
    // Latched status 0x01, no instantaneous error, latched error 0x80,
    // then the two bytes 0x12 and 0x34.
    const Bytes status{0x01, 0x00, 0x80, 0x12, 0x34, 0, 0};

    gDeviceSWVersion.Family = FamilyQZ;
    gHartRev = 7;
    EXPECT_EQ(exchange(48, answerFrame(48, status)), 0);
    EXPECT_EQ(m.TCfg_Param(86)->text(), QStringLiteral("0001"));
    EXPECT_EQ(m.TCfg_Param(87)->text(), QStringLiteral("0000"));
    EXPECT_EQ(m.TCfg_Param(88)->text(), QStringLiteral("0080"));
    EXPECT_EQ(m.TCfg_Param(89)->text(), QStringLiteral("3412"));
    QString text = m.TxtInfo_uiStatus03->toPlainText();
    const auto latched0 = text.indexOf(QStringLiteral("Error [latched] - user configuration has been reset"));
    const auto latchedErr = text.indexOf(QStringLiteral("Fail freeze due to position/sensor error"));
    EXPECT_GE(latched0, 0);
    EXPECT_GT(latchedErr, latched0);
    // Operating status 0x12, input/output status 0x34 (output 1 on).
    EXPECT_TRUE(text.contains(QStringLiteral("Status - the DP clamp is active")));
    EXPECT_TRUE(text.contains(QStringLiteral("Status - Digital Out 1 is on")));
    EXPECT_FALSE(text.contains(QStringLiteral("Status - Digital In 2 is on")));
    EXPECT_NE(m.ShDigOut(1)->fillColor(), m.ShDigOut(2)->fillColor());

    // A QZ device below HART revision 7 sends the two bytes the other way.
    gHartRev = 5;
    EXPECT_EQ(exchange(48, answerFrame(48, status)), 0);
    EXPECT_EQ(m.TCfg_Param(89)->text(), QStringLiteral("1234"));
    text = m.TxtInfo_uiStatus03->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Status - Digital In 2 is on")));
    EXPECT_FALSE(text.contains(QStringLiteral("Status - Digital Out 1 is on")));
    EXPECT_NE(m.ShDigIn(1)->fillColor(), m.ShDigIn(2)->fillColor());
    EXPECT_EQ(m.ShDigOut(1)->fillColor(), m.ShDigOut(2)->fillColor());
}

} // namespace
