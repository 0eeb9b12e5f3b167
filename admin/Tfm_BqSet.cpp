#include "admin/Tfm_BqSet.h"

#include "core/TDMod.h"
#include "core/TDialectDataBase.h"

namespace admin {

namespace {

Tfm_OrgSet::Spec spec() {
    Tfm_OrgSet::Spec s;
    s.objectName = QStringLiteral("fm_BqSet");
    s.caption = QStringLiteral("病区设置");
    s.table = QStringLiteral("EMR_BQ");
    s.nameColumn = QStringLiteral("BQMC");
    s.nameLabel = QStringLiteral("名称");
    s.listColumns = {QStringLiteral("BQMC AS 病区名称"), QStringLiteral("DZ AS 地址"), QStringLiteral("CJR AS 创建人"),
                     QStringLiteral("CJRQ AS 创建日期"), QStringLiteral("ZHXGR AS 最后修改人"),
                     QStringLiteral("ZHXGRQ AS 最后修改日期"), QStringLiteral("BZ AS 备注")};
    s.wardField = false;
    s.append = [](db::Query& q) {
        if (auto* database = dynamic_cast<TDialectDataBase*>(DMod->db.get())) database->AppendWard(q);
    };
    s.emptyName = {QStringLiteral("错误："), QStringLiteral("病区名称不能为空！")};
    s.emptyWard = {};
    s.duplicate = {QStringLiteral("错误："), QStringLiteral("该病区名称已存在,请返回更改!")};
    s.modifyNone = {QStringLiteral("提示："), QStringLiteral("请选择你要修改的病区！")};
    s.deleteNone = {QStringLiteral("错误："), QStringLiteral("请选择你要删除的病区！")};
    s.emptyNameOnModify = true;
    return s;
}

}  // namespace

Tfm_BqSet::Tfm_BqSet(QWidget* owner) : Tfm_OrgSet(owner, spec()) {}

}  // namespace admin
