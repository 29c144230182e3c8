#include "test_support.h"

#include "common/app_paths.h"
#include "mainwin/run_state.h"

#include <QDir>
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

QString officeToPdf(const QString &office, const QString &document, const QString &outDir, QString *error)
{
    QProcess lo;
    lo.start(office, {QStringLiteral("-env:UserInstallation=file://") + QDir(outDir).filePath(QStringLiteral("lo-profile")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), outDir, document});
    const bool finished = lo.waitForFinished(120000);
    const QString pdf = QDir(outDir).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
    if (finished && QFileInfo::exists(pdf))
        return pdf;
    if (error)
        *error = QString::fromLocal8Bit(lo.readAllStandardError());
    return QString();
}

namespace {
// Runs a tool of the PDF utilities: its output, or a null text when the
// tool is not installed.
QString runPdfTool(const char *tool, const QStringList &args)
{
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QString pdfText(const QString &pdf) { return runPdfTool("pdftotext", {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

int pdfPictureCount(const QString &pdf, int width, int height)
{
    const QString list = runPdfTool("pdfimages", {QStringLiteral("-list"), pdf});
    if (list.isNull())
        return -1;
    const QString size = QStringLiteral(" %1 %2 ").arg(width).arg(height);
    int n = 0;
    for (const QString &row : list.split(u'\n', Qt::SkipEmptyParts))
        if (row.simplified().contains(size))
            ++n;
    return n;
}

void pdfPagesToPictures(const QString &pdf, int first, int last, const QString &prefix)
{
    runPdfTool("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                            QString::number(first), QStringLiteral("-l"), QString::number(last), pdf,
                            picturePath(prefix)});
}
