// With the window side installed, answers decoded by the device link land
// in the main window's status box, lamps and device-variable rows.
#include "link/ui/decode_test_fixture.h"
#include "common/ui/forms.h"
#include "mainwin/ui/frm_main.h"
#include "params/cal_messages.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/ui/option_lists_ui.h"
#include "params/ui/params_ui.h"

namespace {

class ParamsUiDecoder : public DecodeTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the parameter windows are installed on top of it before
        // a test sends its first answer.
        DecodeTest::SetUp();
        InstallParamsWindows();
    }
};

} // namespace

TEST_F(ParamsUiDecoder, StatusAnswerFillsTheStatusBoxAndLamps)
{
    frmMain &m = form<frmMain>();
    gDeviceSWVersion.Family = FamilyQZ;
    gHartRev = 7;
    // Latched 0x40, instantaneous 0x04, latched errors 0x05, operating 0x20,
    // inputs/outputs 0x05 (digital in 1 and out 1).
    EXPECT_EQ(exchange(48, answerFrame(48, Bytes{0x40, 0x04, 0x05, 0x20, 0x05, 0, 0})), 0);
    // Lines follow the order of the bytes in the answer. Bit 2 is set in both error bytes, 0x04
    // and 0x05, yet it appears once, as instantaneous; the latched byte adds only its bit 0, "too
    // close physical limits".
    EXPECT_EQ(m.TxtInfo_uiStatus03->toPlainText(),
              QStringLiteral("Error [latched] - system is uncalibrated\n"
                             "Error [instantaneous] - DP sensor out of range\n"
                             "Error [latched] - too close physical limits\n"
                             "Status - system not in service\n"
                             "Status - Digital In 1 is on\n"
                             "Status - Digital Out 1 is on\n"));
    EXPECT_EQ(m.ShDigIn(1)->fillColor(), QColor(0, 255, 0));
    EXPECT_EQ(m.ShDigIn(2)->fillColor(), QColor(0, 0, 0));
    EXPECT_EQ(m.ShDigOut(1)->fillColor(), QColor(255, 255, 0));
    EXPECT_EQ(m.ShDigOut(2)->fillColor(), QColor(0, 0, 0));
}

TEST_F(ParamsUiDecoder, DynamicVariablesAreShown)
{
    frmMain &m = form<frmMain>();
    // The rows are not filled in payload order: the first single, 12.0, goes to row 2, then 40.0
    // to row 0 and 45.5 to row 1. The one-byte values between the singles must stay in place, or
    // every later single would be read from the wrong offset.
    const Bytes payload = cat({beSingle(12.0f), {57}, beSingle(40.0f), {57}, beSingle(45.5f), {7}, beSingle(3.0f)});
    EXPECT_EQ(exchange(3, answerFrame(3, payload)), 0);
    EXPECT_EQ(m.TDEVVAR(2)->text(), QStringLiteral("12.00"));
    EXPECT_EQ(m.TDEVVAR(0)->text(), QStringLiteral("40.00"));
    EXPECT_EQ(m.TDEVVAR(1)->text(), QStringLiteral("45.50"));
    // The bars count in hundredths, so 40.00 becomes 4000 and 45.50 becomes 4550.
    EXPECT_EQ(m.ProgBarActPos->value(), 4000);
    EXPECT_EQ(m.ProgBarReqPos->value(), 4550);
    EXPECT_FALSE(m.TELABVAR(0)->text().isEmpty());
}
