#pragma once
// "常见疾病诊疗规范": the read-only treatment plans of common diseases: western or Chinese
// medicine, a tree of plan groups with their diseases, or found by disease name.

#include "references/ReferenceTree.h"
#include "references/ReferenceViewer.h"

class QComboBox;

class Tfm_zlgf : public ReferenceViewer {
    Q_OBJECT
public:
    explicit Tfm_zlgf(QWidget* owner);
    void BuildTree();
    void TreeView1Change();
    void SearchPlans();

    QComboBox* suiComboBox1;  // "西医", "中医"
    QLineEdit* suiEdit1;      // 名称

private:
    QList<ReferenceTree::Row> plans_;  // id, unitid, disease name
};
