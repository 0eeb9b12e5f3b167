/*
 * Runs the template management window: a category tree picks the templates shown in a grid, and
 * commands create, change, delete, design, import or export them. The Options given at
 * construction decide which roots, buttons, menus and searches a workstation gets. Tree clicks and
 * searches both end in runList, which stores the statement; reopenList runs it, fills rows_ and
 * has showRows copy them to the grid. Grid row r stands for rows_[r], and the commands find their
 * template through CurrentRow on that basis.
 */
#include "design/Tfm_BaseMbEdt.h"

#include "platform/db/SqlLike.h"
#include "core/Ico16.h"
#include "core/TDMod.h"
#include "design/Tfm_WebMbManger.h"
#include "editor/CEmr.h"
#include "editor/TemplateRows.h"
#include "editor/Tfm_AddBl.h"
#include "platform/richtext/CommandDialogs.h"
#include "shell/TEmrRz.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The MC value of the settings row in Emr_XTCSB. FormCreate reads its CSZ into the two radio
// buttons and suiButton9Click writes it back.
const QString kModeRow = QStringLiteral("MBTCSZ");
// Stored in the BZ column and compared as a whole there, so marks already in the database are
// found only while this text stays the same.
const QString kDefaultMark = QStringLiteral("默认");

void notice(const QString& text) { DMod->ErrorBox.ShowError(QStringLiteral("提示："), text); }

// The column numbers follow the order of ColumnTitles; the last one, 备注, is served by the default
// branch.
QString cell(const Tfm_BaseMbEdt::Row& r, int column) {
    switch (column) {
    case 0: return r.gsmc;
    case 1: return r.isSingle;
    case 2: return r.sex;
    case 3: return r.must;
    default: return r.bz;
    }
}

void writeLog(const QString& type, const QString& content) {
    TEmrRz own;
    // The shared log may be absent; a local one then does the writing and lives until this
    // function returns.
    TEmrRz* log = EmrRz ? EmrRz : &own;
    log->WriteLog(type, content, DMod->person.XM, DMod->person.GZKH);
}

// One statement that must not fail silently; false after the database object's box.
bool execute(const QString& sql, const QVariantList& values) {
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, false, values, &ok);
    return ok;
}

}  // namespace

Tfm_BaseMbEdt::Options Tfm_BaseMbEdt::Options::Doctor() { return {}; }

// Starts from the defaults and changes only what is set here, so personalOnly keeps its default
// value.
Tfm_BaseMbEdt::Options Tfm_BaseMbEdt::Options::Nurse() {
    Options o;
    o.roots = {QStringLiteral("标准模板"), QStringLiteral("个人模板")};
    o.search = Search::NursingItems;
    o.templateSets = false;
    o.doctorCommands = false;
    o.properties = Tfm_MdSx::Options::Nurse();
    o.exchange = Tfm_MbDaoCR::Options::Nurse();
    o.designer = TFm_MbXj::Options::Nurse();
    return o;
}

Tfm_BaseMbEdt::Options Tfm_BaseMbEdt::Options::RecordsOffice() {
    // Built on Nurse, so a change to the nurses' roots, search or designer applies here too; only
    // the properties and exchange dialogs differ.
    Options o = Nurse();
    o.properties = Tfm_MdSx::Options::RecordsOffice();
    o.exchange = Tfm_MbDaoCR::Options::RecordsOffice();
    return o;
}

Tfm_BaseMbEdt::Options Tfm_BaseMbEdt::Options::Administration() {
    Options o;
    o.roots = {QStringLiteral("标准模板"), QStringLiteral("专科模板")};
    // Lets mayChange accept a template of any kind and leaves the kind buttons in the properties
    // dialog free to choose.
    o.personalOnly = false;
    o.search = Search::All;
    o.templateSets = false;
    o.doctorCommands = false;
    o.planButton = true;
    o.properties = Tfm_MdSx::Options::Administration();
    o.exchange = Tfm_MbDaoCR::Options::Administration();
    o.designer = TFm_MbXj::Options::Administration();
    return o;
}

const QStringList& Tfm_BaseMbEdt::ColumnTitles() {
    static const QStringList titles{QStringLiteral("模板名称"), QStringLiteral("是否多份"), QStringLiteral("适应性别"),
                                    QStringLiteral("是否必须"), QStringLiteral("备注")};
    return titles;
}

Tfm_BaseMbEdt::Tfm_BaseMbEdt(QWidget* owner, const Options& options)
    : QDialog(owner), options_(options) {
    // The log object is optional, as in writeLog.
    if (EmrRz) EmrRz->SetModule(QStringLiteral("模板管理"));
    buildForm();
    // FormCreate fills the tree through this object, so it has to be made before that call.
    emr_ = std::make_unique<CEmr>();
    // The sex check boxes start checked; their searches wait for the ready flag.
    ready_ = false;
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    CheckBox3->setChecked(true);
    ready_ = true;
    FormCreate();
}

Tfm_BaseMbEdt::~Tfm_BaseMbEdt() = default;

void Tfm_BaseMbEdt::buildForm() {
    setWindowTitle(QStringLiteral("基本模板管理"));
    resize(1024, 720);
    setWindowState(windowState() | Qt::WindowMaximized);

    auto* tools = new QHBoxLayout;
    const auto tool = [&](const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        // In a dialog Enter presses an auto-default button; switched off, Enter in the search
        // field starts no command.
        b->setAutoDefault(false);
        tools->addWidget(b);
        return b;
    };
    suiButton1 = tool("新增模板");
    suiButton2 = tool("修改模板");
    suiButton3 = tool("删除模板");
    suiButton4 = tool("编辑模板");
    suiButton5 = tool("导入");
    suiButton6 = tool("导出");
    btn_webmb = tool("在线模板");
    suiButton10 = tool("医生方案模板设置");
    suiButton8 = tool("退出");
    tools->addStretch();
    // Unavailable buttons are created and merely hidden, so the connections and handlers below
    // need no null tests.
    btn_webmb->setVisible(options_.doctorCommands);
    suiButton10->setVisible(options_.planButton);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMinimumWidth(220);
    Ico16::ShowStateImages(TreeView1, CEmr::StateImageRole);

    DBGridEh1 = new QTableWidget(0, ColumnTitles().size(), this);
    DBGridEh1->setHorizontalHeaderLabels(ColumnTitles());
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    // One width per title. The loop runs over the column count, so a title added to ColumnTitles
    // needs a width here as well.
    const int widths[] = {277, 71, 93, 113, 68};
    for (int i = 0; i < DBGridEh1->columnCount(); ++i) DBGridEh1->setColumnWidth(i, widths[i]);

    suiPopupMenu1 = new QMenu(this);
    QMenu* setAs = suiPopupMenu1->addMenu(QStringLiteral("设置为"));
    N2 = setAs->addAction(QStringLiteral("本科模板套餐"));
    N1 = setAs->addAction(QStringLiteral("全院模板套餐"));
    N4 = suiPopupMenu1->addAction(QStringLiteral("设为默认显示模板"));
    N5 = suiPopupMenu1->addAction(QStringLiteral("取消默认显示模板"));
    setAs->menuAction()->setVisible(options_.templateSets);
    N4->setVisible(options_.doctorCommands);
    N5->setVisible(options_.doctorCommands);
    // With both groups hidden the menu would have nothing to offer, so it is not connected at all.
    if (options_.templateSets || options_.doctorCommands) {
        DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { suiPopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at)); });
    }

    Edit1 = new QLineEdit(this);
    Edit1->setMinimumWidth(160);
    suiButton7 = new QPushButton(QStringLiteral("模板查询"), this);
    suiButton7->setAutoDefault(false);
    CheckBox1 = new QCheckBox(QStringLiteral("通用模板"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("男性模板"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("女性模板"), this);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("模板名称"), this));
    search->addWidget(Edit1);
    search->addWidget(CheckBox1);
    search->addWidget(CheckBox2);
    search->addWidget(CheckBox3);
    search->addWidget(suiButton7);
    search->addStretch();

    auto* modeBox = new QGroupBox(QStringLiteral("模板套餐"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("本科模板套餐"), modeBox);
    RadioButton4 = new QRadioButton(QStringLiteral("自由添加模板"), modeBox);
    // The preset that stands when FormCreate finds no stored mode or does not look for one.
    RadioButton4->setChecked(true);
    suiButton9 = new QPushButton(QStringLiteral("保存设置"), modeBox);
    suiButton9->setAutoDefault(false);
    auto* modeLayout = new QHBoxLayout(modeBox);
    modeLayout->addWidget(RadioButton2);
    modeLayout->addWidget(RadioButton4);
    modeLayout->addWidget(suiButton9);
    modeBox->setVisible(options_.doctorCommands);
    search->addWidget(modeBox);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(search);
    rightLayout->addWidget(DBGridEh1, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(TreeView1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { TreeView1Change(node); });
    // Pairs each button with its member function; one loop connects them all, so a new command
    // takes one more entry.
    const std::pair<QPushButton*, void (Tfm_BaseMbEdt::*)()> buttons[] = {
        {suiButton1, &Tfm_BaseMbEdt::suiButton1Click}, {suiButton2, &Tfm_BaseMbEdt::suiButton2Click},
        {suiButton3, &Tfm_BaseMbEdt::suiButton3Click}, {suiButton4, &Tfm_BaseMbEdt::suiButton4Click},
        {suiButton5, &Tfm_BaseMbEdt::suiButton5Click}, {suiButton6, &Tfm_BaseMbEdt::suiButton6Click},
        {btn_webmb, &Tfm_BaseMbEdt::btn_webmbClick},   {suiButton8, &Tfm_BaseMbEdt::suiButton8Click},
        {suiButton10, &Tfm_BaseMbEdt::suiButton10Click}, {suiButton7, &Tfm_BaseMbEdt::suiButton7Click},
        {suiButton9, &Tfm_BaseMbEdt::suiButton9Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { DBGridEh1DblClick(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // toggled also fires when the program sets the check mark, which is why the constructor guards
    // its three calls with ready_.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    connect(N5, &QAction::triggered, this, [this] { N5Click(); });
}

void Tfm_BaseMbEdt::FormCreate() {
    {
        // Keeps the tree from reporting a current node while it is being filled, which would run a
        // list query for it.
        const QSignalBlocker blocker(TreeView1);
        // One call per root, in the order of the option: the nurses' two roots give two calls on
        // the same tree.
        for (const QString& root : options_.roots) emr_->FillTemplateCategoryTree(TreeView1, true, root);
    }
    if (!options_.doctorCommands) return;
    db::Query q;
    // A CSZ of "0" selects 本科模板套餐; any other value, an empty one included, selects 自由添加模板. Without
    // a row the preset stays.
    if (DMod->db->Query(q, QStringLiteral("select CSZ from Emr_XTCSB where MC = ?"), true, {kModeRow}) > 0)
        (q.field(QStringLiteral("CSZ")).toString().trimmed() == QStringLiteral("0") ? RadioButton2 : RadioButton4)
            ->setChecked(true);
}

QString Tfm_BaseMbEdt::RootCaption(QTreeWidgetItem* node) { return Tfm_AddBl::RootCaption(node); }

// ---- the list ---------------------------------------------------------------------------

void Tfm_BaseMbEdt::TreeView1Change(QTreeWidgetItem* node) {
    // The tree reports a null node when it no longer has a current one; the list then stays as it
    // is.
    if (!node) return;
    int level = 0;
    // Counts the ancestors: a root has level 0, its child 1, a grandchild 2.
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++level;
    // Below the roots the code stored in the node goes along with its caption; a root passes an
    // empty code.
    const TDataBase::Statement st = DMod->db->TemplateListSql(level, node->text(0), RootCaption(node),
                                                              level == 0 ? QString() : node->data(0, CEmr::DataRole).toString());
    runList(st.sql, st.values);
}

void Tfm_BaseMbEdt::relistSelectedNode() {
    // Does nothing without a current node, so a list that came from a search then stays unchanged.
    if (QTreeWidgetItem* node = TreeView1->currentItem()) TreeView1Change(node);
}

void Tfm_BaseMbEdt::runList(const QString& sql, const QVariantList& values) {
    // Kept so that reopenList can run the same list again after a change of the default marks,
    // whether it came from the tree or from a search.
    listSql_ = sql;
    listValues_ = values;
    reopenList();
}

void Tfm_BaseMbEdt::reopenList() {
    // The list keeps its place on the same template, wherever the database now puts it.
    const QString current = CurrentRow() ? CurrentRow()->gsbh : QString();
    // Emptied before the query, so a statement that fails or finds nothing leaves an empty grid
    // and no rows of the list before. The number to return to has been copied by then.
    rows_.clear();
    ADOQuery1.close();
    if (!listSql_.trimmed().isEmpty() && DMod->db->Query(ADOQuery1, listSql_, true, listValues_) > 0) {
        for (bool more = ADOQuery1.first(); more; more = ADOQuery1.next()) {
            // The fields are read by these names, so each statement given to runList has to
            // deliver them, including the Chinese column captions. The order below is that of the
            // members of Row.
            const auto text = [this](const char* name) { return ADOQuery1.field(QString::fromUtf8(name)).toString(); };
            rows_.append({text("模板名称"), text("是否多份"), text("适应性别"), text("是否必须"), text("备注"),
                          text("ywhdno"), text("gsbh"), text("KIND")});
        }
    }
    // First picks a row by position; the loop after it moves to the remembered template if that is
    // still listed.
    showRows();
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_[r].gsbh == current) DBGridEh1->setCurrentCell(r, 0);
}

void Tfm_BaseMbEdt::showRows() {
    // Rebuilding the grid sends no signals, so nothing reacts to a half-filled table.
    const QSignalBlocker blocker(DBGridEh1);
    // Read before the row count changes, because shrinking the table can move the current row.
    const int current = DBGridEh1->currentRow();
    DBGridEh1->clearContents();
    DBGridEh1->setRowCount(rows_.size());
    for (int r = 0; r < rows_.size(); ++r)
        for (int c = 0; c < DBGridEh1->columnCount(); ++c) DBGridEh1->setItem(r, c, new QTableWidgetItem(cell(rows_[r], c)));
    // Keeps the position within the new list: with row 4 current and four rows left, qBound(0, 4,
    // 3) gives 3. Without a current row, -1 becomes 0.
    if (!rows_.isEmpty()) DBGridEh1->setCurrentCell(qBound(0, current, int(rows_.size()) - 1), 0);
}

const Tfm_BaseMbEdt::Row* Tfm_BaseMbEdt::CurrentRow() const {
    const int r = DBGridEh1->currentRow();
    // The pointer leads into rows_ and is good only until the list is refilled or a row is
    // removed; commands that go on after such a change work on a copy.
    return r >= 0 && r < rows_.size() ? &rows_[r] : nullptr;
}

// ---- searches ---------------------------------------------------------------------------

void Tfm_BaseMbEdt::SearchPersonalTemplates() {
    // The constructor checks three boxes, and each would otherwise start a search of its own.
    if (!ready_) return;
    // The typed text is passed as a value and not put into the statement; the escape clause has to
    // follow its like directly.
    QString sql = TemplateRows::Columns(QStringLiteral("Emr_BlGSNew"), false) + QStringLiteral(" where gsmc like ?") +
                  db::SqlLike::kEscape;
    QVariantList values{db::SqlLike::Containing(Edit1->text().trimmed())};
    switch (options_.search) {
    case Options::Search::Personal:
        // A null kind counts as 0 and so is no personal template. The second placeholder takes the
        // user's name, hence the order in values.
        sql += QStringLiteral(" and coalesce(kind, 0) = 2 and zhxgr = ?");
        values << DMod->person.XM;
        break;
    case Options::Search::NursingItems:
        // Restricts by item without a further placeholder, so values keeps its single entry.
        sql += TemplateRows::NursingItems(QStringLiteral("ywhdno"));
        break;
    case Options::Search::All: break;
    }
    // The sex filter comes last and is built from the state of the three boxes at this moment.
    runList(sql + TemplateRows::SexFilter(CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()), values);
}

// Searches at each change of the text, an emptied field included; only the button insists on a
// name.
void Tfm_BaseMbEdt::Edit1Change() { SearchPersonalTemplates(); }
void Tfm_BaseMbEdt::CheckBox1Click() { SearchPersonalTemplates(); }
void Tfm_BaseMbEdt::CheckBox2Click() { SearchPersonalTemplates(); }
void Tfm_BaseMbEdt::CheckBox3Click() { SearchPersonalTemplates(); }

void Tfm_BaseMbEdt::suiButton7Click() {
    if (Edit1->text().trimmed().isEmpty()) {
        DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("模板名称不能为空！"));
        return;
    }
    SearchPersonalTemplates();
}

// ---- commands on the current template ---------------------------------------------------

const Tfm_BaseMbEdt::Row* Tfm_BaseMbEdt::chosenRow() {
    const Row* row = CurrentRow();
    // A row without a number counts as no choice. Passed on, an empty number would open the
    // properties dialog as for a new template.
    if (row && !row->gsbh.trimmed().isEmpty()) return row;
    notice(QStringLiteral("请先选择模板！"));
    return nullptr;
}

bool Tfm_BaseMbEdt::mayChange(const Row& row, const QString& refusal) {
    // With personalOnly set, only kind "2" passes: a row of kind "0" or with an empty kind gets
    // the refusal text of the calling command.
    if (!options_.personalOnly || row.kind.trimmed() == QStringLiteral("2")) return true;
    notice(refusal);
    return false;
}

// An empty number stands for a new template, as suiButton1Click passes it.
void Tfm_BaseMbEdt::openProperties(const QString& gsbh) {
    Tfm_MdSx form(this, gsbh, options_.properties);
    if (options_.personalOnly) {
        // Under personalOnly the kind is set first and then all three buttons are locked, so the
        // user cannot turn the template into another kind.
        form.RadioButton3->setChecked(true);
        for (QRadioButton* b : {form.RadioButton1, form.RadioButton2, form.RadioButton3}) b->setEnabled(false);
    }
    // Lists the tree's current node again, which also replaces the result of a search. A cancelled
    // dialog leaves the list alone.
    if (form.exec() == QDialog::Accepted) relistSelectedNode();
}

void Tfm_BaseMbEdt::suiButton1Click() { openProperties(QString()); }

void Tfm_BaseMbEdt::suiButton2Click() {
    const Row* row = chosenRow();
    if (row && mayChange(*row, QStringLiteral("对不起，您只有修改个人模板的权限！"))) openProperties(row->gsbh);
}

// Goes through the same choice and permission checks as the button.
void Tfm_BaseMbEdt::DBGridEh1DblClick() { suiButton2Click(); }

void Tfm_BaseMbEdt::suiButton3Click() {
    const Row* row = chosenRow();
    if (!row || !mayChange(*row, QStringLiteral("对不起，您只有删除个人模板的权限！"))) return;
    // A copy, because the row itself is removed from rows_ below.
    const Row chosen = *row;
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示："), QStringLiteral("确定删除模板") + chosen.gsmc + QStringLiteral("?")))
        return;
    // By its key under every root: the set rows stay, as the set dialogs keep them.
    if (!execute(QStringLiteral("delete from Emr_BlGSNew where GSBH = ?"), {chosen.gsbh.toLongLong()})) return;
    // Logged only once the delete has gone through.
    writeLog(QStringLiteral("删除"), QStringLiteral("删除") + chosen.gsmc);
    const int r = DBGridEh1->currentRow();
    // The row is dropped from memory without a new query; showRows then selects the row that moved
    // up, or the new last one.
    rows_.removeAt(r);
    showRows();
}

void Tfm_BaseMbEdt::suiButton4Click() {
    const Row* row = chosenRow();
    if (!row || !mayChange(*row, QStringLiteral("对不起，您只有编辑个人模板的权限！"))) return;
    writeLog(QStringLiteral("修改"), QStringLiteral("修改") + row->gsmc);
    TFm_MbXj form(this, row->gsbh, TFm_MbXj::Template, options_.designer);
    richtext::CommandDialogs::run(form);
}

void Tfm_BaseMbEdt::suiButton5Click() {
    // The empty number and true open the exchange dialog for import; suiButton6Click passes false
    // for export.
    Tfm_MbDaoCR form(this, QString(), true, options_.exchange);
    form.exec();
}

void Tfm_BaseMbEdt::suiButton6Click() {
    const Row* row = CurrentRow();
    // Without a current row the dialog opens with an empty number. There is no permission check,
    // since exporting does not change the template.
    Tfm_MbDaoCR form(this, row ? row->gsbh.trimmed() : QString(), false, options_.exchange);
    form.exec();
}

// The notice stays until the browser, whose creation fetched the list, is gone.
void Tfm_BaseMbEdt::btn_webmbClick() {
    const QString text = QStringLiteral("正在获取网上模板列表，请稍候..");
    // The callback is optional; the same text goes with showing and with removing the notice.
    if (options_.waitingNotice) options_.waitingNotice(true, text);
    {
        Tfm_WebMbManger browser(this);
        browser.exec();
    }
    if (options_.waitingNotice) options_.waitingNotice(false, text);
}

void Tfm_BaseMbEdt::suiButton10Click() {
    // The callback comes from the workstation; without one the user gets the box for a feature
    // that is not provided.
    if (options_.openPlanSets) options_.openPlanSets(this);
    else notProvided(suiButton10->text());
}

void Tfm_BaseMbEdt::suiButton8Click() { reject(); }

void Tfm_BaseMbEdt::notProvided(const QString& feature) {
    DMod->ErrorBox.ShowNotProvided(feature);
}

// ---- sets, default marks and the mode ---------------------------------------------------

void Tfm_BaseMbEdt::addToSet(const QString& kbno) {
    const Row* row = CurrentRow();
    if (!ADOQuery1.isOpen() || !row) return;
    db::Query q;
    bool ok = false;
    const int n = DMod->db->Query(q, QStringLiteral("select * from Emr_KbMbSet where kbno = ? and mbno = ?"), true,
                                  {kbno, row->gsbh}, &ok);
    // The insert needs a successful look-up that found no row. A failed look-up adds nothing, and
    // a template already in the set is not entered twice.
    if (ok && n == 0) execute(QStringLiteral("insert into Emr_KbMbSet (kbno, mbno) values (?, ?)"), {kbno, row->gsbh});
}

// The set of the user's own department, by its number.
void Tfm_BaseMbEdt::N2Click() { addToSet(DMod->person.KBBH.trimmed()); }

// The set number "0" stands for the whole hospital.
void Tfm_BaseMbEdt::N1Click() { addToSet(QStringLiteral("0")); }

// Only the default marks of the item go: other remarks are the doctors' own text.
void Tfm_BaseMbEdt::N4Click() {
    const Row* row = CurrentRow();
    if (!ADOQuery1.isOpen() || !row) return;
    const Row chosen = *row;
    // Order matters: first the item's present mark is cleared, then the chosen template gets its
    // own. If A was marked and B is chosen, A is emptied and B set; the other way round the new
    // mark would be wiped too. A failed first statement skips the second.
    if (!execute(QStringLiteral("update Emr_BlGSNew set BZ = '' where ywhdno = ? and BZ = ?"), {chosen.ywhdno, kDefaultMark}) ||
        !execute(QStringLiteral("update Emr_BlGSNew set BZ = ? where gsbh = ?"), {kDefaultMark, chosen.gsbh.toLongLong()}))
        return;
    // Runs the stored list again so that the 备注 column shows the new marks, with the same template
    // still current.
    reopenList();
}

void Tfm_BaseMbEdt::N5Click() {
    const Row* row = CurrentRow();
    if (!ADOQuery1.isOpen() || !row) return;
    // Works on the whole item of the current row: the mark goes even if another template of that
    // item carries it.
    if (!execute(QStringLiteral("update Emr_BlGSNew set BZ = '' where ywhdno = ? and BZ = ?"), {row->ywhdno, kDefaultMark}))
        return;
    reopenList();
}

void Tfm_BaseMbEdt::suiButton9Click() {
    // Writes "0" for 本科模板套餐 and "1" for 自由添加模板, the values FormCreate tells apart when the window
    // is next opened.
    execute(QStringLiteral("update Emr_XTCSB set CSZ = ? where MC = ?"),
            {RadioButton2->isChecked() ? QStringLiteral("0") : QStringLiteral("1"), kModeRow});
}
