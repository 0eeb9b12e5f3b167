// Tfm_EditSub: the data groups of the basic-information record, typical cases and the
// data-group items of the context menu.
#include "editor/Tfm_EditSub.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "document/TDoc.h"
#include "document/Tfm_datagroupset.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"

#include <QMap>
#include <QMenu>
#include <QTextTable>
#include <QTreeWidget>
#include <tuple>

namespace {

// The data group whose UID tags a table, or empty.
QString groupOfTable(const QString& tag) {
    // An untagged table is answered without a query, and a result of zero or less reads as no data
    // group.
    if (tag.isEmpty()) return {};
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from EMR_DataGroup where UID = ?"), true, {tag}) <= 0) return {};
    // Trimmed because the id is handed on as the key for the group's text, where padding from the
    // column would make it a different key.
    return q.field(QStringLiteral("EMR_DataGroupID")).toString().trimmed();
}

// A data-group table with the id of its group. table.start is the value FillDataGroupTables
// compares with an item's tableStart to find the table a text item stands in.
struct GroupTable {
    richtext::Item table;
    QString group;
};

// The data-group tables among the top-level items of a part.
std::vector<GroupTable> groupTables(const richtext::Document& doc, richtext::Part part) {
    std::vector<GroupTable> tables;
    doc.walkItems(part, [&](const richtext::Item& it) {
        // Only depth 0 counts, so a table nested in another table's cell is left out even when it
        // has a tag. Each tagged table costs one query.
        if (it.depth != 0 || it.kind != richtext::ItemKind::Table) return;
        const QString group = groupOfTable(it.tag);
        if (!group.isEmpty()) tables.push_back({it, group});
    });
    return tables;
}

// The comma-terminated pieces of a data-group text, without their commas.
QStringList pieces(const QString& text) {
    // "a,b," splits into "a", "b" and "", and dropping the last leaves "a" and "b". An empty text
    // splits into one empty string, so there is something to remove here too and the result is an
    // empty list.
    QStringList out = text.split(QLatin1Char(','));
    out.removeLast();  // what follows the last comma is no piece
    return out;
}

// Sections of "存为数据组" and their data groups; "其他" asks for the group.
const std::pair<const char*, const char*> Sections[] = {
    {"主诉", "S.01"},     {"现病史", "S.03"},   {"既往史", "S.04"}, {"体格检查", "S.02"},
    {"辅助检查", "S.16"}, {"专科检查", "S.17"}, {"诊断", "S.07"},   {"诊疗计划", "S.10"},
};

}  // namespace

// Puts the stored group texts into the tables of the active part. The flag picks the source for
// all of them: the group text held by m_doc, or the patient's.
void Tfm_EditSub::FillDataGroupTables(bool fromWorkingFile) {
    richtext::Document& doc = *SRichViewEdit1->document();
    const richtext::Part part = SRichViewEdit1->activePart();
    QMap<int, QStringList> texts;
    // All texts are fetched before any item is rewritten, keyed by the start of their table.
    for (const GroupTable& t : groupTables(doc, part))
        texts.insert(t.table.start, pieces(fromWorkingFile ? m_doc->GetDataGroupText(t.group)
                                                           : m_doc->GetPatientDataGroupText(t.group)));
    if (texts.isEmpty()) return;
    // Every cell gets the same pieces, one a text item, in order; items left over are emptied.
    QMap<std::tuple<int, int, int>, int> next;
    // The counter is kept per table, row and column, so each cell starts again at the first piece.
    // With the text "a,b," a cell of three text items reads "a", "b" and empty. Returning nullopt
    // leaves an item as it is; that covers text outside these tables and in tables nested inside
    // them.
    doc.rewriteItemTexts(part, [&](const richtext::Item& it) -> std::optional<QString> {
        if (it.depth != 1 || it.kind != richtext::ItemKind::Text || !texts.contains(it.tableStart)) return std::nullopt;
        const QStringList& p = texts[it.tableStart];
        const int n = next[{it.tableStart, it.row, it.column}]++;
        return n < p.size() ? p[n] : QString();
    });
    SRichViewEdit1->viewport()->update();
}

// The way back from FillDataGroupTables: the texts of the tables go to m_doc, one for each group
// table found. BuildDataGroupXml has to stay ahead of the SetDataGroupText calls.
void Tfm_EditSub::CollectDataGroupTables() {
    m_doc->BuildDataGroupXml();
    const richtext::Document& doc = *SRichViewEdit1->document();
    const richtext::Part part = SRichViewEdit1->activePart();
    for (const GroupTable& t : groupTables(doc, part)) {
        QTextTable* qt = doc.table(t.table);
        QString text;
        // The stay keeps what the last cell holds.
        if (qt) {
            // Items are joined in the form pieces() takes apart: "a" and "b" become "a,b,". Empty
            // items add no comma, so those a fill left over do not come back as empty pieces.
            for (const richtext::Item& it : doc.cellItems(t.table, qt->rows() - 1, qt->columns() - 1)) {
                if (it.kind != richtext::ItemKind::Text) continue;
                const QString piece = doc.itemText(it);
                if (!piece.isEmpty()) text += piece + QLatin1Char(',');
            }
        }
        m_doc->SetDataGroupText(t.group, text);
    }
}

bool Tfm_EditSub::SavePatientDataGroups() { return m_doc->StorePatientDataGroups(); }

int Tfm_EditSub::SaveTypicalCase(const QString& name, int kind, const QString& department) {
    return m_doc->StoreTypicalCase(name, kind, department) ? 1 : 0;
}

// For a group known beforehand; mniN16Click is the variant that asks for it. Both end in
// storeSelection, which expects a selection.
void Tfm_EditSub::SaveSelectionAsDataGroup(const QString& groupId) {
    if (selectionMissing()) return;
    storeSelection(groupId);
}

// True means the user has already been told, so callers just return.
bool Tfm_EditSub::selectionMissing() const {
    if (SRichViewEdit1->hasSelection()) return false;
    ui::MessageBox::platform(ui::MessageBox::programTitle(), QStringLiteral("未选中任何内容，不能存为数据组"));
    return true;
}

// The added comma closes the text as the readers of group texts expect. The text is set first
// because StorePatientDataGroups takes no text of its own; the success message and the refresh
// follow only if it returns true.
void Tfm_EditSub::storeSelection(const QString& groupId) {
    m_doc->SetDataGroupText(groupId, SRichViewEdit1->selectedText() + QLatin1Char(','));
    if (!m_doc->StorePatientDataGroups()) return;
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("存为数据组成功！"));
    send(WM_EMR_REFRESHDATAGROUPS, WindowMessageParam(groupId));
}

void Tfm_EditSub::mniN16Click() {
    // Checked before the dialog opens, so nobody picks a group for nothing. An accepted dialog
    // without a group counts as a cancel.
    if (selectionMissing()) return;
    Tfm_datagroupset picker(this);
    if (richtext::CommandDialogs::run(picker) != QDialog::Accepted || picker.SelectedDataGroupID.isEmpty()) return;
    storeSelection(picker.SelectedDataGroupID);
}

// Adds entries without clearing the menu, so a second call would double them. The group id is
// captured by value, as the action fires long after the loop has ended.
void Tfm_EditSub::buildDataGroupMenu() {
    for (const auto& [caption, id] : Sections) {
        const QString group = QString::fromLatin1(id);
        connect(SaveDataGroupMenu->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, group] { SaveSelectionAsDataGroup(group); });
    }
    connect(SaveDataGroupMenu->addAction(QStringLiteral("其他")), &QAction::triggered, this,
            &Tfm_EditSub::mniN16Click);
}

// "a,b," is inserted as "a,b". An empty text has nothing to cut, and chopped() must not be given
// more than the length.
void Tfm_EditSub::insertGroupText(const QString& text) {
    // Stored texts end with a comma.
    SRichViewEdit1->insertText(text.chopped(text.isEmpty() ? 0 : 1));
}

void Tfm_EditSub::AdvPopupMenu1Popup() {
    if (SRichViewEdit1->isReadOnly()) return;
    // Both menus are rebuilt at each popup, because the trees can have changed since. The actions
    // keep only the id and fetch the text when triggered, so they do not depend on the tree nodes.
    InsertDataGroupMenu->clear();
    if (DataGroupTree) {
        for (QTreeWidgetItemIterator it(DataGroupTree); *it; ++it) {
            const QString id = (*it)->data(0, Qt::UserRole).toString();
            connect(InsertDataGroupMenu->addAction((*it)->text(0)), &QAction::triggered, this,
                    [this, id] { insertGroupText(m_doc->GetPatientDataGroupText(id)); });
        }
    }
    InsertTypicalCaseMenu->clear();
    // A tree can have a current item that is not selected, so both are required. Only the direct
    // children of that node are offered.
    if (TypicalCaseTree && TypicalCaseTree->currentItem() && TypicalCaseTree->currentItem()->isSelected()) {
        QTreeWidgetItem* node = TypicalCaseTree->currentItem();
        for (int i = 0; i < node->childCount(); ++i) {
            const QString id = node->child(i)->data(0, Qt::UserRole).toString();
            connect(InsertTypicalCaseMenu->addAction(node->child(i)->text(0)), &QAction::triggered, this,
                    [this, id] { insertGroupText(m_doc->GetDataGroupText(id)); });
        }
    }
}
