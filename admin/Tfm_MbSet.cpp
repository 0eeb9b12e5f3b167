/*
 * Lets the user compose an ordered list of templates for one department and store it in
 * Emr_KbMbSet. ListBox1 holds the search result of listTemplates(), ListBox2 the set being
 * composed; moveSelected() carries entries between them, each keeping its template number under
 * Qt::UserRole. Choosing a department runs cb_KBChange(), which settles unsaved changes, then sets
 * shown_ and loads the stored set. writeSet() writes ListBox2 back to the department in shown_.
 * MarkStored() follows each load and each successful write, so that what is stored does not count
 * as a change.
 */
#include "admin/Tfm_MbSet.h"

#include "platform/db/SqlLike.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示：");

QListWidget* templateList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// Passing the list to the item's constructor appends the item and gives the list ownership. The
// number travels in UserRole because writeSet() stores it, not the visible name.
void addEntry(QListWidget* list, const QString& text, const QString& number) {
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, number);
}

// Every selected entry to the end of the other list, in source order.
void moveSelected(QListWidget* from, QListWidget* to) {
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected()) addEntry(to, from->item(i)->text(), from->item(i)->data(Qt::UserRole).toString());
    // Backwards, because takeItem() moves the later rows up: with rows 1 and 2 selected, taking 1
    // first would turn 2 into 1 and a rising loop would skip it. takeItem() also hands the item to
    // the caller, hence the delete.
    for (int i = from->count() - 1; i >= 0; --i)
        if (from->item(i)->isSelected()) delete from->takeItem(i);
}

}  // namespace

Tfm_MbSet::Tfm_MbSet(QWidget* owner) : EditingDialog(owner) {
    setObjectName(QStringLiteral("fm_MbSet"));
    // Named after the button that opens it, so the window says what it sets.
    setWindowTitle(QStringLiteral("医生方案模板设置"));
    resize(760, 520);
    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    grid->addLayout(top, 0, 0, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("类别:"), this));
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    top->addWidget(AdvComboBox1, 1);
    top->addWidget(new QLabel(QStringLiteral("模板名称"), this));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    top->addWidget(AdvEdit1, 1);
    btnquery = ui::rowButton(top, this, "btnquery", QStringLiteral("模板查询"), &Tfm_MbSet::btnqueryClick);
    top->addWidget(new QLabel(QStringLiteral("科室:"), this));
    cb_KB = new QComboBox(this);
    cb_KB->setObjectName(QStringLiteral("cb_KB"));
    top->addWidget(cb_KB, 1);

    ListBox1 = templateList(this, "ListBox1");
    grid->addWidget(ListBox1, 1, 0);
    auto* middle = new QVBoxLayout;
    grid->addLayout(middle, 1, 1);
    middle->addStretch();
    suiButton1 = ui::rowButton(middle, this, "suiButton1", QStringLiteral("添  加"), &Tfm_MbSet::suiButton1Click);
    suiButton2 = ui::rowButton(middle, this, "suiButton2", QStringLiteral("撤 销"), &Tfm_MbSet::suiButton2Click);
    suiButton5 = ui::rowButton(middle, this, "suiButton5", QStringLiteral("全 选"), &Tfm_MbSet::suiButton5Click);
    suiButton6 = ui::rowButton(middle, this, "suiButton6", QStringLiteral("全不选"), &Tfm_MbSet::suiButton6Click);
    middle->addStretch();
    ListBox2 = templateList(this, "ListBox2");
    grid->addWidget(ListBox2, 1, 2);
    auto* bottom = new QHBoxLayout;
    grid->addLayout(bottom, 2, 0, 1, 3);
    bottom->addStretch();
    suiButton7 = ui::rowButton(bottom, this, "suiButton7", QStringLiteral("向上"), &Tfm_MbSet::suiButton7Click);
    suiButton8 = ui::rowButton(bottom, this, "suiButton8", QStringLiteral("向下"), &Tfm_MbSet::suiButton8Click);
    suiButton3 = ui::rowButton(bottom, this, "suiButton3", QStringLiteral("确  定"), &Tfm_MbSet::suiButton3Click);
    suiButton4 = ui::rowButton(bottom, this, "suiButton4", QStringLiteral("退  出"), &Tfm_MbSet::suiButton4Click);

    db::Query q;
    if (DMod && DMod->db) {
        if (DMod->db->Query(q, QStringLiteral("select *  from Emr_ywhdMx where enable <> 0 order by id asc"), true) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next()) AdvComboBox1->addItem(q.field(QStringLiteral("mc")).toString());
        if (DMod->db->Query(q, QStringLiteral("select * from emr_kb"), true) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next())
                cb_KB->addItem(q.field(QStringLiteral("KSMC")).toString(), q.field(QStringLiteral("BH")).toString());
    }
    // addItem() on an empty combo box selects its first entry, so both are reset to none. The
    // signals are connected only after this, which keeps the filling from running the handlers.
    AdvComboBox1->setCurrentIndex(-1);
    cb_KB->setCurrentIndex(-1);
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { AdvComboBox1Click(); });
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this] { AdvEdit1Change(); });
    // activated fires only on the user's choice, currentIndexChanged also on setCurrentIndex(),
    // which is why cb_KBChange() has to block signals when it puts the index back.
    connect(cb_KB, &QComboBox::currentIndexChanged, this, [this] { cb_KBChange(); });
    WatchFields({ListBox2});
}

void Tfm_MbSet::listTemplates() {
    ListBox1->clear();
    if (!DMod || !DMod->db) return;
    db::Query q;
    // Emr_BlGSNew refers to the business item by number while the combo box shows names, so the id
    // is looked up first. With no matching row item stays 0 and the search runs with that.
    int item = 0;
    if (DMod->db->Query(q, QStringLiteral("select id from Emr_ywhdMx where mc = ?"), true, {AdvComboBox1->currentText()}) > 0)
        item = q.field(QStringLiteral("id")).toInt();
    if (DMod->db->Query(q, QStringLiteral("select GSBH, GsMc from Emr_BlGSNew where YWHDNO = ? and GsMc like ?") +
                                   db::SqlLike::kEscape,
                        true, {QString::number(item), db::SqlLike::Containing(AdvEdit1->text().trimmed())}) <= 0)
        return;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        addEntry(ListBox1, q.field(QStringLiteral("GsMc")).toString(), q.field(QStringLiteral("GSBH")).toString());
}

void Tfm_MbSet::AdvComboBox1Click() { listTemplates(); }

void Tfm_MbSet::AdvEdit1Change() { listTemplates(); }

void Tfm_MbSet::btnqueryClick() { listTemplates(); }

// When this runs the combo box already stands on the new department while shown_ still holds the
// old one. Going from index 2 to 5, the question and writeSet() concern 2, and a cancel puts the
// box back to 2.
void Tfm_MbSet::cb_KBChange() {
    if (HasChanges() && shown_ >= 0 && !AskToSave(cb_KB->itemText(shown_), [this] { return writeSet(); })) {
        // Cancelled: the set being composed stays with its department.
        const QSignalBlocker quiet(cb_KB);
        cb_KB->setCurrentIndex(shown_);
        return;
    }
    shown_ = cb_KB->currentIndex();
    ListBox2->clear();
    // The join gets the template's name, comparing GSBH as text with mbno; a stored number without
    // a template row is not listed, so the next writeSet() leaves it out.
    db::Query q;
    if (DMod && DMod->db && shown_ >= 0 &&
        DMod->db->Query(q,
                        QStringLiteral("select S.mbno, T.GsMc from Emr_KbMbSet S inner join Emr_BlGSNew T"
                                       " on cast(T.GSBH as varchar(20)) = S.mbno where S.kbno = ? order by S.sortno"),
                        true, {cb_KB->currentData()}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            addEntry(ListBox2, q.field(QStringLiteral("GsMc")).toString(), q.field(QStringLiteral("mbno")).toString());
    // What is listed now is the stored set.
    MarkStored();
}

void Tfm_MbSet::suiButton1Click() { moveSelected(ListBox1, ListBox2); }

void Tfm_MbSet::suiButton2Click() { moveSelected(ListBox2, ListBox1); }

void Tfm_MbSet::suiButton5Click() { ListBox1->selectAll(); }

void Tfm_MbSet::suiButton6Click() { ListBox1->clearSelection(); }

// step is -1 or 1. With four entries, row 3 plus 1 gives 4, which is not below count(), so the
// move is refused; with nothing current the call does nothing.
void Tfm_MbSet::move(int step) {
    const int row = ListBox2->currentRow();
    if (row < 0) return;
    if (row + step < 0)
        return DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("已经是第一条记录，不能向上移动！"));
    if (row + step >= ListBox2->count())
        return DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("已经是最后一条记录，不能向下移动！"));
    QListWidgetItem* item = ListBox2->takeItem(row);
    ListBox2->insertItem(row + step, item);
    ListBox2->setCurrentItem(item);
}

void Tfm_MbSet::suiButton7Click() { move(-1); }

void Tfm_MbSet::suiButton8Click() { move(1); }

QString Tfm_MbSet::ChangesName() const { return shown_ >= 0 ? cb_KB->itemText(shown_) : windowTitle(); }

bool Tfm_MbSet::SaveChanges() {
    if (!writeSet()) return false;
    DMod->ErrorBox.ShowInfo(kNotice, QStringLiteral("设置成功！"));
    return true;
}

bool Tfm_MbSet::writeSet() {
    if (!DMod || !DMod->db) return false;
    if (shown_ < 0) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请选择科室！")), false;
    // Taken from shown_, not from the current index: during cb_KBChange() the combo box has
    // already moved on, and the set would land in the wrong department.
    const QString department = cb_KB->itemData(shown_).toString();
    // The set is replaced whole: a failure keeps the old one.
    const bool ok = WriteAll(QStringLiteral("Emr_KbMbSet"), [&] {
        // The delete comes first in the list, then one insert per entry with sortno counted from 1
        // in display order; an empty ListBox2 leaves just the delete and so clears the set.
        Statements list{{QStringLiteral("delete from Emr_KbMbSet where kbno = ?"), {department}}};
        for (int i = 0; i < ListBox2->count(); ++i)
            list.append({QStringLiteral("insert into Emr_KbMbSet (kbno, mbno, sortno) values (?, ?, ?)"),
                         {department, ListBox2->item(i)->data(Qt::UserRole).toString(), i + 1}});
        return list;
    });
    // After a failure the mark stays where it was, so the composition still counts as unsaved.
    if (ok) MarkStored();
    return ok;
}

void Tfm_MbSet::suiButton3Click() {
    if (!DMod || !DMod->db) return;
    if (cb_KB->currentIndex() < 0) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请选择科室！"));
    const bool ok = writeSet();
    if (ok) DMod->ErrorBox.ShowInfo(kNotice, QStringLiteral("设置成功！"));
    else DMod->ErrorBox.ShowError(kNotice, QStringLiteral("设置失败！"));
    accept();
}

void Tfm_MbSet::suiButton4Click() { close(); }

}  // namespace admin
