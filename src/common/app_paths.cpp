#include "common/app_paths.h"

#include "common/ini_text.h"
#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

static QString gFolderOverride;
static QString gSettingsFolder;

QString programFolder()
{
    if (!gFolderOverride.isEmpty())
        return gFolderOverride;
    const QString dir = QCoreApplication::applicationDirPath();
    QFileInfo fi(dir);
    if (!dir.isEmpty() && fi.isDir() && fi.isWritable())
        return dir;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

void setProgramFolderForTest(const QString &folder) { gFolderOverride = folder; }

QString besideProgram(const QString &name) { return QDir(programFolder()).filePath(name); }

namespace {

// The store holds the password hashes: only its user may read or write
// it. Made so before the store writes (the store's rewrite keeps the
// file's rights), and taken back to that when it was made wider.
void keepPrivate(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    constexpr QFile::Permissions kOwner = QFile::ReadOwner | QFile::WriteOwner;
    QFile f(fileName);
    if (!f.exists()) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwner))
            f.close();
        return;
    }
    const QFile::Permissions p = f.permissions();
    if (p & ~(kOwner | QFile::ReadUser | QFile::WriteUser))
        f.setPermissions(kOwner);
}

} // namespace

namespace {

// The files the settings store reads whole when it opens, where it keeps
// them as files: the test folder's, or the user's and the system's
// configuration files of the organisation and of the application. The
// registry (Windows) and property lists (macOS) are no files of ours.
QStringList settingsFiles()
{
    if (!gSettingsFolder.isEmpty())
        return {QDir(gSettingsFolder).filePath(QStringLiteral("FarlinkQZ.ini"))};
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return {};
#else
    QStringList out;
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        out << QDir(dir).filePath(QStringLiteral("FarlinkQZ/FarlinkQZ.conf"))
            << QDir(dir).filePath(QStringLiteral("FarlinkQZ.conf"));
    return out;
#endif
}

// A store file far larger than any settings (grown or replaced by
// mistake) would be read whole into memory at every opening of the store,
// and again before every write. It is refused by its size: the run goes
// on a store of its own in a temporary folder, starting on the defaults,
// and the file is left as it is.
std::unique_ptr<QTemporaryDir> gRefusedStore;

QString oversizedSettingsFile()
{
    for (const QString &file : settingsFiles()) {
        const QFileInfo fi(file);
        if (fi.isFile() && fi.size() > kSettingsFileKind.maxBytes)
            return fileTooLargeText(file, fi.size(), kSettingsFileKind);
    }
    return {};
}

const RunStateReset reset_refusedStore([] { gRefusedStore.reset(); });

// Where the store is a file, it is read and written through a format of
// our own: the same INI text as Qt's own (the same file for every build
// of the program), written whole and checked at every step. Qt's own
// write flushed its last bytes only as it put the new file in the old
// one's place, without seeing that flush fail: on a disk that took only
// part of it, a file cut short took the old one's place and the store
// said it had succeeded. Here a write the disk refuses fails, the old file
// stays (the store puts its new file in place only after a write that
// succeeded), and the write keeps its reason for syncSettings.
QString gStoreWriteError;

bool readStore(QIODevice &device, QSettings::SettingsMap &map)
{
    map = iniText::parse(device.readAll());
    return true;
}

bool writeStore(QIODevice &device, const QSettings::SettingsMap &map)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (!file) // the store writes its files only
        return false;
    const TextFileResult r = writeWhole(*file, iniText::serialize(map));
    gStoreWriteError = r.error;
    return r.ok;
}

QSettings::Format storeFormat()
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity kKeyCase = Qt::CaseInsensitive; // as Qt's own INI files there
#else
    constexpr Qt::CaseSensitivity kKeyCase = Qt::CaseSensitive;
#endif
    // "conf": the user's store is the file the native store uses
    // (~/.config/FarlinkQZ/FarlinkQZ.conf); the others are named in full.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readStore, writeStore, kKeyCase);
    return format;
}

std::unique_ptr<QSettings> storeFile(const QString &fileName)
{
    return std::make_unique<QSettings>(fileName, storeFormat());
}

// The store failed before its write began, and Qt gives no reason for
// the steps it takes there: it opens its file, takes a lock file beside it
// ("<file>.lock", its process id written in it) and opens the new file
// that is to take the old one's place. The reason is found by taking these
// steps again; nothing of the settings is written.
QString openingFailure(const QString &fileName)
{
    const QString name = QDir::toNativeSeparators(fileName) + QStringLiteral(": ");
    QFile existing(fileName);
    if (existing.exists() && !existing.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return name + existing.errorString();
    QFile lock(fileName + QStringLiteral(".lock"));
    if (lock.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const bool written = writeWhole(lock, QByteArray::number(QCoreApplication::applicationPid()) + '\n').ok;
        const QString why = lock.errorString();
        lock.remove();
        if (!written)
            return name + why;
    } else if (!lock.exists()) {
        return name + lock.errorString();
    }
    QSaveFile next(fileName);
    if (!next.open(QIODevice::WriteOnly))
        return name + next.errorString();
    next.cancelWriting();
    return name + QStringLiteral("the settings could not be written");
}

} // namespace

std::unique_ptr<QSettings> appSettings()
{
    if (!gRefusedStore) {
        if (const QString why = oversizedSettingsFile(); !why.isEmpty()) {
            gRefusedStore = std::make_unique<QTemporaryDir>();
            SegnalaErrore(QStringLiteral("The settings file is not read: the program starts on its default "
                                         "settings, leaves the file as it is and keeps no setting made in this run.") +
                              gCrLf + why,
                          vbExclamation, gTitolo, false, false, true);
        }
    }
    if (gRefusedStore)
        return storeFile(QDir(gRefusedStore->path()).filePath(QStringLiteral("FarlinkQZ.ini")));
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // The registry and property lists: no files of ours.
    const auto userStore = [] {
        return std::make_unique<QSettings>(QStringLiteral("FarlinkQZ"), QStringLiteral("FarlinkQZ"));
    };
#else
    const auto userStore = [] {
        return std::make_unique<QSettings>(storeFormat(), QSettings::UserScope, QStringLiteral("FarlinkQZ"),
                                           QStringLiteral("FarlinkQZ"));
    };
#endif
    std::unique_ptr<QSettings> s = !gSettingsFolder.isEmpty()
                                       ? storeFile(QDir(gSettingsFolder).filePath(QStringLiteral("FarlinkQZ.ini")))
                                       : userStore();
    if (QFileInfo(s->fileName()).isAbsolute()) // a file, not a registry path
        keepPrivate(s->fileName());
    return s;
}

QString syncSettings(QSettings &settings)
{
    gStoreWriteError.clear();
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return {};
    // The reason the write itself met; none when it never began.
    return !gStoreWriteError.isEmpty() ? gStoreWriteError : openingFailure(settings.fileName());
}

QString saveSettings(std::initializer_list<std::pair<QString, QVariant>> values)
{
    auto settings = appSettings();
    for (const auto &[key, value] : values)
        settings->setValue(key, value);
    return syncSettings(*settings);
}

void reportUnsavedSettings(const QString &text, const QString &why)
{
    SegnalaErrore(text + gCrLf + why, vbExclamation, gTitolo, false, false, true);
}

void setSettingsFolderForTest(const QString &folder) { gSettingsFolder = folder; }
