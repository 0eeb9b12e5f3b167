#pragma once
// One demo row written on a connection, every value bound.

#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace demo {

using Values = QList<std::pair<QString, QVariant>>;

// False with the reason in error.
bool insert(db::Connection& connection, const QString& table, const Values& values, QString* error);
// Runs a statement; false with the reason in error.
bool exec(db::Connection& connection, const QString& sql, const QVariantList& values, QString* error);
// Sets error to the text and answers false.
bool fail(QString* error, const QString& text);

// The names of a list of specs with a UTF-8 `name`.
template <class Spec>
QStringList names(const QList<Spec>& specs) {
    QStringList out;
    for (const Spec& s : specs) out << QString::fromUtf8(s.name);
    return out;
}

}  // namespace demo
