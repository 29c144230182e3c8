// The graph windows: the controls and procedures the rest of the tool uses.
#include "chart/ui/plot_surface.h"
#include "common/ui/forms.h"
#include "support/control_table.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_cfg_rec.h"
#include "graphs/ui/frm_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_mng.h"
#include "graphs/ui/frm_graf_slow.h"
#include "graphs/ui/frm_graf_v1.h"
#include "link/hart_frame_rec.h"
#include "link/ui/frm_debug_frame.h"
#include "mainwin/run_state.h"
#include "test_support.h"
#include "support/hart_frames.h"
#include "support/escape_key.h"

#include <array>
#include <vector>

namespace {

// What a read-out of the acquisition panel shows once the panel is looked
// at: the panel writes its fields only while it is shown.
QString windowReadOut(QLineEdit *field)
{
    form<FrmGrafMng>().WriteReadOuts();
    return field->text();
}

template <class T> std::function<QWidget *()> maker()
{
    return [] { return static_cast<QWidget *>(&form<T>()); };
}

class GraphWindows : public NmqzTest {};

TEST_F(GraphWindows, EveryNamedControlExistsWithItsCaption)
{
    const std::vector<ExpectedWindow> table = {
        {"FrmGraf", maker<FrmGraf>(), "Position Graph",
         {{"CkDraw(1)", "Act. Pos"}, {"CkDraw(2)", "Req. Pos."}, {"CkDraw(5)", "DP"}, {"CkDraw(9)", "PWM"},
          {"PicColor(1)"}, {"PicColor(9)"}}},
        {"FrmGrafV1", maker<FrmGrafV1>(), "Position Graph", {}},
        {"FrmGrafFix", maker<FrmGrafFix>(), "Position Graph", {}},
        {"FrmGrafSlow", maker<FrmGrafSlow>(), "Historic Graph", {}},
        {"FrmGrafMng", maker<FrmGrafMng>(), "GraphMng",
         {{"TCRCOk", "0"}, {"TCrcErr", "0"}, {"Terr", "0"}, {"CmdDbgFrame", "Debug"}}},
        {"FrmCfgGraf", maker<FrmCfgGraf>(), "Graph Configuration",
         {{"CkDraw(1)", "Act. Position"}, {"CkDraw(2)", "Req. Position"}, {"CkDraw(3)", "PI"}, {"CkDraw(4)", "PA"},
          {"CkDraw(5)", "DP"}, {"CkDraw(6)", "Free 6"}, {"CkDraw(7)", "Free 7"}, {"CkDraw(8)", "Free 8"},
          {"PicColor(1)"}, {"PicColor(8)"}}},
        {"FrmCfgRec", maker<FrmCfgRec>(), "Data Recording", {}},
    };
    checkWindows(table);
    EXPECT_FALSE(form<FrmGrafMng>().m_bSimulateCrcFail);
    EXPECT_EQ(form<FrmCfgRec>().OptionRec, 0);
}

// Escape in a position graph does what its "Exit Graph" button does: the
// window goes, also with the focus in the chart, which takes the other keys,
// or in the set-point field.
TEST_F(GraphWindows, EscapeLeavesThePositionGraphsAsTheirExitDoes)
{
    struct Case {
        const char *name;
        QWidget *window;
        QWidget *focus;
    };
    const Case cases[] = {
        {"FrmGraf", &form<FrmGraf>(), form<FrmGraf>().PicCrv},
        {"FrmGraf", &form<FrmGraf>(), nullptr},
        {"FrmGrafV1", &form<FrmGrafV1>(), form<FrmGrafV1>().PicCrv},
        {"FrmGrafV1", &form<FrmGrafV1>(), form<FrmGrafV1>().TPosGraf},
        {"FrmGrafFix", &form<FrmGrafFix>(), form<FrmGrafFix>().PicCrv},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.focus ? c.focus->objectName().toStdString() : "the window");
        pressEscapeIn(*c.window, c.focus);
        EXPECT_FALSE(c.window->isVisible());
    }
}

TEST_F(GraphWindows, CurveOfferedOrWithdrawnOnlyWithinRange)
{
    auto &cfg = form<FrmCfgGraf>();
    // Curves 6 and 7 start withdrawn.
    EXPECT_EQ(cfg.CkDraw(6)->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(cfg.CkDraw(6)->isHidden());
    EXPECT_TRUE(cfg.PicColor(7)->isHidden());

    cfg.CkDraw(5)->setChecked(true);
    cfg.SetCkDraw(5, false);
    EXPECT_EQ(cfg.CkDraw(5)->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(cfg.CkDraw(5)->isEnabled());
    EXPECT_TRUE(cfg.PicColor(5)->isHidden());
    cfg.SetCkDraw(5, true);
    EXPECT_EQ(cfg.CkDraw(5)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(cfg.CkDraw(5)->isEnabled());
    EXPECT_FALSE(cfg.PicColor(5)->isHidden());
    // Indexes outside 1..7 change nothing and raise nothing.
    cfg.SetCkDraw(8, false);
    cfg.SetCkDraw(0, true);
    EXPECT_FALSE(cfg.CkDraw(8)->isHidden());

    auto &graf = form<FrmGraf>();
    graf.SetCkDraw(5, false);
    EXPECT_EQ(graf.CkDraw(5)->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(graf.PicColor(5)->isHidden());
    graf.SetCkDraw(5, true);
    EXPECT_EQ(graf.CkDraw(5)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(graf.CkDraw(5)->isHidden());
    graf.SetCkDraw(6, false); // the live trend window offers only 1..5 this way
    EXPECT_FALSE(graf.CkDraw(6)->isHidden());
}

TEST_F(GraphWindows, FastCaptureSamplesStoredAtTheCurrentCount)
{
    auto &fix = form<FrmGrafFix>();
    const std::array<int32_t, 11> sample = {10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    gNumPuntiFix = 0;
    fix.AddPoint(sample);
    gNumPuntiFix = 299;
    fix.AddPoint(sample);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(gPuntiFix[k][0], sample[k]);
        EXPECT_EQ(gPuntiFix[k][299], sample[k]);
    }
    // Beyond the 300 samples of a capture nothing is stored.
    const std::array<int32_t, 11> other = {99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    for (int32_t n : {300, -1}) {
        gNumPuntiFix = n;
        fix.AddPoint(other);
    }
    EXPECT_EQ(gPuntiFix[0][300], 0);
    EXPECT_EQ(gPuntiFix[0][299], 10);
    // A short record fills only the channels it has.
    gNumPuntiFix = 5;
    const std::array<int32_t, 3> shortSample = {7, 7, 7};
    fix.AddPoint(shortSample);
    EXPECT_EQ(gPuntiFix[2][5], 7);
    EXPECT_EQ(gPuntiFix[3][5], 0);
    resetRunStateForTest();
    EXPECT_EQ(gPuntiFix[0][0], 0);
}

TEST_F(GraphWindows, ParserCountsAnswersInTheManagerFields)
{
    installGrafMngCounters();
    // A good long-frame answer to command 200: response code 0, status 0.
    const std::vector<uint8_t> frame = hart_frames::frame(0x86, {0x26, 0x50, 0x12, 0x34, 0x56}, 200, {0, 0});
    auto parse = [&frame] {
        HartFrameRec rec;
        std::copy(frame.begin(), frame.end(), rec.RxBuf.begin());
        rec.RxCount = int32_t(frame.size());
        ParseFrameRx(rec, 200);
        return rec.ErrCode;
    };
    EXPECT_EQ(parse(), 0);
    EXPECT_EQ(parse(), 0);
    auto &mng = form<FrmGrafMng>();
    EXPECT_EQ(windowReadOut(mng.TCRCOk), QStringLiteral("2"));
    EXPECT_EQ(windowReadOut(mng.TCrcErr), QStringLiteral("0"));

    // The one-shot checksum fault: one mismatch, then the flag is spent.
    mng.m_bSimulateCrcFail = true;
    EXPECT_EQ(parse(), 7);
    EXPECT_FALSE(mng.m_bSimulateCrcFail);
    EXPECT_EQ(parse(), 0);
    EXPECT_EQ(windowReadOut(mng.TCrcErr), QStringLiteral("1"));
    EXPECT_EQ(windowReadOut(mng.TCRCOk), QStringLiteral("3"));
    EXPECT_EQ(windowReadOut(mng.Terr), QStringLiteral("1"));
}

TEST_F(GraphWindows, DebugButtonShowsTheFrameDebugger)
{
    form<FrmGrafMng>().CmdDbgFrame->click();
    EXPECT_TRUE(form<FrmDebugFrame>().isVisible());
}

} // namespace
