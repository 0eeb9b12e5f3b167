#include "admin/Tfm_zlgfedt.h"

#include "admin/Duplicate.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace admin {

Tfm_zlgfedt::Tfm_zlgfedt(QWidget* owner, const QString& planId)
    : DictionaryEntryEditor(owner, QStringLiteral("fm_zlgfedt"), QStringLiteral("常用诊疗规范编辑"), {560, 440}),
      PlanID(planId) {
    AdvDBLookupComboBox1 = new QComboBox(this);
    AdvDBLookupComboBox1->setObjectName(QStringLiteral("AdvDBLookupComboBox1"));
    Form->addRow(QStringLiteral("类型:"), AdvDBLookupComboBox1);
    DBAdvEdit1 = addLineField(QStringLiteral("名称:"), QStringLiteral("DBAdvEdit1"), 100);
    addTextAndButtons();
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
    AdvDBLookupComboBox1->setCurrentIndex(-1);
    if (!PlanID.isEmpty() &&
        DMod->db->Query(q, QStringLiteral("select * from Emr_ZhenLiaoFangAn where id = ?"), true, {PlanID.toInt()}) > 0) {
        AdvDBLookupComboBox1->setCurrentIndex(AdvDBLookupComboBox1->findData(q.field(QStringLiteral("UnitID")).toString()));
        DBAdvEdit1->setText(q.field(QStringLiteral("JiBingMingCheng")).toString());
        DBMemo1->setPlainText(q.field(QStringLiteral("Content")).toString());
    }
}

bool Tfm_zlgfedt::SaveChanges() {
    if (AdvDBLookupComboBox1->currentIndex() < 0 || DBAdvEdit1->text().trimmed().isEmpty())
        return DMod->ErrorBox.ShowError(QStringLiteral("提示"), QStringLiteral("类型或名称不能为空")), false;
    const int unit = AdvDBLookupComboBox1->currentData().toInt();
    if (Duplicate::Refuse(QStringLiteral("提示"),
                          QStringLiteral("select id from Emr_ZhenLiaoFangAn where UnitID = ? and JiBingMingCheng = ? and id <> ?"),
                          {unit, DBAdvEdit1->text(), PlanID.isEmpty() ? -1 : PlanID.toInt()},
                          QStringLiteral("该疾病名称已存在,请返回更改！")))
        return false;
    const QVariantList values{unit, DBAdvEdit1->text(), DBMemo1->toPlainText()};
    if (!WriteAll(QStringLiteral("Emr_ZhenLiaoFangAn"), [&] {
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

}  // namespace admin
