// The position graph's probe values file against the graph configuration
// panel and the fast-sample buffer.
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "mainwin/run_state.h"
#include "test_support.h"

namespace {

// Both tests go through the window's own save and load calls, with the sample buffer and its count
// as shared globals. They set these first, so an expected value can be traced to either the file
// or the earlier state.
class ProbeValuesWindow : public NmqzTest {};

TEST_F(ProbeValuesWindow, DefaultsGiveThePanelLineAndSamplesLoadBack)
{
    ScriptedMsgBox box;
    gBandaMorta = 50;
    gNumPuntiFix = 2;
    // Sample 0 of each channel holds its own channel number, so the first sample row in the file
    // spells out the column order: 0 2 1 6 4 5 3 7.
    for (size_t k = 0; k < 8; ++k) {
        gPuntiFix[k][0] = int32_t(k);
        gPuntiFix[k][1] = -int32_t(k) * 100;
    }
    const QString path = tempPath("fix.txt");
    ASSERT_TRUE(form<FrmGrafFix>().SalvaValoriSonda(path));
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(path, kGraphFileKind, lines));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], " 50  1  255  1  16711680  2  49344  0  8438015  0  16761024  0  8454143  2  8421631 ");
    EXPECT_EQ(lines[1], " 0  2  1  6  4  5  3  7 ");

    // Buffer, count and tick are wiped so that only the load can bring them back. Channel 6 sits
    // in the fourth column, so -600 also proves the order is undone on reading.
    gPuntiFix = {};
    gNumPuntiFix = 0;
    form<FrmCfgGraf>().CkDraw(1)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(form<FrmGrafFix>().CaricaValoriSonda(path));
    EXPECT_EQ(gNumPuntiFix, 2);
    EXPECT_EQ(gPuntiFix[6][1], -600);
    EXPECT_EQ(form<FrmCfgGraf>().CkDraw(1)->checkState(), Qt::Checked);
    // Curve 6 came in grey: unticked and not offered.
    EXPECT_EQ(form<FrmCfgGraf>().CkDraw(6)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form<FrmCfgGraf>().CkDraw(6)->isEnabled());
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(ProbeValuesWindow, DamagedFileChangesNothingAndIsReported)
{
    ScriptedMsgBox box;
    const QString path = tempPath("bad.txt");
    // Only the last row is broken. Row 2 parses, yet channel 1 must keep 42, so nothing may be
    // stored before the whole file has been read.
    ASSERT_TRUE(
        writeTextFileLines(path, {" 50  0  255  0  16711680 ", " 0  1  2  3  4  5  6  7 ", " 0  1  2  3  4  zz  6  7 "})
            .ok);
    gNumPuntiFix = 1;
    gPuntiFix[1][0] = 42;
    EXPECT_FALSE(form<FrmGrafFix>().CaricaValoriSonda(path));
    EXPECT_EQ(gNumPuntiFix, 1);
    EXPECT_EQ(gPuntiFix[1][0], 42);
    EXPECT_TRUE(box.anyContains("CaricaValoriSonda"));
    EXPECT_TRUE(box.anyContains("line 3"));
}

} // namespace
