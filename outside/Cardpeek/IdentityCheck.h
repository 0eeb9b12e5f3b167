#pragma once
// The check character of an 18-character resident identity number (ISO 7064 MOD 11-2 over
// its first 17 digits), shared by the decoder and the forms that take a typed number, so a
// form can tell a mistyped digit from a number it cannot read at all.

#include <QByteArray>
#include <QString>

namespace cardpeek {

// The check character of the first 17 digits: "0"-"9" or "X".
inline char CheckCharacter(const QByteArray& first17) {
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * ((1 << (17 - i)) % 11);
    return "10X98765432"[sum % 11];
}

// True for 18 characters, 17 digits and a digit or "X" last, whose last is not the check
// character of the others. Shorter, longer or otherwise malformed numbers are not this.
inline bool WrongCheckCharacter(const QString& number) {
    if (number.size() != 18) return false;
    const QByteArray n = number.toLatin1();
    for (int i = 0; i < 17; ++i)
        if (n[i] < '0' || n[i] > '9') return false;
    const char last = n[17] == 'x' ? 'X' : n[17];
    if (!(last == 'X' || (last >= '0' && last <= '9'))) return false;
    return CheckCharacter(n.left(17)) != last;
}

}  // namespace cardpeek
