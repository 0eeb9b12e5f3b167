/*
 * Puts a column-first cell interface over a table model, with merged ranges, fixed cells and
 * editing steered by hooks. The model holds texts and ranges; this class mirrors the ranges as
 * spans in two views, the scrolling grid and captions_, which shows the fixed rows in the top
 * margin. A change to rows, ranges or fixed rows must therefore reach the model and both views.
 * Enter, from the grid or from an editor, goes to the key hook first and then to advance().
 */
#include "platform/ui/StringGrid.h"

#include "platform/ui/impl/StringGridDelegate.h"
#include "platform/ui/impl/StringGridModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QScrollBar>
#include <QTimer>

namespace ui {

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent), model_(new StringGridModel(this)), delegate_(new StringGridDelegate(this)),
      captions_(new QTableView(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // With a font 16 pixels high this gives rows of 24. Both views get the same height, as each
    // keeps its own row sizes.
    const int rowHeight = fontMetrics().height() + 8;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);

    // The fixed rows live in a second view over the same cells, in the top margin of the
    // scrolled one: they keep their place when the rows scroll and move with the columns.
    captions_->setModel(model_);
    captions_->horizontalHeader()->hide();
    captions_->verticalHeader()->hide();
    captions_->verticalHeader()->setDefaultSectionSize(rowHeight);
    captions_->verticalHeader()->setMinimumSectionSize(rowHeight);
    // Must match the scroll mode of the main view: the scroll values are copied from one to the
    // other and have to mean pixels in both.
    captions_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    captions_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    captions_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    captions_->setFocusPolicy(Qt::NoFocus);
    captions_->setSelectionMode(QAbstractItemView::NoSelection);
    captions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    captions_->setFrameShape(QFrame::NoFrame);
    captions_->hide();
    connect(horizontalHeader(), &QHeaderView::sectionResized, captions_,
            [this](int column, int, int size) { captions_->setColumnWidth(column, size); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, captions_->horizontalScrollBar(), &QScrollBar::setValue);
    // A scroll bar clamps its value to its own range, so a value copied before the ranges agree
    // may be cut; it is copied again when the range changes.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, captions_,
            [this] { captions_->horizontalScrollBar()->setValue(horizontalScrollBar()->value()); });
}

StringGrid::~StringGrid() = default;

int StringGrid::columnCount() const { return model_->columnCount(); }

int StringGrid::rowCount() const { return model_->rowCount(); }

void StringGrid::setColumnCount(int count) { model_->setColumns(count); }

// setFixedRows is called again with the same count because a new row may have taken a fixed place:
// it has to be hidden in the main view and the caption strip measured afresh.
void StringGrid::setRowCount(int count) {
    model_->setRows(count);
    setFixedRows(fixedRows_);
}

void StringGrid::insertRow(int row) {
    model_->insertEmptyRow(row);
    setFixedRows(fixedRows_);
}

void StringGrid::removeRow(int row) {
    model_->removeOneRow(row);
    setFixedRows(fixedRows_);
}

void StringGrid::addRow() { insertRow(rowCount()); }

// A range that starts above fromRow but reaches it loses its span too: one over rows 1 to 3 has
// bottom() 3 and is lifted for fromRow 3. The ranges are read before clearFrom changes the model.
void StringGrid::clearCells(int fromRow) {
    for (const QRect& r : model_->ranges())
        if (r.bottom() >= fromRow) applySpan(r, false);
    model_->clearFrom(fromRow);
}

void StringGrid::setFixedRows(int count) {
    const int before = fixedRows_;
    fixedRows_ = qMax(0, count);
    model_->setFixedRows(fixedRows_);
    // Runs to the larger of the old and new counts, so rows that leave the fixed area come back:
    // going from 2 to 1 hides row 0 and shows row 1.
    for (int row = 0; row < qMin(rowCount(), qMax(before, fixedRows_)); ++row) setRowHidden(row, row < fixedRows_);
    layoutCaptions();
}

int StringGrid::fixedRows() const { return fixedRows_; }

// Unlike fixed rows, fixed columns have no view of their own and scroll with the others, so a
// repaint is enough.
void StringGrid::setFixedColumns(int count) {
    fixedColumns_ = qMax(0, count);
    model_->setFixedColumns(fixedColumns_);
    viewport()->update();
}

int StringGrid::fixedColumns() const { return fixedColumns_; }

// Every cell of a merged range answers with the text of the range's first cell.
QString StringGrid::cell(int col, int row) const {
    const QRect r = model_->rangeAt(col, row);
    if (!r.isNull()) return model_->shown(r.x(), r.y());
    return model_->shown(col, row);
}

void StringGrid::setCell(int col, int row, const QString& text) { model_->setRaw(col, row, text); }

// The range is clipped to the grid first. In a grid of 4 columns, two columns from column 3 leave
// a single cell, and merging one cell or none means splitting what is there.
void StringGrid::merge(int col, int row, int colSpan, int rowSpan) {
    const QRect range = QRect(col, row, colSpan, rowSpan) & QRect(0, 0, columnCount(), rowCount());
    if (range.width() * range.height() <= 1) {
        split(col, row);
        return;
    }
    // Ranges the model gives up for the new one lose their spans first, so that no old span
    // remains under the new one.
    for (const QRect& dropped : model_->merge(range)) applySpan(dropped, false);
    applySpan(range, true);
}

void StringGrid::split(int col, int row) {
    const QRect r = model_->rangeAt(col, row);
    if (r.isNull()) return;
    model_->removeRange(r);
    applySpan(r, false);
}

bool StringGrid::isMerged(int col, int row) const { return !model_->rangeAt(col, row).isNull(); }

// An unmerged cell counts as a range of 1 by 1, so callers can use its edges without a special
// case.
QRect StringGrid::mergedRange(int col, int row) const {
    const QRect r = model_->rangeAt(col, row);
    return r.isNull() ? QRect(col, row, 1, 1) : r;
}

// A QRect here has columns as x and rows as y, while setSpan wants the row first. Both views are
// kept alike.
void StringGrid::applySpan(const QRect& range, bool on) {
    for (QTableView* view : {static_cast<QTableView*>(this), captions_}) {
        if (on)
            view->setSpan(range.y(), range.x(), range.height(), range.width());
        else if (view->rowSpan(range.y(), range.x()) > 1 || view->columnSpan(range.y(), range.x()) > 1)
            view->setSpan(range.y(), range.x(), 1, 1);
    }
}

void StringGrid::setRowNumbers(bool on) { model_->setRowNumbers(on); }

void StringGrid::setCheckBoxColumn(int col, bool on) { model_->setCheckBoxColumn(col, on); }

bool StringGrid::isCheckBoxColumn(int col) const { return model_->isCheckBoxColumn(col); }

// Any text other than "1", also an empty one, counts as unticked.
bool StringGrid::checked(int col, int row) const { return cell(col, row) == QLatin1String("1"); }

void StringGrid::setChecked(int col, int row, bool on) {
    setCell(col, row, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void StringGrid::setComboItems(const QStringList& items) { comboItems_ = items; }

QStringList StringGrid::comboItems() const { return comboItems_; }

void StringGrid::setAdvanceOnEnter(bool on) { advanceOnEnter_ = on; }

bool StringGrid::advanceOnEnter() const { return advanceOnEnter_; }

void StringGrid::setAppendOnEnter(bool on) { appendOnEnter_ = on; }

int StringGrid::currentColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

int StringGrid::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// Fixed cells and places outside the grid are ignored, and the current cell stays.
void StringGrid::setCurrentCell(int col, int row) {
    const QRect range = mergedRange(col, row);   // a merged cell is current at its first cell
    const QModelIndex i = model_->index(range.y(), range.x());
    if (!i.isValid() || model_->isFixed(range.x(), range.y())) return;
    setCurrentIndex(i);
}

QWidget* StringGrid::activeEditor() const { return delegate_->activeEditor(); }

// False when there is no current cell or the view opens no editor. The key trigger keeps a
// drop-down closed, unlike the mouse path in edit().
bool StringGrid::editCurrentCell() {
    if (!currentIndex().isValid()) return false;
    return edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr);
}

void StringGrid::repaintCells() {
    viewport()->update();
    captions_->viewport()->update();
}

void StringGrid::setEditorKindHook(EditorKindHook hook) { editorKindHook_ = std::move(hook); }
void StringGrid::setCanEditHook(CanEditHook hook) { canEditHook_ = std::move(hook); }
void StringGrid::setKeyHook(KeyHook hook) { keyHook_ = std::move(hook); }
void StringGrid::setValidateHook(ValidateHook hook) { validateHook_ = std::move(hook); }
void StringGrid::setColorHook(ColorHook hook) { colorHook_ = std::move(hook); }

// Without a hook every cell is a text cell; likewise the methods below then allow editing, give an
// invalid colour and accept each value.
StringGrid::EditorKind StringGrid::editorKind(int col, int row) const {
    return editorKindHook_ ? editorKindHook_(col, row) : EditorKind::Text;
}

bool StringGrid::canEdit(int col, int row) const { return canEditHook_ ? canEditHook_(col, row) : true; }

QColor StringGrid::cellColor(int col, int row) const { return colorHook_ ? colorHook_(col, row) : QColor(); }

// The value is passed by reference, so the hook can correct it as well as judge it.
bool StringGrid::validate(int col, int row, QString& value) {
    return validateHook_ ? validateHook_(col, row, value) : true;
}

// The hook sees each key first and can swallow it. Enter never reaches QTableView, even when
// advancing is off.
void StringGrid::keyPressEvent(QKeyEvent* event) {
    if (keyHook_ && keyHook_(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (advanceOnEnter_) advance();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::enterFromEditor(Qt::KeyboardModifiers modifiers) {
    // Read before the hook runs, so that nothing the hook does can alter the answer. After a
    // refused edit the hook still hears the key, but the current cell does not move.
    const bool refused = delegate_->lastEditRefused();
    if (keyHook_ && keyHook_(Qt::Key_Return, modifiers)) return;
    if (!refused && advanceOnEnter_) advance();
}

// Moves to the next cell that can be edited or ticked, row by row, adding at most one row at the
// end when appendOnEnter_ is set. With 3 columns, 1 of them fixed, and 2 rows, Enter at column 2
// of row 1 wraps to column 1 of row 2, which is past the end, so row 2 is added and tried.
void StringGrid::advance() {
    int col = currentColumn(), row = currentRow();
    if (row < 0) return;
    const int from = row;
    // Starts from the right edge of a merged cell: one over columns 1 and 2 is left towards column
    // 3.
    col = mergedRange(col, row).right();
    bool appended = false;
    // An upper bound on the steps, with room for the rest of the grid and an added row, so the
    // loop ends even if no cell qualifies.
    const int cells = columnCount() * (rowCount() + 2);
    for (int step = 0; step <= cells; ++step) {
        if (++col >= columnCount()) {
            col = fixedColumns_;
            if (++row >= rowCount()) {
                if (appended) {   // a new row with nothing to edit: stand at its start
                    setCurrentCell(fixedColumns_, rowCount() - 1);
                    emit enterAdvanced(from, rowCount() - 1, true);
                    return;
                }
                // At the end of the grid without appending, the current cell stays where it is and
                // no signal is sent.
                if (!appendOnEnter_) return;
                addRow();
                appended = true;
            }
        }
        const QRect range = mergedRange(col, row);
        // Only the first cell of a merged range is a stop; the cells it covers are passed over.
        if (range.x() != col || range.y() != row) continue;
        if (!(model_->flags(model_->index(row, col)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) continue;
        setCurrentCell(col, row);
        // Moves within a row are not reported.
        if (row != from) emit enterAdvanced(from, row, appended);
        return;
    }
}

// A press on a fixed cell is swallowed, so it neither selects the cell nor ends up as the current
// one.
void StringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid() && model_->isFixed(i.column(), i.row())) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex i = indexAt(event->position().toPoint());
    // The view drops the edit that the first click may have started; double clicks are no
    // edit trigger of their own, so nothing opens here unless nobody listens.
    QTableView::mouseDoubleClickEvent(event);
    if (!i.isValid() || model_->isFixed(i.column(), i.row())) return;
    // A listener takes the place of editing: with one connected only the signal is sent, otherwise
    // the cell opens unless an editor is already open.
    if (isSignalConnected(QMetaMethod::fromSignal(&StringGrid::cellDoubleClicked)))
        emit cellDoubleClicked(i.column(), i.row());
    else if (state() != QAbstractItemView::EditingState)
        edit(i);
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid() && current != previous) emit cellEntered(current.column(), current.row());
}

// A key move that would land on a fixed cell leaves the cursor where it is.
QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (next.isValid() && model_->isFixed(next.column(), next.row())) return currentIndex();
    return next;
}

// Each way into editing ends here, so this check keeps fixed cells closed whatever the trigger.
bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && model_->isFixed(index.column(), index.row())) return false;
    const bool editing = QTableView::edit(index, trigger, event);
    // A drop-down opened by the mouse (a click on the current cell comes back delayed, as
    // every trigger) shows its list at once.
    if (editing && trigger == AllEditTriggers)
        if (auto* combo = qobject_cast<QComboBox*>(delegate_->activeEditor()))
            QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
    return editing;
}

// QTableView sets the viewport margins from its headers, which are hidden here, so the room for
// the fixed rows has to be made again after each call.
void StringGrid::updateGeometries() {
    QTableView::updateGeometries();
    layoutCaptions();
}

void StringGrid::keyboardSearch(const QString&) {
    // Typing on a cell that cannot be edited must not jump to another cell.
}

// Sizes the top margin and the caption view to the fixed rows that exist: two of 24 pixels give
// 48, and none hides the view.
void StringGrid::layoutCaptions() {
    int height = 0;
    for (int row = 0; row < qMin(fixedRows_, rowCount()); ++row) height += captions_->rowHeight(row);
    // Changing the margins lays the view out again and leads back here through updateGeometries;
    // the comparison ends that circle.
    if (viewportMargins().top() != height) setViewportMargins(0, height, 0, 0);
    captions_->setGeometry(frameWidth(), frameWidth(), viewport()->width(), height);
    captions_->setVisible(height > 0);
}

}  // namespace ui
