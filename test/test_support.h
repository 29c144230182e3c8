// Shared fixtures of the test programs.
#pragma once

#include "support/string_printer.h"

#include <QString>
#include <QTemporaryDir>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Every test runs with a fresh run state, its own settings store and its
// own program folder (a temporary directory), and without any window left
// over from an earlier test.
class NmqzTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString tempPath(const QString &name) const;
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// The value of a key as the settings store's file holds it, read from its
// bytes: what a later start reads (this process's store may still hold
// changes it could not write). Empty when the file has no such key.
QString valueInFile(const QString &file, const QString &key);

// Path under the build folder's pictures/ for review pictures (GUI tests).
QString picturePath(const QString &name);

// LibreOffice for the tests that convert a written document through a real
// word processor: the program's path, or empty when it is not installed.
QString officeProgram();
// Whether such a test must fail instead of skipping without LibreOffice
// (the variable NMQZ_REQUIRE_OFFICE is set to 1; CI does, as it installs it).
bool officeRequired();
#define NMQZ_OFFICE_OR_SKIP(office)                                                                          \
    const QString office = officeProgram();                                                                  \
    if (office.isEmpty()) {                                                                                  \
        if (officeRequired())                                                                                \
            FAIL() << "LibreOffice (libreoffice) is not installed, and NMQZ_REQUIRE_OFFICE=1 requires it";   \
        GTEST_SKIP() << "skipped: LibreOffice (libreoffice) is not installed; install "                      \
                        "libreoffice-writer-nogui to run this test";                                          \
    }

// Converts a document with LibreOffice headless (its own profile under
// outDir) into format ("pdf", "txt:Text") in outDir; the converted file's
// path, or empty with the reason in error.
QString officeConvert(const QString &office, const QString &document, const QString &format, const QString &outDir,
                      QString &error);
// officeConvert into a PDF.
QString officeToPdf(const QString &office, const QString &document, const QString &outDir, QString &error);
// The text of a PDF laid out as on the page (pdftotext -layout); empty when
// the tool is not installed.
QString pdfText(const QString &pdf);
// How many pictures a PDF holds (pdfimages -list; a picture's soft mask is
// not counted); -1 when the tool is not installed.
int pdfPictureCount(const QString &pdf);
// The PDF's first page as the review picture pictures/<name>.png
// (pdftoppm); False when the tool is not installed or it failed.
bool pdfFirstPagePicture(const QString &pdf, const QString &name);
// Page page (1 the first) of the PDF as the review picture pictures/<name>.png.
bool pdfPagePicture(const QString &pdf, int page, const QString &name);

// A real small filesystem for the full-disk tests. check runs in a child
// process with a mount namespace of its own, where a tmpfs of sizeKb kB is
// mounted on dir (an existing empty folder), so nothing of it is seen
// outside and it goes with the child. skipped holds why it could not run
// (not the superuser, mounts refused in a container); else failure holds
// what check returned (empty: it passed).
struct SmallFsRun {
    QString skipped;
    QString failure;
};
SmallFsRun onSmallFilesystem(const QString &dir, int sizeKb, const std::function<QString()> &check);
// Fills the filesystem that holds dir to its last byte with a filler file.
void fillFilesystem(const QString &dir);
// A disk that takes nothing more. check runs in a child process after
// setup: on a small filesystem mounted on dir (an empty folder) and filled
// to its last byte when mounts are allowed, else under a file-size limit of
// nothing (a write that adds a byte fails, "File too large").
SmallFsRun onFullDisk(const QString &dir, const std::function<void()> &setup, const std::function<QString()> &check);
// onFullDisk with the settings store in dir: setup and check see the
// store's file at settingsFileIn(dir).
SmallFsRun onFullSettingsStore(const QString &dir, const std::function<void()> &setup,
                               const std::function<QString()> &check);
QString settingsFileIn(const QString &dir);
// For its lifetime this process can add no byte to any file (the limit of
// a file's size is 0; the signal such a write raises is ignored).
class FileSizeLimitZero {
public:
    FileSizeLimitZero();
    ~FileSizeLimitZero();
    FileSizeLimitZero(const FileSizeLimitZero &) = delete;
    FileSizeLimitZero &operator=(const FileSizeLimitZero &) = delete;

private:
#ifdef Q_OS_LINUX
    struct rlimit before_ {};
#endif
};
#define NMQZ_SMALL_FS_RUN(run)                                                                                    \
    do {                                                                                                          \
        if (!(run).skipped.isEmpty())                                                                             \
            GTEST_SKIP() << "skipped: " << (run).skipped.toStdString();                                          \
        EXPECT_TRUE((run).failure.isEmpty()) << (run).failure.toStdString();                                      \
    } while (0)
