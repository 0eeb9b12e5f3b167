/*
 * Turns a reference viewer into an editor's window: it adds the command bars to the viewer's
 * layout, takes over its tree, grid and buttons under further names, and gives the copy button a
 * handler of its own.
 */
#include "admin/DictionaryEditor.h"

#include "core/TDMod.h"
#include "platform/ui/MessageBox.h"
#include "references/ReferenceGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace admin {

// The base constructor must have set a QVBoxLayout before commands_ is built, because the cast is
// not checked.
DictionaryEditor::DictionaryEditor(QWidget* owner, const QString& caption, const QStringList& fields,
                                   const QStringList& titles, const QString& textField)
    : ReferenceViewer(owner, caption, fields, titles, textField),
      commands_(this, static_cast<QVBoxLayout*>(layout())) {
    MainMenu = commands_.MainMenu;
    DBTreeViewToolbar = commands_.DBTreeViewToolbar;
    dxDBTreeView1 = TreeView1;
    dxDBTreeView1->setObjectName(QStringLiteral("dxDBTreeView1"));
    DBGridEh1 = DBGrid1;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    Button1 = suiButton3;
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = suiButton1;
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = suiButton2;
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setText(QStringLiteral("查询"));
    // In a QDialog, Enter can press an auto-default button.
    for (QPushButton* b : {Button1, Button2, Button3}) b->setAutoDefault(false);
    // Copying here confirms what went to the clipboard.
    disconnect(Button1, nullptr, this, nullptr);
    connect(Button1, &QPushButton::clicked, this, &DictionaryEditor::Button1Click);
}

bool DictionaryEditor::askName(const QString& instruction, QString& name) const {
    if (!ui::MessageBox::input(windowTitle(), instruction, name)) return false;
    // Trimmed in place, so the caller's string changes even when the result is false.
    name = name.trimmed();
    return !name.isEmpty();
}

void DictionaryEditor::Button1Click() {
    // Qt marks line ends in selectedText with a paragraph separator; newlines keep the lines apart
    // when pasted elsewhere.
    const QString selected = DBMemo1->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (selected.trimmed().isEmpty()) return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(selected);
    // setText reports no failure, so the text is read back.
    if (clipboard->text() != selected) return DMod->ErrorBox.ShowError(QStringLiteral("错误"), QStringLiteral("无法写入剪贴板"));
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示"), QStringLiteral("复制成功"));
}

}  // namespace admin
