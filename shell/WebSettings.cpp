/*
 * Reads each setting from the ini file at every call and keeps no copy here. Texts come back
 * trimmed, so a missing key and one of blanks both give an empty string.
 */
#include "shell/WebSettings.h"

#include "core/ConfigManage.h"

namespace {

QString read(const char* key) {
    return ConfigManage::IniFile()->ReadString(QStringLiteral("Web"), QLatin1String(key), QString()).trimmed();
}

}  // namespace

QString WebSettings::WebSite() { return read("WebSite"); }
QString WebSettings::NewsPage() { return read("NewsPage"); }
QString WebSettings::MessageService() { return read("MessageService"); }
QString WebSettings::MessageNamespace() { return read("MessageNamespace"); }
QString WebSettings::MessageServer() { return read("MessageServer"); }
QString WebSettings::TemplateServer() { return read("TemplateServer"); }
QString WebSettings::TemplateNamespace() { return read("TemplateNamespace"); }

// Megabytes become bytes by a shift of 20: 64 gives 67108864. The widening to qint64 comes first,
// since 2048 would already overflow a 32-bit int.
qint64 WebSettings::MaxTemplateBytes() {
    const int mb = ConfigManage::IniFile()->ReadInteger(QStringLiteral("Web"), QStringLiteral("MaxTemplateMB"), 64);
    // A cap of nothing or less would stop every download; the default stands for it.
    return qint64(mb > 0 ? mb : 64) << 20;
}
