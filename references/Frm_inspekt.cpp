/*
 * Builds a dialog that browses items and their results without writing anything back. The
 * constructor lays out a tree beside a detail grid and a text box, wires the signals and fills the
 * tree at once through LoadData(1). A click on the tree runs LoadData(2), which looks the item up
 * by its caption, puts its result in the text box and hands its number to the grid, which runs a
 * query of its own.
 */
#include "references/Frm_inspekt.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "references/ReferenceGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TTFRM_inspeck::TTFRM_inspeck(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFRM_inspeck"));
    setWindowTitle(QStringLiteral("检查检验"));
    resize(820, 560);
    auto* outer = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    outer->addWidget(split, 1);
    // Giving the layout its group box as parent installs it there, which is why the later calls to
    // layout() on these boxes can add widgets directly.
    auto group = [&](QWidget* parent, const QString& caption) {
        auto* g = new QGroupBox(caption, parent);
        new QVBoxLayout(g);
        return g;
    };
    QGroupBox* items = group(split, QStringLiteral("检验项目"));
    tv1 = new QTreeWidget(items);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->header()->hide();
    tv1->setRootIsDecorated(false);
    items->layout()->addWidget(tv1);
    auto* right = new QWidget(split);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* details = group(right, QStringLiteral("检验明细"));
    dbgrdh1 = new ReferenceGrid(details, {"bh", "tjmxmc", "tjmxjg", "dw", "ckxx", "cksx", "bz"},
                                {QStringLiteral("检验编号"), QStringLiteral("体检明细项目"), QStringLiteral("体检明细结果"),
                                 QStringLiteral("单位"), QStringLiteral("参考下限"), QStringLiteral("参考上限"),
                                 QStringLiteral("备注")});
    dbgrdh1->setObjectName(QStringLiteral("dbgrdh1"));
    // Replaces the whole-row selection set by the grid's own constructor, so one cell can be
    // selected by itself.
    dbgrdh1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // -1 leaves a column at its default width. ReferenceGrid::load widens columns but does not
    // narrow them, so 78 or 80 here acts as a minimum; the last column stretches over what
    // remains.
    const int widths[] = {-1, 78, 80, 44, -1, 61, 118};
    for (int c = 0; c < 7; ++c)
        if (widths[c] > 0) dbgrdh1->setColumnWidth(c, widths[c]);
    details->layout()->addWidget(dbgrdh1);
    layout->addWidget(details, 2);
    QGroupBox* result = group(right, QStringLiteral("检验结果"));
    mmo = new QPlainTextEdit(result);
    mmo->setObjectName(QStringLiteral("mmo"));
    mmo->setReadOnly(true);
    result->layout()->addWidget(mmo);
    layout->addWidget(result, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btn = new QPushButton(QStringLiteral("插入"), this);
    btn->setObjectName(QStringLiteral("btn"));
    btn2 = new QPushButton(QStringLiteral("查询"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn1 = new QPushButton(QStringLiteral("退出"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    for (QPushButton* b : {btn, btn2, btn1}) buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(tv1, &QTreeWidget::itemClicked, this, &TTFRM_inspeck::tv1Click);
    connect(btn, &QPushButton::clicked, this, &TTFRM_inspeck::btnClick);
    connect(btn2, &QPushButton::clicked, this, &TTFRM_inspeck::btnClick);
    connect(btn1, &QPushButton::clicked, this, &TTFRM_inspeck::btn1Click);
    connect(dbgrdh1, &QTableWidget::cellDoubleClicked, this, &TTFRM_inspeck::dbgrdh1DblClick);
    mmo->clear();
    LoadData(1);
}

void TTFRM_inspeck::LoadData(int kind) {
    if (!DMod || !DMod->db) return;
    db::Query q;
    bool ok = false;
    if (kind == 1) {
        tv1->clear();
        DMod->db->Query(q, QStringLiteral("select XMMC from EMR_TJXM"), true, {}, &ok);
        // first() is called even after a failed query; the ok test in the condition then keeps the
        // loop from adding nodes.
        for (q.first(); ok && !q.eof(); q.next()) new QTreeWidgetItem(tv1, {q.field("XMMC").toString()});
        return;
    }
    QTreeWidgetItem* node = tv1->currentItem();
    if (kind != 2 || !node) return;
    // The nodes carry nothing: the item is found again by its name, the first row winning.
    DMod->db->Query(q, QStringLiteral("select XMJG, TJXMBH from EMR_TJXM where XMMC = ?"), true, {node->text(0)}, &ok);
    // A failed query and a name that is no longer found end alike: both panes are emptied, so the
    // previous item's result does not stand beside the new selection.
    if (!ok || q.recordCount() == 0) {
        mmo->clear();
        dbgrdh1->setRowCount(0);
        return;
    }
    q.first();
    mmo->setPlainText(q.field("XMJG").toString());
    dbgrdh1->load(QStringLiteral("select bh, tjmxmc, tjmxjg, dw, ckxx, cksx, bz from EMR_TJBG where TJXMBH = ?"),
                  {q.field("TJXMBH").toString()});
}

void TTFRM_inspeck::tv1Click() { LoadData(2); }

void TTFRM_inspeck::btnClick() {}

void TTFRM_inspeck::btn1Click() { reject(); }

void TTFRM_inspeck::dbgrdh1DblClick() {}
