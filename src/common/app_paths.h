// Where the tool keeps its files and settings.
#pragma once

#include "common/settings_file.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

// The folder for files "beside the program": the program's folder when it
// is writable, else the user's application data folder.
QString programFolder();
// Overrides the folder (tests; empty restores the default).
void setProgramFolderForTest(const QString &folder);
// A path beside the program.
QString besideProgram(const QString &name);

// The settings store (organisation and application "FarlinkQZ"), with the
// calls of Qt's QSettings its users make. Where the store is a file (the
// user's store on Linux and other Unix, a test folder's, the one that
// stands in for a refused file) it is a SettingsFile; where the platform
// keeps it elsewhere (the registry on Windows, property lists on macOS) it
// is Qt's own store.
class AppSettings {
public:
    explicit AppSettings(std::unique_ptr<SettingsFile> file);
    explicit AppSettings(std::unique_ptr<QSettings> platform);
    ~AppSettings();
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    // The file, or where the platform keeps the store.
    QString fileName() const;
    // Keys below are taken inside the group ("Ports" makes "COM7"
    // "Ports/COM7"); groups nest.
    void beginGroup(const QString &group);
    void endGroup();
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    // The key and every key under it; the empty key: the whole group.
    void remove(const QString &key);
    QStringList childKeys() const;
    QStringList allKeys() const;
    // Writes the changes now: empty when the store holds them, else
    // "<file>: <reason>" (see syncSettings).
    QString sync();

private:
    QString inGroup(const QString &key) const;

    std::unique_ptr<SettingsFile> file_;
    std::unique_ptr<QSettings> platform_;
    QStringList groups_;
};

std::unique_ptr<AppSettings> appSettings();
// Writes the store's changes to its file now. Empty when the file holds
// them; else the message for the user, "<file>: <reason>", the reason as
// the failed step met it (a folder or a file that cannot be written:
// "Permission denied"; a full disk: "No space left on device"; a file-size
// limit: "File too large"; the lock held by another program, so said); the
// file then keeps what it held, and the changes stay in force for this run.
QString syncSettings(AppSettings &settings);
// Sets the keys, in order, and writes them to the store's file now (as
// syncSettings: empty when the file holds them, else "<file>: <reason>").
// Values not written stay in force for this run.
QString saveSettings(std::initializer_list<std::pair<QString, QVariant>> values);
// Tells the user what could not be saved and what that means for the next
// start (text), then why (the file and the reason from saveSettings).
void reportUnsavedSettings(const QString &text, const QString &why);
// Points the settings store at a folder of its own (tests).
void setSettingsFolderForTest(const QString &folder);
