#pragma once
// A grid of text cells for data entry: the first rows may be fixed (a caption row that
// stays on top while the rest scrolls), cells may be merged, each cell gets its editor
// from a hook (plain text, drop-downs, numbers, time), whole columns may be check boxes
// holding "1" or "0", column 0 may number the rows, and Enter moves on to the next cell.
//
// Rows and columns count from 0, fixed rows included; cell(col, row) takes the column
// first, as the forms address their grids. A cell inside a merged range reads as the
// range's first cell; text written to a later cell of a range stays hidden until the
// range is split.

#include <QColor>
#include <QRect>
#include <QStringList>
#include <QTableView>
#include <functional>

namespace ui {

class StringGridModel;
class StringGridDelegate;

class StringGrid : public QTableView {
    Q_OBJECT
public:
    enum class EditorKind {
        Text,            // plain line edit
        ComboList,       // drop-down that takes only its entries
        ComboEdit,       // drop-down whose text may also be typed
        PositiveNumber,  // digits and one decimal point
        Number,          // as PositiveNumber, with an optional leading minus
        Integer,         // whole number, optional leading minus
        Digits,          // whole number without a sign
        Time,            // "HH:mm"
    };

    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    // Size. Shrinking drops the rows' texts and merges; growing adds empty rows.
    int columnCount() const;
    int rowCount() const;
    void setColumnCount(int count);
    void setRowCount(int count);
    void insertRow(int row);   // an empty row before `row` (rowCount() appends)
    void removeRow(int row);
    void addRow();
    // Empties the text of every cell from `fromRow` on and splits the merges there.
    void clearCells(int fromRow);

    // Leading rows that are captions: grey, centred, never current, never edited, and kept
    // in view when the rest scrolls. Leading columns likewise, but they scroll with the rows.
    void setFixedRows(int count);
    int fixedRows() const;
    void setFixedColumns(int count);
    int fixedColumns() const;

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    // Merged ranges. merge() replaces any range it overlaps; split() undoes the range that
    // contains the cell (nothing when none).
    void merge(int col, int row, int colSpan, int rowSpan = 1);
    void split(int col, int row);
    bool isMerged(int col, int row) const;
    QRect mergedRange(int col, int row) const;   // x = column, y = row; the cell alone when not merged

    // Column 0 of the data rows shows 1, 2, … (read through cell() as well).
    void setRowNumbers(bool on);

    // Check-box columns: their data cells read "1" (checked) or "0", and a click or the
    // space bar toggles them when the cell may be edited.
    void setCheckBoxColumn(int col, bool on = true);
    bool isCheckBoxColumn(int col) const;
    bool checked(int col, int row) const;
    void setChecked(int col, int row, bool on);

    // The one drop-down list of the grid: what a drop-down editor offers when it opens.
    void setComboItems(const QStringList& items);
    QStringList comboItems() const;

    // Enter: commits an open editor, goes to the key hook and then, unless the hook took
    // it or advancing is off, moves to the next editable cell of the row, then to the next
    // row; past the last cell a row is appended when appending is on.
    void setAdvanceOnEnter(bool on);
    bool advanceOnEnter() const;
    void setAppendOnEnter(bool on);

    // The current cell; moving there emits cellEntered as a click or a key would. A cell
    // inside a merged range is current at the range's first cell.
    int currentColumn() const;
    int currentRow() const;
    void setCurrentCell(int col, int row);
    // The open editor, or null.
    QWidget* activeEditor() const;
    // Starts editing the current cell as a typed key would (false when it may not be edited).
    bool editCurrentCell();
    void repaintCells();
    using QTableView::edit;

    // Hooks the form answers. Unset hooks: Text editors, every data cell editable, the
    // key goes on as usual, every value accepted, the normal colour.
    using EditorKindHook = std::function<EditorKind(int col, int row)>;
    using CanEditHook = std::function<bool(int col, int row)>;
    // A key on the grid, or Enter after an open editor was committed; true when taken.
    using KeyHook = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;
    // The value an edit is about to store; the hook may change it. False refuses the edit:
    // the cell gets the hook's value and Enter stays in the cell.
    using ValidateHook = std::function<bool(int col, int row, QString& value)>;
    // The background of a data cell; invalid for the normal colour.
    using ColorHook = std::function<QColor(int col, int row)>;
    void setEditorKindHook(EditorKindHook hook);
    void setCanEditHook(CanEditHook hook);
    void setKeyHook(KeyHook hook);
    void setValidateHook(ValidateHook hook);
    void setColorHook(ColorHook hook);

    // What the hooks and the delegate ask.
    EditorKind editorKind(int col, int row) const;
    bool canEdit(int col, int row) const;
    QColor cellColor(int col, int row) const;
    bool validate(int col, int row, QString& value);

signals:
    void cellEntered(int col, int row);
    // An edit was stored (also a refused one, with the value the hook gave it).
    void cellEdited(int col, int row);
    // A data cell was double-clicked. While something listens, a double click opens no editor.
    void cellDoubleClicked(int col, int row);
    // Enter moved the cursor to another row; `appended` when that row was just added.
    void enterAdvanced(int fromRow, int toRow, bool appended);
    // A number editor refused what was typed or pasted into it, so the form can say why.
    void inputRefused(int col, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void keyboardSearch(const QString& search) override;

private:
    friend class StringGridDelegate;
    // Enter in an open editor: the delegate has committed and closed it.
    void enterFromEditor(Qt::KeyboardModifiers modifiers);
    void handleEnter(Qt::KeyboardModifiers modifiers, bool refused);
    void advance();
    void layoutCaptions();
    void applySpan(const QRect& range, bool on);

    StringGridModel* model_;
    StringGridDelegate* delegate_;
    QTableView* captions_;   // shows the fixed rows above the scrolled ones
    int fixedRows_ = 0;
    int fixedColumns_ = 0;
    bool advanceOnEnter_ = true;
    bool appendOnEnter_ = false;
    QStringList comboItems_;
    EditorKindHook editorKindHook_;
    CanEditHook canEditHook_;
    KeyHook keyHook_;
    ValidateHook validateHook_;
    ColorHook colorHook_;
};

}  // namespace ui
