/*
 * Edits two things side by side: the name of a rights group and the set of rights ticked for it.
 * Clicking a group loads both and remembers its stored rights. The name is changed in an edit
 * state of its own, while ticks may change in either state. nameChanged and rightsChanged compare
 * the fields with what was remembered, and the questions before leaving or switching groups rest
 * on them. currentGroup_ is the group whose ticks are shown and the key for renaming and for
 * saving rights, so it must change together with the ticks.
 */
#include "admin/Tfm_PowerGroup.h"

#include "admin/DataUse.h"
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

Tfm_PowerGroup::Tfm_PowerGroup(QWidget* owner) : EditingDialog(owner) {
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
    // itemClicked comes from the mouse, so filling the list or setting the selection in code does
    // not load rights. After construction currentGroup_ is empty, and rightsChanged stays false
    // until a group is clicked.
    connect(AdvSmoothListBox1, &QListWidget::itemClicked, this, &Tfm_PowerGroup::AdvSmoothListBox1Click);
    LoadGroups();
}

void Tfm_PowerGroup::LoadGroups() {
    AdvSmoothListBox1->clear();
    db::Query q;
    if (!DMod || !DMod->db || DMod->db->Query(q, QStringLiteral("select qxzid, qxzmc from EMR_QXZ"), true) <= 0) return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        auto* item = new QListWidgetItem(q.field(QStringLiteral("qxzmc")).toString(), AdvSmoothListBox1);
        // The number travels with the item because the shown text changes on a rename; itemOf, the
        // rename and the delete find the row by it.
        item->setData(Qt::UserRole, q.field(QStringLiteral("qxzid")).toString());
    }
}

QString Tfm_PowerGroup::NextNumber(const QString& column, const QString& table) {
    return DMod->NextSerialNo(table, column, 1, false);
}

void Tfm_PowerGroup::ClearRights() { Rights->Clear(); }

void Tfm_PowerGroup::SetEditing(bool editing) {
    editing_ = editing;
    // 保存权限 is in neither set: rights can be ticked and saved while a name is being typed, because
    // the locked list keeps currentGroup_ from changing.
    for (QPushButton* b : {suiButton1, suiButton2, suiButton3, suiButton6}) b->setEnabled(!editing);
    suiButton4->setEnabled(editing);
    suiButton5->setEnabled(editing);
    // The name being typed belongs to the group chosen before: no other is chosen meanwhile.
    AdvSmoothListBox1->setEnabled(!editing);
}

QListWidgetItem* Tfm_PowerGroup::itemOf(const QString& group) const {
    for (int i = 0; i < AdvSmoothListBox1->count(); ++i)
        if (AdvSmoothListBox1->item(i)->data(Qt::UserRole).toString() == group) return AdvSmoothListBox1->item(i);
    return nullptr;
}

bool Tfm_PowerGroup::nameChanged() const { return editing_ && AdvEdit1->text() != typedFrom_; }

// Comparing two lists depends on their order, so both sides must come from CheckedIds. Before a
// group is chosen, or after the current one is deleted, there is no group to save ticks for and
// they do not count.
bool Tfm_PowerGroup::rightsChanged() const { return !currentGroup_.isEmpty() && Rights->CheckedIds() != storedRights_; }

bool Tfm_PowerGroup::HasChanges() const { return nameChanged() || rightsChanged(); }

QString Tfm_PowerGroup::ChangesName() const {
    if (nameChanged() && !AdvEdit1->text().trimmed().isEmpty()) return AdvEdit1->text().trimmed();
    return currentName_.isEmpty() ? windowTitle() : currentName_;
}

bool Tfm_PowerGroup::SaveChanges() {
    // The name goes first, and a refused name stops before the rights are written. Ticks changed
    // alone do not send the name field through its checks. A group added here does not become the
    // current one: changed ticks are still saved to the group clicked before.
    if (nameChanged() && !saveEditedName()) return false;
    return !rightsChanged() || saveRights();
}

void Tfm_PowerGroup::AdvSmoothListBox1Click(QListWidgetItem* item) {
    if (!item) return;
    // Choosing a group shows its stored rights: ticks not yet saved are asked about first.
    if (rightsChanged() && !AskToSave(currentName_, [this] { return saveRights(); })) {
        // The click has already moved the selection. It goes back to the group whose ticks are
        // still shown, so that list and panel agree.
        const QSignalBlocker quiet(AdvSmoothListBox1);
        AdvSmoothListBox1->setCurrentItem(itemOf(currentGroup_));
        return;
    }
    currentName_ = item->text();
    AdvEdit1->setText(currentName_);
    ClearRights();
    // Until this line currentGroup_ is the previous group, which is why the saveRights offered
    // above writes the old ticks under the right key.
    currentGroup_ = item->data(Qt::UserRole).toString();
    db::Query q;
    QSet<QString> ids;
    if (DMod && DMod->db &&
        DMod->db->Query(q, QStringLiteral("select qxid from EMR_QXZQX where qxzid = ?"), true, {currentGroup_}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) ids.insert(q.field(QStringLiteral("qxid")).toString());
    Rights->CheckIds(ids);
    // Read back from the panel and not taken from ids: a QSet has no fixed order, and
    // rightsChanged compares ordered lists.
    storedRights_ = Rights->CheckedIds();
}

void Tfm_PowerGroup::suiButton1Click() {
    SetEditing(true);
    AdvEdit1->clear();
    AdvEdit1->setFocus();
    adding_ = true;
    typedFrom_ = AdvEdit1->text();
}

void Tfm_PowerGroup::suiButton2Click() {
    if (!AdvSmoothListBox1->currentItem())
        return DMod->ErrorBox.ShowError(kError, QStringLiteral("请选择要修改的权限组！"));
    SetEditing(true);
    AdvEdit1->setFocus();
    adding_ = false;
    typedFrom_ = AdvEdit1->text();
}

bool Tfm_PowerGroup::saveName(const QString& name) {
    // One group per name: a second 护士, or a rename onto another group's name, is refused.
    db::Query taken;
    // A new name is compared with all groups, a rename with all but its own: group 12 saved again
    // under its present name does not clash with itself.
    const bool exists =
        adding_ ? DMod->db->Query(taken, QStringLiteral("select qxzid from EMR_QXZ where qxzmc = ?"), true, {name}) > 0
                : DMod->db->Query(taken, QStringLiteral("select qxzid from EMR_QXZ where qxzmc = ? and qxzid <> ?"), true,
                                  {name, currentGroup_}) > 0;
    if (exists) {
        DMod->ErrorBox.ShowError(kError, QStringLiteral("该权限组名称已存在,请返回更改！"));
        return false;
    }
    if (adding_) {
        QString number;
        // number lives outside the lambda because the new list item needs the value drawn inside
        // it.
        const bool ok = WriteAll(QStringLiteral("EMR_QXZ"), [&] {
            number = NextNumber(QStringLiteral("qxzid"), QStringLiteral("EMR_QXZ"));
            return Statements{{QStringLiteral("insert into EMR_QXZ (qxzid, qxzmc) values (?, ?)"), {number, name}}};
        });
        if (!ok) return false;
        // The item is appended without a reload: LoadGroups clears the list, and the selection
        // would go with it.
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

bool Tfm_PowerGroup::saveEditedName() {
    if (!DMod || !DMod->db) return false;
    const QString name = AdvEdit1->text();
    if (name.isEmpty()) {
        DMod->ErrorBox.ShowError(kError, QStringLiteral("权限组名称不能为空！"));
        return false;
    }
    if (!saveName(name)) return false;
    // Reset after saveName, which reads adding_ to choose between insert and update. On a refusal
    // both flags stay as they are, and the user can correct the name.
    adding_ = false;
    SetEditing(false);
    return true;
}

void Tfm_PowerGroup::suiButton4Click() { saveEditedName(); }

void Tfm_PowerGroup::suiButton3Click() {
    if (!DMod || !DMod->db) return;
    QListWidgetItem* item = AdvSmoothListBox1->currentItem();
    if (!item) return DMod->ErrorBox.ShowError(kError, QStringLiteral("请选择要删除的权限组！"));
    // A copy, because the item itself is deleted further down while the number is still needed.
    const QString group = item->data(Qt::UserRole).toString();
    bool isNumber = false;
    const int number = group.trimmed().toInt(&isNumber);
    // The range is tested on the number, not the text: "7" and "07" both give 7 and are refused,
    // while "11" passes on to the lookup of users.
    if (isNumber && number >= 1 && number <= 10)
        return DMod->ErrorBox.ShowError(kError, QStringLiteral("默认权限组不能删除！"));
    // The users of a group hold its number; a deleted group would leave them none.
    if (DataUse::Refuse(kError, QStringLiteral("该权限组下"),
                        {{QStringLiteral("用户"), QStringLiteral("select GZKH from EMR_YHB where qxzid = ?"), {group}}}))
        return;
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    if (!WriteAll(QStringLiteral("EMR_QXZ"), [&] {
            return Statements{{QStringLiteral("delete from EMR_QXZ where qxzid = ?"), {group}},
                              {QStringLiteral("delete from EMR_QXZQX where qxzid = ?"), {group}}};
        }))
        return;
    // takeItem moves the later rows up and hands the item over to the caller, hence the backward
    // walk and the delete.
    for (int i = AdvSmoothListBox1->count() - 1; i >= 0; --i)
        if (AdvSmoothListBox1->item(i)->data(Qt::UserRole).toString() == group) delete AdvSmoothListBox1->takeItem(i);
    AdvEdit1->clear();
    // The ticks shown were the deleted group's: nothing is left to save.
    if (group == currentGroup_) {
        currentName_.clear();
        currentGroup_.clear();
        ClearRights();
        storedRights_.clear();
    }
}

// Ends the name edit alone; changed ticks stay on the panel and still count as changes.
void Tfm_PowerGroup::suiButton5Click() { SetEditing(false); }

void Tfm_PowerGroup::suiButton6Click() { close(); }

bool Tfm_PowerGroup::saveRights() {
    if (!DMod || !DMod->db) return false;
    if (currentGroup_.isEmpty()) {
        DMod->ErrorBox.ShowError(kError, QStringLiteral("请选择要修改的权限组！"));
        return false;
    }
    // The group's rows are replaced whole: a failing insert keeps its old rights.
    const QStringList checked = Rights->CheckedIds();
    const auto statements = [&] {
        // With rights 3 and 5 ticked the list holds three statements, the delete and two inserts.
        // With none ticked it is the delete alone, which leaves the group without rights.
        Statements list{{QStringLiteral("delete from EMR_QXZQX where qxzid = ?"), {currentGroup_}}};
        for (const QString& id : checked)
            list.append({QStringLiteral("insert into EMR_QXZQX (qxzid, qxid) values (?, ?)"), {currentGroup_, id}});
        return list;
    };
    if (!WriteAll(QStringLiteral("EMR_QXZQX"), statements)) return false;
    // Set after a successful write, so ticks that could not be stored still count as changed.
    storedRights_ = checked;
    return true;
}

void Tfm_PowerGroup::suiButton7Click() {
    if (saveRights()) DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("保存权限成功！"));
}

}  // namespace admin
