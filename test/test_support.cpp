/*
 * Gives the test programs a disposable environment, runs outside tools for them and imitates a
 * full disk. The fixture points the program, its settings and its log at one temporary directory
 * for the length of a test. LibreOffice and the PDF utilities run as blocking processes whose exit
 * status and output files decide the result. The full-disk helpers fork, so that mounts, limits
 * and changed globals die with the child and a single text comes back through a pipe.
 * onFullSettingsStore builds on onFullDisk, which tries onSmallFilesystem first and falls back to
 * FileSizeLimitZero.
 */
#include "test_support.h"

#include "common/app_paths.h"
#include "mainwin/run_state.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

void NmqzTest::SetUp()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // A failed assertion leaves SetUp here, so the program is not pointed at a folder that does
    // not exist.
    ASSERT_TRUE(dir_->isValid());
    resetRunStateForTest();
    setProgramFolderForTest(dir_->path());
    setSettingsFolderForTest(dir_->path());
    gFileLog = QDir(dir_->path()).filePath(QStringLiteral("NMQZ.log"));
}

void NmqzTest::TearDown()
{
    resetRunStateForTest();
    // The folder overrides are dropped while the directory still exists; dir_.reset() then deletes
    // it with its contents.
    setProgramFolderForTest(QString());
    setSettingsFolderForTest(QString());
    dir_.reset();
}

QString NmqzTest::tempPath(const QString &name) const { return QDir(dir_->path()).filePath(name); }
QString NmqzTest::folder() const { return dir_->path(); }

// The first matching line wins, whatever section it stands in, and the key's case counts. A line
// Name="a b" gives a b; escapes inside the value are left as they are.
QString valueInFile(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (QByteArray line : f.readAll().split('\n')) {
        line = line.trimmed();
        // The '=' belongs to the prefix, so that the key Tag does not match a line Tag2=5.
        if (!line.startsWith(key.toLatin1() + '='))
            continue;
        QByteArray v = line.mid(key.size() + 1);
        // The size check keeps a value that is one lone quote from counting as both the opening
        // and the closing one.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return QString::fromLatin1(v);
    }
    return {};
}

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
    // However long the word processor takes on a busy machine: the test's
    // own time-out (ctest's) is the bound; what it wrote is judged after.
    if (!lo.waitForFinished(-1) || lo.exitStatus() != QProcess::NormalExit || lo.exitCode() != 0) {
        error = QString::fromUtf8(lo.readAllStandardError());
        return QString();
    }
    // The converted file takes the document's name and the format's
    // extension (the part before a filter name: "txt" of "txt:Text").
    const QString out = QDir(outDir).filePath(QFileInfo(document).completeBaseName() + QLatin1Char('.') +
                                              format.section(QLatin1Char(':'), 0, 0));
    // An exit code of 0 is not enough: the conversion counts once the expected file is there.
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
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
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
    // Runs of blanks are squeezed to one before the third field is taken: "1 0 image 600 350"
    // gives "image". With fewer than three rows nothing is left after the headings and the count
    // is 0.
    for (const QString &row : list.split(u'\n', Qt::SkipEmptyParts).mid(2))
        n += row.simplified().section(u' ', 2, 2) == QLatin1String("image") ? 1 : 0;
    return n;
}

bool pdfFirstPagePicture(const QString &pdf, const QString &name) { return pdfPagePicture(pdf, 1, name); }

bool pdfPagePicture(const QString &pdf, int page, const QString &name)
{
    const QString picture = picturePath(name);
    const QString n = QString::number(page);
    // The same number as first and last page limits the output to that page, and -singlefile keeps
    // pdftoppm from adding a page number to the name, which the check for name.png below relies
    // on.
    const QString out = runPdfTool("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                                QStringLiteral("-singlefile"), pdf, picture});
    return !out.isNull() && QFile::exists(picture + QStringLiteral(".png"));
}

#ifdef Q_OS_LINUX
#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs body in a child process and hands back what it returned: a first
// byte 'S' (skipped, with why) or 'F' (the check's failure, empty if none).
SmallFsRun inChild(const std::function<QByteArray()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {QStringLiteral("no pipe"), {}};
    const pid_t pid = fork();
    if (pid < 0)
        return {QStringLiteral("fork failed"), {}};
    if (pid == 0) {
        close(fds[0]);
        const QByteArray out = body();
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t w = write(fds[1], out.constData() + at, size_t(out.size() - at));
            if (w <= 0)
                break;
            at += w;
        }
        // _exit skips the exit handlers and the flushing of buffers copied from the parent, which
        // would otherwise run a second time here.
        _exit(0);
    }
    // The parent must give up its write end, or the read loop would never see the end of the data.
    close(fds[1]);
    QByteArray in;
    char buf[4096];
    for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) != 0;) {
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        in.append(buf, r);
    }
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child with an answer larger than the pipe's buffer would
    // block in write while the parent blocked here.
    waitpid(pid, &status, 0);
    // Even a passed check sends its 'F', so no bytes at all means that the child died. The status
    // is waitpid's raw value: an exit code of 1 shows as 256.
    if (in.isEmpty())
        return {{}, QStringLiteral("the check's process ended without an answer (status %1)").arg(status)};
    if (in[0] == 'S')
        return {QString::fromUtf8(in.mid(1)), {}};
    return {{}, QString::fromUtf8(in.mid(1))};
}

} // namespace

SmallFsRun onSmallFilesystem(const QString &dir, int sizeKb, const std::function<QString()> &check)
{
    if (geteuid() != 0)
        return {QStringLiteral("mounting a small tmpfs needs the superuser"), {}};
    const QByteArray where = QFile::encodeName(dir);
    const QByteArray options = "size=" + QByteArray::number(sizeKb) + "k";
    return inChild([&]() -> QByteArray {
        if (unshare(CLONE_NEWNS) != 0)
            return "S" + QByteArray("no mount namespace of our own: ") + strerror(errno);
        // Mounts are often shared between namespaces, and a new namespace inherits that. Without
        // this step the tmpfs could spread back to the rest of the system.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "S" + QByteArray("mounts cannot be made private: ") + strerror(errno);
        if (mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
            return "S" + QByteArray("tmpfs cannot be mounted: ") + strerror(errno);
        return "F" + check().toUtf8();
    });
}

SmallFsRun onFullDisk(const QString &dir, const std::function<void()> &setup, const std::function<QString()> &check)
{
    // setup comes before the filling because its files need room. 64 kB takes at most sixteen
    // filler blocks of 4096 bytes.
    const SmallFsRun run = onSmallFilesystem(dir, 64, [&] {
        setup();
        fillFilesystem(dir);
        return check();
    });
    // A skip is reported before the check is called, so setup has not run yet and the fallback
    // does not repeat it. A failed check is returned as it is.
    if (run.skipped.isEmpty())
        return run;
    // No mount of our own: a file-size limit of nothing in a child.
    return inChild([&]() -> QByteArray {
        setup();
        // Declared after setup, so that setup can still write, and alive until check has returned.
        FileSizeLimitZero full;
        return "F" + check().toUtf8();
    });
}

FileSizeLimitZero::FileSizeLimitZero()
{
    // The signal's default action ends the process; ignored, the write returns an error that the
    // code under test can handle.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit none = before_;
    // The hard limit stays as it was, so the destructor may raise the soft one again without
    // privileges.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
}

FileSizeLimitZero::~FileSizeLimitZero() { setrlimit(RLIMIT_FSIZE, &before_); }

void fillFilesystem(const QString &dir)
{
    QFile f(QDir(dir).filePath(QStringLiteral("filler")));
    // Without a buffer the result of write tells what the filesystem took, which is what ends both
    // loops.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (f.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'f');
    // Single bytes use up what is left when a whole block no longer fits.
    while (f.write(byte) == 1) {
    }
}
#else
// A filled-in skipped text makes NMQZ_SMALL_FS_RUN skip the test on other platforms instead of
// passing it.
SmallFsRun onSmallFilesystem(const QString &, int, const std::function<QString()> &)
{
    return {QStringLiteral("small filesystems are mounted on Linux only"), {}};
}
void fillFilesystem(const QString &) {}
SmallFsRun onFullDisk(const QString &, const std::function<void()> &, const std::function<QString()> &)
{
    return {QStringLiteral("full disks are made on Linux only"), {}};
}
FileSizeLimitZero::FileSizeLimitZero() {}
FileSizeLimitZero::~FileSizeLimitZero() {}
#endif

SmallFsRun onFullSettingsStore(const QString &dir, const std::function<void()> &setup,
                               const std::function<QString()> &check)
{
    return onFullDisk(
        dir,
        [&] {
            // This runs in the child, so the parent's store stays in the fixture's folder. It
            // precedes setup, whose settings must land in dir.
            setSettingsFolderForTest(dir);
            setup();
        },
        check);
}

QString settingsFileIn(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("FarlinkQZ.ini"));
}
