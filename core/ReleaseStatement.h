#pragma once
// What a release signs for each program: one statement of the program's name, its version
// and the SHA-256 of its file, so that a signature cannot be moved to another program, an
// older version or other bytes. The signed form is the 64-byte Ed25519 signature followed
// by the statement's text ("<program>.sig" beside the program and ver.productsig hold it);
// signing and checking the signature belong to the updater, this class only reads and
// writes the text.

#include <QByteArray>
#include <QString>

class ReleaseStatement {
public:
    static constexpr int kSignatureBytes = 64;

    QString product;      // the program's file name: "emr", "caredesk", ...
    QString version;      // its version mark, "a.b.c.d"
    QByteArray sha256;    // of the whole program file, 32 bytes

    static ReleaseStatement Of(const QString& product, const QString& version, const QByteArray& image);
    static QByteArray Hash(const QByteArray& image);

    QByteArray Text() const;
    // False for a text that is not a statement of this form.
    static bool Parse(const QByteArray& text, ReleaseStatement* out);
    // The statement of a signed form, read without checking the signature (publishing
    // uses it to leave out a signature that speaks of another file).
    static bool Unverified(const QByteArray& signedForm, ReleaseStatement* out);

    // The statement speaks of exactly this program, version (compared by its numbers) and file.
    bool Fits(const QString& product, const QString& version, const QByteArray& image) const;
};
