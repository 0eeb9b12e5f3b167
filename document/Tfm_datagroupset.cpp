/*
 * Lets the user pick one record of EMR_DataGroup whose IsUse is set. LoadDataGroupList runs the
 * query into the member qry, copies its first two columns into the grid and leaves the query open.
 * Grid row and record number then match, which is how btn_okClick gets from the selected row back
 * to the record and to its UID, a column the grid does not show.
 */
#include "document/Tfm_datagroupset.h"

#include "platform/db/SqlLike.h"
#include "core/TDMod.h"
#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

Tfm_datagroupset::Tfm_datagroupset(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("存为数据组"));
    AdvEdit1 = new QLineEdit(this);
    suiButton7 = new QPushButton(QStringLiteral("查询"), this);
    DBGridEh = new QTableWidget(0, 2, this);
    DBGridEh->setHorizontalHeaderLabels({QStringLiteral("数据组ID"), QStringLiteral("数据组名称")});
    DBGridEh->horizontalHeader()->resizeSection(0, 58);
    DBGridEh->horizontalHeader()->resizeSection(1, 200);
    DBGridEh->verticalHeader()->hide();
    DBGridEh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh->setSelectionMode(QAbstractItemView::SingleSelection);
    btn_ok = new QPushButton(QStringLiteral("确定"), this);
    btn_close = new QPushButton(QStringLiteral("退出"), this);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("数据组名称"), this));
    search->addWidget(AdvEdit1, 1);
    search->addWidget(suiButton7);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Enter in the search field must not press a button; with auto-default left on, QDialog would
    // do so.
    for (QPushButton* b : {suiButton7, btn_ok, btn_close}) b->setAutoDefault(false);
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(DBGridEh, 1);
    layout->addLayout(buttons);
    resize(320, 400);

    connect(suiButton7, &QPushButton::clicked, this, &Tfm_datagroupset::suiButton7Click);
    connect(AdvEdit1, &QLineEdit::textChanged, this, &Tfm_datagroupset::AdvEdit1Change);
    connect(btn_ok, &QPushButton::clicked, this, &Tfm_datagroupset::btn_okClick);
    connect(btn_close, &QPushButton::clicked, this, &Tfm_datagroupset::btn_closeClick);

    LoadDataGroupList(QString());
}

void Tfm_datagroupset::LoadDataGroupList(const QString& search) {
    QString sql = QStringLiteral(
        "select  EMR_DataGroupID as 数据组ID,EMR_DataGroup as 数据组名称,"
        "IsCustom as 是否自定义数据组,IsUse as 是否启用,BelongDataGroupid as 从属于数据组ID ,UID from EMR_DataGroup");
    // Connection kind 2 compares with a boolean literal, the others with 1.
    sql += DMod->ConKind == 2 ? QStringLiteral(" where IsUse = true ") : QStringLiteral(" where IsUse = 1 ");
    QVariantList values;
    if (!search.isEmpty()) {
        sql += QStringLiteral(" and EMR_DataGroup like ?") + db::SqlLike::kEscape;
        values << db::SqlLike::Containing(search.trimmed());
    }
    sql += QStringLiteral(" order by EMR_DataGroupID asc");
    DMod->db->Query(qry, sql, true, values);

    // Emptied first, so a query that gave no result leaves an empty grid and not the rows of the
    // last search.
    DBGridEh->setRowCount(0);
    if (!qry.isOpen()) return;
    DBGridEh->setRowCount(qry.recordCount());
    // Columns are taken by position, so the ID and the name must stay first in the select. The
    // table takes ownership of the items.
    for (int row = 0; row < qry.recordCount(); ++row)
        for (int column = 0; column < 2; ++column)
            DBGridEh->setItem(row, column, new QTableWidgetItem(qry.value(row, column).toString()));
    // The first record is preselected, so it can be confirmed without a click in the grid.
    if (qry.recordCount() > 0) DBGridEh->setCurrentCell(0, 0);
}

void Tfm_datagroupset::suiButton7Click() { LoadDataGroupList(AdvEdit1->text()); }

void Tfm_datagroupset::AdvEdit1Change() { LoadDataGroupList(AdvEdit1->text()); }

void Tfm_datagroupset::btn_okClick() {
    const int row = DBGridEh->currentRow();
    // currentRow() is -1 in an empty grid. seek() comes last because it moves the query to the
    // record that the field calls below read from.
    if (!qry.isOpen() || row < 0 || !qry.seek(row)) {
        ui::MessageBox::platform(ui::MessageBox::programTitle(), QStringLiteral("请选择记录"));
        return;
    }
    SelectedUID = qry.field(QStringLiteral("UID")).toString();
    SelectedDataGroupID = qry.field(QStringLiteral("数据组ID")).toString();
    SelectedDataGroupName = qry.field(QStringLiteral("数据组名称")).toString();
    accept();
}

void Tfm_datagroupset::btn_closeClick() { close(); }
