#include "references/Tfm_ICD10.h"

#include "platform/ui/MessageBox.h"
#include "references/ReferenceGrid.h"
#include "references/ReferenceTree.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

Tfm_ICD10::Tfm_ICD10(QWidget* owner) : QDialog(owner) {
    build();
    suiButton1->hide();
}

Tfm_ICD10::Tfm_ICD10(QWidget* owner, const QString& modeText) : QDialog(owner) {
    build();
    if (modeText == QStringLiteral("子模板设计")) suiButton1->setText(QStringLiteral("确定"));
}

void Tfm_ICD10::build() {
    setObjectName(QStringLiteral("fm_ICD10"));
    setWindowTitle(QStringLiteral("ICD_10编码"));
    resize(800, 520);
    auto* outer = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    outer->addWidget(split, 1);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->header()->hide();
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &Tfm_ICD10::TreeView1Change);
    auto* right = new QWidget(split);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout;
    auto edit = [&](const QString& label, const QString& name) {
        auto* form = new QFormLayout;
        auto* e = new QLineEdit(right);
        e->setObjectName(name);
        form->addRow(label, e);
        filters->addLayout(form);
        connect(e, &QLineEdit::textChanged, this, &Tfm_ICD10::suiEdit1Change);
        return e;
    };
    suiEdit1 = edit(QStringLiteral("编码"), QStringLiteral("suiEdit1"));
    suiEdit2 = edit(QStringLiteral("名称"), QStringLiteral("suiEdit2"));
    suiEdit3 = edit(QStringLiteral("拼音"), QStringLiteral("suiEdit3"));
    layout->addLayout(filters);
    DBGrid1 = new ReferenceGrid(right, {QStringLiteral("ICD10"), QStringLiteral("ICD10Name"), QStringLiteral("ICD10HeadPY")},
                                {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("字首拼音")});
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &Tfm_ICD10::DBGrid1DblClick);
    auto* buttons = new QHBoxLayout;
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
    LoadTree();
}

void Tfm_ICD10::LoadTree() {
    TreeView1->clear();
    const QList<ReferenceTree::Row> kinds =
        ReferenceTree::load(QStringLiteral("select * from EMR_ICD10kind"), QStringLiteral("id"),
                            QStringLiteral("parentid"), QStringLiteral("KindName"), QStringLiteral("Bigkindcode"));
    const QList<ReferenceTree::Row> big =
        ReferenceTree::load(QStringLiteral("select * from EMR_ICD10BIGKIND"), QStringLiteral("bigkindcode"),
                            QStringLiteral("bigkindcode"), QStringLiteral("bigkindNAME"));
    for (const ReferenceTree::Row& b : big) {
        auto* root = new QTreeWidgetItem(TreeView1, {b.caption});
        const QString code = b.id;
        ReferenceTree::addRows(TreeView1, root, kinds, [code](const ReferenceTree::Row& k) {
            return k.group == code && k.parent == QLatin1String("-1");
        });
    }
}

void Tfm_ICD10::TreeView1Change() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    // A big kind lists nothing; a kind lists its own codes, not those of its sub-kinds.
    if (!node || !node->parent()) return;
    DBGrid1->load(QStringLiteral("select ICD10, ICD10Name, ICD10HeadPY from EMR_ICD10 where KindID = ? order by ICD10"),
                  {node->data(0, ReferenceTree::IdRole).toString().toInt()});
}

void Tfm_ICD10::Search() {
    // The typed texts are bound values; an empty edit matches every row whose column is set.
    DBGrid1->load(QStringLiteral("select ICD10, ICD10Name, ICD10HeadPY from EMR_ICD10 where ICD10 like ? escape '\\'"
                                 " and ICD10Name like ? escape '\\' and ICD10HeadPY like ? escape '\\' order by ICD10"),
                  {ReferenceGrid::contains(suiEdit1->text()), ReferenceGrid::contains(suiEdit2->text()),
                   ReferenceGrid::contains(suiEdit3->text())});
}

void Tfm_ICD10::suiEdit1Change() { Search(); }

void Tfm_ICD10::suiButton1Click() {
    if (!DBGrid1->hasCurrent()) {
        ui::MessageBox::error(QStringLiteral("提示"), QStringLiteral("请先选择记录！"));
        return;
    }
    PickedText = DBGrid1->current(QStringLiteral("ICD10Name"));
    PickedCode = DBGrid1->current(QStringLiteral("ICD10"));
    accept();
}

void Tfm_ICD10::DBGrid1DblClick() {
    if (suiButton1->isHidden() || !DBGrid1->hasCurrent()) return;
    suiButton1Click();
}

void Tfm_ICD10::suiButton2Click() { reject(); }
