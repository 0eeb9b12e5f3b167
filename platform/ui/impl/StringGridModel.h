#pragma once
// The cells behind a ui::StringGrid: texts by row and column, the merged ranges, the
// check-box columns and the row numbers. The grid answers the questions that depend on
// the form (may a cell be edited, its colour).

#include <QAbstractTableModel>
#include <QList>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QVector>

namespace ui {

class StringGrid;

class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StringGridModel(StringGrid* grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setColumns(int count);
    void setRows(int count);
    void insertEmptyRow(int row);
    void removeOneRow(int row);
    void clearFrom(int fromRow);

    // The stored text of a cell, ignoring merges; empty outside the grid.
    QString raw(int col, int row) const;
    void setRaw(int col, int row, const QString& text);
    // What the grid shows and reads at a cell: numbers, check boxes, the raw text.
    QString shown(int col, int row) const;

    // Ranges are x = column, y = row. merge() drops the ranges it overlaps and answers them.
    QList<QRect> merge(const QRect& range);
    // The range holding the cell, or a null rect.
    QRect rangeAt(int col, int row) const;
    bool removeRange(const QRect& range);
    const QList<QRect>& ranges() const { return ranges_; }

    void setFixedRows(int count) { fixedRows_ = count; }
    void setFixedColumns(int count) { fixedColumns_ = count; }
    void setRowNumbers(bool on);
    void setCheckBoxColumn(int col, bool on);
    bool isCheckBoxColumn(int col) const { return checkColumns_.contains(col); }
    bool isFixed(int col, int row) const { return row < fixedRows_ || col < fixedColumns_; }
    bool isCheckBox(int col, int row) const { return !isFixed(col, row) && checkColumns_.contains(col); }

private:
    void shiftRanges(int fromRow, int delta);

    StringGrid* grid_;
    QVector<QStringList> rows_;
    int columns_ = 0;
    int fixedRows_ = 0;
    int fixedColumns_ = 0;
    bool rowNumbers_ = false;
    QSet<int> checkColumns_;
    QList<QRect> ranges_;
};

}  // namespace ui
