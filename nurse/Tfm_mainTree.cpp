// The nurse main window's document tree: one root per EMR_NURSEROOT row, the stay's
// nursing and inpatient records by category and item, the chart weeks, and its clicks.

#include "nurse/Tfm_main.h"

#include "core/TDMod.h"
#include "core/TDialectDataBase.h"
#include "core/TreeIcons.h"
#include "nurse/ChartPageStandIn.h"
#include "nurse/NursingRecordPage.h"
#include "platform/db/DbQuery.h"

#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QStackedWidget>
#include <QTreeWidget>

namespace nurse {

std::vector<Tfm_main::THuLiJiLuDate>& Tfm_main::rowsOf(const QString& kind) {
    return kind == NursingRoot() ? nursingRows_ : medicalRows_;
}

const std::vector<Tfm_main::THuLiJiLuDate>& Tfm_main::Rows(const QString& kind) const {
    return kind == NursingRoot() ? nursingRows_ : medicalRows_;
}

QString Tfm_main::rootText(const QTreeWidgetItem* node) const {
    while (node && node->parent()) node = node->parent();
    return node ? node->text(0) : QString();
}

const Tfm_main::THuLiJiLuDate* Tfm_main::RowOf(const QTreeWidgetItem* node) const {
    if (!node) return nullptr;
    const auto kind = NodeKind(node->data(0, KindRole).toInt());
    if (kind != NodeKind::Category && kind != NodeKind::Item && kind != NodeKind::Document) return nullptr;
    const std::vector<THuLiJiLuDate>& rows = Rows(rootText(node));
    const int index = node->data(0, IndexRole).toInt();
    return index >= 0 && index < int(rows.size()) ? &rows[size_t(index)] : nullptr;
}

QTreeWidgetItem* Tfm_main::addNode(QTreeWidgetItem* parent, const QString& text, NodeKind kind, int index, int image) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    node->setText(0, text);
    node->setData(0, KindRole, int(kind));
    node->setData(0, IndexRole, index);
    if (kind == NodeKind::Root)
        TreeIcons::SetStateImage(node, image);
    else
        TreeIcons::SetImage(node, image);
    return node;
}

void Tfm_main::LoadRecordTree() {
    TreeView1->clear();
    roots_.clear();
    if (!DMod || !DMod->db || DMod->ZhuYuanNo.isEmpty()) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral(" select * from EMR_NURSEROOT order by BH "), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            roots_.append({q.field(QStringLiteral("BH")).toString(), q.field(QStringLiteral("LXBH")).toString(),
                           q.field(QStringLiteral("MC")).toString()});

    for (int r = 0; r < roots_.size(); ++r) {
        const QString caption = roots_[r].MC;
        QTreeWidgetItem* root = addNode(nullptr, caption, NodeKind::Root, r, 8);
        if (caption == NursingRoot() || caption == MedicalRoot()) {
            currentKind_ = caption;
            std::vector<THuLiJiLuDate>& rows = rowsOf(caption);
            rows.clear();
            db::Query docs;
            DMod->db->OpenPatientDocuments(docs, DMod->ZhuYuanNo, DMod->RuYuanCount,
                                           TDialectDataBase::DocumentKind(caption));
            if (docs.isOpen())
                for (bool more = docs.first(); more && !docs.eof(); more = docs.next()) {
                    THuLiJiLuDate row;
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
            QSet<QString> categories;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (categories.contains(rows[i].ywhdflbh)) continue;
                categories.insert(rows[i].ywhdflbh);
                rows[i].CategoryMade = true;
                QTreeWidgetItem* category = addNode(root, rows[i].ywhdfl, NodeKind::Category, int(i), 1);
                TreeIcons::SetSelectedImage(category, 1);
                AddCategoryItems(category, rows[i].ywhdflbh);
            }
        } else if (caption == ChartRoot()) {
            addChartWeeks(root);
        }
    }
    TreeView1->expandAll();
}

void Tfm_main::AddCategoryItems(QTreeWidgetItem* categoryNode, const QString& categoryCode) {
    std::vector<THuLiJiLuDate>& rows = rowsOf(currentKind_);
    QSet<QString> items;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].ywhdflbh != categoryCode.left(7) || items.contains(rows[i].subbh)) continue;
        items.insert(rows[i].subbh);
        rows[i].ItemMade = true;
        AddItemDocuments(addNode(categoryNode, rows[i].submc, NodeKind::Item, int(i), 0), rows[i].ywyno);
    }
}

void Tfm_main::AddItemDocuments(QTreeWidgetItem* itemNode, const QString& itemId) {
    std::vector<THuLiJiLuDate>& rows = rowsOf(currentKind_);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].ywyno != itemId || rows[i].DocumentMade) continue;
        rows[i].DocumentMade = true;
        addNode(itemNode, rows[i].blmc, NodeKind::Document, int(i), 8);
    }
}

void Tfm_main::addChartWeeks(QTreeWidgetItem* root) {
    // Only the days the logged-in user entered count.
    db::Query q;
    const int days = DMod->db->Query(q,
                                     QStringLiteral(" select zyh, ruyuancount, idNo, date, operator from Emr_TwdDate"
                                                    " where zyh = ? and ruyuancount = ? and operator = ? order by date"),
                                     true, {DMod->ZhuYuanNo, stayCount(), DMod->person.XM});
    const int weeks = (days + 6) / 7;
    for (int week = 1; week <= weeks; ++week)
        addNode(root, QStringLiteral("第") + QString::number(week) + QStringLiteral("周"), NodeKind::Week, week, 8);
}

void Tfm_main::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !node->parent() || node->childCount() > 0) return;
    const QString root = rootText(node);
    if (root == NursingRoot() || root == MedicalRoot()) {
        const THuLiJiLuDate* row = RowOf(node);
        if (!row || !page_) return;
        const THuLiJiLuDate chosen = *row;
        if (DMod && !DMod->GuiDang && page_->IsModified() && nb_main->currentIndex() == 1) page_->SaveBeforeLeave();
        nb_main->setCurrentIndex(1);
        page_->OpenRecord(chosen.blbh, chosen.ywyno, root);
    } else if (root == ChartRoot()) {
        if (NodeKind(node->data(0, KindRole).toInt()) != NodeKind::Week) return;
        openChart();
        nb_main->setCurrentIndex(2);
        const QString text = node->text(0);
        const QString week = text.mid(1, text.size() - 2);
        chart_->cb_Zhoushu->setCurrentIndex(chart_->cb_Zhoushu->findText(week, Qt::MatchExactly));
        chart_->cb_ZhoushuChange();
    }
}

void Tfm_main::TreeView1MouseDown(Qt::MouseButton button, const QPoint& position) {
    QTreeWidgetItem* node = TreeView1->itemAt(position);
    if (!node || node->childCount() > 0 || !node->data(0, KindRole).isValid()) return;
    if (NodeKind(node->data(0, KindRole).toInt()) == NodeKind::Week) return;   // weeks carry no data
    TreeView1->setCurrentItem(node);
    if (button == Qt::RightButton) TreePopMenu->popup(TreeView1->viewport()->mapToGlobal(position));
}

bool Tfm_main::eventFilter(QObject* watched, QEvent* e) {
    if (watched == TreeView1->viewport() && e->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        TreeView1MouseDown(mouse->button(), mouse->position().toPoint());
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace nurse
