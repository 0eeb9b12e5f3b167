/*
 * Moves typical cases between the table EMR_DataGroupMB and exchange files, and deletes them from
 * the table. The list is filled by a query on scope, department and name, and the check marks on
 * its rows are the selection that export and delete work on. Export and import both pass the XML
 * through the one TDoc the dialog holds, while TypicalCaseFile turns its bytes into file content
 * and back. That document is gone once the dialog is done, so both handlers test for it first.
 */
#include "document/Tfm_datagroupdaocr.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "platform/ui/RadioGroup.h"
#include "shell/TEmrRz.h"
#include "document/DataGroupXml.h"
#include "document/TDoc.h"
#include "document/TypicalCaseFile.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "platform/os/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString TypicalCaseFolder = QStringLiteral("典型病例");
const QString CodecMissing = QStringLiteral("不能找到Plexcodec.dll文件");

void plainBox(const QString& text) { ui::MessageBox::platform(ui::MessageBox::programTitle(), text); }

void errorBox(const QString& caption, const QString& text) { DMod->ErrorBox.ShowError(caption, text); }

QString defaultFolder() { return os::programFile(TypicalCaseFolder); }

}  // namespace

Tfm_datagroupdaocr::Tfm_datagroupdaocr(QWidget* owner) : QDialog(owner), owner_(owner) {
    setWindowTitle(QStringLiteral("典型病例导入导出"));
    rglx = new RadioGroup(QString(), {QStringLiteral("个人模板"), QStringLiteral("专科模板"), QStringLiteral("网上模板")},
                          this);
    rglx->SetItemIndex(0);
    edt_name = new QLineEdit(this);
    lv = new QTreeWidget(this);
    lv->setColumnCount(2);
    lv->setHeaderLabels({QStringLiteral("典型病例名称"), QStringLiteral("适用性别")});
    lv->header()->resizeSection(0, 200);
    lv->header()->resizeSection(1, 100);
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btn_dc = new QPushButton(QStringLiteral("导出"), this);
    btn_del = new QPushButton(QStringLiteral("删除"), this);
    btn_allsel = new QPushButton(QStringLiteral("全  选"), this);
    btn_allnosel = new QPushButton(QStringLiteral("反  选"), this);
    btn_dr = new QPushButton(QStringLiteral("导入"), this);
    btn_close = new QPushButton(QStringLiteral("退 出"), this);

    auto* filter = new QHBoxLayout;
    filter->addWidget(rglx);
    filter->addWidget(new QLabel(QStringLiteral("典型病例名称"), this));
    filter->addWidget(edt_name, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btn_dc, btn_del, btn_allsel, btn_allnosel, btn_dr, btn_close}) {
        // A QDialog makes its push buttons auto-default, so Enter in the name field would
        // otherwise press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(lv, 1);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(rglx, &RadioGroup::ItemIndexChanged, this, &Tfm_datagroupdaocr::rglxClick);
    connect(edt_name, &QLineEdit::textChanged, this, &Tfm_datagroupdaocr::edt_nameChange);
    connect(lv, &QTreeWidget::itemClicked, this, &Tfm_datagroupdaocr::lvClick);
    connect(btn_allsel, &QPushButton::clicked, this, &Tfm_datagroupdaocr::btn_allselClick);
    connect(btn_allnosel, &QPushButton::clicked, this, &Tfm_datagroupdaocr::btn_allnoselClick);
    connect(btn_dc, &QPushButton::clicked, this, &Tfm_datagroupdaocr::btn_dcClick);
    connect(btn_dr, &QPushButton::clicked, this, &Tfm_datagroupdaocr::btn_drClick);
    connect(btn_del, &QPushButton::clicked, this, &Tfm_datagroupdaocr::btn_delClick);
    connect(btn_close, &QPushButton::clicked, this, &Tfm_datagroupdaocr::btn_closeClick);

    if (EmrRz) EmrRz->SetModule(QStringLiteral("典型病历"));
    ready_ = true;
    doc_ = std::make_unique<TDoc>();
    lv->clear();
    LoadTypicalCaseList(edt_name->text(), 0);
}

Tfm_datagroupdaocr::~Tfm_datagroupdaocr() = default;

// close() on a visible dialog ends here too, through reject(). The document is released now and
// not with the dialog object, which may live longer.
void Tfm_datagroupdaocr::done(int result) {
    doc_.reset();
    QDialog::done(result);
}

// Replaces the list by the cases of one scope in the user's department. The values are bound by
// position, so each must be appended in the order of its question mark: scope 0 with the filter
// "ab" binds scope, department, user name and the pattern twice, five in all; scope 1 without a
// filter binds two.
void Tfm_datagroupdaocr::LoadTypicalCaseList(const QString& filter, int scope) {
    if (scope != 0 && scope != 1) scope = 2;
    // The aliases are the names the rows are read by further down, so they change only together
    // with the qry.field calls.
    QString sql = QStringLiteral(
        "select datagroupmbname as 典型病例名称,datagroupmbsex as 适用性别,datagroupmbkeshiname as 科室,"
        "datagroupmbkind from EMR_DataGroupMB where datagroupmbkind = ? and datagroupmbkeshiname = ?");
    QVariantList values{scope, DMod->person.ksmc};
    if (scope == 0) {
        sql += QStringLiteral(" and datagroupmbpeoplename = ?");
        values << DMod->person.XM;
    }
    if (!filter.isEmpty()) {
        sql += QStringLiteral(" and (datagroupmbname like ?%1 or datagroupmbnamepy like ?%1)").arg(db::SqlLike::kEscape);
        const QString pattern = db::SqlLike::Containing(filter);
        values << pattern << pattern;
    }
    // Cleared before the query runs, so a failed or empty one leaves no rows of the earlier search
    // behind.
    lv->clear();
    db::Query qry;
    if (DMod->db->Query(qry, sql, true, values) <= 0) return;
    for (bool more = qry.first(); more; more = qry.next())
        appendRow(qry.field(QStringLiteral("典型病例名称")).toString(), qry.field(QStringLiteral("适用性别")).toString(),
                  qry.field(QStringLiteral("科室")).toString(), qry.field(QStringLiteral("datagroupmbkind")).toInt());
}

// Given the tree as its parent, the item adds itself as the last row and belongs to the tree. Rows
// start unchecked, so a reload drops the marks made before. Department and scope go into item data
// because neither has a column and btn_delClick needs both.
void Tfm_datagroupdaocr::appendRow(const QString& name, const QString& sex, const QString& department, int scope) {
    auto* row = new QTreeWidgetItem(lv, {name, sex});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
    row->setData(0, DepartmentRole, department);
    row->setData(0, ScopeRole, QString::number(scope));
}

// A list of its own, taken in row order, so a caller may delete rows while going through it. The
// pointers hold only until the tree is cleared.
QList<QTreeWidgetItem*> Tfm_datagroupdaocr::checkedRows() const {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->checkState(0) == Qt::Checked) rows << lv->topLevelItem(i);
    return rows;
}

bool Tfm_datagroupdaocr::HasCheckedRows() {
    if (!checkedRows().isEmpty()) return true;
    errorBox(QStringLiteral("提示："), QStringLiteral("未选择任何典型病例！"));
    return false;
}

// Held back by ready_ while the constructor is still setting up; after that a change of scope
// queries again with the current name filter.
void Tfm_datagroupdaocr::rglxClick() {
    if (ready_) LoadTypicalCaseList(edt_name->text(), rglx->ItemIndex());
}

void Tfm_datagroupdaocr::edt_nameChange() { LoadTypicalCaseList(edt_name->text(), rglx->ItemIndex()); }

void Tfm_datagroupdaocr::lvClick() {
    if (QTreeWidgetItem* row = lv->currentItem(); row && row->isSelected()) row->setCheckState(0, Qt::Checked);
}

void Tfm_datagroupdaocr::btn_allselClick() {
    for (int i = 0; i < lv->topLevelItemCount(); ++i) lv->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void Tfm_datagroupdaocr::btn_allnoselClick() {
    for (int i = 0; i < lv->topLevelItemCount(); ++i) lv->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void Tfm_datagroupdaocr::btn_closeClick() { close(); }

void Tfm_datagroupdaocr::log(const QString& operation, const QString& name) {
    if (EmrRz) EmrRz->WriteLog(operation, name, DMod->person.XM, DMod->person.GZKH);
}

void Tfm_datagroupdaocr::refreshOwner() {
    if (owner_) ui::WindowMessage::send(owner_, WM_EMR_REFRESHTYPICALCASES);
}

void Tfm_datagroupdaocr::btn_dcClick() {
    if (!doc_ || !HasCheckedRows()) return;
    const QString folder = defaultFolder();
    if (!QDir(folder).exists() && !os::makePrivateFolder(folder, false)) {
        errorBox(QStringLiteral("错误："), QStringLiteral("创建目录失败！"));
        return;
    }
    const QString target = ui::FileChooser::folder(this, QStringLiteral("导出典型病例到:"), folder);
    if (target.isEmpty()) return;
    // The first row that fails ends the run without the success message; files written for the
    // rows before it stay in the folder.
    for (QTreeWidgetItem* row : checkedRows())
        if (!exportRow(row->text(0), target)) return;
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("导出成功！"));
}

// Reads the record again, as the list may be older than the table. Its XML is loaded into doc_ and
// taken back as bytes, so only what the document accepts gets into a file, after
// TypicalCaseFile::Encode has packed it.
bool Tfm_datagroupdaocr::exportRow(const QString& name, const QString& folder) {
    db::Query q;
    bool ok = false;
    const int n = DMod->db->Query(
        q,
        QStringLiteral("select * from EMR_DataGroupMB where datagroupmbname = ? and datagroupmbkind = ?"
                       " and datagroupmbkeshiname = ?"),
        true, {name, rglx->ItemIndex(), DMod->person.ksmc}, &ok);
    if (!ok) return false;
    if (n <= 0) {
        errorBox(QStringLiteral("错误："), QStringLiteral("典型病例“%1”已不存在！").arg(name));
        return false;
    }
    if (!doc_->LoadDataGroupXml(q.field(QStringLiteral("datagroupmbxml")).toString())) return false;
    const QByteArray xml = doc_->DataGroupXmlBytes();
    if (xml.isEmpty()) {
        errorBox(QStringLiteral("错误："), DataGroupXml::UnwritableMessage());
        return false;
    }
    QByteArray file;
    switch (TypicalCaseFile::Encode(*doc_, xml, file)) {
    case TypicalCaseFile::Result::Ok: break;
    case TypicalCaseFile::Result::CompressFailed:
        errorBox(QStringLiteral("错误："), QStringLiteral("模板压缩失败！"));
        return false;
    case TypicalCaseFile::Result::NoCodec: plainBox(CodecMissing); return false;
    default:
        // Nothing was written for this case: the export must not end as a success.
        errorBox(QStringLiteral("错误："), QStringLiteral("典型病例“%1”编码失败，未能导出！").arg(name));
        return false;
    }
    QFile out;
    QString why;
    const QString path = TypicalCaseFile::FilePath(folder, name);
    // flush() brings out write errors that QFile could otherwise hold back until the file is
    // closed. The open reports through why; when that is empty, the box shows the file's own error
    // text.
    if (!os::openPrivateFile(out, path, {}, &why) || out.write(file) != file.size() || !out.flush()) {
        errorBox(QStringLiteral("错误："),
                 QStringLiteral("不能写入文件%1：%2").arg(path, why.isEmpty() ? out.errorString() : why));
        out.close();
        out.remove();
        return false;
    }
    out.close();
    log(QStringLiteral("导出"), name);
    return true;
}

void Tfm_datagroupdaocr::btn_drClick() {
    if (!doc_) return;
    const QStringList files =
        ui::FileChooser::openFiles(this, defaultFolder(), QStringLiteral("*.XML (*.xml *.XML)"));
    int stored = 0;
    // A refused replacement only skips its file, a failure ends the run. With the results Stored,
    // Skipped, Stored the count is 2 and the success box is shown; if all files are skipped there
    // is no box.
    for (const QString& path : files) {
        const Imported result = importFile(path);
        if (result == Imported::Failed) return;
        if (result == Imported::Stored) ++stored;
    }
    if (stored > 0) DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("导入成功！"));
    refreshOwner();
}

// Stores what the document writes back after loading, not the decoded bytes of the file. Name and
// sex come from the XML header, whereas owner and department are the current user's, so a case
// exported by someone else becomes the user's own.
Tfm_datagroupdaocr::Imported Tfm_datagroupdaocr::importFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        errorBox(QStringLiteral("错误："), QStringLiteral("不能读取文件%1：%2").arg(path, in.errorString()));
        return Imported::Failed;
    }
    const QByteArray file = in.readAll();
    QByteArray xml;
    switch (TypicalCaseFile::Decode(*doc_, file, xml)) {
    case TypicalCaseFile::Result::Ok: break;
    case TypicalCaseFile::Result::NoCodec: plainBox(CodecMissing); return Imported::Failed;
    case TypicalCaseFile::Result::InflateFailed:
        errorBox(QStringLiteral("错误："), QStringLiteral("模板解压缩失败！"));
        return Imported::Failed;
    default: plainBox(QStringLiteral("不是典型病例文件，请重新选择")); return Imported::Failed;
    }
    if (!doc_->LoadDataGroupXml(xml)) return Imported::Failed;
    const QDomDocument& groups = doc_->DateXML->XMLDocumentDataGroup;
    const QString name = DataGroupXml::HeaderValue(groups, QStringLiteral("mbname"));
    const QString sex = DataGroupXml::HeaderValue(groups, QStringLiteral("sex"));

    db::Query q;
    bool ok = false;
    // Looks for the name among all of the user's cases, whatever their scope or department. The
    // query object is kept, since its record is the one edited further down.
    const int n = DMod->db->Query(
        q, QStringLiteral("select * from EMR_DataGroupMB where datagroupmbname = ? and datagroupmbpeoplename = ?"), true,
        {name, DMod->person.XM}, &ok);
    if (!ok) return Imported::Failed;
    // Settled before the question, so the user is not asked to replace a case that cannot be
    // written.
    const QByteArray toStore = doc_->DataGroupXmlBytes();
    if (toStore.isEmpty()) {
        errorBox(QStringLiteral("错误："), DataGroupXml::UnwritableMessage());
        return Imported::Failed;
    }
    if (n > 0 && !DMod->ErrorBox.Confirm(QStringLiteral("提示"),
                                         QStringLiteral("已存在名称为: ") + name + QStringLiteral(" 的模板，是否替换?")))
        return Imported::Skipped;
    // Only the second choice of the radio group imports as a department case; 0 and 2 both give a
    // personal one.
    const int scope = rglx->ItemIndex() == 1 ? 1 : 0;
    // The chain stops at the first step that fails and post() comes last, so a half-filled record
    // is not posted. The name is set only for a new record, as a found one already carries it.
    const bool written =
        (n > 0 ? q.edit() : q.append() && q.setValue(QStringLiteral("datagroupmbname"), name)) &&
        q.setValue(QStringLiteral("datagroupmbkind"), scope) && q.setValue(QStringLiteral("datagroupmbnamepy"), QStringLiteral("")) &&
        q.setValue(QStringLiteral("datagroupmbpeoplename"), DMod->person.XM) &&
        q.setValue(QStringLiteral("datagroupmbhospitalname"), QStringLiteral("")) &&
        q.setValue(QStringLiteral("datagroupmbsex"), sex) &&
        q.setValue(QStringLiteral("datagroupmbkeshiname"), DMod->person.ksmc) &&
        q.setValue(QStringLiteral("datagroupmbxml"), QString::fromUtf8(toStore)) && q.post();
    if (!written) {
        // Read before cancel(), so the box shows the error of the step that failed.
        const QString error = q.lastError();
        q.cancel();
        errorBox(QStringLiteral("数据库错误"), error);
        return Imported::Failed;
    }
    appendRow(name, sex, DMod->person.ksmc, scope);
    log(QStringLiteral("导入"), name);
    return Imported::Stored;
}

void Tfm_datagroupdaocr::btn_delClick() {
    if (!HasCheckedRows()) return;
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    for (QTreeWidgetItem* row : checkedRows()) {
        db::Query q;
        bool ok = false;
        // The record is named by the row's own department and scope, not by the radio group; the
        // scope text goes back to a number for the column, "1" to 1.
        DMod->db->Query(q,
                        QStringLiteral("delete from EMR_DataGroupMB where datagroupmbname = ? and datagroupmbkind = ?"
                                       " and datagroupmbkeshiname = ?"),
                        false, {row->text(0), row->data(0, ScopeRole).toString().toInt(), row->data(0, DepartmentRole)},
                        &ok);
        if (!ok) return;
        log(QStringLiteral("删除"), row->text(0));
        // Deleting the item takes it out of the tree. It comes after the database has agreed, so a
        // row whose record could not be deleted stays in the list.
        delete row;
    }
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("删除成功！"));
    refreshOwner();
}
