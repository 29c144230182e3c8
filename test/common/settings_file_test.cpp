// The settings store's file: its write on a disk that cannot take it, each
// step of a write that fails, the file as Qt's own store writes it, and its
// INI text as Qt's own INI reader and writer know it.
#include "common/app_paths.h"
#include "common/ini_text.h"
#include "platform/file_size_signal.h"
#include "test_support.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <iostream>
#include <optional>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

using SettingsWrite = NmqzTest;

// The store's write on a disk that takes only part of it says the disk's
// reason and leaves its file as it was (a write that reported success with
// a file cut short in the old one's place lost every setting).
TEST_F(SettingsWrite, AWriteTheDiskCannotTakeSaysTheDisksReasonAndLeavesTheFile)
{
    // A real 64 kB filesystem with two pages left: room for a small write,
    // not for the store with a long value added.
    const QString mnt = tempPath(QStringLiteral("store-fs"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    const SmallFsRun run = onSmallFilesystem(mnt, 64, [&]() -> QString {
        setSettingsFolderForTest(mnt);
        const QString file = settingsFileIn(mnt);
        if (const QString why = saveSettings({{QStringLiteral("Config/PolAdr"), QStringLiteral("7")}}); !why.isEmpty())
            return QStringLiteral("the first write failed: ") + why;
        const QByteArray before = bytesOf(file);
        fillFilesystem(mnt);
        QFile filler(QDir(mnt).filePath(QStringLiteral("filler")));
        if (!filler.resize(filler.size() - 8192))
            return QStringLiteral("the filler could not be cut");
        QString out;
        for (const int size : {16000, 40000}) {
            const QString why = saveSettings({{QStringLiteral("Config/Note"), QString(size, QLatin1Char('x'))}});
            const QString at = QStringLiteral("[%1 chars] ").arg(size);
            if (!why.startsWith(QDir::toNativeSeparators(file) + QStringLiteral(": ")) ||
                !why.contains(QStringLiteral("No space left on device")))
                out += at + QStringLiteral("message \"%1\"; ").arg(why);
            if (bytesOf(file) != before)
                out += at + QStringLiteral("the file now holds %1 bytes; ").arg(bytesOf(file).size());
            const QStringList left = QDir(mnt).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            if (left != QStringList({QStringLiteral("FarlinkQZ.ini"), QStringLiteral("filler")}))
                out += at + QStringLiteral("files left: %1; ").arg(left.join(u','));
        }
        return out;
    });
    NMQZ_SMALL_FS_RUN(run);
}

#ifdef Q_OS_UNIX
// Runs check in a child process and hands back what it returned ('S' and
// why it was skipped, or 'F' and its failures, empty when none), or how
// the child ended: what the check changes in its process (the limit of a
// file's size, the signal a write beyond it raises, its user) reaches no
// other test.
SmallFsRun inChildProcess(const std::function<QByteArray()> &check)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {QStringLiteral("no pipe"), {}};
    const pid_t pid = fork();
    if (pid < 0)
        return {QStringLiteral("no child process"), {}};
    if (pid == 0) {
        close(fds[0]);
        const QByteArray out = check();
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t w = write(fds[1], out.constData() + at, size_t(out.size() - at));
            if (w <= 0)
                break;
            at += w;
        }
        _exit(0);
    }
    close(fds[1]);
    QByteArray in;
    char buf[4096];
    for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) != 0;) {
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            break;
        in.append(buf, r);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return {{}, QStringLiteral("the check's process was ended by signal %1").arg(WTERMSIG(status))};
    if (in.isEmpty())
        return {{}, QStringLiteral("the check's process ended without an answer (status %1)").arg(status)};
    if (in[0] == 'S')
        return {QString::fromUtf8(in.mid(1)), {}};
    return {{}, QString::fromUtf8(in.mid(1))};
}

// Makes this (child) process an ordinary user's, the owner of the folders,
// so that permissions bind it as they bind a user of the program (the
// superuser passes them all). Empty when done, else why not.
QByteArray becomeOrdinaryUser(const QStringList &folders)
{
    if (geteuid() != 0)
        return {};
    constexpr uid_t kNobody = 65534;
    for (const QString &folder : folders)
        if (chown(QFile::encodeName(folder).constData(), kNobody, kNobody) != 0)
            return QByteArray("a folder cannot be given to an ordinary user: ") + strerror(errno);
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
        return QByteArray("no ordinary user can be taken: ") + strerror(errno);
    return {};
}

QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

using SettingsStoreWrite = NmqzTest;

// A write that fails says the reason of the step that failed (the lock,
// the folder, the file, the disk, the limit of a file's size), leaves the
// file's bytes and its rights as they were and no file of its own beside
// it; the value stays in force for the run and goes with the next write
// once the store can be written again.
TEST_F(SettingsStoreWrite, EachFailingStepSaysItsReasonAndLeavesTheFileAsItWas)
{
    enum class Where { here, ordinaryUser, fileSizeLimit, smallDisk };
    const QString note(8000, QLatin1Char('n')); // more than the limit of a file's size below
    std::optional<QLockFile> other;
    struct Case {
        const char *what;
        Where where;
        std::function<void(const QString &dir, const QString &file)> make; // the store cannot be written
        std::function<void(const QString &dir, const QString &file)> undo; // it can again
        QString reason;    // after "<file>: "; "<file>" in it stands for the file
        QStringList files; // in the folder after the failed write
    };
    const Case cases[] = {
        {"the lock is held by another program",
         Where::here,
         [&](const QString &, const QString &file) {
             other.emplace(file + QStringLiteral(".lock"));
             other->lock();
         },
         [&](const QString &, const QString &) { other.reset(); },
         QStringLiteral("another program is writing the settings (its lock file <file>.lock is held)"),
         {QStringLiteral("FarlinkQZ.ini"), QStringLiteral("FarlinkQZ.ini.lock")}},
        {"the file is made read-only by its owner",
         Where::here,
         [](const QString &, const QString &file) {
             QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         },
         [](const QString &, const QString &file) {
             QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
         },
         QStringLiteral("Permission denied"),
         {QStringLiteral("FarlinkQZ.ini")}},
        {"the folder cannot be written",
         Where::ordinaryUser,
         [](const QString &dir, const QString &) { QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner); },
         [](const QString &dir, const QString &) {
             QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         QStringLiteral("Permission denied"),
         {QStringLiteral("FarlinkQZ.ini")}},
        {"a write beyond the limit of a file's size",
         Where::fileSizeLimit,
         [](const QString &, const QString &) {
             signal(SIGXFSZ, SIG_DFL); // as a process starts, before the program ignores it
             ignoreFileSizeLimitSignal();
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 4096;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [](const QString &, const QString &) {
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = limit.rlim_max;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         QStringLiteral("File too large"),
         {QStringLiteral("FarlinkQZ.ini")}},
        {"a disk that takes no byte more",
         Where::smallDisk,
         [](const QString &dir, const QString &) { fillFilesystem(dir); },
         [](const QString &dir, const QString &) { QFile::remove(QDir(dir).filePath(QStringLiteral("filler"))); },
         QStringLiteral("No space left on device"),
         {QStringLiteral("FarlinkQZ.ini"), QStringLiteral("filler")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = tempPath(QStringLiteral("store-%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString file = settingsFileIn(dir);
        const QString native = QDir::toNativeSeparators(file);
        const QString reason = QString(c.reason).replace(QStringLiteral("<file>"), native);
        const auto check = [&]() -> QString {
            setSettingsFolderForTest(dir);
            if (const QString why = saveSettings({{QStringLiteral("Config/PolAdr"), QStringLiteral("7")}});
                !why.isEmpty())
                return QStringLiteral("the first write failed: ") + why;
            const QByteArray before = bytesOf(file);
            const QFile::Permissions rights = QFile::permissions(file);
            c.make(dir, file);
            const QFile::Permissions made = QFile::permissions(file);
            QStringList out;
            const QString why = saveSettings({{QStringLiteral("Config/Note"), note}});
            if (why != native + QStringLiteral(": ") + reason)
                out << QStringLiteral("said \"%1\"").arg(why);
            if (bytesOf(file) != before)
                out << QStringLiteral("the file now holds %1 bytes").arg(bytesOf(file).size());
            if (QFile::permissions(file) != made)
                out << QStringLiteral("the file's rights changed");
            if (filesIn(dir) != c.files)
                out << QStringLiteral("files left: ") + filesIn(dir).join(u',');
            if (appSettings()->value(QStringLiteral("Config/Note")) != note)
                out << QStringLiteral("the value is not in force for the run");
            c.undo(dir, file);
            if (const QString again = saveSettings({}); !again.isEmpty())
                out << QStringLiteral("the next write failed: ") + again;
            if (valueInFile(file, QStringLiteral("Note")) != note)
                out << QStringLiteral("the next write did not keep the value");
            if (QFile::permissions(file) != rights)
                out << QStringLiteral("the next write changed the file's rights");
            return out.join(QStringLiteral("; "));
        };
        SmallFsRun run;
        switch (c.where) {
        case Where::here: run.failure = check(); break;
        case Where::ordinaryUser:
            run = inChildProcess([&]() -> QByteArray {
                if (const QByteArray why = becomeOrdinaryUser({folder(), dir}); !why.isEmpty())
                    return 'S' + why;
                return 'F' + check().toUtf8();
            });
            break;
        case Where::fileSizeLimit: run = inChildProcess([&] { return 'F' + check().toUtf8(); }); break;
        case Where::smallDisk: run = onSmallFilesystem(dir, 64, check); break;
        }
        if (!run.skipped.isEmpty())
            std::cout << "[ skipped  ] " << c.what << ": " << run.skipped.toStdString() << "\n";
        EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    }
}

// A file Qt's own store wrote is read, changed and written back by ours to
// the bytes Qt's store writes for the same keys and values, with what
// another program wrote to it in the meantime.
TEST_F(SettingsStoreWrite, ChangesToAFileOfQtsOwnStoreGiveTheBytesQtsStoreWrites)
{
    const QSettings::SettingsMap start{
        {QStringLiteral("top"), QStringLiteral(" spaced ")},
        {QStringLiteral("Config/PolAdr"), QStringLiteral("3")},
        {QStringLiteral("Config/InitialUserPwd"), QStringLiteral("11111")},
        {QStringLiteral("Config/List"), QStringList{QStringLiteral("a"), QStringLiteral("b,c")}},
        {QStringLiteral("General/x"), QStringLiteral("g")},
        {QStringLiteral("Ports/COM7"), QStringLiteral("/dev/ttyS7")},
        {QStringLiteral("Ports/Found/COM7"), QStringLiteral("/dev/ttyS7")},
        {QStringLiteral("Window/Place"), QRect(1, 2, 300, 400)},
    };
    const auto qtWrites = [](const QString &path, const QSettings::SettingsMap &map) {
        QSettings s(path, QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            s.setValue(it.key(), it.value());
    };
    const QString dir = tempPath(QStringLiteral("store"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = settingsFileIn(dir);
    qtWrites(file, start);
    setSettingsFolderForTest(dir);
    {
        auto s = appSettings();
        EXPECT_EQ(s->value(QStringLiteral("Window/Place")), QVariant(QRect(1, 2, 300, 400)));
        s->setValue(QStringLiteral("Config/PolAdr"), QStringLiteral("9"));
        s->setValue(QStringLiteral("Config/Note"), QStringLiteral("a=b; c"));
        s->remove(QStringLiteral("Config/InitialUserPwd"));
        s->beginGroup(QStringLiteral("Ports"));
        s->remove(QStringLiteral("Found"));
        EXPECT_EQ(s->childKeys(), QStringList{QStringLiteral("COM7")});
        s->endGroup();
        qtWrites(file, {{QStringLiteral("Other/Added"), QStringLiteral("1")}}); // another program
        EXPECT_EQ(syncSettings(*s), QString());
    }
    QSettings::SettingsMap changed = start;
    changed.insert(QStringLiteral("Config/PolAdr"), QStringLiteral("9"));
    changed.insert(QStringLiteral("Config/Note"), QStringLiteral("a=b; c"));
    changed.remove(QStringLiteral("Config/InitialUserPwd"));
    changed.remove(QStringLiteral("Ports/Found/COM7"));
    changed.insert(QStringLiteral("Other/Added"), QStringLiteral("1"));
    const QString qtFile = tempPath(QStringLiteral("qt.ini"));
    qtWrites(qtFile, changed);
    EXPECT_EQ(bytesOf(file).toStdString(), bytesOf(qtFile).toStdString());
}
#endif

// --- the INI text against Qt's own INI store --------------------------------

class IniText : public NmqzTest {
protected:
    // A file of its own for every reading, so that Qt reads the bytes and
    // not what it keeps of a file it wrote itself.
    QString freshFile() { return tempPath(QStringLiteral("store-%1.ini").arg(++files_)); }
    // The keys and values Qt's INI store reads from the bytes.
    QSettings::SettingsMap qtRead(const QByteArray &bytes)
    {
        const QString path = freshFile();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        f.close();
        const QSettings s(path, QSettings::IniFormat);
        QSettings::SettingsMap map;
        for (const QString &key : s.allKeys())
            map.insert(key, s.value(key));
        return map;
    }
    // The bytes Qt's INI store writes for the keys and values.
    QByteArray qtWrite(const QSettings::SettingsMap &map)
    {
        const QString path = freshFile();
        {
            QSettings s(path, QSettings::IniFormat);
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                s.setValue(it.key(), it.value());
        }
        return bytesOf(path);
    }

private:
    int files_ = 0;
};

std::string describe(const QSettings::SettingsMap &map)
{
    QString out;
    QDebug(&out) << map;
    return out.toStdString();
}

// What the store keeps (texts of every kind, keys of every kind) and the
// other values Qt writes: Qt's reading of Qt's file and of ours, and our
// reading of both, give the same keys and values.
TEST_F(IniText, ValuesAndKeysCrossBetweenQtsIniStoreAndOursUnchanged)
{
    struct Case {
        const char *what;
        QString key;
        QVariant value;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Config/PolAdr"), QStringLiteral("7")},
        {"inner spaces", QStringLiteral("Config/Name"), QStringLiteral("valve one")},
        {"leading space", QStringLiteral("Config/MeasUnits"), QStringLiteral(" 0")},
        {"trailing space", QStringLiteral("Config/T"), QStringLiteral("0 ")},
        {"only spaces", QStringLiteral("Config/S"), QStringLiteral("   ")},
        {"tab at the ends", QStringLiteral("Config/Tab"), QStringLiteral("\tx\t")},
        {"commas", QStringLiteral("Config/C"), QStringLiteral("a, b ,c")},
        {"equals", QStringLiteral("Config/E"), QStringLiteral("a=b")},
        {"semicolon", QStringLiteral("Config/Semi"), QStringLiteral("a ;b")},
        {"quotes", QStringLiteral("Config/Q"), QStringLiteral("say \"hi\" \"")},
        {"backslash", QStringLiteral("Config/Path"), QStringLiteral("C:\\dir\\x41\\")},
        {"line breaks and tab", QStringLiteral("Config/Lines"), QStringLiteral("l1\nl2\r\nl3\tend")},
        {"control characters, hex digit after", QStringLiteral("Config/Ctl"),
         QString(QChar(1)) + QStringLiteral("F") + QChar(0x1F) + QStringLiteral("9") + QChar(0x7F)},
        {"NUL inside", QStringLiteral("Config/Nul"), QStringLiteral("a") + QChar(0) + QStringLiteral("1b")},
        {"degree sign", QStringLiteral("Config/Unit"), QString::fromUtf8("Pressione \u00B0C")},
        {"CJK", QStringLiteral("Config/Label"), QString::fromUtf8("\u6E29\u5EA6")},
        {"outside the BMP", QStringLiteral("Config/Emoji"), QString::fromUtf8("a\U0001F600b")},
        {"at sign first", QStringLiteral("Config/At"), QStringLiteral("@x")},
        {"two at signs first", QStringLiteral("Config/AtAt"), QStringLiteral("@@x")},
        {"a byte form as text", QStringLiteral("Config/AtForm"), QStringLiteral("@ByteArray(x)")},
        {"the invalid form as text", QStringLiteral("Config/AtInvalid"), QStringLiteral("@Invalid()")},
        {"empty", QStringLiteral("Config/Empty"), QString()},
        {"comment and section look", QStringLiteral("Config/Look"), QStringLiteral("[x] # y")},
        {"key with spaces", QStringLiteral("Config/key with space"), QStringLiteral("1")},
        {"key with slashes", QStringLiteral("Config/a/b/c"), QStringLiteral("2")},
        {"key with percent", QStringLiteral("Config/100%41"), QStringLiteral("3")},
        {"non-ASCII key", QString::fromUtf8("Config/cl\u00E9\u6E29"), QStringLiteral("4")},
        {"non-ASCII group", QString::fromUtf8("\u6E29\u5EA6/k"), QStringLiteral("v")},
        {"group with space", QStringLiteral("Group A/x"), QStringLiteral("5")},
        {"top-level key", QStringLiteral("top"), QStringLiteral("v")},
        {"top-level key with space", QStringLiteral("top level"), QStringLiteral(" w ")},
        {"group named General", QStringLiteral("General/x"), QStringLiteral("g")},
        {"string list", QStringLiteral("L/list"),
         QStringList{QStringLiteral("a"), QStringLiteral(" b"), QStringLiteral("c,d"), QString()}},
        {"list of one", QStringLiteral("L/one"), QStringList{QStringLiteral("one")}},
        {"empty list", QStringLiteral("L/none"), QStringList{}},
        {"list with at signs", QStringLiteral("L/at"), QStringList{QStringLiteral("@@x"), QStringLiteral("y")}},
        {"list with a form", QStringLiteral("L/form"), QVariantList{QStringLiteral("@x"), QByteArray("b"), 3}},
        {"byte array", QStringLiteral("T/bytes"), QByteArray("\0\x01\xFF ab)", 7)},
        {"int", QStringLiteral("T/int"), 5},
        {"bool", QStringLiteral("T/bool"), true},
        {"double", QStringLiteral("T/double"), 2.5},
        {"rect", QStringLiteral("T/rect"), QRect(1, -2, 3, 4)},
        {"size", QStringLiteral("T/size"), QSize(5, 6)},
        {"point", QStringLiteral("T/point"), QPoint(-7, 8)},
        {"date", QStringLiteral("T/date"), QDate(2020, 1, 2)},
        {"date and time", QStringLiteral("T/datetime"), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC)},
        {"invalid", QStringLiteral("T/invalid"), QVariant()},
    };
    QSettings::SettingsMap all;
    const auto check = [&](const std::string &what, const QSettings::SettingsMap &map) {
        SCOPED_TRACE(what);
        const QByteArray qtText = qtWrite(map);
        const QSettings::SettingsMap qt = qtRead(qtText);
        EXPECT_TRUE(iniText::parse(qtText) == qt) << "ours " << describe(iniText::parse(qtText)) << "\nQt's "
                                                  << describe(qt) << "\nfrom " << qtText.toStdString();
        const QByteArray ourText = iniText::serialize(map);
        EXPECT_TRUE(qtRead(ourText) == qt) << "Qt's reading of ours " << describe(qtRead(ourText)) << "\nQt's "
                                           << describe(qt) << "\nfrom " << ourText.toStdString();
        EXPECT_TRUE(iniText::parse(ourText) == qt) << describe(iniText::parse(ourText));
    };
    for (const Case &c : cases) {
        check(c.what, {{c.key, c.value}});
        // A single key is written to the byte as Qt writes it.
        EXPECT_EQ(iniText::serialize({{c.key, c.value}}).toStdString(), qtWrite({{c.key, c.value}}).toStdString())
            << c.what;
        all.insert(c.key, c.value);
    }
    check("all together", all);
    // Qt writes "general" as "[%General]" and reads it back with a capital;
    // ours keeps the group's own spelling.
    const QSettings::SettingsMap lower{{QStringLiteral("general/y"), QStringLiteral("1")}};
    EXPECT_TRUE(qtRead(iniText::serialize(lower)) == lower) << describe(qtRead(iniText::serialize(lower)));
}

// Text written by hand or by other programs (comments, blank lines,
// other line ends, quotes, escapes, continued lines, odd sections) reads
// as Qt's INI store reads it.
TEST_F(IniText, HandWrittenTextReadsAsQtReadsIt)
{
    struct Case {
        const char *what;
        QByteArray text;
    };
    const Case cases[] = {
        {"comments and blank lines", "; first\n\n#hash=1\n   ; indented\n[Config]\n\n\nA=1\n;A=2\n"},
        {"comment after a value", "[Config]\nA = 1 ; note\nB=\"x;y\" ; note\n"},
        {"CR LF and CR line ends", "[Config]\r\nA=1\r\nB=2\rC=3\r\n"},
        {"byte order mark", "\xEF\xBB\xBF[Config]\nA=1\n"},
        {"blanks around key and value", "[Config]\n  A key \t=  v w  \t\n"},
        {"quoted with blanks and a tail", "[Config]\nB=\"  q  \"  tail\nC=\"\" \nD=\"a\"b\"c\"\n"},
        {"continued line", "[Config]\nC=a\\\r\n  b\nD=x\\\ny\n"},
        {"line break inside quotes", "[Config]\nD=\"x\ny\"\nE=z\n"},
        {"list with blanks", "[Config]\nE=a , b ,c \nF= \"a \" , \" b\"\nG=,\n"},
        {"escapes", "[Config]\nF=\\x41\\101\\q\\?\\'\\a\\0\\x\\x4g\\xFFFFF\n"},
        {"backslash at the end", "[Config]\nA=abc  \\\n"},
        {"sections", "[ general ]\ng=1\n[%general]\nh=2\n[%47eneral]\ni=3\n[a\\b]\nk=4\n[x%U00E9z%e9]\nl=5\n"
                     "[bad%zz%4]\nm=6\n[Conf]ig]\nn=7\n"},
        {"section without its bracket", "[open\nk=1\n"},
        {"a section and a key given twice", "[Config]\nA=1\nB=1\n[Other]\nA=x\n[Config]\nA=2\n"},
        {"lines without a value", "[Config]\nnoequals\nA=1\n"},
        {"raw UTF-8 and a stray byte", "[Config]\nA=Pressione \xC2\xB0"
                                       "C\nB=\xE9t\xE9\nr\xC3\xA9=k\n"},
        {"forms", "[T]\nr=@Rect(1 2 3)\ns=@Size(1 2)\np=@Point(3 4)\ni=@Invalid()\nb=@ByteArray(\\xff)\n"
                  "x=@Unknown(1)\ny=@@@z\nl=@Invalid(), @@a\n"},
        {"unbalanced quote", "[Config]\nA=1\nH=a\"b\nI=2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QSettings::SettingsMap qt = qtRead(c.text);
        EXPECT_TRUE(iniText::parse(c.text) == qt)
            << "ours " << describe(iniText::parse(c.text)) << "\nQt's " << describe(qt);
    }
}

} // namespace
