// The main window's panel "插入子模板": the sub-templates as a tree by scope, department,
// business item and section, and as a list of the active record's business item; a
// double-click inserts one at the caret of the open record.

#include "doctor/Tfm_main.h"

#include "core/TDMod.h"
#include "doctor/PanelRows.h"
#include "doctor/PatientRecordTree.h"
#include "document/TDoc.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/ToolPanelTab.h"
#include "references/ReferenceGrid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using panels::userDepartment;
using panels::userName;

QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text) {
    return new QTreeWidgetItem(parent, QStringList{text});
}

QTreeWidgetItem* addLeaf(QTreeWidgetItem* parent, const QString& text, const QString& number) {
    QTreeWidgetItem* leaf = addNode(parent, text);
    leaf->setData(0, Qt::UserRole, number);
    leaf->setData(0, PatientRecordTree::ImageRole, PatientRecordTree::DocumentImage);
    static const QIcon picture = PatientRecordTree::ImageIcon(PatientRecordTree::DocumentImage);
    leaf->setIcon(0, picture);
    return leaf;
}

// The scope's rows under a department (and for personal ones the user's own).
struct ScopeFilter {
    QString where;
    QVariantList values;
};

ScopeFilter scopeFilter(int scope, const QString& department) {
    ScopeFilter f{QStringLiteral("Kind = ? and ksName = ?"), {scope, department}};
    if (scope == Tfm_main::PersonalScope) {
        f.where += QStringLiteral(" and zhxgr = ?");
        f.values << userName();
    }
    return f;
}

}  // namespace

void Tfm_main::buildSubTemplatePanel(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    suiButton1 = new QPushButton(QStringLiteral("隐藏"), AdvToolPanel1);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    row->addWidget(suiButton1);
    column->addLayout(row);
    PageControl1 = new QTabWidget(AdvToolPanel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TreeView2 = new QTreeWidget(PageControl1);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    TreeView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double-click inserts; it does not open or close a folder as well.
    TreeView2->setExpandsOnDoubleClick(false);
    PageControl1->addTab(TreeView2, QStringLiteral("树形"));
    DBGridEh1 = new ReferenceGrid(PageControl1, {QStringLiteral("名称"), QStringLiteral("submbbh")},
                                  {QStringLiteral("名称")});
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    PageControl1->addTab(DBGridEh1, QStringLiteral("列表"));
    column->addWidget(PageControl1, 1);

    connect(AdvEdit1, &QLineEdit::textChanged, this, [this] { AdvEdit1Change(); });
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_main::suiButton1Click);
    connect(TreeView2, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView2DblClick(); });
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { DBGridEh1DblClick(); });
}

void Tfm_main::AdvEdit1Change() {
    LoadSubTemplateTree();
    LoadSubTemplateList(AdvEdit1->text().trimmed());
}

void Tfm_main::LoadSubTemplateTree() {
    TreeView2->setUpdatesEnabled(false);
    TreeView2->clear();
    auto* hospital = new QTreeWidgetItem(TreeView2, QStringList{QStringLiteral("标准全院模板")});
    auto* department = new QTreeWidgetItem(TreeView2, QStringList{QStringLiteral("标准专科模板")});
    auto* personal = new QTreeWidgetItem(TreeView2, QStringList{QStringLiteral("个人模板")});
    db::Query q;
    if (panels::rows(q, QStringLiteral("select KSMC from EMR_KB where ksmc = ?"), {userDepartment()})) {
        for (q.first(); !q.eof(); q.next()) {
            const QString name = q.field(QStringLiteral("KSMC")).toString();
            AddSubTemplateCategories(addNode(department, name), DepartmentScope);
            AddSubTemplateCategories(addNode(personal, name), PersonalScope);
        }
    }
    db::Query all;
    if (panels::rows(all, QStringLiteral("select SUBMBBH, SUBMBMC from EMR_SUBMB where Kind = ?"), {HospitalScope})) {
        for (all.first(); !all.eof(); all.next())
            addLeaf(hospital, all.field(QStringLiteral("SUBMBMC")).toString(),
                    all.field(QStringLiteral("SUBMBBH")).toString());
    }
    TreeView2->setUpdatesEnabled(true);
}

void Tfm_main::AddSubTemplateCategories(QTreeWidgetItem* department, int scope) {
    // The scope's sub-templates of the department in one read; the items, sections and
    // leaves are sorted out here (one read per node made typing in the search box slow).
    const ScopeFilter f = scopeFilter(scope, department->text(0));
    db::Query q;
    if (!panels::rows(q, QStringLiteral("select SUBMBBH, SUBMBMC, ywyNo, ywy, Doc, DocEnable from EMR_SUBMB where ") +
                             f.where + QStringLiteral(" order by ywyNo, ywy, Doc"),
                      f.values))
        return;
    std::vector<SubTemplateRow> rows;
    rows.reserve(size_t(q.recordCount()));
    for (q.first(); !q.eof(); q.next())
        rows.push_back({q.field(QStringLiteral("SUBMBBH")).toString(), q.field(QStringLiteral("SUBMBMC")).toString(),
                        q.field(QStringLiteral("ywyNo")).toString(), q.field(QStringLiteral("ywy")).toString(),
                        q.field(QStringLiteral("Doc")).toString(),
                        // A flag never set counts as off, as a new row of the local file has it.
                        q.field(QStringLiteral("DocEnable")).toInt() != 0});
    // One node per distinct item (id and name).
    QSet<std::pair<QString, QString>> seen;
    for (const SubTemplateRow& r : rows) {
        if (seen.contains({r.itemNo, r.item})) continue;
        seen.insert({r.itemNo, r.item});
        AddSubTemplateLeaves(addNode(department, r.item), rows);
    }
}

void Tfm_main::AddSubTemplateLeaves(QTreeWidgetItem* item, const std::vector<SubTemplateRow>& rows) {
    // The item's sub-templates are those of its name: sections first (by name), each with
    // the sub-templates filed under it, then those outside sections.
    const QString name = item->text(0);
    QStringList sections;
    for (const SubTemplateRow& r : rows)
        if (r.item == name && r.inSection && !sections.contains(r.section)) sections << r.section;
    sections.sort();
    for (const QString& doc : sections) {
        QTreeWidgetItem* section = addNode(item, doc);
        for (const SubTemplateRow& r : rows)
            if (r.item == name && r.inSection && r.section == doc) addLeaf(section, r.name, r.number);
    }
    for (const SubTemplateRow& r : rows)
        if (r.item == name && !r.inSection) addLeaf(item, r.name, r.number);
}

void Tfm_main::LoadSubTemplateList(const QString& search) {
    // Both engines list the active record's item in the user's department and the
    // sub-templates that belong to no item.
    QString sql = QStringLiteral(
        "select submbbh, submbmc as 名称 from emr_submb"
        " where ((ywyno = ? and ksname = ?) or ywyno is null or ywyno = '')");
    QVariantList values{SubTemplateFilter, userDepartment()};
    if (!search.isEmpty()) {
        sql += QStringLiteral(" and (%1 or %2)")
                   .arg(ReferenceGrid::containsCondition(QStringLiteral("submbmc")),
                        ReferenceGrid::containsCondition(QStringLiteral("Py")));
        values << ReferenceGrid::containsValue(search) << ReferenceGrid::containsValue(search);
    }
    DBGridEh1->load(sql + QStringLiteral(" order by submbmc"), values);
}

void Tfm_main::TreeView2DblClick() {
    const QTreeWidgetItem* node = TreeView2->currentItem();
    if (!node) return;
    const QString number = node->data(0, Qt::UserRole).toString();
    if (!number.isEmpty()) InsertSubTemplate(number);
}

void Tfm_main::DBGridEh1DblClick() {
    if (DBGridEh1->rowCount() == 0 || !DBGridEh1->hasCurrent()) return;
    const QString number = DBGridEh1->current(QStringLiteral("submbbh"));
    if (!number.isEmpty()) InsertSubTemplate(number);
}

void Tfm_main::InsertSubTemplate(const QString& number) {
    if (!edit_ || !edit_->ActiveEditable()) return;
    Tfm_EditSub* page = edit_->ActivePage();
    if (!page) return;
    // Without its elements the inserted items would refer to nothing.
    if (!page->Doc()->MergeSubTemplateKeys(number)) return;
    if (page->Doc()->InsertSubTemplate(*page->SRichViewEdit1, number, *page->SRichViewEdit2))
        page->SRichViewEdit1->setFocus();
}

void Tfm_main::suiButton1Click() { AdvToolPanelTab1->RollIn(); }
