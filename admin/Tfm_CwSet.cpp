/*
 * Configures the beds dialog by filling a Tfm_OrgSet::Spec and passing it to the base constructor.
 * Unlike the wards dialog it turns the ward field on, with a message for leaving it empty, and it
 * looks for uses of a record among patients alone.
 */
#include "admin/Tfm_CwSet.h"

#include "core/TDMod.h"
#include "core/TDialectDataBase.h"

namespace admin {

namespace {

Tfm_OrgSet::Spec spec() {
    Tfm_OrgSet::Spec s;
    s.objectName = QStringLiteral("fm_CwSet");
    s.caption = QStringLiteral("床位号设置");
    s.kind = QStringLiteral("床位");
    s.table = QStringLiteral("EMR_CWSET");
    s.nameColumn = QStringLiteral("CWH");
    s.nameLabel = QStringLiteral("床位号");
    s.listColumns = {QStringLiteral("CWH AS 床位号"), QStringLiteral("BQMC AS 病区名称"), QStringLiteral("DZ AS 地址"), QStringLiteral("CJR AS 创建人"),
                     QStringLiteral("CJRQ AS 创建日期"), QStringLiteral("ZHXGR AS 最后修改人"),
                     QStringLiteral("ZHXGRQ AS 最后修改日期"), QStringLiteral("BZ AS 备注")};
    s.wardField = true;
    // DMod->db is read at the time of the call; if it is not a TDialectDataBase the query stays
    // untouched.
    s.append = [](db::Query& q) {
        if (auto* database = dynamic_cast<TDialectDataBase*>(DMod->db.get())) database->AppendBed(q);
    };
    s.emptyName = {QStringLiteral("提示"), QStringLiteral("床位号不能为空！")};
    s.emptyWard = {QStringLiteral("提示"), QStringLiteral("病区名称不能为空！")};
    s.duplicate = {QStringLiteral("提示"), QStringLiteral("该床位号已存在,请返回更改！")};
    s.modifyNone = {};
    s.deleteNone = {};
    s.askBeforeEmptyDelete = false;
    s.modifierOnAdd = true;
    // Bed numbers are unique over every ward: a stay in hospital in that bed occupies it.
    s.usedSubject = QStringLiteral("该床位上");
    // The record key goes unnamed because a stay refers to its bed by number: bed 12 binds {12,
    // 在院}, so a stay in another state does not count as a use.
    s.uses = [](const QString&, const QString& bed) {
        return QList<DataUse>{
            {QStringLiteral("在院病人"),
             QStringLiteral("select ZhuYuanNo from EMR_DOC_EMR_INFO where ChuangHao = ? and PeopleEmrState = ?"),
             {bed, QStringLiteral("在院")}}};
    };
    return s;
}

}  // namespace

Tfm_CwSet::Tfm_CwSet(QWidget* owner) : Tfm_OrgSet(owner, spec()) {}

}  // namespace admin
