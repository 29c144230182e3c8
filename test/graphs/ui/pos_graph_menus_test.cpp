// The File menus of the two position graphs: the dialogs they show, the
// probe values file saved and loaded back through them, a damaged file,
// "Graph Compare" and the image; each under the file-dialog activity.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/text_file.h"
#include "common/ui/forms.h"
#include "common/ui/vb_color.h"
#include "graphs/ui/frm_cfg_graf.h"
#include "graphs/ui/frm_graf_fix.h"
#include "graphs/ui/frm_graf_v1.h"
#include "graphs/ui/graph_file_dialog.h"
#include "mainwin/run_state.h"
#include "params/sw_version.h"
#include "test_support.h"

#include <QFile>
#include <QMenu>

namespace {

// Reads the raw bytes, without text translation, so line ends can be checked too. A file that
// cannot be opened gives an empty array, just like an empty file, so a comparison of two results
// proves something only once one of them is known to hold data.
QByteArray menuFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture for both windows. A test puts a path in offered, triggers a menu action and then looks
// at what the hook noted about the dialog, at the message boxes in boxes and at the graph data.
class PosGraphMenus : public NmqzTest {
protected:
    ScriptedMsgBox boxes;
    QString offered; // the dialog's answer; empty: cancelled
    int dialogs = 0;
    // These three describe the last dialog shown and are not reset between triggers, so a menu
    // item that shows no dialog leaves the earlier values standing.
    QStringList filters;
    QString suffix;
    bool saveDialog = false;
    void SetUp() override
    {
        NmqzTest::SetUp();
        // Error reports are also written to this log, so it is pointed at a temporary file, which
        // the damaged-file test reads back.
        gFileLog = tempPath(QStringLiteral("NMQZ.log"));
        // Takes the place of running the dialog: it notes how the menu code set the dialog up,
        // then answers with offered. The lambda holds this, so it may be called only while the
        // fixture lives.
        graphFileHooks().chooseFile = [this](QFileDialog &d) {
            ++dialogs;
            filters = d.nameFilters();
            suffix = d.defaultSuffix();
            saveDialog = d.acceptMode() == QFileDialog::AcceptSave;
            // Only this window's file dialog may run meanwhile.
            EXPECT_TRUE(gAttFileDialog);
            return offered;
        };
    }
    // The menu's captions in order.
    static QStringList captions(QMenu *m)
    {
        QStringList out;
        for (QAction *a : m->actions())
            out << a->text();
        return out;
    }
};

// ---------------------------------------------------------------- FrmGrafFix

TEST_F(PosGraphMenus, FixedGraphSavesAndLoadsValuesThroughItsMenu)
{
    FrmGrafFix &g = form<FrmGrafFix>();
    EXPECT_EQ(captions(g.MnuFile), (QStringList{"Save Image", "Save Values", "Load Values"}));
    gBandaMorta = 50;
    gNumPuntiFix = 3;
    // The first index is the curve, the second the sample. Each cell gets its own value, so
    // swapped columns would show; curve 5 is pushed below zero to cover the minus sign. Sample 2
    // becomes 62, 1062, 2062, 3062, 4062, -3938, 6062, 7062.
    for (int i = 0; i < 3; ++i)
        for (size_t k = 0; k < 8; ++k)
            gPuntiFix[k][size_t(i)] = int32_t(i * 31 + int(k) * 1000 - (k == 5 ? 9000 : 0));
    const QString path = tempPath(QStringLiteral("fix.txt"));
    offered = path;
    g.MnuSaveValues->trigger();
    EXPECT_EQ(filters, QStringList{"Formato TXT (*.txt)"});
    EXPECT_EQ(suffix, QStringLiteral("txt"));
    EXPECT_TRUE(saveDialog);
    EXPECT_FALSE(gAttFileDialog);
    const QByteArray saved = menuFileBytes(path);
    ASSERT_FALSE(saved.isEmpty());
    // This is sample 2. The file does not keep the buffer's order: its columns are curves 0, 2, 1,
    // 6, 4, 5, 3, 7. A minus sign takes the place of the leading blank, and the line ends with CR
    // LF.
    EXPECT_TRUE(saved.contains(" 62  2062  1062  6062  4062 -3938  3062  7062 \r\n"));

    // Loaded back unchanged into an emptied buffer.
    const auto kept = gPuntiFix;
    gPuntiFix = {};
    gNumPuntiFix = 0;
    g.MnuLoadValues->trigger();
    // The save above left this true, so false shows that the load put up a dialog of its own, in
    // open mode.
    EXPECT_FALSE(saveDialog);
    EXPECT_EQ(gNumPuntiFix, 3);
    EXPECT_EQ(gPuntiFix, kept);
    EXPECT_TRUE(boxes.calls().empty());

    // Saving over the file asks first; "No" keeps it.
    gNumPuntiFix = 1;
    // The count was just lowered to 1, so an overwrite in spite of "No" would give a shorter file
    // and fail the byte comparison below.
    boxes.answer(vbNo);
    g.MnuSaveValues->trigger();
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("File Already Exist, OverWrite?")));
    EXPECT_EQ(menuFileBytes(path), saved);

    // Cancelled dialogs do nothing.
    boxes.clear();
    offered.clear();
    g.MnuSaveValues->trigger();
    g.MnuLoadValues->trigger();
    // The file still holds three samples, so a load that ran after the cancel would have raised
    // the count from 1 to 3.
    EXPECT_EQ(gNumPuntiFix, 1);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PosGraphMenus, FixedGraphDamagedFileIsReportedAndChangesNothing)
{
    FrmGrafFix &g = form<FrmGrafFix>();
    FrmCfgGraf &cfg = form<FrmCfgGraf>();
    const QString bad = tempPath(QStringLiteral("bad.txt"));
    ASSERT_TRUE(writeTextFileLines(bad, {" 50  0  255  0  16711680  0  49344  0  8438015  0  16761024  0  8454143  0  1 ",
                                         " 0  1  2  3  4  5  6  7 ", " 31  1  2  3  4  5  6  7  8  9  10  11  12  13  "
                                                                      "14  15  16  17  18  19  20 "})
                    .ok);
    gNumPuntiFix = 2;
    // The damaged file also has two sample lines, so the count of 2 alone could not show a load.
    // This marker in sample 1 would be overwritten by one.
    gPuntiFix[1][1] = 4242;
    offered = bad;
    g.MnuLoadValues->trigger();
    EXPECT_EQ(gNumPuntiFix, 2);
    EXPECT_EQ(gPuntiFix[1][1], 4242);
    // The file's first line has 0 as the state of box 1, so a panel taken from it would have
    // unchecked the box.
    EXPECT_EQ(cfg.CkDraw(1)->checkState(), Qt::Checked); // the panel stays too
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("CaricaValoriSonda")));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("bad.txt")));
    EXPECT_TRUE(boxes.anyContains(QStringLiteral("line 3")));
    EXPECT_FALSE(gAttFileDialog);

    // A file that is not there: reported, nothing changes.
    boxes.clear();
    offered = tempPath(QStringLiteral("none.txt"));
    g.MnuLoadValues->trigger();
    EXPECT_EQ(gNumPuntiFix, 2);
    EXPECT_EQ(boxes.calls().size(), 1u);
}

TEST_F(PosGraphMenus, ImagesAreBitmapsAndMenusWaitForAnotherDialog)
{
    struct Case {
        const char *name;
        QWidget *window;
        QAction *saveImage;
        // The actions that must stay silent while another file dialog is open; the V1 window has
        // one more, its compare item.
        std::vector<QAction *> all;
    };
    FrmGrafFix &fix = form<FrmGrafFix>();
    FrmGrafV1 &v1 = form<FrmGrafV1>();
    for (const Case &c :
         {Case{"fix", &fix, fix.MnuSaveGraf, {fix.MnuSaveGraf, fix.MnuSaveValues, fix.MnuLoadValues}},
          Case{"v1", &v1, v1.MnuSaveGraf, {v1.MnuSaveGraf, v1.MnuSaveValues, v1.MnuLoadValues, v1.MnuMergeValues}}}) {
        SCOPED_TRACE(c.name);
        c.window->resize(820, 560);
        c.window->show();
        // "plot" typed without extension: the dialog adds .bmp.
        const QString path = tempPath(QString::fromLatin1(c.name) + QStringLiteral("_plot.bmp"));
        offered = path;
        c.saveImage->trigger();
        EXPECT_EQ(filters, QStringList{"BMP Format (*.bmp)"});
        // The hook answers with a complete path, so the adding of an extension is not exercised
        // here, only the suffix the dialog would use for it.
        EXPECT_EQ(suffix, QStringLiteral("bmp"));
        EXPECT_TRUE(saveDialog);
        // A BMP file starts with the two letters "BM", which tells a real bitmap from another
        // image format under the same name.
        EXPECT_TRUE(menuFileBytes(path).startsWith("BM"));

        // An image that cannot be written is reported.
        boxes.clear();
        offered = tempPath(QStringLiteral("no/such/dir/plot.bmp"));
        c.saveImage->trigger();
        EXPECT_EQ(boxes.calls().size(), 1u);
        EXPECT_FALSE(gAttFileDialog);

        // While another file dialog runs, no menu item shows its dialog.
        dialogs = 0;
        // Set by hand to act as the other dialog. The counter was zeroed just before, so a single
        // call of the hook would show.
        gAttFileDialog = true;
        for (QAction *a : c.all)
            a->trigger();
        EXPECT_EQ(dialogs, 0);
        // Must be cleared before the next pass, whose menu items would otherwise refuse to show
        // their dialogs.
        gAttFileDialog = false;
        c.window->hide();
    }
}

// ---------------------------------------------------------------- FrmGrafV1

class PositionTrendMenus : public PosGraphMenus {
protected:
    // Sets the device family and the graph type before it asks for the window, so that a window
    // made by this call already finds them. Assigning an empty SWVersion first drops whatever else
    // was left in it.
    FrmGrafV1 &window(int family = FamilyQZ)
    {
        gDeviceSWVersion = SWVersion{};
        gDeviceSWVersion.Family = family;
        gTipoGrafico = 1;
        return form<FrmGrafV1>();
    }
    // Samples of a short capture into curve set 0.
    static void fill(FrmGrafV1 &g, int n, int32_t base)
    {
        for (int i = 0; i < n; ++i)
            g.AddPoint(std::vector<int32_t>{i * 31, base + i * 10, base, 3000 + i, 2000 - i, -150 * i, 0, 0});
    }
    // Walks the set with GetNextPoint, where first = true starts from the beginning and false goes
    // on. Only the first eight values of each sample are kept, so each must have at least eight.
    static std::vector<std::vector<int32_t>> samples(FrmGrafV1 &g, int set)
    {
        std::vector<std::vector<int32_t>> out;
        std::vector<int32_t> v;
        uint8_t colour = 0;
        for (bool first = true; g.Grafico.CurveSet(set)->GetNextPoint(first, v, colour); first = false)
            out.emplace_back(v.begin(), v.begin() + 8);
        return out;
    }
};

TEST_F(PositionTrendMenus, SaveAndLoadBackUnchanged)
{
    FrmGrafV1 &g = window();
    EXPECT_EQ(captions(g.MnuFile), (QStringList{"Save Image", "Save Values", "Load Values", "Graph Compare"}));
    fill(g, 20, 4000);
    g.SetGrafDeadBand(75, 0);
    g.CkDraw(4)->setCheckState(Qt::Checked);
    const auto before = samples(g, 0);
    ASSERT_EQ(before.size(), 20u);
    const QString path = tempPath(QStringLiteral("v1.txt"));
    offered = path;
    g.MnuSaveValues->trigger();
    EXPECT_EQ(filters, QStringList{"Formato TXT (*.txt)"});
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(path, kGraphFileKind, lines));
    // One line for the panel, then one for each of the 20 samples.
    ASSERT_EQ(lines.size(), 21);
    // The dead band comes first, then a state and a colour for each of seven curves. The fourth
    // pair starts with 1 because box 4 was checked above.
    EXPECT_EQ(lines[0], " 75  1  255  1  16711680  0  49344  1  8438015  0  16761024  0  8454143  0  8421631 ");
    EXPECT_EQ(lines[2], " 31  4000  4010  0  1999 -150  3001  0 ");

    // Into a chart that shows something else, and with another panel.
    g.CmdClear_Click();
    // Five samples around 100 instead of 20 around 4000: anything left over from them after the
    // load would break the comparison with before.
    fill(g, 5, 100);
    g.CkDraw(1)->setCheckState(Qt::Unchecked);
    g.CkDraw(4)->setCheckState(Qt::Unchecked);
    g.SetGrafDeadBand(0, 0);
    g.MnuLoadValues->trigger();
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
    EXPECT_EQ(samples(g, 0), before);
    EXPECT_DOUBLE_EQ(g.DeadBand(0), 75);
    // The dead band is held both by the window and by the curve, and the load has to bring back
    // both.
    EXPECT_DOUBLE_EQ(g.Grafico.CurveSet(0)->Curve(2).DeadBand, 75);
    EXPECT_EQ(g.CkDraw(1)->checkState(), Qt::Checked);
    EXPECT_EQ(g.CkDraw(4)->checkState(), Qt::Checked);
    EXPECT_TRUE(g.Grafico.CurveSet(0)->Curve(4).Enabled);
    EXPECT_FALSE(gAttFileDialog);

    // Saved again: the same file.
    const QString again = tempPath(QStringLiteral("again.txt"));
    offered = again;
    g.MnuSaveValues->trigger();
    // Comparing bytes also covers the colours in the panel line, which samples() does not see.
    EXPECT_EQ(menuFileBytes(again), menuFileBytes(path));
}

// A QZM chart has nine curves: a file of eight values per sample loads too.
TEST_F(PositionTrendMenus, QzmChartLoadsItsSavedValues)
{
    FrmGrafV1 &g = window(FamilyQZM);
    fill(g, 10, 7000);
    const auto before = samples(g, 0);
    const QString path = tempPath(QStringLiteral("qzm.txt"));
    offered = path;
    g.MnuSaveValues->trigger();
    g.CmdClear_Click();
    g.MnuLoadValues->trigger();
    EXPECT_TRUE(boxes.calls().empty()) << qPrintable(boxes.calls().empty() ? QString() : boxes.calls()[0].text);
    EXPECT_EQ(samples(g, 0), before);
}

TEST_F(PositionTrendMenus, DamagedFileIsLoggedAndChangesNothing)
{
    FrmGrafV1 &g = window();
    fill(g, 6, 2500);
    g.SetGrafDeadBand(40, 0);
    const auto before = samples(g, 0);
    const QString bad = tempPath(QStringLiteral("bad.txt"));
    // Line 1 would change the panel; line 3 holds a word that is no number.
    ASSERT_TRUE(writeTextFileLines(bad, {" 90  0  255  0  16711680  0  49344  0  8438015  0  16761024  0  8454143  0  1 ",
                                         " 0  1  2  3  4  5  6  7 ", " 31  1  2  x  4  5  6  7 "})
                    .ok);
    // Loading and comparing must fail alike, with the same routine named in the report, so both
    // items go through the same checks.
    for (QAction *a : {g.MnuLoadValues, g.MnuMergeValues}) {
        SCOPED_TRACE(a->text().toStdString());
        boxes.clear();
        offered = bad;
        a->trigger();
        ASSERT_EQ(boxes.calls().size(), 1u);
        const MsgBoxCall &c = boxes.calls()[0];
        EXPECT_TRUE(c.text.startsWith(QStringLiteral("Error 13 in Sub 'CaricaValoriSonda'") + gCrLf))
            << qPrintable(c.text);
        EXPECT_TRUE(c.text.contains(QStringLiteral("line 3")));
        EXPECT_EQ(c.title, QStringLiteral("Log Message"));
        EXPECT_EQ(samples(g, 0), before);
        // The file's first line offers 90, so 40 shows that a good panel line is not applied when
        // a later line fails.
        EXPECT_DOUBLE_EQ(g.DeadBand(0), 40);
        EXPECT_EQ(g.CkDraw(1)->checkState(), Qt::Checked);
        EXPECT_FALSE(gAttFileDialog);
    }
    // The log file holds the report too.
    EXPECT_TRUE(menuFileBytes(gFileLog).contains("in Sub 'CaricaValoriSonda'"));
}

TEST_F(PositionTrendMenus, GraphCompareChangesCurveSetOneOnly)
{
    FrmGrafV1 &g = window();
    // The file to compare with: its own dead band and a panel of its own.
    fill(g, 8, 6000);
    const QString path = tempPath(QStringLiteral("cmp.txt"));
    offered = path;
    g.SetGrafDeadBand(120, 0);
    g.MnuSaveValues->trigger();
    QStringList lines;
    ASSERT_TRUE(readTextFileLines(path, kGraphFileKind, lines));
    // Turns box 1 off and box 4 on, the opposite of the window's panel, so the checks at the end
    // can tell whether the compare took over the file's panel.
    lines[0] = " 120  0  255  2  16711680  0  49344  1  8438015  0  16761024  1  8454143  0  8421631 ";
    ASSERT_TRUE(writeTextFileLines(path, lines).ok);

    g.CmdClear_Click();
    fill(g, 12, 3000);
    g.SetGrafDeadBand(30, 0);
    const auto live = samples(g, 0);
    // Gives curve 2 a colour that differs from the 16711680 in the file, to show which of the two
    // the compared curve takes.
    QPalette pal = g.PicColor(2)->palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    g.PicColor(2)->setPalette(pal);
    g.RiconfiguraGrafico();
    g.MnuMergeValues->trigger();
    EXPECT_TRUE(boxes.calls().empty());
    const auto compared = samples(g, 1);
    ASSERT_EQ(compared.size(), 8u);
    // The last of the eight samples: 6000 + 7 * 10.
    EXPECT_EQ(compared[7][1], 6070);
    EXPECT_EQ(g.Grafico.CurveSet(1)->TimeOffset(), 100);
    EXPECT_DOUBLE_EQ(g.Grafico.CurveSet(1)->Curve(2).DeadBand, 120);
    // The live set, its dead band and the panel stay.
    EXPECT_EQ(samples(g, 0), live);
    EXPECT_DOUBLE_EQ(g.DeadBand(0), 30);
    // 120 went to set 1 only; here the live curve still has its own 30.
    EXPECT_DOUBLE_EQ(g.Grafico.CurveSet(0)->Curve(2).DeadBand, 30);
    EXPECT_EQ(g.CkDraw(1)->checkState(), Qt::Checked);
    EXPECT_EQ(g.CkDraw(4)->checkState(), Qt::Unchecked);
    // The compared curve is drawn in the panel's colour, not in the one stored in the file.
    EXPECT_EQ(g.Grafico.CurveSet(1)->Curve(2).Color, toVbColor(QColor(10, 20, 30)));
    EXPECT_FALSE(gAttFileDialog);

    // Cancelled: set 1 was made ready and stays empty; set 0 as it was.
    offered.clear();
    g.MnuMergeValues->trigger();
    // The eight samples of the earlier compare are gone although no file was chosen.
    EXPECT_EQ(g.Grafico.CurveSet(1)->NumPunti(), 0);
    EXPECT_EQ(samples(g, 0), live);
}

} // namespace
