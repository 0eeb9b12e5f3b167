/*
 * Prepares table and column names for use in SQL text. quoted() first strips the quotes a name
 * came with, then adds double quotes only if the bare word is in the reserved list, so a name
 * gives the same text however the caller quoted it.
 */
#include "platform/db/SqlIdentifier.h"

#include <QSet>

namespace db {

namespace {

// Reserved in PostgreSQL (reserved and type/function-name classes) or in SQLite's grammar
// where a bare column name would not parse.
const QSet<QString>& reservedWords() {
    // Built once, on first use. Entries must be lower case, as isReserved() lower-cases the name
    // before looking it up.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        const char* const list[] = {
            "abort", "add", "all", "alter", "analyse", "analyze", "and", "any", "array", "as", "asc",
            "asymmetric", "authorization", "autoincrement", "between", "binary", "both", "by", "case",
            "cast", "check", "collate", "collation", "column", "commit", "concurrently", "constraint",
            "create", "cross", "current_catalog", "current_date", "current_role", "current_schema",
            "current_time", "current_timestamp", "current_user", "default", "deferrable", "delete",
            "desc", "distinct", "do", "drop", "else", "end", "escape", "except", "exists", "false",
            "fetch", "filter", "for", "foreign", "freeze", "from", "full", "glob", "grant", "group",
            "having", "if", "ilike", "in", "index", "indexed", "initially", "inner", "insert",
            "intersect", "into", "is", "isnull", "join", "lateral", "leading", "left", "like", "limit",
            "localtime", "localtimestamp", "match", "natural", "not", "nothing", "notnull", "null",
            "offset", "on", "only", "or", "order", "outer", "over", "overlaps", "placing", "primary",
            "references", "regexp", "returning", "right", "rollback", "select", "session_user", "set",
            "similar", "some", "symmetric", "system_user", "table", "tablesample", "then", "to",
            "trailing", "transaction", "true", "union", "unique", "update", "user", "using", "values",
            "variadic", "verbose", "when", "where", "window", "with"};
        for (const char* w : list) s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

}  // namespace

bool SqlIdentifier::isReserved(const QString& name) { return reservedWords().contains(name.toLower()); }

QString SqlIdentifier::quoted(const QString& name) {
    const QString bare = unquoted(name);
    // PostgreSQL folds unquoted names to lower case but matches quoted ones exactly, so the word
    // is lower-cased before it is quoted: Order, [Order] and `order` all become "order".
    if (isReserved(bare)) return QLatin1Char('"') + bare.toLower() + QLatin1Char('"');
    return bare;
}

QString SqlIdentifier::unquoted(const QString& name) {
    const QString t = name.trimmed();
    // Needs two characters, or a lone quote would count as both its opening and its closing mark.
    // An empty pair gives an empty name.
    if (t.size() >= 2) {
        const QChar a = t.front(), b = t.back();
        if ((a == u'"' && b == u'"') || (a == u'[' && b == u']') || (a == u'`' && b == u'`'))
            return t.mid(1, t.size() - 2);
    }
    return t;
}

}  // namespace db
