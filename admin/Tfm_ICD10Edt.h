#pragma once
// "ICD10编辑": one row of the ICD-10 dictionary, a big kind (level 0), a kind (any other
// level) or a code, new when its key is empty. OK only after a save that succeeded. A code
// is unique in the dictionary, a big kind's code and name among the big kinds, a kind's name
// beside its siblings. The 二级类型 list offers the kinds of the chosen 一级类型.

#include "admin/EditingDialog.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace admin {

class Tfm_ICD10Edt : public EditingDialog {
    Q_OBJECT
public:
    enum Mode { TreeItem, Code };

    // A tree item: big kind code, row key (empty: new), level, parent kind ID.
    Tfm_ICD10Edt(QWidget* owner, const QString& bigKindCode, const QString& key, int level, const QString& parentId);
    // A code: its ID, empty for a new one.
    Tfm_ICD10Edt(QWidget* owner, const QString& codeId);

    void Button1Click();  // 保  存
    void Button2Click();  // 退  出

    const Mode mode;
    const QString Key;
    const int Level;
    const QString ParentID;
    const QString BigKindCode;
    QString SavedKey;  // the key of the row written (a new row's own)

    QStackedWidget* Notebook1;
    QLineEdit* DBAdvEdit1;  // 类型编码 (big kind)
    QLineEdit* DBAdvEdit2;  // 类型名称 (big kind)
    QLineEdit* DBAdvEdit4;  // 类型名称 (kind)
    QLineEdit* DBAdvEdit5;  // 拼    音
    QLineEdit* DBAdvEdit3;  // ICD范围
    QLineEdit* DBAdvEdit6;  // ICD10编码
    QLineEdit* DBAdvEdit7;  // ICD10名称
    QLineEdit* DBAdvEdit8;  // 首拼音
    QComboBox* AdvDBLookupComboBox1;  // 一级类型 (big kind code as data)
    QComboBox* AdvDBLookupComboBox2;  // 二级类型 (kind ID as data)
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    QString ChangesName() const override;
    bool SaveChanges() override;

private:
    void build();
    void FormCreate();
    // The kinds of the chosen big kind, the chosen kind kept when it is one of them.
    void listKinds();
    bool saveCode();
    bool saveBigKind();
    bool saveKind();
};

}  // namespace admin
