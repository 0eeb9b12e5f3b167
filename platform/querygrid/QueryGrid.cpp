/*
 * Shows a query's rows in a table widget, with a second, one-row table below it as the footer.
 * setRows copies the query's cells into items, and sorting, finding and printing then work on
 * those items without going back to the query. Both tables use the same logical column numbers;
 * syncFooter carries the grid's column order and widths over to the footer whenever they change.
 * tableDocument writes out what is on screen, and printPreview cuts that document into pages.
 */
#include "platform/querygrid/QueryGrid.h"

#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/print/PagePrinter.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>

namespace ui {

namespace {

// Numbers sort as numbers and everything else as its text; dates are shown as ISO text, so
// they sort in time order too.
QVariant shown(const QVariant& v) {
    // A null becomes empty text. Numbers below keep their type, so that 9 sorts before 10, which
    // as text would come after it.
    if (v.isNull()) return QString();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v;
    case QMetaType::QDateTime:
        return db::DbValue::isoText(v.toDateTime());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

QTableWidget* makeTable(QWidget* parent) {
    auto* t = new QTableWidget(parent);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}

}  // namespace

QueryGrid::QueryGrid(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    table_ = makeTable(this);
    table_->setObjectName(QStringLiteral("grid"));
    table_->setAlternatingRowColors(true);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // The signal carries the logical column, so the right one is sorted even after the user has
    // moved columns about.
    connect(header, &QHeaderView::sectionClicked, this, &QueryGrid::sortByColumn);
    // The handlers use footer_, which is set further down; the table has no columns to resize or
    // move before then.
    connect(header, &QHeaderView::sectionResized, this, [this] { syncFooter(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { syncFooter(); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit rowActivated(row); });

    footer_ = makeTable(this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->horizontalHeader()->hide();
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->setSelectionMode(QAbstractItemView::NoSelection);
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setRowCount(1);
    // Just one row and the frame around it, so the footer needs no vertical scrolling.
    footer_->setFixedHeight(footer_->verticalHeader()->defaultSectionSize() + 2 * footer_->frameWidth());
    footer_->hide();
    // The footer's own scroll bar is switched off, so it follows the grid's and its cells stay
    // under their columns when the grid is scrolled sideways.
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);
    layout->addWidget(table_);
    layout->addWidget(footer_);

    auto* findAction = new QAction(QStringLiteral("查找"), this);
    findAction->setShortcut(QKeySequence::Find);
    // The shortcut works while the focus is in this grid or a child of it, so several grids in one
    // window don't compete for Ctrl+F.
    findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findAction, &QAction::triggered, this, &QueryGrid::showFindDialog);
    addAction(findAction);
}

// Gives both tables the same column count, which syncFooter relies on. The marker is hidden
// because the new rows aren't sorted yet, but the sort direction and last column carry over, and
// footer cells in columns that remain keep their text until setFooter is called.
void QueryGrid::setTitles(const QStringList& titles) {
    table_->setRowCount(0);
    table_->setColumnCount(int(titles.size()));
    table_->setHorizontalHeaderLabels(titles);
    table_->horizontalHeader()->setSortIndicatorShown(false);
    footer_->setColumnCount(int(titles.size()));
    syncFooter();
}

void QueryGrid::clearRows() { table_->setRowCount(0); }

void QueryGrid::setRows(db::Query& query) {
    setTitles(query.fieldNames());
    const int columns = query.fieldCount();
    const int rows = query.recordCount();
    table_->setUpdatesEnabled(false);
    // Must come before the signals are blocked, or the view would not learn of the new rows.
    table_->setRowCount(rows);
    {
        // A month of the log is half a million cells: each told to the view on its own cost
        // more than reading them. The view learns of them all at once below.
        const QSignalBlocker quiet(table_->model());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                auto* item = new QTableWidgetItem;
                // The value is set before the item joins the table, so this call has no table to
                // notify. The table owns the item once setItem has taken it.
                item->setData(Qt::DisplayRole, shown(query.value(r, c)));
                table_->setItem(r, c, item);
            }
    }
    // Stands in for the signals blocked above; without it the view could go on showing its old
    // state. An empty result has no last cell to name, hence the test.
    if (rows > 0 && columns > 0)
        emit table_->model()->dataChanged(table_->model()->index(0, 0), table_->model()->index(rows - 1, columns - 1));
    table_->setUpdatesEnabled(true);
    if (rows > 0) table_->setCurrentCell(0, 0);
}

int QueryGrid::rowCount() const { return table_->rowCount(); }
int QueryGrid::columnCount() const { return table_->columnCount(); }

QStringList QueryGrid::titles() const {
    QStringList t;
    for (int c = 0; c < table_->columnCount(); ++c)
        t << (table_->horizontalHeaderItem(c) ? table_->horizontalHeaderItem(c)->text() : QString());
    return t;
}

// With two columns of the same title the first one counts. A row outside the table has no item and
// so gives empty text, which also covers the -1 of currentRow() when nothing is current.
QString QueryGrid::text(int row, const QString& title) const {
    const int c = int(titles().indexOf(title));
    const QTableWidgetItem* item = c < 0 ? nullptr : table_->item(row, c);
    return item ? item->text() : QString();
}

// An unknown title gives one empty text per row, not an empty list.
QStringList QueryGrid::column(const QString& title) const {
    QStringList cells;
    for (int r = 0; r < table_->rowCount(); ++r) cells << text(r, title);
    return cells;
}

int QueryGrid::currentRow() const { return table_->currentRow(); }
QString QueryGrid::currentText(const QString& title) const { return text(currentRow(), title); }

void QueryGrid::sortByColumn(int column) {
    // Checked before the flag turns, so a call for a column that isn't there doesn't use up a
    // direction.
    if (column < 0 || column >= table_->columnCount()) return;
    // Clicks on A, B, A sort ascending, descending, ascending with the shared flag. Without it
    // each of these starts ascending, and a second click on A in a row would sort descending.
    if (!sharedFlag_ && column != lastColumn_) ascendingNext_ = true;
    const Qt::SortOrder order = ascendingNext_ ? Qt::AscendingOrder : Qt::DescendingOrder;
    ascendingNext_ = !ascendingNext_;
    lastColumn_ = column;
    table_->sortItems(column, order);
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->horizontalHeader()->setSortIndicator(column, order);
}

// Missing cells become empty and surplus ones are ignored, so the list may be shorter or longer
// than the columns.
void QueryGrid::setFooter(const QStringList& cells) {
    for (int c = 0; c < footer_->columnCount(); ++c)
        footer_->setItem(0, c, new QTableWidgetItem(c < cells.size() ? cells[c] : QString()));
    footer_->setVisible(!cells.isEmpty());
    syncFooter();
}

QStringList QueryGrid::footer() const {
    QStringList cells;
    // isHidden() and not !isVisible(): a footer that is switched on is still not visible while the
    // window around it hasn't been shown.
    if (footer_->isHidden()) return cells;
    for (int c = 0; c < footer_->columnCount(); ++c)
        cells << (footer_->item(0, c) ? footer_->item(0, c)->text() : QString());
    return cells;
}

void QueryGrid::syncFooter() {
    // The footer's cells stand under the grid's columns, also after a resize or move.
    QHeaderView* grid = table_->horizontalHeader();
    QHeaderView* foot = footer_->horizontalHeader();
    for (int c = 0; c < footer_->columnCount() && c < table_->columnCount(); ++c) {
        // c is a logical column, while moveSection takes visual positions. Both are read afresh
        // for each column because an earlier move shifts the others. With the first of three
        // columns dragged to the end, want is 2 and now is 0.
        const int want = grid->visualIndex(c);
        const int now = foot->visualIndex(c);
        if (want != now) foot->moveSection(now, want);
        footer_->setColumnWidth(c, table_->columnWidth(c));
    }
}

void QueryGrid::setColumnWidth(int column, int width) {
    table_->setColumnWidth(column, width);
    syncFooter();
}

// Searches in reading order, left to right as the columns now stand and then down, without
// wrapping round. The current cell itself is not tested, so repeated calls step from match to
// match.
bool QueryGrid::find(const QString& text) {
    if (text.isEmpty()) return false;
    QHeaderView* header = table_->horizontalHeader();
    const int columns = table_->columnCount();
    const int rows = table_->rowCount();
    int r = qMax(0, table_->currentRow());
    // With no current cell the search starts just before the first column, so that the first cell
    // is tested too.
    int v = table_->currentColumn() < 0 ? -1 : header->visualIndex(table_->currentColumn());
    for (;;) {
        if (++v >= columns) {
            v = 0;
            if (++r >= rows) return false;
        }
        const int c = header->logicalIndex(v);
        if (table_->item(r, c) && table_->item(r, c)->text().contains(text, Qt::CaseInsensitive)) {
            table_->setCurrentCell(r, c);
            return true;
        }
    }
}

void QueryGrid::showFindDialog() {
    QString text;
    if (!MessageBox::input(QStringLiteral("查找"), QStringLiteral("查找内容："), text)) return;
    // An entry of nothing but blanks is empty once trimmed; find refuses it and the message
    // appears.
    if (!find(text.trimmed())) MessageBox::information(QStringLiteral("提示"), QStringLiteral("没有找到“") + text.trimmed() + QStringLiteral("”"));
}

std::unique_ptr<QTextDocument> QueryGrid::tableDocument(const QString& title) const {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat heading;
    heading.setFontPointSize(14);
    heading.setFontWeight(QFont::Bold);
    cursor.setBlockFormat(centred);
    cursor.insertText(title, heading);
    QHeaderView* header = table_->horizontalHeader();
    // The logical columns in visual order, hidden ones left out. It turns a column of the printed
    // table into one of the grid.
    QList<int> order;
    for (int v = 0; v < table_->columnCount(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v))) order << header->logicalIndex(v);
    const bool withFooter = !footer_->isHidden();
    if (order.isEmpty()) return doc;
    QTextTableFormat format;
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    // Qt repeats this row at the top of each page the table runs on to.
    format.setHeaderRowCount(1);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // One more row for the titles and one for the footer: 20 rows with a footer make 22, and the
    // footer goes into row 21.
    const int rows = table_->rowCount() + 1 + (withFooter ? 1 : 0);
    QTextTable* t = cursor.insertTable(rows, int(order.size()), format);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    auto put = [&](int row, int col, const QString& text, const QTextCharFormat& f) {
        QTextCursor cell = t->cellAt(row, col).firstCursorPosition();
        cell.insertText(text, f);
    };
    for (int i = 0; i < order.size(); ++i) {
        const QTableWidgetItem* h = table_->horizontalHeaderItem(order[i]);
        put(0, i, h ? h->text() : QString(), bold);
        for (int r = 0; r < table_->rowCount(); ++r)
            put(r + 1, i, table_->item(r, order[i]) ? table_->item(r, order[i])->text() : QString(), {});
        if (withFooter)
            put(rows - 1, i, footer_->item(0, order[i]) ? footer_->item(0, order[i])->text() : QString(), bold);
    }
    return doc;
}

bool QueryGrid::printPreview(const QString& title, QString* message) {
    const QSizeF paperMm(210, 297);
    // Lengths are in pixels at 96 to the inch, so the page is about 794 by 1123, the margin 57 and
    // the body 680 by 1009.
    constexpr double pixelsPerMm = 96.0 / 25.4;
    const QSizeF page(paperMm.width() * pixelsPerMm, paperMm.height() * pixelsPerMm);
    const double margin = 15 * pixelsPerMm;
    // Shared, because the page callback keeps its own hold on the document.
    std::shared_ptr<QTextDocument> doc = tableDocument(title);
    // The painter is moved by the margin below; a margin in the document would add to it.
    doc->setDocumentMargin(0);
    const QSizeF body(page.width() - 2 * margin, page.height() - 2 * margin);
    // Must be set before pageCount() is asked for, as it decides where the pages break.
    doc->setPageSize(body);
    printing::PagePrinter printer(paperMm, qMax(1, doc->pageCount()),
                                  [doc, body, margin](QPainter& painter, int index, const QRectF&) {
                                      painter.save();
                                      // The document is one long strip with its pages below each
                                      // other. For index 1 the strip is moved up by 1009, so that
                                      // its second page lands at the margin, and the rectangle, in
                                      // the strip's own coordinates, keeps the neighbouring pages
                                      // out.
                                      painter.translate(margin, margin - index * body.height());
                                      doc->drawContents(&painter, QRectF(QPointF(0, index * body.height()), body));
                                      painter.restore();
                                  });
    const printing::PrintResult result = printer.preview(this, {}, title);
    if (message) *message = result.message;
    // Closing the preview is no failure, so callers get false just for a real error.
    return result.ok || result.cancelled;
}

}  // namespace ui
