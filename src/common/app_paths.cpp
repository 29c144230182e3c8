#include "common/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

std::unique_ptr<QSettings> appSettings()
{
    if (!gSettingsFolder.isEmpty())
        return std::make_unique<QSettings>(QDir(gSettingsFolder).filePath(QStringLiteral("FarlinkQZ.ini")),
                                           QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("FarlinkQZ"), QStringLiteral("FarlinkQZ"));
}

void setSettingsFolderForTest(const QString &folder) { gSettingsFolder = folder; }
