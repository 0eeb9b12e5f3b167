#pragma once
// The release's public key, built into the updater when it is built (the cache variable
// EMR_RELEASE_PUBLIC_KEY names the key file that "scripts/sign --new-key" made). It is kept
// out of data/ and every other folder the programs write, so whoever can write there cannot
// put a key of their own in its place; a key file in the installation is never read.

#include <QByteArray>

class ReleaseKey {
public:
    // The key; empty when the updater was built without one (it then installs nothing).
    static QByteArray Public();
    // Tests sign with a key pair of their own (an empty one: no key); Reset puts the
    // built-in one back.
    static void SetForTesting(const QByteArray& publicKey);
    static void ResetForTesting();
};
