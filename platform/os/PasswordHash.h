#pragma once
// Salted one-way password hashes, kept as one text. New hashes are Argon2id through
// libsodium with its interactive limits ("$argon2id$v=19$m=...,t=...,p=...$salt$hash");
// hashes of the older form "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" are
// still verified, and needsRehash tells the caller to replace them at the next successful
// check. No clear password is ever stored or compared.

#include <QString>
#include <QStringList>
#include <functional>

namespace os {

// Empty when no hash could be made (libsodium refuses, or the memory it needs is not
// there): a caller stores nothing then, for an empty value would let anyone in.
QString hashPassword(const QString& password);
// A hash of the older PBKDF2 form (what earlier versions stored).
QString pbkdf2PasswordHash(const QString& password, int iterations);

// Hashes of many passwords on every core; progress(done) is called on the calling thread
// as they come in (done counts up to the number of passwords). Empty entries stay empty;
// one that could not be hashed beside the others is tried again alone, and stays empty
// only when that fails too.
QStringList hashPasswords(const QStringList& passwords, const std::function<void(int done)>& progress = nullptr);

// True when the password gives the stored hash. A stored value that is not a hash of
// either form never matches, so a clear password left in a column cannot be used to log in.
bool verifyPassword(const QString& password, const QString& stored);

bool isPasswordHash(const QString& stored);
// Takes as long as verifying a password against a new hash, and checks nothing: a login that
// refuses a card without trying its password (no such user, no hash stored) answers in the
// same time as one that tried it, so the time does not tell which cards exist.
void spendPasswordCheck(const QString& password = {});
// True for a hash that is not Argon2id with today's limits: replace it once it verified.
bool needsRehash(const QString& stored);

// Tests: the next `count` hashes fail as they would without memory.
void failPasswordHashesForTesting(int count);

}  // namespace os
