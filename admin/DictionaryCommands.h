#pragma once
// The menu bar and the tool bar "DBTreeView Toolbar" of the administration's dictionaries
// (ICD-10 codes, drugs, treatment plans): every command is named, so tests and scripts
// find it, and the tree's commands stand on the bar too.

#include <QString>
#include <functional>

class QAction;
class QBoxLayout;
class QMenu;
class QMenuBar;
class QToolBar;
class QTreeWidget;
class QWidget;

namespace admin {

class DictionaryCommands {
public:
    using Handler = std::function<void()>;
    // The menu bar becomes the layout's; the tool bar goes to the top of the layout.
    DictionaryCommands(QWidget* window, QBoxLayout* layout);

    QMenuBar* MainMenu;
    QToolBar* DBTreeViewToolbar;

    QAction* add(QMenu* menu, const char* name, const QString& text, const Handler& handler) const;
    // "文件" with "退出" (Alt+X).
    void addFileMenu(const Handler& exit) const;
    // The tree's items, also on the bar: 添加项目, 添加子项目 (where the tree has levels),
    // 重命名项目 and 删除项目.
    struct NodeCommands {
        Handler add, addChild, rename, remove;
    };
    void addNodeMenu(const QString& title, const NodeCommands& nodes) const;
    // "视图": 全部展开 and 全部收缩 of the tree, then `refolded`; on the bar after a separator.
    void addViewMenu(QTreeWidget* tree, const Handler& refolded = {}) const;

private:
    QWidget* window_;
};

}  // namespace admin
