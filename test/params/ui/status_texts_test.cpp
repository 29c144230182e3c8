// Status bytes of the additional-status answer become lines in the main
// window's status box, and the digital input and output lamps are lit.
#include "common/ui/forms.h"
#include "mainwin/ui/frm_main.h"
#include "params/ui/status_texts.h"
#include "test_support.h"

namespace {

class StatusTexts : public NmqzTest {};

QStringList shownLines()
{
    // The text box gives back plain line feeds, although the pending text is built with CR LF. One
    // closing line feed is cut off so that the split yields no empty last line, and an empty box
    // gives an empty list rather than a list with one empty string.
    QString t = form<frmMain>().TxtInfo_uiStatus03->toPlainText();
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

// The decoder's order of calls for one answer.
void decode(int s0, int s1, int s2, int operating, int io)
{
    // The order matters. The first call starts a fresh text, the instantaneous errors must be
    // known before the latched ones are compared with them, and the last call shows the collected
    // text and empties it.
    DecodeLatchedStatus0(s0);
    DecodeInstErrors(s1);
    DecodeLatchedErrors(s2);
    DecodeStatusBytes(uint8_t(operating), uint8_t(io));
}

} // namespace

TEST_F(StatusTexts, BytesBecomeLinesInBitOrder)
{
    struct Case {
        int s0, s1, s2, operating, io;
        QStringList lines;
    };
    // Within a byte the lowest bit comes first: 0x41 gives the line of bit 0, then that of bit 6.
    // Bits 2 and 3 of the operating byte share one text, so 0x0C shows it twice. A latched error
    // that is also present as instantaneous is not repeated: 0x80 in both bytes gives one line,
    // while the latched 0x88 with no instantaneous error gives the lines of bits 3 and 7.
    const Case cases[] = {
        {0, 0, 0, 0, 0, {}},
        {0, 0x04, 0x05, 0, 0,
         {"Error [instantaneous] - DP sensor out of range", "Error [latched] - too close physical limits"}},
        {0, 0, 0, 0x0C, 0, {"Status - cut off is active", "Status - cut off is active"}},
        {0x41, 0x80, 0x80, 0x20, 0x10,
         {"Error [latched] - user configuration has been reset", "Error [latched] - system is uncalibrated",
          "Error [istantaneous] mA value is below the minimum for fail freeze", "Status - system not in service",
          "Status - digital input has activated system override"}},
        {0x10, 0, 0x88, 0xC0, 0xE0,
         {"Error [latched] - a watchog timeout caused the last system reset",
          "Error [latched] - supply pressure sensor out of range",
          "Error[latched] - Fail freeze due to position/sensor error", "Status - position <= limit 1",
          "Status - position => limit 2", "Fail Freeze [Inst]", "QuickExit active - pull [Inst]",
          "QuickExit active - push [Inst]"}},
    };
    for (const Case &c : cases) {
        decode(c.s0, c.s1, c.s2, c.operating, c.io);
        EXPECT_EQ(shownLines(), c.lines) << c.s0 << " " << c.s1 << " " << c.s2 << " " << c.operating << " " << c.io;
        // The pending text is emptied after each showing.
        EXPECT_TRUE(form<frmMain>().StrInfo_uiStatus03.isEmpty());
    }
    // The last case carries no instantaneous errors, so the stored byte is back to zero although
    // an earlier case had set 0x80.
    EXPECT_EQ(gInstErrors, 0);
}

TEST_F(StatusTexts, LampsShowTheDigitalInputsAndOutputs)
{
    frmMain &w = form<frmMain>();
    const QColor green(0, 255, 0), yellow(255, 255, 0), black(0, 0, 0);
    // Bits 0 and 1 are the inputs and bits 2 and 3 the outputs, so 0x0F lights all four lamps.
    decode(0, 0, 0, 0, 0x0F);
    EXPECT_EQ(w.ShDigIn(1)->fillColor(), green);
    EXPECT_EQ(w.ShDigIn(2)->fillColor(), green);
    EXPECT_EQ(w.ShDigOut(1)->fillColor(), yellow);
    EXPECT_EQ(w.ShDigOut(2)->fillColor(), yellow);
    EXPECT_EQ(shownLines(), (QStringList{"Status - Digital In 1 is on", "Status - Digital In 2 is on",
                                         "Status - Digital Out 1 is on", "Status - Digital Out 2 is on"}));
    // 0x06 has bits 1 and 2 set, which leaves input 2 and output 1 lit. Lamps of cleared bits go
    // back to black, so nothing stays lit from the previous answer.
    decode(0, 0, 0, 0, 0x06);
    EXPECT_EQ(w.ShDigIn(1)->fillColor(), black);
    EXPECT_EQ(w.ShDigIn(2)->fillColor(), green);
    EXPECT_EQ(w.ShDigOut(1)->fillColor(), yellow);
    EXPECT_EQ(w.ShDigOut(2)->fillColor(), black);
    decode(0, 0, 0, 0, 0);
    for (auto *lamp : {w.ShDigIn(1), w.ShDigIn(2), w.ShDigOut(1), w.ShDigOut(2)})
        EXPECT_EQ(lamp->fillColor(), black);
}

TEST_F(StatusTexts, CalibrationAndSelfTuneMessagesCloseTheText)
{
    frmMain &w = form<frmMain>();
    // The message is taken from a parameter field, not from a status byte, and is placed after the
    // lines of the bytes.
    w.TCfg_Param(37)->setText(QStringLiteral("Calibration in progress (step 2)"));
    decode(0, 0x01, 0, 0, 0);
    EXPECT_EQ(shownLines(),
              (QStringList{"Error [instantaneous] - too close physical limits", "Calibration in progress (step 2)"}));
    EXPECT_EQ(gInstErrors, 1);
    // Field 36 is filled after field 37 but is shown first: the order is fixed by the decoder.
    // Field 37 still holds its text, so its message appears again with no status bit set.
    w.TCfg_Param(36)->setText(QStringLiteral("System calibration in progress"));
    decode(0, 0, 0, 0, 0);
    EXPECT_EQ(shownLines(),
              (QStringList{"System calibration in progress", "Calibration in progress (step 2)"}));
}

TEST_F(StatusTexts, PendingLinesEndWithCrLf)
{
    // The decoding is stopped before DecodeStatusBytes, which would show the text and empty it, so
    // the pending lines can be examined here.
    DecodeLatchedStatus0(0x02);
    AppendStatusLine(QStringLiteral("extra"));
    EXPECT_EQ(form<frmMain>().StrInfo_uiStatus03,
              QStringLiteral("Error [latched] - user configuration data failed recovery\r\nextra\r\n"));
    // A new answer starts a fresh text.
    DecodeLatchedStatus0(0);
    EXPECT_TRUE(form<frmMain>().StrInfo_uiStatus03.isEmpty());
}
