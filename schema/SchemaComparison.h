#pragma once
// What a database lacks of the base schema, and the adding of each missing piece: tables
// (with their seed rows), columns (with their defaults, which fill the rows already there),
// indexes, views and stored functions. Nothing is dropped or narrowed: a column whose type
// in the database differs from the schema's is only named.

#include "platform/db/DbConnection.h"
#include "schema/SchemaCatalog.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace schema {

struct SchemaAddition {
    enum class Kind { Table, Column, Index, View, Function };
    Kind kind = Kind::Table;
    QString object;   // the table (also of a column or index), view or function
    QString column;   // of a column or an index
    // "表 EMR_KEY", "表 EMR_KEY 的字段 KeyName", "表 EMR_KEY 的索引 KeyName", "视图 …", "函数 …"
    QString text() const;
    // What the upgrade window shows while the piece is added.
    QString status() const;
};

class SchemaComparison {
public:
    SchemaComparison(db::Connection& connection, const SchemaCatalog& catalog) : c_(connection), catalog_(catalog) {}

    // Reads the database's tables, columns, indexes, views and functions, a few statements
    // in all, and finds what it lacks; false with error() when it cannot be read.
    bool compare();
    QString error() const { return error_; }

    // In the order they are added: new tables, then columns, indexes, views and functions.
    const QList<SchemaAddition>& additions() const { return additions_; }
    // One text a column whose stored type is another or narrower than the schema's.
    const QStringList& differences() const { return differences_; }

    // Whether the piece is still missing: another program may have added it since compare().
    bool missing(const SchemaAddition& a);
    // Adds the piece on the caller's transaction; false with why.
    bool add(const SchemaAddition& a, QString* why);

    // The name a stored function text gives ("create or replace function P_TWD(…").
    static QString functionName(const QString& text);

private:
    bool read();
    bool rows(const QString& sql, const QVariantList& values, QList<QStringList>* out);
    void compareColumn(const Table& t, const Column& c, const QString& storedType);
    bool exec(const QString& sql, QString* why);

    db::Connection& c_;
    const SchemaCatalog& catalog_;
    QString error_;
    QList<SchemaAddition> additions_;
    QStringList differences_;
    // What the database holds, by lower-case name.
    QHash<QString, QHash<QString, QString>> columns_;   // table -> column -> stored type
    QSet<QString> indexes_, views_, functions_;
    QSet<QString> keyed_;   // tables with a primary key
};

}  // namespace schema
