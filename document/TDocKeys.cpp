// TDoc: element groups and keys, and the fillers of the element-group views.
#include "document/TDoc.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"

#include <QListWidget>
#include <QSet>
#include <QTreeWidget>

// The key joins the first group with the same DateGroupNo. Keys without a data group share one
// group this way, the one whose DataGroupID is empty. A group created here gets a fresh guid,
// while its name and powerkindNo keep their defaults.
void TDoc::AddKey(const TDocKey& key) {
    for (TDocGroup& g : Groups)
        if (g.DataGroupID == key.DateGroupNo) {
            g.Keys.append(key);
            return;
        }
    TDocGroup g;
    g.guid = TDMod::NewGuid();
    g.DataGroupID = key.DateGroupNo;
    g.Keys.append(key);
    Groups.append(g);
}

// Hands out a copy of the first key with this GUID, so changes to it do not reach Groups; FindKey
// is the way to edit in place. When nothing matches, the caller's record stays as it was.
bool TDoc::GetKey(const QString& guid, TDocKey& key) const {
    for (const TDocGroup& g : Groups)
        for (const TDocKey& k : g.Keys)
            if (k.GUID == guid) {
                key = k;
                return true;
            }
    return false;
}

// The pointer leads into a Keys list inside Groups. Look it up again after AddKey, PurgeUnusedKeys
// or a new parse, since these can move or remove the keys.
TDocKey* TDoc::FindKey(const QString& guid) {
    for (TDocGroup& g : Groups)
        for (TDocKey& k : g.Keys)
            if (k.GUID == guid) return &k;
    return nullptr;
}

void TDoc::PurgeUnusedKeys(richtext::PageView& editor) {
    UsedTags.clear();
    const richtext::Document& doc = *editor.document();
    for (richtext::Part part : richtext::AllParts)
        doc.walkItems(part, [this](const richtext::Item& it) {
            // The tag of a table itself does not count as use, so a key that only a table carries
            // is removed below.
            if (it.tag.isEmpty() || it.kind == richtext::ItemKind::Table) return;
            // At the top level only text, pictures and check boxes show elements; in a
            // cell every tagged item does.
            const bool counts = it.depth > 0 || it.kind == richtext::ItemKind::Text ||
                                it.kind == richtext::ItemKind::Picture || it.kind == richtext::ItemKind::CheckBox;
            if (counts) UsedTags.append(it.tag);
        });
    // UsedTags holds one entry per item, repeats included; the set makes the lookup for each key
    // cheap.
    const QSet<QString> used(UsedTags.cbegin(), UsedTags.cend());
    for (TDocGroup& g : Groups)
        g.Keys.removeIf([&used](const TDocKey& k) { return !used.contains(k.GUID); });
    // This must follow the removal of keys, which is what empties the groups. Groups that had no
    // keys before go as well.
    Groups.removeIf([](const TDocGroup& g) { return g.Keys.isEmpty(); });
}

void TDoc::fillGroupTree(QTreeWidget* tree) {
    if (!tree) return;
    tree->setUpdatesEnabled(false);
    tree->clear();
    db::Query q;
    QString list;
    if (DMod->db->Query(q,
                        QStringLiteral("select DATEGROUP from EMR_BASEMB where MBBZ in "
                                       "(select MBBZ from Emr_ywhdMx where bh = ?)"),
                        true, {YwyNo}) > 0)
        list = q.field(0).toString();
    // Splitting an empty text still gives one empty item, so removeLast() has something to take
    // even when the query found no row. "01甲|02乙|" gives three items, of which two remain.
    QStringList items = list.split(QLatin1Char('|'));
    items.removeLast();  // text after the last "|" is no item
    for (const QString& item : items) {
        TDocGroup g;
        g.SetCodeName(item);
        auto* node = new QTreeWidgetItem(tree, QStringList{item});
        // The node carries the whole group, and addGroupNodes reads it back from the same role, so
        // this must come before that call. The children carry only a guid string there.
        node->setData(0, Qt::UserRole, QVariant::fromValue(g));
        addGroupNodes(node);
    }
    tree->setUpdatesEnabled(true);
}

void TDoc::addGroupNodes(QTreeWidgetItem* node) {
    if (!node) return;
    const TDocGroup g = node->data(0, Qt::UserRole).value<TDocGroup>();
    db::Query q;
    // The inner join leaves out groups whose DataGroupID has no row in Emr_DataGroup.
    DMod->db->Query(q,
                    QStringLiteral("select g.guid, g.GroupName from Emr_Groups g inner join Emr_DataGroup d "
                                   "on d.EMR_DataGroupID = g.DataGroupID where g.DataGroupID = ?"),
                    true, {g.DataGroupID});
    for (bool row = q.first(); row; row = q.next()) {
        auto* child = new QTreeWidgetItem(node, QStringList{q.field(QStringLiteral("GroupName")).toString()});
        child->setData(0, Qt::UserRole, q.field(QStringLiteral("guid")).toString());
    }
}

void TDoc::FillGroupTree(QTreeWidget* tree) { fillGroupTree(tree); }
void TDoc::FillGroupRzTree(QTreeWidget* tree) { fillGroupTree(tree); }
void TDoc::AddGroupNodes(QTreeWidgetItem* node) { addGroupNodes(node); }
void TDoc::AddGroupNodesRz(QTreeWidgetItem* node) { addGroupNodes(node); }

void TDoc::FillDataGroupTree(QTreeWidget* tree) {
    if (!tree) return;
    tree->setUpdatesEnabled(false);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{QStringLiteral("全部")});
    db::Query q;
    DMod->db->Query(q, QStringLiteral("select EMR_DataGroupID, EMR_DataGroup from Emr_DataGroup"), true);
    for (bool row = q.first(); row; row = q.next()) {
        const QString id = q.field(QStringLiteral("EMR_DataGroupID")).toString();
        // The label runs id and name together, so the id alone goes into the user role. The root
        // gets no such value; read as text it is empty, which FillGroupList takes as no filter.
        auto* child = new QTreeWidgetItem(root, QStringList{id + q.field(QStringLiteral("EMR_DataGroup")).toString()});
        child->setData(0, Qt::UserRole, id);
    }
    tree->setUpdatesEnabled(true);
}

void TDoc::FillGroupList(QListWidget* list, const QString& dataGroupId) {
    if (!list) return;
    list->setUpdatesEnabled(false);
    list->clear();
    // The condition that is true for every row lets the optional filter be added with a plain
    // "and".
    QString sql = QStringLiteral("select guid, GroupName from Emr_Groups where 1 = 1");
    QVariantList values;
    if (!dataGroupId.isEmpty()) {
        sql += QStringLiteral(" and DataGroupID = ?");
        values << dataGroupId;
    }
    db::Query q;
    DMod->db->Query(q, sql, true, values);
    for (bool row = q.first(); row; row = q.next()) {
        auto* item = new QListWidgetItem(q.field(QStringLiteral("GroupName")).toString(), list);
        item->setData(Qt::UserRole, q.field(QStringLiteral("guid")).toString());
    }
    list->setUpdatesEnabled(true);
}
