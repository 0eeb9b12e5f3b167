/*
 * Keeps one small table of codes and names, picked from three by the kind given at creation. The
 * dialog is either browsing or editing: 新增 and 修改 enter the edit state and note in adding_ which
 * of the two a save will be; 保存 or 取消 leaves it. The save button and SaveChanges share save(),
 * which branches to saveNew or saveModification and on success reads the list again. The list is
 * disabled while editing, so its current row remains the one being modified.
 */
#include "admin/Tfm_PavrelSet.h"

#include "admin/DataUse.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示");

// A kind other than 职称 and 职业 falls through to EMR_ZW, just as FormCreate captions it 职位. The two
// choices must stay in step, or a caption would stand over another table's rows.
QString tableOf(const QString& kind) {
    if (kind == QStringLiteral("职称")) return QStringLiteral("EMR_ZC");
    if (kind == QStringLiteral("职业")) return QStringLiteral("EMR_Zy");
    return QStringLiteral("EMR_ZW");
}

}  // namespace

Tfm_PavrelSet::Tfm_PavrelSet(QWidget* owner, const QString& kind) : EditingDialog(owner), kind_(kind) {
    setObjectName(QStringLiteral("fm_PavrelSet"));
    resize(420, 460);
    auto* column = new QVBoxLayout(this);
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(DBGridEh1, 1);
    auto* field = new QHBoxLayout;
    column->addLayout(field);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    field->addWidget(Label1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    field->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    suiButton1 = ui::rowButton(buttons, this, "suiButton1", QStringLiteral("新  增"), &Tfm_PavrelSet::suiButton1Click);
    suiButton6 = ui::rowButton(buttons, this, "suiButton6", QStringLiteral("修改"), &Tfm_PavrelSet::suiButton6Click);
    suiButton2 = ui::rowButton(buttons, this, "suiButton2", QStringLiteral("保  存"), &Tfm_PavrelSet::suiButton2Click);
    suiButton3 = ui::rowButton(buttons, this, "suiButton3", QStringLiteral("删  除"), &Tfm_PavrelSet::suiButton3Click);
    suiButton4 = ui::rowButton(buttons, this, "suiButton4", QStringLiteral("取  消"), &Tfm_PavrelSet::suiButton4Click);
    suiButton5 = ui::rowButton(buttons, this, "suiButton5", QStringLiteral("退  出"), &Tfm_PavrelSet::suiButton5Click);
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this] { ADOQuery1AfterScroll(); });
    FormCreate();
    WatchFields({Edit1});
}

void Tfm_PavrelSet::FormCreate() {
    const QString caption = kind_ == QStringLiteral("职称") || kind_ == QStringLiteral("职业") ? kind_ : QStringLiteral("职位");
    setWindowTitle(caption);
    table_ = tableOf(kind_);
    Label1->setText(caption + QStringLiteral("名称"));
    DBGridEh1->setColumnCount(2);
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("BH"), caption});
    DBGridEh1->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignCenter);
    DBGridEh1->setColumnHidden(0, true);
    RefreshList();
    SetEditing(false);
}

void Tfm_PavrelSet::SetEditing(bool editing) {
    editing_ = editing;
    for (QPushButton* b : {suiButton1, suiButton6, suiButton3, suiButton5}) b->setEnabled(!editing);
    suiButton2->setEnabled(editing);
    suiButton4->setEnabled(editing);
    // The row being modified stays current while its name is typed.
    DBGridEh1->setEnabled(!editing);
}

void Tfm_PavrelSet::RefreshList() {
    {
        // Emptying the table and choosing a row would fire currentCellChanged during the load. The
        // blocker ends with this block, and the single call after it brings the field in line with
        // the row that ended up current.
        const QSignalBlocker quiet(DBGridEh1);
        DBGridEh1->setRowCount(0);
        db::Query q;
        if (DMod && DMod->db && DMod->db->Query(q, QStringLiteral("select BH, MC from ") + table_, true) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next()) {
                const int r = DBGridEh1->rowCount();
                DBGridEh1->insertRow(r);
                DBGridEh1->setItem(r, 0, new QTableWidgetItem(q.field(QStringLiteral("BH")).toString()));
                DBGridEh1->setItem(r, 1, new QTableWidgetItem(q.field(QStringLiteral("MC")).toString()));
            }
        // A reload puts the selection on the first row, whichever was chosen before. Column 1 is
        // used because column 0 is hidden.
        if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentCell(0, 1);
    }
    ADOQuery1AfterScroll();
}

QString Tfm_PavrelSet::cell(int column) const {
    const QTableWidgetItem* item = DBGridEh1->currentRow() < 0 ? nullptr : DBGridEh1->item(DBGridEh1->currentRow(), column);
    return item ? item->text() : QString();
}

void Tfm_PavrelSet::ADOQuery1AfterScroll() {
    if (DBGridEh1->currentRow() >= 0) Edit1->setText(cell(1));
}

// MarkStored comes after the clear, so the emptied field is the starting point for HasChanges and
// beginning a new entry is not itself a change.
void Tfm_PavrelSet::suiButton1Click() {
    SetEditing(true);
    adding_ = true;
    Edit1->clear();
    Edit1->setFocus();
    MarkStored();
}

void Tfm_PavrelSet::suiButton6Click() {
    if (DBGridEh1->currentRow() < 0) return;
    // The field can be typed in while browsing, and 取消 leaves its text, so the row's stored name
    // is put back before the edit starts.
    Edit1->setText(cell(1));
    adding_ = false;
    SetEditing(true);
    MarkStored();
}

QString Tfm_PavrelSet::ChangesName() const {
    const QString typed = Edit1->text().trimmed();
    return !typed.isEmpty() ? typed : windowTitle();
}

// Callers must have checked DMod and its db, as save and suiButton3Click do. A failure is shown
// here, so they need not report it again.
bool Tfm_PavrelSet::run(const QString& sql, const QVariantList& values) {
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, sql, false, values, &ok);
    if (!ok) ShowStatementError(q);
    return ok;
}

bool Tfm_PavrelSet::saveNew(const QString& name) {
    if (name.isEmpty()) {
        DMod->ErrorBox.ShowError(kNotice, windowTitle() + QStringLiteral("名称不能为空！"));
        return false;
    }
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select BH from %1 where MC = ?").arg(table_), true, {name}) > 0) {
        DMod->ErrorBox.ShowError(kNotice, QStringLiteral("该名称已存在,请返回更改！"));
        return false;
    }
    // By value, so "100" follows "99" (a text maximum would stop there); taken under the
    // table's key lock, so two workstations adding at once get two codes.
    return WriteAll(table_, [&] {
        const QString code = DMod->NextSerialNo(table_, QStringLiteral("BH"), 2, false);
        return Statements{{QStringLiteral("insert into %1 (BH, MC) values (?, ?)").arg(table_), {code, name}}};
    });
}

bool Tfm_PavrelSet::saveModification(const QString& typed) {
    // The hidden cell gives the key. An unchanged name skips the lookup, and BH <> ? leaves the
    // row itself out of it, so a change that the database regards as equal, such as letter case
    // under some collations, is not refused.
    const QString name = typed.trimmed(), old = cell(1), code = cell(0);
    db::Query q;
    if (name != old &&
        DMod->db->Query(q, QStringLiteral("select BH from %1 where MC = ? and BH <> ?").arg(table_), true, {name, code}) > 0) {
        DMod->ErrorBox.ShowError(kNotice, QStringLiteral("该名称已存在,请返回更改！"));
        return false;
    }
    // In place: the code stays, so the users holding it keep it, and a failure keeps the row.
    return run(QStringLiteral("update %1 set MC = ? where BH = ?").arg(table_), {name, code});
}

void Tfm_PavrelSet::suiButton2Click() { save(); }

bool Tfm_PavrelSet::save() {
    if (!DMod || !DMod->db) return false;
    // A refused or failed save returns with the edit state and the typed text untouched, so the
    // name can be corrected and saved again.
    if (!(adding_ ? saveNew(Edit1->text()) : saveModification(Edit1->text()))) return false;
    RefreshList();
    // RefreshList has just written the first row's name into the field through
    // ADOQuery1AfterScroll, so the clear has to follow it to leave the field empty.
    Edit1->clear();
    SetEditing(false);
    return true;
}

void Tfm_PavrelSet::suiButton3Click() {
    if (!DMod || !DMod->db || DBGridEh1->currentRow() < 0) return;
    // Users hold their position and title by code; occupations are held by name as text.
    const QString column = table_ == QLatin1String("EMR_ZW") ? QStringLiteral("ZWBH")
                           : table_ == QLatin1String("EMR_ZC") ? QStringLiteral("ZCBH")
                                                               : QString();
    // For EMR_ZW the lookup is on ZWBH and for EMR_ZC on ZCBH, with the row's code as the value.
    // EMR_Zy leaves column empty and goes straight to the question.
    if (!column.isEmpty() &&
        DataUse::Refuse(kNotice, QStringLiteral("该") + windowTitle() + QStringLiteral("下"),
                        {{QStringLiteral("用户"), QStringLiteral("select GZKH from EMR_YHB where %1 = ?").arg(column), {cell(0)}}}))
        return;
    if (!DMod->ErrorBox.Confirm(kNotice, QStringLiteral("您是否真的要删除!"))) return;
    // The result is not tested because the list is read again either way: a row that could not be
    // deleted reappears after the error message.
    run(QStringLiteral("delete from %1 where MC = ?").arg(table_), {cell(1)});
    RefreshList();
    SetEditing(false);
}

void Tfm_PavrelSet::suiButton4Click() { SetEditing(false); }

void Tfm_PavrelSet::suiButton5Click() { close(); }

}  // namespace admin
