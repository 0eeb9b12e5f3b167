/*
 * Puts together the SQL text the template lists are read with: column lists that end in a table
 * name, and conditions that start with " and"; nothing here runs a query.
 */
#include "editor/TemplateRows.h"

#include "core/TDMod.h"

namespace {

// Ends in a comma, so another column must follow; a code outside 0, 1 and 2 yields null.
const QString kSex = QStringLiteral(
    " case when coalesce(SexFiter, 0) = 0 then '通用' when SexFiter = 1 then '男'"
    " when SexFiter = 2 then '女' end as 适应性别,");

}  // namespace

QString TemplateRows::Columns(const QString& table, bool withUseCount) {
    return QStringLiteral("select gsmc as 模板名称,"
                          " case when coalesce(IsSingle, 0) = 0 then '否' else '是' end as 是否多份,") +
           kSex +
           QStringLiteral(" case when coalesce(MustFiter, 0) = 0 then '否' else '是' end as 是否必须, BZ as 备注,") +
           (withUseCount ? QStringLiteral(" coalesce(usecount, 0) as 模板使用次数,") : QString()) +
           QStringLiteral(" ywhdno, gsbh, KIND from ") + table;
}

QString TemplateRows::SubTemplateColumns() {
    return QStringLiteral("select submbmc as 模板名称,") + kSex +
           QStringLiteral(" BZ as 备注, ywyno, submbbh, KIND from EMR_SUBMB");
}

// With all three true the result is empty; otherwise the statement must already have its where
// clause.
QString TemplateRows::SexFilter(bool anySex, bool male, bool female) {
    QString filter;
    if (!anySex) filter += QStringLiteral(" and coalesce(SexFiter, 0) <> 0 ");
    if (!male) filter += QStringLiteral(" and coalesce(SexFiter, 0) <> 1 ");
    if (!female) filter += QStringLiteral(" and coalesce(SexFiter, 0) <> 2 ");
    return filter;
}

QString TemplateRows::NursingItems(const QString& column) {
    const bool local = DMod && DMod->ConKind == 2;
    // The ids are compared as text, and the two engines spell that conversion differently.
    return QStringLiteral(" and %1 in (select %2 from Emr_ywhdMx where bh like '%EMR060%')")
        .arg(column, local ? QStringLiteral("cstr(id)") : QStringLiteral("cast(id as varchar)"));
}
