/*
 * Keeps the ICD-10 code dictionary: a tree of big kinds and nested kinds on the left, the codes of
 * the current node or of a search on the right. LoadKindTree reads both kind tables into the tree
 * and into Kinds, and a node leads back to its record through KindOf. The code lists go through
 * loadCodes, which keeps the query so that reloadCodes can run it again after an edit. Tree edits
 * rebuild the whole tree instead. In pick mode the same window also hands a chosen code back to
 * its caller.
 */
#include "admin/Tfm_ICD10.h"

#include "admin/DictionaryCommands.h"
#include "admin/Tfm_ICD10Edt.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/MessageBox.h"
#include "references/ReferenceGrid.h"
#include "references/ReferenceTree.h"
#include "references/Tfm_ICD10.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示");
// Common head of the code queries; a where clause and the order are appended to it. ID must stay
// in it, because changing and deleting a code find the row by that column.
const char* const Columns = "select ICD10, ICD10Name, ID, ICD10HeadPY from EMR_ICD10";

}  // namespace

Tfm_ICD10::Tfm_ICD10(QWidget* owner) : QDialog(owner) { build(); }

// picking_ is set in the initialiser list, since build() already reads it to decide whether the
// choose button is visible.
Tfm_ICD10::Tfm_ICD10(QWidget* owner, const QString& callerTitle) : QDialog(owner), picking_(true) {
    Q_UNUSED(callerTitle);  // the caller names itself; the window is the same
    build();
}

// The tree's change signal is connected before the code grid exists. That works because the tree
// stays empty until LoadKindTree, which therefore has to remain the last step.
void Tfm_ICD10::build() {
    setObjectName(QStringLiteral("fm_ICD10"));
    setWindowTitle(QStringLiteral("ICD_10编码"));
    resize(860, 560);
    auto* outer = new QVBoxLayout(this);
    const DictionaryCommands commands(this, outer);
    MainMenu = commands.MainMenu;
    DBTreeViewToolbar = commands.DBTreeViewToolbar;
    commands.addFileMenu([this] { reject(); });
    commands.addNodeMenu(QStringLiteral("编辑ICD10类"), {[this] { bsAddNodeClick(); }, [this] { bbAddChildClick(); },
                                                      [this] { bbRenameNodeClick(); }, [this] { bbDeleteNodeClick(); }});
    QMenu* codes = MainMenu->addMenu(QStringLiteral("编辑ICD10类信息"));
    commands.add(codes, "dxBarButton2", QStringLiteral("增加信息"), [this] { dxBarButton2Click(); });
    commands.add(codes, "dxBarButton6", QStringLiteral("修改信息"), [this] { dxBarButton6Click(); });
    commands.add(codes, "dxBarButton3", QStringLiteral("删除信息"), [this] { dxBarButton3Click(); });

    auto* split = new QSplitter(this);
    outer->addWidget(split, 1);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->header()->hide();
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &Tfm_ICD10::TreeView1Change);
    // Needs the tree, so it can only follow its creation; the view menu thus comes after the two
    // edit menus.
    commands.addViewMenu(TreeView1);
    auto* right = new QWidget(split);
    split->setStretchFactor(1, 1);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QHBoxLayout;
    column->addLayout(strip);
    // Adds a label and its search box to the strip and returns the box.
    auto edit = [&](const QString& label, const char* name) {
        strip->addWidget(new QLabel(label, right));
        auto* e = new QLineEdit(right);
        e->setObjectName(QLatin1String(name));
        strip->addWidget(e, 1);
        // Enter searches.
        connect(e, &QLineEdit::returnPressed, this, &Tfm_ICD10::SearchCodes);
        return e;
    };
    AdvEdit1 = edit(QStringLiteral("编码："), "AdvEdit1");
    AdvEdit2 = edit(QStringLiteral("名称："), "AdvEdit2");
    Button3 = new QPushButton(QStringLiteral("查询"), right);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Push buttons in a QDialog are auto-default, and Enter in a line edit would click one of
    // them. Turning this off on the three buttons leaves Enter to the search alone.
    Button3->setAutoDefault(false);
    strip->addWidget(Button3);
    connect(Button3, &QPushButton::clicked, this, &Tfm_ICD10::SearchCodes);
    DBGridEh1 = new ReferenceGrid(right, {QStringLiteral("ICD10"), QStringLiteral("ICD10Name"), QStringLiteral("ID")},
                                  {QStringLiteral("ICD10编码"), QStringLiteral("ICD10名称")});
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    column->addWidget(DBGridEh1, 1);
    // The connection is made in both modes, and the flag is tested at the time of the double
    // click; outside pick mode it does nothing.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] {
        if (picking_) suiButton1Click();
    });

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch();
    suiButton1 = new QPushButton(QStringLiteral("选  择"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton1->setAutoDefault(false);
    suiButton1->setVisible(picking_);
    buttons->addWidget(suiButton1);
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_ICD10::suiButton1Click);
    Button2 = new QPushButton(QStringLiteral("退  出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    buttons->addWidget(Button2);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    LoadKindTree();
}

// Works in two passes: the kinds are first gathered into rows and Kinds, then each big kind
// becomes a root and receives its kinds from the same rows. Pointers obtained from KindOf before
// this call are invalid after it, because Kinds is emptied.
void Tfm_ICD10::LoadKindTree() {
    TreeView1->clear();
    Kinds.clear();
    if (!DMod || !DMod->db) return;
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral("select * from EMR_ICD10kind"), true, {}, &ok);
    QList<ReferenceTree::Row> rows;
    // A failed query leaves ok false, so the loop is skipped and no kinds are listed; the big
    // kinds are still read afterwards.
    for (bool more = ok && q.first(); more && !q.eof(); more = q.next()) {
        TICD10kind k{q.field(QStringLiteral("id")).toString(),          q.field(QStringLiteral("parentid")).toString(),
                     q.field(QStringLiteral("KindName")).toString(),    q.field(QStringLiteral("kindheadpy")).toString(),
                     q.field(QStringLiteral("ICDRANGE")).toString(),    q.field(QStringLiteral("Bigkindcode")).toString()};
        rows << ReferenceTree::Row{k.id, k.parentid, k.KindName, k.Bigkindcode};
        Kinds << k;
    }
    DMod->db->Query(q, QStringLiteral("select * from EMR_ICD10BIGKIND"), true, {}, &ok);
    for (bool more = ok && q.first(); more && !q.eof(); more = q.next()) {
        auto* root = new QTreeWidgetItem(TreeView1, {q.field(QStringLiteral("BigKindName")).toString()});
        const QString code = q.field(QStringLiteral("BigKindCode")).toString();
        // The code is kept on the root because a big kind has no entry in Kinds; selecting,
        // editing and deleting it read the code from here.
        root->setData(0, BigKindRole, code);
        ReferenceTree::addGroupRows(TreeView1, root, rows, code);
    }
}

// Also null when the node's ID is not among the loaded kinds. The pointer leads into Kinds and
// holds until the next LoadKindTree.
const Tfm_ICD10::TICD10kind* Tfm_ICD10::KindOf(const QTreeWidgetItem* node) const {
    if (!node || !node->parent()) return nullptr;
    const QString id = node->data(0, KindRole).toString();
    for (const TICD10kind& k : Kinds)
        if (k.id == id) return &k;
    return nullptr;
}

// Counts the ancestors: a big kind is at 0, a kind directly below it at 1, a sub-kind at 2. A null
// node also gives 0, so callers test the node first.
int Tfm_ICD10::LevelOf(const QTreeWidgetItem* node) {
    int level = 0;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
    return level;
}

void Tfm_ICD10::TreeView1Change() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    // Without a current node the grid keeps its last list.
    if (!node) return;
    // A kind lists the codes filed under it, not those of kinds whose ID merely begins alike.
    if (const TICD10kind* kind = KindOf(node))
        loadCodes(QLatin1String(Columns) + QStringLiteral(" where KindID = ? order by ICD10"), {kind->id.toInt()});
    else
        loadCodes(QLatin1String(Columns) + QStringLiteral(" where BigKindCode = ? order by ICD10"),
                  {node->data(0, BigKindRole).toString()});
}

// Searches the whole code table, whatever node is current in the tree.
void Tfm_ICD10::SearchCodes() {
    // An empty box matches every row; the typed texts are bound, letter case aside.
    QStringList where;
    // Filled in step with the conditions, because the values are bound by position.
    QVariantList values;
    if (!AdvEdit1->text().isEmpty()) {
        where << ReferenceGrid::containsCondition(QStringLiteral("ICD10"));
        values << ReferenceGrid::containsValue(AdvEdit1->text());
    }
    // One text is looked for in both the name and the initials, so it is bound twice. The brackets
    // keep the "or" together: with A09 and cy typed the clause reads code and (name or initials),
    // with three values. Without them a match on the initials would ignore the code.
    if (!AdvEdit2->text().isEmpty()) {
        where << QStringLiteral("(%1 or %2)").arg(ReferenceGrid::containsCondition(QStringLiteral("ICD10Name")),
                                                  ReferenceGrid::containsCondition(QStringLiteral("ICD10HeadPY")));
        values << ReferenceGrid::containsValue(AdvEdit2->text()) << ReferenceGrid::containsValue(AdvEdit2->text());
    }
    loadCodes(QLatin1String(Columns) + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(" and ")) +
                  QStringLiteral(" order by ICD10"),
              values);
}

void Tfm_ICD10::loadCodes(const QString& sql, const QVariantList& values) {
    codesSql_ = sql;
    codesValues_ = values;
    DBGridEh1->load(sql, values);
}

// Runs the last list again, be it a node's or a search's. If nothing has been listed yet there is
// no query to repeat, and a newly added code is not shown until the user picks a node or searches.
void Tfm_ICD10::reloadCodes(const QString& id) {
    if (codesSql_.isEmpty()) return;
    DBGridEh1->load(codesSql_, codesValues_);
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        // current() reads from the current row, so the search moves the current cell down row by
        // row and simply stops on the match.
        DBGridEh1->setCurrentCell(r, 0);
        if (DBGridEh1->current(QStringLiteral("ID")) == id) return;
    }
    // A row that no longer fits the list leaves none current.
    DBGridEh1->setCurrentCell(-1, -1);
}

// An empty key adds a row, a filled one changes it. Level 0 stands for a big kind, whose key is
// its code; from level 1 on the key is a kind's ID.
void Tfm_ICD10::editTreeItem(const QString& bigKind, const QString& key, int level, const QString& parent) {
    Tfm_ICD10Edt dialog(this, bigKind, key, level, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    // The callers pass strings that live inside Kinds, which this call empties. After it, only
    // level and the dialog's SavedKey are used.
    LoadKindTree();
    // The row written is selected again.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        const bool isBig = !(*it)->parent();
        // The level decides which role is compared, because a big kind's code and a kind's ID come
        // from different tables and may read the same, such as 3 and 3.
        if ((level == 0) == isBig && (*it)->data(0, isBig ? BigKindRole : KindRole).toString() == dialog.SavedKey) {
            // Making the node current also fires TreeView1Change, which lists its codes.
            TreeView1->setCurrentItem(*it);
            break;
        }
    }
}

// Adds a sibling, so level and parent are those of the current node: beside a sub-kind at level 2
// under kind 7 the new row gets level 2 and parent 7. Beside a root it is a new big kind.
void Tfm_ICD10::bsAddNodeClick() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    if (const TICD10kind* kind = KindOf(node))
        editTreeItem(kind->Bigkindcode, QString(), LevelOf(node), kind->parentid);
    else if (!node->parent())
        editTreeItem(node->data(0, BigKindRole).toString(), QString(), 0, QStringLiteral("-1"));
}

// Goes one level deeper with the current kind as parent: on kind 7 at level 1 the child gets level
// 2 and parent 7. Directly below a big kind there is no parent kind, which is stored as -1.
void Tfm_ICD10::bbAddChildClick() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    if (const TICD10kind* kind = KindOf(node))
        editTreeItem(kind->Bigkindcode, QString(), LevelOf(node) + 1, kind->id);
    else if (!node->parent())
        editTreeItem(node->data(0, BigKindRole).toString(), QString(), 1, QStringLiteral("-1"));
}

// Passes the node's own key, so the dialog changes the stored row. A big kind is found by its code
// alone, hence the empty first argument.
void Tfm_ICD10::bbRenameNodeClick() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    if (const TICD10kind* kind = KindOf(node))
        editTreeItem(kind->Bigkindcode, kind->id, LevelOf(node), kind->parentid);
    else if (!node->parent())
        editTreeItem(QString(), node->data(0, BigKindRole).toString(), 0, QStringLiteral("-1"));
}

void Tfm_ICD10::bbDeleteNodeClick() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    // Refusing nodes with children keeps kinds from being left with a parent that no longer
    // exists. The test looks at the tree as last loaded.
    if (node->childCount() > 0) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("项目存在子结点，不允许删除!"));
    if (!DMod->ErrorBox.Confirm(kNotice, QStringLiteral("您是否真的要删除!"))) return;
    const TICD10kind* kind = KindOf(node);
    // A kind is deleted by its numeric ID, a root by its code, each from its own table. The
    // pointer into Kinds is still valid here, as nothing reloads the tree before the write.
    const bool ok = kind ? WriteAll(QStringLiteral("EMR_ICD10kind"), [&] {
        return Statements{{QStringLiteral("delete from EMR_ICD10kind where ID = ?"), {kind->id.toInt()}}};
    })
                         : WriteAll(QStringLiteral("EMR_ICD10BIGKIND"), [&] {
                               return Statements{{QStringLiteral("delete from EMR_ICD10BIGKIND where BIGKINDCODE = ?"),
                                                  {node->data(0, BigKindRole).toString()}}};
                           });
    // A node whose row could not be deleted stays; the codes under it stay either way.
    if (ok) delete node;
}

// An empty ID makes the dialog add a code. The new row becomes current only if it belongs to the
// list now shown.
void Tfm_ICD10::dxBarButton2Click() {
    Tfm_ICD10Edt dialog(this, QString());
    if (dialog.exec() == QDialog::Accepted) reloadCodes(dialog.SavedKey);
}

void Tfm_ICD10::dxBarButton6Click() {
    if (!DBGridEh1->hasCurrent())
        return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请先选择要修改的ICD类信息"));
    // The dialog gets just the ID and reads the row itself.
    Tfm_ICD10Edt dialog(this, DBGridEh1->current(QStringLiteral("ID")));
    // The list shows the row as saved, so that a delete asks about what is stored.
    if (dialog.exec() == QDialog::Accepted) reloadCodes(dialog.SavedKey);
}

void Tfm_ICD10::dxBarButton3Click() {
    if (!DBGridEh1->hasCurrent())
        return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请先选择要删除的ICD类信息"));
    // The leading :: reaches the global class of the same name, from the references header; inside
    // this namespace the plain name means this dialog.
    if (!ui::MessageBox::okCancel(kNotice, ::Tfm_ICD10::DeleteQuestion(DBGridEh1->current(QStringLiteral("ICD10")),
                                                          DBGridEh1->current(QStringLiteral("ICD10Name")))))
        return;
    const int id = DBGridEh1->current(QStringLiteral("ID")).toInt();
    // The row leaves the grid only after the delete succeeded, and without running the list's
    // query again.
    if (WriteAll(QStringLiteral("EMR_ICD10"), [&] {
            return Statements{{QStringLiteral("delete from EMR_ICD10 where ID = ?"), {id}}};
        }))
        DBGridEh1->removeRow(DBGridEh1->currentRow());
}

void Tfm_ICD10::suiButton1Click() {
    // Nothing is handed back without a row to take it from.
    if (!DBGridEh1->hasCurrent()) return;
    // Both results are set before accept(), so the caller finds them filled once the dialog has
    // closed.
    ChosenName = DBGridEh1->current(QStringLiteral("ICD10Name"));
    ChosenCode = DBGridEh1->current(QStringLiteral("ICD10"));
    accept();
}

}  // namespace admin
