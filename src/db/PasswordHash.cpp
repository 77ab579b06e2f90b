/*
 * Makes, recognises and checks stored password hashes, and makes random passwords. make draws a
 * 16-byte salt, derives a 32-byte key and joins the scheme, the iteration count, the salt and the
 * key in Base64 with '$'. verify splits that string, derives again with the stored salt and count,
 * and compares the two keys byte by byte.
 */
#include "db/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace PasswordHash {
namespace {

constexpr int kIterations = 120000;
constexpr int kKeyLength = 32;
const QLatin1String kScheme("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    // Upper-casing before UTF-8 encoding makes "secret" and "SECRET" derive the same key.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUpper().toUtf8(), salt,
                                              iterations, kKeyLength);
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Every byte is visited and each difference is ORed into diff, so the loop takes the same time
    // wherever the first mismatch lies; only a length mismatch returns early.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QString make(const QString& password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // Four 32-bit words fill the 16 bytes, since salt.size() / 4 = 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()))
        .arg(QString::fromLatin1(derive(password, salt, kIterations).toBase64()));
}

bool isHash(const QString& stored) { return stored.startsWith(kScheme + '$'); }

bool verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    // The count is read from the stored string, so a hash made with a count other than kIterations
    // still verifies.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return equalConstantTime(derive(password, salt, iterations), expected);
}

QString randomPassword(int length)
{
    static const QString alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet[QRandomGenerator::system()->bounded(alphabet.size())];
    return out;
}

}  // namespace PasswordHash
