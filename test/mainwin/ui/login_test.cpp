// Login and password change: the level by password, a wrong password
// logging out, the checks of the change dialog in their order, and a
// settings store that never holds a password in clear.
#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "mainwin/passwords.h"
#include "mainwin/run_state.h"
#include "mainwin/ui/frm_ch_pwd.h"
#include "mainwin/ui/frm_login.h"
#include "mainwin/ui/frm_main.h"
#include "params/password_level.h"
#include "params/ui/params_ui.h"
#include "test_support.h"

#include <QSettings>

namespace {

class Login : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        InstallParamsWindows();
        setPasswordIterationsForTest(500);
        gTitolo = QStringLiteral("QZ Farlink");
        // The installation's initial passwords.
        {
            auto s = appSettings();
            s->setValue(QStringLiteral("Config/InitialUserPwd"), QStringLiteral("11111"));
            s->setValue(QStringLiteral("Config/InitialAdvancedPwd"), QStringLiteral("22222"));
            s->setValue(QStringLiteral("Config/InitialAdvancedExtraPwd"), QStringLiteral("33333"));
            s->sync();
        }
        CaricaPassword();
        form<frmMain>();
    }
    void TearDown() override
    {
        setPasswordIterationsForTest(0);
        NmqzTest::TearDown();
    }
    void login(const QString &pwd)
    {
        auto &l = form<frmLogin>();
        l.show();
        l.txtPassword->setText(pwd);
        l.cmdOK->click();
    }
    void changePassword(const QString &old, const QString &fresh, const QString &again)
    {
        auto &c = form<frmChPwd>();
        c.show(); // activation clears the fields
        c.txtPassword(0)->setText(old);
        c.txtPassword(1)->setText(fresh);
        c.txtPassword(2)->setText(again);
        c.cmdOK->click();
    }
    QStringList storeValues()
    {
        auto s = appSettings();
        QStringList out;
        for (const QString &k : s->allKeys())
            out << s->value(k).toString();
        return out;
    }
    ScriptedMsgBox box;
};

TEST_F(Login, EachLevelByItsPasswordWithCaptionAndControls)
{
    struct Case {
        const char *password;
        int level;
    } cases[] = {{"11111", 1}, {"22222", 2}, {"33333", 3}};
    for (const Case &c : cases) {
        login(QString::fromLatin1(c.password));
        EXPECT_EQ(gPasswordLevel, c.level) << c.password;
        EXPECT_EQ(form<frmLogin>().PasswordLevel, c.level);
        EXPECT_FALSE(form<frmLogin>().isVisible());
        EXPECT_TRUE(form<frmLogin>().txtPassword->text().isEmpty());
        EXPECT_EQ(form<frmMain>().windowTitle(), QStringLiteral("QZ Farlink  (Pwd Level: %1)").arg(c.level));
        EXPECT_TRUE(form<frmMain>().MnuCambioPwd->isEnabled());
        EXPECT_EQ(form<frmMain>().SSTabMain->isTabEnabled(3), c.level >= 2);
    }
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(Login, WrongPasswordLogsOutAndKeepsTheDialogOpen)
{
    login(QStringLiteral("22222"));
    ASSERT_EQ(gPasswordLevel, 2);
    form<frmMain>().SSTabMain->setCurrentIndex(3);
    login(QStringLiteral("2222"));
    EXPECT_EQ(gPasswordLevel, 0);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("Password not valid"));
    EXPECT_EQ(box.calls()[0].style, vbInformation);
    EXPECT_EQ(box.calls()[0].title, QStringLiteral("Login"));
    auto &l = form<frmLogin>();
    EXPECT_TRUE(l.isVisible());
    EXPECT_EQ(l.txtPassword->selectedText(), QStringLiteral("2222"));
    auto &m = form<frmMain>();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("QZ Farlink  (Pwd Level: 0)"));
    EXPECT_FALSE(m.MnuCambioPwd->isEnabled());
    EXPECT_FALSE(m.SSTabMain->isTabEnabled(1));
    EXPECT_EQ(m.SSTabMain->currentIndex(), 0) << "level 0 shows the first page";

    // Letter case counts.
    ImpostaPassword(1, QStringLiteral("Valve"));
    login(QStringLiteral("valve"));
    EXPECT_EQ(gPasswordLevel, 0);
    login(QStringLiteral("Valve"));
    EXPECT_EQ(gPasswordLevel, 1);

    // Cancel logs out.
    l.show();
    l.txtPassword->setText(QStringLiteral("typed"));
    l.cmdCancel->click();
    EXPECT_EQ(gPasswordLevel, 0);
    EXPECT_FALSE(l.isVisible());
    EXPECT_TRUE(l.txtPassword->text().isEmpty());
}

TEST_F(Login, EmptyStoredPasswordIsReplacedByTheInitialOne)
{
    {
        auto s = appSettings();
        s->setValue(QStringLiteral("Config/UserPwd"), QString());
        s->setValue(QStringLiteral("Config/InitialUserPwd"), QStringLiteral("70707"));
        s->sync();
    }
    CaricaPassword();
    login(QStringLiteral("70707"));
    EXPECT_EQ(gPasswordLevel, 1);
}

// An installation that sets no initial passwords: the login says that no
// password is set instead of calling the text wrong.
TEST_F(Login, WithoutPasswordsTheLoginSaysNoneIsSet)
{
    {
        auto s = appSettings();
        s->remove(QStringLiteral("Config"));
        s->sync();
    }
    gPassword = {};
    CaricaPassword();
    for (const char *typed : {"11111", "22222", "33333", ""}) {
        box.clear();
        login(QString::fromLatin1(typed));
        EXPECT_EQ(gPasswordLevel, 0) << typed;
        ASSERT_EQ(box.calls().size(), 1u);
        EXPECT_EQ(box.calls()[0].text, QStringLiteral("No password is set for this level."));
        EXPECT_EQ(box.calls()[0].title, QStringLiteral("Login"));
    }
    // With a password set, a wrong text is just not valid.
    ImpostaPassword(2, QStringLiteral("abcde"));
    box.clear();
    login(QStringLiteral("11111"));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("Password not valid"));
}

TEST_F(Login, ChangeChecksInOrderAndOnlyTheCurrentLevel)
{
    // Not logged in: refused and closed.
    changePassword(QStringLiteral("11111"), QStringLiteral("abcde"), QStringLiteral("abcde"));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("Operation NOT allowed. You must login before."));
    EXPECT_EQ(box.calls()[0].style, vbExclamation);
    EXPECT_FALSE(form<frmChPwd>().isVisible());

    login(QStringLiteral("22222"));
    ASSERT_EQ(gPasswordLevel, 2);
    struct Step {
        const char *old, *fresh, *again, *message;
    } steps[] = {
        // The old password is checked first, even when the rest is wrong too.
        {"11111", "abc", "xyz", "Wrong Password"},
        {"22222", "abcd", "abcd", "Password min. 5 characters"},
        {"22222", "abcde", "abcdf", "Error retyping password"},
    };
    for (const Step &s : steps) {
        box.clear();
        changePassword(QString::fromLatin1(s.old), QString::fromLatin1(s.fresh), QString::fromLatin1(s.again));
        ASSERT_EQ(box.calls().size(), 1u) << s.message;
        EXPECT_EQ(box.calls()[0].text, QString::fromLatin1(s.message));
        EXPECT_EQ(box.calls()[0].style, vbInformation);
        EXPECT_EQ(box.calls()[0].title, QStringLiteral("Change Password  (Pwd Level: 2)"));
        EXPECT_TRUE(form<frmChPwd>().isVisible()) << s.message;
    }
    EXPECT_TRUE(VerificaPassword(2, QStringLiteral("22222")));

    box.clear();
    changePassword(QStringLiteral("22222"), QStringLiteral("abcde"), QStringLiteral("abcde"));
    EXPECT_TRUE(box.calls().empty());
    EXPECT_FALSE(form<frmChPwd>().isVisible());
    EXPECT_TRUE(VerificaPassword(2, QStringLiteral("abcde")));
    EXPECT_FALSE(VerificaPassword(2, QStringLiteral("22222")));
    EXPECT_TRUE(VerificaPassword(1, QStringLiteral("11111")));
    EXPECT_TRUE(VerificaPassword(3, QStringLiteral("33333")));

    // The new password survives a restart and is never stored in clear.
    gPassword = {};
    CaricaPassword();
    login(QStringLiteral("abcde"));
    EXPECT_EQ(gPasswordLevel, 2);
    for (const QString &v : storeValues())
        for (const char *clear : {"abcde", "11111", "22222", "33333"})
            EXPECT_FALSE(v.contains(QString::fromLatin1(clear))) << qPrintable(v);
}

// The store cannot take the new password (no byte can be added to a file):
// the dialog refuses the change with the store's file and the reason and
// stays open, the old password stays in force, and it is the one a new
// start loads.
TEST_F(Login, ChangeThatTheStoreCannotKeepIsRefusedAndTheOldPasswordStays)
{
    login(QStringLiteral("22222"));
    ASSERT_EQ(gPasswordLevel, 2);
    const QString file = appSettings()->fileName();
    box.clear();
    {
        FileSizeLimitZero full;
        changePassword(QStringLiteral("22222"), QStringLiteral("abcdef"), QStringLiteral("abcdef"));
    }
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.calls()[0].text.startsWith(QStringLiteral("Password NOT changed")))
        << qPrintable(box.calls()[0].text);
    EXPECT_TRUE(box.calls()[0].text.contains(file + QStringLiteral(": File too large")))
        << qPrintable(box.calls()[0].text);
    EXPECT_EQ(box.calls()[0].style, vbCritical);
    EXPECT_TRUE(form<frmChPwd>().isVisible());
    EXPECT_TRUE(VerificaPassword(2, QStringLiteral("22222")));
    EXPECT_FALSE(VerificaPassword(2, QStringLiteral("abcdef")));

    // The next start, once the store can be written again.
    gPassword = {};
    CaricaPassword();
    login(QStringLiteral("abcdef"));
    EXPECT_EQ(gPasswordLevel, 0);
    login(QStringLiteral("22222"));
    EXPECT_EQ(gPasswordLevel, 2);
}

} // namespace
