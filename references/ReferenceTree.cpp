/*
 * Reads parent-linked rows with one query and turns them into tree nodes. load returns a flat
 * list; addRows walks it through the recursive addUnder, which places the rows a predicate accepts
 * and, below each, the rows that name it as parent.
 */
#include "references/ReferenceTree.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QSet>
#include <QTreeWidget>

QList<ReferenceTree::Row> ReferenceTree::load(const QString& sql, const QString& idField, const QString& parentField,
                                              const QString& captionField, const QString& groupField) {
    QList<Row> rows;
    if (!DMod || !DMod->db) return rows;
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, true, {}, &ok);
    if (!ok) return rows;
    for (q.first(); !q.eof(); q.next())
        rows << Row{q.field(idField).toString(), q.field(parentField).toString(), q.field(captionField).toString(),
                    groupField.isEmpty() ? QString() : q.field(groupField).toString()};
    return rows;
}

namespace {

void addUnder(QTreeWidget* tree, QTreeWidgetItem* node, const QList<ReferenceTree::Row>& rows,
              const std::function<bool(const ReferenceTree::Row&)>& take, QSet<int>& placed) {
    for (int i = 0; i < rows.size(); ++i) {
        const ReferenceTree::Row& row = rows[i];
        if (placed.contains(i) || !take(row)) continue;
        // Marked before the recursion: if A and B name each other, B goes under A and A is then
        // skipped below B.
        placed.insert(i);
        auto* item = node ? new QTreeWidgetItem(node) : new QTreeWidgetItem(tree);
        item->setText(0, row.caption);
        item->setData(0, ReferenceTree::IdRole, row.id);
        const QString id = row.id;
        // The "-1" test keeps top rows from being hung under a row whose own id happens to be
        // "-1".
        addUnder(tree, item, rows, [id](const ReferenceTree::Row& r) { return r.parent != "-1" && r.parent == id; },
                 placed);
    }
}

}  // namespace

void ReferenceTree::addGroupRows(QTreeWidget* tree, QTreeWidgetItem* node, const QList<Row>& rows,
                                 const QString& group) {
    addRows(tree, node, rows, [&group](const Row& r) { return r.group == group && r.parent == QLatin1String("-1"); });
}

void ReferenceTree::addRows(QTreeWidget* tree, QTreeWidgetItem* node, const QList<Row>& rows,
                            const std::function<bool(const Row&)>& take) {
    // The set lives for one call, so a second call on the same rows can place them again.
    QSet<int> placed;
    addUnder(tree, node, rows, take, placed);
}
