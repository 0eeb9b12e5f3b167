/*
 * Reads an engine's stored function texts from the resources built into the program, one text a
 * file; sorting by file name keeps the list's order the same on each run.
 */
#include "schema/SchemaFunctions.h"

#include <QDir>
#include <QFile>

namespace schema {

QStringList SchemaFunctions::texts(db::Engine engine) {
    const QDir dir(engine == db::Engine::Postgres ? QStringLiteral(":/schema/functions/pg")
                                                  : QStringLiteral(":/schema/functions/sqlite"));
    QStringList out;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out << QString::fromUtf8(f.readAll()).trimmed();
    }
    return out;
}

}  // namespace schema
