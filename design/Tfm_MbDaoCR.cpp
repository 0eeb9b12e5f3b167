/*
 * Exports templates or sub-templates from the database to exchange files and imports them back, in
 * one dialog. The import flag picks the direction and kind_ the table: 1 is EMR_SUBMB with text
 * keys, 0 is Emr_BlGSNew with numeric ones. Rows reach ListView1 from given numbers, a tree click,
 * a search or opened files; the confirm button passes the ticked ones to exportRows or importRows.
 * These find each row again through the hidden key column and, for an import, the hidden file
 * column, and leave the transfer itself to CEmr.
 */
#include "design/Tfm_MbDaoCR.h"

#include "core/ExchangeFile.h"
#include "core/Ico16.h"
#include "core/TDMod.h"
#include "editor/CEmr.h"
#include "editor/TemplateRows.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"
#include "shell/TEmrRz.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTemplateCaption = QStringLiteral("模板导出导入");

void notice(const QString& text) { DMod->ErrorBox.ShowError(QStringLiteral("提示："), text); }
// What went as asked is told as information, not as a fault.
void told(const QString& text) { DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), text); }

// Placeholders for an "in (...)" list, so that the keys are bound and not written into the SQL: 3
// gives "?,?,?". The count must equal the number of bound values and be at least 1, because 0
// would leave the brackets empty.
QString marks(int n) { return QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')); }

// Template keys are numbers in the database and in the files; sub-template keys are text
// in the database and numbers in the files.
QVariant keyValue(const QString& key, int kind, bool inFile) {
    // With kind 1, "0012" stays "0012" for the database but becomes 12 for a file. Text that is
    // not a number turns into 0 on the numeric side.
    return kind == 1 && !inFile ? QVariant(key) : QVariant(key.trimmed().toLongLong());
}

}  // namespace

Tfm_MbDaoCR::Options Tfm_MbDaoCR::Options::Doctor() { return {}; }

Tfm_MbDaoCR::Options Tfm_MbDaoCR::Options::Administration() {
    Options o;
    o.severalFiles = false;
    o.writeLog = false;
    return o;
}

// Shares the administration's settings, so a change there reaches the nurses' form too.
Tfm_MbDaoCR::Options Tfm_MbDaoCR::Options::Nurse() { return Administration(); }

Tfm_MbDaoCR::Options Tfm_MbDaoCR::Options::RecordsOffice() {
    Options o;
    o.severalFiles = false;
    o.searchPanel = false;
    return o;
}

// The common part the other constructors delegate to. It only builds the form; each of them sets
// its title and rows afterwards and must end with finishConstruction(), or the search stays locked
// and FormCreate() does not run.
Tfm_MbDaoCR::Tfm_MbDaoCR(QWidget* owner, int kind, bool import, const Options& options)
    : QDialog(owner), options_(options), emr_(std::make_unique<CEmr>()), import_(import), kind_(kind) {
    buildForm();
}

Tfm_MbDaoCR::Tfm_MbDaoCR(QWidget* owner, const QString& templateNo, bool import, const Options& options)
    : Tfm_MbDaoCR(owner, 0, import, options) {
    if (EmrRz) EmrRz->SetModule(kTemplateCaption);
    setWindowTitle(kTemplateCaption);
    // An import takes its rows from opened files, so the category tree, the database search and
    // the several-files box have no use there.
    if (import_) {
        TreeView1->hide();
        Panel7->hide();
        check->hide();
    } else if (!templateNo.trimmed().isEmpty()) {
        ListGivenTemplates(templateNo);
    }
    finishConstruction();
}

Tfm_MbDaoCR::Tfm_MbDaoCR(QWidget* owner, int kind, const QString&, bool import)
    : Tfm_MbDaoCR(owner, kind, import, Options::Doctor()) {
    setWindowTitle(QStringLiteral("子模板导入"));
    TreeView1->hide();
    Panel7->hide();
    check->hide();
    finishConstruction();
}

Tfm_MbDaoCR::Tfm_MbDaoCR(QWidget* owner, const QStringList& numbers, int kind, const QString& firstNumber, bool import)
    : Tfm_MbDaoCR(owner, kind, import, Options::Doctor()) {
    // Must be set before ListGivenTemplates() runs, which reads these numbers for sub-templates.
    givenKeys_ = numbers;
    setWindowTitle(QStringLiteral("子模板导出"));
    if (!firstNumber.isEmpty()) ListGivenTemplates(firstNumber);
    finishConstruction();
}

// Defined here, where CEmr is a complete type, as deleting the object behind emr_ requires.
Tfm_MbDaoCR::~Tfm_MbDaoCR() = default;

// The end of every constructor: rows and sex boxes ticked, the search let loose, then
// what the form's creation does.
void Tfm_MbDaoCR::finishConstruction() {
    tickAll(true);
    // The boxes are already connected, so ticking them calls SearchTemplates(). While ready_ is
    // false that call returns at once; with ready_ set any earlier, the search would replace the
    // rows just listed for the given numbers.
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    CheckBox3->setChecked(true);
    // The options can only take controls away at this point; what a constructor has hidden stays
    // hidden.
    if (!options_.searchPanel) Panel7->hide();
    if (!options_.severalFiles) check->hide();
    ready_ = true;
    FormCreate();
}

void Tfm_MbDaoCR::buildForm() {
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setMinimumWidth(200);
    Ico16::ShowStateImages(TreeView1, CEmr::StateImageRole);

    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(7);
    ListView1->setHeaderLabels({QStringLiteral("模板名称"), QStringLiteral("是否多份"), QStringLiteral("适应性别"),
                                QStringLiteral("是否必须"), QStringLiteral("备注"), QString(), QString()});
    const int widths[] = {150, 80, 80, 80};
    for (int i = 0; i < 4; ++i) ListView1->header()->resizeSection(i, widths[i]);
    ListView1->headerItem()->setTextAlignment(3, Qt::AlignCenter);
    ListView1->headerItem()->setTextAlignment(4, Qt::AlignCenter);
    // These two columns carry each row's key and the path of its exchange file. They are hidden
    // from the user, but export and import depend on their contents.
    ListView1->setColumnHidden(KeyColumn, true);
    ListView1->setColumnHidden(FileColumn, true);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);

    Panel7 = new QWidget(this);
    Edit1 = new QLineEdit(Panel7);
    auto* sexBox = new QGroupBox(QStringLiteral("适应性别"), Panel7);
    CheckBox1 = new QCheckBox(QStringLiteral("通用模板"), sexBox);
    CheckBox2 = new QCheckBox(QStringLiteral("男性模板"), sexBox);
    CheckBox3 = new QCheckBox(QStringLiteral("女性模板"), sexBox);
    auto* sexLayout = new QHBoxLayout(sexBox);
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3}) sexLayout->addWidget(b);
    suiButton7 = new QPushButton(QStringLiteral("查询"), Panel7);
    auto* search = new QHBoxLayout(Panel7);
    search->setContentsMargins(0, 0, 0, 0);
    search->addWidget(new QLabel(QStringLiteral("模板名称:"), Panel7));
    search->addWidget(Edit1, 1);
    search->addWidget(sexBox);
    search->addWidget(suiButton7);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    suiButton3 = new QPushButton(QStringLiteral("确  定"), this);
    suiButton4 = new QPushButton(QStringLiteral("取  消"), this);
    suiButton2 = new QPushButton(QStringLiteral("清  空"), this);
    suiButton1 = new QPushButton(QStringLiteral("全  选"), this);
    suiButton5 = new QPushButton(QStringLiteral("打开模板"), this);
    check = new QCheckBox(QStringLiteral("导出成多个文件"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addStretch();
    for (QPushButton* b : {suiButton5, suiButton1, suiButton2, suiButton3, suiButton4}) {
        // Push buttons in a QDialog are auto-default; left that way, Enter in the search box would
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto* centre = new QWidget(this);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->addWidget(Panel7);
    centreLayout->addWidget(ListView1, 1);
    centreLayout->addWidget(ProgressBar1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(TreeView1);
    split->addWidget(centre);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(suiButton7, &QPushButton::clicked, this, &Tfm_MbDaoCR::suiButton7Click);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_MbDaoCR::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_MbDaoCR::suiButton2Click);
    connect(suiButton5, &QPushButton::clicked, this, &Tfm_MbDaoCR::suiButton5Click);
    connect(suiButton4, &QPushButton::clicked, this, &Tfm_MbDaoCR::suiButton4Click);
    connect(suiButton3, &QPushButton::clicked, this, &Tfm_MbDaoCR::suiButton3Click);
}

void Tfm_MbDaoCR::FormCreate() {
    // Sub-templates are not arranged in the category tree, so it is hidden for both directions.
    if (kind_ == 1) {
        TreeView1->hide();
        return;
    }
    if (import_) return;
    // Only an export of templates gets this far. It picks from the database by category, so the
    // tree is filled and the button for opening exchange files goes away.
    emr_->FillCategoryTree(TreeView1, true, QStringLiteral("全部"));
    if (QTreeWidgetItem* root = TreeView1->topLevelItem(0)) root->setExpanded(true);
    suiButton5->hide();
}

// ---- the list --------------------------------------------------------------------------

void Tfm_MbDaoCR::listQuery(const QString& sql, const QVariantList& values) {
    // Cleared before the query, so a failed or empty one leaves an empty list and not the rows of
    // the previous choice.
    ListView1->clear();
    db::Query q;
    if (DMod->db->Query(q, sql, true, values) <= 0) return;
    // Fields are read by their Chinese names, so the column lists from TemplateRows must go on
    // supplying exactly these aliases.
    const auto text = [&](const char* field) { return q.field(QString::fromUtf8(field)).toString(); };
    for (bool more = q.first(); more; more = q.next()) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, text("模板名称"));
        // For sub-templates this column and the "是否必须" column show fixed values, whatever the
        // query returned.
        item->setText(1, kind_ == 1 ? QStringLiteral("是") : text("是否多份"));
        item->setText(2, text("适应性别"));
        item->setText(3, kind_ == 1 ? QStringLiteral("否") : text("是否必须"));
        item->setText(4, text("备注"));
        item->setText(KeyColumn, kind_ == 1 ? text("submbbh") : text("gsbh"));
        item->setTextAlignment(3, Qt::AlignCenter);
        item->setTextAlignment(4, Qt::AlignCenter);
        // Setting a state is what gives the row its tick box. Rows listed during construction are
        // ticked afterwards by finishConstruction(); those from a later click or search stay
        // unticked until the user picks them.
        item->setCheckState(0, Qt::Unchecked);
    }
}

void Tfm_MbDaoCR::ListGivenTemplates(const QString& number) {
    if (kind_ == 0) {
        listQuery(TemplateRows::Columns(QStringLiteral("Emr_BlGSNew"), false) + QStringLiteral(" where gsbh = ?"),
                  {keyValue(number, 0, false)});
        return;
    }
    // `number` takes the place of the first given key, which is why the loop starts at 1: number
    // "7" with given keys "7", "8", "9" binds 7, 8, 9 against "?,?,?". With no given keys only
    // `number` is listed.
    QVariantList keys{number};
    for (int i = 1; i < givenKeys_.size(); ++i) keys << givenKeys_[i];
    listQuery(TemplateRows::SubTemplateColumns() + QStringLiteral(" where submbbh in (%1) order by submbbh").arg(marks(keys.size())),
              keys);
}

void Tfm_MbDaoCR::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (import_ || kind_ != 0 || !node) return;
    // Counts the ancestors: a top node is level 0, its children 1, and so on. The level tells
    // OpenTemplateTree() what kind of node was clicked, and below the top the node's stored data
    // tells it which one.
    int level = 0;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++level;
    const TDataBase::Statement st =
        DMod->db->OpenTemplateTree(level, level == 0 ? QString() : node->data(0, CEmr::DataRole).toString());
    // An empty statement means there is nothing to list for this node, so the rows of the previous
    // node must go.
    if (st.isEmpty()) {
        ListView1->clear();
        return;
    }
    listQuery(st.sql, st.values);
}

void Tfm_MbDaoCR::SearchTemplates(const QString& name) {
    if (!ready_) return;
    // The name is bound as a pattern value, while the escape clause and the sex filter are SQL
    // text. The escape clause has to follow directly after "like ?", with the filter behind it.
    const QString pattern = db::SqlLike::Containing(name.trimmed());
    const QString sex = TemplateRows::SexFilter(CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked());
    if (kind_ == 0)
        listQuery(TemplateRows::Columns(QStringLiteral("Emr_BlGSNew"), false) + QStringLiteral(" where gsmc like ?") +
                      db::SqlLike::kEscape + sex,
                  {pattern});
    else
        listQuery(TemplateRows::SubTemplateColumns() + QStringLiteral(" where ksName = ? and submbmc like ?") +
                      db::SqlLike::kEscape + sex,
                  {DMod->person.ksmc, pattern});
}

// Runs on every change of the text, so the list is refilled while typing and ticks set before are
// lost. An emptied box is searched as well, whereas the query button refuses an empty name.
void Tfm_MbDaoCR::Edit1Change() { SearchTemplates(Edit1->text().trimmed()); }

void Tfm_MbDaoCR::suiButton7Click() {
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("模板名称不能为空！"));
        return;
    }
    SearchTemplates(name);
}

void Tfm_MbDaoCR::CheckBox1Click() { SearchTemplates(QString()); }
void Tfm_MbDaoCR::CheckBox2Click() { SearchTemplates(QString()); }
void Tfm_MbDaoCR::CheckBox3Click() { SearchTemplates(QString()); }

void Tfm_MbDaoCR::tickAll(bool ticked) {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void Tfm_MbDaoCR::suiButton1Click() { tickAll(true); }
void Tfm_MbDaoCR::suiButton2Click() { tickAll(false); }

void Tfm_MbDaoCR::suiButton5Click() {
    // The list itself is handed over to be filled, so the key and path columns are hidden again
    // afterwards. All rows start ticked: confirming straight away imports everything that was
    // opened.
    emr_->ListExchangeFiles(ListView1, kind_);
    ListView1->setColumnHidden(KeyColumn, true);
    ListView1->setColumnHidden(FileColumn, true);
    tickAll(true);
}

void Tfm_MbDaoCR::suiButton4Click() { reject(); }

// Returns the rows from top to bottom, an order the batching in importRows() builds on. The list
// still owns the items, so the pointers are good only until it is cleared or refilled.
QList<QTreeWidgetItem*> Tfm_MbDaoCR::tickedRows() const {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->checkState(0) == Qt::Checked) rows << ListView1->topLevelItem(i);
    return rows;
}

// ---- export and import -------------------------------------------------------------------

void Tfm_MbDaoCR::suiButton3Click() {
    const QList<QTreeWidgetItem*> rows = tickedRows();
    if (rows.isEmpty()) {
        notice(QStringLiteral("请选择导入的模板！"));
        return;
    }
    // The dialog stays open after an export, so without this a second one would add to the keys of
    // the first.
    ChosenKeys.clear();
    if (import_)
        importRows(rows);
    else
        exportRows(rows);
}

void Tfm_MbDaoCR::exportRows(const QList<QTreeWidgetItem*>& rows) {
    OperationType = QStringLiteral("导出");
    QString content;
    QVariantList values;
    // The rows as ticked: a search may have changed the list since it was opened.
    for (QTreeWidgetItem* row : rows) {
        // Names are collected for the log only; an export of sub-templates is logged with empty
        // content.
        if (kind_ == 0) content += QLatin1Char('[') + row->text(0) + QLatin1Char(']');
        ChosenKeys << row->text(KeyColumn);
        // ChosenKeys and `values` hold the same keys in the same order, once as text for CEmr and
        // once in the type the database column needs.
        values << keyValue(row->text(KeyColumn), kind_, false);
    }
    const QString table = kind_ == 1 ? QStringLiteral("EMR_SUBMB") : QStringLiteral("Emr_BlGSNew");
    const QString key = kind_ == 1 ? QStringLiteral("submbbh") : QStringLiteral("gsbh");
    db::Query source;
    DMod->db->Query(source, QStringLiteral("select * from %1 where %2 in (%3) order by %2").arg(table, key, marks(values.size())),
                    true, values);
    // 0 means success. Starting from 1 makes the export report a failure when none of the ticked
    // rows is found in the database any more and no file is written.
    int result = 1;
    // The folder export works from the keys alone; the single file is written from the `source`
    // rows. A lone key is passed along, so one ticked row "15" hands over "15", while two or more
    // hand over an empty string.
    if (options_.severalFiles && check->isChecked())
        result = emr_->ExportTemplatesToFolder(ProgressBar1, ChosenKeys, kind_);
    else if (source.recordCount() > 0)
        result = emr_->ExportTemplatesToFile(source, ProgressBar1, ChosenKeys.size() == 1 ? ChosenKeys.first() : QString(),
                                             kind_);
    if (result != 0) {
        notice(QStringLiteral("导出失败！"));
        return;
    }
    told(QStringLiteral("导出成功！"));
    // Reached only after a successful export; a failed one has returned above without a log entry.
    log(content);
}

void Tfm_MbDaoCR::importRows(const QList<QTreeWidgetItem*>& rows) {
    OperationType = QStringLiteral("导入");
    const QString table = kind_ == 1 ? QStringLiteral("EMR_SUBMB") : QStringLiteral("Emr_BlGSNew");
    const QString key = kind_ == 1 ? QStringLiteral("submbbh") : QStringLiteral("gsbh");
    QString content;
    int failures = 0, calls = 0;
    // Each call gets ticked rows of one file, those next to each other together: the file
    // is opened once for them, not once per row (12,000 rows meant 12,000 openings).
    constexpr int kRowsPerCall = 500;
    QList<QPair<QString, QVariantList>> batches;
    for (QTreeWidgetItem* row : rows) {
        const QString path = row->text(FileColumn);
        // The path is added once per row, so three rows of one file put it into the log text three
        // times.
        content += QLatin1Char('[') + path + QLatin1Char(']');
        const QVariant value = keyValue(row->text(KeyColumn), kind_, true);
        // Only the last batch is compared, so rows of one file are joined just while they stand
        // together. 1,200 rows of file A followed by one of B make batches of 500, 500, 200 and 1;
        // the order A, A, B, A makes three.
        if (!batches.isEmpty() && batches.last().first == path && batches.last().second.size() < kRowsPerCall)
            batches.last().second << value;
        else
            batches.append({path, {value}});
    }
    // One transaction for the whole import: a failure or a kill leaves none of it.
    if (!emr_->BeginTemplateImport(kind_)) return;
    // Collects each distinct reason once, since a file that cannot be opened may fail for several
    // batches with the same text.
    QStringList problems;
    for (const auto& [path, keys] : batches) {
        ++calls;
        QString problem;
        db::Query fileRows;
        bool ok = ExchangeFile::OpenToRead(path, {table}, kind_ == 1 ? QStringLiteral("子模板文件") : QStringLiteral("模板文件"),
                                           &problem);
        if (ok)
            DMod->QueryLocal(fileRows, QStringLiteral("select * from %1 where %2 in (%3)").arg(table, key, marks(keys.size())),
                             true, keys, &ok);
        else if (!problems.contains(problem))
            problems << problem;
        // A batch whose file did not open, or held none of the keys, counts as one failure;
        // otherwise the result of ImportTemplates() is added. The sum is later compared with
        // `calls`, the number of batches actually tried, so batches skipped by the break below do
        // not count.
        failures += ok && fileRows.recordCount() > 0 ? emr_->ImportTemplates(fileRows, ProgressBar1, kind_) : 1;
        // "否" to a replace question ends the whole import, not only its row; a failed
        // write ends it too, and undoes it.
        if (emr_->ImportStopped || emr_->ImportFailed) break;
    }
    // Closes the exchange file opened last, also when the loop was left early.
    DMod->ADO_Acs.close();
    // Hands over whether the writes are to be kept. If ending the transaction fails, nothing may
    // be reported as imported, so the failures are set equal to the calls, which makes `imported`
    // false below.
    if (!emr_->EndTemplateImport(!emr_->ImportFailed)) failures = calls;
    // Closes the dialog whatever the outcome, so an accepted result tells the caller that an
    // import ran, not that it succeeded. The messages below still appear.
    accept();
    // One batch that came in is enough: 1 failure in 3 calls counts as imported, 3 in 3 does not.
    const bool imported = failures < calls;
    if (imported) log(content);
    QString text = imported ? QStringLiteral("导入成功！") : QStringLiteral("导入失败！");
    problems << (emr_->DamagedTemplates.isEmpty() ? QString()
                                                  : QStringLiteral("以下模板的内容已损坏，不能打开，未导入：") +
                                                        emr_->DamagedTemplates.join(QStringLiteral("、")));
    problems << (emr_->RefusedTemplates.isEmpty() ? QString()
                                                  : QStringLiteral("以下模板不完整，未导入：") +
                                                        emr_->RefusedTemplates.join(QStringLiteral("、")));
    // Drops the empty entries added above when no template was damaged or refused; left in, they
    // would add blank lines and turn a clean import into a warning.
    problems.removeAll(QString());
    if (!problems.isEmpty()) text += QLatin1Char('\n') + problems.join(QLatin1Char('\n'));
    // Rows left out are a warning even when others came in.
    if (imported && problems.isEmpty())
        told(text);
    else
        notice(text);
}

void Tfm_MbDaoCR::log(const QString& content) {
    // OperationType must already hold the direction, which exportRows() and importRows() set as
    // their first step.
    if (!options_.writeLog) return;
    TEmrRz own;
    // Falls back to a local writer when the program has no shared one, so the entry is written
    // either way.
    TEmrRz* writer = EmrRz ? EmrRz : &own;
    writer->WriteLog(OperationType, content, DMod->person.XM, DMod->person.GZKH);
}
