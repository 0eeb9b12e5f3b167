/*
 * Manages a tree of directories and the medicine entries filed under them. The directory table is
 * read whole into dirs_, from which the tree is built; a command that changes a directory writes
 * first and then rebuilds the tree through LoadDirectories, naming the directory to select.
 * Choosing a node lists its entries, unless refresh_ is off because the tree itself is being
 * changed. A search covers the entries of all directories, and its result stays in the list until
 * a directory is listed again. Entries are added and modified in a separate dialog that is given
 * the current directory.
 */
#include "admin/Tfm_YaoPinList.h"

#include "admin/Duplicate.h"
#include "admin/Tfm_YaoPinListEdt.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/MessageBox.h"
#include "references/ReferenceGrid.h"
#include "references/Tfm_YaoPinList.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示");
// The same columns in the same order as the field list the constructor gives to DictionaryEditor.
const char* const Columns = "select Name_CN, ID, Content from EMR_YAOPINLIST";

// Two directories of one name under one parent could not be told apart.
bool siblingNamed(const QString& parent, const QString& name, const QString& except = QStringLiteral("-1")) {
    // True means the name is taken and the user has been told, so callers just return. A rename
    // passes its own id, so keeping the name is no clash. For a new directory the default -1
    // stands for no directory, as it does for the parent in bsAddNodeClick.
    return Duplicate::Refuse(kNotice, QStringLiteral("select id from EMR_YAOPINDIRLIST where paraid = ? and Dirname = ? and id <> ?"),
                             {parent, name, except.toInt()}, QStringLiteral("该目录名称已存在,请返回更改！"));
}

}  // namespace

Tfm_YaoPinList::Tfm_YaoPinList(QWidget* owner)
    : DictionaryEditor(owner, QStringLiteral("药品库管理"),
                       {QStringLiteral("Name_CN"), QStringLiteral("ID"), QStringLiteral("Content")},
                       {QStringLiteral("名  称")}, QStringLiteral("Content")) {
    setObjectName(QStringLiteral("fm_YaoPinList"));
    AdvEdit1 = addFilter(QStringLiteral("名称："), QStringLiteral("AdvEdit1"));
    AdvEdit2 = addFilter(QStringLiteral("内容："), QStringLiteral("AdvEdit2"));
    for (QLineEdit* e : {AdvEdit1, AdvEdit2}) connect(e, &QLineEdit::returnPressed, this, &Tfm_YaoPinList::SearchEntries);
    connect(Button3, &QPushButton::clicked, this, &Tfm_YaoPinList::SearchEntries);

    using E = Tfm_YaoPinList;
    QMenu* file = MainMenu->addMenu(QStringLiteral("文件"));
    command<E>(file, "bbExit", QStringLiteral("退出"), &E::reject)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    QMenu* dirs = MainMenu->addMenu(QStringLiteral("编辑药品类"));
    QAction* addNode = command<E>(dirs, "bsAddNode", QStringLiteral("添加项目"), &E::bsAddNodeClick);
    QAction* addChild = command<E>(dirs, "bbAddChild", QStringLiteral("添加子项目"), &E::bbAddChildClick);
    QAction* rename = command<E>(dirs, "bbRenameNode", QStringLiteral("重命名项目"), &E::bbRenameNodeClick);
    QAction* remove = command<E>(dirs, "bbDeleteNode", QStringLiteral("删除项目"), &E::bbDeleteNodeClick);
    QMenu* view = MainMenu->addMenu(QStringLiteral("视图"));
    QAction* expand = command<E>(view, "bbFullExpand", QStringLiteral("全部展开"), &E::bbFullExpandClick);
    QAction* collapse = command<E>(view, "bbFullCollaps", QStringLiteral("全部收缩"), &E::bbFullCollapsClick);
    QMenu* entries = MainMenu->addMenu(QStringLiteral("编辑药品信息"));
    command<E>(entries, "dxBarButton2", QStringLiteral("增加药品信息"), &E::dxBarButton2Click);
    command<E>(entries, "dxBarButton6", QStringLiteral("修改药品信息"), &E::dxBarButton6Click);
    command<E>(entries, "dxBarButton3", QStringLiteral("删除药品信息"), &E::dxBarButton3Click);
    DBTreeViewToolbar->addActions({addNode, addChild, rename, remove});
    DBTreeViewToolbar->addSeparator();
    DBTreeViewToolbar->addActions({expand, collapse});

    connect(dxDBTreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        if (refresh_) ListEntries();
    });
    LoadDirectories();
}

void Tfm_YaoPinList::LoadDirectories(const QString& select) {
    // Clearing the tree and choosing a node both emit currentItemChanged, which would list entries
    // while dirs_ still holds the old rows or the tree is half built. The flag holds that back,
    // and ListEntries runs once at the end.
    refresh_ = false;
    dxDBTreeView1->clear();
    dirs_ = ReferenceTree::load(QStringLiteral("select * from EMR_YAOPINDIRLIST order by thelevel, id"),
                                QStringLiteral("id"), QStringLiteral("paraid"), QStringLiteral("Dirname"),
                                QStringLiteral("theLevel"));
    // With rows 1 (parent -1), 2 (parent 1) and 7 (parent 3, which has no row) ids is {1, 2, 7}: 1
    // and 7 stand at the top and 2 under 1.
    QSet<QString> ids;
    for (const ReferenceTree::Row& d : dirs_) ids.insert(d.id);
    // A directory whose parent is no directory stands at the top.
    ReferenceTree::addRows(dxDBTreeView1, nullptr, dirs_, [&ids](const ReferenceTree::Row& d) { return !ids.contains(d.parent); });
    // The fallback when select is empty or not found in the tree. In an empty tree it is null, and
    // no directory is current.
    QTreeWidgetItem* current = dxDBTreeView1->topLevelItem(0);
    for (QTreeWidgetItemIterator it(dxDBTreeView1); *it && !select.isEmpty(); ++it)
        if ((*it)->data(0, ReferenceTree::IdRole).toString() == select) {
            current = *it;
            break;
        }
    dxDBTreeView1->setCurrentItem(current);
    refresh_ = true;
    ListEntries();
}

// Looks the node's id up in dirs_ because the add and rename commands need more than the node's
// text: the parent, and the level, which is carried in group. Without a current node the row has
// an empty id, which callers test.
ReferenceTree::Row Tfm_YaoPinList::CurrentDirectory() const {
    const QTreeWidgetItem* node = dxDBTreeView1->currentItem();
    if (!node) return {};
    const QString id = node->data(0, ReferenceTree::IdRole).toString();
    for (const ReferenceTree::Row& d : dirs_)
        if (d.id == id) return d;
    return {};
}

void Tfm_YaoPinList::ListEntries() {
    const QString id = CurrentDirectory().id;
    if (id.isEmpty()) {
        DBGridEh1->setRowCount(0);
        return;
    }
    // The leading :: picks the global class from references; inside this class the plain name
    // would mean admin's own. Its condition and its value belong together and must be used as a
    // pair.
    DBGridEh1->load(QLatin1String(Columns) + QStringLiteral(" where %1 order by ID").arg(::Tfm_YaoPinList::InDirectory()),
                    {::Tfm_YaoPinList::InDirectoryValue(id)});
}

void Tfm_YaoPinList::SearchEntries() {
    const QString name = AdvEdit1->text().trimmed(), content = AdvEdit2->text().trimmed();
    // With both filters blank the list stays as it is, and the whole table is not loaded.
    if (name.isEmpty() && content.isEmpty()) return;
    QStringList where;
    QVariantList values;
    if (!name.isEmpty()) {
        where << QStringLiteral("(%1 or %2 or %3)")
                     .arg(ReferenceGrid::containsCondition(QStringLiteral("name_cn")),
                          ReferenceGrid::containsCondition(QStringLiteral("name_cnpy")),
                          ReferenceGrid::containsCondition(QStringLiteral("name_cnpyall")));
        // The values follow the order of the conditions: a search by name and content gives three
        // name values and then the content.
        values << ReferenceGrid::containsValue(name) << ReferenceGrid::containsValue(name)
               << ReferenceGrid::containsValue(name);
    }
    if (!content.isEmpty()) {
        where << ReferenceGrid::containsCondition(QStringLiteral("content"));
        values << ReferenceGrid::containsValue(content);
    }
    DBGridEh1->load(QLatin1String(Columns) + QStringLiteral(" where ") + where.join(QStringLiteral(" and ")) +
                        QStringLiteral(" order by ID"),
                    values);
}

void Tfm_YaoPinList::bsAddNodeClick() {
    QString name;
    if (!askName(QStringLiteral("目录为:"), name)) return;
    // Beside the current directory; the first of an empty table stands at the top as well.
    const ReferenceTree::Row current = CurrentDirectory();
    // A sibling takes over parent and level: beside directory 5 with parent 2 and level 1, the new
    // row gets 2 and 1. With no directory yet they are -1 and 0, as toInt() of an empty text is 0.
    const int parent = current.id.isEmpty() ? -1 : current.parent.toInt();
    const int level = current.group.toInt();
    if (siblingNamed(QString::number(parent), name)) return;
    int id = 0;
    // The insert has four placeholders but three values are given: InsertNextKey supplies the key
    // as the first and returns it in id, by which the new directory is then selected.
    if (!InsertNextKey(QStringLiteral("EMR_YAOPINDIRLIST"), QStringLiteral("id"),
                       QStringLiteral("insert into EMR_YAOPINDIRLIST (id, paraid, theLevel, Dirname) values (?, ?, ?, ?)"),
                       {QString::number(parent), level, name}, &id))
        return;
    LoadDirectories(QString::number(id));
}

void Tfm_YaoPinList::bbAddChildClick() {
    const ReferenceTree::Row current = CurrentDirectory();
    if (current.id.isEmpty()) return;
    QString name;
    if (!askName(QStringLiteral("子目录为:"), name)) return;
    if (siblingNamed(current.id, name)) return;
    int id = 0;
    // Under directory 5 at level 1 the new row gets parent 5 and level 2.
    if (!InsertNextKey(QStringLiteral("EMR_YAOPINDIRLIST"), QStringLiteral("id"),
                       QStringLiteral("insert into EMR_YAOPINDIRLIST (id, paraid, theLevel, Dirname) values (?, ?, ?, ?)"),
                       {current.id, current.group.toInt() + 1, name}, &id))
        return;
    LoadDirectories(QString::number(id));
}

void Tfm_YaoPinList::bbRenameNodeClick() {
    const ReferenceTree::Row current = CurrentDirectory();
    if (current.id.isEmpty()) return;
    QString name = current.caption;
    if (!askName(QStringLiteral("目录为:"), name)) return;
    if (siblingNamed(current.parent, name, current.id)) return;
    if (!WriteAll(QStringLiteral("EMR_YAOPINDIRLIST"), [&] {
            return Statements{{QStringLiteral("update EMR_YAOPINDIRLIST set Dirname = ? where id = ?"), {name, current.id.toInt()}}};
        }))
        return;
    LoadDirectories(current.id);
}

void Tfm_YaoPinList::bbDeleteNodeClick() {
    QTreeWidgetItem* node = dxDBTreeView1->currentItem();
    if (!node) return;
    // Deleting a parent would leave its children pointing at a missing row, and LoadDirectories
    // would then show them at the top.
    if (node->childCount() > 0) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("项目存在子结点，不允许删除!"));
    if (!ui::MessageBox::okCancel(kNotice, QStringLiteral("确定删除结点") + node->text(0))) return;
    const int id = node->data(0, ReferenceTree::IdRole).toString().toInt();
    // The entries filed under it stay; a directory that could not be deleted stays listed.
    if (!WriteAll(QStringLiteral("EMR_YAOPINDIRLIST"), [&] {
            return Statements{{QStringLiteral("delete from EMR_YAOPINDIRLIST where id = ?"), {id}}};
        }))
        return;
    QTreeWidgetItem* parent = node->parent();
    // The parent's id is read before LoadDirectories clears the tree and deletes its nodes. A top
    // directory passes an empty text, and the first one is selected.
    LoadDirectories(parent ? parent->data(0, ReferenceTree::IdRole).toString() : QString());
}

void Tfm_YaoPinList::bbFullExpandClick() {
    // Keeps the tree's signals from listing entries during the change. The ListEntries at the end
    // also brings back the directory's own entries if a search result was showing.
    refresh_ = false;
    dxDBTreeView1->expandAll();
    refresh_ = true;
    ListEntries();
}

void Tfm_YaoPinList::bbFullCollapsClick() {
    refresh_ = false;
    dxDBTreeView1->collapseAll();
    refresh_ = true;
    ListEntries();
}

void Tfm_YaoPinList::dxBarButton2Click() {
    const QString dir = CurrentDirectory().id;
    if (dir.isEmpty()) return;
    Tfm_YaoPinListEdt dialog(this, QString(), dir);
    if (dialog.exec() == QDialog::Accepted) ListEntries();
}

void Tfm_YaoPinList::dxBarButton6Click() {
    const QString dir = CurrentDirectory().id;
    if (dir.isEmpty() || !DBGridEh1->hasCurrent()) return;
    Tfm_YaoPinListEdt dialog(this, DBGridEh1->current(QStringLiteral("ID")), dir);
    if (dialog.exec() == QDialog::Accepted) ListEntries();
}

void Tfm_YaoPinList::dxBarButton3Click() {
    if (!DBGridEh1->hasCurrent()) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请先选择要删除的记录"));
    if (!ui::MessageBox::okCancel(kNotice, QStringLiteral("确定删除") + DBGridEh1->current(QStringLiteral("Name_CN")))) return;
    const int id = DBGridEh1->current(QStringLiteral("ID")).toInt();
    // The row is taken out after a successful delete and the list is not loaded again, so a search
    // result stays on show.
    if (WriteAll(QStringLiteral("EMR_YAOPINLIST"), [&] {
            return Statements{{QStringLiteral("delete from EMR_YAOPINLIST where id = ?"), {id}}};
        }))
        DBGridEh1->removeRow(DBGridEh1->currentRow());
}

}  // namespace admin
