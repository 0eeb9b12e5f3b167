/*
 * Answers the release's public key: the test key when one is set, otherwise the built-in text,
 * decoded once and kept.
 */
#include "update/ReleaseKey.h"

#include "update/ProgramSignature.h"

#include <optional>

// The base64 text of the key file, written by the build (empty: none).
extern const char kReleasePublicKeyText[];

namespace {

// Unset means that the built-in key counts, while a set but empty array stands for having no key.
std::optional<QByteArray>& testKey() {
    static std::optional<QByteArray> key;
    return key;
}

}  // namespace

QByteArray ReleaseKey::Public() {
    if (testKey()) return *testKey();
    static const QByteArray builtIn = [] {
        const QByteArray key =
            QByteArray::fromBase64(QByteArray(kReleasePublicKeyText).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        return key.size() == ProgramSignature::kPublicKeyBytes ? key : QByteArray();
    }();
    return builtIn;
}

void ReleaseKey::SetForTesting(const QByteArray& publicKey) { testKey() = publicKey; }

void ReleaseKey::ResetForTesting() { testKey().reset(); }
