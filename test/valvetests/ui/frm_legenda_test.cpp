/*
 * Checks where the definitions window finds its help text and how its text box follows the
 * window's size. The lookup depends on the current directory as well as on the program's folder,
 * so each test works in a temporary directory of its own. The window reads its file when it is
 * created, so a test first writes the files and then asks for a fresh window.
 */
#include "valvetests/ui/frm_legenda.h"

#include "common/app_paths.h"
#include "common/ui/forms.h"
#include "common/vb.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FrmLegendaTest : public NmqzTest {
protected:
    QTemporaryDir work;
    // Taken when the fixture is constructed, before SetUp changes the directory. TearDown goes
    // back to it before the temporary directory is removed, since some systems refuse to remove
    // the current one.
    QString saved = QDir::currentPath();
    void SetUp() override
    {
        NmqzTest::SetUp();
        QDir::setCurrent(work.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(saved);
        NmqzTest::TearDown();
    }
    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A fresh window reads the files present now.
    FrmLegenda &fresh()
    {
        unloadForm<FrmLegenda>();
        return form<FrmLegenda>();
    }
};

} // namespace

TEST_F(FrmLegendaTest, HelpFileLookupOrder)
{
    EXPECT_EQ(fresh().RTBox->toPlainText(), QString()) << "no file: empty, no message";
    EXPECT_EQ(form<FrmLegenda>().windowTitle(), QStringLiteral("Analysis definitions"));

    // The files go from the lowest priority to the highest and the earlier ones stay, so each new
    // one has to win over those already there.
    write(besideProgram(QStringLiteral("Help001.rrr")), "{\\rtf1 from rrr}");
    EXPECT_EQ(fresh().RTBox->toPlainText(), QStringLiteral("from rrr"));
    write(besideProgram(QStringLiteral("Help001.rtf")), "{\\rtf1 beside the program}");
    EXPECT_EQ(fresh().RTBox->toPlainText(), QStringLiteral("beside the program"));
    write(QDir(work.path()).filePath(QStringLiteral("Help001.rtf")), "{\\rtf1 working folder}");
    EXPECT_EQ(fresh().RTBox->toPlainText(), QStringLiteral("working folder"));
    // A file that is no RTF is shown as text.
    write(QDir(work.path()).filePath(QStringLiteral("Help001.rtf")), "plain words\r\n");
    EXPECT_EQ(fresh().RTBox->toPlainText(), QStringLiteral("plain words\n"));
}

TEST_F(FrmLegendaTest, BoxFollowsTheWindowSize)
{
    QFile::copy(QStringLiteral(NMQZ_TEST_SOURCE_DIR "/../resources/help/Help001.rtf"),
                besideProgram(QStringLiteral("Help001.rtf")));
    FrmLegenda &w = fresh();
    w.resize(600, 500);
    w.show();
    EXPECT_EQ(w.RTBox->geometry(),
              QRect(twipsToPixels(250), twipsToPixels(250), 600 - twipsToPixels(600), 500 - twipsToPixels(1000)));
    EXPECT_TRUE(w.RTBox->toPlainText().contains(QStringLiteral("Dead time")));
    w.grab().save(picturePath(QStringLiteral("frm_legenda.png")));
    // Too small: the dimension that would not be positive stays.
    w.resize(30, 400);
    // At 96 dots per inch 600 twips are 40 pixels, so a width of 30 - 40 is refused and the one
    // from the 600 pixel window stays. The height is still positive and follows.
    EXPECT_EQ(w.RTBox->width(), 600 - twipsToPixels(600));
    EXPECT_EQ(w.RTBox->height(), 400 - twipsToPixels(1000));
    w.hide();
}
