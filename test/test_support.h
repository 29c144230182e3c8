// Shared fixtures of the test programs.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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

// Path under the build folder's pictures/ for review pictures (GUI tests).
QString picturePath(const QString &name);

// LibreOffice for the tests that convert a written document through a real
// word processor: the program's path, or empty when it is not installed.
QString officeProgram();
// Whether such a test must fail instead of skipping without LibreOffice
// (the variable NMQZ_REQUIRE_OFFICE is set to 1; CI does, as it installs it).
bool officeRequired();
// Converts a document to PDF with LibreOffice (headless, with a profile of
// its own in outDir) into outDir: the PDF's path, or an empty text with
// LibreOffice's error output in *error.
QString officeToPdf(const QString &office, const QString &document, const QString &outDir, QString *error);
// The text of a PDF laid out as on the page, pages separated by form feeds
// (pdftotext); a null text when pdftotext is not installed.
QString pdfText(const QString &pdf);
// The number of pictures of that size in pixels embedded in a PDF
// (pdfimages); -1 when pdfimages is not installed.
int pdfPictureCount(const QString &pdf, int width, int height);
// Pages first to last of a PDF as PNG review pictures named prefix-<page>.png
// (pdftoppm at 60 dpi; nothing when it is not installed).
void pdfPagesToPictures(const QString &pdf, int first, int last, const QString &prefix);
#define NMQZ_OFFICE_OR_SKIP(office)                                                                          \
    const QString office = officeProgram();                                                                  \
    if (office.isEmpty()) {                                                                                  \
        if (officeRequired())                                                                                \
            FAIL() << "LibreOffice (libreoffice) is not installed, and NMQZ_REQUIRE_OFFICE=1 requires it";   \
        GTEST_SKIP() << "skipped: LibreOffice (libreoffice) is not installed; install "                      \
                        "libreoffice-writer-nogui to run this test";                                          \
    }
