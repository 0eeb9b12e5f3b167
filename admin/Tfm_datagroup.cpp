/*
 * Lists the data groups of Emr_DataGroup with a search by name, and opens Tfm_datagroupedit to add
 * or edit one. LoadList is the single place that fills the grid; searching, editing and deleting
 * all end there. The other methods read the current row back through cell(), so the column order
 * of the grid is part of how they work. Deleting is limited to custom groups without subgroups,
 * and that is checked in the database, not in the grid.
 */
#include "admin/Tfm_datagroup.h"

#include "platform/db/SqlLike.h"
#include "admin/Tfm_datagroupedit.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示");

}  // namespace

Tfm_datagroup::Tfm_datagroup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_datagroup"));
    setWindowTitle(QStringLiteral("数据组管理"));
    resize(760, 520);
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    bar->addWidget(new QLabel(QStringLiteral("数据组名称"), this));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    bar->addWidget(AdvEdit1, 1);
    suiButton7 = ui::rowButton(bar, this, "suiButton7", QStringLiteral("查询"), &Tfm_datagroup::suiButton7Click);
    suiButton1 = ui::rowButton(bar, this, "suiButton1", QStringLiteral("新增"), &Tfm_datagroup::suiButton1Click);
    suiButton2 = ui::rowButton(bar, this, "suiButton2", QStringLiteral("编辑"), &Tfm_datagroup::suiButton2Click);
    suiButton3 = ui::rowButton(bar, this, "suiButton3", QStringLiteral("删除"), &Tfm_datagroup::suiButton3Click);
    DBGridEh = new QTableWidget(this);
    DBGridEh->setObjectName(QStringLiteral("DBGridEh"));
    DBGridEh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh->verticalHeader()->hide();
    DBGridEh->setColumnCount(5);
    DBGridEh->setHorizontalHeaderLabels({QStringLiteral("数据组ID"), QStringLiteral("数据组名称"), QStringLiteral("是否自定义数据组"),
                                         QStringLiteral("是否启用"), QStringLiteral("从属于数据组ID")});
    DBGridEh->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(DBGridEh, 1);
    // Typing already refreshes the list, so the query button merely repeats the search for the
    // same text.
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this] { AdvEdit1Change(); });
    connect(DBGridEh, &QTableWidget::cellDoubleClicked, this, [this] { DBGridEhDblClick(); });
    LoadList(QString());
}

// Refills the grid with the groups whose name contains the filter, or with all of them when it is
// blank. The grid is emptied first, so without a database, a match or a successful query it stays
// empty and no row is current.
void Tfm_datagroup::LoadList(const QString& filter) {
    DBGridEh->setRowCount(0);
    if (!DMod || !DMod->db) return;
    // A null kind or switch counts as 0: a default group, not in use.
    QString sql = QStringLiteral(
        "select EMR_DataGroupID, EMR_DataGroup,"
        " case when coalesce(IsCustom, 0) = 0 then '默认' else '自定义' end as kind,"
        " case when coalesce(IsUse, 0) = 0 then '未启用' else '启用' end as inuse,"
        " BelongDataGroupid from Emr_DataGroup");
    QVariantList values;
    // Spaces around the filter are ignored. The text is passed as a bound value, so a quote in it
    // cannot break the statement.
    if (!filter.trimmed().isEmpty()) {
        sql += QStringLiteral(" where EMR_DataGroup like ?") + db::SqlLike::kEscape;
        values << db::SqlLike::Containing(filter.trimmed());
    }
    sql += QStringLiteral(" order by EMR_DataGroupID");
    db::Query q;
    if (DMod->db->Query(q, sql, true, values) <= 0) return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const int r = DBGridEh->rowCount();
        DBGridEh->insertRow(r);
        // Fields are copied by position: the five selected columns must keep the order of the five
        // grid headings.
        for (int c = 0; c < 5; ++c) DBGridEh->setItem(r, c, new QTableWidgetItem(q.field(c).toString()));
    }
    // The first group becomes current, so the edit and delete buttons have a row to act on at
    // once.
    DBGridEh->setCurrentCell(0, 0);
}

// Text of the current row in the given column, or an empty string when no row is current or the
// cell holds no item.
QString Tfm_datagroup::cell(int column) const {
    const QTableWidgetItem* item = DBGridEh->currentRow() < 0 ? nullptr : DBGridEh->item(DBGridEh->currentRow(), column);
    return item ? item->text() : QString();
}

void Tfm_datagroup::suiButton7Click() { LoadList(AdvEdit1->text()); }

void Tfm_datagroup::AdvEdit1Change() { LoadList(AdvEdit1->text()); }

void Tfm_datagroup::suiButton1Click() {
    Tfm_datagroupedit dialog(this);
    dialog.exec();
    // Reloaded without a filter, so a new group is listed even if its name does not match the
    // search text.
    LoadList(QString());
}

void Tfm_datagroup::suiButton2Click() {
    if (DBGridEh->currentRow() < 0) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请选择你要修改的记录！"));
    const int row = DBGridEh->currentRow();
    // The dialog is given the displayed kind from column 2, 默认 or 自定义, and the ID from column 0.
    // Changing those labels in the query changes what it receives.
    Tfm_datagroupedit dialog(this, cell(2), cell(0));
    dialog.exec();
    LoadList(QString());
    // LoadList has made row 0 current. The former position, not the former ID, is selected again,
    // provided the new list still reaches that far.
    if (row < DBGridEh->rowCount()) DBGridEh->setCurrentCell(row, 0);
}

void Tfm_datagroup::DBGridEhDblClick() { suiButton2Click(); }

// Deletes the current group after three refusals in turn: nothing selected, a default group, a
// group that others name as their parent. The user is asked only once none of these applies.
void Tfm_datagroup::suiButton3Click() {
    if (!DMod || !DMod->db) return;
    if (DBGridEh->currentRow() < 0) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请选择你要删除的记录！"));
    const QString id = cell(0);
    db::Query q;
    // Starts as false, so a group whose row is gone, whose kind is null or whose query fails
    // counts as a default group and is kept.
    bool custom = false;
    if (DMod->db->Query(q, QStringLiteral("select IsCustom from Emr_DataGroup where EMR_DataGroupID = ?"), true, {id}) > 0)
        custom = q.field(QStringLiteral("IsCustom")).toInt() != 0;
    if (!custom) return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("默认数据组不能删除"));
    // Deleting a parent would leave its subgroups pointing at an ID that no longer exists.
    if (DMod->db->Query(q, QStringLiteral("select EMR_DataGroupID from Emr_DataGroup where BelongDataGroupid = ?"), true, {id}) > 0)
        return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("该数据组下含有子数据组，不能直接删除!"));
    if (!DMod->ErrorBox.Confirm(kNotice, QStringLiteral("您是否真的要删除!"))) return;
    // A failed delete is shown and the row stays listed.
    if (!WriteAll(QStringLiteral("Emr_DataGroup"), [&] {
            return Statements{{QStringLiteral("delete from Emr_DataGroup where EMR_DataGroupID = ?"), {id}}};
        }))
        return;
    LoadList(QString());
}

}  // namespace admin
