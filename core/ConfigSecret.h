#pragma once
// The protected form of the passwords in "ConfigEMR.ini": "enc:" followed by base64 of
// nonce, cipher text and tag, sealed with a key that only this machine's user can read
// (a key file of mode 0600 in the user's configuration folder). A value without the
// prefix is a clear password, so files written by hand keep working.

#include <QString>

class ConfigSecret {
public:
    // The protected form of a password; empty when the key file cannot be made.
    static QString Protect(const QString& clear);
    // The clear password of a stored value. A protected value that cannot be opened
    // (no key, other machine, altered) gives empty text and ok = false.
    static QString Reveal(const QString& stored, bool* ok = nullptr);
    static bool IsProtected(const QString& stored);

    static QString KeyFile();
    static void SetKeyFileForTesting(const QString& path);
};
