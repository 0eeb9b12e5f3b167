#include "update/ProgramSignature.h"

#include <QFile>
#include <sodium.h>

namespace {

bool started() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

}  // namespace

bool ProgramSignature::MakeKeyPair(QByteArray* publicKey, QByteArray* secretKey) {
    if (!started()) return false;
    publicKey->resize(crypto_sign_PUBLICKEYBYTES);
    secretKey->resize(crypto_sign_SECRETKEYBYTES);
    return crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey->data()),
                               reinterpret_cast<unsigned char*>(secretKey->data())) == 0;
}

QByteArray ProgramSignature::Sign(const QByteArray& image, const QByteArray& secretKey) {
    if (!started() || secretKey.size() != crypto_sign_SECRETKEYBYTES) return {};
    QByteArray signature(crypto_sign_BYTES, '\0');
    if (crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(image.constData()), quint64(image.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData())) != 0)
        return {};
    return signature;
}

bool ProgramSignature::Verify(const QByteArray& image, const QByteArray& signature, const QByteArray& publicKey) {
    if (!started() || image.isEmpty() || signature.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(image.constData()), quint64(image.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

QByteArray ProgramSignature::ReadKey(const QString& file, int size) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray key = QByteArray::fromBase64(f.read(4096).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == size ? key : QByteArray();
}

bool ProgramSignature::WriteKey(const QString& file, const QByteArray& key, bool secret) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    if (secret && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    const QByteArray text = key.toBase64() + '\n';
    return f.write(text) == text.size() && f.flush();
}

static_assert(ProgramSignature::kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(ProgramSignature::kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(ProgramSignature::kSignatureBytes == crypto_sign_BYTES);
