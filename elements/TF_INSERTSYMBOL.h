#pragma once
// "插入特殊符号": five pages of symbol grids (punctuation, special signs, mathematics,
// units, numbering). The user picks a cell; after OK the caller inserts SelectedSymbol at
// the caret. The hospital's own symbol set lives in EMR_SYMBOL and replaces the built-in
// tables once stored; only the maintainer's work card may edit and store it. The older form
// of the nurse and records office workstations shows the built-in tables only and has no
// maintenance.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TF_INSERTSYMBOL : public QDialog {
    Q_OBJECT
public:
    static constexpr int Pages = 5;
    static constexpr int Rows = 8;
    static constexpr int Columns = 11;

    enum Form { Current, Older };

    // `maintainerCard`: the work card that may edit the symbol set (empty: nobody).
    explicit TF_INSERTSYMBOL(QWidget* owner, const QString& maintainerCard = {}, Form form = Current);

    // The built-in symbols of page 0..4, in cell order.
    static QStringList BuiltInSymbols(int page);

    void FillPages();
    void FillPageFromTable(QTableWidget* grid, const QStringList& symbols);
    // Gives one stored row record (cells separated by line breaks) to row `row` of a grid.
    static void FillRow(QTableWidget* grid, int row, const QString& record);
    static QString AppendPageText(const QTableWidget* grid);

    // Handlers.
    void String1SelectCell(int row, int column);
    void String1DblClick();
    void bu_okClick();
    void bu_cancleClick();
    void but_SymbolClick();
    void but_SaveClick();
    void but_CancelClick();

    QString SelectedSymbol;  // limited to what GBK can hold; "?" for any other character
    bool CanMaintain = false;

    QTabWidget* suiPageControl1;
    QTableWidget* String[Pages];
    QPushButton* bu_ok;
    QPushButton* bu_cancle;
    QPushButton* but_Symbol;
    QPushButton* but_Save;
    QPushButton* but_Cancel;
    QLabel* Label1;

private:
    void setMaintaining(bool on);
    bool maintaining_ = false;
    Form form_;
};
