/*
 * Lays out the dialog that the reference libraries derive from and connects what they have in
 * common. A change of the grid's current cell runs showText, which copies one named field of the
 * row into the text box, so loading the grid or moving in it refreshes the text. The search button
 * is created here but connected to nothing in this class.
 */
#include "references/ReferenceViewer.h"

#include "references/ReferenceGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

ReferenceViewer::ReferenceViewer(QWidget* owner, const QString& caption, const QStringList& fields,
                                 const QStringList& titles, const QString& textField)
    : QDialog(owner), textField_(textField) {
    setWindowTitle(caption);
    resize(760, 520);
    auto* outer = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    outer->addWidget(split, 1);
    auto* leftPanel = new QWidget(split);
    left_ = new QVBoxLayout(leftPanel);
    left_->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(leftPanel);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->header()->hide();
    left_->addWidget(TreeView1);
    auto* right = new QWidget(split);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    filters_ = new QHBoxLayout;
    suiButton2 = new QPushButton(QStringLiteral("查 询"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    // The button goes in first and must stay last in this row, because addFilter finds its insert
    // position by counting back from the end.
    filters_->addWidget(suiButton2);
    layout->addLayout(filters_);
    DBGrid1 = new ReferenceGrid(this, fields, titles);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    layout->addWidget(DBMemo1, 1);
    auto* buttons = new QHBoxLayout;
    suiButton3 = new QPushButton(QStringLiteral("复  制"), this);
    suiButton3->setObjectName(QStringLiteral("suiButton3"));
    suiButton1 = new QPushButton(QStringLiteral("退  出"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    buttons->addStretch();
    buttons->addWidget(suiButton3);
    buttons->addWidget(suiButton1);
    outer->addLayout(buttons);
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, &ReferenceViewer::showText);
    connect(suiButton3, &QPushButton::clicked, this, &ReferenceViewer::suiButton3Click);
    connect(suiButton1, &QPushButton::clicked, this, &ReferenceViewer::suiButton1Click);
}

QLineEdit* ReferenceViewer::addFilter(const QString& label, const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // With the button alone the count is 1, so the label goes to 0 and the edit to 1, pushing the
    // button to 2. The next filter starts at 2, so filters stand in the order they were added.
    const int at = filters_->count() - 1;  // before "查 询"
    filters_->insertWidget(at, new QLabel(label, this));
    filters_->insertWidget(at + 1, edit);
    return edit;
}

// With no current row the grid returns an empty string, which clears the box.
void ReferenceViewer::showText() { DBMemo1->setPlainText(DBGrid1->current(textField_)); }

void ReferenceViewer::suiButton3Click() {
    // Qt's selectedText separates paragraphs with U+2029 instead of a line feed; without the
    // replacement other programs could receive the lines run together.
    QApplication::clipboard()->setText(DBMemo1->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'));
}

void ReferenceViewer::suiButton1Click() { reject(); }
