#pragma once

#include <QByteArray>
#include <QString>

// The password file's two forms: the current Argon2id hash in PHC string form, and the
// earlier form (the password Base64-encoded four times), which is only read.
namespace PasswordStore {

// Argon2id cost of new hashes: 2 passes over 64 MiB (about 0.1 s on a current PC).
inline constexpr unsigned long long OpsLimit = 2;
inline constexpr size_t MemLimit = 64ull * 1024 * 1024;

// The line to store for a password: a fresh salt each call, over the lower-cased password.
// Empty when hashing fails (out of memory).
QByteArray hash(const QString& password);

// The stored line of the password file's bytes: its text without CR and LF.
QByteArray storedLine(QByteArray fileBytes);

enum class Form { Current, Earlier };
Form formOf(const QByteArray& stored);
// Whether the stored line (line ends already removed) matches the password, ignoring case.
bool matches(const QByteArray& stored, const QString& password);

// The password file in the preferences folder; empty when that folder cannot be located or
// is no folder.
QString filePath();
// The most of it that is read: its one line is under 128 bytes in either form.
inline constexpr qint64 MaxFileBytes = 4 * 1024;

} // namespace PasswordStore
