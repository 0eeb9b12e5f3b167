#pragma once
// The template lists of the template dialogs: the display columns, the same on both
// engines (a flag or sex that was never set reads as "否" and "通用", a use count as 0),
// and the filter of the three sex check boxes.

#include <QString>

class TemplateRows {
public:
    // "select 模板名称, 是否多份, 适应性别, 是否必须, 备注[, 模板使用次数], ywhdno, gsbh, KIND from <table>"
    static QString Columns(const QString& table, bool withUseCount);
    // The sub-templates' list: 模板名称, 适应性别, 备注, ywyno, submbbh, KIND of EMR_SUBMB.
    static QString SubTemplateColumns();
    // Leaves out the sexes whose box is unticked; a template without one counts as "通用".
    static QString SexFilter(bool anySex, bool male, bool female);
    // " and <column> in (…)": the templates of the nursing business items (codes "EMR060…").
    static QString NursingItems(const QString& column);
};
