/*
 * Lays out an edit dialog from top to bottom: form, text, buttons. A derived dialog adds its line
 * fields and then calls addTextAndButtons; saving and leaving run through SaveChanges and reject
 * of EditingDialog.
 */
#include "admin/DictionaryEntryEditor.h"

#include "platform/ui/RowButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

DictionaryEntryEditor::DictionaryEntryEditor(QWidget* owner, const QString& name, const QString& caption,
                                             const QSize& size)
    : EditingDialog(owner) {
    setObjectName(name);
    setWindowTitle(caption);
    resize(size);
    column_ = new QVBoxLayout(this);
    Form = new QFormLayout;
    column_->addLayout(Form);
}

QLineEdit* DictionaryEntryEditor::addLineField(const QString& label, const QString& name, int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    Form->addRow(label, edit);
    return edit;
}

void DictionaryEntryEditor::addTextAndButtons(const std::function<void(QHBoxLayout* row)>& between) {
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stretch 1 gives the spare height to the text, not to the form.
    column_->addWidget(DBMemo1, 1);
    auto* buttons = new QHBoxLayout;
    column_->addLayout(buttons);
    buttons->addStretch();
    Button1 = ui::rowButton(buttons, this, "Button1", QStringLiteral("保  存"), &DictionaryEntryEditor::Button1Click);
    if (between) between(buttons);
    Button2 = ui::rowButton(buttons, this, "Button2", QStringLiteral("退  出"), &DictionaryEntryEditor::Button2Click);
}

QString DictionaryEntryEditor::ChangesName() const {
    // DBAdvEdit1 stays null until a derived dialog sets it; without a field, or with a blank one,
    // the window title stands in.
    const QString name = DBAdvEdit1 ? DBAdvEdit1->text().trimmed() : QString();
    return name.isEmpty() ? windowTitle() : name;
}

// Whether the dialog closes after saving is up to SaveChanges.
void DictionaryEntryEditor::Button1Click() { SaveChanges(); }

// The inherited reject asks about unsaved changes first.
void DictionaryEntryEditor::Button2Click() { reject(); }

}  // namespace admin
