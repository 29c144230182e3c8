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
// it. A new file is made so before the store writes; one made wider is
// taken back to that. A file its owner made read-only is left as it is
// (the store then cannot be written, and says so).
void keepPrivate(const QString &fileName)
{
    constexpr QFile::Permissions kOwner = QFile::ReadOwner | QFile::WriteOwner;
    QFile f(fileName);
    if (!f.exists()) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwner))
            f.close();
        return;
    }
    const QFile::Permissions p = f.permissions();
    if (!(p & QFile::WriteOwner))
        return;
    if (p & ~(kOwner | QFile::ReadUser | QFile::WriteUser))
        f.setPermissions(kOwner);
}

// The files the settings store reads, where it keeps them as files: the
// test folder's, or the user's and the system's configuration files of the
// application and of the organisation (the first is the one written, the
// others give the values it does not hold, as in Qt's own store). The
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

AppSettings::AppSettings(std::unique_ptr<SettingsFile> file) : file_(std::move(file)) {}

AppSettings::AppSettings(std::unique_ptr<QSettings> platform) : platform_(std::move(platform)) {}

AppSettings::~AppSettings() = default;

QString AppSettings::fileName() const { return file_ ? file_->fileName() : platform_->fileName(); }

void AppSettings::beginGroup(const QString &group) { groups_ << group; }

void AppSettings::endGroup()
{
    if (!groups_.isEmpty())
        groups_.removeLast();
}

QString AppSettings::inGroup(const QString &key) const { return (QStringList(groups_) << key).join(u'/'); }

QVariant AppSettings::value(const QString &key, const QVariant &fallback) const
{
    return file_ ? file_->value(inGroup(key), fallback) : platform_->value(inGroup(key), fallback);
}

bool AppSettings::contains(const QString &key) const
{
    return file_ ? file_->contains(inGroup(key)) : platform_->contains(inGroup(key));
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    if (file_)
        file_->setValue(inGroup(key), value);
    else
        platform_->setValue(inGroup(key), value);
}

void AppSettings::remove(const QString &key)
{
    if (file_)
        file_->remove(inGroup(key));
    else
        platform_->remove(inGroup(key));
}

QStringList AppSettings::childKeys() const
{
    if (file_)
        return file_->childKeys(inGroup(QString()));
    platform_->beginGroup(inGroup(QString()));
    const QStringList keys = platform_->childKeys();
    platform_->endGroup();
    return keys;
}

QStringList AppSettings::allKeys() const
{
    if (file_)
        return file_->allKeys(inGroup(QString()));
    platform_->beginGroup(inGroup(QString()));
    const QStringList keys = platform_->allKeys();
    platform_->endGroup();
    return keys;
}

QString AppSettings::sync()
{
    if (file_)
        return file_->sync();
    // Qt's own store gives no reason; where it is no file there is no step
    // of ours to name one.
    platform_->sync();
    if (platform_->status() == QSettings::NoError)
        return {};
    return QDir::toNativeSeparators(platform_->fileName()) + QStringLiteral(": the settings could not be written");
}

std::unique_ptr<AppSettings> appSettings()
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
        return std::make_unique<AppSettings>(
            std::make_unique<SettingsFile>(QDir(gRefusedStore->path()).filePath(QStringLiteral("FarlinkQZ.ini"))));
    const QStringList files = settingsFiles();
    if (files.isEmpty()) // the registry or property lists: Qt's own store
        return std::make_unique<AppSettings>(
            std::make_unique<QSettings>(QStringLiteral("FarlinkQZ"), QStringLiteral("FarlinkQZ")));
    keepPrivate(files.first());
    return std::make_unique<AppSettings>(std::make_unique<SettingsFile>(files.first(), files.mid(1)));
}

QString syncSettings(AppSettings &settings) { return settings.sync(); }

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
