#pragma once
// The neutral description of the base schema, read from the files shipped as Qt resources:
// tables (":/schema/tables/*.tbl"), views (":/schema/views/*.sql" for both engines, or
// ":/schema/views/<sqlite|pg>/*.sql" where the text differs),
// seed rows (":/schema/seeds/*.seed") and demo rows (":/schema/demo/*.seed").

#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace schema {

enum class ColumnType { Text, LongText, Int, YesNo, DateTime, Float, Bytes, Counter };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0;          // Text only
    bool notNull = false;
    QString defaultValue;    // a literal, empty for none
};

struct Table {
    QString name;
    QList<Column> columns;
    QString primaryKey;      // always set after loading: declared, the counter, or row_id
    QStringList indexes;     // columns with an index of their own ("INDEX col")
    const Column* column(const QString& name) const;   // case-insensitive
};

struct View {
    QString name;
    QString sql;             // the select behind the view
};

// Rows for one table; an empty cell is null.
struct SeedBlock {
    QString table;
    QStringList columns;
    QList<QStringList> rows;
};

class SchemaCatalog {
public:
    // Loads and checks everything; false with error() when a file does not parse.
    bool load();
    // The base schema the programs were built with, loaded at the first call and kept: every
    // start compares with it, and a parse takes longer than the comparison. Empty, with
    // error(), when it did not load.
    static const SchemaCatalog& builtIn();
    QString error() const { return error_; }

    const QList<Table>& tables() const { return tables_; }
    const Table* table(const QString& name) const;   // case-insensitive
    QList<View> views(db::Engine engine) const;
    QList<SeedBlock> seeds() const { return seeds_; }
    QList<SeedBlock> demo() const { return demo_; }

    // A catalog of the tables of a text in the same form (a stand-in outside database in
    // tests); false with error() when it does not parse.
    bool loadTables(const QString& text);

    // Parsers, public so that a broken file can be tested without resources.
    static bool parseTables(const QString& text, QList<Table>* out, QString* error);
    static bool parseSeeds(const QString& text, QList<SeedBlock>* out, QString* error);

private:
    bool loadSeeds(const QString& folder, QList<SeedBlock>* out);

    QList<Table> tables_;
    QList<View> sqliteViews_, pgViews_;
    QList<SeedBlock> seeds_, demo_;
    QString error_;
};

}  // namespace schema
