#pragma once
// "常见疾病诊疗规范" of the administration workstation: the plan categories of the kind
// chosen (西医, 中医) as a flat list, the plans of the current category, a search by
// disease name over all plans, and the plans kept through Tfm_zlgfedt.

#include "admin/DictionaryEditor.h"

class QComboBox;
class QLineEdit;

namespace admin {

class Tfm_zlgf : public DictionaryEditor {
    Q_OBJECT
public:
    explicit Tfm_zlgf(QWidget* owner);

    // The categories of the kind chosen; `select` (or the first) becomes current.
    void cb_kindChange(const QString& select = {});
    void ListPlans();  // of the current category
    void SearchPlans();
    void bsAddNodeClick();     // 添加项目
    void bbRenameNodeClick();  // 重命名项目
    void bbDeleteNodeClick();  // 删除项目
    void dxBarButton2Click();  // 增加疾病信息
    void dxBarButton6Click();  // 修改疾病信息
    void dxBarButton3Click();  // 删除疾病信息

    QComboBox* cb_kind;   // "西医" (0), "中医" (1)
    QLineEdit* AdvEdit1;  // 名称

private:
    bool refresh_ = true;
};

}  // namespace admin
