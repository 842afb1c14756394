#pragma once
// The stored SMTP password "$SMTPPass_Code": 8 random salt bytes, then the password bytes
// encrypted with AES-256 under the SHA-256 digest of the salt. The initial vector is the
// encryption of a zero block; full blocks are chained (CBC), a final partial block is combined
// with the encryption of the last cipher block. No padding, no length field: the file is
// 8 bytes longer than the password. The password bytes are UTF-8.
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace lark::sender {

// File name of the password file in the settings folder.
inline constexpr const char* kPasswordFileName = "$SMTPPass_Code";

// The bytes of the password file for the trimmed password (a new salt at every call); empty
// when the password is empty or encryption fails.
QByteArray Encrypt_PassCode(const QString& password);
// The password held by the bytes of a password file; empty on any failure (fewer than 8 bytes,
// bytes that are no text).
QString Decrypt_PassCode(const QByteArray& file);

// Reads the password file at start: a file that cannot be opened is created empty (owner-only
// access) and gives an empty password.
QString loadPasswordFile(const QString& path);
// Saves the trimmed password: the file is replaced atomically and is readable by its owner only.
// An empty password leaves the file alone.
Status savePasswordFile(const QString& path, const QString& password);

} // namespace lark::sender
