/*
 * Fills a table from one query and keeps more fields per row than it shows. load empties the grid,
 * runs the statement, puts the shown fields in cells and stores the text of all fields on the
 * row's first cell, under Qt::UserRole plus the field's index. current turns a field name back
 * into that index, so both depend on the one field list given to the constructor.
 */
#include "references/ReferenceGrid.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"

#include <QHeaderView>
#include <QLabel>
#include <algorithm>

ReferenceGrid::ReferenceGrid(QWidget* parent, const QStringList& fields, const QStringList& titles)
    : QTableWidget(parent), fields_(fields) {
    setColumnCount(int(titles.size()));
    setHorizontalHeaderLabels(titles);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // An empty grid after a search says so rather than look like a list still loading.
    nothingFound_ = new QLabel(NothingFoundText(), viewport());
    nothingFound_->setObjectName(QStringLiteral("nothingFound"));
    nothingFound_->setAlignment(Qt::AlignCenter);
    nothingFound_->setAttribute(Qt::WA_TransparentForMouseEvents);
    nothingFound_->hide();
}

// isVisibleTo asks about the label relative to the grid, so the answer holds even while the grid
// itself is not on screen.
bool ReferenceGrid::ShowsNothingFound() const { return nothingFound_->isVisibleTo(this); }

void ReferenceGrid::resizeEvent(QResizeEvent* e) {
    QTableWidget::resizeEvent(e);
    nothingFound_->setGeometry(viewport()->rect());
}

// What is typed is looked for as it is, wildcards included.
QString ReferenceGrid::contains(const QString& typed) { return db::SqlLike::Containing(typed); }

QString ReferenceGrid::containsCondition(const QString& column) {
    return QStringLiteral("lower(%1) like ?").arg(column) + db::SqlLike::kEscape;
}

void ReferenceGrid::load(const QString& sql, const QVariantList& values) {
    setRowCount(0);
    nothingFound_->hide();
    if (!DMod || !DMod->db) return;
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, true, values, &ok);
    if (!ok) return;
    nothingFound_->setGeometry(viewport()->rect());
    nothingFound_->setVisible(q.recordCount() == 0);
    for (q.first(); !q.eof(); q.next()) {
        const int row = rowCount();
        insertRow(row);
        for (int f = 0; f < fields_.size(); ++f) {
            const QString text = q.field(fields_[f]).toString();
            if (f < columnCount()) {
                auto* item = new QTableWidgetItem(text);
                setItem(row, f, item);
            }
            // Field 0 creates this cell before later fields need it. With five fields and two
            // columns, fields 2 to 4 exist only here, at UserRole + 2 to UserRole + 4.
            if (QTableWidgetItem* first = item(row, 0)) first->setData(Qt::UserRole + f, text);
        }
    }
    // A name ("慢性乙型病毒性肝炎") stands whole: a column widens to what it holds and
    // keeps its width; the last one takes the rest.
    for (int c = 0; c + 1 < columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        const int before = columnWidth(c);
        resizeColumnToContents(c);
        // Resizing to contents can also shrink, so the larger width wins: 80 with content needing
        // 60 stays 80, with content needing 150 it becomes 150.
        setColumnWidth(c, std::max(before, columnWidth(c)));
    }
    // Making the first row current lets current() answer right after a load.
    if (rowCount() > 0) setCurrentCell(0, 0);
}

QString ReferenceGrid::current(const QString& field) const {
    const int row = currentRow();
    const int f = int(fields_.indexOf(field));
    if (row < 0 || f < 0 || !item(row, 0)) return {};
    return item(row, 0)->data(Qt::UserRole + f).toString();
}
