/*
 * Runs the life of a cell editor for a StringGrid. createEditor picks the widget by the grid's
 * editor kind, setEditorData fills it from the model, and setModelData puts the value through the
 * grid's validation, stores it and emits cellEdited. An editable combo box or a time edit takes
 * its keys in an inner line edit, so that part is tied to the outer editor by a property and its
 * events are passed on as the editor's. Enter is handled here, not by the base class: commit,
 * close, then the grid's own step.
 */
#include "platform/ui/impl/StringGridDelegate.h"

#include "platform/ui/StringGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimeEdit>

namespace ui {

namespace {

// Set on an inner line edit and holding its outer editor; editorOf reads it back.
const char* const kEditorProperty = "stringGridEditor";

// Answers null for a kind without a number pattern, and the line edit then takes free text. Each
// pattern also matches an empty text, so a cell can be cleared. "-12.5" passes for Number, but not
// for PositiveNumber, Integer or Digits.
QRegularExpressionValidator* numberValidator(StringGrid::EditorKind kind, QObject* parent) {
    QString pattern;
    switch (kind) {
    case StringGrid::EditorKind::PositiveNumber: pattern = QStringLiteral("\\d*\\.?\\d*"); break;
    case StringGrid::EditorKind::Number: pattern = QStringLiteral("-?\\d*\\.?\\d*"); break;
    case StringGrid::EditorKind::Integer: pattern = QStringLiteral("-?\\d*"); break;
    case StringGrid::EditorKind::Digits: pattern = QStringLiteral("\\d*"); break;
    default: return nullptr;
    }
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

}  // namespace

StringGridDelegate::StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* StringGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const StringGrid::EditorKind kind = grid_->editorKind(index.column(), index.row());
    QWidget* editor = nullptr;
    QWidget* inner = nullptr;   // the part that receives the keys
    switch (kind) {
    case StringGrid::EditorKind::ComboList:
    case StringGrid::EditorKind::ComboEdit: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(kind == StringGrid::EditorKind::ComboEdit);
        // Text typed into an editable combo box goes to the cell only, not into the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(grid_->comboItems());
        combo->setMaxVisibleItems(20);
        editor = combo;
        // Null for a list-only combo box, which takes the keys itself and needs no link.
        inner = combo->lineEdit();
        break;
    }
    case StringGrid::EditorKind::Time: {
        auto* time = new QTimeEdit(parent);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        editor = time;
        inner = time->findChild<QLineEdit*>();
        break;
    }
    default: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        if (auto* v = numberValidator(kind, line)) {
            line->setValidator(v);
            // Copied as numbers because the lambda outlives this call, and the index is only a
            // reference for its duration.
            const int col = index.column(), row = index.row();
            StringGrid* grid = grid_;
            connect(line, &QLineEdit::inputRejected, grid, [grid, col, row] { emit grid->inputRefused(col, row); });
        }
        editor = line;
        break;
    }
    }
    if (inner) {
        inner->setProperty(kEditorProperty, QVariant::fromValue(static_cast<QObject*>(editor)));
        // createEditor is const in Qt's interface, while an event filter has to be a non-const
        // object.
        inner->installEventFilter(const_cast<StringGridDelegate*>(this));
    }
    active_ = editor;
    return editor;
}

void StringGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // Another editor may have become the active one by now; its entry must stay.
    if (active_ == editor) active_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void StringGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A text not in the list gives -1, so nothing is selected; setModelData then leaves a
        // list-only cell alone unless the user picks something.
        const int i = combo->findText(text, Qt::MatchExactly);
        combo->setCurrentIndex(i);
        if (combo->isEditable()) {
            // Must follow setCurrentIndex, which replaces the edit text; this way a text outside
            // the list still appears.
            combo->setEditText(text);
            combo->lineEdit()->selectAll();   // what is typed first replaces the text
        }
    } else if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
        const QTime t = QTime::fromString(text, QStringLiteral("HH:mm"));
        // An empty or unreadable cell starts at 00:00.
        time->setTime(t.isValid() ? t : QTime(0, 0));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
        line->selectAll();
    }
}

void StringGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QString value;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A list-only drop-down where nothing was picked keeps the cell as it was.
        if (!combo->isEditable() && combo->currentIndex() < 0) return;
        value = combo->currentText();
    } else if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
        value = time->time().toString(QStringLiteral("HH:mm"));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        value = line->text();
    }
    // The answer is only recorded here; the model is set and cellEdited emitted either way. It is
    // recorded first so that slots run by those two steps can already ask lastEditRefused().
    refused_ = !grid_->validate(index.column(), index.row(), value);
    model->setData(index, value, Qt::EditRole);
    emit grid_->cellEdited(index.column(), index.row());
}

void StringGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

// Leads from an inner line edit to its outer editor. A widget without the property counts as the
// editor itself, and an object that is no widget gives null.
QWidget* StringGridDelegate::editorOf(QObject* object) const {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    if (auto* owner = qobject_cast<QWidget*>(w->property(kEditorProperty).value<QObject*>())) return owner;
    return w;
}

bool StringGridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QWidget* editor = editorOf(object);
            auto* combo = qobject_cast<QComboBox*>(editor);
            if (combo && combo->view()->isVisible()) return false;   // the list takes its pick first
            const Qt::KeyboardModifiers modifiers = key->modifiers();
            // The order matters: the text is in the model before the editor closes, and the grid
            // acts on Enter only after both. The editor may be on its way to deletion after
            // closeEditor, so it is not touched again.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid_->enterFromEditor(modifiers);
            return true;
        }
    }
    // Keys and focus of an inner line edit count as the editor's own (Tab, Esc, leaving it).
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut)
        return QStyledItemDelegate::eventFilter(editorOf(object), event);
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace ui
