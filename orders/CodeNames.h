#pragma once
// Values of HIS dictionary rows by code (a name, a unit), for filling a whole sheet with few
// statements: a first pass over the rows notes every code asked, then one statement per
// dictionary and column reads them all. A code not among the rows read is looked up on its
// own once, so a code that matches in the database but not as text (trailing blanks, say)
// reads as it always did. What was read is kept while the sheet is open.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class CodeNames {
public:
    // Reads `column` of the row of `table` whose `codeColumn` holds `code`: noted while
    // noting (answering nothing), else from the rows read, else on its own. Empty when there
    // is no such row. Table and column names are ours, never typed.
    QString value(const QString& table, const QString& column, const QString& codeColumn, const QString& code);

    // Notes codes instead of reading until readNoted().
    void beginNoting();
    // Reads every noted code with as few statements as the engine's limit of bound values allows.
    void readNoted();

private:
    struct Dictionary {
        QString table, column, codeColumn;
        QSet<QString> noted;
        QHash<QString, QString> values;   // code -> value, for the codes read
        QSet<QString> missing;            // codes looked up on their own without a row
    };
    Dictionary& dictionary(const QString& table, const QString& column, const QString& codeColumn);
    static std::optional<QString> readOne(const Dictionary& d, const QString& code);

    bool noting_ = false;
    QHash<QString, Dictionary> dictionaries_;   // by "table.column.codeColumn"
};
