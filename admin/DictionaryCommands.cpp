/*
 * Builds a window's menu bar and tool bar and fills them menu by menu, in the order the add
 * methods are called. Each command is a single QAction; the node and view menus put that same
 * action on the tool bar, so both places share its text, state and handler.
 */
#include "admin/DictionaryCommands.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

namespace admin {

DictionaryCommands::DictionaryCommands(QWidget* window, QBoxLayout* layout) : window_(window) {
    MainMenu = new QMenuBar(window);
    layout->setMenuBar(MainMenu);
    DBTreeViewToolbar = new QToolBar(QStringLiteral("DBTreeView Toolbar"), window);
    DBTreeViewToolbar->setObjectName(QStringLiteral("DBTreeViewToolbar"));
    DBTreeViewToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Index 0 puts the bar above widgets the layout already holds.
    layout->insertWidget(0, DBTreeViewToolbar);
}

QAction* DictionaryCommands::add(QMenu* menu, const char* name, const QString& text, const Handler& handler) const {
    // The menu owns the action; window_ is the context, so the handler is disconnected when the
    // window is destroyed.
    QAction* a = menu->addAction(text, window_, handler);
    a->setObjectName(QLatin1String(name));
    return a;
}

void DictionaryCommands::addFileMenu(const Handler& exit) const {
    QMenu* file = MainMenu->addMenu(QStringLiteral("文件"));
    add(file, "bbExit", QStringLiteral("退出"), exit)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
}

void DictionaryCommands::addNodeMenu(const QString& title, const NodeCommands& nodes) const {
    QMenu* menu = MainMenu->addMenu(title);
    DBTreeViewToolbar->addAction(add(menu, "bsAddNode", QStringLiteral("添加项目"), nodes.add));
    // An empty handler leaves the command out of both the menu and the bar.
    if (nodes.addChild) DBTreeViewToolbar->addAction(add(menu, "bbAddChild", QStringLiteral("添加子项目"), nodes.addChild));
    DBTreeViewToolbar->addAction(add(menu, "bbRenameNode", QStringLiteral("重命名项目"), nodes.rename));
    DBTreeViewToolbar->addAction(add(menu, "bbDeleteNode", QStringLiteral("删除项目"), nodes.remove));
}

void DictionaryCommands::addViewMenu(QTreeWidget* tree, const Handler& refolded) const {
    QMenu* view = MainMenu->addMenu(QStringLiteral("视图"));
    // The handler outlives this call, so it holds copies of the tree pointer and of refolded.
    const auto fold = [tree, refolded](void (QTreeWidget::*how)()) {
        return [tree, refolded, how] {
            (tree->*how)();
            if (refolded) refolded();
        };
    };
    DBTreeViewToolbar->addSeparator();
    DBTreeViewToolbar->addAction(add(view, "bbFullExpand", QStringLiteral("全部展开"), fold(&QTreeWidget::expandAll)));
    DBTreeViewToolbar->addAction(add(view, "bbFullCollaps", QStringLiteral("全部收缩"), fold(&QTreeWidget::collapseAll)));
}

}  // namespace admin
