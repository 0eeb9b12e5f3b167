#pragma once
// The read-only result grid: one query's rows under the select's column names as titles,
// sorted by a click on a title (the marker shows the direction), a footer row, a find
// dialog (Ctrl+F), resizable and movable columns, alternating row colours, and a print
// preview of the rows as shown (sort and column order) as a table document.

#include <QStringList>
#include <QWidget>
#include <memory>

class QTableWidget;
class QTextDocument;

namespace db {
class Query;
}

namespace ui {

class QueryGrid : public QWidget {
    Q_OBJECT
public:
    explicit QueryGrid(QWidget* parent = nullptr);

    // Replaces titles and rows with those of an open query (every column, in its order).
    void setRows(db::Query& query);
    // Titles alone, rows none (a grid before its first query).
    void setTitles(const QStringList& titles);
    void clearRows();

    int rowCount() const;
    int columnCount() const;
    QStringList titles() const;
    // A cell by the column's title; empty when there is no such row or column.
    QString text(int row, const QString& title) const;
    // Every cell of a column, top to bottom as shown.
    QStringList column(const QString& title) const;
    int currentRow() const;
    QString currentText(const QString& title) const;

    // A click on a column's title: sorts ascending, or descending, as the sort flag says.
    // With a shared flag (the default) the flag alternates on every click, whatever column;
    // otherwise a column sorts ascending first and turns on each further click.
    void setSharedSortFlag(bool shared) { sharedFlag_ = shared; }
    void sortByColumn(int column);
    // The footer cells by column; an empty list hides the footer row.
    void setFooter(const QStringList& cells);
    QStringList footer() const;
    // Moves to the next cell from the current one that contains the text; false at the end.
    bool find(const QString& text);
    // Asks for a text ("查找") and finds it.
    void showFindDialog();

    void setColumnWidth(int column, int width);
    QTableWidget* table() const { return table_; }

    // The shown rows as a table document (visual column order), for printing.
    std::unique_ptr<QTextDocument> tableDocument(const QString& title) const;
    // The print preview of that document; false with a message when nothing could be shown.
    bool printPreview(const QString& title, QString* message = nullptr);

signals:
    void rowActivated(int row);

private:
    void syncFooter();

    QTableWidget* table_;
    QTableWidget* footer_;
    bool sharedFlag_ = true;
    bool ascendingNext_ = true;
    int lastColumn_ = -1;
};

}  // namespace ui
