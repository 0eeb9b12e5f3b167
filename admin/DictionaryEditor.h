#pragma once
// What the drug and treatment-plan editors add to the shape of the reference viewers: a
// menu bar and the tool bar "DBTreeView Toolbar" for their commands, a question for a
// name, and "复  制" confirming with "复制成功".

#include "admin/DictionaryCommands.h"
#include "references/ReferenceViewer.h"

#include <QString>

namespace admin {


class DictionaryEditor : public ReferenceViewer {
    Q_OBJECT
public:
    void Button1Click();  // 复  制

    QMenuBar* MainMenu;
    QToolBar* DBTreeViewToolbar;
    QTreeWidget* dxDBTreeView1;  // the viewer's tree, grid and buttons by the editors' names
    ReferenceGrid* DBGridEh1;
    QPushButton* Button1;  // 复  制
    QPushButton* Button2;  // 退  出
    QPushButton* Button3;  // 查询

protected:
    DictionaryEditor(QWidget* owner, const QString& caption, const QStringList& fields, const QStringList& titles,
                     const QString& textField);
    template <class Editor>
    QAction* command(QMenu* menu, const char* name, const QString& text, void (Editor::*handler)()) {
        return commands_.add(menu, name, text, [this, handler] { (static_cast<Editor*>(this)->*handler)(); });
    }
    const DictionaryCommands& commands() const { return commands_; }
    // The name for a new or renamed row, trimmed; false when cancelled or left blank.
    bool askName(const QString& instruction, QString& name) const;

private:
    DictionaryCommands commands_;
};

}  // namespace admin
