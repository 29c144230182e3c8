// The report composing window: text with its format, chart pictures as
// PNG from the hidden 600 x 350 surface, saving, failures and emptying.
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/rtf_writer.h"
#include "common/ui/forms.h"
#include "graphs/ui/frm_graf.h"
#include "support/control_table.h"
#include "test_support.h"
#include "tests/ui/frm_rtf.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

class FrmRtfTest : public NmqzTest {};

// Latin-1 maps each byte to one character, so the text can be compared with Rtf() without a
// decoding loss. A file that cannot be opened reads as empty.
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
    // Control words with a number, such as \picw600\pich350, are stepped over after \pngblip; the
    // capture then takes the hex digits with the line breaks between them, which are removed
    // before decoding.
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
    EXPECT_EQ(form<FrmGraf>().m_Description, QStringLiteral("my notes"));
    EXPECT_EQ(r.Picture1->width(), 600);
    EXPECT_EQ(r.Picture1->height(), 350);
    EXPECT_FALSE(r.Picture1->isVisible());

    r.SetAlignment(2);
    r.SetBold(true);
    r.SetFontSize(12);
    r.InsertText(QStringLiteral("VALVE SIGNATURE TEST REPORT\r\n"));
    r.SetAlignment(0);
    r.SetBold(false);
    r.SetFontSize(8);
    // The text holds what RTF must escape: braces, a backslash, a line end and a letter outside
    // ASCII. They are expected below as \{ \}, \\, \par and \'e8.
    r.InsertText(QStringLiteral("Tag: {T}\\1\r\nNotes: è"));
    form<FrmGraf>().Grafico.ZoomAll();
    r.InsertChartPicture();
    const QString path = tempPath(QStringLiteral("report.rtf"));
    // Taken before EndReport, which empties the window once it has saved; afterwards there would
    // be nothing to compare the file with.
    const QString rtf = r.Rtf();
    ASSERT_TRUE(r.EndReport(path));
    EXPECT_TRUE(r.Rtf().indexOf(QStringLiteral("VALVE")) < 0) << "emptied after saving";

    const QString file = readAll(path);
    EXPECT_EQ(file, rtf);
    EXPECT_TRUE(file.startsWith(QStringLiteral("{\\rtf1")));
    // RTF counts font sizes in half points, so size 12 becomes \fs24 here and size 8 becomes \fs16
    // in the next paragraph.
    EXPECT_TRUE(file.contains(QStringLiteral("\\pard\\qc\\b\\fs24 VALVE SIGNATURE TEST REPORT")));
    EXPECT_TRUE(file.contains(QStringLiteral("\\pard\\ql\\b0\\fs16 Tag: \\{T\\}\\\\1\\par Notes: \\'e8")));
    const QByteArray png = firstPng(file);
    int w = 0, h = 0;
    // Size and data come from the saved file, which shows that the picture survived the hex
    // encoding at the full size of the hidden surface.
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
    EXPECT_EQ(boxes.calls()[0].style, 16);
    EXPECT_FALSE(boxes.calls()[0].text.isEmpty());
    // The blank in front of x is the one that ends the control word before the text, as in "\fs16
    // Tag" above. A bare x might also match inside the RTF header.
    EXPECT_FALSE(r.Rtf().contains(QStringLiteral(" x")));
}

TEST_F(FrmRtfTest, SaveButtonWritesTestRtfAndCommand1Empties)
{
    ScriptedMsgBox boxes;
    const QString saved = QDir::currentPath();
    // The save button writes Test.RTF into the current directory, which belongs to the whole
    // process. It is moved into the test's folder and put back afterwards, so that later tests do
    // not start in a deleted directory.
    ASSERT_TRUE(QDir::setCurrent(folder()));
    FrmRtf &r = form<FrmRtf>();
    r.CmdSave_Click(); // an empty box: a document without content
    const QString empty = readAll(QDir(folder()).filePath(QStringLiteral("Test.RTF")));
    EXPECT_TRUE(empty.startsWith(QStringLiteral("{\\rtf1")));
    r.InsertText(QStringLiteral("kept?"));
    r.Command1_Click();
    r.CmdSave_Click();
    // Equality with the file of the empty box proves that Command1 removed "kept?" and left no
    // trace of its own.
    EXPECT_EQ(readAll(QDir(folder()).filePath(QStringLiteral("Test.RTF"))), empty);
    QDir::setCurrent(saved);
    EXPECT_TRUE(boxes.calls().empty());
}

} // namespace
