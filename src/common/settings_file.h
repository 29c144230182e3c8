// The settings store where it is a file: read, written and locked here, so
// that every step of a write that fails says its own reason.
//
// The file holds Qt's own INI text (ini_text.h) and is locked as Qt's own
// store locks it ("<file>.lock", a QLockFile): this program and any other
// build or program that keeps the store through Qt exclude each other while
// they write. Changes are kept for the process per file, as Qt keeps them:
// a change not written yet (its write failed) stays in force for this run,
// in every object on the same file, and goes with the next write that
// succeeds.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class SettingsFile {
public:
    // The store in file (read and written) over the fallbacks, read only
    // (in order: the first file that holds a key gives its value). The
    // files are read now; one that cannot be read counts as empty.
    explicit SettingsFile(const QString &file, const QStringList &fallbacks = {});
    // Writes what this object changed and did not write, as Qt's store
    // does; a failure here is not said (sync says it).
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    QString fileName() const;

    // Keys are whole ("Group/Key").
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    // Removes the key and every key under it; the empty key removes all.
    void remove(const QString &key);
    // The keys directly under a group ("" for the top level), without it.
    QStringList childKeys(const QString &group) const;
    // Every key under a group, without it.
    QStringList allKeys(const QString &group) const;

    // With changes to write: takes the lock, reads the file as it is now,
    // puts the changes over it and writes it whole in the old one's place.
    // Without: reads the files again. Empty when that succeeded; else
    // "<file>: <reason>", the reason of the step that failed, and the file
    // keeps what it held (the changes stay in force for this run).
    QString sync();

    struct Entry {
        QString key; // as spelt (the map's key is the form keys compare in)
        QVariant value;
    };
    using Entries = QMap<QString, Entry>;
    struct State;

private:
    QString write();
    // The entry that gives a key (in its compared form) its value; none
    // when no file holds it. With the mutex held, as every use of a state.
    const Entry *find(const QString &key) const;
    void readFallbacks();
    QMap<QString, QString> keysUnder(const QString &group, bool direct) const;

    std::shared_ptr<State> state_;
    QStringList fallbackNames_;
    std::vector<Entries> fallbacks_;
    bool changed_ = false; // this object changed something not written yet
};
