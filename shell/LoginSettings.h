#pragma once
// The two built-in accounts of the doctor workstation, kept as settings in section
// "Login" of "ConfigEMR.ini" with their original values as defaults. Only card numbers
// are kept: no password is shown or stored in clear.

#include <QString>

class LoginSettings {
public:
    // The first-run account that the basic settings dialog sets up ("316257").
    static QString FirstRunCard();
    // The built-in super-administrator account named in the first-login tip ("572046").
    static QString SuperAccount();
};
