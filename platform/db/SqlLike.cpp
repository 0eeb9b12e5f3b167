#include "platform/db/SqlLike.h"

namespace db {

QString SqlLike::Escaped(const QString& typed) {
    QString escaped = typed;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped;
}

}  // namespace db
