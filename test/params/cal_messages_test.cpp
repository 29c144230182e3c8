/*
 * Checks how calibration state codes, self-tuning codes and data source numbers become the texts
 * shown to the user, and how the last self-tuning result is stored. The tests mostly walk a table
 * of codes and expected texts and print the code of a failing row. Two pieces of state lie outside
 * the functions: the hook that supplies the pressure sensor text, and the stored result, which is
 * set, read and cleared in that order.
 */
#include "params/cal_messages.h"
#include "test_support.h"

namespace {
class CalMessagesTest : public NmqzTest {};
} // namespace

TEST_F(CalMessagesTest, CalibrationStates)
{
    // In the calibration codes the last hex digit is the state: 1 completed, 2 in progress, F
    // failed. The digits before it pick the item, so 0x1012 is item 0x101 in progress. The wording
    // is not uniform: 0x10DF and 0x10FF say "failed" where 0x10EF says "calib.failed". Codes that
    // fit only in part are unknown: 0x1013 has a known item but no such state, and 0x11011 must
    // not be cut to its low 16 bits, which would give the valid 0x1011.
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, ""},
        {0x000F, "Operation failed"},
        {0x1011, "Loop curr.ADC 4mA calib.completed"},
        {0x1012, "Loop curr.ADC 4mA calib.in progress"},
        {0x101F, "Loop curr.ADC 4mA calib.failed"},
        {0x1021, "Loop curr.ADC 20mA calib.completed"},
        {0x1032, "Pos.ADC 0degrees calib.in progress"},
        {0x104F, "Pos.ADC 90degrees calib.failed"},
        {0x10D1, "Dec TE Offset by 0.1deg calib.completed"},
        {0x10DF, "Dec TE Offset by 0.1deg failed"},
        {0x10EF, "Inc TE Offset by 0.1deg calib.failed"},
        {0x10F2, "Analog out DAC 4mA calib.in progress"},
        {0x10FF, "Analog out DAC 4mA failed"},
        {0x110F, "Analog out DAC 20mA calib.failed"},
        {0x2001, "System calibration completed"},
        {0x200F, "System calibration failed"},
        {0x2011, "Hard limits calibr.completed"},
        {0x3012, "Store RAM to user flash in progress"},
        {0x3021, "Store RAM to factory flash completed"},
        {0x303F, "Restore to factory settings failed"},
        {0x2003, "Unknown state"},
        {0x1013, "Unknown state"},
        {0x1000, "Unknown state"},
        {0x1111, "Unknown state"},
        {0x3041, "Unknown state"},
        {1, "Unknown state"},
        {-1, "Unknown state"},
        {0x11011, "Unknown state"},
    };
    // The code is printed in hex, as it is written in the table.
    for (const auto &c : cases)
        EXPECT_EQ(GetCalibStateMsg(c.code), QString::fromLatin1(c.text)) << std::hex << c.code;
    // 0x1011 is 4113, so this passes 4113.5. A fraction must not be rounded or cut off to reach a
    // valid code.
    EXPECT_EQ(GetCalibStateMsg(0x1011 + 0.5), QStringLiteral("Unknown state"));
}

TEST_F(CalMessagesTest, PressureSensorItemsTakeTheListText)
{
    QString listText = QStringLiteral("Pressure A 0 bar");
    // The lambda holds listText by reference, so the new text assigned further down is seen by the
    // next call. That call must ask the hook again and not reuse the first text.
    calMessageHooks().pressSensCalibText = [&] { return listText; };
    EXPECT_EQ(GetCalibStateMsg(0x1071), QStringLiteral("Pressure A 0 bar calib.completed"));
    EXPECT_EQ(GetCalibStateMsg(0x1052), QStringLiteral("Pressure A 0 bar calib.in progress"));
    listText = QStringLiteral("Pressure B 6 bar");
    EXPECT_EQ(GetCalibStateMsg(0x10CF), QStringLiteral("Pressure B 6 bar calib.failed"));
    // The hook refers to a local variable, so it has to be removed before the test returns.
    // Without a hook the item text is empty and only the state part is left, with its leading
    // blank.
    calMessageHooks().pressSensCalibText = nullptr;
    EXPECT_EQ(GetCalibStateMsg(0x1071), QStringLiteral(" calib.completed"));
}

TEST_F(CalMessagesTest, SelfTuneCodes)
{
    // The codes are doubles so that -2.5 can be given, which must appear unrounded. Positive codes
    // up to 999 are step numbers, and from 1000 on the calibration is completed, as 1256 shows.
    // Negative codes with a text of their own get it; others, such as -2 and -500, appear as
    // "Error" with the number.
    const struct {
        double code;
        const char *text;
    } cases[] = {
        {0, ""},
        {3, "Calibration in progress (step 3)"},
        {250, "Calibration in progress (step 250)"},
        {999, "Calibration in progress (step 999)"},
        {1000, "Calibration completed"},
        {1256, "Calibration completed"},
        {-2, "Error -2"},
        {-500, "Error -500"},
        {-2.5, "Error -2.5"},
        {-1, "Invalid AutoConfig Request"},
        {-111, "Limits Phase1: Encoder Out Of Range Before Stroke"},
        {-152, "Physical Limits: Min Diff Not Met"},
        {-242, "Time Phase1: PostStepSettleTime Max Exceeded DownStep"},
        {-361, "Map Phase2: SetpointErr Max Exceeded2"},
        {-396, "Map Phase3: SetpointErr Max Exceeded2"},
        {-416, "Tune Phase1: Oscillated Before Step"},
        {-432, "Tune Phase1: Position Move Too Small"},
        {-441, "Tune Phase1: Could Not Calculate Pid Params"},
        {-997, "Digital Input Abort"},
        {-998, "User Abort"},
        {-999, "Feature Not Implemented"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetAutoConfigMsg(c.code), QString::fromLatin1(c.text)) << c.code;
}

TEST_F(CalMessagesTest, DataSourcesAndTheStoredResult)
{
    // The known numbers have a gap: 3 is unknown although 2 and 7 are known.
    const struct {
        int code;
        const char *text;
    } cases[] = {{0, "Hard coded defaults (uncalibrated)"},
                 {1, "Factory stage 1 calibration done"},
                 {2, "Factory stage 2 calibration done"},
                 {3, "Unknown"},
                 {7, "Partial calibration settings"},
                 {8, "Factory calibration settings"},
                 {9, "Field calibrated by user"},
                 {255, "Unknown"}};
    for (const auto &c : cases)
        EXPECT_EQ(GetCalDataSourceMsg(uint8_t(c.code)), QString::fromLatin1(c.text)) << c.code;

    // 0 stands for no result, matching the empty text that GetAutoConfigMsg gives for 0. The test
    // needs it on entry, so no result may be left from elsewhere.
    EXPECT_EQ(GetAutoConfigResult(), 0);
    SetAutoConfigResult(-998);
    EXPECT_EQ(GetAutoConfigResult(), -998);
    ClearAutoConfigResult();
    EXPECT_EQ(GetAutoConfigResult(), 0);
}
