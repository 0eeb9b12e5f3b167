#pragma once
// The read-only code grid of the reference viewers: whole-row selection, no editing, its
// rows from one query. Each column shows one field; further fields ride along as data of
// the row and are read back by name.

#include <QStringList>
#include <QTableWidget>

class QLabel;
#include <QVariantList>

class ReferenceGrid : public QTableWidget {
    Q_OBJECT
public:
    // fields: every field a row keeps, shown ones first; titles: captions of the shown ones.
    ReferenceGrid(QWidget* parent, const QStringList& fields, const QStringList& titles);

    // Replaces the rows with those of the statement (values bound); a database error is
    // shown by the query and leaves the grid empty.
    void load(const QString& sql, const QVariantList& values = {});
    // A field of the current row; empty with no current row.
    QString current(const QString& field) const;
    bool hasCurrent() const { return currentRow() >= 0; }

    // A LIKE pattern that finds the typed text anywhere.
    static QString contains(const QString& typed);
    // The condition that `column` holds the typed text anywhere, letter case aside on either
    // engine; bind containsValue(typed) to its marker.
    static QString containsCondition(const QString& column);
    static QString containsValue(const QString& typed) { return contains(typed).toLower(); }

    // Shown over the grid when a load found no row.
    static QString NothingFoundText() { return QStringLiteral("没有找到符合条件的记录"); }
    bool ShowsNothingFound() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QStringList fields_;
    QLabel* nothingFound_;
};
