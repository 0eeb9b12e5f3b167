/*
 * Seals a password into text fit for an ini file and opens it again. Protect() makes the key file
 * if no usable key is found, encrypts under a fresh nonce and appends a tag; Reveal() only reads
 * the key, checks the tag and then decrypts. Both derive their stream and tag keys from the same
 * stored key, so a value opens only with the key that sealed it.
 */
#include "core/ConfigSecret.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kPrefix = QStringLiteral("enc:");
// These sizes fix the layout of a sealed value: changing the nonce or tag length makes stored
// passwords unreadable.
constexpr int kNonce = 16;
constexpr int kTag = 32;
constexpr int kKey = 32;

QString& keyFileOverride() {
    static QString path;
    return path;
}

QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) b[i] = char(QRandomGenerator::system()->bounded(256));
    return b;
}

QByteArray hmac(const QByteArray& key, const QByteArray& data) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

// Separate keys for the stream and the tag, both drawn from the one key file.
QByteArray subKey(const QByteArray& key, const char* purpose) { return hmac(key, QByteArray(purpose)); }

// HMAC-SHA256 in counter mode as the key stream.
QByteArray xorStream(const QByteArray& key, const QByteArray& nonce, const QByteArray& data) {
    const QByteArray k = subKey(key, "ConfigEMR stream");
    QByteArray out = data;
    QByteArray block;
    for (int i = 0; i < out.size(); ++i) {
        // Each HMAC block serves 32 bytes: byte 40 uses the block of counter 1 at index 8.
        // Applying the same stream twice restores the input, so this one function both encrypts
        // and decrypts.
        if (i % 32 == 0) block = hmac(k, nonce + QByteArray::number(i / 32));
        out[i] = char(out[i] ^ block[i % 32]);
    }
    return out;
}

QByteArray tagOf(const QByteArray& key, const QByteArray& nonce, const QByteArray& cipher) {
    // The tag covers the nonce too, so a change to either part is noticed.
    return hmac(subKey(key, "ConfigEMR tag"), nonce + cipher);
}

QByteArray readKey() {
    QFile f(ConfigSecret::KeyFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray key = QByteArray::fromBase64(f.readAll().trimmed());
    // A key of the wrong length counts as no key at all.
    return key.size() == kKey ? key : QByteArray();
}

QByteArray readOrMakeKey() {
    QByteArray key = readKey();
    if (!key.isEmpty()) return key;
    const QString path = ConfigSecret::KeyFile();
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) return {};
    QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    key = randomBytes(kKey);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half-written key under the real name.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    // Narrowed before the key is written, so its bytes never sit in a file open to others.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(key.toBase64() + "\n");
    if (!f.commit()) return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return key;
}

}  // namespace

QString ConfigSecret::KeyFile() {
    // An empty override means the standard location.
    if (!keyFileOverride().isEmpty()) return keyFileOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ward-emr/ConfigEMR.key");
}

void ConfigSecret::SetKeyFileForTesting(const QString& path) { keyFileOverride() = path; }

bool ConfigSecret::IsProtected(const QString& stored) { return stored.startsWith(kPrefix); }

QString ConfigSecret::Protect(const QString& clear) {
    const QByteArray key = readOrMakeKey();
    if (key.isEmpty()) return {};
    // A new nonce for each call gives the same password a different sealed text every time; a
    // repeated one would repeat the key stream.
    const QByteArray nonce = randomBytes(kNonce);
    const QByteArray cipher = xorStream(key, nonce, clear.toUtf8());
    return kPrefix + QString::fromLatin1((nonce + cipher + tagOf(key, nonce, cipher)).toBase64());
}

QString ConfigSecret::Reveal(const QString& stored, bool* ok) {
    if (ok) *ok = true;
    if (!IsProtected(stored)) return stored;
    // From here on, each early return reports failure; only a matching tag sets it back to true.
    if (ok) *ok = false;
    const QByteArray blob = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // The shortest valid blob is 48 bytes, a sealed empty text.
    if (blob.size() < kNonce + kTag) return {};
    const QByteArray key = readKey();
    if (key.isEmpty()) return {};
    const QByteArray nonce = blob.left(kNonce);
    // What lies between nonce and tag: a blob of 56 bytes leaves 8 bytes of cipher text.
    const QByteArray cipher = blob.mid(kNonce, blob.size() - kNonce - kTag);
    const QByteArray tag = blob.right(kTag);
    const QByteArray expected = tagOf(key, nonce, cipher);
    // Compare in constant time.
    unsigned char diff = 0;
    for (int i = 0; i < kTag; ++i) diff |= static_cast<unsigned char>(tag[i] ^ expected[i]);
    if (diff != 0) return {};
    if (ok) *ok = true;
    return QString::fromUtf8(xorStream(key, nonce, cipher));
}
