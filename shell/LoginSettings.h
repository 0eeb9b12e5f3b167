#pragma once
// The built-in accounts, kept as settings in section "Login" of "ConfigEMR.ini" with
// their original values as defaults. The super-administrator's initial password has none:
// no account is made with a password everybody knows. It may be sealed like the other
// passwords of the file, and is only ever stored hashed.

#include <QString>

class LoginSettings {
public:
    // The first-run account that the basic settings dialog sets up ("316257").
    static QString FirstRunCard();
    // The built-in super-administrator account named in the first-login tip ("572046").
    static QString SuperAccount();
    // Its initial password, empty when none is set; ok false when a sealed value cannot be
    // opened here.
    static QString SuperAccountPassword(bool* ok = nullptr);
};
