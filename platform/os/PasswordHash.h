#pragma once
// Salted one-way password hashes (PBKDF2-SHA256), kept as one text:
//   "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>"
// No clear password is ever stored or compared.

#include <QString>

namespace os {

QString hashPassword(const QString& password);
QString hashPassword(const QString& password, int iterations);

// True when the password gives the stored hash. A stored value that is not a hash of this
// form never matches, so a clear password left in a column cannot be used to log in.
bool verifyPassword(const QString& password, const QString& stored);

bool isPasswordHash(const QString& stored);

}  // namespace os
