#pragma once

#include <QString>

// Users' passwords are kept as salted PBKDF2-SHA256 hashes of the upper-cased password, so the
// comparison ignores case as the login always has: "pbkdf2-sha256$<iterations>$<salt>$<hash>".
namespace PasswordHash {

QString make(const QString& password);
bool verify(const QString& password, const QString& stored);
bool isHash(const QString& stored);

// A random password of the given length from letters and digits (for generated logins).
QString randomPassword(int length);

}  // namespace PasswordHash
