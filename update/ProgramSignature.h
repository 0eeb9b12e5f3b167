#pragma once
// Ed25519 signatures of release statements (libsodium): a release signs, for each program,
// the statement of its name, version and file hash with a secret key kept outside the
// installation; the updater installs only an image whose statement opens with the public
// key file of the installation and speaks of that image. Key files hold the key in base64
// on one line.

#include "core/ReleaseStatement.h"

#include <QByteArray>
#include <QString>

class ProgramSignature {
public:
    static constexpr int kPublicKeyBytes = 32;
    static constexpr int kSecretKeyBytes = 64;
    static constexpr int kSignatureBytes = 64;

    // A new key pair; false when the library cannot start.
    static bool MakeKeyPair(QByteArray* publicKey, QByteArray* secretKey);
    // The signed form of the statement; empty for a key of the wrong size.
    static QByteArray Sign(const ReleaseStatement& statement, const QByteArray& secretKey);
    // The statement of a signed form whose signature verifies with the key and whose text
    // is a statement; false for anything else (a key of the wrong size included).
    static bool Open(const QByteArray& signedForm, const QByteArray& publicKey, ReleaseStatement* statement);

    // A key file's key; empty when the file is missing or holds no key of that size.
    static QByteArray ReadKey(const QString& file, int size);
    static QByteArray ReadPublicKey(const QString& file) { return ReadKey(file, kPublicKeyBytes); }
    // Writes a key file; a secret key file is readable by its owner alone.
    static bool WriteKey(const QString& file, const QByteArray& key, bool secret);
};
