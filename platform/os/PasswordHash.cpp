#include "platform/os/PasswordHash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace os {

namespace {

constexpr int kDefaultIterations = 20000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QLatin1String kPrefix("pbkdf2-sha256");

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));  // block 1: 32 bytes are all we keep
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < out.size(); ++j) out[j] = char(out[j] ^ u[j]);
    }
    return out.left(kHashBytes);
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QString hashPassword(const QString& password) { return hashPassword(password, kDefaultIterations); }

QString hashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPrefix)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isPasswordHash(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    return parts.size() == 4 && parts[0] == kPrefix && parts[1].toInt(&ok) > 0 && ok;
}

bool verifyPassword(const QString& password, const QString& stored) {
    if (!isPasswordHash(stored)) return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    const int iterations = parts[1].toInt();
    if (iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEqual(pbkdf2(password.toUtf8(), salt, iterations), expected);
}

}  // namespace os
