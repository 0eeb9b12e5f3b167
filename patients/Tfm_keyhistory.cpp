/*
 * Lists the rows of EMR_KeyHistory for the data module's current stay, or for one record of it,
 * and deletes them from a pop-up menu where the options allow it. LoadHistory fills the grid at
 * construction and again after each delete. Both delete handlers pass through mayDelete first and
 * take their keys from the grid's current row by column title, so the aliases in the select must
 * match the titles they ask for.
 */
#include "patients/Tfm_keyhistory.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/querygrid/QueryGrid.h"
#include "shell/Mypower.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

Tfm_keyhistory::Tfm_keyhistory(QWidget* owner, Options options) : QDialog(owner), options_(std::move(options)) {
    setObjectName(QStringLiteral("Tfm_keyhistory"));
    setWindowTitle(QStringLiteral("病历修改记录"));
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    dbgrd = new ui::QueryGrid(this);
    dbgrd->setObjectName(QStringLiteral("dbgrd"));
    layout->addWidget(dbgrd);
    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    N1 = pm->addAction(QStringLiteral("单个删除"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = pm->addAction(QStringLiteral("全部删除"));
    N2->setObjectName(QStringLiteral("N2"));
    connect(N1, &QAction::triggered, this, &Tfm_keyhistory::N1Click);
    connect(N2, &QAction::triggered, this, &Tfm_keyhistory::N2Click);
    QTableWidget* table = dbgrd->table();
    // Without deleting the menu is never attached to the table; mayDelete tests the same option
    // again, as N1Click and N2Click are public.
    if (options_.deleting) {
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this,
                [this, table](const QPoint& at) { pm->popup(table->viewport()->mapToGlobal(at)); });
    }
    LoadHistory();
    // Runs after LoadHistory, which gives the grid its columns. The last one is left out: of nine
    // columns, 0 to 7 become 100 wide.
    for (int c = 0; c + 1 < dbgrd->columnCount(); ++c) dbgrd->setColumnWidth(c, 100);
}

void Tfm_keyhistory::LoadHistory() {
    db::Query q;
    bool ok = false;
    QVariantList values{DMod->ZhuYuanNo, DMod->RuYuanCount.toInt()};
    // Bound under the same test that adds "and blid = ?" below; the two must change together or
    // the values no longer fit the question marks.
    if (!options_.recordNo.isEmpty()) values << options_.recordNo.trimmed();
    DMod->db->Query(q,
                    QStringLiteral("select zhuyuanno as 住院号, xm as 患者姓名, ruyuancount as 入院次数, blname as 病历名称,"
                                   " oldkey as 修改前关键字内容, newkey as 修改后关键字内容, xgr as 修改人,"
                                   " xgrq as 修改时间, recordid as 序号 from EMR_KeyHistory"
                                   " where zhuyuanno = ? and ruyuancount = ?") +
                        (options_.recordNo.isEmpty() ? QString() : QStringLiteral(" and blid = ?")) +
                        QStringLiteral(" order by xgrq, recordid"),
                    true, values, &ok);
    if (ok) {
        dbgrd->setRows(q);
        return;
    }
    // After a failed query the grid still gets its headings, in the order of the select's aliases.
    dbgrd->setTitles({QStringLiteral("住院号"), QStringLiteral("患者姓名"), QStringLiteral("入院次数"),
                      QStringLiteral("病历名称"), QStringLiteral("修改前关键字内容"), QStringLiteral("修改后关键字内容"),
                      QStringLiteral("修改人"), QStringLiteral("修改时间"), QStringLiteral("序号")});
}

bool Tfm_keyhistory::mayDelete() {
    if (!options_.deleting) return false;
    return CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("关键字痕迹删除权限"));
}

// The right is checked before the selection, so a user without it is not told to select a row.
void Tfm_keyhistory::N1Click() {
    if (!mayDelete()) return;
    if (dbgrd->rowCount() == 0 || dbgrd->currentRow() < 0) {
        DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("请先选择记录！"));
        return;
    }
    db::Query q;
    DMod->db->Query(q, QStringLiteral("delete from EMR_KeyHistory where recordid = ?"), false,
                    {dbgrd->currentText(QStringLiteral("序号")).toInt()});
    LoadHistory();
}

// Deletes by the stay of the current row, not by the rows listed: any row of the stay gives the
// same result. The keys come from the grid, so the stay on show is the one emptied even if the
// data module has since moved to another.
void Tfm_keyhistory::N2Click() {
    if (!mayDelete()) return;
    if (dbgrd->rowCount() == 0 || dbgrd->currentRow() < 0) return;
    db::Query q;
    DMod->db->Query(q, QStringLiteral("delete from EMR_KeyHistory where zhuyuanno = ? and ruyuancount = ?"), false,
                    {dbgrd->currentText(QStringLiteral("住院号")),
                     dbgrd->currentText(QStringLiteral("入院次数")).toInt()});
    LoadHistory();
}
