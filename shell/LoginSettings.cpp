/*
 * Reads the built-in accounts from the "Login" section, the two card numbers as they stand and the
 * password by way of ConfigSecret.
 */
#include "shell/LoginSettings.h"

#include "core/ConfigManage.h"
#include "core/ConfigSecret.h"

QString LoginSettings::FirstRunCard() {
    return ConfigManage::IniFile()->ReadString(QStringLiteral("Login"), QStringLiteral("FirstRunCard"),
                                               QStringLiteral("316257"));
}

QString LoginSettings::SuperAccount() {
    return ConfigManage::IniFile()->ReadString(QStringLiteral("Login"), QStringLiteral("SuperAccount"),
                                               QStringLiteral("572046"));
}

// ok goes straight to Reveal(), so a caller who passes none cannot learn that a sealed value
// failed to open.
QString LoginSettings::SuperAccountPassword(bool* ok) {
    return ConfigSecret::Reveal(ConfigManage::IniFile()->ReadString(QStringLiteral("Login"),
                                                                    QStringLiteral("SuperAccountPassword"), QString()),
                                ok);
}
