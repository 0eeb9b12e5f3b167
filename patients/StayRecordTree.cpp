/*
 * Builds a patient's record tree from the database: the roots first, then documents by category
 * and item, chart weeks or order sheets under them. A node holds only its kind and an index; for
 * document branches the index points into the row list of its root, which RowOf() looks up, so
 * nodes and rows must be rebuilt together. LoadRecordTree() does that, and addDocuments() sets the
 * shared rows, kind and tips that the two steps below it read. A watch on the stored records
 * starts the same rebuild when they change elsewhere.
 */
#include "patients/StayRecordTree.h"

#include "chart/TwdCalendar.h"

#include "core/TDMod.h"
#include "core/TDialectDataBase.h"
#include "core/TreeIcons.h"
#include "patients/StayDocumentsWatch.h"
#include "platform/db/DbQuery.h"

#include <QSet>
#include <QTreeWidgetItemIterator>

StayRecordTree::Options StayRecordTree::Options::Nurse() {
    Options o;
    o.rootTable = QStringLiteral("EMR_NURSEROOT");
    // LoadRecordTree() only asks whether a root's caption is among these; the order on screen
    // comes from BH in the root table.
    o.documentRoots = {NursingRoot(), MedicalRoot()};
    return o;
}

StayRecordTree::Options StayRecordTree::Options::RecordsOffice() {
    Options o;
    o.rootTable = QStringLiteral("EMR_BingAnRoot");
    o.documentRoots = {MedicalRoot(), NursingRoot()};
    o.weeksOfOwnEntries = false;
    o.ordersRoot = true;
    // Makes the watch compare the records of all admissions of the number instead of one stay.
    o.everyAdmission = true;
    o.authorTips = true;
    return o;
}

StayRecordTree::StayRecordTree(QWidget* parent, Options options) : QTreeWidget(parent), options_(std::move(options)) {
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    watch_ = new StayDocumentsWatch(this, options_.everyAdmission ? StayDocumentsWatch::Scope::EveryAdmission
                                                                  : StayDocumentsWatch::Scope::Stay);
    connect(watch_, &StayDocumentsWatch::Changed, this, &StayRecordTree::reloadKeepingSelection);
}

// Rebuilds the tree and chooses the same document again. If another kind of node was chosen, or
// the document is gone, no node is chosen again.
void StayRecordTree::reloadKeepingSelection() {
    QTreeWidgetItem* chosen = currentItem();
    const TMydate* row = KindOf(chosen) == NodeKind::Document ? RowOf(chosen) : nullptr;
    // Copied as texts before the reload, which deletes the nodes and empties the rows that chosen
    // and row point to.
    const QString root = RootText(chosen), number = row ? row->blbh : QString();
    LoadRecordTree();
    if (number.isEmpty()) return;
    // The root is compared too, so an equal number under the other document root is not taken for
    // it.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (KindOf(*it) == NodeKind::Document && RootText(*it) == root && RowOf(*it) && RowOf(*it)->blbh == number) {
            setCurrentItem(*it);
            return;
        }
}

// Two lists serve all kinds: any kind other than the nursing root's uses the medical rows.
std::vector<StayRecordTree::TMydate>& StayRecordTree::rowsOf(const QString& kind) {
    return kind == NursingRoot() ? nursingRows_ : medicalRows_;
}

const std::vector<StayRecordTree::TMydate>& StayRecordTree::Rows(const QString& kind) const {
    return kind == NursingRoot() ? nursingRows_ : medicalRows_;
}

StayRecordTree::NodeKind StayRecordTree::KindOf(const QTreeWidgetItem* node) {
    // A null node counts as a root, so callers may pass currentItem() unchecked.
    return node ? NodeKind(node->data(0, KindRole).toInt()) : NodeKind::Root;
}

QString StayRecordTree::RootText(const QTreeWidgetItem* node) {
    while (node && node->parent()) node = node->parent();
    return node ? node->text(0) : QString();
}

QString StayRecordTree::WeekText(const QTreeWidgetItem* node) {
    const QString text = node ? node->text(0) : QString();
    // Drops the first and the last character: "第12周" gives "12". Text shorter than two characters
    // gives an empty string.
    return text.size() < 2 ? QString() : text.mid(1, text.size() - 2);
}

// A childless root is no leaf. Below the roots childlessness alone decides, whatever the kind, so
// a caller who needs a document must also ask KindOf().
QTreeWidgetItem* StayRecordTree::ChosenLeaf() const {
    QTreeWidgetItem* node = currentItem();
    return node && node->parent() && node->childCount() == 0 ? node : nullptr;
}

const StayRecordTree::TMydate* StayRecordTree::RowOf(const QTreeWidgetItem* node) const {
    if (!node) return nullptr;
    const NodeKind kind = KindOf(node);
    // Only these kinds store a row index. In a week node the same role holds the week number and
    // in an order sheet 0 or 1, which would point at unrelated rows.
    if (kind != NodeKind::Category && kind != NodeKind::Item && kind != NodeKind::Document) return nullptr;
    const std::vector<TMydate>& rows = Rows(RootText(node));
    const int index = node->data(0, IndexRole).toInt();
    // The pointer leads into the row list and is valid only until the next LoadRecordTree().
    return index >= 0 && index < int(rows.size()) ? &rows[size_t(index)] : nullptr;
}

// A null parent makes a top-level node. What index means depends on the kind: a position in roots_
// or in the row list, a week number, or the order sheet.
QTreeWidgetItem* StayRecordTree::addNode(QTreeWidgetItem* parent, const QString& text, NodeKind kind, int index,
                                         int image) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, text);
    node->setData(0, KindRole, int(kind));
    node->setData(0, IndexRole, index);
    if (kind == NodeKind::Root)
        TreeIcons::SetStateImage(node, image);
    else
        TreeIcons::SetImage(node, image);
    // The image numbers stay the list's; what is shown must read right in this tree, where
    // image 8 is a folder and 0 a page: business items hold records, so they show a folder,
    // and the leaves (records, weeks, order sheets) a page.
    if (kind == NodeKind::Item)
        node->setIcon(0, TreeIcons::icon(TreeIcons::FolderImage));
    else if (kind == NodeKind::Document || kind == NodeKind::Week || kind == NodeKind::OrderSheet)
        node->setIcon(0, TreeIcons::icon(TreeIcons::PageImage));
    return node;
}

void StayRecordTree::LoadRecordTree() {
    clear();
    roots_.clear();
    nursingRows_.clear();
    medicalRows_.clear();
    // Comes before the early return, so that without a patient the watch has nothing to compare
    // and stays silent.
    watch_->Forget();
    if (!DMod || !DMod->db || DMod->ZhuYuanNo.isEmpty()) return;
    db::Query q;
    // The table is one of the fixed root tables, never outside input.
    if (DMod->db->Query(q, QStringLiteral(" select * from %1 order by BH ").arg(options_.rootTable), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            roots_.append({q.field(QStringLiteral("BH")).toString(), q.field(QStringLiteral("LXBH")).toString(),
                           q.field(QStringLiteral("MC")).toString()});

    // The caption decides what goes under a root; one that matches no branch remains as a bare
    // node.
    for (int r = 0; r < roots_.size(); ++r) {
        const QString caption = roots_[r].MC;
        QTreeWidgetItem* root = addNode(nullptr, caption, NodeKind::Root, r, 8);
        if (options_.documentRoots.contains(caption)) {
            addDocuments(root, caption);
        } else if (caption == ChartRoot()) {
            addChartWeeks(root);
        } else if (options_.ordersRoot && caption == OrdersRoot()) {
            addNode(root, LongTermOrders(), NodeKind::OrderSheet, 0, 8);
            addNode(root, TemporaryOrders(), NodeKind::OrderSheet, 1, 8);
        }
    }
    expandAll();
    // Last, because the digest taken here stands for the tree as now shown; later checks are
    // measured against it.
    watch_->Reset();
}

void StayRecordTree::addDocuments(QTreeWidgetItem* root, const QString& kind) {
    // AddItemNodes() and AddDocumentNodes() get no kind of their own and find their rows through
    // this member.
    currentKind_ = kind;
    std::vector<TMydate>& rows = rowsOf(kind);
    rows.clear();
    db::Query docs;
    DMod->db->OpenPatientDocuments(docs, DMod->ZhuYuanNo, DMod->RuYuanCount, TDialectDataBase::DocumentKind(kind));
    // If the documents cannot be read the query is not open, and the root simply stays empty.
    if (docs.isOpen())
        for (bool more = docs.first(); more && !docs.eof(); more = docs.next()) {
            TMydate row;
            const auto text = [&](const char* name) { return docs.field(QString::fromLatin1(name)).toString(); };
            row.ywhdflbh = text("ywhdflbh");
            row.ywhdfl = text("ywhdfl");
            row.subbh = text("subbh");
            row.submc = text("submc");
            row.blbh = text("blbh");
            row.blmc = text("blmc");
            row.ywyno = text("ywyno");
            rows.push_back(row);
        }
    // Set before any node is made, since AddDocumentNodes() looks the tips up; the empty hash also
    // removes those of the kind loaded before.
    tips_ = options_.authorTips ? authorTips(kind) : QHash<QString, QString>();
    // One node per category, however its rows interleave with others of the same sort.
    QSet<QString> categories;
    // The node keeps the index of the category's first row: rows of categories A, B, A give two
    // nodes, with indexes 0 and 1, and AddItemNodes() picks up the third row under A.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (categories.contains(rows[i].ywhdflbh)) continue;
        categories.insert(rows[i].ywhdflbh);
        rows[i].CategoryMade = true;
        QTreeWidgetItem* category = addNode(root, rows[i].ywhdfl, NodeKind::Category, int(i), 1);
        TreeIcons::SetSelectedImage(category, 1);
        AddItemNodes(category, rows[i].ywhdflbh);
    }
}

void StayRecordTree::AddItemNodes(QTreeWidgetItem* categoryNode, const QString& categoryCode) {
    std::vector<TMydate>& rows = rowsOf(currentKind_);
    // Fresh for each category, so an item code that occurs in two categories gets a node in both.
    QSet<QString> items;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].ywhdflbh != categoryCode.left(7) || items.contains(rows[i].subbh)) continue;
        items.insert(rows[i].subbh);
        rows[i].ItemMade = true;
        // The ywyno of the item's first row selects the documents below it.
        AddDocumentNodes(addNode(categoryNode, rows[i].submc, NodeKind::Item, int(i), 0), rows[i].ywyno);
    }
}

void StayRecordTree::AddDocumentNodes(QTreeWidgetItem* itemNode, const QString& itemId) {
    std::vector<TMydate>& rows = rowsOf(currentKind_);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The search covers all rows of the kind, not just this category's. The mark keeps a
        // document from appearing twice when two items share a ywyno: the first item made gets it.
        if (rows[i].ywyno != itemId || rows[i].DocumentMade) continue;
        rows[i].DocumentMade = true;
        QTreeWidgetItem* node = addNode(itemNode, rows[i].blmc, NodeKind::Document, int(i), 8);
        // Both sides trim the number, so padding blanks do not matter; a document without an entry
        // gets an empty tip, which shows nothing.
        node->setToolTip(0, tips_.value(rows[i].blbh.trimmed()));
    }
}

QString StayRecordTree::AuthorTip(const QString& author, const QDateTime& created, const QString& changer,
                                  const QDateTime& changed) {
    const auto when = [](const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); };
    QStringList lines;
    // A line appears when either the name or the time is known. Passing both texts to one arg()
    // call keeps a "%2" within a name from being replaced, and trimmed() removes the blanks left
    // by a missing time.
    if (!author.trimmed().isEmpty() || created.isValid())
        lines << QStringLiteral("创建：%1  %2").arg(author.trimmed(), when(created)).trimmed();
    if (!changer.trimmed().isEmpty() || changed.isValid())
        lines << QStringLiteral("最后修改：%1  %2").arg(changer.trimmed(), when(changed)).trimmed();
    return lines.join(QLatin1Char('\n'));
}

QHash<QString, QString> StayRecordTree::authorTips(const QString& kind) const {
    QHash<QString, QString> tips;
    // The fixed tables of the two kinds; the stay by its number, as the tree reads it.
    const QString table = kind == NursingRoot() ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
    db::Query q;
    // Zero rows and a failed read both return the empty hash, so the tree is still built, only
    // without tips.
    if (DMod->db->Query(q, QStringLiteral("select BH, CJR, CJRQ, ZHXGR, ZHXGRQ from %1 where ZYH = ?").arg(table), true,
                        {DMod->ZhuYuanNo}) <= 0)
        return tips;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        tips.insert(q.field(QStringLiteral("BH")).toString().trimmed(),
                    AuthorTip(q.field(QStringLiteral("CJR")).toString(), q.field(QStringLiteral("CJRQ")).toDateTime(),
                              q.field(QStringLiteral("ZHXGR")).toString(), q.field(QStringLiteral("ZHXGRQ")).toDateTime()));
    return tips;
}

void StayRecordTree::addChartWeeks(QTreeWidgetItem* root) {
    // The chart's own weeks, so "第N周" opens the week the chart calls N; the nurse's reach
    // as far as the days she entered herself.
    TwdCalendar calendar;
    if (options_.weeksOfOwnEntries) {
        bool isNumber = false;
        const int count = DMod->RuYuanCount.trimmed().toInt(&isNumber);
        // The nurse's weeks are limited to one admission and to her own name; a count that is no
        // number falls back to admission 1.
        calendar.Load(DMod->ZhuYuanNo, isNumber ? count : 1, DMod->person.XM);
    } else {
        calendar.Load(DMod->ZhuYuanNo, std::nullopt);
    }
    const int weeks = calendar.WeekCount();
    // Weeks count from 1 and the node's index is the week number itself; a count of 0 adds no
    // node.
    for (int week = 1; week <= weeks; ++week)
        addNode(root, QStringLiteral("第") + QString::number(week) + QStringLiteral("周"), NodeKind::Week, week, 8);
}
