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

    // The condition that a drug is filed under a directory: its allpara lists the
    // directories as "id;", and an id is matched whole, so directory 2 does not list the
    // drugs of directory 12. Bind InDirectoryValue(id) to its marker.
    static QString InDirectory() { return QStringLiteral("';' || allpara like ?"); }
    static QString InDirectoryValue(const QString& id) { return QStringLiteral("%;") + id + QStringLiteral(";%"); }

    QLineEdit* suiEdit1;  // 名称
    QLineEdit* suiEdit2;  // 内容
};
