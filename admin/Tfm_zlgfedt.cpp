/*
 * Edits one treatment plan, a new one when PlanID is empty and a stored one otherwise. The
 * constructor builds the fields, lets load() fill them and only then has them watched for changes.
 * SaveChanges checks the input, refuses a name already used in the category, writes, and closes
 * the dialog as accepted, which tells the caller to reload its list. A step that fails leaves the
 * dialog open with the input kept.
 */
#include "admin/Tfm_zlgfedt.h"

#include "admin/Duplicate.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

Tfm_zlgfedt::Tfm_zlgfedt(QWidget* owner, const QString& planId) : EditingDialog(owner), PlanID(planId) {
    setObjectName(QStringLiteral("fm_zlgfedt"));
    setWindowTitle(QStringLiteral("常用诊疗规范编辑"));
    resize(560, 440);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    AdvDBLookupComboBox1 = new QComboBox(this);
    AdvDBLookupComboBox1->setObjectName(QStringLiteral("AdvDBLookupComboBox1"));
    form->addRow(QStringLiteral("类型:"), AdvDBLookupComboBox1);
    DBAdvEdit1 = new QLineEdit(this);
    DBAdvEdit1->setObjectName(QStringLiteral("DBAdvEdit1"));
    DBAdvEdit1->setMaxLength(100);
    form->addRow(QStringLiteral("名称:"), DBAdvEdit1);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(DBMemo1, 1);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch();
    Button1 = ui::rowButton(buttons, this, "Button1", QStringLiteral("保  存"), &Tfm_zlgfedt::Button1Click);
    Button2 = ui::rowButton(buttons, this, "Button2", QStringLiteral("退  出"), &Tfm_zlgfedt::Button2Click);
    // Loading comes first, so that the stored values are already in the fields when watching
    // begins.
    load();
    WatchFields({AdvDBLookupComboBox1, DBAdvEdit1, DBMemo1});
}

void Tfm_zlgfedt::load() {
    if (!DMod || !DMod->db) return;
    db::Query q;
    // Every category of both kinds: a new plan is filed where the administrator chooses.
    if (DMod->db->Query(q, QStringLiteral("select unitid, unitname from EMR_ZHENLIAOFANGANUNIT order by unitid"), true) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            AdvDBLookupComboBox1->addItem(q.field(1).toString(), q.field(0).toString());
    // Adding the first item to an empty box selects it. The choice is taken back, so a new plan
    // has no category until one is picked, and SaveChanges insists on that.
    AdvDBLookupComboBox1->setCurrentIndex(-1);
    if (!PlanID.isEmpty() &&
        DMod->db->Query(q, QStringLiteral("select * from Emr_ZhenLiaoFangAn where id = ?"), true, {PlanID.toInt()}) > 0) {
        // The items carry their ids as strings, so the lookup uses a string too. A plan whose
        // category has been deleted finds nothing, findData gives -1, and the box stays blank
        // until a category is chosen.
        AdvDBLookupComboBox1->setCurrentIndex(AdvDBLookupComboBox1->findData(q.field(QStringLiteral("UnitID")).toString()));
        DBAdvEdit1->setText(q.field(QStringLiteral("JiBingMingCheng")).toString());
        DBMemo1->setPlainText(q.field(QStringLiteral("Content")).toString());
    }
}

// A blank name, as in a new plan not yet named, falls back to the window title so that there is
// always something to call the record.
QString Tfm_zlgfedt::ChangesName() const {
    const QString name = DBAdvEdit1->text().trimmed();
    return name.isEmpty() ? windowTitle() : name;
}

// Returns true only after the write has succeeded and the dialog has been accepted; each refusal
// returns false before accept().
bool Tfm_zlgfedt::SaveChanges() {
    if (AdvDBLookupComboBox1->currentIndex() < 0 || DBAdvEdit1->text().trimmed().isEmpty())
        return DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("类型或名称不能为空")), false;
    const int unit = AdvDBLookupComboBox1->currentData().toInt();
    // The same disease name may stand in two different categories, but not twice in one. A stored
    // plan leaves itself out by its id; a new one has none yet and passes -1.
    if (Duplicate::Refuse(QStringLiteral("提示"),
                          QStringLiteral("select id from Emr_ZhenLiaoFangAn where UnitID = ? and JiBingMingCheng = ? and id <> ?"),
                          {unit, DBAdvEdit1->text(), PlanID.isEmpty() ? -1 : PlanID.toInt()},
                          QStringLiteral("该疾病名称已存在,请返回更改！")))
        return false;
    // In the order of the placeholders of both statements. The update has one more at its end, for
    // the id, which is appended below.
    const QVariantList values{unit, DBAdvEdit1->text(), DBMemo1->toPlainText()};
    if (!WriteAll(QStringLiteral("Emr_ZhenLiaoFangAn"), [&] {
            // The insert names no id column, so the id is left to the database.
            if (PlanID.isEmpty())
                return Statements{{QStringLiteral("insert into Emr_ZhenLiaoFangAn (UnitID, JiBingMingCheng, Content) values (?, ?, ?)"),
                                   values}};
            return Statements{{QStringLiteral("update Emr_ZhenLiaoFangAn set UnitID = ?, JiBingMingCheng = ?, Content = ? where id = ?"),
                               values + QVariantList{PlanID.toInt()}}};
        }))
        return false;
    accept();
    return true;
}

// The result can be ignored here: success has closed the dialog already, and after a refusal it
// stays open.
void Tfm_zlgfedt::Button1Click() { SaveChanges(); }

void Tfm_zlgfedt::Button2Click() { reject(); }

}  // namespace admin
