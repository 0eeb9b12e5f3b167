/*
 * Fills one grid from two separate sides: the directory chosen in the tree, or the two filter
 * fields. Each side loads the grid with its own query and ignores the other's input, so a search
 * covers the whole library whatever directory is selected.
 */
#include "references/Tfm_YaoPinList.h"

#include "references/ReferenceGrid.h"
#include "references/ReferenceTree.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

Tfm_YaoPinList::Tfm_YaoPinList(QWidget* owner)
    : ReferenceViewer(owner, QStringLiteral("药品列表"), {QStringLiteral("name_cn"), QStringLiteral("content")},
                      {QStringLiteral("名称")}, QStringLiteral("content")) {
    setObjectName(QStringLiteral("fm_YaoPinList"));
    suiEdit1 = addFilter(QStringLiteral("名称"), QStringLiteral("suiEdit1"));
    suiEdit2 = addFilter(QStringLiteral("内容"), QStringLiteral("suiEdit2"));
    for (QLineEdit* e : {suiEdit1, suiEdit2}) connect(e, &QLineEdit::textChanged, this, &Tfm_YaoPinList::SearchDrugs);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_YaoPinList::SearchDrugs);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &Tfm_YaoPinList::TreeView1Change);
    LoadTree();
}

void Tfm_YaoPinList::LoadTree() {
    TreeView1->clear();
    const QList<ReferenceTree::Row> dirs =
        ReferenceTree::load(QStringLiteral("select * from EMR_YAOPINDIRLIST order by id"), QStringLiteral("id"),
                            QStringLiteral("paraid"), QStringLiteral("Dirname"));
    // The top level holds the directories whose paraid is the text "-1".
    ReferenceTree::addRows(TreeView1, nullptr, dirs,
                           [](const ReferenceTree::Row& d) { return d.parent == QLatin1String("-1"); });
}

// Clearing the tree can leave no current item, in which case the grid is not touched. For
// directory 5 the bound value is "%;5;%": an allpara of "5;3;" is compared as ";5;3;" and matches,
// because the condition puts a semicolon before the first id.
void Tfm_YaoPinList::TreeView1Change() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    DBGrid1->load(QStringLiteral("select name_cn, content from EMR_YAOPINLIST where %1 order by name_cn").arg(InDirectory()),
                  {InDirectoryValue(node->data(0, ReferenceTree::IdRole).toString())});
}

// The brackets keep the three name columns together as alternatives, while the content has to
// match in addition. Values are bound by position, so the name is passed three times and the
// content last.
void Tfm_YaoPinList::SearchDrugs() {
    const QString name = ReferenceGrid::containsValue(suiEdit1->text());
    DBGrid1->load(QStringLiteral("select name_cn, content from EMR_YAOPINLIST where (%1 or %2 or %3) and %4 order by name_cn")
                      .arg(ReferenceGrid::containsCondition(QStringLiteral("name_cn")),
                           ReferenceGrid::containsCondition(QStringLiteral("name_cnpy")),
                           ReferenceGrid::containsCondition(QStringLiteral("name_cnpyall")),
                           ReferenceGrid::containsCondition(QStringLiteral("content"))),
                  {name, name, name, ReferenceGrid::containsValue(suiEdit2->text())});
}
