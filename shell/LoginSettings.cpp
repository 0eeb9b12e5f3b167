#include "shell/LoginSettings.h"

#include "core/ConfigManage.h"

QString LoginSettings::FirstRunCard() {
    return ConfigManage::IniFile()->ReadString(QStringLiteral("Login"), QStringLiteral("FirstRunCard"),
                                               QStringLiteral("316257"));
}

QString LoginSettings::SuperAccount() {
    return ConfigManage::IniFile()->ReadString(QStringLiteral("Login"), QStringLiteral("SuperAccount"),
                                               QStringLiteral("572046"));
}
