#include "mainwin/passwords.h"

#include "common/app_paths.h"
#include "common/msg_box_mng.h"
#include "mainwin/run_state.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

std::array<QString, 4> gPassword;
const std::array<QString, 4> gPasswordKey = {QString(), QStringLiteral("UserPwd"), QStringLiteral("AdvancedPwd"),
                                             QStringLiteral("AdvancedExtraPwd")};

namespace {

int gIterations = kPasswordIterations;

const RunStateReset resetPasswords([] {
    for (QString &p : gPassword)
        p.clear();
});

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Keys of the installation's initial passwords (no password is built into
// the program).
const std::array<QString, 4> kInitialKey = {QString(), QStringLiteral("InitialUserPwd"),
                                            QStringLiteral("InitialAdvancedPwd"),
                                            QStringLiteral("InitialAdvancedExtraPwd")};
// Stored hashes with more iterations than this are refused: a store edited
// to a huge count would otherwise freeze every login.
constexpr int kMaxIterations = 1000000;

bool validLevel(int level) { return level >= 1 && level <= 3; }

QString configKey(const QString &key) { return QStringLiteral("Config/") + key; }

// Stores a level's password and keeps it in force. Empty when the store's
// file holds it; else why not ("<file>: <reason>"), and the value stays
// pending in the store, so a later write that succeeds keeps it.
QString store(int level, const QString &protectedForm)
{
    gPassword[size_t(level)] = protectedForm;
    return saveSettings({{configKey(gPasswordKey[size_t(level)]), protectedForm}});
}

// A value of the store as text. The store's file format reads a value with
// a comma as a list of texts; the comma belongs to the value.
QString readValue(AppSettings &settings, const QString &key)
{
    const QVariant v = settings.value(configKey(key));
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// Whether a stored value claims the protected form (it then must be one).
bool claimsProtectedForm(const QString &stored) { return stored.startsWith(kScheme + QLatin1Char('$')); }

// Equal lengths compared without an early exit.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, ParsedHash &out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    out.iterations = iterations;
    out.salt = salt.decoded;
    out.hash = hash.decoded;
    return true;
}

} // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    QByteArray out;
    if (iterations < 1 || keyLength < 1)
        return out;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        QByteArray index(4, '\0');
        index[0] = char((block >> 24) & 0xFF);
        index[1] = char((block >> 16) & 0xFF);
        index[2] = char((block >> 8) & 0xFF);
        index[3] = char(block & 0xFF);
        mac.reset();
        mac.addData(salt);
        mac.addData(index);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out.append(t);
    }
    out.truncate(keyLength);
    return out;
}

void setPasswordIterationsForTest(int iterations)
{
    gIterations = iterations > 0 ? iterations : kPasswordIterations;
}

QString ProteggiPassword(const QString &clear)
{
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = Pbkdf2HmacSha256(clear.toUtf8(), salt, gIterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(gIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool IsProtectedPassword(const QString &stored)
{
    ParsedHash p;
    return parse(stored, p);
}

bool PasswordMatches(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return false;
    ParsedHash p;
    if (parse(stored, p))
        return sameBytes(Pbkdf2HmacSha256(typed.toUtf8(), p.salt, p.iterations, kHashBytes), p.hash);
    // A damaged hash is no password at all, never one that is its own text.
    if (claimsProtectedForm(stored))
        return false;
    // A clear text stored by an earlier installation.
    return sameBytes(stored.toUtf8(), typed.toUtf8());
}

QString CaricaPassword()
{
    QStringList problems;
    for (int i = 1; i <= 3; ++i) {
        QString v, initial;
        {
            auto settings = appSettings();
            v = readValue(*settings, gPasswordKey[size_t(i)]);
            initial = readValue(*settings, kInitialKey[size_t(i)]);
            // An initial password in clear is not kept in the store.
            if (!initial.isEmpty() && !IsProtectedPassword(initial)) {
                settings->remove(configKey(kInitialKey[size_t(i)]));
                const QString why = syncSettings(*settings);
                if (!why.isEmpty())
                    problems << QStringLiteral("The initial password of level %1 could not be removed from the "
                                               "settings; it stays there in clear.")
                                        .arg(i) +
                                    gCrLf + why;
            }
        }
        gPassword[size_t(i)].clear();
        if (IsProtectedPassword(v)) {
            gPassword[size_t(i)] = v;
        } else if (!v.isEmpty() && !claimsProtectedForm(v)) {
            // Clear text of an earlier installation.
            const QString why = store(i, ProteggiPassword(v));
            if (!why.isEmpty())
                problems << QStringLiteral("The password of level %1 could not be stored protected; it stays in the "
                                           "settings in clear.")
                                    .arg(i) +
                                gCrLf + why;
        } else if (IsProtectedPassword(initial) || (!initial.isEmpty() && !claimsProtectedForm(initial))) {
            // No usable password (none, or a damaged hash): the
            // installation's initial one, in its protected form. Not kept,
            // it is in force for this run and taken again at the next.
            store(i, IsProtectedPassword(initial) ? initial : ProteggiPassword(initial));
        }
        // Otherwise the level has no password: no text logs in to it.
    }
    return problems.join(gCrLf);
}

bool IsPasswordSet(int16_t level) { return validLevel(level) && IsProtectedPassword(gPassword[size_t(level)]); }

bool VerificaPassword(int16_t level, const QString &typed)
{
    if (!validLevel(level))
        return false;
    const QString &stored = gPassword[size_t(level)];
    if (!PasswordMatches(stored, typed))
        return false;
    if (!IsProtectedPassword(stored))
        store(level, ProteggiPassword(typed));
    return true;
}

int16_t LivelloPassword(const QString &typed)
{
    for (int16_t i = 1; i <= 3; ++i)
        if (VerificaPassword(i, typed))
            return i;
    return 0;
}

bool ImpostaPassword(int16_t level, const QString &newPassword, QString *error)
{
    if (error)
        error->clear();
    if (!validLevel(level))
        return false;
    const QString before = gPassword[size_t(level)];
    const QString why = store(level, ProteggiPassword(newPassword));
    if (why.isEmpty())
        return true;
    // Not kept: the old password stays in force, in memory and in the
    // store (the new one is not left pending there for a later write).
    gPassword[size_t(level)] = before;
    {
        auto settings = appSettings();
        const QString key = configKey(gPasswordKey[size_t(level)]);
        if (before.isEmpty())
            settings->remove(key);
        else
            settings->setValue(key, before);
        settings->sync();
    }
    if (error)
        *error = why;
    return false;
}
