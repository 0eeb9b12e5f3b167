#pragma once
// The data entry's slot grid: a fixed header row and column (the slot hours) around text
// cells, each column with its editor kind (decimal or whole number, a list to choose from,
// a time, plain text). Cells are addressed as on the form, column and row from 0 with the
// headers at 0. cellEditDone follows every edit the user commits, after its editor closed.
//
// A small grid of the chart's own on QTableWidget, until the shared string grid of the
// platform layer is there.

#include <QStringList>
#include <QTableWidget>

class QLabel;

class TwdSlotGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class Editor { Decimal, Whole, List, Time, Text };

    // columns and rows count the header row and column.
    TwdSlotGrid(int columns, int rows, QWidget* parent = nullptr);

    void SetColumnEditor(int column, Editor kind);
    Editor ColumnEditor(int column) const;
    void SetListItems(const QStringList& items) { listItems_ = items; }
    const QStringList& ListItems() const { return listItems_; }

    // Header cells (row 0 or column 0) are the titles; the rest the data.
    QString Cells(int column, int row) const;
    void SetCells(int column, int row, const QString& text);
    void ClearData();

signals:
    void cellEditDone(int column, int row);

protected:
    void updateGeometries() override;

private:
    QLabel* corner_ = nullptr;
    friend class TwdSlotDelegate;
    QList<Editor> editors_;
    QStringList listItems_;
};
