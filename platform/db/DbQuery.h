#pragma once
// The query object: SQL text with positional bound values ("?" markers), rows buffered
// client side (exact record count), fields by name case-insensitively, and row editing
// on the single table of a "select * from T ..." written back by its primary key.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace db {

class Connection;
class QueryPrivate;

class Query;

// A read-only view of one column of the current row.
class Field {
public:
    Field(const Query* q, int index) : q_(q), index_(index) {}
    bool exists() const { return index_ >= 0; }
    QString name() const;
    bool isNull() const;
    QVariant value() const;
    QString toString() const;     // null gives empty text
    int toInt() const;            // null or non-numeric text gives 0
    qint64 toInt64() const;
    double toDouble() const;
    bool toBool() const;          // non-zero number, "true", "1"
    QDateTime toDateTime() const; // ISO text or native timestamp
    QByteArray toBytes() const;

private:
    const QVariant& ref() const;

    const Query* q_;
    int index_;
};

class Query {
public:
    explicit Query(Connection* connection = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setConnection(Connection* connection);
    Connection* connection() const;

    void setSql(const QString& sql);
    QString sql() const;
    void setValues(const QVariantList& values);   // values for the "?" markers, in order

    // Runs the text and buffers every row; false with lastError() on failure (query left closed).
    bool open();
    // Runs a statement that returns no rows; false with lastError() on failure.
    bool exec();
    void close();
    bool isOpen() const;
    int rowsAffected() const;

    // Cursor moves answer whether they landed on a row. As in a data-entry cursor, next()
    // past the last row sets eof() and stays on it, prior() before the first sets bof(),
    // last() sets eof() (so "last; while !bof: prior" walks back), and moving while a row
    // is being edited posts it first.
    int recordCount() const;
    bool first();
    bool next();
    bool prior();
    bool last();
    bool seek(int row);   // 0-based
    int row() const;      // 0-based, -1 when empty
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;

    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const;    // case-insensitive, -1 if none
    bool hasField(const QString& name) const;
    Field field(const QString& name) const;
    Field field(int index) const;
    QVariant value(const QString& name) const;
    QVariant value(int row, int column) const;

    // Row editing. edit() puts the current row into edit state, append() starts a new one;
    // setValue() assigns fields; post() writes the row back (UPDATE by primary key, or
    // INSERT) and keeps the buffered row in step; cancel() drops the pending edits;
    // remove() deletes the current row. All answer false with lastError() on failure.
    // The select must read the table's key column (or "*"); fields that are expressions
    // cannot be assigned. After an append, the buffered row is re-read by its new key, so
    // the database's defaults show.
    bool edit();
    bool append();
    bool setValue(const QString& name, const QVariant& value);
    bool post();
    void cancel();
    bool remove();
    bool isEditing() const;
    QVariant lastInsertKey() const;   // key of the row the last post() inserted
    QString table() const;            // the single table of the select, empty if none

    QString lastError() const;
    // The last failure broke a unique key (a row of that key or name exists already).
    bool lastErrorIsDuplicate() const;
    // The last failure was the local file held by another connection past the busy wait.
    bool lastErrorIsBusy() const;

    QueryPrivate* d() const { return d_.get(); }

private:
    std::unique_ptr<QueryPrivate> d_;
};

}  // namespace db
