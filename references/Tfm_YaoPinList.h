#pragma once
// "药品列表": the read-only drug library, by directory or found by name (or its pinyin
// forms) and content.

#include "references/ReferenceViewer.h"

class Tfm_YaoPinList : public ReferenceViewer {
    Q_OBJECT
public:
    explicit Tfm_YaoPinList(QWidget* owner);
    void LoadTree();
    void TreeView1Change();
    void SearchDrugs();

    QLineEdit* suiEdit1;  // 名称
    QLineEdit* suiEdit2;  // 内容
};
