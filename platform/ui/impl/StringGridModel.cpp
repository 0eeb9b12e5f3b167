/*
 * Stores the grid's cells as one string list per row and presents them to Qt's views. A list may
 * be shorter than the column count; the cells it lacks read as empty. Reads go from data() through
 * shown() to raw(), and edits from setData() to setRaw(), which announces the change. Changes of
 * size run between Qt's begin and end calls, and the merged ranges are shifted or dropped along
 * with the rows and columns they cover. What may be edited and in which colour is asked of the
 * grid.
 */
#include "platform/ui/impl/StringGridModel.h"

#include "platform/ui/StringGrid.h"

#include <QBrush>
#include <QPalette>

namespace ui {

StringGridModel::StringGridModel(StringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

// The table is flat: Qt asks for children of a cell too, and the answer must be 0.
int StringGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QString StringGridModel::raw(int col, int row) const {
    if (row < 0 || row >= rows_.size() || col < 0 || col >= columns_) return {};
    return rows_[row].value(col);
}

void StringGridModel::setRaw(int col, int row, const QString& text) {
    if (row < 0 || row >= rows_.size() || col < 0 || col >= columns_) return;
    // A row grows only as far as the column written: text for column 3 of an empty row makes four
    // cells. An unchanged text sends no signal.
    QStringList& cells = rows_[row];
    while (cells.size() <= col) cells.append(QString());
    if (cells[col] == text) return;
    cells[col] = text;
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i);
}

QString StringGridModel::shown(int col, int row) const {
    // Counts from the first row below the fixed ones: with one fixed row, row 3 shows "3" (3 - 1 +
    // 1). The stored text stays underneath. If column 0 is itself fixed, no numbers appear.
    if (rowNumbers_ && col == 0 && !isFixed(col, row) && row < rows_.size()) return QString::number(row - fixedRows_ + 1);
    // Only "1" means ticked; an empty cell or another text reads as "0".
    if (isCheckBox(col, row)) return raw(col, row) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    return raw(col, row);
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column(), row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // The box is drawn from the check state; a text here would stand beside it as "0" or "1".
        if (isCheckBox(col, row)) return {};
        return shown(col, row);
    case Qt::EditRole:
        return shown(col, row);
    case Qt::CheckStateRole:
        if (!isCheckBox(col, row)) return {};
        return raw(col, row) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (isFixed(col, row)) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        if (isFixed(col, row)) return QBrush(grid_->palette().color(QPalette::Button));
        const QColor c = grid_->cellColor(col, row);
        if (c.isValid()) return QBrush(c);
        return {};
    }
    default:
        return {};
    }
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    if (role == Qt::CheckStateRole) {
        if (!isCheckBox(index.column(), index.row())) return false;
        setRaw(index.column(), index.row(),
               value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    }
    if (role != Qt::EditRole) return false;
    setRaw(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const int col = index.column(), row = index.row();
    // Fixed cells are never selectable or editable, whatever the grid would say.
    if (isFixed(col, row)) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!grid_->canEdit(col, row)) return f;
    // A box is toggled in place, so no editor may open on it.
    if (isCheckBox(col, row)) return f | Qt::ItemIsUserCheckable;
    if (rowNumbers_ && col == 0) return f;
    return f | Qt::ItemIsEditable;
}

void StringGridModel::setColumns(int count) {
    count = qMax(0, count);
    if (count == columns_) return;
    if (count > columns_) {
        // Qt takes the first and last new column, both inclusive: 3 to 5 columns announces 3 and
        // 4. The rows need no filling.
        beginInsertColumns({}, columns_, count - 1);
        columns_ = count;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, count, columns_ - 1);
        columns_ = count;
        // Cutting the lists keeps old texts from coming back when the grid is widened again.
        for (QStringList& cells : rows_)
            while (cells.size() > count) cells.removeLast();
        endRemoveColumns();
        // Runs backwards so that removing an entry does not move those still to be checked.
        // right() is the last column covered, so a range that loses even one column is dropped
        // whole.
        for (int i = ranges_.size() - 1; i >= 0; --i)
            if (ranges_[i].right() >= count) ranges_.removeAt(i);
    }
}

void StringGridModel::setRows(int count) {
    count = qMax(0, count);
    const int now = int(rows_.size());
    if (count == now) return;
    if (count > now) {
        beginInsertRows({}, now, count - 1);
        rows_.resize(count);
        endInsertRows();
        return;
    }
    beginRemoveRows({}, count, now - 1);
    rows_.resize(count);
    endRemoveRows();
    // With 5 rows left, a range over rows 3 to 4 stays and one over rows 4 to 5 goes.
    for (int i = ranges_.size() - 1; i >= 0; --i)
        if (ranges_[i].bottom() >= count) ranges_.removeAt(i);
}

void StringGridModel::insertEmptyRow(int row) {
    // A row past the end is appended, a negative one goes to the top.
    row = qBound(0, row, int(rows_.size()));
    beginInsertRows({}, row, row);
    rows_.insert(row, QStringList());
    // Done before endInsertRows, so that whoever answers its signal finds the ranges in their new
    // places.
    shiftRanges(row, 1);
    endInsertRows();
}

void StringGridModel::removeOneRow(int row) {
    if (row < 0 || row >= rows_.size()) return;
    // A range lying in this row alone has nothing left to cover. It has to go before the shift,
    // which would leave it on the row that moves up.
    for (int i = ranges_.size() - 1; i >= 0; --i)
        if (ranges_[i].top() == row && ranges_[i].height() == 1) ranges_.removeAt(i);
    beginRemoveRows({}, row, row);
    rows_.remove(row);
    shiftRanges(row + 1, -1);
    endRemoveRows();
}

// Inserting at row 3 turns a range over rows 2 to 4 into 2 to 5. Removing row 2 calls this with 3
// and -1, so the same range becomes 2 to 3, while ranges starting at row 3 or below move up by
// one.
void StringGridModel::shiftRanges(int fromRow, int delta) {
    for (QRect& r : ranges_) {
        if (r.top() >= fromRow)
            r.translate(0, delta);
        else if (r.bottom() >= fromRow)
            r.setBottom(r.bottom() + delta);   // a taller range grows or shrinks around the row
    }
}

// Empties the cells but keeps the number of rows. A range reaching into the cleared part is
// dropped even if it begins above it.
void StringGridModel::clearFrom(int fromRow) {
    for (int row = qMax(0, fromRow); row < rows_.size(); ++row) rows_[row].clear();
    for (int i = ranges_.size() - 1; i >= 0; --i)
        if (ranges_[i].bottom() >= fromRow) ranges_.removeAt(i);
    if (fromRow < rows_.size() && columns_ > 0)
        emit dataChanged(index(qMax(0, fromRow), 0), index(int(rows_.size()) - 1, columns_ - 1));
}

// Keeps the ranges free of overlap, so rangeAt finds at most one for a cell. An equal range
// already there is also dropped and answered.
QList<QRect> StringGridModel::merge(const QRect& range) {
    QList<QRect> dropped;
    for (int i = ranges_.size() - 1; i >= 0; --i)
        if (ranges_[i].intersects(range)) dropped << ranges_.takeAt(i);
    ranges_ << range;
    return dropped;
}

QRect StringGridModel::rangeAt(int col, int row) const {
    for (const QRect& r : ranges_)
        if (r.contains(col, row)) return r;
    return {};
}

// Needs the exact rectangle as it stands now, after any shifts by inserted or removed rows.
bool StringGridModel::removeRange(const QRect& range) { return ranges_.removeOne(range); }

void StringGridModel::setRowNumbers(bool on) {
    rowNumbers_ = on;
    if (!rows_.isEmpty() && columns_ > 0) emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0));
}

// A column may be marked before it exists; the mark is kept, and also survives setColumns taking
// the column away.
void StringGridModel::setCheckBoxColumn(int col, bool on) {
    if (on)
        checkColumns_.insert(col);
    else
        checkColumns_.remove(col);
    if (!rows_.isEmpty() && col >= 0 && col < columns_)
        emit dataChanged(index(0, col), index(int(rows_.size()) - 1, col));
}

}  // namespace ui
