#include "common/app_paths.h"
#include "common/ui/clipboard_ut.h"
#include "common/ui/forms.h"
#include "common/ui/frm_download.h"
#include "common/ui/frm_help.h"
#include "common/ui/frm_ok.h"
#include "common/ui/report_windows.h"
#include "common/msg_box_mng.h"
#include "common/ui/frm_msg_box.h"
#include "mainwin/run_state.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {
class ProgressWindows : public NmqzTest {
protected:
    // The help title and picture name are static and outlive the window, so they are emptied here
    // to keep them from reaching the next test.
    void TearDown() override
    {
        frmHelp::ImageFileHelp.clear();
        frmHelp::TitleHelp.clear();
        NmqzTest::TearDown();
    }
};
} // namespace

TEST_F(ProgressWindows, OneShowingRunsExactlyOneDownload)
{
    FrmDownload &d = form<FrmDownload>();
    int runs = 0;
    int progressAtStart = -1;
    // Runs inside d.exec(), so its captured locals are still alive, and it sees the window as the
    // download finds it.
    downloadWindowHooks().download = [&] {
        ++runs;
        progressAtStart = d.ProgressBarWait->value();
        // The window is activated again while the download runs (a message
        // closed), and the download lets pending events run.
        QEvent activate(QEvent::WindowActivate);
        // Showing a window activates it, so a second activation during the download must not start
        // another one; runs would then be 2.
        QCoreApplication::sendEvent(&d, &activate);
        for (int i = 0; i < 5; ++i) {
            d.ProgressBarWait->setValue(i * 20);
            QCoreApplication::processEvents();
        }
        return DownloadOutcome{};
    };
    // A leftover value, as from an earlier download; the 0 noted at the start of the run shows
    // that the window resets its bar first.
    d.ProgressBarWait->setValue(77);
    d.setWindowTitle(QStringLiteral("QZ-QZM Farlink"));
    d.lblAttivita->setText(QStringLiteral("Downloading configuration"));
    QTimer guard; // never let the test hang on the modal showing
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &d, &QDialog::hide);
    guard.start(5000);
    d.exec();
    // A single-shot timer is inactive once it has fired, so this fails if the guard had to hide
    // the window in place of the window closing itself.
    EXPECT_TRUE(guard.isActive());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(progressAtStart, 0);
    EXPECT_FALSE(d.isVisible());
    // An activation after the window has closed must not start a download either.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&d, &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    d.exec(); // the next showing downloads again
    EXPECT_EQ(runs, 2);
}

TEST_F(ProgressWindows, AbortClearsTheDownloadFlag)
{
    FrmDownload &d = form<FrmDownload>();
    int parametersRead = 0;
    downloadWindowHooks().download = [&] {
        gAttDownload = true;
        // The flag is what stops the loop; the limit of 96 ends it if Abort has no effect, and the
        // count then gives it away.
        for (int i = 0; i < 96 && gAttDownload; ++i) {
            ++parametersRead;
            // click() acts at once, so the flag is already down when the tenth pass (i = 9) ends,
            // and exactly 10 are counted.
            if (i == 9)
                d.CmdAbort->click();
            QCoreApplication::processEvents();
        }
        return DownloadOutcome{};
    };
    EXPECT_EQ(d.CmdAbort->text(), QStringLiteral("Abort"));
    d.exec();
    EXPECT_EQ(parametersRead, 10);
    EXPECT_FALSE(gAttDownload);
}

TEST_F(ProgressWindows, WithoutADownloadTheWindowJustCloses)
{
    FrmDownload &d = form<FrmDownload>();
    // No download is installed here, so exec() returning at all is the main check.
    d.exec();
    EXPECT_FALSE(d.isVisible());
}

// The one-line result comes in a box the size of its text, centred where
// the (larger) progress window was.
TEST_F(ProgressWindows, ResultWindowTakesThePlaceAndNewText)
{
    // Never shown: its geometry alone gives the place to centre on.
    QWidget progress;
    progress.setGeometry(120, 140, 556, 430);
    frmOK &ok = form<frmOK>();
    ok.ShowOver(progress, QStringLiteral("Download ok"));
    EXPECT_TRUE(ok.isVisible());
    EXPECT_EQ(ok.size(), ok.sizeHint());
    EXPECT_LT(ok.height(), 200);
    // One pixel of tolerance, because centres are whole numbers and an odd and an even width
    // cannot share one exactly.
    EXPECT_LE(std::abs(ok.geometry().center().x() - progress.geometry().center().x()), 1);
    EXPECT_LE(std::abs(ok.geometry().center().y() - progress.geometry().center().y()), 1);
    ok.grab().save(picturePath(QStringLiteral("result_box.png")));
    EXPECT_EQ(ok.LblStato->text(), QStringLiteral("Download ok"));
    // Called again while the box is still open: the same window takes the new text.
    ok.ShowOver(progress, QStringLiteral("Upload ok"));
    EXPECT_EQ(ok.LblStato->text(), QStringLiteral("Upload ok"));
    EXPECT_EQ(ok.CmdOK->text(), QStringLiteral("OK"));
    ok.CmdOK->click();
    EXPECT_FALSE(ok.isVisible());
}

TEST_F(ProgressWindows, HelpShowsTheSuppliedPicture)
{
    frmHelp::TitleHelp = QStringLiteral("Digital Outputs");
    frmHelp::ImageFileHelp = QStringLiteral("help\\HelpDigitalOutputs.jpg");
    frmHelp &h = form<frmHelp>();
    h.show();
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Help - Digital Outputs"));
    EXPECT_FALSE(h.ImageHelp->isHidden());
    EXPECT_TRUE(h.LabelHelp->isHidden());
    ASSERT_FALSE(h.ImageHelp->pixmap().isNull());
    EXPECT_GT(h.ImageHelp->pixmap().width(), 300);
    h.grab().save(picturePath(QStringLiteral("frm_help_digital_outputs.png")));

    // Close unloads the window; the next showing loads the picture again.
    h.CmdClose->click();
    // Lets pending events run, so that an unload left waiting by the click is done before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(formLoaded<frmHelp>());
    EXPECT_EQ(frmHelp::TitleHelp, QStringLiteral("Digital Outputs"));
}

TEST_F(ProgressWindows, HelpPrefersThePictureBesideTheProgram)
{
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("help")));
    // The odd size is the mark of this picture: the supplied one is more than 300 pixels wide.
    // Size is compared rather than colour because JPEG does not keep colours exactly.
    QImage own(40, 30, QImage::Format_RGB32);
    own.fill(Qt::red);
    ASSERT_TRUE(own.save(besideProgram(QStringLiteral("help/HelpDigitalOutputs.jpg")), "JPG"));
    // The name is written with a backslash, yet it must find the file saved above under help/.
    frmHelp::ImageFileHelp = QStringLiteral("help\\HelpDigitalOutputs.jpg");
    form<frmHelp>().show();
    EXPECT_EQ(form<frmHelp>().ImageHelp->pixmap().size(), QSize(40, 30));
}

TEST_F(ProgressWindows, HelpWithoutAPictureSaysSo)
{
    // Three ways to have no picture: a file that is not there, an empty name, and a file that
    // exists but cannot be decoded.
    for (const char *name : {"help\\Missing.jpg", "", "help\\Broken.jpg"}) {
        SCOPED_TRACE(name);
        if (QString::fromLatin1(name).contains(QStringLiteral("Broken"))) {
            QDir(folder()).mkpath(QStringLiteral("help"));
            // The file object ends with this block, which closes the file and writes its content
            // out before the window reads it.
            QFile f(besideProgram(QStringLiteral("help/Broken.jpg")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        frmHelp::ImageFileHelp = QString::fromLatin1(name);
        frmHelp::TitleHelp = QStringLiteral("X");
        frmHelp &h = form<frmHelp>();
        h.show();
        EXPECT_TRUE(h.ImageHelp->isHidden());
        EXPECT_FALSE(h.LabelHelp->isHidden());
        EXPECT_EQ(h.LabelHelp->text(), QStringLiteral("No Help available"));
        // Each pass needs a window made anew, so that nothing loaded for the previous name
        // remains.
        unloadForm<frmHelp>();
    }
}

TEST_F(ProgressWindows, ActiveWindowPictureGoesToTheClipboard)
{
    QWidget w;
    w.resize(120, 80);
    w.setStyleSheet(QStringLiteral("background: rgb(0, 128, 255);"));
    w.show();
    QApplication::setActiveWindow(&w);
    // Some platforms ignore the request to activate a window, and there would then be no active
    // window to copy.
    if (QApplication::activeWindow() != &w)
        GTEST_SKIP() << "the platform does not activate windows";
    // Emptied first, so that the image found below can only come from the copy.
    QApplication::clipboard()->clear();
    CopyActiveWindowToClipboard();
    const QImage img = QApplication::clipboard()->image();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), w.grab().size());
    EXPECT_FALSE(GetOSName().isEmpty());
    EXPECT_TRUE(gWinVerLetta);
}
