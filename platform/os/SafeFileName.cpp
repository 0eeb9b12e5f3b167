/*
 * Drops separators and control characters first, so "./." has already become ".." when the loop
 * removes such pairs; the result can be empty.
 */
#include "platform/os/SafeFileName.h"

namespace os {

QString safeFileName(const QString& name) {
    QString safe;
    for (const QChar c : name)
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c.category() != QChar::Other_Control) safe += c;
    while (safe.contains(QLatin1String(".."))) safe.remove(QLatin1String(".."));
    return safe;
}

}  // namespace os
