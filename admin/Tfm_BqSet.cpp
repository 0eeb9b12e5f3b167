/*
 * Describes the wards dialog to its base class as data. spec() fills one Tfm_OrgSet::Spec with the
 * table, the columns, the messages and two callbacks, and the constructor passes it to Tfm_OrgSet.
 * The callbacks look at DMod and at their arguments when they are called, not when the dialog is
 * built.
 */
#include "admin/Tfm_BqSet.h"

#include "core/TDMod.h"
#include "core/TDialectDataBase.h"

namespace admin {

namespace {

Tfm_OrgSet::Spec spec() {
    Tfm_OrgSet::Spec s;
    s.objectName = QStringLiteral("fm_BqSet");
    s.caption = QStringLiteral("病区设置");
    s.kind = QStringLiteral("病区");
    s.table = QStringLiteral("EMR_BQ");
    s.nameColumn = QStringLiteral("BQMC");
    s.nameLabel = QStringLiteral("名称");
    s.listColumns = {QStringLiteral("BQMC AS 病区名称"), QStringLiteral("DZ AS 地址"), QStringLiteral("CJR AS 创建人"),
                     QStringLiteral("CJRQ AS 创建日期"), QStringLiteral("ZHXGR AS 最后修改人"),
                     QStringLiteral("ZHXGRQ AS 最后修改日期"), QStringLiteral("BZ AS 备注")};
    s.wardField = false;
    // The cast gives null when the open database is not a TDialectDataBase, or none is open, and
    // the query is then left as it is. DMod itself must exist.
    s.append = [](db::Query& q) {
        if (auto* database = dynamic_cast<TDialectDataBase*>(DMod->db.get())) database->AppendWard(q);
    };
    s.emptyName = {QStringLiteral("错误："), QStringLiteral("病区名称不能为空！")};
    s.emptyWard = {};
    s.duplicate = {QStringLiteral("错误："), QStringLiteral("该病区名称已存在,请返回更改!")};
    s.modifyNone = {QStringLiteral("提示："), QStringLiteral("请选择你要修改的病区！")};
    s.deleteNone = {QStringLiteral("错误："), QStringLiteral("请选择你要删除的病区！")};
    s.emptyNameOnModify = true;
    // Departments and beds hold the ward by number or name, users by number, patients in
    // hospital by name.
    s.usedSubject = QStringLiteral("该病区下");
    // The values follow the order of the question marks: key 3 with name 内科 binds {3, 内科} for
    // departments and beds, {3} for users and {内科, 在院} for patients.
    s.uses = [](const QString& key, const QString& name) {
        return QList<DataUse>{
            {QStringLiteral("科室"), QStringLiteral("select BH from EMR_KB where BQBH = ? or BQMC = ?"), {key, name}},
            {QStringLiteral("床位"), QStringLiteral("select BH from EMR_CWSET where BQBH = ? or BQMC = ?"), {key, name}},
            {QStringLiteral("用户"), QStringLiteral("select GZKH from EMR_YHB where BQBH = ?"), {key}},
            {QStringLiteral("在院病人"),
             QStringLiteral("select ZhuYuanNo from EMR_DOC_EMR_INFO where BingQu = ? and PeopleEmrState = ?"),
             {name, QStringLiteral("在院")}}};
    };
    return s;
}

}  // namespace

Tfm_BqSet::Tfm_BqSet(QWidget* owner) : Tfm_OrgSet(owner, spec()) {}

}  // namespace admin
