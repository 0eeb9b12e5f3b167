/*
 * Builds the base schema on the connection it is given. create() checks that the connection is
 * open and holds no tables or views, loads the character table, then runs build() and writes the
 * character rows inside one transaction. A step that fails leaves its message in error_ and
 * returns false, so the later steps are skipped and the transaction is rolled back.
 */
#include "schema/SchemaBuilder.h"

#include "platform/db/DbQuery.h"
#include "platform/db/SqlIdentifier.h"
#include "schema/CharTable.h"
#include "schema/SchemaDdl.h"
#include "schema/SchemaFunctions.h"
#include "schema/SeedWriter.h"

namespace schema {

bool SchemaBuilder::exec(const QString& sql) {
    db::Query q(&c_);
    q.setSql(sql);
    if (q.exec()) return true;
    error_ = q.lastError() + QStringLiteral("\n") + sql;
    return false;
}

bool SchemaBuilder::create(const BuildOptions& options) {
    error_.clear();
    if (!c_.isOpen()) {
        error_ = QStringLiteral("the database is not open");
        return false;
    }
    if (!c_.tables().isEmpty() || !c_.views().isEmpty()) {
        error_ = QStringLiteral("the database is not empty");
        return false;
    }
    if (!catalog_.error().isEmpty()) {
        error_ = catalog_.error();
        return false;
    }
    // Read the dictionaries before touching the database so a missing package changes nothing.
    CharTable chars;
    if (!chars.load(options.rimeFolder)) {
        error_ = chars.error();
        return false;
    }
    if (!c_.begin()) {
        error_ = c_.lastError();
        return false;
    }
    bool ok = build(options);
    if (ok && !chars.write(c_)) {
        error_ = chars.error();
        ok = false;
    }
    // A commit that fails also goes on to the rollback below; its message is taken first.
    if (ok && !c_.commit()) {
        error_ = c_.lastError();
        ok = false;
    }
    if (!ok) c_.rollback();
    return ok;
}

// Works in order of dependence: a table before its indexes, tables before the views that select
// from them, and the counters after the seed and demo rows. It returns at the first failure
// without undoing anything, so it must run inside create()'s transaction.
bool SchemaBuilder::build(const BuildOptions& options) {
    const db::Engine engine = c_.engine();
    for (const Table& t : catalog_.tables()) {
        if (!exec(SchemaDdl::createTable(t, engine))) return false;
        for (const QString& index : SchemaDdl::createIndexes(t))
            if (!exec(index)) return false;
    }
    for (const View& v : catalog_.views(engine))
        if (!exec(SchemaDdl::createView(v))) return false;
    for (const QString& function : SchemaFunctions::texts(engine))
        if (!exec(function)) return false;
    SeedWriter seeds(c_, catalog_);
    if (!seeds.write(catalog_.seeds()) || (options.demo && !seeds.write(catalog_.demo()))) {
        error_ = seeds.error();
        return false;
    }
    if (options.demo && options.demoExtras && !options.demoExtras(c_, &error_)) return false;
    return resetCounters();
}

bool SchemaBuilder::resetCounters() {
    for (const Table& t : catalog_.tables())
        if (!SeedWriter::continueCounter(c_, t, &error_)) return false;
    return true;
}

}  // namespace schema
