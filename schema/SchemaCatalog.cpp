/*
 * Turns the text files in the Qt resources into lists of tables, views and seed rows, and checks
 * them against each other. load() reads the tables first, because the seed and demo blocks are
 * checked against them, then the views, then the rows. The parsers collect into a local list and
 * hand it over only when the whole text was good, so a failed parse adds nothing to the caller's
 * list. builtIn() loads once and keeps the result for the life of the program.
 */
#include "schema/SchemaCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

// Resources of a static library need an explicit init, outside any namespace.
static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace schema {

namespace {

// Leaves *error alone on success. Callers test that string to tell a failed read from an empty
// file, so it must be empty before the call; load() clears error_ for this.
QString readResource(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// Sorted by name, which fixes the order in which tables and views are listed and later created. A
// folder that does not exist gives an empty list, not an error.
QStringList filesIn(const QString& folder, const QString& pattern) {
    QDir dir(folder);
    QStringList names = dir.entryList({pattern}, QDir::Files, QDir::Name);
    for (QString& n : names) n = dir.filePath(n);
    return names;
}

// Lines without comments and blanks, each with its line number for messages.
QList<std::pair<int, QString>> meaningfulLines(const QString& text) {
    QList<std::pair<int, QString>> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        // Both parsers read through here, so a seed row whose first cell starts with # is dropped
        // as a comment too.
        if (t.isEmpty() || t.startsWith(QLatin1Char('#'))) continue;
        out.append({i + 1, t});
    }
    return out;
}

// TEXT(50) gives Text with length 50. TEXT(0) is refused, and so is a number too large for an int,
// because toInt() then returns 0. The type must be one word: the line was split at blanks, so TEXT
// (50) arrives as TEXT and is not found below.
bool parseType(const QString& word, Column* c) {
    static const QRegularExpression textRe(QStringLiteral("^TEXT\\((\\d+)\\)$"));
    const QString w = word.toUpper();
    const auto m = textRe.match(w);
    if (m.hasMatch()) {
        c->type = ColumnType::Text;
        c->length = m.captured(1).toInt();
        return c->length > 0;
    }
    static const QHash<QString, ColumnType> types = {
        {QStringLiteral("LONGTEXT"), ColumnType::LongText}, {QStringLiteral("INT"), ColumnType::Int},
        {QStringLiteral("YESNO"), ColumnType::YesNo},       {QStringLiteral("DATETIME"), ColumnType::DateTime},
        {QStringLiteral("FLOAT"), ColumnType::Float},       {QStringLiteral("BYTES"), ColumnType::Bytes},
        {QStringLiteral("COUNTER"), ColumnType::Counter}};
    const auto it = types.find(w);
    if (it == types.end()) return false;
    c->type = *it;
    return true;
}

// Runs once all lines of a table are read, because a key or an index may be named before its
// column. The primary key is the declared one, else the counter, else an added row_id.
bool finishTable(Table* t, QString* error) {
    QString counter;
    QSet<QString> seen;
    for (const Column& c : t->columns) {
        if (seen.contains(c.name.toLower())) {
            *error = QStringLiteral("table %1: column %2 twice").arg(t->name, c.name);
            return false;
        }
        seen.insert(c.name.toLower());
        if (c.type == ColumnType::Counter) {
            if (!counter.isEmpty()) {
                *error = QStringLiteral("table %1: more than one counter").arg(t->name);
                return false;
            }
            counter = c.name;
        }
    }
    // A counter and a declared key may stand together only when they are the same column: "id
    // COUNTER" with "PRIMARY KEY code" is refused.
    if (!counter.isEmpty() && !t->primaryKey.isEmpty() && t->primaryKey.compare(counter, Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("table %1: the counter %2 must be the key").arg(t->name, counter);
        return false;
    }
    if (t->primaryKey.isEmpty()) t->primaryKey = counter;
    if (t->primaryKey.isEmpty()) {
        // Rows are written back by their key, so a table without one gets a counter of its own.
        Column rowId;
        rowId.name = QStringLiteral("row_id");
        rowId.type = ColumnType::Counter;
        t->columns.append(rowId);
        t->primaryKey = rowId.name;
    }
    for (const QString& index : t->indexes)
        if (!t->column(index)) {
            *error = QStringLiteral("table %1: index %2 is no column").arg(t->name, index);
            return false;
        }
    // Only a declared key can fail here; a counter or row_id comes from the column list itself.
    if (!t->column(t->primaryKey)) {
        *error = QStringLiteral("table %1: key %2 is no column").arg(t->name, t->primaryKey);
        return false;
    }
    return true;
}

}  // namespace

const Column* Table::column(const QString& n) const {
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

bool SchemaCatalog::parseTables(const QString& text, QList<Table>* out, QString* error) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    Table* cur = nullptr;
    QList<Table> tables;
    for (const auto& [lineNo, line] : meaningfulLines(text)) {
        const QStringList w = line.split(blanks);
        const auto fail = [&](const QString& why) {
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
            return false;
        };
        if (w[0].compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0) {
            if (w.size() != 2) return fail(QStringLiteral("TABLE takes one name"));
            // The previous table must be finished before the append, which may move the list's
            // elements and leave cur pointing at the old place.
            if (cur && !finishTable(cur, error)) return false;
            tables.append(Table{w[1], {}, {}});
            cur = &tables.last();
            continue;
        }
        if (!cur) return fail(QStringLiteral("column before TABLE"));
        if (w.size() == 3 && w[0].compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0 &&
            w[1].compare(QLatin1String("KEY"), Qt::CaseInsensitive) == 0) {
            cur->primaryKey = w[2];
            continue;
        }
        // The word count decides: "INDEX INT" asks for an index on the column INT, while "INDEX
        // INT NOT NULL" is read below as a column called INDEX.
        if (w.size() == 2 && w[0].compare(QLatin1String("INDEX"), Qt::CaseInsensitive) == 0) {
            cur->indexes << w[1];
            continue;
        }
        Column c;
        c.name = w[0];
        if (w.size() < 2 || !parseType(w[1], &c)) return fail(QStringLiteral("bad type of %1").arg(c.name));
        // NOT NULL and DEFAULT each use up a second word, so they move i on themselves. In "code
        // TEXT(10) NOT NULL DEFAULT 0" i is 2 at NOT, 4 at DEFAULT and 6 at the end. A default is
        // a single word and cannot hold a blank.
        for (int i = 2; i < w.size(); ++i) {
            const QString k = w[i].toUpper();
            if (k == QLatin1String("NOT") && i + 1 < w.size() && w[i + 1].toUpper() == QLatin1String("NULL")) {
                c.notNull = true;
                ++i;
            } else if (k == QLatin1String("DEFAULT") && i + 1 < w.size()) {
                c.defaultValue = w[++i];
            } else {
                return fail(QStringLiteral("unknown word %1").arg(w[i]));
            }
        }
        cur->columns.append(c);
    }
    if (cur && !finishTable(cur, error)) return false;
    out->append(tables);
    return true;
}

bool SchemaCatalog::parseSeeds(const QString& text, QList<SeedBlock>* out, QString* error) {
    SeedBlock* cur = nullptr;
    QList<SeedBlock> blocks;
    for (const auto& [lineNo, line] : meaningfulLines(text)) {
        if (line.startsWith(QLatin1String("TABLE "), Qt::CaseInsensitive)) {
            blocks.append(SeedBlock{line.mid(6).trimmed(), {}, {}});
            cur = &blocks.last();
            continue;
        }
        if (!cur) {
            *error = QStringLiteral("line %1: row before TABLE").arg(lineNo);
            return false;
        }
        // Trimming keeps a closing bar, so "1 | A |" splits into three cells, the last one empty,
        // and fits a header of three columns.
        QStringList cells = line.split(QLatin1Char('|'));
        for (QString& c : cells) c = c.trimmed();
        if (cur->columns.isEmpty()) {
            cur->columns = cells;
        } else if (cells.size() != cur->columns.size()) {
            *error = QStringLiteral("line %1: %2 cells for %3 columns").arg(lineNo).arg(cells.size()).arg(cur->columns.size());
            return false;
        } else {
            cur->rows.append(cells);
        }
    }
    out->append(blocks);
    return true;
}

bool SchemaCatalog::loadSeeds(const QString& folder, QList<SeedBlock>* out) {
    for (const QString& path : filesIn(folder, QStringLiteral("*.seed"))) {
        const QString text = readResource(path, &error_);
        if (!error_.isEmpty()) return false;
        QString why;
        if (!parseSeeds(text, out, &why)) {
            error_ = path + QStringLiteral(": ") + why;
            return false;
        }
    }
    // The parser knows nothing of tables, so the names are checked here; tables_ must already be
    // loaded.
    for (const SeedBlock& b : *out) {
        const Table* t = table(b.table);
        if (!t) {
            error_ = QStringLiteral("seed rows for unknown table %1").arg(b.table);
            return false;
        }
        for (const QString& c : b.columns) {
            if (!t->column(c)) {
                error_ = QStringLiteral("seed rows for unknown column %1.%2").arg(b.table, c);
                return false;
            }
        }
    }
    return true;
}

bool SchemaCatalog::load() {
    initSchemaResources();
    tables_.clear();
    sqliteViews_.clear();
    pgViews_.clear();
    seeds_.clear();
    demo_.clear();
    error_.clear();
    for (const QString& path : filesIn(QStringLiteral(":/schema/tables"), QStringLiteral("*.tbl"))) {
        const QString text = readResource(path, &error_);
        if (!error_.isEmpty()) return false;
        QString why;
        if (!parseTables(text, &tables_, &why)) {
            error_ = path + QStringLiteral(": ") + why;
            return false;
        }
    }
    QSet<QString> names;
    for (const Table& t : tables_) {
        if (names.contains(t.name.toLower())) {
            error_ = QStringLiteral("table %1 declared twice").arg(t.name);
            return false;
        }
        names.insert(t.name.toLower());
    }
    // A view is named after its file without ".sql", so renaming the file renames the view.
    // Closing semicolons are cut because the select becomes part of a create view statement.
    const auto loadViews = [&](const QString& folder, QList<View>* out) {
        for (const QString& path : filesIn(folder, QStringLiteral("*.sql"))) {
            QString sql = readResource(path, &error_).trimmed();
            while (sql.endsWith(QLatin1Char(';'))) sql.chop(1);
            if (!error_.isEmpty()) return false;
            out->append(View{QFileInfo(path).completeBaseName(), sql});
        }
        return true;
    };
    // Views in views/ serve both engines; one that needs engine text has a file in each of
    // views/sqlite/ and views/pg/.
    QList<View> common;
    if (!loadViews(QStringLiteral(":/schema/views"), &common)) return false;
    if (!loadViews(QStringLiteral(":/schema/views/sqlite"), &sqliteViews_)) return false;
    if (!loadViews(QStringLiteral(":/schema/views/pg"), &pgViews_)) return false;
    QStringList a, b, c;
    for (const View& v : sqliteViews_) a << v.name.toLower();
    for (const View& v : pgViews_) b << v.name.toLower();
    for (const View& v : common) c << v.name.toLower();
    // Both lists come sorted by file name, so they can be compared position by position. A view
    // written for one engine alone stops the load.
    if (a != b) {
        error_ = QStringLiteral("the engine views of SQLite and PostgreSQL differ");
        return false;
    }
    for (const QString& n : c) {
        if (a.contains(n)) {
            error_ = QStringLiteral("view %1 is both common and engine-specific").arg(n);
            return false;
        }
    }
    // Views are created in list order, so a common view may select from an engine view, but on
    // PostgreSQL not the other way round.
    sqliteViews_.append(common);
    pgViews_.append(common);
    return loadSeeds(QStringLiteral(":/schema/seeds"), &seeds_) && loadSeeds(QStringLiteral(":/schema/demo"), &demo_);
}

// A load that fails partway is replaced by an empty catalog that keeps only the message, so nobody
// works with half the tables. The static is set up once, even when several threads make the first
// call.
const SchemaCatalog& SchemaCatalog::builtIn() {
    static const SchemaCatalog loaded = [] {
        SchemaCatalog c;
        if (!c.load()) {
            const QString why = c.error();
            c = SchemaCatalog();
            c.error_ = why;
        }
        return c;
    }();
    return loaded;
}

bool SchemaCatalog::loadTables(const QString& text) {
    tables_.clear();
    return parseTables(text, &tables_, &error_);
}

const Table* SchemaCatalog::table(const QString& name) const {
    for (const Table& t : tables_)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QList<View> SchemaCatalog::views(db::Engine engine) const {
    return engine == db::Engine::Sqlite ? sqliteViews_ : pgViews_;
}

}  // namespace schema
