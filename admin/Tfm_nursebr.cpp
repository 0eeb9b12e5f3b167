/*
 * Lists the current stays, ticks the beds stored for one nurse and replaces her stored rows with
 * the ticked ones. card_ is the key for reading and writing; name_ is only written along. The list
 * widget is the working data itself: fillList() makes the rows, MarkAssignedBeds() and tickAll()
 * set the ticks, and store() reads ticks and texts back from it. save() wraps store() with the
 * checks and messages and closes the form on success.
 */
#include "admin/Tfm_nursebr.h"

#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示：");

}  // namespace

Tfm_nursebr::Tfm_nursebr(QWidget* owner, const QString& nurseCard, const QString& nurseName)
    : EditingDialog(owner), card_(nurseCard), name_(nurseName) {
    setObjectName(QStringLiteral("fm_nursebr"));
    setWindowTitle(QStringLiteral("护士管床"));
    resize(560, 480);
    auto* column = new QVBoxLayout(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("床位号"), QStringLiteral("患者名称"), QStringLiteral("性别"),
                                QStringLiteral("住院号"), QStringLiteral("主治医生")});
    column->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    suiButton1 = ui::rowButton(buttons, this, "suiButton1", QStringLiteral("全  选"), &Tfm_nursebr::suiButton1Click);
    suiButton2 = ui::rowButton(buttons, this, "suiButton2", QStringLiteral("全不选"), &Tfm_nursebr::suiButton2Click);
    suiButton3 = ui::rowButton(buttons, this, "suiButton3", QStringLiteral("确  定"), &Tfm_nursebr::suiButton3Click);
    suiButton4 = ui::rowButton(buttons, this, "suiButton4", QStringLiteral("退  出"), &Tfm_nursebr::suiButton4Click);
    // The order matters: MarkAssignedBeds() can tick only rows that fillList() has made, and the
    // stored ticks must be in place before the list is watched.
    fillList();
    MarkAssignedBeds();
    WatchFields({ListView1});
}

void Tfm_nursebr::fillList() {
    db::Query q;
    if (!DMod || !DMod->db) return;
    const QString sql = QStringLiteral(
        "select ChuangHao as 床位号,PeopleName as 患者名称,Sex as 性别,ZhuYuanNo as 住院号 ,ZhuZhiYiShengName as 主治医生 "
        "from EMR_DOC_EMR_INFO where PeopleEmrState = ?");
    // A discharged stay's bed is no bed to look after; its number may be another patient's now.
    if (DMod->db->Query(q, sql, true, {QStringLiteral("在院")}) <= 0) return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        auto* item = new QTreeWidgetItem(ListView1);
        // Fields are taken by position, so the select list has to keep the order of the column
        // headers. store() relies on it too: it reads the bed number from column 0 and the
        // patient's name from column 1.
        for (int c = 0; c < 5; ++c) item->setText(c, q.field(c).toString());
        // Setting a state, even the unchecked one, is what makes Qt draw the tick box; an item
        // without one has none.
        item->setCheckState(0, Qt::Unchecked);
    }
}

// Bed numbers are compared as exact text. A stored bed with no stay in the list is passed over,
// and since store() writes ticked rows only, it is gone after the next 确定.
void Tfm_nursebr::MarkAssignedBeds() {
    db::Query q;
    if (!DMod || !DMod->db ||
        DMod->db->Query(q, QStringLiteral("select ChuangHao from EMR_NURSEBRLIST where NurseGZKH = ?"), true, {card_}) <= 0)
        return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QString bed = q.field(QStringLiteral("ChuangHao")).toString();
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
            if (ListView1->topLevelItem(i)->text(0) == bed) ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
}

void Tfm_nursebr::tickAll(bool ticked) {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void Tfm_nursebr::suiButton1Click() { tickAll(true); }

void Tfm_nursebr::suiButton2Click() { tickAll(false); }

bool Tfm_nursebr::store() {
    // Her rows are replaced whole or not at all: a failure keeps the old assignment.
    return WriteAll(QStringLiteral("EMR_NURSEBRLIST"), [this] {
        // The delete must stand first, or it would remove the rows just added. Three ticked
        // entries give four statements: one delete and three inserts.
        Statements list{{QStringLiteral("delete from EMR_NURSEBRLIST where NurseGZKH = ?"), {card_}}};
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = ListView1->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                list.append({QStringLiteral("insert into EMR_NURSEBRLIST (NurseGZKH, NurseXM, PeopleName, ChuangHao) "
                                            "values (?, ?, ?, ?)"),
                             {card_, name_, item->text(1), item->text(0)}});
        }
        return list;
    });
}

void Tfm_nursebr::suiButton3Click() { save(); }

// At least one entry must be ticked, so this form can change a nurse's assignment but not empty
// it. A failed write returns false with the form still open and the ticks as they were.
bool Tfm_nursebr::save() {
    if (!DMod || !DMod->db) return false;
    bool any = false;
    for (int i = 0; !any && i < ListView1->topLevelItemCount(); ++i)
        any = ListView1->topLevelItem(i)->checkState(0) == Qt::Checked;
    // The comma expression shows the message and then yields false as the result.
    if (!any) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请先选择床位号！")), false;
    if (!store()) return false;
    DMod->ErrorBox.ShowInfo(kNotice, QStringLiteral("护士管床设置成功！"));
    // MarkStored() comes before accept(), so no changed ticks are outstanding when the form
    // closes.
    MarkStored();
    accept();
    return true;
}

void Tfm_nursebr::suiButton4Click() { reject(); }

}  // namespace admin
