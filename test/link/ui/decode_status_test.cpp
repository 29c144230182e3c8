// Dynamic variables (command 3), device variables (33) and the additional
// status (48).
#include "common/ui/forms.h"
#include "decode_test_fixture.h"
#include "mainwin/ui/frm_main.h"
#include "params/sw_version.h"

#include <QLineEdit>

namespace {

class DecodeStatusTest : public DecodeTest {
protected:
    QStringList calls;
    double clock = 100;

    void SetUp() override
    {
        DecodeTest::SetUp();
        DecoderHooks &h = decoderHooks();
        h.setDevVar = [this](int16_t n, float v) { calls << QStringLiteral("SetDevVar %1 %2").arg(n).arg(double(v)); };
        h.setElabVar = [this](int16_t n, double v) { calls << QStringLiteral("SetElabVar %1 %2").arg(n).arg(v); };
        h.decodeLatchedStatus0 = [this](int32_t s) { calls << QStringLiteral("LatchedStatus0 %1").arg(s); };
        h.decodeInstErrors = [this](int32_t s) { calls << QStringLiteral("InstErrors %1").arg(s); };
        h.decodeLatchedErrors = [this](int32_t s) { calls << QStringLiteral("LatchedErrors %1").arg(s); };
        h.decodeStatusBytes = [this](uint8_t a, uint8_t b) { calls << QStringLiteral("StatusBytes %1 %2").arg(a).arg(b); };
        h.secondsSinceMidnight = [this] { return clock; };
    }

    Bytes dynVars(float current, float primary, float secondary)
    {
        return cat({beSingle(current), {57}, beSingle(primary), {57}, beSingle(secondary), {7}, beSingle(3)});
    }
    Bytes slot(uint8_t code, uint8_t unit, float v) { return cat({{code, unit}, beSingle(v)}); }
};

TEST_F(DecodeStatusTest, DynamicVariablesAndTheHistoryTimeBase)
{
    EXPECT_EQ(exchange(3, answerFrame(3, dynVars(12, 40, 45.5f))), 0);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("SetDevVar 2 12"), QStringLiteral("SetDevVar 0 40"),
                                  QStringLiteral("SetDevVar 1 45.5"), QStringLiteral("SetElabVar 0 5.5")}));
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
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(3, 7, 1.5f), slot(4, 6, 20), slot(5, 7, 0.5f)})), 3), 0);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("SetDevVar 3 1.5"), QStringLiteral("SetElabVar 1 1.5"),
                                  QStringLiteral("SetDevVar 5 0.5")}));

    // Request of two codes (6 and 7): two slots only, although three came;
    // temperature only in degrees Celsius, variable 7 in any unit.
    calls.clear();
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(6, 32, 21.5f), slot(7, 99, 3), slot(0, 57, 50)})), 6), 0);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("SetDevVar 6 21.5"), QStringLiteral("SetDevVar 7 3")}));
    calls.clear();
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(6, 33, 70), slot(7, 0, 1)})), 6), 0);
    EXPECT_EQ(calls, QStringList{QStringLiteral("SetDevVar 7 1")});

    // Codes 0, 1, 2: the deviation uses the stored actual position.
    calls.clear();
    gDevVar[0] = 40;
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(0, 57, 40), slot(1, 57, 42.25f), slot(2, 39, 8)})), 0), 0);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("SetDevVar 0 40"), QStringLiteral("SetDevVar 1 42.25"),
                                  QStringLiteral("SetElabVar 0 2.25"), QStringLiteral("SetDevVar 2 8")}));

    // An answer that ends inside its second slot decodes the first only.
    calls.clear();
    EXPECT_EQ(exchange(33, answerFrame(33, cat({slot(3, 7, 2), {4, 7, 0x40}})), 3), 0);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("SetDevVar 3 2"), QStringLiteral("SetElabVar 1 2")}));
}

TEST_F(DecodeStatusTest, AdditionalStatusInBothLayouts)
{
    frmMain &m = form<frmMain>();
    const Bytes status{0x01, 0x00, 0x80, 0x12, 0x34, 0, 0};

    gDeviceSWVersion.Family = FamilyQZ;
    gHartRev = 7;
    EXPECT_EQ(exchange(48, answerFrame(48, status)), 0);
    EXPECT_EQ(m.TCfg_Param(86)->text(), QStringLiteral("0001"));
    EXPECT_EQ(m.TCfg_Param(87)->text(), QStringLiteral("0000"));
    EXPECT_EQ(m.TCfg_Param(88)->text(), QStringLiteral("0080"));
    EXPECT_EQ(m.TCfg_Param(89)->text(), QStringLiteral("3412"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("LatchedStatus0 1"), QStringLiteral("InstErrors 0"),
                                  QStringLiteral("LatchedErrors 128"), QStringLiteral("StatusBytes 18 52")}));

    // A QZ device below HART revision 7 sends the two bytes the other way.
    calls.clear();
    gHartRev = 5;
    EXPECT_EQ(exchange(48, answerFrame(48, status)), 0);
    EXPECT_EQ(m.TCfg_Param(89)->text(), QStringLiteral("1234"));
    EXPECT_EQ(calls.last(), QStringLiteral("StatusBytes 52 18"));
}

} // namespace
