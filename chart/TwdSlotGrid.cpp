/*
 * Shows a small entry table and reports committed edits in the form's own coordinates. The grid
 * keeps an editor kind per column; the delegate asks for it when a cell opens, builds the matching
 * widget, fills it from the cell's text and later writes the text back. Writing back also
 * remembers the cell, and the editor's closing signal then reports it through cellEditDone. Table
 * indexes run one below the form's in both directions, because the headers take the form's row and
 * column 0.
 */
#include "chart/TwdSlotGrid.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimeEdit>

class TwdSlotDelegate : public QStyledItemDelegate {
public:
    explicit TwdSlotDelegate(TwdSlotGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {
        // An edit given up without a commit does not reach setModelData, so committed_ is invalid
        // and nothing is reported. It is emptied before the signal goes out, so that a slot which
        // opens or closes another editor cannot report the same cell twice.
        connect(this, &QAbstractItemDelegate::closeEditor, this, [this] {
            if (!committed_.isValid()) return;
            const QModelIndex index = committed_;
            committed_ = QModelIndex();
            emit grid_->cellEditDone(index.column() + 1, index.row() + 1);
        });
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        switch (grid_->ColumnEditor(index.column() + 1)) {
        // The patterns only limit what can be typed: "-3.5" goes in and a second point does not,
        // but a lone "-" or "." also matches.
        case TwdSlotGrid::Editor::Decimal: return lineEdit(parent, QStringLiteral("^-?\\d*\\.?\\d*$"));
        case TwdSlotGrid::Editor::Whole: return lineEdit(parent, QStringLiteral("^-?\\d*$"));
        case TwdSlotGrid::Editor::List: {
            auto* box = new QComboBox(parent);   // choice only: nothing can be typed
            box->addItems(grid_->ListItems());
            return box;
        }
        case TwdSlotGrid::Editor::Time: {
            // A time alone; a stored value with its date keeps the date.
            const QString text = index.data().toString();
            // A dash in the text means that a date is stored with the time. "08:30" has none and
            // gets the plain time editor, which would drop a date on writing back.
            auto* edit = text.contains(QLatin1Char('-')) ? new QDateTimeEdit(parent) : new QTimeEdit(parent);
            edit->setDisplayFormat(text.contains(QLatin1Char('-')) ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                                    : QStringLiteral("HH:mm"));
            return edit;
        }
        case TwdSlotGrid::Editor::Text: break;
        }
        return new QLineEdit(parent);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // findText answers -1 for a text that is not in the list; raised to 0, it opens the
            // box on the first item.
            box->setCurrentIndex(std::max(0, box->findText(text)));
        } else if (auto* dt = qobject_cast<QDateTimeEdit*>(editor)) {
            // QTimeEdit derives from QDateTimeEdit, so the outer cast takes both and this one
            // tells them apart. An empty cell gives an invalid time, which the editor ignores: it
            // stays at 00:00, and setModelData turns that back into an empty text.
            if (qobject_cast<QTimeEdit*>(editor))
                dt->setTime(QTime::fromString(text, QStringLiteral("HH:mm")));
            else
                dt->setDateTime(QDateTime::fromString(text, dt->displayFormat()));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            text = box->currentText();
        } else if (auto* dt = qobject_cast<QDateTimeEdit*>(editor)) {
            // Midnight alone is no time.
            if (qobject_cast<QTimeEdit*>(editor))
                text = dt->time() == QTime(0, 0) ? QString() : dt->time().toString(QStringLiteral("HH:mm"));
            else
                text = dt->dateTime().toString(dt->displayFormat());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            text = line->text().trimmed();
        }
        model->setData(index, text);
        committed_ = index;
    }

private:
    static QWidget* lineEdit(QWidget* parent, const QString& pattern) {
        auto* e = new QLineEdit(parent);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
        return e;
    }

    TwdSlotGrid* grid_;
    // Mutable because setModelData is const in Qt's interface; persistent so that it follows its
    // cell when rows shift and turns invalid when the cell is removed.
    mutable QPersistentModelIndex committed_;
};

// The table holds the data cells only, so 8 rows make 7 table rows. editors_ gets an entry for the
// header column too and is therefore indexed by the form's column without a shift.
TwdSlotGrid::TwdSlotGrid(int columns, int rows, QWidget* parent) : QTableWidget(rows - 1, columns - 1, parent) {
    for (int c = 0; c < columns; ++c) editors_ << Editor::Text;
    setItemDelegate(new TwdSlotDelegate(this));
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setDefaultSectionSize(58);
    setCornerButtonEnabled(false);
    // The fixed cell (0, 0), the title of the hours.
    corner_ = new QLabel(this);
    corner_->setAlignment(Qt::AlignCenter);
    corner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    verticalHeader()->setMinimumWidth(40);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Seven rows tall, without room below the last.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The 22 must stay equal to the default section size set above: with 8 rows the data takes 7 *
    // 22 = 154 pixels. No scroll bar would make up for a height that is too small.
    setFixedHeight(horizontalHeader()->sizeHint().height() + (rows - 1) * 22 + 2 * frameWidth() + 4);
}

void TwdSlotGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    // corner_ is null until the constructor has made the label, and a layout pass may come before
    // that.
    if (corner_) corner_->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width(), horizontalHeader()->height());
}

void TwdSlotGrid::SetColumnEditor(int column, Editor kind) {
    if (column >= 0 && column < editors_.size()) editors_[column] = kind;
}

TwdSlotGrid::Editor TwdSlotGrid::ColumnEditor(int column) const { return editors_.value(column, Editor::Text); }

QString TwdSlotGrid::Cells(int column, int row) const {
    if (row == 0 && column == 0) return corner_->text();
    if (row == 0) {
        const QTableWidgetItem* h = horizontalHeaderItem(column - 1);
        return h ? h->text() : QString();
    }
    if (column == 0) {
        const QTableWidgetItem* h = verticalHeaderItem(row - 1);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* i = item(row - 1, column - 1);
    return i ? i->text() : QString();
}

void TwdSlotGrid::SetCells(int column, int row, const QString& text) {
    if (row == 0 && column == 0) {
        corner_->setText(text);
    } else if (row == 0) {
        setHorizontalHeaderItem(column - 1, new QTableWidgetItem(text));
    } else if (column == 0) {
        setVerticalHeaderItem(row - 1, new QTableWidgetItem(text));
    } else {
        QTableWidgetItem* i = item(row - 1, column - 1);
        // Cells get their item on the first write; until then Cells reads them as empty. Writing
        // here does not raise cellEditDone, which comes from the delegate alone.
        if (!i) setItem(row - 1, column - 1, i = new QTableWidgetItem);
        i->setText(text);
    }
}

void TwdSlotGrid::ClearData() {
    // Titles live in the header items and the corner label, so they survive this; a cell without
    // an item already reads as empty.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* i = item(r, c)) i->setText(QString());
}
