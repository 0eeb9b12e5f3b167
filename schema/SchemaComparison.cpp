/*
 * Finds what an existing database lacks against the catalog, and adds it piece by piece. compare()
 * calls read(), which records the stored tables, columns, indexes, views and functions under
 * lower-case names, and then fills two lists: additions_, pieces that add() can create, and
 * differences_, column types that are only reported. missing() reads the database again to check a
 * single piece before it is made. The additions are ordered so that tables and columns come before
 * the indexes, views and functions that may need them.
 */
#include "schema/SchemaComparison.h"

#include "platform/db/DbQuery.h"
#include "schema/CharTable.h"
#include "schema/SchemaDdl.h"
#include "schema/SchemaFunctions.h"
#include "schema/SeedWriter.h"

#include <QRegularExpression>

namespace schema {

namespace {

// The kinds a stored type falls into; integers hold the counters and yes/no columns too.
enum class Kind { Text, Int, DateTime, Float, Bytes, Any };

struct Stored {
    Kind kind = Kind::Any;
    int length = 0;   // Text: 0 for unbounded
};

// Sorts a declared type by the words in it: "character varying(50)" gives Text with length 50,
// "text" gives Text with length 0, "timestamp without time zone" gives DateTime. A type that fits
// no test stays Any, which compareColumn() accepts.
Stored storedType(const QString& declared) {
    static const QRegularExpression lengthRe(QStringLiteral("\\((\\d+)\\)"));
    const QString t = declared.trimmed().toLower();
    Stored s;
    if (t.isEmpty()) return s;   // SQLite: a column without a type takes anything
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")) || t.contains(QLatin1String("clob"))) {
        s.kind = Kind::Text;
        const auto m = lengthRe.match(t);
        if (m.hasMatch() && !t.contains(QLatin1String("text"))) s.length = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("int")) || t == QLatin1String("boolean")) {
        s.kind = Kind::Int;
    } else if (t.startsWith(QLatin1String("date")) || t.startsWith(QLatin1String("timestamp"))) {
        s.kind = Kind::DateTime;
    } else if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("double")) ||
               t.contains(QLatin1String("float")) || t.startsWith(QLatin1String("numeric"))) {
        s.kind = Kind::Float;
    } else if (t == QLatin1String("blob") || t == QLatin1String("bytea")) {
        s.kind = Kind::Bytes;
    }
    return s;
}

Kind schemaKind(ColumnType type) {
    switch (type) {
    case ColumnType::Text:
    case ColumnType::LongText: return Kind::Text;
    case ColumnType::Int:
    case ColumnType::YesNo:
    case ColumnType::Counter: return Kind::Int;
    case ColumnType::DateTime: return Kind::DateTime;
    case ColumnType::Float: return Kind::Float;
    case ColumnType::Bytes: return Kind::Bytes;
    }
    return Kind::Any;
}

// True for the row_id that the table parser adds when a table declares neither key nor counter,
// and equally for a declared counter of that name.
bool implicitKey(const Table& t, const Column& c) {
    return c.type == ColumnType::Counter && c.name == QLatin1String("row_id") && t.primaryKey == c.name;
}

}  // namespace

QString SchemaAddition::text() const {
    switch (kind) {
    case Kind::Table: return QStringLiteral("表 %1").arg(object);
    case Kind::Column: return QStringLiteral("表 %1 的字段 %2").arg(object, column);
    case Kind::Index: return QStringLiteral("表 %1 的索引 %2").arg(object, column);
    case Kind::View: return QStringLiteral("视图 %1").arg(object);
    case Kind::Function: return QStringLiteral("函数 %1").arg(object);
    }
    return {};
}

QString SchemaAddition::status() const {
    switch (kind) {
    case Kind::Table: return QStringLiteral("正在创建表 %1....").arg(object);
    case Kind::Column: return QStringLiteral("正在修改表 %1....").arg(object);
    case Kind::Index: return QStringLiteral("正在创建表 %1 的索引....").arg(object);
    case Kind::View: return QStringLiteral("正在创建视图%1...").arg(object);
    case Kind::Function: return QStringLiteral("正在创建函数 %1....").arg(object);
    }
    return {};
}

// Takes the first name after the word function: "create or replace function f_x(a int)" gives f_x.
// A text without one gives an empty string, which compare() skips.
QString SchemaComparison::functionName(const QString& text) {
    static const QRegularExpression re(QStringLiteral("function\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(text).captured(1);
}

// Every value is turned into text, so read() can treat the answers of both engines alike; a number
// 0 arrives as "0".
bool SchemaComparison::rows(const QString& sql, const QVariantList& values, QList<QStringList>* out) {
    db::Query q(&c_);
    q.setSql(sql);
    q.setValues(values);
    if (!q.open()) {
        error_ = q.lastError();
        return false;
    }
    const int width = q.fieldCount();
    for (bool more = q.first(); more; more = q.next()) {
        QStringList row;
        for (int i = 0; i < width; ++i) row << q.field(i).toString();
        out->append(row);
    }
    return true;
}

// The records are cleared first and filled only after every query has succeeded, so a failure
// leaves them empty. Names are stored in lower case, and lookups must use lower case too.
bool SchemaComparison::read() {
    columns_.clear();
    indexes_.clear();
    views_.clear();
    functions_.clear();
    keyed_.clear();
    const bool pg = c_.engine() == db::Engine::Postgres;
    QList<QStringList> cols, idx, views, funcs, keyed;
    if (pg) {
        // The schemas on the search path without the system ones searched implicitly; a table of
        // the same name in another schema does not count.
        const QString ours = QStringLiteral("n.nspname = any(current_schemas(false))");
        // PostgreSQL keeps dropped columns in pg_attribute and gives system columns numbers below
        // 1; both must be left out, or they would pass for columns of the table.
        if (!rows(QStringLiteral("select c.relname, a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a "
                                 "join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
                                 "where c.relkind in ('r', 'p') and a.attnum > 0 and not a.attisdropped and ") + ours,
                  {}, &cols) ||
            !rows(QStringLiteral("select c.relname, c.relkind from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                 "where c.relkind in ('i', 'v', 'm', 'r', 'p') and ") + ours,
                  {}, &idx) ||
            !rows(QStringLiteral("select p.proname from pg_proc p join pg_namespace n on n.oid = p.pronamespace where ") + ours,
                  {}, &funcs) ||
            !rows(QStringLiteral("select c.relname from pg_index i join pg_class c on c.oid = i.indrelid "
                                 "join pg_namespace n on n.oid = c.relnamespace where i.indisprimary and ") + ours,
                  {}, &keyed))
            return false;
        // Kind i is an index, v and m are plain and materialized views; ordinary and partitioned
        // tables, r and p, fall to the else.
        for (const QStringList& r : idx) {
            if (r[1] == QLatin1String("i")) indexes_.insert(r[0].toLower());
            else if (r[1] == QLatin1String("v") || r[1] == QLatin1String("m")) views_.insert(r[0].toLower());
            else columns_[r[0].toLower()];   // a table without columns is a table all the same
        }
    } else {
        // The underscore is a wildcard in like, so it is escaped to leave out SQLite's own tables
        // such as sqlite_sequence. p.pk is 0 for a column outside the primary key, otherwise its
        // position in the key.
        if (!rows(QStringLiteral("select m.name, p.name, p.type, p.pk from sqlite_master m, pragma_table_info(m.name) p "
                                 "where m.type = 'table' and m.name not like 'sqlite!_%' escape '!'"),
                  {}, &cols) ||
            !rows(QStringLiteral("select name, type from sqlite_master where type in ('index', 'view')"), {}, &idx))
            return false;
        for (const QStringList& r : idx)
            (r[1] == QLatin1String("index") ? indexes_ : views_).insert(r[0].toLower());
    }
    for (const QStringList& r : cols) {
        columns_[r[0].toLower()].insert(r[1].toLower(), r[2]);
        // Only the SQLite rows have a fourth cell; on PostgreSQL the tables with a key come from a
        // query of their own.
        if (r.size() > 3 && r[3] != QLatin1String("0")) keyed_.insert(r[0].toLower());
    }
    for (const QStringList& r : keyed) keyed_.insert(r[0].toLower());
    for (const QStringList& r : funcs) functions_.insert(r[0].toLower());
    return true;
}

// Notes a column of another kind or too narrow for the catalog. Stored varchar(50) against
// TEXT(80) is noted; varchar(80) against TEXT(50), or unbounded text, is not. LONGTEXT has no
// length to compare, so any bounded text is too narrow for it. The width of integers is not looked
// at.
void SchemaComparison::compareColumn(const Table& t, const Column& c, const QString& declared) {
    const Stored s = storedType(declared);
    if (s.kind == Kind::Any) return;
    const Kind wanted = schemaKind(c.type);
    const bool narrower = s.kind == Kind::Text && wanted == Kind::Text && s.length > 0 &&
                          (c.type == ColumnType::LongText || s.length < c.length);
    if (s.kind == wanted && !narrower) return;
    const QString type = c.type == ColumnType::Counter ? QStringLiteral("integer") : SchemaDdl::columnType(c, c_.engine());
    differences_ << QStringLiteral("表 %1 的字段 %2 类型为 %3，本程序要求 %4").arg(t.name, c.name, declared, type);
}

// True means that the comparison ran, not that the database matches: the findings are in
// additions_ and differences_.
bool SchemaComparison::compare() {
    error_.clear();
    additions_.clear();
    differences_.clear();
    if (!read()) return false;
    using K = SchemaAddition::Kind;
    QList<SchemaAddition> columns, indexes;
    for (const Table& t : catalog_.tables()) {
        const auto stored = columns_.constFind(t.name.toLower());
        // add() creates a missing table together with its columns and indexes, so these are not
        // listed separately.
        if (stored == columns_.constEnd()) {
            additions_.append({K::Table, t.name, {}});
            continue;
        }
        for (const Column& c : t.columns) {
            const auto type = stored->constFind(c.name.toLower());
            if (type == stored->constEnd()) {
                // The counter the schema gives a table without a key of its own: a table
                // that has one is written back by it.
                if (!implicitKey(t, c) || !keyed_.contains(t.name.toLower())) columns.append({K::Column, t.name, c.name});
            } else {
                compareColumn(t, c, *type);
            }
        }
        for (const QString& i : t.indexes)
            if (!indexes_.contains(SchemaDdl::indexName(t.name, i).toLower())) indexes.append({K::Index, t.name, i});
    }
    // The loop meets columns and indexes table by table; they are collected apart so that an index
    // on a new column comes after that column.
    additions_ << columns << indexes;
    // A name is enough: the text of a view or function already there is not compared. A table
    // under the view's name counts as well, since the view could not be created beside it.
    for (const View& v : catalog_.views(c_.engine()))
        if (!views_.contains(v.name.toLower()) && !columns_.contains(v.name.toLower()))
            additions_.append({K::View, v.name, {}});
    for (const QString& f : SchemaFunctions::texts(c_.engine())) {
        const QString name = functionName(f);
        if (!name.isEmpty() && !functions_.contains(name.toLower())) additions_.append({K::Function, name, {}});
    }
    return true;
}

// Asks the database afresh, so a piece made since compare(), by an earlier addition or another
// program, is seen as present.
bool SchemaComparison::missing(const SchemaAddition& a) {
    // Unread, the piece is tried, and a failure is named.
    if (!read()) return true;
    const QString object = a.object.toLower();
    switch (a.kind) {
    case SchemaAddition::Kind::Table: return !columns_.contains(object) && !views_.contains(object);
    case SchemaAddition::Kind::Column:
        // For a table that is not there the answer is false, as alter table would have nothing to
        // change.
        return columns_.contains(object) && !columns_.value(object).contains(a.column.toLower());
    case SchemaAddition::Kind::Index: return !indexes_.contains(SchemaDdl::indexName(a.object, a.column).toLower());
    case SchemaAddition::Kind::View: return !views_.contains(object) && !columns_.contains(object);
    case SchemaAddition::Kind::Function: return !functions_.contains(object);
    }
    return false;
}

bool SchemaComparison::exec(const QString& sql, QString* why) {
    db::Query q(&c_);
    q.setSql(sql);
    if (q.exec()) return true;
    *why = q.lastError();
    return false;
}

// Makes one piece from the catalog's definition; a only names it. Each break leads to the message
// at the end, for a piece the catalog does not have. It opens no transaction itself, so undoing
// the steps before a failure is up to the caller.
bool SchemaComparison::add(const SchemaAddition& a, QString* why) {
    const db::Engine engine = c_.engine();
    const Table* t = catalog_.table(a.object);
    switch (a.kind) {
    case SchemaAddition::Kind::Table: {
        if (!t) break;
        if (!exec(SchemaDdl::createTable(*t, engine), why)) return false;
        for (const QString& index : SchemaDdl::createIndexes(*t))
            if (!exec(index, why)) return false;
        // A new table comes with the rows every new database gets; but the version rows
        // are the programs' record of their upgrades, written by each program's own.
        QList<SeedBlock> seeds;
        for (const SeedBlock& b : catalog_.seeds())
            if (b.table.compare(t->name, Qt::CaseInsensitive) == 0 && b.table.compare(QLatin1String("ver"), Qt::CaseInsensitive) != 0)
                seeds << b;
        SeedWriter writer(c_, catalog_);
        if (!writer.write(seeds)) {
            *why = writer.error();
            return false;
        }
        if (t->name.compare(QLatin1String("MP_SRFDZB"), Qt::CaseInsensitive) == 0) {
            // No build options reach this place, so the folder is the default of
            // BuildOptions::rimeFolder.
            CharTable chars;
            if (!chars.load(QStringLiteral("/usr/share/rime-data")) || !chars.write(c_)) {
                *why = chars.error();
                return false;
            }
        }
        // Comes last, when the seed and character rows are already in the table.
        return SeedWriter::continueCounter(c_, *t, why);
    }
    case SchemaAddition::Kind::Column: {
        const Column* c = t ? t->column(a.column) : nullptr;
        if (!c) break;
        // The default fills the rows already there, on both engines.
        return exec(QStringLiteral("alter table %1 add column %2").arg(t->name, SchemaDdl::columnDefinition(*c, engine)),
                    why);
    }
    case SchemaAddition::Kind::Index:
        // This match is case-sensitive, unlike the table and column lookups, so a.column must be
        // spelled as in the catalog, which is how compare() fills it.
        if (!t || !t->indexes.contains(a.column)) break;
        return exec(SchemaDdl::createIndex(*t, a.column), why);
    case SchemaAddition::Kind::View:
        for (const View& v : catalog_.views(engine))
            if (v.name.compare(a.object, Qt::CaseInsensitive) == 0) return exec(SchemaDdl::createView(v), why);
        break;
    case SchemaAddition::Kind::Function:
        for (const QString& f : SchemaFunctions::texts(engine))
            if (functionName(f).compare(a.object, Qt::CaseInsensitive) == 0) return exec(f, why);
        break;
    }
    *why = QStringLiteral("本程序的数据库结构中没有") + a.text();
    return false;
}

}  // namespace schema
