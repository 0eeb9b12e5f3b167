/*
 * Runs demo statements with bound values and turns a failure into false plus a text.
 */
#include "dbtool/DemoRow.h"

#include "platform/db/DbQuery.h"
#include "platform/db/SqlIdentifier.h"

#include <QStringList>

namespace demo {

// Always false, so a caller can report and leave in one return; a null error is accepted.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

bool exec(db::Connection& connection, const QString& sql, const QVariantList& values, QString* error) {
    db::Query q(&connection);
    q.setSql(sql);
    q.setValues(values);
    if (q.exec()) return true;
    if (error) *error = q.lastError();
    return false;
}

// The three lists grow together, so two values give two names and "?, ?". Names are quoted, but
// table goes in as given.
bool insert(db::Connection& connection, const QString& table, const Values& values, QString* error) {
    QStringList names, marks;
    QVariantList bound;
    for (const auto& [name, value] : values) {
        names << db::SqlIdentifier::quoted(name);
        marks << QStringLiteral("?");
        bound << value;
    }
    return exec(connection,
                QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                bound, error);
}

}  // namespace demo
