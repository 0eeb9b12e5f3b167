// The main window's panels "选择典型病例" (typical cases and their data groups) and "调用数据组"
// (the data groups of the open record's stay). The active record page's document does the
// XML work; these flows choose, show, insert and store.

#include "doctor/Tfm_main.h"

#include "core/TDMod.h"
#include "platform/ui/RadioGroup.h"
#include "doctor/PanelRows.h"
#include "doctor/PatientRecordTree.h"
#include "document/TDoc.h"
#include "document/Tfm_datagroupsx.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "references/ReferenceGrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using panels::userDepartment;
using panels::userName;

// Stored texts end with a "," that is never shown.
QString shown(const QString& stored) { return stored.isEmpty() ? stored : stored.chopped(1); }
// What a memo saves: its text with the ",", or nothing for a memo of blanks.
QString toStore(const QPlainTextEdit* memo) {
    // A memo holding "abc" is stored as "abc,", and shown() turns that back into "abc". A memo of
    // blanks gives an empty text, which the save flows take as emptying the group: they remove its
    // node after saving. Blanks around real text are kept.
    const QString text = memo->toPlainText();
    return text.trimmed().isEmpty() ? QString() : text + QLatin1Char(',');
}

// What the id means depends on the level: a root of tvlocal gives the case number, while its
// children and the roots of tv_datagroup give a data group id.
QString idOf(const QTreeWidgetItem* node) { return node->data(0, Qt::UserRole).toString(); }

void success(const QString& text) { DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), text); }

QTreeWidget* panelTree(QWidget* parent, const QString& name) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click puts content into the record, so it must not fold or unfold the node as well.
    tree->setExpandsOnDoubleClick(false);
    return tree;
}

QPushButton* button(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons inside a dialog are auto-default unless told otherwise, and Enter in one of the
    // search fields could then press one.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

}  // namespace

// The panel AdvToolPanel4, the button group rglx and the search field AdvEdit2 must exist before
// this runs, since they are used as parent and signal senders.
QTreeWidget* Tfm_main::buildTypicalCaseTree() {
    tvlocal = panelTree(AdvToolPanel4, QStringLiteral("tvlocal"));
    // Several cases can be marked together, so that N10 and N11 change the scope of them all in
    // one go.
    tvlocal->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvlocal->setContextMenuPolicy(Qt::CustomContextMenu);
    pmdatagroup = new QMenu(this);
    pmdatagroup->setObjectName(QStringLiteral("pmdatagroup"));
    N10 = pmdatagroup->addAction(QStringLiteral("设为专科模板"));
    N10->setObjectName(QStringLiteral("N10"));
    N11 = pmdatagroup->addAction(QStringLiteral("设为个人模板"));
    N11->setObjectName(QStringLiteral("N11"));
    // The position arrives in the viewport's coordinates, so it is mapped from the viewport and
    // not from the tree widget.
    connect(tvlocal, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmdatagroup->popup(tvlocal->viewport()->mapToGlobal(at)); });
    // The clicked item is not passed on; the handlers read currentItem() instead. On a double
    // click Qt sends itemClicked first, so tvlocalClick has already filled a case's children when
    // tvlocalDblClick runs.
    connect(tvlocal, &QTreeWidget::itemClicked, this, [this] { tvlocalClick(); });
    connect(tvlocal, &QTreeWidget::itemDoubleClicked, this, [this] { tvlocalDblClick(); });
    connect(N10, &QAction::triggered, this, &Tfm_main::N10Click);
    connect(N11, &QAction::triggered, this, &Tfm_main::N11Click);
    connect(rglx, &QButtonGroup::idClicked, this, [this] { rglxClick(); });
    connect(AdvEdit2, &QLineEdit::textChanged, this, [this] { AdvEdit2Change(); });
    return tvlocal;
}

// AdvToolPanel3 must exist, as it becomes the tree's parent.
QTreeWidget* Tfm_main::buildDataGroupTree() {
    tv_datagroup = panelTree(AdvToolPanel3, QStringLiteral("tv_datagroup"));
    connect(tv_datagroup, &QTreeWidget::itemClicked, this, [this] { tv_datagroupClick(); });
    connect(tv_datagroup, &QTreeWidget::itemDoubleClicked, this, [this] { tv_datagroupDblClick(); });
    return tv_datagroup;
}

void Tfm_main::buildDataGroupButtons(QVBoxLayout* typicalCases, QVBoxLayout* dataGroups) {
    auto* row = new QHBoxLayout;
    btn_save = button(AdvToolPanel4, row, "btn_save", QStringLiteral("保存"));
    btn_clear = button(AdvToolPanel4, row, "btn_clear", QStringLiteral("重填"));
    typicalCases->addLayout(row);
    agb_alter = new QPushButton(QStringLiteral("修改典型病例属性"), AdvToolPanel4);
    agb_alter->setObjectName(QStringLiteral("agb_alter"));
    agb_alter->setAutoDefault(false);
    typicalCases->addWidget(agb_alter);
    // The first row already belongs to the typical-case column through addLayout, so the variable
    // can be reused for the second panel's row.
    row = new QHBoxLayout;
    agb_save = button(AdvToolPanel3, row, "agb_save", QStringLiteral("保存"));
    agb_clear = button(AdvToolPanel3, row, "agb_clear", QStringLiteral("重填"));
    agb_saveas = button(AdvToolPanel3, row, "agb_saveas", QStringLiteral("存为典型病例"));
    dataGroups->addLayout(row);
    connect(btn_save, &QPushButton::clicked, this, &Tfm_main::btn_saveClick);
    connect(btn_clear, &QPushButton::clicked, this, &Tfm_main::btn_clearClick);
    connect(agb_alter, &QPushButton::clicked, this, &Tfm_main::agb_alterClick);
    connect(agb_save, &QPushButton::clicked, this, &Tfm_main::agb_saveClick);
    connect(agb_clear, &QPushButton::clicked, this, &Tfm_main::agb_clearClick);
    connect(agb_saveas, &QPushButton::clicked, this, &Tfm_main::agb_saveasClick);
}

// Called again after the lists change, because the active page may be a different one by then. The
// editor gets the trees as well as the page, and without an editor nothing happens.
void Tfm_main::handTrees() {
    if (!edit_) return;
    edit_->SetTypicalCaseTree(tvlocal);
    edit_->SetDataGroupTree(tv_datagroup);
    if (Tfm_EditSub* page = edit_->ActivePage()) {
        page->SetTypicalCaseTree(tvlocal);
        page->SetDataGroupTree(tv_datagroup);
    }
}

// Gives -1 when no button is checked. LoadTypicalCases lists cases for 0 and 1 only, so -1 and the
// web kind 2 both leave the tree empty.
int Tfm_main::chosenKind() const { return rglx->checkedId(); }

QString Tfm_main::TypicalCaseName(const QTreeWidgetItem* root) {
    const QString text = root->text(0);
    // Undoes the root text built in LoadTypicalCases: "abc(通用)" gives "abc". A text without a
    // bracket is returned whole. The two places must keep the same format, since the name found
    // here is used to look the case up in the database.
    const qsizetype open = text.indexOf(QLatin1Char('('));
    return open < 0 ? text : text.left(open);
}

// --- typical cases ---

void Tfm_main::LoadTypicalCases(const QString& department, int kind) {
    // A case can be made what the list does not show.
    N10->setVisible(kind != 1);
    N11->setVisible(kind != 0);
    tvlocal->setUpdatesEnabled(false);
    // Deletes the nodes with their children, so no node pointer taken before a reload may be used
    // after it.
    tvlocal->clear();
    if (kind == 0 || kind == 1) {
        QString sql = QStringLiteral(
            "select datagroupmbbh, datagroupmbname, datagroupmbsex from EMR_DataGroupMB"
            " where datagroupmbkind = ? and datagroupmbkeshiname = ? and (datagroupmbsex = ? or datagroupmbsex = ?)");
        // The values follow the order of the question marks. A case is listed when it is marked
        // "通用" or made for the current patient's sex. For personal cases the owner's name is
        // appended last, matching the condition added last.
        QVariantList values{kind, department, QStringLiteral("通用"), DMod ? DMod->Sex : QString()};
        if (kind == 0) {
            sql += QStringLiteral(" and datagroupmbpeoplename = ?");
            values << userName();
        }
        static const QIcon picture = PatientRecordTree::ImageIcon(PatientRecordTree::DocumentImage);
        db::Query q;
        if (panels::rows(q, sql + QStringLiteral(" order by datagroupmbbh"), values)) {
            for (q.first(); !q.eof(); q.next()) {
                // The bracketed sex is there for the reader and is cut off again by
                // TypicalCaseName.
                auto* root = new QTreeWidgetItem(
                    tvlocal, QStringList{q.field(QStringLiteral("datagroupmbname")).toString() + QLatin1Char('(') +
                                         q.field(QStringLiteral("datagroupmbsex")).toString() + QLatin1Char(')')});
                // The case number tells apart cases that share a name; setSelectedCasesScope
                // updates by it.
                root->setData(0, Qt::UserRole, q.field(QStringLiteral("datagroupmbbh")).toString());
                root->setData(0, PatientRecordTree::ImageRole, PatientRecordTree::DocumentImage);
                root->setIcon(0, picture);
            }
        }
    }
    tvlocal->setUpdatesEnabled(true);
    handTrees();
}

void Tfm_main::rglxClick() { LoadTypicalCases(userDepartment(), chosenKind()); }

void Tfm_main::AdvEdit2Change() { FindTypicalCases(AdvEdit2->text(), tvlocal); }

void Tfm_main::FindTypicalCases(const QString& text, QTreeWidget* tree) {
    tree->collapseAll();
    // An emptied search field only folds the tree. The selection left by the last search stays.
    if (text.isEmpty()) return;
    // Hits are shown by selecting them, so the hits of the previous text have to go first.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setSelected(false);
    db::Query q;
    if (!panels::rows(q,
              QStringLiteral("select datagroupmbname from EMR_DataGroupMB where %1 or %2")
                  .arg(ReferenceGrid::containsCondition(QStringLiteral("datagroupmbname")),
                       ReferenceGrid::containsCondition(QStringLiteral("datagroupmbnamepy"))),
              {ReferenceGrid::containsValue(text), ReferenceGrid::containsValue(text)}))
        return;
    // The query is not limited by kind or department, so it can return cases the tree does not
    // list. These match no root and are passed over.
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.field(QStringLiteral("datagroupmbname")).toString();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (TypicalCaseName(tree->topLevelItem(i)) != name) continue;
            tree->topLevelItem(i)->setSelected(true);
            // One returned row selects one root at most, the first with that name.
            break;
        }
    }
}

void Tfm_main::tvlocalClick() {
    QTreeWidgetItem* node = tvlocal->currentItem();
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    // In extended selection a Ctrl+click can deselect the item and still leave it current; such a
    // click loads nothing.
    if (!node || !node->isSelected() || !page) return;
    // The tree is two levels deep, so the parent of a child, or the node itself, is the case.
    QTreeWidgetItem* root = node->parent() ? node->parent() : node;
    const QString name = TypicalCaseName(root);
    const int kind = chosenKind();
    TDoc* doc = page->Doc();
    // Puts the case's groups into the document, where the memo text below is read from. The saved
    // case is loaded on each click, so edits left unsaved in the memo do not come back.
    doc->LoadTypicalCaseDataGroups(name, kind, userDepartment());
    if (node->parent()) {
        datagroupmemo->setPlainText(shown(doc->GetDataGroupText(idOf(node))));
    } else if (root->childCount() == 0) {
        LoadTypicalCaseGroups(root, name, userDepartment(), kind);
        LoadTypicalCaseIntoDocument(name, kind, userDepartment());
    }
}

void Tfm_main::LoadTypicalCaseGroups(QTreeWidgetItem* caseNode, const QString& name, const QString& department,
                                     int kind) {
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    if (!page) return;
    db::Query q;
    // Only groups marked as in use are offered, and the children appear in the order this query
    // returns them.
    if (!panels::rows(q, QStringLiteral("select EMR_DataGroupID, EMR_DataGroup from Emr_DataGroup where IsUse = 1"), {}))
        return;
    TDoc* doc = page->Doc();
    if (!doc->LoadTypicalCaseDataGroups(name, kind, department)) return;
    for (q.first(); !q.eof(); q.next()) {
        const QString id = q.field(QStringLiteral("EMR_DataGroupID")).toString().trimmed();
        // A group the case has no text for gets no node. SaveTypicalCaseGroup keeps to this by
        // deleting the node of a group that was saved empty.
        if (doc->GetDataGroupText(id).isEmpty()) continue;
        auto* child = new QTreeWidgetItem(caseNode, QStringList{q.field(QStringLiteral("EMR_DataGroup")).toString()});
        child->setData(0, Qt::UserRole, id);
    }
}

// Fills the document's header and groups from the stored case. False means there is no active
// page, no such case, or the groups could not be loaded; in the first two cases the document has
// not been changed.
bool Tfm_main::LoadTypicalCaseIntoDocument(const QString& name, int kind, const QString& department) {
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    if (!page) return false;
    db::Query q;
    if (!panels::rows(q,
              QStringLiteral("select * from EMR_DataGroupMB where datagroupmbname = ? and datagroupmbkind = ?"
                             " and datagroupmbkeshiname = ?"),
              {name, kind, department}) ||
        q.recordCount() == 0)
        return false;
    TDoc* doc = page->Doc();
    // The word struct is required: the member DataGroupInfo hides the type of the same name. As h
    // is a reference, the assignments below write straight into the document.
    struct TDoc::DataGroupInfo& h = doc->DataGroupInfo;
    h.keshiname = q.field(QStringLiteral("datagroupmbkeshiname")).toString();
    h.sex = q.field(QStringLiteral("datagroupmbsex")).toString();
    h.mbname = q.field(QStringLiteral("datagroupmbname")).toString();
    h.mbkind = q.field(QStringLiteral("datagroupmbkind")).toInt();
    h.mbnamepy = q.field(QStringLiteral("datagroupmbnamepy")).toString();
    h.peoplename = q.field(QStringLiteral("datagroupmbpeoplename")).toString();
    h.hospitalname = q.field(QStringLiteral("datagroupmbhospitalname")).toString();
    return doc->LoadTypicalCaseDataGroups(name, kind, department);
}

void Tfm_main::tvlocalDblClick() {
    QTreeWidgetItem* node = tvlocal->currentItem();
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    // A click may show a case on a page that is read-only, but putting content into it needs an
    // editable one.
    if (!node || !page || !edit_->ActiveEditable()) return;
    TDoc* doc = page->Doc();
    richtext::PageView& body = *page->SRichViewEdit1;
    QTreeWidgetItem* root = node->parent() ? node->parent() : node;
    const QString name = TypicalCaseName(root);
    const int kind = chosenKind();
    const QString department = userDepartment();
    QStringList ids;
    if (node->parent()) {
        const QString id = idOf(node);
        // The answer is left in doc->HasDataGroupElement, which must be read before the next
        // search.
        doc->FindDataGroupElement(body, id);
        if (!doc->HasDataGroupElement) {
            // The record has no element to fill for this group, so its text is inserted into the
            // body without the stored trailing ",".
            if (doc->LoadTypicalCaseDataGroups(name, kind, department))
                body.insertText(shown(doc->GetDataGroupText(id)));
            return;
        }
        ids << id;
    } else {
        // For a whole case, only the groups that have an element in the record are collected. With
        // children 3, 5 and 9 and elements for 3 and 9, ids becomes {3, 9} and group 5 is left
        // out.
        for (int i = 0; i < root->childCount(); ++i) {
            const QString id = idOf(root->child(i));
            doc->FindDataGroupElement(body, id);
            if (doc->HasDataGroupElement) ids << id;
        }
    }
    if (!doc->LoadTypicalCaseDataGroups(name, kind, department)) return;
    // Only a case node can get here with no ids, since a child node has either returned above or
    // added its own. With no element to fill, the page's data-group tables are filled instead.
    if (ids.isEmpty()) {
        page->FillDataGroupTables(true);
        return;
    }
    // Must come after the load and before the fill: the load brings in the case's groups, and this
    // cuts them down to those chosen, so that FillElements leaves other elements alone.
    doc->KeepDataGroups(ids);
    doc->FillElements(body);
}

void Tfm_main::btn_saveClick() { SaveTypicalCaseGroup(toStore(datagroupmemo)); }

void Tfm_main::SaveTypicalCaseGroup(const QString& text) {
    QTreeWidgetItem* node = tvlocal->currentItem();
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    // A case itself has no text to save, so the current node must be a selected child.
    if (!node || !node->isSelected() || !node->parent() || !page) return;
    const QString name = TypicalCaseName(node->parent());
    const int kind = chosenKind();
    // The case's own header and groups, whatever the document held since the click.
    if (!LoadTypicalCaseIntoDocument(name, kind, userDepartment())) return;
    // Set after the reload above, which would otherwise replace the new text with the stored one.
    // The case is then saved with its other groups as they were.
    page->Doc()->SetDataGroupText(idOf(node), text);
    if (page->SaveTypicalCase(name, kind, userDepartment()) != 1) return;
    success(QStringLiteral("操作成功！"));
    // The pointer is still good here because the list has not been reloaded since it was read.
    if (text.isEmpty()) delete node;
}

void Tfm_main::btn_clearClick() { datagroupmemo->clear(); }

void Tfm_main::agb_alterClick() {
    QTreeWidgetItem* node = tvlocal->currentItem();
    QTreeWidgetItem* root = node ? (node->parent() ? node->parent() : node) : nullptr;
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    // The test for a null node comes first, so root is not null when its children are counted. A
    // case without children is refused like no selection at all.
    if (!node || !node->isSelected() || root->childCount() == 0 || !page) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("未选中任何典型病例！"));
        return;
    }
    const QString name = TypicalCaseName(root);
    const int kind = chosenKind();
    if (!LoadTypicalCaseIntoDocument(name, kind, userDepartment())) return;
    TDoc* doc = page->Doc();
    // A copy, taken before the dialog is handed the document, so the fields below are filled from
    // the stored header whatever happens to the document's own.
    const struct TDoc::DataGroupInfo stored = doc->DataGroupInfo;
    Tfm_datagroupsx properties(nullptr, doc);
    properties.EditExisting = true;
    properties.adv_mbname->setText(stored.mbname);
    // The combo box is looked up by the user's department number. If it is not in the list,
    // findData gives -1 and nothing is selected.
    properties.dblkcbb->setCurrentIndex(properties.dblkcbb->findData(DMod->person.KBBH));
    properties.rglx->SetItemIndex(stored.mbkind);
    // The sex is stored as text, so the choice is found by its caption. When none of the three
    // matches, the dialog's initial choice stays.
    for (int i = 0; i < 3; ++i)
        if (properties.rg->ItemText(i) == stored.sex) properties.rg->SetItemIndex(i);
    properties.adv_peoplename->setText(stored.peoplename);
    properties.adv_hospitalname->setText(stored.hospitalname);
    if (richtext::CommandDialogs::run(properties) != QDialog::Accepted) return;
    doc->WriteDataGroupInfo(*doc);
    // The row is looked up by the name and kind read before the dialog opened. The edited values
    // are in the document's header by now and may differ from them.
    if (!doc->UpdateTypicalCase(name, kind, userDepartment())) return;
    success(QStringLiteral("修改成功！"));
    // Name, sex or kind may have changed, and with them the root's text or whether the case
    // belongs in this list.
    LoadTypicalCases(userDepartment(), chosenKind());
}

void Tfm_main::N10Click() { setSelectedCasesScope(1, QString()); }

void Tfm_main::N11Click() { setSelectedCasesScope(0, userName()); }

// Kind 1 makes the cases the department's and clears the owner, while kind 0 makes them personal
// to the given owner. The department itself is not changed.
void Tfm_main::setSelectedCasesScope(int kind, const QString& owner) {
    // Each case by its own number: a name may be shared by cases of other departments or owners.
    for (int i = 0; i < tvlocal->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* root = tvlocal->topLevelItem(i);
        // Only selected cases count; a selected data group does not include the case above it.
        if (!root->isSelected()) continue;
        db::Query q;
        bool ok = false;
        DMod->db->Query(q,
                        QStringLiteral("update EMR_DataGroupMB set datagroupmbkind = ?, datagroupmbpeoplename = ?"
                                       " where datagroupmbbh = ?"),
                        false, {kind, owner.isNull() ? QStringLiteral("") : owner, idOf(root).toInt()}, &ok);
        // The first update that fails ends the loop, and the list is then not reloaded.
        if (!ok) return;
    }
    LoadTypicalCases(userDepartment(), chosenKind());
}

// --- data groups of the open record ---

void Tfm_main::LoadDocDataGroups() {
    tv_datagroup->setUpdatesEnabled(false);
    tv_datagroup->clear();
    if (Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr) {
        // The document knows its groups by id; the catalogue names them.
        QHash<QString, QString> names;
        db::Query q;
        // Unlike the typical-case query, this one also reads groups no longer in use, so a record
        // that still holds one shows its catalogue name. If the query fails the map stays empty,
        // and the names come from the document.
        if (panels::rows(q, QStringLiteral("select EMR_DataGroupID, EMR_DataGroup from Emr_DataGroup"), {}))
            for (q.first(); !q.eof(); q.next())
                names.insert(q.field(QStringLiteral("EMR_DataGroupID")).toString().trimmed(),
                             q.field(QStringLiteral("EMR_DataGroup")).toString());
        for (const TDoc::TDataGroupInfo& g : page->Doc()->DataGroups) {
            // Groups without text are left out, as they are for typical cases.
            if (g.DataGroupText.isEmpty()) continue;
            // The catalogue's name is preferred; the name held in the document serves when the id
            // is not in the map.
            auto* root = new QTreeWidgetItem(tv_datagroup, QStringList{names.value(g.DataGroupID, g.DataGroupName)});
            root->setData(0, Qt::UserRole, g.DataGroupID);
        }
    }
    tv_datagroup->setUpdatesEnabled(true);
    handTrees();
}

// Adds a single group to the tree without rebuilding it. Nothing is added when the catalogue lacks
// the id, when a node with that name is already there, or when the patient's text for the group is
// blank, so repeated calls do not produce duplicates.
void Tfm_main::LoadDataGroup(const QString& dataGroupId) {
    db::Query q;
    if (panels::rows(q, QStringLiteral("select EMR_DataGroup from Emr_DataGroup where EMR_DataGroupID = ?"), {dataGroupId}) &&
        q.recordCount() > 0) {
        const QString name = q.field(QStringLiteral("EMR_DataGroup")).toString();
        Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
        if (tv_datagroup->findItems(name, Qt::MatchExactly).isEmpty() && page &&
            !page->Doc()->GetPatientDataGroupText(dataGroupId).trimmed().isEmpty()) {
            auto* root = new QTreeWidgetItem(tv_datagroup, QStringList{name});
            root->setData(0, Qt::UserRole, dataGroupId);
        }
    }
    // The trees are handed over whether or not a node was added.
    handTrees();
}

void Tfm_main::tv_datagroupClick() {
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    if (!page || !DMod) return;
    TDoc* doc = page->Doc();
    // The patient has to be set before the load, which takes no arguments and works on the stay
    // the document holds.
    doc->SetPatient(DMod->ZhuYuanNo, DMod->RuYuanCount);
    doc->LoadPatientDataGroups();
    // Only the memo depends on a current node; the patient's groups have been loaded either way,
    // and the double click that may follow reads them.
    if (QTreeWidgetItem* node = tv_datagroup->currentItem())
        Memo->setPlainText(shown(doc->GetPatientDataGroupText(idOf(node))));
}

void Tfm_main::tv_datagroupDblClick() {
    QTreeWidgetItem* node = tv_datagroup->currentItem();
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    if (!node || !page || !edit_->ActiveEditable()) return;
    TDoc* doc = page->Doc();
    richtext::PageView& body = *page->SRichViewEdit1;
    const QString id = idOf(node);
    doc->FindDataGroupElement(body, id);
    if (!doc->HasDataGroupElement) {
        // No element takes this group, so its text goes into the body without the trailing ",". It
        // is the text loaded by the click that Qt sends ahead of the double click.
        body.insertText(shown(doc->GetPatientDataGroupText(id)));
        return;
    }
    doc->SetPatient(DMod->ZhuYuanNo, DMod->RuYuanCount);
    doc->LoadPatientDataGroups();
    // After the load the document holds the patient's other groups too. Reducing them to this one
    // keeps FillElements from filling the rest of the record.
    doc->KeepDataGroups({id});
    doc->FillElements(body);
}

void Tfm_main::agb_saveClick() { SavePatientDataGroup(toStore(Memo)); }

void Tfm_main::SavePatientDataGroup(const QString& text) {
    QTreeWidgetItem* node = tv_datagroup->currentItem();
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    if (!node || !node->isSelected() || !page) return;
    page->Doc()->SetDataGroupText(idOf(node), text);
    // A failed save leaves the node and the memo as they are, so the doctor can try again.
    if (!page->SavePatientDataGroups()) return;
    success(QStringLiteral("操作成功！"));
    // An emptied group leaves the tree, just as LoadDocDataGroups would skip it. The trees are
    // handed over again afterwards.
    if (text.isEmpty()) delete node;
    handTrees();
}

void Tfm_main::agb_clearClick() { Memo->clear(); }

void Tfm_main::clearDataGroups() {
    tv_datagroup->clear();
    // The memo shows the text of a node that has just been deleted, so it is emptied with the
    // tree.
    Memo->clear();
    handTrees();
}

void Tfm_main::agb_saveasClick() {
    Tfm_EditSub* page = edit_ ? edit_->ActivePage() : nullptr;
    if (tv_datagroup->topLevelItemCount() == 0 || !page) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("没有任何数据组内容，不能存为典型病例！"));
        return;
    }
    TDoc* doc = page->Doc();
    // The stay and its groups are loaded before the dialog opens, because the loop below reads the
    // patient's texts from the document.
    doc->SetPatient(DMod->ZhuYuanNo, DMod->RuYuanCount);
    doc->LoadPatientDataGroups();
    Tfm_datagroupsx properties(nullptr, doc);
    if (richtext::CommandDialogs::run(properties) == QDialog::Accepted) {
        // Runs before the loop, so that for the groups listed in the tree the patient's text is
        // the last one set.
        page->CollectDataGroupTables();
        for (int i = 0; i < tv_datagroup->topLevelItemCount(); ++i) {
            const QString id = idOf(tv_datagroup->topLevelItem(i));
            // Copies from the patient's groups to the document's own group texts, which are the
            // ones a typical case's flows read and write.
            doc->SetDataGroupText(id, doc->GetPatientDataGroupText(id));
        }
        // Read after the dialog was accepted. Name, kind and department of the new case come from
        // this header and not from the kind chosen in the panel.
        const struct TDoc::DataGroupInfo& h = doc->DataGroupInfo;
        if (page->SaveTypicalCase(h.mbname, h.mbkind, h.keshiname) == 1)
            success(QStringLiteral("存为典型病例成功！"));
    }
    // Reloaded after a cancel as well. The list keeps to the kind chosen in rglx, so a case saved
    // under another kind appears only once that kind is chosen.
    LoadTypicalCases(userDepartment(), chosenKind());
}
