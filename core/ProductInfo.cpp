/*
 * Puts together the product name, the program's version and the station; a station of blanks
 * counts as empty, so no stray space ends the title.
 */
#include "core/ProductInfo.h"

#include "platform/os/ProgramInfo.h"

QString ProductInfo::Name() { return QStringLiteral("PavrelEMR"); }

QString ProductInfo::Version() { return os::programVersion(); }

QString ProductInfo::NameAndVersion() { return Name() + QStringLiteral(" V") + Version(); }

QString ProductInfo::WindowTitle(const QString& station) {
    const QString own = station.trimmed();
    return own.isEmpty() ? NameAndVersion() : NameAndVersion() + QLatin1Char(' ') + own;
}
