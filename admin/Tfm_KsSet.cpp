/*
 * Describes the department table EMR_KB to the generic list-and-edit dialog Tfm_OrgSet, which does
 * the listing, saving and deleting from the Spec that spec() fills in and the constructor hands
 * over.
 */
#include "admin/Tfm_KsSet.h"

#include "core/TDMod.h"
#include "core/TDialectDataBase.h"

namespace admin {

namespace {

Tfm_OrgSet::Spec spec() {
    Tfm_OrgSet::Spec s;
    s.objectName = QStringLiteral("fm_KsSet");
    s.caption = QStringLiteral("科室设置");
    s.kind = QStringLiteral("科室");
    s.table = QStringLiteral("EMR_KB");
    s.nameColumn = QStringLiteral("KSMC");
    s.nameLabel = QStringLiteral("名称");
    // The order matters: Tfm_OrgSet::ShowCurrentRow reads these columns by position, and the text
    // after " AS " becomes the column title, where the ending 日期 selects date formatting.
    s.listColumns = {QStringLiteral("KSMC AS 科室名称"), QStringLiteral("BQMC AS 病区名称"), QStringLiteral("DZ AS 地址"), QStringLiteral("CJR AS 创建人"),
                     QStringLiteral("CJRQ AS 创建日期"), QStringLiteral("ZHXGR AS 最后修改人"),
                     QStringLiteral("ZHXGRQ AS 最后修改日期"), QStringLiteral("BZ AS 备注")};
    s.wardField = true;
    // If the cast fails no row is opened, and saveNew() finds that out through q.isEditing().
    s.append = [](db::Query& q) {
        if (auto* database = dynamic_cast<TDialectDataBase*>(DMod->db.get())) database->AppendDepartment(q);
    };
    s.emptyName = {QStringLiteral("提示"), QStringLiteral("科室名称不能为空！")};
    s.emptyWard = {QStringLiteral("提示"), QStringLiteral("病区名称不能为空！")};
    s.duplicate = {QStringLiteral("提示"), QStringLiteral("该科室名称已存在,请返回更改！")};
    s.modifyNone = {QStringLiteral("错误"), QStringLiteral("请选择你要修改的科室!")};
    s.deleteNone = {QStringLiteral("提示"), QStringLiteral("请选择你要删除的科室！")};
    // Users, stays, categories and template sets hold the department's number.
    s.usedSubject = QStringLiteral("该科室下");
    // Each entry binds one value per placeholder, so the stays query, which tests two columns,
    // gets the key twice.
    s.uses = [](const QString& key, const QString&) {
        return QList<DataUse>{
            {QStringLiteral("用户"), QStringLiteral("select GZKH from EMR_YHB where KBBH = ?"), {key}},
            {QStringLiteral("病人"),
             QStringLiteral("select ZhuYuanNo from EMR_DOC_EMR_INFO where TagReciveUnitID = ? or UnitID = ?"), {key, key}},
            {QStringLiteral("业务活动分类"), QStringLiteral("select ywhdflbh from Emr_ywhd where ksbh = ?"), {key}},
            {QStringLiteral("科室模板套餐"), QStringLiteral("select kbno from Emr_KbMbSet where kbno = ?"), {key}}};
    };
    return s;
}

}  // namespace

Tfm_KsSet::Tfm_KsSet(QWidget* owner) : Tfm_OrgSet(owner, spec()) {}

}  // namespace admin
