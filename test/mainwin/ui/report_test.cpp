#include "../../params/ui/config_file_fixture.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/frm_ok.h"
#include "mainwin/ui/frm_about.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

// True when the braces of the RTF text pair up (escaped ones not counted)
// and the outermost group closes at the very end.
bool bracesBalanced(const QByteArray &rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0 && rtf.mid(i + 1).trimmed().size() != 0)
            return false;
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace

class ReportTest : public ConfigFileTest {
protected:
    void fillIdentity()
    {
        frmMain &m = form<frmMain>();
        m.txtHARTTag->setText(QStringLiteral("TAG}{\\b"));
        m.txtHARTDesc->setText(QStringLiteral("Valve \\par {x}"));
        m.txtHARTMessage->setText(QString::fromUtf8("Caf\xc3\xa8 \xe2\x82\xac 3\xc2\xb0"));
        m.txtHARTDate->setText(QStringLiteral("12/14/2026"));
        m.txtPollingAddress->setText(QStringLiteral("0"));
        m.txtLongAddress->setText(QStringLiteral("  A6 0E 12 34 56 "));
        m.LbSerialNumber->setText(QStringLiteral("SN 00123"));
        m.TxtInfo_uiStatus03->setPlainText(QStringLiteral("Line one\nLine two"));
        form<frmAbout>().TCfg_Param_83->setText(QStringLiteral("QZ_2.4.000"));
        form<frmAbout>().txtNMVersion->setText(QStringLiteral("2.8.000"));
    }
};

TEST_F(ReportTest, DocumentIsCompleteAndEscapesDeviceTexts)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    fillIdentity();
    const QString path = tempPath(QStringLiteral("report.rtf"));
    ASSERT_TRUE(form<frmMain>().CreaStdReport(path));
    const QByteArray rtf = bytesOf(path);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1040\\deflangfe1040\r\n"));
    EXPECT_TRUE(bracesBalanced(rtf));
    for (const char *part : {" TRAVEL CONTROL", "TUNING", "INPUT CHAR.", "DIGITAL OUTPUTS", "ADVANCED",
                             "SPOOL OSCILLATION DETECTION", "TAG\\}\\{\\\\b", "Valve \\\\par \\{x\\}",
                             "Caf\\'e8 \\'80 3\\'b0", "Line one; Line two", "SN 00123"})
        EXPECT_TRUE(rtf.contains(part)) << part;
    // The tag is right-aligned in 32 characters.
    EXPECT_TRUE(rtf.contains(QByteArray(32 - 7, ' ') + "TAG\\}\\{\\\\b"));
    EXPECT_TRUE(box.calls().empty());

    // Below firmware 1.2 there is no ADVANCED section, and the document is still whole.
    setDevice(QStringLiteral("QZ_1.1.000"), 1);
    gPortCom = 1; // connected: the quick exit of firmware below 2.4 does not exist
    ASSERT_TRUE(form<frmMain>().CreaStdReport(path));
    const QByteArray old = bytesOf(path);
    EXPECT_FALSE(old.contains("ADVANCED"));
    EXPECT_TRUE(old.contains("Not Implemented"));
    EXPECT_TRUE(bracesBalanced(old));

    // Appending adds a second whole document.
    ASSERT_TRUE(form<frmMain>().AppendStdReport(path));
    EXPECT_EQ(bytesOf(path).size(), old.size() * 2);
}

TEST_F(ReportTest, ReportMenuSaysOkOnlyWhenWritten)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    frmMain &m = form<frmMain>();
    QString answer = tempPath(QStringLiteral("menu.rtf"));
    QStringList filters;
    frmMain::fileMenuHooks().chooseFile = [&](QFileDialog &d) {
        filters = d.nameFilters();
        return answer;
    };
    m.MnuReport_Click();
    EXPECT_EQ(filters, QStringList{QStringLiteral("Formato RTF (*.rtf)")});
    EXPECT_EQ(form<frmOK>().LblStato->text(), QStringLiteral("Report ok"));
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_FALSE(gAttFileDialog);
    EXPECT_TRUE(box.calls().empty());

    // A report that cannot be written is reported and not called ok.
    EXPECT_FALSE(m.CreaStdReport(tempPath(QStringLiteral("no/such/folder/r.rtf"))));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.calls().back().text.startsWith(QStringLiteral("Error 75 in Sub CreaStdReport")));
    EXPECT_FALSE(m.CreaStdReport(QStringLiteral("  ")));
    EXPECT_EQ(box.calls().size(), 1u);
    // A file the system does not let anyone replace: the overwrite is
    // confirmed, the write fails.
    if (QFileInfo::exists(QStringLiteral("/proc/version"))) {
        box.clear();
        answer = QStringLiteral("/proc/version");
        m.MnuReport_Click();
        EXPECT_EQ(form<frmOK>().LblStato->text().toStdString(), "Report failed");
        EXPECT_TRUE(box.anyContains(QStringLiteral("Error 75 in Sub CreaStdReport")));
        EXPECT_FALSE(gAttFileDialog);
    }
}

// The report opens in a real word processor: LibreOffice turns it into a
// PDF whose text has the tables' contents; the first page is kept as a
// picture for review.
TEST_F(ReportTest, WordProcessorOpensTheReport)
{
    NMQZ_OFFICE_OR_SKIP(office);
    ScriptedMsgBox box;
    fillLikeDownload();
    fillIdentity();
    const QString rtf = tempPath(QStringLiteral("diagnostic.rtf"));
    ASSERT_TRUE(form<frmMain>().CreaStdReport(rtf));
    // The commands that write the report put the pointer back after it, as
    // the test does here, so that the next test starts without the busy one.
    restoreAllCursors();

    QString error;
    const QString pdf = officeToPdf(office, rtf, folder(), error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();

    const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!toText.isEmpty()) {
        QProcess t;
        t.start(toText, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(t.waitForFinished(-1));
        const QString text = QString::fromUtf8(t.readAllStandardOutput());
        for (const char *part : {"TRAVEL CONTROL", "Function", "SOFTWARE VERSION", "DIGITAL OUTPUTS", "CALIBRATION DATA",
                                 "TAG}{\\b", "Valve \\par {x}", "Line one; Line two"})
            EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
        EXPECT_TRUE(text.contains(QString::fromUtf8("Caf\xc3\xa8 \xe2\x82\xac 3\xc2\xb0")));
    }
    const QString toPng = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!toPng.isEmpty()) {
        const QString picture = picturePath(QStringLiteral("diagnostic_report_page1"));
        QDir().mkpath(QFileInfo(picture).absolutePath());
        QProcess p;
        p.start(toPng, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                        picture});
        ASSERT_TRUE(p.waitForFinished(-1));
        EXPECT_TRUE(QFile::exists(picture + QStringLiteral(".png")));
    }
}

// Each file command's dialog starts with the last name of its own kind (or
// none) and adds its kind's extension to a bare name, so a report can never
// land on a configuration file by an unthinking "Yes".
TEST_F(ReportTest, FileDialogsOfferTheirOwnKindsNameAndAddTheExtension)
{
    ScriptedMsgBox box;
    fillLikeDownload();
    frmMain &m = form<frmMain>();
    const QString folder = QFileInfo(tempPath(QStringLiteral("x"))).absolutePath();
    QString typed;          // what the user types into the name field
    QStringList offered;    // the name each dialog started with
    frmMain::fileMenuHooks().chooseFile = [&](QFileDialog &d) {
        auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(edit, nullptr);
        offered << (edit ? edit->text() : QStringLiteral("?"));
        d.selectFile(typed);
        return typed.isEmpty() ? QString() : folder + u'/' + typed;
    };
    typed = QStringLiteral("plant");
    m.MnuSave_Click();
    const QString config = folder + QStringLiteral("/plant.qzk");
    ASSERT_TRUE(QFile::exists(config));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/plant")));
    const QByteArray saved = bytesOf(config);

    typed = QStringLiteral("plant");
    m.MnuReport_Click();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/plant.rtf")));
    EXPECT_EQ(bytesOf(config), saved);
    EXPECT_TRUE(box.calls().empty()); // no overwrite question: the names differ

    typed = QString(); // the user only looks and cancels
    m.MnuSave_Click();
    m.MnuReport_Click();
    m.MnuLoad_Click();
    ASSERT_EQ(offered.size(), 5);
    EXPECT_EQ(offered[0], QString());
    EXPECT_EQ(offered[1], QString());
    EXPECT_EQ(offered[2], QStringLiteral("plant.qzk"));
    EXPECT_EQ(offered[3], QStringLiteral("plant.rtf"));
    EXPECT_EQ(offered[4], QStringLiteral("plant.qzk"));

    // Loading a bare name finds the file with the filter's extension.
    typed = QStringLiteral("plant");
    m.TCfg_Param(0)->setText(QStringLiteral("42"));
    m.MnuLoad_Click();
    EXPECT_EQ(m.TCfg_Param(0)->text(), QStringLiteral("0.3"));
}
