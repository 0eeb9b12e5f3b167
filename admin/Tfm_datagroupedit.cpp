/*
 * Fills the form from one row of Emr_DataGroup and writes it back by insert or update. An empty
 * id_ marks a new group; otherwise kind_ decides whether the name and parent may change or only
 * the switch. Both constructors go through build(), which makes the widgets, fills the parent
 * list, loads the row and only then starts watching the fields. 保存 and the base class's
 * SaveChanges() share save(), which checks the input, picks one of three statements and calls
 * MarkStored() once the write has worked.
 */
#include "admin/Tfm_datagroupedit.h"

#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "document/TDoc.h"
#include "platform/ui/RowButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace admin {

namespace {

// The hint is set twice because a placeholder vanishes once the field has text, while the tooltip
// still shows the expected form.
QLineEdit* field(QWidget* parent, const char* name, const QString& hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(hint);
    e->setToolTip(hint);
    return e;
}

}  // namespace

Tfm_datagroupedit::Tfm_datagroupedit(QWidget* owner) : EditingDialog(owner) { build(); }

// kind_ and id_ have to be set before build() runs, because loadGroup() inside it reads both to
// choose what to load and lock.
Tfm_datagroupedit::Tfm_datagroupedit(QWidget* owner, const QString& kind, const QString& id)
    : EditingDialog(owner), kind_(kind), id_(id) {
    build();
}

void Tfm_datagroupedit::build() {
    setObjectName(QStringLiteral("fm_datagroupedit"));
    setWindowTitle(QStringLiteral("数据组设置"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    adv_datagroupid = field(this, "adv_datagroupid", QStringLiteral("如：S.01.008"));
    adv_datagroup = field(this, "adv_datagroup", QStringLiteral("如：主诉（XXXX）"));
    DBLookupComboBox = new QComboBox(this);
    DBLookupComboBox->setObjectName(QStringLiteral("DBLookupComboBox"));
    DBLookupComboBox->setToolTip(QStringLiteral("如：主诉（症状/体征）"));
    adv_isbelongid = field(this, "adv_isbelongid", QStringLiteral("如：S.01"));
    ck_isuse = new QCheckBox(QStringLiteral("是否启用"), this);
    ck_isuse->setObjectName(QStringLiteral("ck_isuse"));
    form->addRow(QStringLiteral("数据组ID"), adv_datagroupid);
    form->addRow(QStringLiteral("数据组名称"), adv_datagroup);
    form->addRow(QStringLiteral("从属于数据组"), DBLookupComboBox);
    form->addRow(QStringLiteral("从属于数据组ID"), adv_isbelongid);
    form->addRow(ck_isuse);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch();
    suiButton3 = ui::rowButton(buttons, this, "suiButton3", QStringLiteral("保存"), &Tfm_datagroupedit::suiButton3Click);
    suiButton4 = ui::rowButton(buttons, this, "suiButton4", QStringLiteral("取消"), &Tfm_datagroupedit::suiButton4Click);
    suiButton6 = ui::rowButton(buttons, this, "suiButton6", QStringLiteral("退出"), &Tfm_datagroupedit::suiButton6Click);

    // The list holds every group, the edited one included, so choosing a group as its own parent
    // is possible here and is refused in save(). The name is what the user sees; the ID travels as
    // item data.
    db::Query q;
    if (DMod && DMod->db &&
        DMod->db->Query(q, QStringLiteral("select EMR_DataGroupID, EMR_DataGroup from Emr_DataGroup order by EMR_DataGroupID"),
                        true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            DBLookupComboBox->addItem(q.field(QStringLiteral("EMR_DataGroup")).toString(),
                                      q.field(QStringLiteral("EMR_DataGroupID")).toString());
    // A combo box selects its first item as soon as one is added. Without this reset a new group
    // would show a parent that adv_isbelongid does not hold.
    DBLookupComboBox->setCurrentIndex(-1);
    // activated fires on a user's choice alone, so the setCurrentIndex() in loadGroup() does not
    // write back into adv_isbelongid.
    connect(DBLookupComboBox, &QComboBox::activated, this, [this] { DBLookupComboBoxClick(); });
    // The stored row is loaded before the fields are watched, so filling them is not done under
    // the watch.
    loadGroup();
    WatchFields({adv_datagroupid, adv_datagroup, DBLookupComboBox, adv_isbelongid, ck_isuse});
}

// For a new group it returns at once with every field open. For an existing one the fields are
// locked before the row is read, so they stay locked even if the read finds nothing. The ID is
// locked for both kinds, and ck_isuse is left open for both.
void Tfm_datagroupedit::loadGroup() {
    if (id_.isEmpty() || !DMod || !DMod->db) return;
    db::Query q;
    const bool custom = kind_ == QStringLiteral("自定义");
    adv_datagroupid->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{adv_datagroup, DBLookupComboBox, adv_isbelongid}) w->setEnabled(custom);
    if (DMod->db->Query(q, QStringLiteral("select * from Emr_DataGroup where EMR_DataGroupID = ?"), true, {id_}) <= 0) return;
    adv_datagroupid->setText(q.field(QStringLiteral("EMR_DataGroupID")).toString());
    adv_datagroup->setText(q.field(QStringLiteral("EMR_DataGroup")).toString());
    const QString parent = q.field(QStringLiteral("BelongDataGroupid")).toString();
    adv_isbelongid->setText(parent);
    // findData() gives -1 for a parent that is not in the list, which leaves the combo box empty
    // while adv_isbelongid still shows the stored ID.
    DBLookupComboBox->setCurrentIndex(DBLookupComboBox->findData(parent));
    ck_isuse->setChecked(q.field(QStringLiteral("IsUse")).toInt() != 0);
}

// The copy runs one way: typing in adv_isbelongid does not move the combo box. save() takes the
// parent from the text field, so that field decides when the two differ.
void Tfm_datagroupedit::DBLookupComboBoxClick() {
    if (DBLookupComboBox->currentIndex() >= 0) adv_isbelongid->setText(DBLookupComboBox->currentData().toString());
}

// The result is fixed at true so that save() can show a message and fail in one statement, as
// return !refused(...). DMod is used unchecked, so a caller must have tested it first, as save()
// does.
bool Tfm_datagroupedit::refused(const QString& text) {
    DMod->ErrorBox.ShowError(QStringLiteral("提示"), text);
    return true;
}

// A name that is blank or only spaces falls back to the window title, so the text is not empty for
// a group without a name.
QString Tfm_datagroupedit::ChangesName() const {
    const QString name = adv_datagroup->text().trimmed();
    return name.isEmpty() ? windowTitle() : name;
}

void Tfm_datagroupedit::suiButton3Click() { save(); }

// Returns true only after the row was written; a refusal or a failed write gives false and leaves
// the typed values in place.
bool Tfm_datagroupedit::save() {
    if (!DMod || !DMod->db) return false;
    const QString id = adv_datagroupid->text(), name = adv_datagroup->text(), parent = adv_isbelongid->text().trimmed();
    if (id.isEmpty() || name.isEmpty()) return !refused(QStringLiteral("数据组ID或数据组名称不能为空"));
    const bool isNew = id_.isEmpty();
    // isNew is needed here because the constructor for a new group leaves kind_ empty. A default
    // group skips the parent check below, since its update does not write the parent.
    const bool custom = isNew || kind_ == QStringLiteral("自定义");
    db::Query q;
    // A parent is another group that exists; anything else would hang the group nowhere.
    if (custom && !parent.isEmpty() &&
        (parent == id ||
         DMod->db->Query(q, QStringLiteral("select EMR_DataGroupID from Emr_DataGroup where EMR_DataGroupID = ?"), true,
                         {parent}) <= 0))
        return !refused(QStringLiteral("从属于数据组ID不存在！"));
    const int use = ck_isuse->isChecked() ? 1 : 0;
    bool ok = false;
    if (isNew) {
        if (DMod->db->Query(q, QStringLiteral("select EMR_DataGroupID from Emr_DataGroup where EMR_DataGroupID = ?"), true,
                            {id}) > 0)
            return !refused(QStringLiteral("该数据组ID已经存在！"));
        // The ID names the group's element in the documents' data-group XML.
        if (!TDoc::IsValidDataGroupCode(id)) return !refused(QStringLiteral("数据组ID格式不正确！"));
        // The serial number is drawn while the statement is built, after the checks above, so a
        // refused entry does not reach NextSerialNo(). IsCustom is fixed at 1: a group made here
        // is a custom one.
        ok = WriteAll(QStringLiteral("Emr_DataGroup"), [&] {
            const QString uid = DMod->NextSerialNo(QStringLiteral("Emr_DataGroup"), QStringLiteral("UID"), 6, false);
            return Statements{{QStringLiteral("insert into Emr_DataGroup (EMR_DataGroupID, UID, EMR_DataGroup, IsUse, IsCustom,"
                                              " BelongDataGroupid) values (?, ?, ?, ?, 1, ?)"),
                               {id, uid, name, use, parent}}};
        });
    } else if (custom) {
        // The row is found by id_, the ID the form was opened with, and not by the text of the ID
        // field.
        ok = WriteAll(QStringLiteral("Emr_DataGroup"), [&] {
            return Statements{{QStringLiteral("update Emr_DataGroup set EMR_DataGroup = ?, IsUse = ?, IsCustom = 1,"
                                              " BelongDataGroupid = ? where EMR_DataGroupID = ?"),
                               {name, use, parent, id_}}};
        });
    } else {
        // A default group gets its switch written and nothing else, so its name and parent stay as
        // stored whatever the fields show.
        ok = WriteAll(QStringLiteral("Emr_DataGroup"), [&] {
            return Statements{{QStringLiteral("update Emr_DataGroup set IsUse = ? where EMR_DataGroupID = ?"), {use, id_}}};
        });
    }
    if (!ok) return false;
    // The form stays open after a save. id_ is not filled in after an insert, so a further save
    // counts as another new group and needs an ID not yet in the table.
    MarkStored();
    DMod->ErrorBox.ShowInfo(QStringLiteral("提示"), QStringLiteral("保存成功"));
    return true;
}

// Empties the text fields and stays open; the combo box and the switch keep their state.
// MarkStored() has to come after the clears, because they change watched fields.
void Tfm_datagroupedit::suiButton4Click() {
    adv_datagroupid->clear();
    adv_datagroup->clear();
    adv_isbelongid->clear();
    // 取消 drops what was typed: nothing is left to ask about.
    MarkStored();
}

// The one button here that closes the form; 保存 and 取消 both leave it open.
void Tfm_datagroupedit::suiButton6Click() { close(); }

}  // namespace admin
