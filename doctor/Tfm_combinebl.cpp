/*
 * Moves list items between two lists and hands back the record numbers of the right one. The
 * constructor builds the lists and buttons, then loads the left list from EMR_BGBLB; each item
 * keeps its record number under NumberRole, so text and number travel together through every move.
 * The order of the right list is the only record of the merge order until OK copies it into
 * RecordNumbers. Nothing here writes to the database.
 */
#include "doctor/Tfm_combinebl.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_combinebl::Tfm_combinebl(QWidget* owner, const QString& zyh) : QDialog(owner) {
    setWindowTitle(QStringLiteral("合并病历"));
    const auto list = [this] {
        auto* box = new QListWidget(this);
        box->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return box;
    };
    const auto button = [this](const QString& caption, void (Tfm_combinebl::*handler)()) {
        auto* b = new QPushButton(caption, this);
        // Push buttons in a QDialog are auto-default, so Enter in a list would press one of them;
        // this turns that off.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    ListBox1 = list();
    ListBox2 = list();
    suiButton1 = button(QStringLiteral("添  加"), &Tfm_combinebl::suiButton1Click);
    suiButton2 = button(QStringLiteral("撤 销"), &Tfm_combinebl::suiButton2Click);
    suiButton5 = button(QStringLiteral("全 选"), &Tfm_combinebl::suiButton5Click);
    suiButton6 = button(QStringLiteral("全不选"), &Tfm_combinebl::suiButton6Click);
    suiButton7 = button(QStringLiteral("向上"), &Tfm_combinebl::suiButton7Click);
    suiButton8 = button(QStringLiteral("向下"), &Tfm_combinebl::suiButton8Click);
    suiButton3 = button(QStringLiteral("确  定"), &Tfm_combinebl::suiButton3Click);
    suiButton4 = button(QStringLiteral("退  出"), &Tfm_combinebl::suiButton4Click);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {suiButton1, suiButton2, suiButton5, suiButton6}) middle->addWidget(b);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(suiButton7);
    right->addWidget(suiButton8);
    right->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(suiButton3);
    bottom->addWidget(suiButton4);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("可以合并的病历:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("待合并的病历:"), this), 0, 2);
    grid->addWidget(ListBox1, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(ListBox2, 1, 2);
    grid->addLayout(right, 1, 3);
    grid->addLayout(bottom, 2, 0, 1, 4);
    resize(560, 380);

    // Comes last because it fills the two lists created above.
    loadRecords(zyh);
}

void Tfm_combinebl::loadRecords(const QString& zyh) {
    ListBox1->clear();
    ListBox2->clear();
    RecordNumbers.clear();
    db::Query q;
    DMod->db->Query(q, QStringLiteral("select BLMC, CJRQ, zyh, bh from EMR_BGBLB where zyh = ? order by CJRQ"), true,
                    {zyh});
    // After a failed query both lists stay empty, and the OK button then refuses for want of a
    // record.
    if (!q.isOpen()) return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        // Giving the list as parent appends the item to it and makes the list its owner, so the
        // rows keep the order of CJRQ.
        auto* item = new QListWidgetItem(q.field(QStringLiteral("BLMC")).toString(), ListBox1);
        item->setData(NumberRole, q.field(QStringLiteral("bh")).toString());
    }
}

void Tfm_combinebl::moveSelected(QListWidget* from, QListWidget* to) {
    // The items are gathered before any is moved, because taking one shifts the rows after it:
    // with rows 1 and 2 selected, taking row 1 turns row 2 into row 1, and a single loop would
    // skip it.
    QList<QListWidgetItem*> moving;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected()) moving << from->item(i);
    for (QListWidgetItem* item : moving) {
        // takeItem gives up the list's ownership and addItem passes it to the other list, so the
        // item must not be left between the two. Its row is looked up afresh, since earlier moves
        // have changed it.
        from->takeItem(from->row(item));
        item->setSelected(false);
        to->addItem(item);
    }
}

void Tfm_combinebl::suiButton1Click() { moveSelected(ListBox1, ListBox2); }

// A record taken back lands at the end of the left list, not at its former place by date.
void Tfm_combinebl::suiButton2Click() { moveSelected(ListBox2, ListBox1); }

void Tfm_combinebl::suiButton5Click() { ListBox1->selectAll(); }

void Tfm_combinebl::suiButton6Click() { ListBox1->clearSelection(); }

void Tfm_combinebl::moveCurrent(int step) {
    const int row = ListBox2->currentRow();
    // No current item, as in an empty list: nothing to move and no message.
    if (row < 0) return;
    // Only the current item moves, even when several are selected. In a list of three, row 0 up
    // gives -1 and row 2 down gives 3; both are refused below and the list stays as it is.
    const int target = row + step;
    if (target < 0) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("已经是第一条记录，不能向上移动！"));
        return;
    }
    if (target >= ListBox2->count()) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("已经是最后一条记录，不能向下移动！"));
        return;
    }
    QListWidgetItem* item = ListBox2->takeItem(row);
    // The target still fits after the item is taken out: in A, B, C, moving B down has target 2;
    // taking B leaves A, C, and inserting at 2 gives A, C, B.
    ListBox2->insertItem(target, item);
    // The moved item becomes the current and only selected one, so pressing the button again moves
    // the same record on.
    ListBox2->clearSelection();
    ListBox2->setCurrentItem(item);
    item->setSelected(true);
}

void Tfm_combinebl::suiButton7Click() { moveCurrent(-1); }

void Tfm_combinebl::suiButton8Click() { moveCurrent(+1); }

void Tfm_combinebl::suiButton3Click() {
    if (ListBox2->count() == 0) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("请先选择要合并的病历！"));
        return;
    }
    // Built anew from the list at each OK, after the empty list was refused, so an accepted dialog
    // hands over at least one number.
    RecordNumbers.clear();
    for (int i = 0; i < ListBox2->count(); ++i) RecordNumbers.push_back(ListBox2->item(i)->data(NumberRole).toString());
    accept();
}

void Tfm_combinebl::suiButton4Click() { reject(); }
