#include "mainwin/passwords.h"

#include "common/app_paths.h"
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

// Keys of the installation's initial passwords and the values used where
// the installation sets none.
const std::array<QString, 4> kInitialKey = {QString(), QStringLiteral("InitialUserPwd"),
                                            QStringLiteral("InitialAdvancedPwd"),
                                            QStringLiteral("InitialAdvancedExtraPwd")};
const std::array<QString, 4> kInitialDefault = {QString(), QStringLiteral("11111"), QStringLiteral("22222"),
                                                QStringLiteral("33333")};

bool validLevel(int level) { return level >= 1 && level <= 3; }

QString configKey(const QString &key) { return QStringLiteral("Config/") + key; }

void store(int level, const QString &protectedForm)
{
    gPassword[size_t(level)] = protectedForm;
    auto settings = appSettings();
    settings->setValue(configKey(gPasswordKey[size_t(level)]), protectedForm);
    settings->sync();
}

QString initialPassword(int level)
{
    auto settings = appSettings();
    const QString v = settings->value(configKey(kInitialKey[size_t(level)])).toString();
    return v.isEmpty() ? kInitialDefault[size_t(level)] : v;
}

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
    if (!ok || iterations < 1 || iterations > 10000000)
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
    // A clear text stored by an earlier installation.
    return sameBytes(stored.toUtf8(), typed.toUtf8());
}

void CaricaPassword()
{
    for (int i = 1; i <= 3; ++i) {
        QString v;
        {
            auto settings = appSettings();
            v = settings->value(configKey(gPasswordKey[size_t(i)])).toString();
        }
        if (v.isEmpty())
            store(i, ProteggiPassword(initialPassword(i)));
        else if (!IsProtectedPassword(v))
            store(i, ProteggiPassword(v));
        else
            gPassword[size_t(i)] = v;
    }
}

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

void ImpostaPassword(int16_t level, const QString &newPassword)
{
    if (validLevel(level))
        store(level, ProteggiPassword(newPassword));
}
