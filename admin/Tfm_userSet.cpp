/*
 * Maintains user accounts through a tree of users, a detail form and a panel of rights, stored in
 * EMR_YHB and EMR_YHBQX. Choosing a user, by click or by typed card number, runs tv1Click, then
 * LoadUser, then LoadUserRights. Adding or changing turns on editing, which locks the tree so that
 * SelectedCard still names the row being changed when the save runs. The adding_ flag decides
 * there between an insert and an update. After a save or a delete the tree is built again from the
 * database.
 */
#include "admin/Tfm_userSet.h"

#include "admin/RightsPanel.h"
#include "admin/Tfm_nursebr.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "core/TF_AQGZKL.h"
#include "platform/ui/RowButton.h"
#include "shell/LoginSettings.h"
#include "shell/Mypower.h"
#include "shell/TEmrYHRZ.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kError = QStringLiteral("错误");
const QString kNotice = QStringLiteral("提示：");

// Makes a combo box that shows a text and carries its code as item data, which is what userColumns
// later saves. An empty table name gives an empty box for the caller to fill.
QComboBox* codeCombo(QWidget* parent, const char* name, const QString& table, const QString& key, const QString& text) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    if (!table.isEmpty() && DMod && DMod->db) {
        QList<TDMod::CodeItem> items;
        DMod->FillItems(items, table, key, text);
        for (const TDMod::CodeItem& item : items) box->addItem(item.text, item.key);
    }
    // Adding to an empty combo box selects the first entry, so the choice is taken back. Otherwise
    // the first code would be saved without anyone having picked it.
    box->setCurrentIndex(-1);
    return box;
}

int flag(bool on) { return on ? 1 : 0; }

}  // namespace

Tfm_userSet::Tfm_userSet(QWidget* owner) : EditingDialog(owner) {
    setObjectName(QStringLiteral("fm_userset"));
    setWindowTitle(QStringLiteral("用户设置"));
    resize(1100, 700);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    outer->addLayout(row, 1);

    auto* left = new QVBoxLayout;
    row->addLayout(left);
    auto* search = new QHBoxLayout;
    left->addLayout(search);
    search->addWidget(new QLabel(QStringLiteral("工作卡号"), this));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    search->addWidget(AdvEdit1, 1);
    suiButton9 = ui::rowButton(search, this, "suiButton9", QStringLiteral("查询"), &Tfm_userSet::suiButton9Click);
    tv1 = new QTreeWidget(this);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setMinimumWidth(200);
    left->addWidget(tv1, 1);

    auto* panel = new QGroupBox(QStringLiteral("用户详细信息"), this);
    auto* form = new QFormLayout(panel);
    row->addWidget(panel);
    edt1 = new QLineEdit(panel);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt2 = new QLineEdit(panel);
    edt2->setObjectName(QStringLiteral("edt2"));
    cbb1 = codeCombo(panel, "cbb1", {}, {}, {});
    // The order matters: LoadUser and InsertUser rely on index 0 being 男 and index 1 being 女.
    cbb1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    cbb1->setCurrentIndex(0);
    cbb2 = codeCombo(panel, "cbb2", QStringLiteral("EMR_KB"), QStringLiteral("bh"), QStringLiteral("ksmc"));
    cbb3 = codeCombo(panel, "cbb3", QStringLiteral("EMR_Zw"), QStringLiteral("bh"), QStringLiteral("mc"));
    cbb4 = codeCombo(panel, "cbb4", QStringLiteral("EMR_Zc"), QStringLiteral("bh"), QStringLiteral("mc"));
    cbb5 = codeCombo(panel, "cbb5", {}, {}, {});
    AdvComboBox1 = codeCombo(panel, "AdvComboBox1", QStringLiteral("EMR_BQ"), QStringLiteral("bh"), QStringLiteral("bqmc"));
    edt3 = new QLineEdit(panel);
    edt3->setObjectName(QStringLiteral("edt3"));
    edt4 = new QLineEdit(panel);
    edt4->setObjectName(QStringLiteral("edt4"));
    lst1 = new QListWidget(panel);
    lst1->setObjectName(QStringLiteral("lst1"));
    chk1 = new QCheckBox(QStringLiteral("是否启用"), panel);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setChecked(true);
    form->addRow(QStringLiteral("工作卡号"), edt1);
    form->addRow(QStringLiteral("姓   名"), edt2);
    form->addRow(QStringLiteral("性   别"), cbb1);
    form->addRow(QStringLiteral("科    室"), cbb2);
    form->addRow(QStringLiteral("职   位"), cbb3);
    form->addRow(QStringLiteral("职   称"), cbb4);
    form->addRow(QStringLiteral("权 限 组"), cbb5);
    form->addRow(QStringLiteral("病        区"), AdvComboBox1);
    form->addRow(QStringLiteral("联系电话"), edt3);
    form->addRow(QStringLiteral("住    址"), edt4);
    form->addRow(QStringLiteral("浏览科室"), lst1);
    form->addRow(chk1);
    auto* panelButtons = new QHBoxLayout;
    form->addRow(panelButtons);
    suiButton6 = ui::rowButton(panelButtons, this, "suiButton6", QStringLiteral("口令设置"), &Tfm_userSet::suiButton6Click);
    suiButton8 = ui::rowButton(panelButtons, this, "suiButton8", QStringLiteral("护士管床"), &Tfm_userSet::suiButton8Click);

    Rights = new RightsPanel(this,
                             {QStringLiteral("AdvOfficeCheckGroup1"), QStringLiteral("AdvOfficeCheckGroup2"),
                              QStringLiteral("AdvOfficeCheckGroup4"), QStringLiteral("AdvOfficeCheckGroup3")},
                             {QStringLiteral("CheckBox5"), QStringLiteral("CheckBox6"), QStringLiteral("CheckBox7"),
                              QStringLiteral("CheckBox8")});
    row->addWidget(Rights, 2);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch();
    suiButton1 = ui::rowButton(buttons, this, "suiButton1", QStringLiteral("增加"), &Tfm_userSet::suiButton1Click);
    suiButton2 = ui::rowButton(buttons, this, "suiButton2", QStringLiteral("修改"), &Tfm_userSet::suiButton2Click);
    suiButton5 = ui::rowButton(buttons, this, "suiButton5", QStringLiteral("删除"), &Tfm_userSet::suiButton5Click);
    suiButton3 = ui::rowButton(buttons, this, "suiButton3", QStringLiteral("保存"), &Tfm_userSet::suiButton3Click);
    suiButton4 = ui::rowButton(buttons, this, "suiButton4", QStringLiteral("取消"), &Tfm_userSet::suiButton4Click);
    suiButton7 = ui::rowButton(buttons, this, "suiButton7", QStringLiteral("退出"), &Tfm_userSet::suiButton7Click);

    db::Query q;
    if (DMod && DMod->db) {
        if (DMod->db->Query(q, QStringLiteral("select BH, KSMC from EMR_KB"), true) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next()) {
                auto* item = new QListWidgetItem(q.field(QStringLiteral("KSMC")).toString(), lst1);
                // The department number kept here is what viewkb stores for the user; the visible
                // name is never saved.
                item->setData(Qt::UserRole, q.field(QStringLiteral("BH")).toString());
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Qt draws a check box only for an item that has a check state, so one is set even
                // for the unticked start.
                item->setCheckState(Qt::Unchecked);
            }
        if (DMod->db->Query(q, QStringLiteral("select qxzid, qxzmc from EMR_QXZ"), true) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next())
                cbb5->addItem(q.field(QStringLiteral("qxzmc")).toString(), q.field(QStringLiteral("qxzid")).toString());
        // The groups were added after codeCombo had cleared the choice, and the first of them
        // became current, so it has to be cleared again.
        cbb5->setCurrentIndex(-1);
    }
    BuildUserTree();
    // SetEditing uses the buttons, the tree and the search box directly, so it can run only after
    // all of them have been created.
    SetEditing(false);
    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Click(); });
    // This runs on every keystroke and compares whole card numbers. Typing 1001 looks up "1",
    // "10", "100" and "1001" in turn, and a user whose card is "100" would be loaded on the way.
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this](const QString& text) { SelectUserNode(text); });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex.
    // LoadUser can therefore show a user's group without replacing that user's own rights with the
    // group's.
    connect(cbb5, &QComboBox::activated, this, [this] { cbb5Click(); });
    connect(Rights, &RightsPanel::RightClicked, this, [this](int group) {
        SyncSelectAll();
        if (group == RightsPanel::Nurse) suiButton8->setVisible(Rights->AnyChecked(group));
    });
    connect(Rights, &RightsPanel::SelectAllClicked, this, [this](int group, bool ticked) {
        if (group == RightsPanel::Nurse) suiButton8->setVisible(ticked);
    });
    // The search box and the tree lie outside these two containers, so looking for a user does not
    // count as a change.
    WatchFields({panel, Rights});
}

// Builds one root per department, one for users without a department and one for the super
// account. Only user nodes carry a card number in UserRole; SelectedCard and SelectUserNode tell
// users from groups by that.
void Tfm_userSet::BuildUserTree() {
    tv1->setUpdatesEnabled(false);
    tv1->clear();
    const QString super = LoginSettings::SuperAccount();
    const auto addUsers = [this](QTreeWidgetItem* root, db::Query& q) {
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            auto* node = new QTreeWidgetItem(root, {q.field(QStringLiteral("xm")).toString()});
            node->setData(0, Qt::UserRole, q.field(QStringLiteral("gzkh")).toString());
        }
    };
    if (DMod && DMod->db) {
        db::Query departments;
        if (DMod->db->Query(departments, QStringLiteral("select KSmc from EMR_KB"), true) > 0)
            for (bool more = departments.first(); more && !departments.eof(); more = departments.next()) {
                const QString name = departments.field(QStringLiteral("KSmc")).toString();
                auto* root = new QTreeWidgetItem(tv1, {name});
                // A second query object is needed because the departments result is still being
                // stepped through. A department without users still gets its root.
                db::Query users;
                if (DMod->db->Query(users,
                                    QStringLiteral("select gzkh, xm from EMR_YHB where KBBH in "
                                                   "(select bh from EMR_KB where ksmc = ?)"),
                                    true, {name}) > 0)
                    addUsers(root, users);
            }
        // Users whose department is null would not appear under any department root, so they are
        // gathered here. The super account is left out because it has its own root below.
        auto* records = new QTreeWidgetItem(tv1, {QStringLiteral("病案管理员组")});
        db::Query users;
        if (DMod->db->Query(users, QStringLiteral("select gzkh, xm from EMR_YHB where KBBH is null and gzkh <> ?"), true,
                            {super}) > 0)
            addUsers(records, users);
    }
    // Built outside the database check and from LoginSettings, so the super account is listed even
    // without a connection or a row in EMR_YHB.
    auto* superRoot = new QTreeWidgetItem(tv1, {QStringLiteral("超级管理员组")});
    auto* node = new QTreeWidgetItem(superRoot, {super});
    node->setData(0, Qt::UserRole, super);
    tv1->setUpdatesEnabled(true);
}

// Returns "0" when no user is selected: nothing is current, the node has children, or it has no
// card. The last test catches a department without users, which is also a leaf. Callers compare
// with "0", so it cannot serve as a real card number.
QString Tfm_userSet::SelectedCard() const {
    const QTreeWidgetItem* item = tv1->currentItem();
    if (!item || item->childCount() > 0 || !item->data(0, Qt::UserRole).isValid()) return QStringLiteral("0");
    return item->data(0, Qt::UserRole).toString();
}

void Tfm_userSet::tv1Click() {
    // Only the highlighted row of the department list is cleared; its ticks are set by LoadUser.
    // Clicking a group node leaves the form as it was.
    lst1->setCurrentItem(nullptr);
    const QString card = SelectedCard();
    if (card != QLatin1String("0")) LoadUser(card);
}

// Fills the form from two sources: the view supplies names and texts for display, and EMR_YHB
// supplies the codes for group, ward and visible departments. If the view has no such card, the
// form is left untouched.
void Tfm_userSet::LoadUser(const QString& card) {
    if (!DMod || !DMod->db) return;
    db::Query view;
    if (DMod->db->Query(view, QStringLiteral("select * from VIEW_EMR_YHB where 工作卡号 = ?"), true, {card}) <= 0) return;
    // The view's column names are Chinese, so they have to be decoded as UTF-8; a Latin-1
    // conversion would produce names the view does not have.
    const auto field = [&view](const char* name) { return view.field(QString::fromUtf8(name)).toString(); };
    edt1->setText(field("工作卡号"));
    edt2->setText(field("姓名"));
    // An empty sex stays empty (it is saved as it was).
    const QString sex = field("性别");
    cbb1->setCurrentIndex(sex.isEmpty() ? -1 : sex == QStringLiteral("男") ? 0 : 1);
    edt3->setText(field("联系电话"));
    edt4->setText(field("住址"));
    // The view gives names rather than codes, so these three boxes are matched by text. A name
    // missing from the list gives -1, and userColumns then leaves that column out, so an update
    // keeps the stored code.
    cbb2->setCurrentIndex(cbb2->findText(field("科室名称")));
    cbb3->setCurrentIndex(cbb3->findText(field("职位")));
    cbb4->setCurrentIndex(cbb4->findText(field("职称")));
    chk1->setChecked(field("状态") == QStringLiteral("启用"));
    // The user's own group and ward, the values that are saved (the view's 权限组 names
    // another table's group, its 病区名称 the department's ward).
    db::Query own;
    QString group, ward, viewkb;
    if (DMod->db->Query(own, QStringLiteral("select qxzid, BQBH, viewkb from EMR_YHB where GZKH = ?"), true, {card}) > 0) {
        group = own.field(QStringLiteral("qxzid")).toString();
        ward = own.field(QStringLiteral("BQBH")).toString();
        viewkb = own.field(QStringLiteral("viewkb")).toString();
    }
    cbb5->setCurrentIndex(group.isEmpty() ? -1 : cbb5->findData(group));
    AdvComboBox1->setCurrentIndex(ward.isEmpty() ? -1 : AdvComboBox1->findData(ward));
    // The ticks of the user shown before are removed first. A stored "3,12," then splits into "3"
    // and "12", with the empty part after the last comma skipped. Whole numbers are compared, so
    // "1" does not tick department 12.
    for (int i = 0; i < lst1->count(); ++i) lst1->item(i)->setCheckState(Qt::Unchecked);
    // Each number followed by a comma; a last number without its comma counts too.
    for (const QString& number : viewkb.split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (int i = 0; i < lst1->count(); ++i)
            if (lst1->item(i)->data(Qt::UserRole).toString() == number) {
                lst1->item(i)->setCheckState(Qt::Checked);
                break;
            }
    LoadUserRights(card);
}

// The super account gets every right ticked without a look at the table. Anyone else gets exactly
// the ids stored under the card, and none if there are no rows. The select-all boxes are brought
// into line last, once the ticks are final.
void Tfm_userSet::LoadUserRights(const QString& card) {
    Rights->Clear();
    if (card == LoginSettings::SuperAccount()) {
        Rights->CheckEvery();
    } else if (DMod && DMod->db) {
        db::Query q;
        QSet<QString> ids;
        if (DMod->db->Query(q, QStringLiteral("select qxid from EMR_YHBQX where gzkh = ?"), true, {card}) > 0)
            for (bool more = q.first(); more && !q.eof(); more = q.next()) ids.insert(q.field(QStringLiteral("qxid")).toString());
        Rights->CheckIds(ids);
    }
    SyncSelectAll();
}

// Goes through the tree from the top and stops at the first node with exactly this card. Without a
// match the tree is only collapsed, and both the selection and the form stay as they were.
bool Tfm_userSet::SelectUserNode(const QString& card) {
    tv1->collapseAll();
    for (QTreeWidgetItemIterator it(tv1); *it; ++it) {
        const QVariant attached = (*it)->data(0, Qt::UserRole);
        if (attached.isValid() && attached.toString() == card) {
            tv1->setCurrentItem(*it);
            // Called directly because setCurrentItem does not emit itemClicked. It must come
            // second, since tv1Click reads the current item.
            tv1Click();
            return true;
        }
    }
    return false;
}

// Swaps the two sets of buttons: save and cancel work only while editing, the others only outside
// it. Locking the tree also protects the update, because saveUser takes the old card from the
// selected node.
void Tfm_userSet::SetEditing(bool editing) {
    editing_ = editing;
    for (QPushButton* b : {suiButton1, suiButton2, suiButton5, suiButton7}) b->setEnabled(!editing);
    suiButton3->setEnabled(editing);
    suiButton4->setEnabled(editing);
    // While a user is typed in, another cannot be chosen over the fields.
    tv1->setEnabled(!editing);
    AdvEdit1->setEnabled(!editing);
    suiButton9->setEnabled(!editing);
}

void Tfm_userSet::SetAllRights(bool checked) {
    if (checked) Rights->CheckEvery();
    else Rights->Clear();
}

void Tfm_userSet::SyncSelectAll() { Rights->SyncSelectAll(); }

// Replaces all ticks with the rights of the chosen group, including any set one by one for this
// user. Nothing is written yet: SaveUserRights later stores the ticks as the user's own rows.
void Tfm_userSet::cbb5Click() {
    Rights->Clear();
    db::Query q;
    QSet<QString> ids;
    if (DMod && DMod->db && cbb5->currentIndex() >= 0 &&
        DMod->db->Query(q, QStringLiteral("select qxid from EMR_QXZQX where qxzid = ?"), true, {cbb5->currentData()}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) ids.insert(q.field(QStringLiteral("qxid")).toString());
    Rights->CheckIds(ids);
    SyncSelectAll();
}

void Tfm_userSet::clearFields() {
    for (QLineEdit* e : {edt1, edt2, edt3, edt4}) e->clear();
    for (QComboBox* c : {cbb2, cbb3, cbb4, cbb5, AdvComboBox1}) c->setCurrentIndex(-1);
    for (const RightsPanel::Group& g : Rights->groups) g.selectAll->setChecked(false);
    for (int i = 0; i < lst1->count(); ++i) lst1->item(i)->setCheckState(Qt::Unchecked);
}

void Tfm_userSet::suiButton1Click() {
    Rights->Clear();
    SetEditing(true);
    clearFields();
    edt1->setFocus();
    // From here on saveUser inserts a new row and ignores whatever node is still current in the
    // tree.
    adding_ = true;
    // Marked after the clearing, so that the blank form is the starting point and not itself a
    // change.
    MarkStored();
}

void Tfm_userSet::suiButton2Click() {
    if (SelectedCard() == QLatin1String("0"))
        return DMod->ErrorBox.ShowError(kNotice, QStringLiteral("请选择你要修改的用户！"));
    edt1->setFocus();
    SetEditing(true);
    adding_ = false;
    // The loaded values become the starting point against which later typing is compared.
    MarkStored();
}

// Names the user whose changes are pending: the name if there is one, else the card, else the
// window title. A name of blanks with card 1001 gives "1001".
QString Tfm_userSet::ChangesName() const {
    for (const QLineEdit* e : {edt2, edt1})
        if (!e->text().trimmed().isEmpty()) return e->text().trimmed();
    return windowTitle();
}

// Uses DMod->db without a test; save has already checked it before saveUser gets here.
bool Tfm_userSet::cardTaken(const QString& card) const {
    db::Query q;
    return DMod->db->Query(q, QStringLiteral("select 工作卡号 from VIEW_EMR_YHB where 工作卡号 = ?"), true, {card}) > 0;
}

// Lists column and value together so that InsertUser and UpdateUser write the same set and cannot
// get out of step. The sex is passed in because the two callers obtain it differently: one from
// the index, the other from the displayed text.
QList<std::pair<QString, QVariant>> Tfm_userSet::userColumns(const QString& card, const QString& sex) const {
    QList<std::pair<QString, QVariant>> columns{
        {QStringLiteral("GZKH"), card}, {QStringLiteral("XM"), edt2->text().trimmed()}, {QStringLiteral("XB"), sex}};
    // A combo without a choice writes nothing: a new row leaves it empty, a changed one keeps it.
    const std::pair<const char*, QComboBox*> codes[] = {
        {"KBBH", cbb2}, {"BQBH", AdvComboBox1}, {"ZWBH", cbb3}, {"ZCBH", cbb4}};
    for (const auto& [column, box] : codes)
        if (box->currentIndex() >= 0) columns.append({QLatin1String(column), box->currentData()});
    columns.append({QStringLiteral("LXDH"), edt3->text().trimmed()});
    columns.append({QStringLiteral("zz"), edt4->text().trimmed()});
    columns.append({QStringLiteral("zt"), flag(chk1->isChecked())});
    // A workstation's login follows whether any of its rights is checked.
    for (int g = 0; g < 4; ++g) columns.append({Rights->groups[size_t(g)].flagColumn, flag(Rights->AnyChecked(g))});
    // The group id is passed through an integer, so " 07" is stored as "7".
    if (cbb5->currentIndex() >= 0)
        columns.append({QStringLiteral("qxzid"), QString::number(cbb5->currentData().toString().trimmed().toInt())});
    QString viewkb;
    // Ticked departments 3 and 12 give "3,12,", the form LoadUser splits again. Unlike the code
    // boxes, this column is written even when nothing is ticked, so removing the last tick empties
    // it.
    for (int i = 0; i < lst1->count(); ++i)
        if (lst1->item(i)->checkState() == Qt::Checked) viewkb += lst1->item(i)->data(Qt::UserRole).toString() + QLatin1Char(',');
    columns.append({QStringLiteral("viewkb"), viewkb});
    return columns;
}

// Names, question marks and values grow together in one loop, so the nth mark belongs to the nth
// column. The first three columns alone would give "(GZKH,XM,XB) values (?,?,?)".
Tfm_userSet::Statements Tfm_userSet::InsertUser(const QString& card) const {
    const QString sex = cbb1->currentIndex() == 0 ? QStringLiteral("男") : cbb1->currentIndex() == 1 ? QStringLiteral("女") : QString();
    QStringList names, marks;
    QVariantList values;
    for (const auto& [column, value] : userColumns(card, sex)) {
        names << column;
        marks << QStringLiteral("?");
        values << value;
    }
    return {{QStringLiteral("insert into EMR_YHB (%1) values (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values}};
}

// GZKH is among the columns being set, so the card number itself can change. The row is therefore
// found by the old card.
Tfm_userSet::Statements Tfm_userSet::UpdateUser(const QString& card, const QString& oldCard) const {
    QStringList sets;
    QVariantList values;
    for (const auto& [column, value] : userColumns(card, cbb1->currentText().trimmed())) {
        sets << column + QStringLiteral(" = ?");
        values << value;
    }
    // Appended last because the mark in the where clause comes after all those in the set list.
    values << oldCard;
    return {{QStringLiteral("update EMR_YHB set %1 where GZKH = ?").arg(sets.join(QStringLiteral(", "))), values}};
}

// Replaces the rights as a whole instead of working out differences. When card 1001 becomes 1002,
// the rows of 1001 are deleted and the ticked ids are inserted under 1002. The delete has to come
// first: with an unchanged card it would otherwise remove the new rows. A new user has no old
// card, so nothing is deleted.
Tfm_userSet::Statements Tfm_userSet::SaveUserRights(const QString& card, const QString& oldCard) const {
    Statements list;
    if (!oldCard.isEmpty()) list.append({QStringLiteral("delete from EMR_YHBQX where gzkh = ?"), {oldCard}});
    for (const QString& id : Rights->CheckedIds())
        list.append({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values (?, ?)"), {card, id}});
    return list;
}

bool Tfm_userSet::saveUser(const QString& card) {
    const QString old = adding_ ? QString() : SelectedCard();
    // The check is skipped when an existing user keeps the same card, because that user's own row
    // would be found and every ordinary change refused.
    if ((adding_ || card != old) && cardTaken(card)) {
        DMod->ErrorBox.ShowError(kError, QStringLiteral("工作卡号已存在!"));
        return false;
    }
    // The row and its rights together: a failure leaves both as they were.
    if (!WriteAll(QStringLiteral("EMR_YHB"), [&] {
            return (adding_ ? InsertUser(card) : UpdateUser(card, old)) + SaveUserRights(card, old);
        }))
        return false;
    DMod->ErrorBox.ShowInfo(kNotice, adding_ ? QStringLiteral("新增用户成功！") : QStringLiteral("修改用户成功！"));
    return true;
}

void Tfm_userSet::suiButton3Click() { save(); }

// Also serves as the save that SaveChanges-style callers need: the result is true only when the
// user was written. Card and name are required and tested after trimming, so blanks count as
// empty.
bool Tfm_userSet::save() {
    if (!DMod || !DMod->db) return false;
    const QString card = edt1->text().trimmed();
    if (card.isEmpty()) return DMod->ErrorBox.ShowError(kError, QStringLiteral("工作卡号不能为空!")), false;
    if (edt2->text().trimmed().isEmpty()) return DMod->ErrorBox.ShowError(kError, QStringLiteral("姓名不能为空!")), false;
    if (!saveUser(card)) return false;
    // Reset only after saveUser, which reads the flag to choose the statement and the message.
    adding_ = false;
    // The tree must be rebuilt before the search, since a new or renumbered card has no node in
    // the old one. SelectUserNode then loads the user again, so the form shows what was stored.
    BuildUserTree();
    SetEditing(false);
    SelectUserNode(card);
    lst1->setCurrentItem(nullptr);
    return true;
}

void Tfm_userSet::suiButton4Click() { SetEditing(false); }

void Tfm_userSet::suiButton5Click() {
    if (!DMod || !DMod->db) return;
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示"), QStringLiteral("您是否真的要删除!"))) return;
    const QString card = SelectedCard();
    if (card == QLatin1String("0")) return;
    // Both deletes go through one WriteAll, so the rights are removed together with the user. The
    // card was read beforehand because BuildUserTree discards the selected node.
    if (!WriteAll(QStringLiteral("EMR_YHB"), [&] {
            return Statements{{QStringLiteral("delete from EMR_YHB where GZKH = ?"), {card}},
                              {QStringLiteral("delete from EMR_YHBQX where gzkh = ?"), {card}}};
        }))
        return;
    DMod->ErrorBox.ShowInfo(kNotice, QStringLiteral("删除用户成功！"));
    // The deleted user's values would otherwise remain in the form with no node in the tree
    // belonging to them.
    clearFields();
    BuildUserTree();
    tv1->collapseAll();
    SetEditing(false);
}

void Tfm_userSet::suiButton6Click() {
    if (edt1->text().isEmpty()) return;
    TF_AQGZKL::Options options = TF_AQGZKL::Options::Administration();
    // The rights maintainer sets or clears a forgotten password; anyone else who got here
    // (by another user's authorisation) still needs the old one.
    options.mayReset = [] { return DMod && HasPower(DMod->person.GZKH, QStringLiteral("权限维护权限")); };
    // The login policy holds for a password set here as for one the user sets.
    options.isPolicyOn = [] { return DMod && TEmrYHRZ(DMod->db.get()).IsPolicyOn(); };
    options.passwordStrength = &TEmrYHRZ::PasswordStrength;
    TF_AQGZKL dialog(this, options);
    dialog.SetDataBase(DMod ? DMod->db.get() : nullptr);
    // The password dialog works on the card shown in the form, which is why an empty card ends the
    // method at the top.
    dialog.suiEdit1->setText(edt1->text());
    dialog.exec();
}

void Tfm_userSet::suiButton7Click() { close(); }

void Tfm_userSet::suiButton8Click() {
    if (edt1->text().isEmpty() || edt2->text().isEmpty())
        return DMod->ErrorBox.ShowError(kError, QStringLiteral("工作卡号或姓名不能为空!"));
    // The dialog receives the card and name as they stand in the fields, so both must be filled
    // in.
    Tfm_nursebr dialog(this, edt1->text(), edt2->text());
    dialog.exec();
}

// Repeats the search for unchanged text. Typing alone does not cover that: after another user has
// been clicked, textChanged will not fire again for the same number.
void Tfm_userSet::suiButton9Click() { SelectUserNode(AdvEdit1->text()); }

}  // namespace admin
