/*
 * Signs release statements and opens signed ones with libsodium, and reads and writes the key
 * files for it. The signed form is the signature followed by the statement's text, so Open both
 * verifies it and gets the text back, which it then parses. Signing, opening and making keys first
 * go through started(), because the library must be initialised before use.
 */
#include "update/ProgramSignature.h"

#include <QFile>
#include <sodium.h>

namespace {

bool started() {
    // sodium_init answers 0 at the first start, 1 when it was started before and -1 on failure;
    // the static keeps the first answer for all later calls.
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

QByteArray ProgramSignature::Sign(const ReleaseStatement& statement, const QByteArray& secretKey) {
    if (!started() || secretKey.size() != crypto_sign_SECRETKEYBYTES) return {};
    const QByteArray text = statement.Text();
    QByteArray signedForm(crypto_sign_BYTES + text.size(), '\0');
    // The length is not asked for because it is known: 64 signature bytes and the text, so 264 for
    // a text of 200.
    if (crypto_sign(reinterpret_cast<unsigned char*>(signedForm.data()), nullptr,
                    reinterpret_cast<const unsigned char*>(text.constData()), quint64(text.size()),
                    reinterpret_cast<const unsigned char*>(secretKey.constData())) != 0)
        return {};
    return signedForm;
}

bool ProgramSignature::Open(const QByteArray& signedForm, const QByteArray& publicKey, ReleaseStatement* statement) {
    // A form of just 64 bytes holds no text and is refused too, which keeps the size below above
    // zero.
    if (!started() || signedForm.size() <= crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    QByteArray text(signedForm.size() - crypto_sign_BYTES, '\0');
    unsigned long long length = 0;
    if (crypto_sign_open(reinterpret_cast<unsigned char*>(text.data()), &length,
                         reinterpret_cast<const unsigned char*>(signedForm.constData()), quint64(signedForm.size()),
                         reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return false;
    text.truncate(qsizetype(length));
    return ReleaseStatement::Parse(text, statement);
}

QByteArray ProgramSignature::ReadKey(const QString& file, int size) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The end of line that WriteKey adds must be trimmed first, since the strict decoding rejects
    // any character outside base64 and answers an empty array.
    const QByteArray key = QByteArray::fromBase64(f.read(4096).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == size ? key : QByteArray();
}

bool ProgramSignature::WriteKey(const QString& file, const QByteArray& key, bool secret) {
    QFile f(file);
    // NewOnly makes this fail when the file exists, so a key is never overwritten.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    // The rights are narrowed while the file is still empty, before the secret is in it.
    if (secret && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    const QByteArray text = key.toBase64() + '\n';
    return f.write(text) == text.size() && f.flush();
}

// The header gives the sizes as plain numbers and so needs no sodium.h; the build stops here if
// they differ from the library's.
static_assert(ProgramSignature::kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(ProgramSignature::kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(ProgramSignature::kSignatureBytes == crypto_sign_BYTES);
static_assert(ReleaseStatement::kSignatureBytes == crypto_sign_BYTES);
