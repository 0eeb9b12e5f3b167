#pragma once
// "药品库管理": the drug library kept by the administrator: a tree of directories (each
// under the directory its paraID names, at the top when none has that ID) and, filed under
// them, drug entries kept through Tfm_YaoPinListEdt; a search by name (or its pinyin
// forms) and content over all entries.

#include "admin/DictionaryEditor.h"
#include "references/ReferenceTree.h"

class QLineEdit;

namespace admin {

class Tfm_YaoPinList : public DictionaryEditor {
    Q_OBJECT
public:
    explicit Tfm_YaoPinList(QWidget* owner);

    // Rebuilds the tree; the directory `select` (or the first) becomes current.
    void LoadDirectories(const QString& select = {});
    void ListEntries();  // of the current directory
    void SearchEntries();
    void bsAddNodeClick();     // 添加项目
    void bbAddChildClick();    // 添加子项目
    void bbRenameNodeClick();  // 重命名项目
    void bbDeleteNodeClick();  // 删除项目
    void dxBarButton2Click();  // 增加药品信息
    void dxBarButton6Click();  // 修改药品信息
    void dxBarButton3Click();  // 删除药品信息

    // The current directory's row: ID, paraID, theLevel and name; empty ID with none.
    ReferenceTree::Row CurrentDirectory() const;

    QLineEdit* AdvEdit1;  // 名称
    QLineEdit* AdvEdit2;  // 内容

private:
    QList<ReferenceTree::Row> dirs_;  // group: theLevel
    bool refresh_ = true;
};

}  // namespace admin
