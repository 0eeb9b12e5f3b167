#include "admin/Tfm_PowerGroup.h"

#include "admin/RightsPanel.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kError = QStringLiteral("错误：");

}  // namespace

Tfm_PowerGroup::Tfm_PowerGroup(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_powergroup"));
    setWindowTitle(QStringLiteral("权限管理"));
    resize(900, 620);
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    row->addLayout(left);
    left->addWidget(new QLabel(QStringLiteral("权限组"), this));
    AdvSmoothListBox1 = new QListWidget(this);
    AdvSmoothListBox1->setObjectName(QStringLiteral("AdvSmoothListBox1"));
    left->addWidget(AdvSmoothListBox1, 1);
    left->addWidget(new QLabel(QStringLiteral("权限组名称"), this));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    left->addWidget(AdvEdit1);
    auto* buttons = new QHBoxLayout;
    left->addLayout(buttons);
    suiButton1 = ui::rowButton(buttons, this, "suiButton1", QStringLiteral("新增"), &Tfm_PowerGroup::suiButton1Click);
    suiButton2 = ui::rowButton(buttons, this, "suiButton2", QStringLiteral("修改"), &Tfm_PowerGroup::suiButton2Click);
    suiButton3 = ui::rowButton(buttons, this, "suiButton3", QStringLiteral("删除"), &Tfm_PowerGroup::suiButton3Click);
    auto* buttons2 = new QHBoxLayout;
    left->addLayout(buttons2);
    suiButton4 = ui::rowButton(buttons2, this, "suiButton4", QStringLiteral("保存"), &Tfm_PowerGroup::suiButton4Click);
    suiButton5 = ui::rowButton(buttons2, this, "suiButton5", QStringLiteral("取消"), &Tfm_PowerGroup::suiButton5Click);
    suiButton6 = ui::rowButton(buttons2, this, "suiButton6", QStringLiteral("退出"), &Tfm_PowerGroup::suiButton6Click);

    auto* right = new QGroupBox(QStringLiteral("权限列表"), this);
    auto* rightColumn = new QVBoxLayout(right);
    Rights = new RightsPanel(right,
                             {QStringLiteral("AdvOfficeCheckGroup1"), QStringLiteral("AdvOfficeCheckGroup2"),
                              QStringLiteral("AdvOfficeCheckGroup4"), QStringLiteral("AdvOfficeCheckGroup3")},
                             {QStringLiteral("chk1"), QStringLiteral("chk2"), QStringLiteral("chk4"), QStringLiteral("chk3")});
    rightColumn->addWidget(Rights, 1);
    auto* save = new QHBoxLayout;
    rightColumn->addLayout(save);
    save->addStretch();
    suiButton7 = ui::rowButton(save, this, "suiButton7", QStringLiteral("保存权限"), &Tfm_PowerGroup::suiButton7Click);
    row->addWidget(right, 2);
    connect(AdvSmoothListBox1, &QListWidget::itemClicked, this, &Tfm_PowerGroup::AdvSmoothListBox1Click);
    LoadGroups();
}

void Tfm_PowerGroup::LoadGroups() {
    AdvSmoothListBox1->clear();
    db::Query q;
    if (!DMod || !DMod->db || DMod->db->Query(q, QStringLiteral("select qxzid, qxzmc from EMR_QXZ"), true) <= 0) return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        auto* item = new QListWidgetItem(q.field(QStringLiteral("qxzmc")).toString(), AdvSmoothListBox1);
        item->setData(Qt::UserRole, q.field(QStringLiteral("qxzid")).toString());
    }
}

QString Tfm_PowerGroup::NextNumber(const QString& column, const QString& table) {
    return DMod->NextSerialNo(table, column, 1, false);
}

void Tfm_PowerGroup::ClearRights() { Rights->Clear(); }

void Tfm_PowerGroup::SetEditing(bool editing) {
    for (QPushButton* b : {suiButton1, suiButton2, suiButton3, suiButton6}) b->setEnabled(!editing);
    suiButton4->setEnabled(editing);
    suiButton5->setEnabled(editing);
}

void Tfm_PowerGroup::AdvSmoothListBox1Click(QListWidgetItem* item) {
    if (!item) return;
    currentName_ = item->text();
    AdvEdit1->setText(currentName_);
    ClearRights();
    currentGroup_ = item->data(Qt::UserRole).toString();
    db::Query q;
    QSet<QString> ids;
    if (DMod && DMod->db &&
        DMod->db->Query(q, QStringLiteral("select qxid from EMR_QXZQX where qxzid = ?"), true, {currentGroup_}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) ids.insert(q.field(QStringLiteral("qxid")).toString());
    Rights->CheckIds(ids);
}

void Tfm_PowerGroup::suiButton1Click() {
    SetEditing(true);
    AdvEdit1->clear();
    AdvEdit1->setFocus();
    adding_ = true;
}

void Tfm_PowerGroup::suiButton2Click() {
    if (!AdvSmoothListBox1->currentItem())
        return DMod->ErrorBox.ShowError(kError, QStringLiteral("请选择要修改的权限组！"));
    SetEditing(true);
    AdvEdit1->setFocus();
    adding_ = false;
}

bool Tfm_PowerGroup::saveName(const QString& name) {
    if (adding_) {
        QString number;
        const bool ok = WriteAll(QStringLiteral("EMR_QXZ"), [&] {
            number = NextNumber(QStringLiteral("qxzid"), QStringLiteral("EMR_QXZ"));
            return Statements{{QStringLiteral("insert into EMR_QXZ (qxzid, qxzmc) values (?, ?)"), {number, name}}};
        });
        if (!ok) return false;
        auto* item = new QListWidgetItem(name, AdvSmoothListBox1);
        item->setData(Qt::UserRole, number);
        return true;
    }
    if (!WriteAll(QStringLiteral("EMR_QXZ"), [&] {
            return Statements{{QStringLiteral("update EMR_QXZ set qxzmc = ? where qxzid = ?"), {name, currentGroup_}}};
        }))
        return false;
    for (int i = 0; i < AdvSmoothListBox1->count(); ++i)
        if (AdvSmoothListBox1->item(i)->data(Qt::UserRole).toString() == currentGroup_) AdvSmoothListBox1->item(i)->setText(name);
    currentName_ = name;
    return true;
}

void Tfm_PowerGroup::suiButton4Click() {
    if (!DMod || !DMod->db) return;
    const QString name = AdvEdit1->text();
    if (name.isEmpty()) return DMod->ErrorBox.ShowError(kError, QStringLiteral("权限组名称不能为空！"));
    if (!saveName(name)) return;
    adding_ = false;
    SetEditing(false);
}

void Tfm_PowerGroup::suiButton3Click() {
    if (!DMod || !DMod->db) return;
    QListWidgetItem* item = AdvSmoothListBox1->currentItem();
    if (!item) return DMod->ErrorBox.ShowError(kError, QStringLiteral("请选择要删除的权限组！"));
    currentGroup_ = item->data(Qt::UserRole).toString();
    bool isNumber = false;
    const int number = currentGroup_.trimmed().toInt(&isNumber);
    if (isNumber && number >= 1 && number <= 10)
        return DMod->ErrorBox.ShowError(kError, QStringLiteral("默认权限组不能删除！"));
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    if (!WriteAll(QStringLiteral("EMR_QXZ"), [&] {
            return Statements{{QStringLiteral("delete from EMR_QXZ where qxzid = ?"), {currentGroup_}},
                              {QStringLiteral("delete from EMR_QXZQX where qxzid = ?"), {currentGroup_}}};
        }))
        return;
    for (int i = AdvSmoothListBox1->count() - 1; i >= 0; --i)
        if (AdvSmoothListBox1->item(i)->data(Qt::UserRole).toString() == currentGroup_) delete AdvSmoothListBox1->takeItem(i);
    AdvEdit1->clear();
}

void Tfm_PowerGroup::suiButton5Click() { SetEditing(false); }

void Tfm_PowerGroup::suiButton6Click() { close(); }

void Tfm_PowerGroup::suiButton7Click() {
    if (!DMod || !DMod->db) return;
    if (currentGroup_.isEmpty()) return DMod->ErrorBox.ShowError(kError, QStringLiteral("请选择要修改的权限组！"));
    // The group's rows are replaced whole: a failing insert keeps its old rights.
    const auto statements = [this] {
        Statements list{{QStringLiteral("delete from EMR_QXZQX where qxzid = ?"), {currentGroup_}}};
        for (const QString& id : Rights->CheckedIds())
            list.append({QStringLiteral("insert into EMR_QXZQX (qxzid, qxid) values (?, ?)"), {currentGroup_, id}});
        return list;
    };
    if (!WriteAll(QStringLiteral("EMR_QXZQX"), statements)) return;
    DMod->ErrorBox.ShowError(QStringLiteral("提示："), QStringLiteral("保存权限成功！"));
}

}  // namespace admin
