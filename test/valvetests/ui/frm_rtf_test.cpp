// The report composing window: text with its format, chart pictures as
// PNG from the hidden 600 x 350 surface, saving, failures and emptying.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/rtf_writer.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf.h"
#include "support/control_table.h"
#include "test_support.h"
#include "valvetests/ui/frm_rtf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class FrmRtfTest : public NmqzTest {};

// Gives an empty string when the file cannot be opened, so the caller's startsWith or contains
// check fails instead of the test crashing. Latin-1 turns each byte into one character, and the
// file is opened without text mode, so line ends stay as they were written and the result can be
// compared whole with Rtf().
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

// The PNG data of the first picture of an RTF text.
QByteArray firstPng(const QString &rtf)
{
    // Passes over the control words with a number that may follow \pngblip, such as \picw600, and
    // then captures the hex digits. Line breaks are allowed inside the capture because a writer
    // may split the picture data over many lines.
    const QRegularExpression re(QStringLiteral("\\\\pngblip(?:\\\\[a-z]+-?\\d+)*\\s*([0-9a-fA-F\\r\\n]+)"));
    const auto m = re.match(rtf);
    if (!m.hasMatch())
        return {};
    QString hex = m.captured(1);
    hex.remove(u'\r').remove(u'\n');
    return QByteArray::fromHex(hex.toLatin1());
}

TEST_F(FrmRtfTest, ReportWithTextAndChartPicture)
{
    checkWindows({{"FrmRtf",
                   [] { return static_cast<QWidget *>(&form<FrmRtf>()); },
                   "RtfGenerator",
                   {{"RText", nullptr, Kind::Any},
                    {"Picture1", nullptr, Kind::Any},
                    {"CmdSave", "Save", Kind::Button},
                    {"Command1", "Command1", Kind::Button}}}});
    FrmRtf &r = form<FrmRtf>();
    r.BeginReport(QStringLiteral("my notes"));
    // BeginReport hands the notes on to the graph window, whose description belongs to the chart
    // that the report embeds.
    EXPECT_EQ(form<FrmGraf>().m_Description, QStringLiteral("my notes"));
    // The chart's plot, inside the 600 x 350 picture the report embeds.
    EXPECT_EQ(r.Picture1->width(), FrmRtf::kPlotWidth);
    EXPECT_EQ(r.Picture1->height(), FrmRtf::kPlotHeight);
    EXPECT_FALSE(r.Picture1->isVisible());

    // The three settings apply to the text inserted after them, so they come before InsertText.
    // Alignment 2 becomes \qc and 0 becomes \ql. RTF counts font sizes in half points, so 12 is
    // written as \fs24 and 8 as \fs16.
    r.SetAlignment(2);
    r.SetBold(true);
    r.SetFontSize(12);
    r.InsertText(QStringLiteral("VALVE SIGNATURE TEST REPORT\r\n"));
    r.SetAlignment(0);
    r.SetBold(false);
    r.SetFontSize(8);
    // Holds the characters RTF reserves and one beyond ASCII. Braces and the backslash each get a
    // backslash in front, the line end becomes \par, and è becomes \'e8, its hex code in the
    // Western code page.
    r.InsertText(QStringLiteral("Tag: {T}\\1\r\nNotes: è"));
    form<FrmGraf>().Grafico.ZoomAll();
    r.InsertChartPicture();
    const QString path = tempPath(QStringLiteral("report.rtf"));
    // Must be read before EndReport, which empties the report once it is saved; afterwards there
    // would be nothing left to compare the file with.
    const QString rtf = r.Rtf();
    ASSERT_TRUE(r.EndReport(path));
    EXPECT_TRUE(r.Rtf().indexOf(QStringLiteral("VALVE")) < 0) << "emptied after saving";

    const QString file = readAll(path);
    EXPECT_EQ(file, rtf);
    EXPECT_TRUE(file.startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_TRUE(file.contains(QStringLiteral("\\pard\\qc\\b\\fs24 VALVE SIGNATURE TEST REPORT")));
    EXPECT_TRUE(file.contains(QStringLiteral("\\pard\\ql\\b0\\fs16 Tag: \\{T\\}\\\\1\\par Notes: \\'e8")));
    const QByteArray png = firstPng(file);
    // The size is read from the picture data inside the file and not from the widget, which shows
    // that the embedded picture itself is 600 x 350.
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(png, w, h));
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 350);
    r.Picture1->image().save(picturePath(QStringLiteral("frm_rtf_report_picture.png")));
    EXPECT_EQ(file.count(QStringLiteral("\\pngblip")), 1);

    // A second report holds nothing of the first.
    r.BeginReport(QString());
    r.InsertText(QStringLiteral("second"));
    const QString path2 = tempPath(QStringLiteral("report2.rtf"));
    ASSERT_TRUE(r.EndReport(path2));
    const QString file2 = readAll(path2);
    EXPECT_TRUE(file2.contains(QStringLiteral("second")));
    EXPECT_FALSE(file2.contains(QStringLiteral("VALVE")));
    EXPECT_FALSE(file2.contains(QStringLiteral("pngblip")));
}

TEST_F(FrmRtfTest, WriteFailureShowsItsReasonAndEmptiesTheReport)
{
    ScriptedMsgBox boxes;
    FrmRtf &r = form<FrmRtf>();
    r.BeginReport(QString());
    r.InsertText(QStringLiteral("x"));
    // A folder cannot be written as a file.
    EXPECT_FALSE(r.EndReport(folder()));
    ASSERT_EQ(boxes.calls().size(), 1u);
    // 16 is the value of vbCritical, the style of an error message.
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_FALSE(boxes.calls()[0].text.isEmpty());
    // The space before the x matters: inserted text follows a control word and one space, as in
    // "\fs24 VALVE" above, while a bare x could also turn up inside other RTF words.
    EXPECT_FALSE(r.Rtf().contains(QStringLiteral(" x")));
}

TEST_F(FrmRtfTest, WholeReportFlowRestoresThePointerWhateverHappens)
{
    ScriptedMsgBox boxes;
    FrmRtf &r = form<FrmRtf>();
    const QString path = tempPath(QStringLiteral("flow.rtf"));
    // Only compared with null. Qt owns the cursor behind this pointer and drops it when the
    // override ends, so it must not be dereferenced after ComponiReport returns.
    QCursor *during = nullptr;
    EXPECT_TRUE(r.ComponiReport(path, QStringLiteral("n"), [&](FrmRtf &f) {
        during = QApplication::overrideCursor();
        f.InsertText(QStringLiteral("flow text"));
    }));
    EXPECT_NE(during, nullptr) << "busy while composing";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(readAll(path).contains(QStringLiteral("flow text")));

    // A run-time error while composing: shown, nothing written, pointer back.
    const QString path2 = tempPath(QStringLiteral("flow2.rtf"));
    // VB error 6 is "Overflow". The exception must not leave ComponiReport: it is turned into a
    // message and a false result, and the file is not created.
    EXPECT_FALSE(r.ComponiReport(path2, QString(), [](FrmRtf &) { throw VbError(6); }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QFile::exists(path2));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Overflow"));
    // A write failure: its reason shown, pointer back.
    EXPECT_FALSE(r.ComponiReport(folder(), QString(), nullptr));
    EXPECT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The chart draws on the hidden report picture only while a report is
// composed: afterwards, and whichever window goes first at the end, it never
// keeps a pointer to that picture.
TEST_F(FrmRtfTest, ChartGoesBackToItsPlotAfterAReport)
{
    ScriptedMsgBox boxes;
    FrmGraf &g = form<FrmGraf>();
    FrmRtf &r = form<FrmRtf>();
    // Filled inside the composing function, since that is the only time the chart is expected to
    // point at the report's picture.
    const PlotCanvas *during = nullptr;
    EXPECT_TRUE(r.ComponiReport(tempPath(QStringLiteral("back.rtf")), QString(),
                                [&](FrmRtf &) { during = g.Grafico.Picture(); }));
    EXPECT_EQ(during, static_cast<const PlotCanvas *>(r.Picture1));
    EXPECT_EQ(g.Grafico.Picture(), static_cast<const PlotCanvas *>(g.PicCrv));
    // The way out through an exception has to give the chart its own plot back just as the normal
    // one does.
    EXPECT_FALSE(r.ComponiReport(tempPath(QStringLiteral("back2.rtf")), QString(), [](FrmRtf &) { throw VbError(6); }));
    EXPECT_EQ(g.Grafico.Picture(), static_cast<const PlotCanvas *>(g.PicCrv));

    // A report begun and never ended: unloading the report window first
    // leaves the chart on its own plot.
    r.BeginReport(QString());
    // Without this precondition the check after the unload would prove nothing, because the chart
    // could have been on its own plot all along. The reference r is not used again after the
    // unload.
    ASSERT_EQ(g.Grafico.Picture(), static_cast<const PlotCanvas *>(r.Picture1));
    unloadForm<FrmRtf>();
    EXPECT_EQ(g.Grafico.Picture(), static_cast<const PlotCanvas *>(g.PicCrv));
}

TEST_F(FrmRtfTest, SaveButtonWritesTestRtfAndCommand1Empties)
{
    ScriptedMsgBox boxes;
    // CmdSave_Click writes Test.RTF into the current directory, so the test moves to its own
    // folder first and goes back at the end. Otherwise the file would land wherever the tests were
    // started, and later tests would run in the wrong directory.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder()));
    FrmRtf &r = form<FrmRtf>();
    r.CmdSave_Click(); // an empty box: a document without content
    const QString empty = readAll(QDir(folder()).filePath(QStringLiteral("Test.RTF")));
    EXPECT_TRUE(empty.startsWith(QStringLiteral("{\\rtf1")));
    r.InsertText(QStringLiteral("kept?"));
    r.Command1_Click();
    r.CmdSave_Click();
    // The second save replaces the same file. Being equal to the first one shows that Command1
    // removed the text and left no formatting behind.
    EXPECT_EQ(readAll(QDir(folder()).filePath(QStringLiteral("Test.RTF"))), empty);
    QDir::setCurrent(saved);
    EXPECT_TRUE(boxes.calls().empty());
}

// A word processor opens the composed report: its text and one picture.
TEST_F(FrmRtfTest, WordProcessorOpensTheReport)
{
    // Skips the test where no office program is found; otherwise the name office is what
    // officeToPdf needs below.
    NMQZ_OFFICE_OR_SKIP(office);
    FrmRtf &r = form<FrmRtf>();
    r.BeginReport(QString());
    r.SetAlignment(2);
    r.SetBold(true);
    r.InsertText(QStringLiteral("REPORT TITLE\r\n"));
    r.SetAlignment(0);
    r.SetBold(false);
    r.SetFontSize(8);
    r.InsertText(QStringLiteral("Body line one\r\nBody line two\r\n"));
    form<FrmGraf>().Grafico.ZoomAll();
    r.InsertChartPicture();
    const QString rtf = tempPath(QStringLiteral("composed.rtf"));
    ASSERT_TRUE(r.EndReport(rtf));

    QString error;
    const QString pdf = officeToPdf(office, rtf, folder(), error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The PDF tools are optional: where one is not installed, its block is passed over and the
    // remaining checks still count.
    if (!toText.isEmpty()) {
        QProcess t;
        t.start(toText, {pdf, QStringLiteral("-")});
        // -1 waits without a time limit. The result is also false when the program could not be
        // started, which ends the test here.
        ASSERT_TRUE(t.waitForFinished(-1));
        const QString text = QString::fromUtf8(t.readAllStandardOutput());
        for (const char *part : {"REPORT TITLE", "Body line one", "Body line two"})
            EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
    }
    const QString images = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (!images.isEmpty()) {
        QProcess i;
        i.start(images, {QStringLiteral("-list"), pdf});
        ASSERT_TRUE(i.waitForFinished(-1));
        const QStringList rows = QString::fromUtf8(i.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        int pictures = 0;
        // simplified() reduces the column padding to single spaces, so width and height appear as
        // " 600 350 ". The outer spaces keep a width such as 1600 from matching.
        for (const QString &row : rows)
            if (row.simplified().contains(QStringLiteral(" 600 350 ")))
                ++pictures;
        EXPECT_EQ(pictures, 1) << rows.join(u'\n').toStdString();
    }
    const QString toPng = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!toPng.isEmpty()) {
        QProcess p;
        // Draws page 1 only, at 60 dpi. With -singlefile the output name gets no page number. The
        // picture is for looking at; the test checks only that the tool ran to its end.
        p.start(toPng, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                        pdf, picturePath(QStringLiteral("frm_rtf_report_page1"))});
        ASSERT_TRUE(p.waitForFinished(-1));
    }
}

} // namespace
