// Where the tool keeps its files and settings.
#pragma once

#include <QSettings>
#include <QString>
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

// The settings store (organisation and application "FarlinkQZ").
std::unique_ptr<QSettings> appSettings();
// Writes the store's changes to its file now. Empty when the file holds
// them; else the message for the user, "<file>: <reason>", the reason as
// the failed step of the write met it (a full disk: "No space left on
// device"); the file then keeps what it held.
QString syncSettings(QSettings &settings);
// Sets the keys, in order, and writes them to the store's file now (as
// syncSettings: empty when the file holds them, else "<file>: <reason>").
// Values not written stay in force for this run.
QString saveSettings(std::initializer_list<std::pair<QString, QVariant>> values);
// Tells the user what could not be saved and what that means for the next
// start (text), then why (the file and the reason from saveSettings).
void reportUnsavedSettings(const QString &text, const QString &why);
// Points the settings store at a folder of its own (tests).
void setSettingsFolderForTest(const QString &folder);
