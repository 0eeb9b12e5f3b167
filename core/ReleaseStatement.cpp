/*
 * Writes a release statement as four fixed lines and reads it back strictly, so Text and Parse
 * must change together. Of stores the hash of a program's bytes, and Fits hashes the bytes at hand
 * again to compare.
 */
#include "core/ReleaseStatement.h"

#include "core/VersionText.h"

#include <QCryptographicHash>
#include <QList>

namespace {

const QByteArray kHeader = "ward-emr release 1";

// "key: value" with the key it must have; the value is plain printable ASCII.
bool field(const QByteArray& line, const char* key, QByteArray* value) {
    const QByteArray prefix = QByteArray(key) + ": ";
    if (!line.startsWith(prefix)) return false;
    *value = line.mid(prefix.size());
    if (value->isEmpty()) return false;
    // Bytes above 0x7F fail whether char is signed (negative, below the blank) or unsigned (above
    // the tilde).
    for (const char c : *value)
        if (c <= ' ' || c > '~') return false;
    return true;
}

}  // namespace

ReleaseStatement ReleaseStatement::Of(const QString& product, const QString& version, const QByteArray& image) {
    return {product, version, Hash(image)};
}

QByteArray ReleaseStatement::Hash(const QByteArray& image) {
    return QCryptographicHash::hash(image, QCryptographicHash::Sha256);
}

QByteArray ReleaseStatement::Text() const {
    return kHeader + "\nproduct: " + product.toUtf8() + "\nversion: " + version.toUtf8() + "\nsha256: " +
           sha256.toHex() + '\n';
}

bool ReleaseStatement::Parse(const QByteArray& text, ReleaseStatement* out) {
    if (!text.endsWith('\n')) return false;
    // Only one line end is cut off, so a second one would make a fifth, empty line and fail the
    // count.
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    QByteArray product, version, hash;
    if (lines.size() != 4 || lines[0] != kHeader || !field(lines[1], "product", &product) ||
        !field(lines[2], "version", &version) || !field(lines[3], "sha256", &hash) || hash.size() != 64)
        return false;
    // fromHex skips characters that are not hex digits; turning the bytes back into hex and
    // comparing catches them, in either case of letters.
    const QByteArray sha = QByteArray::fromHex(hash);
    if (sha.size() != 32 || sha.toHex() != hash.toLower()) return false;
    *out = {QString::fromLatin1(product), QString::fromLatin1(version), sha};
    return true;
}

// A form of exactly 64 bytes is a signature without text and gives false.
bool ReleaseStatement::Unverified(const QByteArray& signedForm, ReleaseStatement* out) {
    return signedForm.size() > kSignatureBytes && Parse(signedForm.mid(kSignatureBytes), out);
}

bool ReleaseStatement::Fits(const QString& p, const QString& v, const QByteArray& image) const {
    return product == p && !version.isEmpty() && VersionText::Compare(version, v) == 0 && sha256 == Hash(image);
}
