// The settings reader. Whatever the file holds, reading never crashes; a value written
// reads back while every other value stays as it was; the start-up's diagnosis of the
// database kind agrees with what the settings record reads.

#include "core/ConfigManage.h"
#include "core/TIniFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

namespace {

// A name the file can hold: one line, no brackets, no "=", no comment mark, trimmed.
QString asName(QString s) {
    for (const char* bad : {"\r", "\n", "[", "]", "=", ";", "#", "\"", "'"}) s.remove(QLatin1String(bad));
    return s.trimmed();
}

QString asValue(QString s) {
    s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    s = s.trimmed();
    // One pair of enclosing quotes is dropped on reading, by design.
    if (s.size() >= 2 && (s.startsWith(QLatin1Char('"')) || s.startsWith(QLatin1Char('\'')))) s.remove(0, 1);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in = fuzz::bytes(data, size);
    const qsizetype nul = in.indexOf('\0');
    const QString path = fuzz::scratchFolder() + QStringLiteral("ConfigEMR.ini");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(nul < 0 ? in : in.left(nul));
    }
    TIniFile ini(path);
    const ConfigManage record(ini);
    const bool usable = record.ConKind == 1 || record.ConKind == 2;
    fuzz::check(ConfigManage::ConKindProblem(ini).isEmpty() == usable, "the diagnosis agrees with the database kind");
    if (nul < 0) return 0;

    // After the NUL: section, key and value to write, split by \x01.
    const QList<QByteArray> parts = in.mid(nul + 1).split('\x01');
    if (parts.size() < 3) return 0;
    const QString section = asName(QString::fromUtf8(parts[0]));
    const QString key = asName(QString::fromUtf8(parts[1]));
    const QString value = asValue(QString::fromUtf8(parts[2]));
    if (section.isEmpty() || key.isEmpty()) return 0;

    QList<std::tuple<QString, QString, QString>> before;
    for (const QString& s : {section, QStringLiteral("SQL_LINK"), QStringLiteral("Option")})
        for (const QString& k : ini.ReadSection(s)) before.append({s, k, ini.ReadString(s, k, QString())});
    if (!ini.WriteString(section, key, value)) return 0;
    TIniFile fresh(path);
    fuzz::check(fresh.ReadString(section, key, QStringLiteral("\x01missing")) == value, "a value written reads back");
    for (const auto& [s, k, v] : before) {
        if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0) continue;
        fuzz::check(fresh.ReadString(s, k, QStringLiteral("\x01missing")) == v, "other values stay as they were");
    }
    fuzz::check(ini.ReadString(section, key, QStringLiteral("\x01missing")) == value, "the writer's own reads agree");
    return 0;
}
