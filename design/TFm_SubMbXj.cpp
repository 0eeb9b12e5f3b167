/*
 * Runs the sub-template library: a tree of stored sub-templates beside the inherited page editor,
 * with commands to create, change, delete, import and export them. FillTree rebuilds the tree from
 * EMR_KB and EMR_SUBMB, and a node counts as a sub-template when it carries a number. Clicking
 * such a node loads it and puts its number into CurrentNo, the target of SaveDesign, so the two
 * must be kept in step. DMod->OwnDepartmentSelected lives outside the window: it is set on
 * opening, follows the department box and is set back on closing.
 */
#include "design/TFm_SubMbXj.h"

#include "core/CEmrError.h"
#include "core/Ico16.h"
#include "core/TDMod.h"
#include "design/Tfm_MbDaoCR.h"
#include "design/Tfm_MbSubSx.h"
#include "document/TDoc.h"
#include "editor/CEmr.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString HospitalRoot = QStringLiteral("标准全院模板");
const QString DepartmentRoot = QStringLiteral("标准专科模板");
// This caption is also a key: NewSubTemplate compares the root's text with it to tell personal
// from standard sub-templates.
const QString PersonalRoot = QStringLiteral("个人模板");
const QString AllDepartments = QStringLiteral("全部科室");
constexpr int SubTemplateImage = 14;

QString numberOf(const QTreeWidgetItem* node) { return node ? node->data(0, CEmr::DataRole).toString() : QString(); }

// Group nodes get no number from addNode, so an empty number, like a null node, means there is
// nothing to open or delete.
bool isSubTemplate(const QTreeWidgetItem* node) { return node && !numberOf(node).isEmpty(); }

// Climbs to the node without a parent; a root gives itself and null gives null.
const QTreeWidgetItem* rootOf(const QTreeWidgetItem* node) {
    while (node && node->parent()) node = node->parent();
    return node;
}

// Takes the library as an argument because it runs for the base constructor, when the member
// library_ does not exist yet.
TFm_MbXj::Options libraryOptions(const TFm_SubMbXj::Library& library) {
    TFm_MbXj::Options o = TFm_MbXj::Options::SubTemplates();
    o.groupEditing = library.administration;
    return o;
}

}  // namespace

TFm_SubMbXj::TFm_SubMbXj(QWidget* owner) : TFm_SubMbXj(owner, Library()) {}

// The base gets an empty key and mode Template; with the sub-template options it loads no design.
// The number of the open sub-template is kept in CurrentNo instead.
TFm_SubMbXj::TFm_SubMbXj(QWidget* owner, const Library& library)
    : TFm_MbXj(owner, QString(), Template, libraryOptions(library)), library_(library) {
    setObjectName(QStringLiteral("Fm_SubMbXj"));
    setWindowTitle(QStringLiteral("子模板设计"));
    buildPanel();
    SRichViewEdit1->setModified(false);
    DepartmentBox->addItem(DMod->person.ksmc);
    DepartmentBox->addItem(AllDepartments);
    // activated fires only on a choice by the user, not on setCurrentIndex, so DepartmentChange
    // does not run here. The flag is therefore set by hand below, before FillTree, which picks its
    // query by it.
    DepartmentBox->setCurrentIndex(0);
    connect(DepartmentBox, &QComboBox::activated, this, &TFm_SubMbXj::DepartmentChange);
    DMod->OwnDepartmentSelected = true;
    FillTree();
}

TFm_SubMbXj::~TFm_SubMbXj() {
    // Covers a window destroyed without passing through done. DMod is tested because it may
    // already be gone when the program ends.
    if (DMod) DMod->OwnDepartmentSelected = true;
}

void TFm_SubMbXj::buildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("LibraryPanel"));
    panel->setFixedWidth(260);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    auto* tools = new QHBoxLayout;
    auto button = [&](const QString& caption, QHBoxLayout* row, void (TFm_SubMbXj::*handler)()) {
        auto* b = new QPushButton(caption, panel);
        // Push buttons in a QDialog are auto-default, and Enter could otherwise press one of them,
        // such as 删除.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    btnNew = button(QStringLiteral("新建"), tools, &TFm_SubMbXj::NewSubTemplate);
    btnDelete = button(QStringLiteral("删除"), tools, &TFm_SubMbXj::DeleteTicked);
    btnEdit = button(QStringLiteral("修改"), tools, &TFm_SubMbXj::EditSelected);
    btnRefresh = button(QStringLiteral("刷新"), tools, &TFm_SubMbXj::FillTree);
    column->addLayout(tools);
    DepartmentBox = new QComboBox(panel);
    DepartmentBox->setObjectName(QStringLiteral("DepartmentBox"));
    column->addWidget(DepartmentBox);
    TreeView2 = new QTreeWidget(panel);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    Ico16::ShowStateImages(TreeView2, CEmr::StateImageRole);
    // Opening hangs on the click and not on the current item, so SelectNode and the arrow keys
    // move through the tree without loading anything.
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { OpenNode(node); });
    column->addWidget(TreeView2, 1);
    auto* transfer = new QHBoxLayout;
    btnImport = button(QStringLiteral("导入"), transfer, &TFm_SubMbXj::ImportSubTemplates);
    btnExport = button(QStringLiteral("导出"), transfer, &TFm_SubMbXj::ExportTicked);
    column->addLayout(transfer);
    WorkArea->insertWidget(0, panel);

    if (library_.administration) {
        // The buttons are created and then hidden, so the pointers stay valid. addNode gives no
        // check boxes in this mode, so the commands that go by ticks would find none; the pop-up
        // works on the current node instead.
        for (QPushButton* b : {btnNew, btnDelete, btnEdit, btnRefresh, btnImport, btnExport}) b->hide();
        TreePopup = new QMenu(TreeView2);
        TreePopup->setObjectName(QStringLiteral("TreePopup"));
        TreePopup->addAction(QStringLiteral("新建子模板"), this, &TFm_SubMbXj::NewSubTemplate);
        TreePopup->addAction(QStringLiteral("修改子模板"), this, &TFm_SubMbXj::EditSelected);
        TreePopup->addAction(QStringLiteral("删除子模板"), this, &TFm_SubMbXj::DeleteSelected);
        TreeView2->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(TreeView2, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { TreePopup->popup(TreeView2->viewport()->mapToGlobal(at)); });
    }
    // The base constructor has already filled this menu, so the entries follow 退出.
    FileMenu->addSeparator();
    FileMenu->addAction(QStringLiteral("新建子模板"), this, &TFm_SubMbXj::NewSubTemplate);
    FileMenu->addAction(QStringLiteral("修改子模版"), this, &TFm_SubMbXj::EditSelected);
    FileMenu->addAction(QStringLiteral("删除子模板"), this, &TFm_SubMbXj::DeleteSelected);
}

// --- the tree ---

QTreeWidgetItem* TFm_SubMbXj::addNode(QTreeWidgetItem* parent, const QString& caption, const QString& number) {
    // A null parent makes a root node of the tree.
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView2);
    node->setText(0, caption);
    if (!library_.administration) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    if (!number.isEmpty()) {
        node->setData(0, CEmr::DataRole, number);
        node->setData(0, CEmr::StateImageRole, SubTemplateImage);
    }
    return node;
}

// Builds two shapes of tree. Under the hospital root the sub-templates (Kind 2) lie at level 1.
// Under the other two roots come the department at level 1, ywy at level 2 and then either a
// sub-template or a Doc section with its sub-templates at level 4. Kind 0 goes under the specialty
// root and Kind 1 under the personal one. NewSubTemplate and tickedNumbers rely on these levels.
void TFm_SubMbXj::FillTree() {
    db::Query departments;
    if (DMod->OwnDepartmentSelected)
        DMod->db->Query(departments, QStringLiteral("select KSMC from EMR_KB where KSMC = ?"), true,
                        {DMod->person.ksmc});
    else
        DMod->db->Query(departments, QStringLiteral("select KSMC from EMR_KB"), true);
    // Deletes the items together with their ticks and the selection. A node pointer taken before
    // FillTree must not be used after it, which is why callers find their node again by number.
    TreeView2->clear();
    QTreeWidgetItem* hospital = addNode(nullptr, HospitalRoot);
    QTreeWidgetItem* specialty = addNode(nullptr, DepartmentRoot);
    QTreeWidgetItem* personal = addNode(nullptr, PersonalRoot);
    // If the departments could not be read, these two roots stay without children, and the
    // hospital-wide list below is still filled.
    if (departments.isOpen()) {
        for (departments.first(); !departments.eof(); departments.next()) {
            const QString name = departments.field(QStringLiteral("KSMC")).toString();
            AddItemNodes(addNode(specialty, name), 0);
            AddItemNodes(addNode(personal, name), 1);
        }
    }
    db::Query rows;
    if (DMod->db->Query(rows, QStringLiteral("select SUBMBMC, SUBMBBH from EMR_SUBMB where Kind = 2"), true) > 0)
        for (rows.first(); !rows.eof(); rows.next())
            addNode(hospital, rows.field(QStringLiteral("SUBMBMC")).toString(),
                    rows.field(QStringLiteral("SUBMBBH")).toString());
}

// The department's caption is itself the value compared with ksName, so the node must show the
// name exactly as stored, with nothing added.
void TFm_SubMbXj::AddItemNodes(QTreeWidgetItem* department, int kind) {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select distinct ywyNo, ywy from EMR_SUBMB where Kind = ? and ksName = ?"),
                        true, {kind, department->text(0)}) <= 0)
        return;
    for (q.first(); !q.eof(); q.next())
        AddSectionNodes(addNode(department, q.field(QStringLiteral("ywy")).toString()), kind);
}

// Takes its keys from the captions of item and its parent, so item must already hang under its
// department.
void TFm_SubMbXj::AddSectionNodes(QTreeWidgetItem* item, int kind) {
    const QString department = item->parent()->text(0);
    const QString business = item->text(0);
    const QVariantList where = {kind, business, department};
    // Adds the sub-templates matching a further condition below a node. The condition becomes part
    // of the SQL text, so only fixed text belongs there and data goes through values, in the order
    // of the question marks: Kind, ywy, ksName, then those of the condition.
    auto leaves = [&](QTreeWidgetItem* under, const QString& condition, QVariantList values) {
        db::Query rows;
        if (DMod->db->Query(rows,
                            QStringLiteral("select SUBMBMC, SUBMBBH from EMR_SUBMB where Kind = ? and ywy = ? and "
                                           "ksName = ? and ") + condition,
                            true, values) <= 0)
            return;
        for (rows.first(); !rows.eof(); rows.next())
            addNode(under, rows.field(QStringLiteral("SUBMBMC")).toString(),
                    rows.field(QStringLiteral("SUBMBBH")).toString());
    };
    db::Query sections;
    if (DMod->db->Query(sections,
                        QStringLiteral("select distinct Doc from EMR_SUBMB where Kind = ? and ywy = ? and ksName = ? "
                                       "and DocEnable <> 0"),
                        true, where) > 0) {
        for (sections.first(); !sections.eof(); sections.next()) {
            const QString doc = sections.field(QStringLiteral("Doc")).toString();
            leaves(addNode(item, doc), QStringLiteral("DocEnable <> 0 and Doc = ?"), where + QVariantList{doc});
        }
    }
    // A row whose flag was never set is no section's either.
    leaves(item, QStringLiteral("coalesce(DocEnable, 0) = 0"), where);
}

// Counts the parents: a root is 0, a department 1, a Doc section 3. Null gives 0 as well.
int TFm_SubMbXj::Level(const QTreeWidgetItem* node) {
    int level = 0;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
    return level;
}

// The number may be absent after a refill, for instance when its department is not among those
// listed; the tree then just stays collapsed.
void TFm_SubMbXj::SelectNode(const QString& number) {
    TreeView2->collapseAll();
    for (QTreeWidgetItemIterator it(TreeView2); *it; ++it) {
        if (numberOf(*it) == number) {
            TreeView2->setCurrentItem(*it);
            return;
        }
    }
}

void TFm_SubMbXj::DepartmentChange() {
    // The box holds the own department and one entry for all, so any text other than the own name
    // means all. The flag is set before FillTree reads it.
    DMod->OwnDepartmentSelected = DepartmentBox->currentText() == DMod->person.ksmc;
    TreeView2->clear();
    FillTree();
}

// --- the editor side ---

bool TFm_SubMbXj::mayLeaveCurrent() {
    // True means the editor's content may be replaced; an unmodified page gives it without a
    // question. It has to be asked before loading or clearing, as neither asks by itself.
    return !SRichViewEdit1->isModified() ||
           CEmrError().Confirm(QStringLiteral("提示："), QStringLiteral("模板没有保存，确定退出?"));
}

// Replaces the content without asking, so callers settle unsaved changes first. The flag is
// cleared after the padding, which itself changes the document, and CurrentNo then names what the
// page shows.
void TFm_SubMbXj::loadIntoEditor(const QString& number) {
    Doc()->LoadSubTemplate(*SRichViewEdit1, number);
    PadEmptyFooter();
    SRichViewEdit1->setModified(false);
    CurrentNo = number;
}

void TFm_SubMbXj::OpenNode(QTreeWidgetItem* node) {
    if (!isSubTemplate(node)) {
        CurrentNo.clear();
        return;
    }
    if (!mayLeaveCurrent()) return;
    // The tick lets 删除 and 导出 take the opened sub-template along, unless it is a hospital-wide
    // one, which tickedNumbers leaves out. In administration mode nodes have no check box, and
    // setting a state would make one appear.
    if (!library_.administration) node->setCheckState(0, Qt::Checked);
    // Lifts the read-only state set by FormCreate or by a deletion.
    SRichViewEdit1->setReadOnly(false);
    loadIntoEditor(numberOf(node));
}

// Replaces the base's save altogether: the target is CurrentNo, since DesignKey is empty here, and
// neither Sort nor outlines are written.
bool TFm_SubMbXj::SaveDesign() {
    // No target: the state before the first sub-template is opened, after a click on a group node
    // and after a deletion.
    if (CurrentNo.isEmpty()) return false;
    if (!Doc()->SaveSubTemplate(*SRichViewEdit1, CurrentNo)) return false;
    CEmrError().ShowInfo(QStringLiteral("提示："), QStringLiteral("保存成功"));
    return true;
}

void TFm_SubMbXj::done(int result) {
    TFm_MbXj::done(result);
    // The base may keep the window open after its question, so the flag is set back only once the
    // window is really hidden.
    if (!isVisible()) DMod->OwnDepartmentSelected = true;
}

// --- new, properties, delete ---

void TFm_SubMbXj::NewSubTemplate() {
    QTreeWidgetItem* node = TreeView2->currentItem();
    if (!node) {
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("请先鼠标左键选择相应类别！"));
        return;
    }
    // A new sub-template is made from a group node; on an existing one the command does nothing.
    if (isSubTemplate(node) || !mayLeaveCurrent()) return;
    const int level = Level(node);
    QString section, business;
    // The position fills in the properties. A section at level 3 gives its own caption and its
    // parent's as business, a node at level 2 gives only the business, and a root or department
    // leaves both empty.
    if (level == 3) {
        section = node->text(0);
        business = node->parent()->text(0);
    } else if (level == 2) {
        business = node->text(0);
    }
    const QString root = rootOf(node)->text(0);
    // The hospital and specialty roots share one text, so the dialog is told only personal or
    // standard.
    const QString kindText = root == PersonalRoot ? PersonalRoot : QStringLiteral("标准模板");
    Tfm_MbSubSx properties(this, QString(), kindText, business, section);
    properties.PickDiagnosis = library_.pickDiagnosis;
    if (richtext::CommandDialogs::run(properties) != QDialog::Accepted) return;
    // The dialog supplies the number of the new sub-template. FillTree then deletes node with the
    // rest of the tree, so the new entry is found by that number.
    loadIntoEditor(properties.TemplateNo);
    FillTree();
    SelectNode(properties.TemplateNo);
}

void TFm_SubMbXj::EditSelected() {
    // Goes by the current node, not by the ticks.
    if (isSubTemplate(TreeView2->currentItem())) EditProperties(numberOf(TreeView2->currentItem()));
}

// Only the tree is refreshed. The page in the editor is not loaded again, so no question about
// unsaved changes is needed.
void TFm_SubMbXj::EditProperties(const QString& number) {
    Tfm_MbSubSx properties(this, number);
    properties.PickDiagnosis = library_.pickDiagnosis;
    if (richtext::CommandDialogs::run(properties) != QDialog::Accepted) return;
    FillTree();
    SelectNode(properties.TemplateNo);
}

QStringList TFm_SubMbXj::tickedNumbers() const {
    QStringList numbers;
    // Hospital-wide sub-templates lie at level 1 and are never taken from the ticks.
    for (QTreeWidgetItemIterator it(TreeView2); *it; ++it) {
        const QTreeWidgetItem* node = *it;
        // Ticks on group nodes add nothing, because such nodes carry no number and a tick does not
        // spread to the children. A leaf right below a ywy node has level 3 and is taken; one
        // below the hospital root has level 1 and is not.
        if (node->checkState(0) == Qt::Checked && node->childCount() == 0 && node->parent() && Level(node) >= 2 &&
            isSubTemplate(node))
            numbers << numberOf(node);
    }
    return numbers;
}

void TFm_SubMbXj::DeleteTicked() {
    const QStringList numbers = tickedNumbers();
    if (numbers.isEmpty()) {
        ui::MessageBox::platform(ui::MessageBox::programTitle(), QStringLiteral("请选择您要删除的模板"));
        return;
    }
    // Asked even when the open sub-template is not among the ticked ones, because
    // DeleteSubTemplates empties the editor in any case.
    if (!mayLeaveCurrent()) return;
    if (!CEmrError().Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    DeleteSubTemplates(numbers);
}

// Works on the current node, so it also reaches hospital-wide sub-templates, which the ticks leave
// out.
void TFm_SubMbXj::DeleteSelected() {
    QTreeWidgetItem* node = TreeView2->currentItem();
    if (!isSubTemplate(node) || !mayLeaveCurrent()) return;
    if (!CEmrError().Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    DeleteSubTemplates({numberOf(node)});
}

void TFm_SubMbXj::DeleteSubTemplates(const QStringList& numbers) {
    // An empty list would give "in ()", which is not valid SQL.
    if (numbers.isEmpty()) return;
    QStringList marks;
    QVariantList values;
    // One question mark for each number: three numbers give "in (?,?,?)" with three bound values,
    // so no number becomes part of the SQL text.
    for (const QString& n : numbers) {
        marks << QStringLiteral("?");
        values << n;
    }
    db::Query q;
    DMod->db->Query(q, QStringLiteral("delete from EMR_SUBMB where SUBMBBH in (%1)").arg(marks.join(QLatin1Char(','))),
                    false, values);
    FillTree();
    // The emptied editor shows no sub-template: a later save must not write it over one.
    SRichViewEdit1->document()->clear();
    // Follows clear, which changes the document; otherwise the emptied page could count as unsaved
    // work.
    SRichViewEdit1->setModified(false);
    SRichViewEdit1->setReadOnly(true);
    CurrentNo.clear();
    SRichViewEdit1->viewport()->update();
}

// --- exchange files ---

void TFm_SubMbXj::ExportTicked() {
    const QStringList numbers = tickedNumbers();
    if (numbers.isEmpty()) {
        ui::MessageBox::platform(ui::MessageBox::programTitle(), QStringLiteral("请选择要导出的子模板"));
        return;
    }
    // Holds 1 just while the dialog runs and goes back to 0 however it is closed.
    TransferKind = 1;
    Tfm_MbDaoCR form(this, numbers, 1, numbers.first(), false);
    richtext::CommandDialogs::run(form);
    TransferKind = 0;
}

void TFm_SubMbXj::ImportSubTemplates() {
    TransferKind = 1;
    Tfm_MbDaoCR form(this, 1, QString(), true);
    const int result = richtext::CommandDialogs::run(form);
    TransferKind = 0;
    // The tree is read again only after OK; a cancelled import keeps its ticks and selection.
    if (result == QDialog::Accepted) FillTree();
}
