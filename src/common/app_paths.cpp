#include "common/app_paths.h"

#include "common/msg_box_mng.h"
#include "common/run_state_reset.h"
#include "common/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        return std::make_unique<QSettings>(QDir(gRefusedStore->path()).filePath(QStringLiteral("FarlinkQZ.ini")),
                                           QSettings::IniFormat);
    std::unique_ptr<QSettings> s =
        !gSettingsFolder.isEmpty()
            ? std::make_unique<QSettings>(QDir(gSettingsFolder).filePath(QStringLiteral("FarlinkQZ.ini")),
                                          QSettings::IniFormat)
            : std::make_unique<QSettings>(QStringLiteral("FarlinkQZ"), QStringLiteral("FarlinkQZ"));
    if (QFileInfo(s->fileName()).isAbsolute()) // a file, not a registry path
        keepPrivate(s->fileName());
    return s;
}

QString syncSettings(QSettings &settings)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return {};
    const QString file = settings.fileName();
    const TextFileResult probe = probeWrite(file, QFileInfo(file).size() + 4096);
    return probe.ok ? QDir::toNativeSeparators(file) + QStringLiteral(": the settings could not be written")
                    : probe.error;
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
