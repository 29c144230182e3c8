#include "common/settings_file.h"

#include "common/ini_text.h"
#include "common/run_state_reset.h"
#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <cerrno>
#include <mutex>

struct SettingsFile::State {
    QString path;
    Entries original;      // the file as last read or written
    Entries added;         // set and not written yet
    QSet<QString> removed; // removed and not written yet

    bool pending() const { return !added.isEmpty() || !removed.isEmpty(); }

    // The file as this process sees it: what it holds with the changes over it.
    Entries merged() const
    {
        Entries out = original;
        for (const QString &key : removed)
            out.remove(key);
        for (auto it = added.cbegin(); it != added.cend(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
};

namespace {

using Entries = SettingsFile::Entries;

// The form in which keys compare: as they are, and on Windows without case,
// as Qt's own INI files there.
QString compared(const QString &key)
{
#ifdef Q_OS_WIN
    return key.toLower();
#else
    return key;
#endif
}

// "Group//Key/" is "Group/Key", as Qt's store takes it.
QString normalized(const QString &key) { return key.split(u'/', Qt::SkipEmptyParts).join(u'/'); }

// A writer that holds the lock longer than this (a program that stopped in
// its write; a lock left by a process that ended is taken over at once) makes
// the write fail and say so, instead of freezing the program.
constexpr int kLockWaitMs = 2000;

// The states, by the file's absolute path, and every object's view of them.
std::mutex gMutex;
QHash<QString, std::shared_ptr<SettingsFile::State>> gStates;

const RunStateReset reset_states([] {
    const std::lock_guard<std::mutex> guard(gMutex);
    gStates.clear();
});

QString failed(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

// Reads a store file; a missing one is empty. False with "<file>: <reason>"
// when it cannot be read, or is larger than a settings file can be.
bool readStoreFile(const QString &path, Entries &out, QString &error)
{
    out.clear();
    QFile f(path);
    bool missing = false;
    QByteArray bytes;
    if (!openWithin(f, kSettingsFileKind, error, &missing))
        return missing;
    if (!readWithin(f, kSettingsFileKind, bytes, error))
        return false;
    const QSettings::SettingsMap map = iniText::parse(bytes);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(compared(it.key()), {it.key(), it.value()});
    return true;
}

// Why the lock was not taken. QLockFile gives a kind of failure and no
// reason; where it could not make its file (a folder that cannot be
// written, a disk that takes no byte more), the reason is the one its
// system call met, in errno as it returns.
QString lockFailure(const QLockFile &lock, int error)
{
    const QString name = QDir::toNativeSeparators(lock.fileName());
    if (lock.error() == QLockFile::LockFailedError)
        return QStringLiteral("another program is writing the settings (its lock file %1 is held)").arg(name);
    if (error != 0)
        return qt_error_string(error);
    if (lock.error() == QLockFile::PermissionError)
        return qt_error_string(EACCES);
    return QStringLiteral("the lock file %1 could not be made").arg(name);
}

} // namespace

SettingsFile::SettingsFile(const QString &file, const QStringList &fallbacks) : fallbackNames_(fallbacks)
{
    const std::lock_guard<std::mutex> guard(gMutex);
    std::shared_ptr<State> &state = gStates[QFileInfo(file).absoluteFilePath()];
    if (!state) {
        state = std::make_shared<State>();
        state->path = file;
    }
    state_ = state;
    QString unread; // said by sync, when it reads the file again
    readStoreFile(state_->path, state_->original, unread);
    readFallbacks();
}

SettingsFile::~SettingsFile()
{
    if (changed_)
        sync();
}

QString SettingsFile::fileName() const { return state_->path; }

void SettingsFile::readFallbacks()
{
    fallbacks_.assign(size_t(fallbackNames_.size()), {});
    for (qsizetype i = 0; i < fallbackNames_.size(); ++i) {
        QString unread; // a fallback that cannot be read gives no values
        readStoreFile(fallbackNames_[i], fallbacks_[size_t(i)], unread);
    }
}

const SettingsFile::Entry *SettingsFile::find(const QString &key) const
{
    if (const auto it = state_->added.constFind(key); it != state_->added.cend())
        return &*it;
    if (!state_->removed.contains(key))
        if (const auto it = state_->original.constFind(key); it != state_->original.cend())
            return &*it;
    for (const Entries &file : fallbacks_)
        if (const auto it = file.constFind(key); it != file.cend())
            return &*it;
    return nullptr;
}

QVariant SettingsFile::value(const QString &key, const QVariant &fallback) const
{
    const std::lock_guard<std::mutex> guard(gMutex);
    const Entry *e = find(compared(normalized(key)));
    return e ? e->value : fallback;
}

bool SettingsFile::contains(const QString &key) const
{
    const std::lock_guard<std::mutex> guard(gMutex);
    return find(compared(normalized(key))) != nullptr;
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    const QString k = normalized(key);
    const std::lock_guard<std::mutex> guard(gMutex);
    state_->removed.remove(compared(k));
    state_->added.insert(compared(k), {k, value});
    changed_ = true;
}

void SettingsFile::remove(const QString &key)
{
    const QString k = compared(normalized(key));
    const QString under = k + u'/';
    const auto goes = [&](const QString &c) { return k.isEmpty() || c == k || c.startsWith(under); };
    const std::lock_guard<std::mutex> guard(gMutex);
    for (auto it = state_->added.begin(); it != state_->added.end();)
        it = goes(it.key()) ? state_->added.erase(it) : std::next(it);
    for (auto it = state_->original.cbegin(); it != state_->original.cend(); ++it)
        if (goes(it.key()))
            state_->removed.insert(it.key());
    changed_ = true;
}

QMap<QString, QString> SettingsFile::keysUnder(const QString &group, bool direct) const
{
    const QString g = normalized(group);
    const QString prefix = g.isEmpty() ? QString() : compared(g) + u'/';
    QMap<QString, QString> out; // by the compared form: one key once, in Qt's order
    const auto take = [&](const Entries &file) {
        for (auto it = file.lowerBound(prefix); it != file.cend() && it.key().startsWith(prefix); ++it) {
            const QString rest = it->key.mid(prefix.size());
            if (!direct || !rest.contains(u'/'))
                out.insert(it.key().mid(prefix.size()), rest);
        }
    };
    const std::lock_guard<std::mutex> guard(gMutex);
    take(state_->merged());
    for (const Entries &file : fallbacks_)
        take(file);
    return out;
}

QStringList SettingsFile::childKeys(const QString &group) const { return keysUnder(group, true).values(); }

QStringList SettingsFile::allKeys(const QString &group) const { return keysUnder(group, false).values(); }

QString SettingsFile::sync()
{
    const std::lock_guard<std::mutex> guard(gMutex);
    changed_ = false;
    if (state_->pending())
        return write();
    readFallbacks();
    QString why;
    return readStoreFile(state_->path, state_->original, why) ? QString() : why;
}

// Every step says its own reason; the lock goes with the QLockFile on every
// way out, and the new file takes the old one's place only whole.
QString SettingsFile::write()
{
    const QString &path = state_->path;
    const QFileInfo before(path);
    // The store holds the password hashes: only its user may read it.
    constexpr QFile::Permissions kOwnerRights = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions rights =
        before.exists() ? before.permissions() & kOwnerRights : QFile::ReadOwner | QFile::WriteOwner;
    // A file its owner made read-only keeps its owner's word for every user
    // (the superuser too): the store cannot be written, in the words of a
    // folder that cannot be written.
    if (before.exists() && !(rights & QFile::WriteOwner))
        return failed(path, qt_error_string(EACCES));

    // A folder that cannot be made fails the lock, with the lock's reason.
    QDir().mkpath(before.absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    errno = 0;
    if (!lock.tryLock(kLockWaitMs))
        return failed(path, lockFailure(lock, errno));

    // Another program may have written the file since this one read it.
    Entries now;
    QString why;
    if (!readStoreFile(path, now, why))
        return why;
    state_->original = now;
    const Entries merged = state_->merged();
    QSettings::SettingsMap map;
    for (const Entry &e : merged)
        map.insert(e.key, e.value);

    // Unbuffered: a write the disk refuses fails at the write, with its reason.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(path, out.errorString());
    if (!out.setPermissions(rights)) {
        why = failed(path, out.errorString());
        out.cancelWriting();
        return why;
    }
    if (const TextFileResult r = writeWhole(out, iniText::serialize(map)); !r.ok) {
        out.cancelWriting();
        return r.error;
    }
    if (!out.commit())
        return failed(path, out.errorString());
    state_->original = merged;
    state_->added.clear();
    state_->removed.clear();
    return {};
}
