/*
 * Browses, searches and edits the EMR_ICD10 table in a dialog, and hands a chosen row back when it
 * was opened for picking. Selecting a kind in the tree or typing in the filter boxes reloads the
 * grid, and picking, changing and deleting work on the grid's current row. An edit starts in
 * btn_AddClick or btn_edtClick, which record the target and swap the filter row for the input row.
 * It then goes through btn_SaveClick to checkFields and store, and closes in endEditing. The
 * constructors decide from the form and the mode text which buttons show; a picking caller reads
 * PickedText and PickedCode after the dialog was accepted.
 */
#include "references/Tfm_ICD10.h"

#include "core/DictionaryInitials.h"
#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"
#include "references/ReferenceGrid.h"
#include "references/ReferenceTree.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shared by the kind listing and Search, so both deliver the fields the grid is built with. It
// stops before the condition: each user appends its own, starting with a blank.
const char* const Columns = "select ID, ICD10, ICD10Name, ICD10HeadPY from EMR_ICD10";
// One past the tree's ID role, so a big kind's code does not overwrite a value kept under IdRole.
constexpr int BigKindRole = ReferenceTree::IdRole + 1;  // a big kind's code on its node

}  // namespace

// For browsing only: build() leaves the tool bar hidden, and with the insert button hidden as
// well, DBGrid1DblClick returns before it picks anything.
Tfm_ICD10::Tfm_ICD10(QWidget* owner) : QDialog(owner) {
    build();
    suiButton1->hide();
}

Tfm_ICD10::Tfm_ICD10(QWidget* owner, const QString& modeText) : Tfm_ICD10(owner, Doctor, modeText) {}

// An empty mode text means browsing, any other text picking. build() makes the widgets of every
// form, and the rest of this constructor only shows, hides or renames them.
Tfm_ICD10::Tfm_ICD10(QWidget* owner, Form form, const QString& modeText) : QDialog(owner), form_(form) {
    picking_ = !modeText.isEmpty();
    build();
    if (!picking_) {
        suiButton1->hide();
        // Only the records office edits the dictionary, in its browse form.
        RzToolbar1->setVisible(form_ == RecordsOffice);
        if (form_ == RecordsOffice) suiButton2->hide();  // its tool bar has "退出"
        return;
    }
    // Outside "病历编辑" the nurse's form is left with the search and exit buttons. The name is ticked
    // at the start because a new radio button is unticked, and suiButton1Click returns the name
    // unless rb_code is ticked.
    if (form_ == Nurse) {
        suiButton1->setText(QStringLiteral("插  入"));
        suiButton2->setText(QStringLiteral("退  出"));
        btn_find->show();
        // "插  入" and the choice of what it returns are for the record editor only.
        const bool editing = modeText == QStringLiteral("病历编辑");
        suiButton1->setVisible(editing);
        RadioGroup1->setVisible(editing);
        rb_name->setChecked(true);
        return;
    }
    if (modeText == QStringLiteral("子模板设计")) suiButton1->setText(QStringLiteral("确定"));
}

// Builds the widgets for all forms; the tool bar, the search button, the input row and the radio
// group start hidden until a constructor or an edit shows them. SetButtonState and LoadTree come
// last because they work on the buttons and the tree made above.
void Tfm_ICD10::build() {
    setObjectName(QStringLiteral("fm_ICD10"));
    // Named as the menu items that open it in every workstation.
    setWindowTitle(QStringLiteral("ICD-10国际编码"));
    resize(800, 520);
    auto* outer = new QVBoxLayout(this);

    RzToolbar1 = new QWidget(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    auto* bar = new QHBoxLayout(RzToolbar1);
    bar->setContentsMargins(0, 0, 0, 0);
    auto tool = [&](const char* name, const QString& caption, void (Tfm_ICD10::*slot)()) {
        auto* b = new QPushButton(caption, RzToolbar1);
        b->setObjectName(QLatin1String(name));
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btn_Add = tool("btn_Add", QStringLiteral("新增"), &Tfm_ICD10::btn_AddClick);
    btn_edt = tool("btn_edt", QStringLiteral("修改"), &Tfm_ICD10::btn_edtClick);
    btn_del = tool("btn_del", QStringLiteral("删除"), &Tfm_ICD10::btn_delClick);
    btn_Save = tool("btn_Save", QStringLiteral("保存"), &Tfm_ICD10::btn_SaveClick);
    btn_cancle = tool("btn_cancle", QStringLiteral("取消"), &Tfm_ICD10::btn_cancleClick);
    btn_query = tool("btn_query", QStringLiteral("查询"), &Tfm_ICD10::btn_queryClick);
    btn_exit = tool("btn_exit", QStringLiteral("退出"), &Tfm_ICD10::btn_exitClick);
    bar->addStretch();
    RzToolbar1->hide();
    outer->addWidget(RzToolbar1);

    auto* split = new QSplitter(this);
    outer->addWidget(split, 1);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->header()->hide();
    // Follows the current item rather than a click, so moving through the tree with the keyboard
    // reloads the grid too.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &Tfm_ICD10::TreeView1Change);
    auto* right = new QWidget(split);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    auto row = [&](const char* name) {
        auto* w = new QWidget(right);
        w->setObjectName(QLatin1String(name));
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(w);
        return w;
    };
    // The parent must come from row(): the cast below relies on its layout being a QHBoxLayout.
    auto edit = [&](QWidget* in, const QString& label, const QString& name) {
        auto* form = new QFormLayout;
        auto* e = new QLineEdit(in);
        e->setObjectName(name);
        form->addRow(label, e);
        static_cast<QHBoxLayout*>(in->layout())->addLayout(form);
        return e;
    };
    filterRow = row("filterRow");
    suiEdit1 = edit(filterRow, QStringLiteral("编码"), QStringLiteral("suiEdit1"));
    suiEdit2 = edit(filterRow, QStringLiteral("名称"), QStringLiteral("suiEdit2"));
    suiEdit3 = edit(filterRow, QStringLiteral("拼音"), QStringLiteral("suiEdit3"));
    // textChanged also fires when code sets the text, not just on typing, which is why
    // btn_SaveClick blocks the signals while it refills these boxes.
    for (QLineEdit* e : {suiEdit1, suiEdit2, suiEdit3})
        connect(e, &QLineEdit::textChanged, this, &Tfm_ICD10::suiEdit1Change);
    btn_find = new QPushButton(QStringLiteral("查 询"), filterRow);
    btn_find->setObjectName(QStringLiteral("btn_find"));
    filterRow->layout()->addWidget(btn_find);
    btn_find->hide();
    connect(btn_find, &QPushButton::clicked, this, &Tfm_ICD10::Search);
    inputRow = row("inputRow");
    edt_code = edit(inputRow, QStringLiteral("编码"), QStringLiteral("edt_code"));
    edt_name = edit(inputRow, QStringLiteral("名称"), QStringLiteral("edt_name"));
    edt_py = edit(inputRow, QStringLiteral("拼音"), QStringLiteral("edt_py"));
    DictionaryInitials::Follow(edt_name, edt_py);
    inputRow->hide();

    // Four fields but three captions: ID comes last and has none, yet it must be among the fields
    // because btn_edtClick reads it from the current row.
    DBGrid1 = new ReferenceGrid(right, {QStringLiteral("ICD10"), QStringLiteral("ICD10Name"), QStringLiteral("ICD10HeadPY"),
                                        QStringLiteral("ID")},
                                {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("字首拼音")});
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &Tfm_ICD10::DBGrid1DblClick);

    auto* buttons = new QHBoxLayout;
    RadioGroup1 = new QGroupBox(QStringLiteral("插入内容:"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* choice = new QHBoxLayout(RadioGroup1);
    rb_name = new QRadioButton(QStringLiteral("名称"), RadioGroup1);
    rb_name->setObjectName(QStringLiteral("rb_name"));
    rb_code = new QRadioButton(QStringLiteral("编码"), RadioGroup1);
    rb_code->setObjectName(QStringLiteral("rb_code"));
    choice->addWidget(rb_name);
    choice->addWidget(rb_code);
    RadioGroup1->hide();
    buttons->addWidget(RadioGroup1);
    suiButton1 = new QPushButton(QStringLiteral("插入"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton2 = new QPushButton(QStringLiteral("退出"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    outer->addLayout(buttons);
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_ICD10::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_ICD10::suiButton2Click);
    SetButtonState(0);
    LoadTree();
}

// Reads all kinds once and passes the same list to addGroupRows for each big kind, with that big
// kind's code as the group.
void Tfm_ICD10::LoadTree() {
    TreeView1->clear();
    kindBigKind_.clear();
    const QList<ReferenceTree::Row> kinds =
        ReferenceTree::load(QStringLiteral("select * from EMR_ICD10kind"), QStringLiteral("id"),
                            QStringLiteral("parentid"), QStringLiteral("KindName"), QStringLiteral("Bigkindcode"));
    // Remembers each kind's big kind code, so btn_AddClick can fill BigKindCode without another
    // query.
    for (const ReferenceTree::Row& k : kinds) kindBigKind_.insert(k.id, k.group);
    // The code column stands in for the parent column as well, since every big kind becomes a root
    // below and only its caption and ID are used.
    const QList<ReferenceTree::Row> big =
        ReferenceTree::load(QStringLiteral("select * from EMR_ICD10BIGKIND"), QStringLiteral("bigkindcode"),
                            QStringLiteral("bigkindcode"), QStringLiteral("bigkindNAME"));
    for (const ReferenceTree::Row& b : big) {
        auto* root = new QTreeWidgetItem(TreeView1, {b.caption});
        root->setData(0, BigKindRole, b.id);
        ReferenceTree::addGroupRows(TreeView1, root, kinds, b.id);
    }
}

// Returning early leaves the grid as it was, so after a click on a big kind the rows of the last
// listing stay and can still be picked or changed.
void Tfm_ICD10::TreeView1Change() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    // A big kind lists nothing; a kind lists its own codes, not those of its sub-kinds.
    if (!node || !node->parent()) return;
    DBGrid1->load(QLatin1String(Columns) + QStringLiteral(" where KindID = ? order by ICD10"),
                  {node->data(0, ReferenceTree::IdRole).toString().toInt()});
}

// Searches the whole table, whatever kind is selected in the tree. The three values must stay in
// the order of the conditions: code, name, initials.
void Tfm_ICD10::Search() {
    // The typed texts are bound values; an empty edit matches every row whose column is set.
    DBGrid1->load(QLatin1String(Columns) + QStringLiteral(" where %1 and %2 and %3 order by ICD10")
                                               .arg(ReferenceGrid::containsCondition(QStringLiteral("ICD10")),
                                                    ReferenceGrid::containsCondition(QStringLiteral("ICD10Name")),
                                                    ReferenceGrid::containsCondition(QStringLiteral("ICD10HeadPY"))),
                  {ReferenceGrid::containsValue(suiEdit1->text()), ReferenceGrid::containsValue(suiEdit2->text()),
                   ReferenceGrid::containsValue(suiEdit3->text())});
}

void Tfm_ICD10::suiEdit1Change() {
    // While an edit is open, a change in the filter boxes does not replace the grid's rows. The
    // "查询" button calls Search directly and is not held back.
    if (!IsEditing) Search();
}

void Tfm_ICD10::btn_queryClick() { Search(); }

// The results are set before accept(), as the caller reads them once the dialog closes. With code
// I10 current and rb_code ticked, the nurse's form returns I10 in both PickedText and PickedCode;
// with rb_name ticked, PickedText is the name and PickedCode still I10. The records office form
// leaves PickedCode untouched.
void Tfm_ICD10::suiButton1Click() {
    if (!DBGrid1->hasCurrent()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("请先选择记录！"));
        return;
    }
    const QString name = DBGrid1->current(QStringLiteral("ICD10Name"));
    const QString code = DBGrid1->current(QStringLiteral("ICD10"));
    if (form_ == RecordsOffice) {
        PickedText = name;  // the records office inserts the name only
    } else if (form_ == Nurse) {
        PickedText = rb_code->isChecked() ? code : name;
        PickedCode = code;
    } else {
        PickedText = name;
        PickedCode = code;
    }
    accept();
}

void Tfm_ICD10::DBGrid1DblClick() {
    // The nurse and records office forms pick by their button only.
    if (form_ != Doctor || suiButton1->isHidden() || !DBGrid1->hasCurrent()) return;
    suiButton1Click();
}

void Tfm_ICD10::suiButton2Click() { reject(); }

void Tfm_ICD10::btn_exitClick() { reject(); }

QString Tfm_ICD10::noKindText() const {
    return form_ == RecordsOffice ? QStringLiteral("请先选择类别！") : QStringLiteral("请先选择左边的类别！");
}

// State 0 is browsing and any other value editing. Add, change and delete are off during an edit,
// so a second one cannot be started from the tool bar before the first is saved or cancelled.
void Tfm_ICD10::SetButtonState(int state) {
    const bool browsing = state == 0;
    btn_Add->setEnabled(browsing);
    btn_edt->setEnabled(browsing);
    btn_del->setEnabled(browsing);
    btn_Save->setEnabled(!browsing);
    btn_cancle->setEnabled(!browsing);
    btn_query->setEnabled(true);
}

void Tfm_ICD10::btn_AddClick() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    // A new code belongs to a kind: a big kind has none to give it.
    if (!node || !node->parent()) {
        ui::MessageBox::error(QStringLiteral("错误："), noKindText());
        return;
    }
    const QString kind = node->data(0, ReferenceTree::IdRole).toString();
    // Taken now and not at saving, so moving through the tree while the input row is open does not
    // change the kind the new code is stored under.
    EditKindID = kind.toInt();
    EditBigKindCode = kindBigKind_.value(kind);
    editId_ = 0;
    edt_code->clear();
    edt_name->clear();
    edt_py->clear();
    IsNew = true;
    IsEditing = true;
    SetButtonState(1);
    filterRow->hide();
    inputRow->show();
    edt_code->setFocus();
}

void Tfm_ICD10::btn_edtClick() {
    // The records office changes a found code without a kind chosen.
    if (form_ != RecordsOffice && !TreeView1->currentItem()) {
        ui::MessageBox::error(QStringLiteral("错误："), noKindText());
        return;
    }
    if (!DBGrid1->hasCurrent()) {
        ui::MessageBox::error(QStringLiteral("错误"), QStringLiteral("请选择你要修改的ICD10编码!"));
        return;
    }
    // store() finds the row by this ID, which is what allows the code itself to be changed.
    editId_ = DBGrid1->current(QStringLiteral("ID")).toInt();
    edt_code->setText(DBGrid1->current(QStringLiteral("ICD10")));
    edt_name->setText(DBGrid1->current(QStringLiteral("ICD10Name")));
    // Set after the name, so the stored initials have the last word over anything the link made by
    // DictionaryInitials::Follow puts there.
    edt_py->setText(DBGrid1->current(QStringLiteral("ICD10HeadPY")));
    IsNew = false;
    IsEditing = true;
    SetButtonState(1);
    filterRow->hide();
    inputRow->show();
    edt_code->setFocus();
}

void Tfm_ICD10::btn_delClick() {
    // As for a change: only the records office's form deletes without a kind chosen.
    if (form_ != RecordsOffice && !TreeView1->currentItem()) {
        ui::MessageBox::error(QStringLiteral("错误："), noKindText());
        return;
    }
    if (!DBGrid1->hasCurrent()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("请选择你要删除的ICD10编码！"));
        return;
    }
    if (!ui::MessageBox::yesNo(QStringLiteral("提示"), DeleteQuestion(DBGrid1->current(QStringLiteral("ICD10")),
                                                                     DBGrid1->current(QStringLiteral("ICD10Name")))))
        return;
    db::Query q;
    bool ok = false;
    // Matches by code, not by ID: every row carrying this code goes.
    DMod->db->Query(q, QStringLiteral("delete from EMR_ICD10 where ICD10 = ?"), false,
                    {DBGrid1->current(QStringLiteral("ICD10"))}, &ok);
    if (!ok) writeFailed(q);
    // Runs after a failed delete as well, so the grid shows what the table really holds. It lists
    // by the filter boxes, not by the kind selected in the tree.
    Search();
    SetButtonState(0);
}

// Always returns false, so store() can report the failure and leave in one statement. With
// execErrorBox on, no box is shown here.
bool Tfm_ICD10::writeFailed(const db::Query& q) {
    // The earlier workstations' database object shows no failed statement itself.
    if (!DMod->db->options().execErrorBox) ui::MessageBox::error(QStringLiteral("数据库错误"), q.lastError());
    return false;
}

bool Tfm_ICD10::checkFields() {
    // Blanks are a text of their own: only an empty field is refused.
    if (edt_code->text().isEmpty()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("编码不能为空！"));
        return false;
    }
    if (edt_name->text().isEmpty()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("名称不能为空！"));
        return false;
    }
    // Tests the initials in the form they will be stored in, not as typed, since store() writes
    // the result of the same initials() call.
    if (initials().isEmpty()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("拼音不能为空！"));
        return false;
    }
    return true;
}

// Looks for another row with the typed code, leaving out the row being changed. If row 7 holds
// I10, saving row 7 with I10 finds nothing, while a new code I10, checked with ID 0, finds row 7
// and is refused. A failed query also returns false, so nothing is stored on an unanswered check.
bool Tfm_ICD10::checkClash(int id) {
    db::Query q;
    bool ok = false;
    const int clashes = DMod->db->Query(q, QStringLiteral("select ID from EMR_ICD10 where ICD10 = ? and ID <> ?"), true,
                                        {edt_code->text(), id}, &ok);
    if (!ok) return false;
    if (clashes > 0) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("该ICD10编码已存在,请返回更改！"));
        return false;
    }
    return true;
}

QString Tfm_ICD10::initials() const { return DictionaryInitials::Stored(edt_py->text()); }

bool Tfm_ICD10::store() {
    // Under the table's lock: a new ID is the largest plus one, and no second workstation
    // stores the same code meanwhile. A change keeps the row's ID, kind and big kind; the
    // texts are stored as typed.
    KeyTransaction transaction(DMod->db->MainConnection, QStringLiteral("EMR_ICD10"));
    if (!transaction.Begin()) {
        ui::MessageBox::error(QStringLiteral("数据库错误"), transaction.Error());
        return false;
    }
    // Must stay after Begin(): checked before the lock, the answer could be outdated by the time
    // the row is written.
    if (!checkClash(IsNew ? 0 : editId_)) return false;
    db::Query q;
    bool ok = false;
    if (IsNew) {
        DMod->db->Query(q, QStringLiteral("select max(ID) as m from EMR_ICD10"), true, {}, &ok);
        if (!ok) return false;
        // On an empty table max(ID) is null, which converts to 0 and gives the first row ID 1;
        // with a largest ID of 41 the new row gets 42.
        const int id = q.field("m").toInt() + 1;
        DMod->db->Query(q,
                        QStringLiteral("insert into EMR_ICD10 (ID, ICD10, ICD10Name, ICD10HeadPY, KindID, BigKindCode)"
                                       " values (?, ?, ?, ?, ?, ?)"),
                        false, {id, edt_code->text(), edt_name->text(), initials(), EditKindID, EditBigKindCode},
                        &ok);
    } else {
        DMod->db->Query(q,
                        QStringLiteral("update EMR_ICD10 set ICD10 = ?, ICD10Name = ?, ICD10HeadPY = ? where ID = ?"),
                        false, {edt_code->text(), edt_name->text(), initials(), editId_}, &ok);
    }
    if (!ok) return writeFailed(q);
    // A failed commit counts as not saved, so btn_SaveClick keeps the input row open with the
    // typed texts.
    if (!transaction.Commit()) {
        ui::MessageBox::error(QStringLiteral("数据库错误"), transaction.Error());
        return false;
    }
    return true;
}

QString Tfm_ICD10::DeleteQuestion(const QString& code, const QString& name) {
    // Both texts go in by one arg() call, so a "%2" inside the code is shown as it is and not
    // replaced by the name.
    return QStringLiteral("确定删除ICD10编码“%1 %2”吗?").arg(code, name);
}

// Any refusal or failure returns before endEditing, so the user can correct the texts and save
// again.
void Tfm_ICD10::btn_SaveClick() {
    if (!IsEditing || !checkFields()) return;
    if (!store()) return;
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示"), QStringLiteral("保存成功"));
    // The saved row is shown by the search for what was stored.
    const QString code = edt_code->text();
    endEditing();
    // IsEditing is already false here, so without the block each changed box would start its own
    // search, the first with old name and initials still in place. One Search follows when all
    // three are set.
    for (QLineEdit* e : {suiEdit1, suiEdit2, suiEdit3}) e->blockSignals(true);
    suiEdit1->setText(code);
    suiEdit2->clear();
    suiEdit3->clear();
    for (QLineEdit* e : {suiEdit1, suiEdit2, suiEdit3}) e->blockSignals(false);
    Search();
}

void Tfm_ICD10::btn_cancleClick() { endEditing(); }

// Shared by saving and cancelling. The input boxes keep their texts, which does no harm because
// both ways of starting an edit set all three again.
void Tfm_ICD10::endEditing() {
    IsEditing = false;
    SetButtonState(0);
    inputRow->hide();
    filterRow->show();
}
