#pragma once
// The directory trees of the reference viewers: rows that name their parent by id, built
// into a tree view under a node; each row's node carries the row's id.

#include <QList>
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

class ReferenceTree {
public:
    struct Row {
        QString id;
        QString parent;   // "-1": a top row
        QString caption;
        QString group;    // what else the caller filters the top rows by
    };
    static constexpr int IdRole = 0x0100;  // Qt::UserRole: the row's id on its node

    // The rows of a statement's fields id, parent, caption (and group, when named).
    static QList<Row> load(const QString& sql, const QString& idField, const QString& parentField,
                           const QString& captionField, const QString& groupField = {});
    // Adds under `node` (null: as top nodes of `tree`) every row `take` accepts, each followed
    // at once by the rows whose parent is its id, and theirs. A row goes in once, so rows
    // that name each other as parents end.
    static void addRows(QTreeWidget* tree, QTreeWidgetItem* node, const QList<Row>& rows,
                        const std::function<bool(const Row&)>& take);
    // Under a group's node: its top rows (parent "-1"), each followed by the rows below it.
    // Those are matched by their parent only, so a row whose chain misses a top row stays out.
    static void addGroupRows(QTreeWidget* tree, QTreeWidgetItem* node, const QList<Row>& rows, const QString& group);
};
