// Level passwords: key derivation, loading with initial passwords, the
// conversion of clear-text values left by an earlier installation, and a
// settings store that never holds a password in clear.
#include "common/app_paths.h"
#include "mainwin/passwords.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

class Passwords : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        setPasswordIterationsForTest(500);
    }
    void TearDown() override
    {
        setPasswordIterationsForTest(0);
        NmqzTest::TearDown();
    }
    QString stored(int level) { return appSettings()->value(QStringLiteral("Config/") + gPasswordKey[size_t(level)]).toString(); }
    void put(const QString &key, const QString &value)
    {
        auto s = appSettings();
        s->setValue(QStringLiteral("Config/") + key, value);
        s->sync();
    }
    // Every value of the store, for the search of clear texts.
    QStringList allValues()
    {
        auto s = appSettings();
        QStringList out;
        for (const QString &k : s->allKeys())
            out << s->value(k).toString();
        return out;
    }
};

TEST(Pbkdf2, KnownAnswersOfRfc7914AndCommonVectors)
{
    struct Case {
        const char *password, *salt;
        int iterations, length;
        const char *hex;
    } cases[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, 32, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pbkdf2HmacSha256(c.password, c.salt, c.iterations, c.length).toHex(), QByteArray(c.hex))
            << c.password << " " << c.iterations;
}

TEST(PasswordHash, SaltedFormMatchesOnlyTheSameText)
{
    const QString a = ProteggiPassword(QStringLiteral("Secret1"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kPasswordIterations))) << qPrintable(a);
    const QString b = ProteggiPassword(QStringLiteral("Secret1"));
    EXPECT_TRUE(IsProtectedPassword(a));
    EXPECT_NE(a, b) << "every hash has its own salt";
    EXPECT_FALSE(a.contains(QStringLiteral("Secret1")));
    EXPECT_TRUE(PasswordMatches(a, QStringLiteral("Secret1")));
    EXPECT_FALSE(PasswordMatches(a, QStringLiteral("secret1")));
    EXPECT_FALSE(PasswordMatches(a, QString()));
    EXPECT_FALSE(PasswordMatches(QString(), QString()));
    // Damaged protected forms are not taken for hashes.
    for (const char *bad : {"pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$x$AAAA$AAAA", "pbkdf2-sha256$10$$",
                            "pbkdf2-sha256$10$!!!$AAAA"})
        EXPECT_FALSE(IsProtectedPassword(QString::fromLatin1(bad))) << bad;
}

TEST_F(Passwords, MissingPasswordsGetTheInstallationsInitialOnesAsHashes)
{
    put(QStringLiteral("InitialUserPwd"), QStringLiteral("11111"));
    put(QStringLiteral("InitialAdvancedPwd"), QStringLiteral("54321"));
    CaricaPassword();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(IsProtectedPassword(stored(i))) << i;
        EXPECT_EQ(gPassword[size_t(i)], stored(i));
    }
    EXPECT_EQ(LivelloPassword(QStringLiteral("11111")), 1);
    EXPECT_EQ(LivelloPassword(QStringLiteral("54321")), 2);
    // The clear initial values were hashed and their entries removed.
    for (const QString &v : allValues())
        EXPECT_FALSE(v.contains(QStringLiteral("11111")) || v.contains(QStringLiteral("54321"))) << v.toStdString();
    EXPECT_FALSE(appSettings()->contains(QStringLiteral("Config/InitialUserPwd")));
    // A level the installation gives no password has none: nothing built in.
    EXPECT_FALSE(IsPasswordSet(3));
    EXPECT_TRUE(stored(3).isEmpty());
    for (const char *guess : {"33333", "22222", "", "00000"})
        EXPECT_EQ(LivelloPassword(QString::fromLatin1(guess)), 0) << guess;
    // A second load keeps the stored hashes.
    const QString h1 = stored(1);
    CaricaPassword();
    EXPECT_EQ(stored(1), h1);
}

// An installation may give the initial password already protected; it is
// taken as it is.
TEST_F(Passwords, InitialPasswordInProtectedFormIsTakenAsItIs)
{
    const QString hash = ProteggiPassword(QStringLiteral("Init-3"));
    put(QStringLiteral("InitialAdvancedExtraPwd"), hash);
    CaricaPassword();
    EXPECT_EQ(stored(3), hash);
    EXPECT_EQ(LivelloPassword(QStringLiteral("Init-3")), 3);
    EXPECT_EQ(LivelloPassword(hash), 0);
}

// A stored value that claims the protected form but is damaged, or asks for
// more than 1,000,000 iterations, is no password: its own text never logs
// in, and the installation's initial password takes its place.
TEST_F(Passwords, DamagedHashesMeanNotSet)
{
    const QString good = ProteggiPassword(QStringLiteral("whatever"));
    const QStringList parts = good.split(u'$');
    const QString damaged[] = {
        QStringLiteral("pbkdf2-sha256$2000000$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$500$!!$%1").arg(parts[3]),
        QStringLiteral("pbkdf2-sha256$500$%1$c2hvcnQ=").arg(parts[2]),
        QStringLiteral("pbkdf2-sha256$500"),
        QStringLiteral("pbkdf2-sha256$"),
    };
    for (const QString &d : damaged) {
        SCOPED_TRACE(d.toStdString());
        put(QStringLiteral("UserPwd"), d);
        appSettings()->remove(QStringLiteral("Config/InitialUserPwd"));
        CaricaPassword();
        EXPECT_FALSE(IsPasswordSet(1));
        EXPECT_FALSE(PasswordMatches(d, d));
        EXPECT_EQ(LivelloPassword(d), 0);
        gPassword[1] = d; // even when it reaches memory directly
        EXPECT_FALSE(VerificaPassword(1, d));

        put(QStringLiteral("InitialUserPwd"), QStringLiteral("fresh1"));
        CaricaPassword();
        EXPECT_EQ(LivelloPassword(QStringLiteral("fresh1")), 1);
        EXPECT_TRUE(IsProtectedPassword(stored(1)));
    }
}

// The store's file format reads a value with a comma as a list; a clear
// password with a comma still converts, whole.
TEST_F(Passwords, ClearValueWithACommaStillConverts)
{
    const QString file = appSettings()->fileName();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Config]\r\nUserPwd=ab,cd9\r\nInitialAdvancedPwd=x,y,z12\r\n");
    }
    CaricaPassword();
    EXPECT_TRUE(IsProtectedPassword(stored(1)));
    EXPECT_EQ(LivelloPassword(QStringLiteral("ab,cd9")), 1);
    EXPECT_EQ(LivelloPassword(QStringLiteral("ab")), 0);
    EXPECT_EQ(LivelloPassword(QStringLiteral("x,y,z12")), 2);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("ab,cd9") || text.contains("cd9") || text.contains("z12")) << text.toStdString();
}

TEST_F(Passwords, ClearTextOfAnEarlierInstallationIsAcceptedAndConverted)
{
    put(QStringLiteral("UserPwd"), QStringLiteral("OldUser"));
    put(QStringLiteral("AdvancedPwd"), QString()); // empty: initial password
    CaricaPassword();
    for (const QString &v : allValues())
        EXPECT_FALSE(v == QStringLiteral("OldUser") || v.contains(QStringLiteral("OldUser")));
    EXPECT_TRUE(IsProtectedPassword(stored(1)));
    EXPECT_EQ(LivelloPassword(QStringLiteral("OldUser")), 1);
    EXPECT_EQ(LivelloPassword(QStringLiteral("olduser")), 0);

    // A clear text that reaches memory without loading (set by hand) is
    // still accepted once and then stored as a hash.
    gPassword[3] = QStringLiteral("Plain333");
    EXPECT_TRUE(VerificaPassword(3, QStringLiteral("Plain333")));
    EXPECT_TRUE(IsProtectedPassword(gPassword[3]));
    EXPECT_TRUE(IsProtectedPassword(stored(3)));
    EXPECT_TRUE(VerificaPassword(3, QStringLiteral("Plain333")));
}

TEST_F(Passwords, SharedPasswordGivesTheLowerLevelAndNewPasswordsAreHashed)
{
    put(QStringLiteral("InitialUserPwd"), QStringLiteral("11111"));
    CaricaPassword();
    ImpostaPassword(2, QStringLiteral("11111"));
    EXPECT_EQ(LivelloPassword(QStringLiteral("11111")), 1);
    ImpostaPassword(3, QStringLiteral("TopLevel"));
    EXPECT_EQ(LivelloPassword(QStringLiteral("TopLevel")), 3);
    ImpostaPassword(0, QStringLiteral("ignored"));
    ImpostaPassword(4, QStringLiteral("ignored"));
    EXPECT_FALSE(VerificaPassword(0, QStringLiteral("ignored")));
    for (const QString &v : allValues())
        EXPECT_FALSE(v.contains(QStringLiteral("TopLevel")) || v == QStringLiteral("11111"));
}

TEST_F(Passwords, StoreOfTheHashesIsReadableByItsUserOnly)
{
    // A fresh store, and one that already exists readable by everyone.
    constexpr QFile::Permissions kOwner = QFile::ReadOwner | QFile::WriteOwner;
    for (const bool existsWide : {false, true}) {
        SCOPED_TRACE(existsWide ? "existing 0644 store" : "new store");
        const QString file = appSettings()->fileName();
        QFile::remove(file);
        if (existsWide) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Config]\r\nOther=1\r\n");
            f.close();
            ASSERT_TRUE(f.setPermissions(kOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ReadUser));
        }
        ImpostaPassword(1, QStringLiteral("12345"));
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser), kOwner);
        EXPECT_EQ(LivelloPassword(QStringLiteral("12345")), 1);
    }
}

// A store that cannot be written (a full disk): a new password is refused
// with the file and the reason, the old one stays in force now and at the
// next start; a clear initial password that could not be removed is
// reported, as is a clear one that could not be replaced by its hash.
TEST_F(Passwords, StoreThatCannotBeWrittenKeepsTheOldPasswordAndSaysWhy)
{
    const QString mnt = tempPath(QStringLiteral("fs"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    const QString file = settingsFileIn(mnt);
    const SmallFsRun run = onFullSettingsStore(
        mnt,
        [&] {
            put(QStringLiteral("InitialUserPwd"), QStringLiteral("11111"));
            put(QStringLiteral("AdvancedExtraPwd"), QStringLiteral("Clear333"));
            ImpostaPassword(2, QStringLiteral("OldPass2"));
        },
        [&]() -> QString {
            QStringList out;
            auto expect = [&out](bool ok, const QString &what) {
                if (!ok)
                    out << what;
            };
            // Start-up: the clear values cannot leave the store.
            const QString problem = CaricaPassword();
            expect(problem.contains(QStringLiteral("initial password of level 1 could not be removed")),
                   QStringLiteral("initial password not reported: ") + problem);
            expect(problem.contains(QStringLiteral("password of level 3 could not be stored protected")),
                   QStringLiteral("clear password not reported: ") + problem);
            expect(problem.contains(file + QStringLiteral(": ")), QStringLiteral("no file named: ") + problem);
            expect(valueInFile(file, QStringLiteral("InitialUserPwd")) == QStringLiteral("11111"),
                   QStringLiteral("the file lost its initial password"));
            expect(LivelloPassword(QStringLiteral("11111")) == 1 && LivelloPassword(QStringLiteral("Clear333")) == 3,
                   QStringLiteral("the levels do not work for this run"));

            // The change of level 2.
            QString why;
            expect(!ImpostaPassword(2, QStringLiteral("NewPass2"), &why), QStringLiteral("change accepted"));
            expect(why.startsWith(file + QStringLiteral(": ")) && why.size() > file.size() + 2,
                   QStringLiteral("no file and reason: ") + why);
            expect(LivelloPassword(QStringLiteral("OldPass2")) == 2, QStringLiteral("old password not in force"));
            expect(LivelloPassword(QStringLiteral("NewPass2")) == 0, QStringLiteral("new password in force"));

            // What the next start reads.
            const QString next = valueInFile(file, QStringLiteral("AdvancedPwd"));
            expect(PasswordMatches(next, QStringLiteral("OldPass2")), QStringLiteral("next start: old refused"));
            expect(!PasswordMatches(next, QStringLiteral("NewPass2")), QStringLiteral("next start: new accepted"));
            gPassword.fill(QString());
            CaricaPassword();
            expect(LivelloPassword(QStringLiteral("OldPass2")) == 2 && LivelloPassword(QStringLiteral("NewPass2")) == 0,
                   QStringLiteral("reloaded: the new password is in force"));
            return out.join(QStringLiteral("; "));
        });
    NMQZ_SMALL_FS_RUN(run);
}

} // namespace
