/*
 * Keeps D_APPDATA pointing at the instance constructed while it was null; a later one neither
 * replaces it nor clears it on destruction, and the two questions answer through their reference
 * arguments.
 */
#include "core/TD_APPDATA.h"

#include "platform/ui/MessageBox.h"

TD_APPDATA* D_APPDATA = nullptr;

TD_APPDATA::TD_APPDATA() {
    if (!D_APPDATA) D_APPDATA = this;
}

TD_APPDATA::~TD_APPDATA() {
    if (D_APPDATA == this) D_APPDATA = nullptr;
}

bool TD_APPDATA::AskPassword(QString& user, QString& password) const {
    return ui::MessageBox::password(QStringLiteral("验证密码"), QStringLiteral("用户:"), QStringLiteral("密码:"), user,
                                    password);
}

bool TD_APPDATA::AskName(QString& name) const {
    return ui::MessageBox::input(QStringLiteral("信息"), QStringLiteral("请输名称"), name);
}
