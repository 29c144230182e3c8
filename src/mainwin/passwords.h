// The passwords of the three login levels (1 user, 2 advanced, 3 advanced
// extra) and their storage.
//
// The settings store (section "Config", keys "UserPwd", "AdvancedPwd",
// "AdvancedExtraPwd") never holds a password in clear: each one is kept as
// a salted PBKDF2-HMAC-SHA256 hash,
//     "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
// with a fresh random salt for every password. A value that an earlier
// installation stored in clear text is recognised by not having that form;
// it is still accepted at login and is replaced by its hash at once (on
// loading and on its first successful use).
//
// A level with no stored password (or a damaged one: not in the form
// above, or with more than 1,000,000 iterations) gets its initial password,
// an installation setting of the tool: section "Config", keys
// "InitialUserPwd", "InitialAdvancedPwd", "InitialAdvancedExtraPwd", each
// either the password in clear or already in the protected form. A clear
// one is hashed on the first load and its entry removed from the store. No
// password is built into the program: a level whose store and installation
// give none has no password, and nothing logs in to it.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// Protected forms of the level passwords as loaded (index 1..3; 0 unused).
extern std::array<QString, 4> gPassword;
// Their keys in the settings store (index 1..3).
extern const std::array<QString, 4> gPasswordKey;

// Loads the three passwords; a missing, empty or damaged one is replaced
// by the level's initial password (when the installation sets one), a
// clear-text one by its hash, and either is stored at once. Returns what
// the caller must tell the user: a password left in clear in the store
// because the store could not be written (the file and the reason); empty
// when there is nothing to tell.
QString CaricaPassword();
// Whether a level (1..3) has a password.
bool IsPasswordSet(int16_t level);

// The login level of a typed password: the first level 1, 2, 3 whose
// password it matches exactly (case-sensitive); 0 when none matches.
int16_t LivelloPassword(const QString &typed);
// Whether the typed text is the password of a level (1..3).
bool VerificaPassword(int16_t level, const QString &typed);
// Gives a level (1..3) a new password and stores it at once. False when
// the store's file could not keep it: the old password then stays in force
// and error says why ("<file>: <reason>").
bool ImpostaPassword(int16_t level, const QString &newPassword, QString *error = nullptr);

// The protected form of a password (fresh random salt).
QString ProteggiPassword(const QString &clear);
// Whether a stored value is in the protected form.
bool IsProtectedPassword(const QString &stored);
// Whether a typed password matches a stored value (protected form, or a
// clear text left by an earlier installation). Comparisons of hashes take
// the same time whatever bytes differ.
bool PasswordMatches(const QString &stored, const QString &typed);

// PBKDF2 with HMAC-SHA256 (RFC 8018).
QByteArray Pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength);

// Iterations used for new hashes (stored hashes keep their own count).
constexpr int kPasswordIterations = 60000;
// Tests make cheaper hashes (0 restores kPasswordIterations).
void setPasswordIterationsForTest(int iterations);
