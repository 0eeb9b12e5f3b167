#pragma once
// Ed25519 signatures of program files (libsodium): a release signs each program with a
// secret key kept outside the installation; the updater installs only an image whose
// detached signature verifies against the public key file of the installation. Key files
// hold the key in base64 on one line.

#include <QByteArray>
#include <QString>

class ProgramSignature {
public:
    static constexpr int kPublicKeyBytes = 32;
    static constexpr int kSecretKeyBytes = 64;
    static constexpr int kSignatureBytes = 64;

    // A new key pair; false when the library cannot start.
    static bool MakeKeyPair(QByteArray* publicKey, QByteArray* secretKey);
    // The detached signature of the image; empty for a key of the wrong size.
    static QByteArray Sign(const QByteArray& image, const QByteArray& secretKey);
    // False for an empty image and for a key or signature of the wrong size.
    static bool Verify(const QByteArray& image, const QByteArray& signature, const QByteArray& publicKey);

    // A key file's key; empty when the file is missing or holds no key of that size.
    static QByteArray ReadKey(const QString& file, int size);
    static QByteArray ReadPublicKey(const QString& file) { return ReadKey(file, kPublicKeyBytes); }
    // Writes a key file; a secret key file is readable by its owner alone.
    static bool WriteKey(const QString& file, const QByteArray& key, bool secret);
};
