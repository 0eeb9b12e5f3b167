#pragma once
// Reads the shape of a select text far enough to tell whether its rows can be written
// back: "select <columns or *> from T [where …] [order by …] [limit …]" on one table.

#include <QList>
#include <QString>

namespace db {

class SqlSelect {
public:
    struct Item {
        bool star = false;   // "*" or "T.*"
        QString column;      // the plain column behind the item, empty for an expression
        QString name;        // the name the result gives it (alias or column)
    };

    static SqlSelect parse(const QString& sql);

    bool isSingleTable() const { return !table_.isEmpty(); }
    QString table() const { return table_; }
    QString reason() const { return reason_; }   // why it is not a single-table select
    QString selectList() const { return selectList_; }
    QString fromText() const { return fromText_; }   // table with its alias, as written
    const QList<Item>& items() const { return items_; }

private:
    QString table_;
    QString reason_;
    QString selectList_;
    QString fromText_;
    QList<Item> items_;
};

}  // namespace db
