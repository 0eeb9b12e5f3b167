#pragma once
// What the drug and treatment-plan edit dialogs share: the entry's fields in a form, its
// text below them, and the button row from "保  存" to "退  出". The question on leaving
// with typed changes names the entry by its name field.

#include "admin/EditingDialog.h"

#include <functional>

class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSize;
class QVBoxLayout;

namespace admin {

class DictionaryEntryEditor : public EditingDialog {
    Q_OBJECT
public:
    void Button1Click();  // 保  存
    void Button2Click();  // 退  出

    QLineEdit* DBAdvEdit1 = nullptr;  // the entry's name
    QPlainTextEdit* DBMemo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    DictionaryEntryEditor(QWidget* owner, const QString& name, const QString& caption, const QSize& size);

    // A line of the form, in the order the fields are tabbed through.
    QLineEdit* addLineField(const QString& label, const QString& name, int maxLength);
    QFormLayout* Form = nullptr;
    // The text and the buttons, after the form's fields: 保  存, what `between` adds, 退  出.
    void addTextAndButtons(const std::function<void(QHBoxLayout* row)>& between = {});

    QString ChangesName() const override;

private:
    QVBoxLayout* column_ = nullptr;
};

}  // namespace admin
