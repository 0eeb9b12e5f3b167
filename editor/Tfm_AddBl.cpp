/*
 * Lets the user find a template and accept it for a new record. Tree nodes, the name box, the sex
 * boxes and the local/web switch lead to runList, which copies a query's result into rows_;
 * showRows then mirrors rows_ in the grid, so a grid row number is also an index into rows_.
 * Sorting reorders rows_ and redraws, and landing on a row loads its preview when that is switched
 * on. OK takes the current row, checks it with CheckTemplateChoice, tells the main window, raises
 * the use count on the doctor's form and closes the dialog.
 */
#include "editor/Tfm_AddBl.h"

#include "platform/db/SqlLike.h"
#include "core/CEmrError.h"
#include "core/EmrMessages.h"
#include "core/Ico16.h"
#include "core/TDMod.h"
#include "platform/ui/RadioGroup.h"
#include "document/TDoc.h"
#include "editor/CEmr.h"
#include "editor/TemplateRows.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/WindowMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The root captions are more than display text: TreeView1Change compares a root's caption with
// them to choose the query, so tree and comparison must use the same constants.
const QString kPlanRoot = QStringLiteral("医生方案模板");
const QString kFrequentRoot = QStringLiteral("常用模板");
const QString kStandardRoot = QStringLiteral("标准模板");
const QString kSpecialtyRoot = QStringLiteral("专科模板");
const QString kPersonalRoot = QStringLiteral("个人模板");
const QString kWebRoot = QStringLiteral("网上模板");
// These two must match the words the SQL in TemplateRows writes for the flag and for a template
// without a sex, because CheckTemplateChoice compares the list's text with them.
const QString kYes = QStringLiteral("是");
const QString kAnySex = QStringLiteral("通用");

QString listColumns(const QString& table) { return TemplateRows::Columns(table, true); }

const QString kByUse = QStringLiteral(" order by coalesce(usecount, 0) desc");

QString userName() { return DMod ? DMod->person.XM : QString(); }
QString userDepartment() { return DMod ? DMod->person.KBBH.trimmed() : QString(); }
QString userDepartmentName() { return DMod ? DMod->person.ksmc : QString(); }
bool localFile() { return DMod && DMod->ConKind == 2; }

// An admission count as the value to bind: a whole number when it is one.
QVariant countValue(const QString& count) {
    // Surrounding blanks are dropped for the test: " 2 " is bound as the number 2, while "" or
    // "2a" is bound unchanged as text.
    bool ok = false;
    const int n = count.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant(count);
}

// The text of a grid column of a row.
QString cell(const Tfm_AddBl::Row& r, int column) {
    // The column order here is that of ColumnTitles and of the widths in buildForm; a new column
    // has to be added in all three places.
    switch (column) {
    case 0: return r.gsmc;
    case 1: return r.isSingle;
    case 2: return r.sex;
    case 3: return r.must;
    case 4: return r.bz;
    default: return r.useCount;
    }
}

// Numbers compare as numbers (use counts), everything else as text.
bool lessThan(const QString& a, const QString& b) {
    // As text "10" would come before "9"; as numbers 9 comes first. If either side is not a
    // number, such as an empty cell, the pair is compared as text.
    bool oa = false, ob = false;
    const double da = a.toDouble(&oa), db = b.toDouble(&ob);
    if (oa && ob) return da < db;
    return a.localeAwareCompare(b) < 0;
}

}  // namespace

Tfm_AddBl::Options Tfm_AddBl::Options::Doctor() { return {}; }

Tfm_AddBl::Options Tfm_AddBl::Options::Nurse() {
    Options o;
    o.caption = QStringLiteral("添加护理记录");
    o.doctorForm = false;
    o.nursingRecords = true;
    return o;
}

const QStringList& Tfm_AddBl::ColumnTitles() {
    static const QStringList titles{QStringLiteral("模板名称"), QStringLiteral("是否多份"), QStringLiteral("适应性别"),
                                    QStringLiteral("是否必须"), QStringLiteral("备注"), QStringLiteral("模板使用次数")};
    return titles;
}

Tfm_AddBl::Tfm_AddBl(QWidget* owner, QObject* mainWindow, const Options& options)
    : QDialog(owner), options_(options), emr_(std::make_unique<CEmr>()), mainWindow_(mainWindow) {
    // The controls must exist, with their signals connected, before the lines below set them.
    buildForm();
    // The sex check boxes start checked; their searches wait for the ready flag.
    ready_ = false;
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    CheckBox3->setChecked(true);
    ready_ = true;
    // Makes the first search by name or sex come out by use count; SearchLocalTemplates clears the
    // flag after that one search.
    orderByUse_ = true;
    // The combo is connected through activated, which only a user's choice emits, so filling it
    // here does not rebuild the tree.
    AdvComboBox1->addItem(userDepartmentName());
    AdvComboBox1->addItem(QStringLiteral("全部科室"));
    AdvComboBox1->setCurrentIndex(0);
    // From here on chkClick flips the flag instead of reading the box, so both have to start out
    // equal.
    previewOn_ = chk->isChecked();
    FormCreate();
}

// Defined here and not in the header because the unique_ptr needs the complete CEmr type to delete
// it, and the header only declares that class.
Tfm_AddBl::~Tfm_AddBl() = default;

void Tfm_AddBl::buildForm() {
    setWindowTitle(options_.caption);
    resize(1024, 720);
    setWindowState(windowState() | Qt::WindowMaximized);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMinimumWidth(220);
    Ico16::ShowStateImages(TreeView1, CEmr::StateImageRole);

    AdvComboBox1 = new QComboBox(this);
    RadioGroup1 = new RadioGroup(QStringLiteral("模板类别"), {QStringLiteral("本地模板"), QStringLiteral("网上模板")}, this);
    RadioGroup1->SetItemIndex(0);

    DBGridEh1 = new QTableWidget(0, ColumnTitles().size(), this);
    DBGridEh1->setHorizontalHeaderLabels(ColumnTitles());
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    // One width per title: the loop below indexes this array by the grid's column count, so a
    // seventh title without a seventh width would read past its end.
    const int widths[] = {152, 85, 86, 84, 96, 105};
    for (int i = 0; i < DBGridEh1->columnCount(); ++i) DBGridEh1->setColumnWidth(i, widths[i]);
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);

    Edit1 = new QLineEdit(this);
    Edit1->setMinimumWidth(160);
    auto* sexBox = new QGroupBox(QStringLiteral("适应性别:"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("通用模板"), sexBox);
    CheckBox2 = new QCheckBox(QStringLiteral("男性模板"), sexBox);
    CheckBox3 = new QCheckBox(QStringLiteral("女性模板"), sexBox);
    auto* sexLayout = new QHBoxLayout(sexBox);
    sexLayout->addWidget(CheckBox1);
    sexLayout->addWidget(CheckBox2);
    sexLayout->addWidget(CheckBox3);
    suiButton7 = new QPushButton(QStringLiteral("模板查询"), this);
    chk = new QCheckBox(QStringLiteral("模板预览"), this);
    chk->setChecked(false);

    SRichViewEdit1 = new richtext::PageView(this);
    SRichViewEdit1->setReadOnly(true);
    SRichViewEdit1->setMinimumHeight(300);
    SRichViewEdit1->hide();

    suiButton1 = new QPushButton(QStringLiteral("确  定"), this);
    suiButton2 = new QPushButton(QStringLiteral("取  消"), this);

    // Layout: the tree on the left; filters, list and buttons on the right; the preview below.
    auto* filters = new QHBoxLayout;
    auto* departmentLabel = new QLabel(QStringLiteral("科室"), this);
    filters->addWidget(departmentLabel);
    filters->addWidget(AdvComboBox1);
    filters->addWidget(RadioGroup1);
    filters->addWidget(new QLabel(QStringLiteral("模板名称"), this));
    filters->addWidget(Edit1);
    filters->addWidget(sexBox);
    filters->addWidget(suiButton7);
    filters->addWidget(chk);
    filters->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filters);
    rightLayout->addWidget(DBGridEh1, 1);
    rightLayout->addLayout(buttons);

    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(TreeView1);
    top->addWidget(right);
    top->setStretchFactor(1, 1);
    auto* all = new QSplitter(Qt::Vertical, this);
    all->addWidget(top);
    all->addWidget(SRichViewEdit1);
    all->setStretchFactor(1, 1);
    all->setCollapsible(1, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(all);

    // The nurse's form has no web templates, department choice or preview.
    if (!options_.doctorForm) {
        // The controls are hidden, not left out, so the pointers the other methods use stay valid.
        // The hidden last column, index 5 of 6, is still filled by showRows.
        departmentLabel->hide();
        AdvComboBox1->hide();
        RadioGroup1->hide();
        chk->hide();
        DBGridEh1->setColumnHidden(ColumnTitles().size() - 1, true);
    }

    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { TreeView1Change(node); });
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_AddBl::bu_okClick);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { DBGridEh1DblClick(); });
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_AddBl::bu_exitClick);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(suiButton7, &QPushButton::clicked, this, &Tfm_AddBl::suiButton7Click);
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { AdvComboBox1Click(); });
    connect(RadioGroup1, &RadioGroup::ItemIndexChanged, this, [this] { RadioGroup1Click(); });
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGridEh1TitleBtnClick(column); });
    // Moving sideways within a row changes the cell but not the template, so the preview is loaded
    // only when the row number differs.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous) ADOQuery1AfterScroll();
    });
    // Uses clicked, not toggled: setting the box from code must not flip previewOn_.
    connect(chk, &QCheckBox::clicked, this, [this] { chkClick(); });
}

// ---- the tree -------------------------------------------------------------------------

void Tfm_AddBl::FormCreate() { buildLocalTree(true); }

// Refills the tree for the local templates. The doctor's form gets the plan root (if asked for),
// then frequent, standard, specialty and personal; the nurse's form gets standard and personal
// only. Signals are blocked because clearing and filling can change the current item, and each
// such change would run a query through TreeView1Change.
void Tfm_AddBl::buildLocalTree(bool withPlanRoot) {
    const QSignalBlocker blocker(TreeView1);
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();
    if (options_.doctorForm) {
        if (withPlanRoot) TreeView1->addTopLevelItem(new QTreeWidgetItem({kPlanRoot}));
        TreeView1->addTopLevelItem(new QTreeWidgetItem({kFrequentRoot}));
    }
    QStringList roots{kStandardRoot};
    if (options_.doctorForm) roots << kSpecialtyRoot;
    roots << kPersonalRoot;
    for (const QString& root : roots) emr_->FillTemplateCategoryTree(TreeView1, true, root);
    TreeView1->setUpdatesEnabled(true);
}

// Refills the tree with one root and a child for each department named in the web templates, then
// lists the templates. The inner block ends the signal blocker before the list is run. The empty
// department passed at the end means no department condition, so the list starts with all of them,
// narrowed by the name box and the sex boxes.
void Tfm_AddBl::buildWebTree() {
    {
        const QSignalBlocker blocker(TreeView1);
        TreeView1->clear();
        auto* root = new QTreeWidgetItem({kWebRoot});
        TreeView1->addTopLevelItem(root);
        db::Query q;
        DMod->db->Query(q, QStringLiteral("select distinct SpecialistName from Emr_WebBlGSNew order by SpecialistName"),
                        true);
        for (bool more = q.first(); more; more = q.next()) {
            const QString department = q.field(QStringLiteral("SpecialistName")).toString();
            // A template without a department is still listed under the root.
            if (!department.trimmed().isEmpty()) root->addChild(new QTreeWidgetItem({department}));
        }
        root->setExpanded(true);
    }
    ListWebTemplates(QString(), Edit1->text().trimmed());
}

QString Tfm_AddBl::RootCaption(QTreeWidgetItem* node) {
    while (node && node->parent()) node = node->parent();
    return node ? node->text(0) : QString();
}

// Chooses the list for a node. The order of the tests matters: web mode comes first, where even a
// null node is valid and lists every department; after that null does nothing; then the two roots
// with queries of their own; the remaining nodes are categories, whose statement comes from
// TemplateListSql.
void Tfm_AddBl::TreeView1Change(QTreeWidgetItem* node) {
    if (WebMode()) {
        // The root stands for every department.
        ListWebTemplates(node && node->parent() ? node->text(0) : QString(), Edit1->text().trimmed());
        return;
    }
    if (!node) return;
    const QString caption = node->text(0);
    if (!node->parent() && caption == kFrequentRoot) {
        orderByUse_ = true;
        SearchLocalTemplates(QString());
        // SearchLocalTemplates returns early while ready_ is false and then leaves the flag set;
        // clearing it here keeps the order by use from leaking into a later search.
        orderByUse_ = false;
        return;
    }
    if (!node->parent() && caption == kPlanRoot) {
        // The department's template set, in the order the templates were added to it.
        const QString gsbhText = localFile() ? QStringLiteral("cstr(Emr_BlGSNew.gsbh)")
                                             : QStringLiteral("cast(Emr_BlGSNew.gsbh as varchar)");
        // The arg call applies to the second literal only, not to the joined statement. The
        // template number is turned into text because it is compared with mbno, and each engine
        // needs its own conversion.
        runList(listColumns(QStringLiteral("Emr_BlGSNew")) +
                    QStringLiteral(" inner join Emr_KbMbSet on %1 = Emr_KbMbSet.mbno where Emr_KbMbSet.kbno = ?"
                                   " order by Emr_KbMbSet.id")
                        .arg(gsbhText),
                {userDepartment()});
        return;
    }
    // Counts the ancestors: a root is level 0, its child 1, a grandchild 2.
    int level = 0;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++level;
    const TDataBase::Statement st = DMod->db->TemplateListSql(level, caption, RootCaption(node),
                                                              node->data(0, CEmr::DataRole).toString());
    // No statement exists for this node; the empty SQL clears the list, so the previous node's
    // rows do not stay under the new selection.
    if (st.isEmpty()) {
        runList(QString(), {});
        return;
    }
    // A root of the nurse's tree lists no doctor's template either.
    const QString nursing = options_.nursingRecords ? TemplateRows::NursingItems(QStringLiteral("T.ywhdno")) : QString();
    // The appended parts refer to the alias T, so the statement has to name its template table
    // that way, and for the nurse it must already hold a where clause. They add no placeholders,
    // so st.values still fits.
    runList(st.sql + nursing + QStringLiteral(" order by coalesce(T.usecount, 0) desc"), st.values);
}

// ---- searches ---------------------------------------------------------------------------

QString Tfm_AddBl::sexFilter() const {
    return TemplateRows::SexFilter(CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked());
}

// Searches the local templates by name, whatever tree node is selected. The doctor finds kind 0 by
// name alone, kind 1 only for the own department and kind 2 only where zhxgr is the own name; the
// nurse finds nursing items of any kind. The sex boxes narrow both.
void Tfm_AddBl::SearchLocalTemplates(const QString& text) {
    if (!ready_) return;
    const QString pattern = db::SqlLike::Containing(text.trimmed());
    const QString like = QStringLiteral("gsmc like ?") + db::SqlLike::kEscape;
    QString sql = listColumns(QStringLiteral("Emr_BlGSNew")) + QStringLiteral(" where 1 = 1");
    QVariantList values;
    if (options_.doctorForm) {
        // The name condition is put in at three places, each with its own placeholder. With the
        // department and the user that makes five, bound strictly from left to right: pattern,
        // department, pattern, user, pattern.
        sql += QStringLiteral(" and ((kind = 0 and %1) or (kind = 1 and SpecialistName = ? and %1)"
                              " or (kind = 2 and zhxgr = ? and %1))")
                   .arg(like);
        values << pattern << userDepartmentName() << pattern << userName() << pattern;
    } else {
        sql += QStringLiteral(" and ") + like;
        values << pattern;
        // The nurse's list keeps to the nursing items, on both engines.
        sql += TemplateRows::NursingItems(QStringLiteral("ywhdno"));
    }
    sql += sexFilter();
    if (orderByUse_) sql += kByUse;
    runList(sql, values);
    // The order by use holds for one search; the next one leaves the order to the database unless
    // the flag is set again.
    orderByUse_ = false;
}

// Lists the web templates; an empty department or name adds no condition. Conditions and values
// are appended in step, so each placeholder meets its own value. The "1 = 1" gives every optional
// " and" a where clause to follow.
void Tfm_AddBl::ListWebTemplates(const QString& department, const QString& text) {
    QString sql = listColumns(QStringLiteral("Emr_WebBlGSNew")) + QStringLiteral(" where 1 = 1");
    QVariantList values;
    if (!department.isEmpty()) {
        sql += QStringLiteral(" and SpecialistName = ?");
        values << department;
    }
    if (!text.trimmed().isEmpty()) {
        sql += QStringLiteral(" and GsMc like ?") + db::SqlLike::kEscape;
        values << db::SqlLike::Containing(text.trimmed());
    }
    runList(sql + sexFilter(), values);
}

// Repeats the search after a filter has changed. Web mode keeps to the department of the selected
// node, a root or no selection meaning all; local mode looks through all groups and ignores the
// selected node.
void Tfm_AddBl::searchCurrentMode() {
    if (WebMode()) {
        QTreeWidgetItem* node = TreeView1->currentItem();
        ListWebTemplates(node && node->parent() ? node->text(0) : QString(), Edit1->text().trimmed());
    } else {
        SearchLocalTemplates(Edit1->text());
    }
}

void Tfm_AddBl::Edit1Change() { searchCurrentMode(); }
void Tfm_AddBl::CheckBox1Click() { searchCurrentMode(); }
void Tfm_AddBl::CheckBox2Click() { searchCurrentMode(); }
void Tfm_AddBl::CheckBox3Click() { searchCurrentMode(); }

void Tfm_AddBl::suiButton7Click() {
    // The button insists on a name, blanks not counting as one, while Edit1Change also searches
    // when the box has been emptied.
    if (Edit1->text().trimmed().isEmpty()) {
        CEmrError().ShowError(QStringLiteral("提示"), QStringLiteral("模板名称不能为空！"));
        return;
    }
    searchCurrentMode();
}

void Tfm_AddBl::AdvComboBox1Click() {
    if (!WebMode()) buildLocalTree(false);
}

void Tfm_AddBl::RadioGroup1Click() {
    // ItemIndex already holds the new choice here, so WebMode tells which side to build.
    if (WebMode()) {
        buildWebTree();
        return;
    }
    // Web rows must not be read as local template numbers.
    runList(QString(), {});
    buildLocalTree(true);
}

bool Tfm_AddBl::WebMode() const { return options_.doctorForm && RadioGroup1->ItemIndex() == 1; }

// ---- the list ---------------------------------------------------------------------------

void Tfm_AddBl::runList(const QString& sql, const QVariantList& values) {
    // Emptied before anything else, so empty SQL, a failed query and a query without rows all end
    // in an empty list. The rows are copied out of the query, which lets sorting and CurrentRow
    // work without moving its cursor.
    rows_.clear();
    if (!sql.isEmpty() && DMod->db->Query(ADOQuery1, sql, true, values) > 0) {
        // A statement may come without the use count column; its rows then carry an empty text
        // there.
        const bool counted = ADOQuery1.hasField(QStringLiteral("模板使用次数"));
        for (bool more = ADOQuery1.first(); more; more = ADOQuery1.next()) {
            const auto text = [this](const char* name) { return ADOQuery1.field(QString::fromUtf8(name)).toString(); };
            // The values must follow the field order of Row: all nine are strings, so two of them
            // swapped would still compile and show up in the wrong column.
            rows_.append({text("模板名称"), text("是否多份"), text("适应性别"), text("是否必须"), text("备注"),
                          counted ? text("模板使用次数") : QString(), text("ywhdno"), text("gsbh"), text("KIND")});
        }
    }
    showRows();
}

void Tfm_AddBl::showRows() {
    {
        // Filling the grid and setting its current cell would emit currentCellChanged and could
        // load a preview midway; with signals blocked, the call after this block does it once.
        const QSignalBlocker blocker(DBGridEh1);
        DBGridEh1->clearContents();
        DBGridEh1->setRowCount(rows_.size());
        for (int r = 0; r < rows_.size(); ++r) {
            for (int c = 0; c < DBGridEh1->columnCount(); ++c)
                DBGridEh1->setItem(r, c, new QTableWidgetItem(cell(rows_[r], c)));
        }
        if (!rows_.isEmpty()) DBGridEh1->setCurrentCell(0, 0);
    }
    // Opening the list lands on its first row.
    ADOQuery1AfterScroll();
}

// The pointer leads into rows_ and holds only until runList or a sort changes the list, so use it
// at once and do not store it. Null when the grid is empty or has no current row. The grid must
// not sort by itself, or row numbers and rows_ would no longer agree.
const Tfm_AddBl::Row* Tfm_AddBl::CurrentRow() const {
    const int r = DBGridEh1->currentRow();
    return r >= 0 && r < rows_.size() ? &rows_[r] : nullptr;
}

void Tfm_AddBl::DBGridEh1TitleBtnClick(int column) {
    if (column < 0 || column >= ColumnTitles().size()) return;
    // One flag serves all columns: the first click sorts ascending, the next one descending, even
    // on another column.
    const bool ascending = sortTag_ == 0;
    // Descending swaps the two arguments instead of reversing the result; together with the stable
    // sort this keeps rows with equal cells in their previous order in both directions.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        return ascending ? lessThan(cell(a, column), cell(b, column)) : lessThan(cell(b, column), cell(a, column));
    });
    sortTag_ = ascending ? 1 : 0;
    showRows();
}

void Tfm_AddBl::chkClick() { previewOn_ = !previewOn_; }

void Tfm_AddBl::ADOQuery1AfterScroll() {
    if (!previewOn_) {
        SRichViewEdit1->hide();
        return;
    }
    const Row* row = CurrentRow();
    if (!row) return;
    SRichViewEdit1->show();
    TDoc doc;
    // The page accepts changes only while the template is loaded; afterwards it is read-only
    // again, as a preview has to be.
    SRichViewEdit1->setReadOnly(false);
    // Local and web templates live in separate tables, so the same gsbh can stand for two
    // different templates; the mode decides which one is meant.
    if (WebMode())
        doc.LoadWebTemplate(*SRichViewEdit1, row->gsbh);
    else
        doc.LoadTemplate(*SRichViewEdit1, row->gsbh);
    SRichViewEdit1->setReadOnly(true);
    SRichViewEdit1->setZoomPercent(90);
}

// ---- OK ---------------------------------------------------------------------------------

void Tfm_AddBl::DBGridEh1DblClick() { bu_okClick(); }

void Tfm_AddBl::bu_exitClick() { reject(); }

void Tfm_AddBl::bu_okClick() {
    const Row* row = CurrentRow();
    if (!row) {
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("请先选择模板！"));
        return;
    }
    // Set before the check, so after a refusal they hold the refused template while the dialog
    // stays open. They count as the choice only once the dialog has been accepted.
    ChosenGsbh = row->gsbh;
    ChosenYwhdno = row->ywhdno;
    if (CheckTemplateChoice()) return;
    if (mainWindow_) {
        const QString item = ChosenYwhdno;
        ui::WindowMessage::send(mainWindow_, WM_EMR_TEMPLATECHOSEN, 0, WindowMessageParam(item));
    }
    // Reached only after the check has passed, so a refused or cancelled choice is not counted.
    // Web and local templates are counted in their own tables.
    if (options_.doctorForm)
        raiseUseCount(WebMode() ? QStringLiteral("Emr_WebBlGSNew") : QStringLiteral("Emr_BlGSNew"), ChosenGsbh);
    accept();
}

void Tfm_AddBl::raiseUseCount(const QString& table, const QString& gsbh) {
    // One statement, so two workstations choosing the template at once both count.
    db::Query q;
    // A count never set becomes 1, a count of 4 becomes 5. The table name is put in as text and
    // must be one of the fixed names; the number is bound.
    DMod->db->Query(q, QStringLiteral("update %1 set usecount = coalesce(usecount, 0) + 1 where gsbh = ?").arg(table),
                    false, {gsbh.toInt()});
}

// Returns true to refuse the choice. First a single-copy template is refused if the stay already
// has a record of its business item, then a sex conflict is put to the user, who may go on.
bool Tfm_AddBl::CheckTemplateChoice() {
    const Row* row = CurrentRow();
    if (!row) return true;
    // isSingle holds the text of the column 是否多份, where "是" allows several copies; any other text
    // leads to this check.
    if (row->isSingle != kYes) {
        // Any record of the stay under the same business item counts.
        const QString table = options_.nursingRecords ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
        db::Query q;
        // Both the hospital number and the admission count are matched, so a record from an
        // earlier stay does not block the template.
        if (DMod->db->Query(q, QStringLiteral("select bh from %1 where ywyno = ? and zyh = ? and ruyuancount = ?").arg(table),
                            true, {row->ywhdno, DMod->ZhuYuanNo, countValue(DMod->RuYuanCount)}) > 0) {
            CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("当前病人已存在此病历！"));
            return true;
        }
    }
    if (row->sex != kAnySex) {
        db::Query q;
        // The parts run in order: the patient's sex is read only if a row was found, and the
        // question comes only if it differs. A "男" template for a "女" patient asks, and declining
        // refuses the choice; a patient not found in the view passes without a question.
        if (DMod->db->Query(q, QStringLiteral("select 性别 from view_EMR_DOC_EMR_INFO where 住院号 = ? and 入院次数 = ?"),
                            true, {DMod->ZhuYuanNo, countValue(DMod->RuYuanCount)}) > 0 &&
            q.field(QStringLiteral("性别")).toString() != row->sex &&
            !CEmrError().Confirm(QStringLiteral("提示："), QStringLiteral("模板性别冲突，是否继续使用此模板?")))
            return true;
    }
    return false;
}
