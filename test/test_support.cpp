#include "test_support.h"

#include "common/app_paths.h"
#include "mainwin/run_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

void NmqzTest::SetUp()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    resetRunStateForTest();
    setProgramFolderForTest(dir_->path());
    setSettingsFolderForTest(dir_->path());
    gFileLog = QDir(dir_->path()).filePath(QStringLiteral("NMQZ.log"));
}

void NmqzTest::TearDown()
{
    resetRunStateForTest();
    setProgramFolderForTest(QString());
    setSettingsFolderForTest(QString());
    dir_.reset();
}

QString NmqzTest::tempPath(const QString &name) const { return QDir(dir_->path()).filePath(name); }
QString NmqzTest::folder() const { return dir_->path(); }

QString picturePath(const QString &name)
{
#ifdef NMQZ_PICTURES_DIR
    QDir().mkpath(QStringLiteral(NMQZ_PICTURES_DIR));
    return QDir(QStringLiteral(NMQZ_PICTURES_DIR)).filePath(name);
#else
    return QDir::temp().filePath(name);
#endif
}

QString officeProgram() { return QStandardPaths::findExecutable(QStringLiteral("libreoffice")); }

bool officeRequired() { return qEnvironmentVariableIntValue("NMQZ_REQUIRE_OFFICE") == 1; }

QString officeConvert(const QString &office, const QString &document, const QString &format, const QString &outDir,
                      QString &error)
{
    QProcess lo;
    lo.start(office, {QStringLiteral("-env:UserInstallation=file://") + QDir(outDir).filePath(QStringLiteral("lo-profile")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                      outDir, document});
    if (!lo.waitForFinished(120000) || lo.exitCode() != 0) {
        error = QString::fromUtf8(lo.readAllStandardError());
        return QString();
    }
    // The converted file takes the document's name and the format's
    // extension (the part before a filter name: "txt" of "txt:Text").
    const QString out = QDir(outDir).filePath(QFileInfo(document).completeBaseName() + QLatin1Char('.') +
                                              format.section(QLatin1Char(':'), 0, 0));
    if (!QFile::exists(out)) {
        error = QString::fromUtf8(lo.readAllStandardOutput());
        return QString();
    }
    return out;
}

QString officeToPdf(const QString &office, const QString &document, const QString &outDir, QString &error)
{
    return officeConvert(office, document, QStringLiteral("pdf"), outDir, error);
}

namespace {
// Runs a tool of the PDF utilities; its output, or a null text when it is
// not installed or failed.
QString runPdfTool(const char *tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return QString();
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QString pdfText(const QString &pdf) { return runPdfTool("pdftotext", {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

int pdfPictureCount(const QString &pdf)
{
    const QString list = runPdfTool("pdfimages", {QStringLiteral("-list"), pdf});
    if (list.isNull())
        return -1;
    // Two heading rows, then a row per image whose type is "image" (masks
    // are "smask").
    int n = 0;
    for (const QString &row : list.split(u'\n', Qt::SkipEmptyParts).mid(2))
        n += row.simplified().section(u' ', 2, 2) == QLatin1String("image") ? 1 : 0;
    return n;
}

bool pdfFirstPagePicture(const QString &pdf, const QString &name) { return pdfPagePicture(pdf, 1, name); }

bool pdfPagePicture(const QString &pdf, int page, const QString &name)
{
    const QString picture = picturePath(name);
    const QString n = QString::number(page);
    const QString out = runPdfTool("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                                QStringLiteral("-singlefile"), pdf, picture});
    return !out.isNull() && QFile::exists(picture + QStringLiteral(".png"));
}
